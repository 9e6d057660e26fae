// SPDX-License-Identifier: MIT
#include <functional>
#include <string>
#include <tuple>

#include "content/level1/scene/cell_shortcuts.hpp"
#include "content/level1/scene/cell_texts.hpp"
#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/views/camera_effects.hpp"
#include "game/interaction/draw/draw_manager.hpp"
#include "game/interaction/draw/draw_on_anything_button.hpp"
#include "game/interaction/hints/dismissible_tutorial.hpp"
#include "game/interaction/hints/hint.hpp"
#include "game/interaction/hints/hints.hpp"
#include "game/interaction/hints/progress_pill.hpp"
#include "game/interaction/pointer/cursor_controller.hpp"
#include "game/menu/ui/game_menu.hpp"

namespace Brindlecove::Content::Level1 {

using Core::GameObject;

namespace {
// These have to agree with the camera: its orthographic size of 5.4 is half of 10.8. The draw
// surface is sized from them.
constexpr float kUnitsHigh = 10.8f;
constexpr float kUnitsWide = 19.2f;
} // namespace

// Takes a function that makes the texts, not the texts themselves: it is called once here to lay
// out the panel and again on each retranslate, so the panel can follow a change of language. The
// panel starts hidden and is switched by its own OnShow and OnHide events.
UI::Hints& HintsPanel(GameObject& hud, std::string name, std::function<PuzzleHints()> texts)
{
    // Read before texts is moved into the retranslate lambda further down, since the parameter
    // can't be relied on after that.
    const PuzzleHints first = texts();
    auto& panel = Child(hud, name, {0, 0}, false);
    // Opaque: the room behind would clutter the hints' text.
    Rect(panel, "Backdrop", {}, {12.0f, 7.0f}, {0.08f, 0.08f, 0.1f, 1.0f}, 40);
    auto& intro = Child(panel, "Intro", {0, 0.6f});
    Text(intro, "Text", {}, first.intro, 0.32f, Palette::Ui, 41).boxSize = {10.5f, 3.5f};
    auto& list = Child(panel, "List", {0, 0.6f});
    // One slot per Ally hint, created empty. The number of slots is fixed here, and retranslate
    // only refills them. OldDog's list must be at least as long as Ally's, because both are read
    // with the same index.
    for (std::size_t i = 0; i < first.ally.size(); ++i) {
        auto& h = Child(list, "Hint" + std::to_string(i));
        auto& hint = h.AddComponent<UI::Hint>();
        hint.label = &Text(h, "Text", {}, "", 0.32f, Palette::Ui, 41);
        hint.label->boxSize = {10.5f, 3.5f};
    }
    auto& hints = panel.AddComponent<UI::Hints>();
    // The panel arrives as an argument, so the lambda needs to own nothing but the text function.
    hints.retranslate = [texts = std::move(texts)](UI::Hints& h) {
        const PuzzleHints now = texts();
        h.introText = now.intro;
        h.countLine = HintButtonText("UI_HINTS_COUNT");
        h.noHintsLine = HintButtonText("UI_HINTS_NONE");
        h.buttonInitialLabel = HintButtonText("UI_HINTS_FIRST");
        h.buttonNextLabel = HintButtonText("UI_HINTS_NEXT");
        h.buttonFinalLabel = HintButtonText("UI_HINTS_SOLUTION");
        // Without a list the button labels and the intro are still refreshed, and only the hints
        // are skipped.
        if (h.hintList == nullptr)
            return;
        std::size_t i = 0;
        // The index moves on only for children that carry a Hint, so other objects in the list
        // don't shift the texts. With four slots and three texts, slots 0 to 2 are refilled and
        // slot 3 keeps what it had.
        for (const auto& child : h.hintList->Children()) {
            auto* hint = child->GetComponent<UI::Hint>();
            if (hint == nullptr || i >= now.ally.size())
                continue;
            hint->hintAlly = now.ally[i];
            hint->hintOldDog = now.oldDog[i];
            ++i;
        }
    };
    // The list has to be attached before the retranslate call below. Otherwise that call would
    // stop at its null check and leave the hints blank.
    hints.hintIntro = &intro;
    hints.hintList = &list;
    // The first fill uses the same path as a later change of language. It also sets
    // buttonInitialLabel, which the label of the next button reads a few lines down.
    hints.retranslate(hints);
    auto& next = Child(panel, "Next", {2.8f, -2.7f});
    Rect(next, "Key", {}, {4.6f, 0.8f}, Palette::Brass, 41);
    hints.nextHintButtonText = &Text(next, "Label", {}, hints.buttonInitialLabel, 0.3f, Palette::Ink, 42);
    Button(next, {4.6f, 0.8f}).onClick = [&hints] { hints.ShowNextHint(); };
    hints.nextHintButton = &next;
    auto& previous = Child(panel, "Previous", {-2.8f, -2.7f});
    Rect(previous, "Key", {}, {3.0f, 0.8f}, Palette::Stone, 41);
    // This label has a single key, so a LocalizedText can keep it translated. The next button has
    // three possible labels, which retranslate stores in the panel instead.
    Text(previous, "Label", {}, HintButtonText("UI_HINTS_BACK"), 0.3f, Palette::Ui, 42)
        .GetGameObject()
        .AddComponent<L10n::LocalizedText>()
        .SetKey("UI_HINTS_BACK");
    Button(previous, {3.0f, 0.8f}).onClick = [&hints] { hints.ShowPreviousHint(); };
    hints.previousHintButton = &previous;
    auto& close = Child(panel, "Close", {5.5f, 3.0f});
    Ellipse(close, "Key", {}, {0.6f, 0.6f}, Palette::Stone, 41);
    Text(close, "Label", {}, "x", 0.35f, Palette::Ui, 42);
    Button(close, {0.6f, 0.6f}).onClick = [&hints] { hints.Hide(); };
    auto& pills = Child(panel, "Pills", {-1.0f, -1.9f});
    hints.progressContainer = &pills;
    // A factory that the panel calls for each pill it wants, so the pills are not built here.
    hints.progressPillTemplate = [](GameObject& container) -> UI::ProgressPill& {
        // The count is taken before the new pill is added, so it is that pill's index. With two
        // pills present the third lands at x = 1.2. Any other child in the container would shift
        // the row.
        const auto index = static_cast<float>(container.Children().size());
        auto& o = Child(container, "Pill", {index * 0.6f, 0});
        auto& pill = o.AddComponent<UI::ProgressPill>();
        pill.image = &o.AddComponent<Render::ShapeRenderer>();
        // The image field has a more general type than ShapeRenderer, so the shape and size are
        // reached through a cast. It holds because the line above has just created a
        // ShapeRenderer.
        static_cast<Render::ShapeRenderer*>(pill.image)->shape = Render::ShapeKind::Ellipse;
        static_cast<Render::ShapeRenderer*>(pill.image)->size = {0.35f, 0.35f};
        // Made when the panel starts, after the hud was lifted to its layer.
        pill.image->sortingLayer = Layers::Hud;
        pill.image->sortingOrder = 42;
        pill.colorIfIsCurrent = Palette::Brass;
        pill.colorIfNotCurrent = Palette::Stone;
        // The target repeats the layer and order of the image, so that clicks are sorted the way
        // the pill is drawn. It is slightly larger than the 0.35 dot.
        auto& target = o.AddComponent<Input::PointerTarget>();
        target.size = {0.4f, 0.4f};
        target.sortingLayer = Layers::Hud;
        target.sortingOrder = 42;
        return pill;
    };
    // The Hints component sits on the very object it switches, so the first Show runs while that
    // object is still inactive.
    hints.OnShow.SubscribeForever([&panel] { panel.SetActive(true); });
    hints.OnHide.SubscribeForever([&panel] { panel.SetActive(false); });
    return hints;
}


// The hud of every chapter: the arrows turn between the views of the chapter
// on screen (with the turn transitions), the hints button opens the panel of
// the puzzle in sight, the draw button covers the view with the draw surface.
void BuildHud(Core::Scene& scene, GameObject& hud, Level1Chapters& chapters, Detective local)
{
    // Copied into the hints button and the hints shortcut, which look the chapters up at the time
    // of use and do nothing if they are gone.
    const Core::Handle<Level1Chapters> frame(&chapters);
    using Fade = CameraEffects::Manager::FadeTypes;
    using Switch = CameraEffects::Invoker::ViewSwitchType;
    // One body builds both arrows, with step as the mirror sign. For Left, step = -1 puts the base
    // at x = 0.35 and the tip at x = -0.35, so the arrow points left; Right is the reverse.
    for (const auto& [name, x, step] : {std::tuple{"Left", -8.8f, -1}, std::tuple{"Right", 8.8f, 1}}) {
        auto& arrow = Child(hud, name, {x, 0});
        Polygon(arrow, "Arrow", {{-0.35f * step, 0.5f}, {0.35f * step, 0}, {-0.35f * step, -0.5f}}, Palette::Ui, 30);
        // The returned actions are left empty here. The tutorial code at the end of BuildHud finds
        // them again on the same object and fills in onDown.
        Button(arrow, {0.9f, 1.2f});
        auto& invoker = arrow.AddComponent<CameraEffects::Invoker>();
        invoker._viewSwitchType = step > 0 ? Switch::Next : Switch::Previous;
        invoker._cameraEffectType = step > 0 ? Fade::TurnRight : Fade::TurnLeft;
        (step > 0 ? chapters.right : chapters.left) = Core::Handle<CameraEffects::Invoker>(&invoker);
    }
    // Close-ups hide the navigation: the arrows go with it, the rest of the hud stays.
    auto& navigation = scene.CreateObject("Navigation");
    navigation.SetTag(std::string(UI::GameMenuHandler::NavigationTag));
    // The arrows are children of the hud, not of Navigation, so they are linked by handle. Both
    // lookups rely on the names given in the loop above, which therefore has to run first.
    navigation.AddComponent<NavigationArrows>().arrows = {hud.FindChild("Left")->GetHandle(),
                                                          hud.FindChild("Right")->GetHandle()};

    auto& hintsButton = Child(hud, "HintsButton", {8.6f, 4.7f});
    Ellipse(hintsButton, "Key", {}, {0.8f, 0.8f}, Palette::Brass, 30);
    Text(hintsButton, "Label", {}, "?", 0.5f, Palette::Ink, 31);
    Button(hintsButton, {0.8f, 0.8f}).onClick = [frame] {
        // With no puzzle in sight there is no panel, and the click does nothing.
        if (auto* f = frame.Get())
            if (UI::Hints* hints = f->HintsInSightNow()) hints->Show();
    };

    auto& surface = scene.CreateObject("DrawSurface", false);
    auto& target = surface.AddComponent<Input::PointerTarget>();
    // The height comes to 10.8 - 1.6 = 9.2, which leaves a strip of 0.8 free at the top and at the
    // bottom while the surface is centred on the screen.
    target.size = {kUnitsWide, kUnitsHigh - 1.6f};
    target.sortingLayer = Layers::Draw;
    target.sortingOrder = 25;
    auto& draw = surface.AddComponent<DrawManager>();
    draw.LineColor = local == Detective::Ally ? Render::Color{0.95f, 0.85f, 0.3f, 1} : Render::Color{0.5f, 0.85f, 0.95f, 1};
    // Each stroke becomes an object of its own under the given parent, at order 26, just above the
    // surface's target at 25.
    draw.lineTemplate = [](GameObject& parent) -> Render::LineRenderer& {
        auto& line = parent.CreateChild("Stroke").AddComponent<Render::LineRenderer>();
        line.sortingLayer = Layers::Draw;
        line.sortingOrder = 26;
        return line;
    };
    auto& drawButton = Child(hud, "DrawButton", {8.6f, 3.6f});
    Ellipse(drawButton, "Key", {}, {0.8f, 0.8f}, Palette::Ui, 30);
    auto& enable = Child(drawButton, "Enable");
    Line(enable, "Pencil", {{-0.2f, -0.2f}, {0.2f, 0.2f}}, 0.1f, Palette::Ink, 31);
    // Hidden at first to match the draw surface, which also starts inactive; the pencil is what
    // shows until drawing is turned on.
    auto& disable = Child(drawButton, "Disable", {}, false);
    Line(disable, "Cross1", {{-0.2f, -0.2f}, {0.2f, 0.2f}}, 0.08f, Palette::Ink, 31);
    Line(disable, "Cross2", {{-0.2f, 0.2f}, {0.2f, -0.2f}}, 0.08f, Palette::Ink, 31);
    auto& toggle = drawButton.AddComponent<UI::DrawOnAnythingButton>();
    toggle.drawManager = &draw;
    toggle.drawManagerCanvas = &surface;
    toggle.textEnable = &enable;
    toggle.textDisable = &disable;
    toggle.resetCursor = [] { CursorController::Reset(); };
    drawButton.AddComponent<Input::PointerTarget>().size = {0.8f, 0.8f};

    auto& shortcuts = hud.AddComponent<CellShortcuts>();
    // The shortcut gets the same toggle object as the on-screen button, so key and click work on
    // one shared state.
    shortcuts.drawButton = &toggle;
    shortcuts.toggleHints = [frame](const Input::CallbackContext& context) {
        if (auto* f = frame.Get())
            if (UI::Hints* hints = f->HintsInSightNow()) hints->InputToggle(context);
    };

    // The first view's tutorial: the arrows, until the player has used one.
    auto& tutorial = Child(hud, "Tutorial", {0, -4.7f});
    auto& hintText = Text(tutorial, "Text", {}, HintButtonText("L1_TUTORIAL_ARROWS"), 0.35f, Palette::Ui, 32);
    hintText.GetGameObject().AddComponent<L10n::LocalizedText>().SetKey("L1_TUTORIAL_ARROWS");
    auto& dismissible = tutorial.AddComponent<UI::DismissibleTutorial>();
    dismissible.delay = 3.0f;
    // This field is given the text renderer, as the tutorial is plain text. The two sequences
    // below show and hide it by changing its alpha.
    dismissible.spriteRenderer = &hintText;
    dismissible.showTutorialFeedback = &EventSequence(Child(tutorial, "Show"), [&hintText] {
        // The current colour is read first and only its alpha replaced, so the red, green and blue
        // set elsewhere are kept.
        auto color = hintText.GetColor();
        color.a = 1.0f;
        hintText.SetColor(color);
    });
    dismissible.dismissTutorialFeedback = &EventSequence(Child(tutorial, "Hide"), [&hintText] {
        auto color = hintText.GetColor();
        color.a = 0.0f;
        hintText.SetColor(color);
    });
    for (const char* arrow : {"Left", "Right"}) {
        // Either arrow dismisses the tutorial, as soon as it is pressed down and not on the
        // finished click. The assignment replaces any onDown set earlier on that arrow.
        auto* actions = hud.FindChild(arrow)->GetComponent<PointerActions>();
        actions->onDown = [&dismissible] { dismissible.DismissTutorial(); };
    }
}


} // namespace Brindlecove::Content::Level1
