// SPDX-License-Identifier: MIT
#include "game/menu/modals/modal_manager.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/render/color.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/pointer/press_utilities.hpp"
#include "game/menu/modals/alert_handler.hpp"
#include "game/menu/modals/modal_texts.hpp"

namespace Brindlecove::UI {

namespace {

// Tracks the loading overlay and the open alerts, and draws them as children of the ModalManager
// when there is one. The state sits outside the component, so the static calls behave the same
// without an instance and only the drawing is skipped. Loading and Alert store their text and
// action, add to the record and hide the menu; closing or confirming undoes this and brings the
// menu back. Drawn buttons return through the same static calls: Cancel through CancelLoading, OK
// through AlertHandler to ConfirmAlertById, which finds the alert by its id.
struct ModalState {
    // Empty means no overlay is open; an overlay with an empty text still counts as open.
    std::optional<std::string> openLoading;
    std::function<void()> cancelLoading;
    std::vector<ModalManager::OpenAlert> alerts;
    std::vector<ModalManager::Shown> record;
    std::function<void()> hideAll;
    std::function<void()> reopenLast;
    // Starts at 1 and is not reset by ClearRecord, so ids are not reused and an AlertHandler still
    // at its default id 0 matches no alert.
    int nextAlertId = 1;
};

// Created on first use and kept until the program ends, so it outlives each ModalManager.
ModalState& State()
{
    static ModalState state;
    return state;
}

void HideMenu()
{
    if (State().hideAll)
        State().hideAll();
}

void ReopenMenu()
{
    if (State().reopenLast)
        State().reopenLast();
}

// Overlays draw above every menu screen (layers 0..100) and below the cursor.
constexpr int ModalLayer = 900;
const Render::Color Ink = Render::ColorFromBytes(18, 26, 48);
const Render::Color Paper = Render::ColorFromBytes(244, 234, 214);
const Render::Color PaperEdge = Render::ColorFromBytes(178, 150, 108);
const Render::Color Accent = Render::ColorFromBytes(214, 128, 64);

// A full-screen dim layer that takes every click, so nothing behind the
// overlay can be pressed.
void AddBlocker(Core::GameObject& root, int order)
{
    auto& dim = root.AddComponent<Render::ShapeRenderer>();
    dim.size = {19.2f, 10.8f};
    dim.sortingLayer = ModalLayer;
    dim.sortingOrder = order;
    dim.SetColor(Render::WithAlpha(Ink, 0.62f));
    auto& target = root.AddComponent<Input::PointerTarget>();
    target.layer = Input::PointerLayer::Interface;
    target.sortingLayer = ModalLayer;
    // Shares the dim layer's order, below the button targets at order + 3.
    target.sortingOrder = order;
    target.size = {19.2f, 10.8f};
}

// Builds the panel and returns its still empty text for the caller to fill. One overlay uses order
// for the blocker, + 1 for the panel, + 2 for the text, + 3 for a button and + 4 for its caption,
// which fits within the step of 10 that BuildAlert uses.
Render::TextRenderer& AddPanel(Core::GameObject& root, Core::Vec2 size, int order, float textY)
{
    auto& panel = root.CreateChild("Panel");
    auto& shape = panel.AddComponent<Render::ShapeRenderer>();
    shape.size = size;
    shape.sortingLayer = ModalLayer;
    shape.sortingOrder = order + 1;
    shape.SetColor(Paper);
    shape.outlineWidth = 0.06f;
    shape.outlineColor = PaperEdge;
    auto& label = panel.CreateChild("Text");
    label.GetTransform().SetLocalPosition({0, textY});
    auto& text = label.AddComponent<Render::TextRenderer>();
    text.fontSize = 0.36f;
    // The margin keeps the text off the edges: a 10 by 4.4 panel gets a 9 by 3 text box.
    text.boxSize = {size.x - 1.0f, size.y - 1.4f};
    text.horizontalAlignment = Render::HorizontalAlign::Center;
    text.verticalAlignment = Render::VerticalAlign::Middle;
    text.sortingLayer = ModalLayer;
    text.sortingOrder = order + 2;
    text.SetColor(Ink);
    return text;
}

// A button under `parent` at `y` whose click runs `onClick`.
Core::GameObject& AddButton(Core::GameObject& parent, const char* name, std::string_view caption, float y, int order,
                            std::function<void()> onClick)
{
    auto& button = parent.CreateChild(name);
    button.GetTransform().SetLocalPosition({0, y});
    auto& face = button.AddComponent<Render::ShapeRenderer>();
    face.size = {2.6f, 0.8f};
    face.sortingLayer = ModalLayer;
    face.sortingOrder = order + 3;
    face.SetColor(Accent);
    auto& label = button.CreateChild("Label").AddComponent<Render::TextRenderer>();
    label.fontSize = 0.34f;
    label.horizontalAlignment = Render::HorizontalAlign::Center;
    label.verticalAlignment = Render::VerticalAlign::Middle;
    label.boxSize = {2.6f, 0.8f};
    label.sortingLayer = ModalLayer;
    label.sortingOrder = order + 4;
    label.SetText(LocalizeModalText(caption));
    auto& target = button.AddComponent<Input::PointerTarget>();
    target.layer = Input::PointerLayer::Interface;
    target.sortingLayer = ModalLayer;
    target.sortingOrder = order + 3;
    // The clickable area follows the drawn face, so resizing the face resizes both.
    target.size = face.size;
    button.AddComponent<PointerClickEvent>().onClick.SubscribeForever(std::move(onClick));
    return button;
}

} // namespace

ModalManager::~ModalManager() = default;

Core::GameObject& ModalManager::BuildLoading(std::string_view text, bool cancellable)
{
    // A template is not told whether the overlay can be cancelled; it can ask LoadingCancellable,
    // because Loading stores the action before building.
    if (loadingTemplate) {
        Core::GameObject& root = loadingTemplate(GetGameObject());
        if (auto* label = root.GetComponentInChildren<Render::TextRenderer>())
            label->SetText(LocalizeModalText(text));
        return root;
    }
    auto& root = GetGameObject().CreateChild("Loading");
    // Order 0 keeps the loading overlay below the alerts, whose orders start at 10.
    AddBlocker(root, 0);
    if (!cancellable) {
        AddPanel(root, {8.0f, 2.0f}, 0, 0.0f).SetText(LocalizeModalText(text));
        return root;
    }
    // The taller panel and raised text leave room for the button at -0.9.
    AddPanel(root, {8.0f, 3.2f}, 0, 0.45f).SetText(LocalizeModalText(text));
    AddButton(root, "CancelButton", "Cancel", -0.9f, 0, [] { CancelLoading(); });
    return root;
}

Core::GameObject& ModalManager::BuildAlert(std::string_view text, int id)
{
    Core::GameObject* root = nullptr;
    if (alertTemplate) {
        root = &alertTemplate(GetGameObject());
    } else {
        // Later alerts lie on top of earlier ones.
        const int order = 10 + 10 * static_cast<int>(State().alerts.size());
        root = &GetGameObject().CreateChild("Alert");
        AddBlocker(*root, order);
        auto& label = AddPanel(*root, {10.0f, 4.4f}, order, 0.5f);
        auto& handler = root->AddComponent<AlertHandler>();
        handler.text = label;
        // The click holds a handle rather than a pointer, so it does nothing if the handler is
        // gone.
        AddButton(*root, "ConfirmButton", "OK", -1.45f, order, [alert = Core::Handle<AlertHandler>(handler)] {
            if (auto* h = alert.Get())
                h->OnButtonClick();
        });
    }
    auto* handler = root->GetComponent<AlertHandler>();
    // Covers a template whose root has no AlertHandler; the drawn panel already has one.
    if (handler == nullptr)
        handler = &root->AddComponent<AlertHandler>();
    if (!handler->text.IsValid())
        handler->text = root->GetComponentInChildren<Render::TextRenderer>(true);
    handler->SetText(LocalizeModalText(text));
    handler->alertId = id;
    // Captures the id, not a position or reference, because the alerts vector shifts when others
    // are added or confirmed.
    handler->SetCallback([id] { ModalManager::ConfirmAlertById(id); });
    return *root;
}

void ModalManager::Loading(std::string_view text, std::function<void()> cancel)
{
    // Must come before the new state is stored, as CloseLoading clears both the text and the
    // cancel action. It may also reopen the menu, which is why HideMenu runs last.
    if (State().openLoading)
        CloseLoading(false);
    State().openLoading = std::string(text);
    // Read before the move below, after which `cancel` no longer tells whether there was an
    // action.
    const bool cancellable = static_cast<bool>(cancel);
    State().cancelLoading = std::move(cancel);
    State().record.push_back({Kind::Loading, std::string(text), false});
    if (ModalManager* manager = Instance())
        manager->openLoading = manager->BuildLoading(text, cancellable).GetHandle();
    HideMenu();
}

bool ModalManager::CancelLoading()
{
    if (!State().openLoading || !State().cancelLoading)
        return false;
    // Taken out first because CloseLoading clears the stored action. It runs after the close, so
    // an overlay or alert that it opens is not closed again here.
    std::function<void()> cancel = std::exchange(State().cancelLoading, {});
    CloseLoading(false);
    cancel();
    return true;
}

bool ModalManager::LoadingCancellable() noexcept { return State().openLoading && State().cancelLoading; }

// Also works with nothing open: the call is still recorded and, unless skipReopen, the menu is
// still reopened.
void ModalManager::CloseLoading(bool skipReopen)
{
    State().cancelLoading = {};
    if (State().openLoading)
        State().openLoading.reset();
    if (ModalManager* manager = Instance()) {
        if (Core::GameObject* overlay = manager->openLoading.Get())
            overlay->Destroy();
        manager->openLoading.Reset();
    }
    State().record.push_back({Kind::CloseLoading, {}, skipReopen});
    if (!skipReopen)
        ReopenMenu();
}

void ModalManager::Alert(std::string_view text, std::function<void()> callback)
{
    if (State().openLoading)
        CloseLoading(false);
    const int id = State().nextAlertId++;
    // Built before the alert is stored, so BuildAlert counts only those already open: with none
    // the order is 10, with one it is 20.
    if (ModalManager* manager = Instance())
        manager->BuildAlert(text, id);
    State().alerts.push_back({std::string(text), std::move(callback), id});
    State().record.push_back({Kind::Alert, std::string(text), false});
    HideMenu();
}

// An id that is unknown or already confirmed is ignored, so a callback runs at most once.
void ModalManager::ConfirmAlertById(int id)
{
    auto& alerts = State().alerts;
    auto it = std::find_if(alerts.begin(), alerts.end(), [id](const OpenAlert& a) { return a.id == id; });
    if (it == alerts.end())
        return;
    // Moved out and erased before the callback runs, because the callback may call Alert, which
    // grows this vector and would invalidate `it`.
    OpenAlert alert = std::move(*it);
    alerts.erase(it);
    State().record.push_back({Kind::AlertConfirmed, alert.text, false});
    // Comes before the callback so that a modal opened by the callback can hide the menu again.
    ReopenMenu();
    if (alert.callback)
        alert.callback();
}

std::vector<Core::GameObject*> ModalManager::DrawnAlerts() const
{
    std::vector<Core::GameObject*> drawn;
    // A confirmed overlay exists until the end of the frame, so it has to be filtered out here.
    for (AlertHandler* handler : GetGameObject().GetComponentsInChildren<AlertHandler>(true))
        if (!handler->Confirmed() && !handler->GetGameObject().IsPendingDestroy())
            drawn.push_back(&handler->GetGameObject());
    return drawn;
}

const std::optional<std::string>& ModalManager::OpenLoading() noexcept { return State().openLoading; }

const std::vector<ModalManager::OpenAlert>& ModalManager::OpenAlerts() noexcept { return State().alerts; }

const std::vector<ModalManager::Shown>& ModalManager::Record() noexcept { return State().record; }

std::vector<std::string> ModalManager::LoadingTexts()
{
    std::vector<std::string> texts;
    for (const auto& shown : State().record)
        if (shown.kind == Kind::Loading)
            texts.push_back(shown.text);
    return texts;
}

std::vector<std::string> ModalManager::AlertTexts()
{
    std::vector<std::string> texts;
    for (const auto& shown : State().record)
        if (shown.kind == Kind::Alert)
            texts.push_back(shown.text);
    return texts;
}

bool ModalManager::ConfirmAlert(std::size_t index)
{
    auto& alerts = State().alerts;
    if (index >= alerts.size())
        return false;
    // Copied now, since the confirmation erases the entry.
    const int id = alerts[index].id;
    // The drawn alert's button does it, so its overlay goes away with it.
    if (ModalManager* manager = Instance()) {
        for (AlertHandler* handler : manager->GetGameObject().GetComponentsInChildren<AlertHandler>(true)) {
            if (handler->alertId == id && !handler->Confirmed()) {
                // Leads back to ConfirmAlertById through the handler's callback. The loop must end
                // here, as the alert's own callback may have changed the overlays.
                handler->OnButtonClick();
                return true;
            }
        }
    }
    // Reached when the alert has no drawn overlay; only the stored state changes.
    ConfirmAlertById(id);
    return true;
}

// Keeps the menu hooks and the id counter, and does not reopen the menu.
void ModalManager::ClearRecord() noexcept
{
    State().openLoading.reset();
    State().cancelLoading = {};
    State().alerts.clear();
    State().record.clear();
    if (ModalManager* manager = Instance()) {
        if (Core::GameObject* overlay = manager->openLoading.Get())
            overlay->Destroy();
        manager->openLoading.Reset();
        for (AlertHandler* handler : manager->GetGameObject().GetComponentsInChildren<AlertHandler>(true))
            handler->GetGameObject().Destroy();
    }
}

// Empty functions remove the hooks. They stay stored until replaced, so an owner captured in them
// must clear them before it goes away.
void ModalManager::SetMenuHooks(std::function<void()> hideAll, std::function<void()> reopenLast)
{
    State().hideAll = std::move(hideAll);
    State().reopenLast = std::move(reopenLast);
}

// Drops only the handle; the stored alerts and record remain readable.
void ModalManager::OnInstanceDestroy() { openLoading.Reset(); }

void ModalManager::LateUpdate(float)
{
    if (!IsInstance())
        return;
    // Moves this object to the first camera found, and the overlays follow as its children.
    // Without a camera it stays where it was.
    for (Core::Scene* scene : GetEngine().Scenes().LoadedScenes())
        for (const auto& root : scene->RootObjects())
            if (auto* camera = root->GetComponentInChildren<Render::CameraComponent>()) {
                GetTransform().SetPosition(camera->GetTransform().Position());
                return;
            }
}

} // namespace Brindlecove::UI
