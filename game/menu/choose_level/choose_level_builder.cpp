// SPDX-License-Identifier: MIT
// The starting-level modal and its indicator, as the "Main" scene shows them.
#include "game/menu/options/screens.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/composite_format.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/render/renderer_component.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/levels/save_manager.hpp"
#include "game/menu/choose_level/choose_level.hpp"
#include "game/menu/options/widgets.hpp"

namespace Brindlecove::MainMenu {

namespace W = UI::Widgets;

namespace {
const Render::Color SelectedColor = Render::ColorFromBytes(214, 128, 62);
} // namespace

void BuildChooseLevelModal(Core::GameObject& parent)
{
    // Closed before the handler wakes: opening is what offers and preselects.
    parent.SetActive(false);
    auto& modal = parent.AddComponent<ChooseLevelModalHandler>();
    modal.parent = parent.GetHandle();

    // A modal: the screen under the shade takes no click while it is open.
    auto& shade = W::Sprite(parent, "Shade", {0.0f, 0.0f}, {19.2f, 10.8f}, "menu/options/shade", -5);
    W::MakeClickable(shade, {19.2f, 10.8f});
    shade.GetComponent<Input::PointerTarget>()->sortingOrder = -5;
    modal.panel = W::Sprite(parent, "Panel", {0.0f, 0.2f}, {8.4f, 7.6f}, "menu/options/panel", 0).GetHandle();
    W::Label(parent, "Title", {0.0f, 3.2f}, 0.5f, "UI_CHOOSE_STARTING_LEVEL", true);

    Core::Handle<Core::GameObject>* slots[] = {&modal.level1Button, &modal.level2Button, &modal.level3Button,
                                               &modal.level4Button, &modal.level5Button};
    for (int i = 0; i < 5; ++i) {
        const std::string number = std::to_string(i + 1);
        const float y = ChooseLevelModalHandler::FirstButtonY - ChooseLevelModalHandler::ButtonStep * static_cast<float>(i);
        auto& button = W::Button(parent, "Level" + number + "Button", {0.0f, y}, {4.6f, 0.85f}, "menu/options/button",
                                 "Level " + number, false, {});
        // The lobby's starting level: a warm frame and a pointer beside it.
        auto& selected = button.CreateChild("Selected");
        auto& frame = selected.AddComponent<Render::ShapeRenderer>();
        frame.size = {4.9f, 1.05f};
        frame.filled = false;
        frame.outlineWidth = 0.09f;
        frame.outlineColor = SelectedColor;
        frame.sortingOrder = 3;
        auto& pointer = selected.CreateChild("Pointer").AddComponent<Render::ShapeRenderer>();
        pointer.GetGameObject().GetTransform().SetLocalPosition({-2.85f, 0.0f});
        pointer.shape = Render::ShapeKind::Polygon;
        pointer.points = {{-0.2f, 0.25f}, {0.2f, 0.0f}, {-0.2f, -0.25f}};
        pointer.SetColor(SelectedColor);
        pointer.sortingOrder = 3;
        selected.SetActive(false);
        // "Level {0}" (UI_LEVEL) with the number, in the current language.
        if (auto* text = button.GetComponentInChildren<Render::TextRenderer>(true)) {
            auto& translated = text->GetGameObject().AddComponent<L10n::LocalizedText>();
            translated.SetTextSetter([label = Core::Handle<Render::TextRenderer>(text), number](const std::string& format) {
                // Before the translations are loaded the key comes back as its own text.
                if (auto* live = label.Get())
                    live->SetText(L10n::Format(format == "UI_LEVEL" ? "Level {0}" : format, number));
            });
            translated.SetKey("UI_LEVEL");
        }
        auto& handler = button.AddComponent<ChooseLevelButtonHandler>();
        handler.modalHandler = Core::Handle<ChooseLevelModalHandler>(&modal);
        handler.level = ChooseLevelModalHandler::StartingLevelFor(static_cast<SavePoint>(i));
        *slots[i] = button.GetHandle();
    }
    W::Button(parent, "CloseButton", {3.6f, 3.45f}, {0.8f, 0.8f}, "menu/options/close", "", false,
              [handle = Core::Handle<ChooseLevelModalHandler>(&modal)] {
                  if (ChooseLevelModalHandler* m = handle.Get())
                      m->Close();
              });
    // The widgets draw on the options' own layer, which lies under the
    // character screen that holds this modal.
    for (auto* renderer : parent.GetComponentsInChildren<Render::RendererComponent>(true))
        renderer->sortingLayer = ChooseLevelModalLayer;
    for (auto* target : parent.GetComponentsInChildren<Input::PointerTarget>(true))
        target->sortingLayer = ChooseLevelModalLayer;
}

void BuildChooseLevelIndicator(Core::GameObject& parent)
{
    auto& label = W::Label(parent, "StartingLevelLabel", {0.0f, 0.0f}, 0.4f, "Level 1", false);
    auto& indicator = label.AddComponent<ChooseLevelIndicatorManager>();
    indicator.text = Core::Handle<Render::TextRenderer>(label.GetComponent<Render::TextRenderer>());
}

} // namespace Brindlecove::MainMenu
