// SPDX-License-Identifier: MIT
#include "apps/brindlecove/driver_input.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input_controls.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/testdriver/test_driver.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace Brindlecove::App {

namespace {

using Json = TestDriver::Json;

// A pointer id of its own, so a driven click never mixes with the mouse.
constexpr int DriverPointerId = 900;

// "Root/Child/Leaf" from a scene root, kept-alive objects included, as the
// driver's "find" reads it: a leaf name alone may belong to another object.
Core::GameObject* FindByPath(Core::Engine& engine, std::string_view path)
{
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    auto scenes = engine.Scenes().LoadedScenes();
    scenes.push_back(&engine.Scenes().KeptAliveScene());
    for (const Core::Scene* scene : scenes)
        for (const auto& root : scene->RootObjects()) {
            if (root->Name() != rootName)
                continue;
            if (slash == std::string_view::npos)
                return root.get();
            if (Core::GameObject* found = root->FindChild(path.substr(slash + 1)))
                return found;
        }
    return nullptr;
}

std::optional<Core::Vec2> PointOf(const Json& value, Core::Engine& engine,
                                  const std::function<Core::Vec2(Core::Vec2)>& worldToScreen)
{
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number())
        return Core::Vec2{value[0].get<float>(), value[1].get<float>()};
    if (value.is_string()) {
        const std::string path = value.get<std::string>();
        Core::GameObject* object = FindByPath(engine, path);
        if (object != nullptr)
            return worldToScreen(object->GetTransform().Position());
    }
    return std::nullopt;
}

} // namespace

void AttachDriverInput(TestDriver::TestDriver& driver, Core::Engine& engine, Input::InputRuntime& input,
                       std::function<Core::Vec2(Core::Vec2)> worldToScreen)
{
    // Keys pressed for one frame are let go in the next input phase.
    auto releases = std::make_shared<std::vector<Input::Key>>();
    auto hook = std::make_shared<Core::Subscription>(engine.OnPollInput().Subscribe([&engine, &input, releases] {
        for (Input::Key key : std::exchange(*releases, {}))
            input.System().SetKey(key, false, engine.UnscaledTime());
    }));
    driver.SetKeyHook([&engine, &input, releases, hook](const Json& request) {
        const auto key = Input::KeyFromName(request.value("key", ""));
        if (!key)
            return false;
        const std::string phase = request.value("phase", "press");
        const double now = engine.UnscaledTime();
        if (phase == "down" || phase == "press")
            input.System().SetKey(*key, true, now);
        if (phase == "up")
            input.System().SetKey(*key, false, now);
        if (phase == "press")
            releases->push_back(*key);
        return phase == "down" || phase == "up" || phase == "press";
    });
    driver.SetPointerHook([&engine, &input, worldToScreen](const Json& request) {
        const std::string kind = request.value("kind", "click");
        auto& pointers = input.Pointers();
        const double now = engine.UnscaledTime();
        const auto from = PointOf(request.contains("path") ? request["path"] : request.value("from", Json()), engine,
                                  worldToScreen);
        if (!from)
            return false;
        if (kind == "click") {
            pointers.PointerMove(DriverPointerId, *from, now);
            pointers.PointerDown(DriverPointerId, *from, Input::PointerButton::Left, now);
            pointers.PointerUp(DriverPointerId, *from, Input::PointerButton::Left, now);
            return true;
        }
        if (kind == "drag") {
            const auto to = PointOf(request.value("to", Json()), engine, worldToScreen);
            if (!to)
                return false;
            const int steps = std::max(1, request.value("steps", 8));
            pointers.PointerMove(DriverPointerId, *from, now);
            pointers.PointerDown(DriverPointerId, *from, Input::PointerButton::Left, now);
            for (int i = 1; i <= steps; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(steps);
                pointers.PointerMove(DriverPointerId, {from->x + (to->x - from->x) * t, from->y + (to->y - from->y) * t},
                                     now);
            }
            pointers.PointerUp(DriverPointerId, *to, Input::PointerButton::Left, now);
            return true;
        }
        return false;
    });
}

} // namespace Brindlecove::App
