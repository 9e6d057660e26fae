// SPDX-License-Identifier: MIT
#include "game/flow/levels/loading_scene.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"

namespace Brindlecove::Flow {

// Registers a scene built wholly in code: a camera with a dark background, a centred line of text
// and a small lamp.
void RegisterLoadingScene(Core::SceneManager& scenes, const std::string& name)
{
    // The callback captures nothing and creates its objects in the scene it is handed, so it does
    // not depend on this function's arguments staying alive.
    scenes.Register(name, [](Core::Scene& scene) {
        auto& camera = scene.CreateObject("Camera").AddComponent<Render::CameraComponent>();
        camera.backgroundColor = Render::ColorFromBytes(12, 11, 16);
        auto& text = scene.CreateObject("Loading").AddComponent<Render::TextRenderer>();
        text.fontSize = 0.5f;
        text.horizontalAlignment = Render::HorizontalAlign::Center;
        text.SetColor(Render::ColorFromBytes(220, 210, 190));
        text.SetText("...");
        text.GetTransform().SetLocalPosition({0.0f, -3.5f});
        auto& lamp = scene.CreateObject("Lamp").AddComponent<Render::ShapeRenderer>();
        lamp.shape = Render::ShapeKind::Ellipse;
        lamp.size = {0.4f, 0.4f};
        lamp.SetColor(Render::ColorFromBytes(240, 190, 90));
        // Shares x = 0 with the text and lies 0.9 units from it (-2.6 against -3.5); equal sides
        // make the ellipse a circle.
        lamp.GetTransform().SetLocalPosition({0.0f, -2.6f});
    });
}

} // namespace Brindlecove::Flow
