// SPDX-License-Identifier: MIT
#include "game/flow/views/camera_effects.hpp"

#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/render/renderer_component.hpp"
#include "game/flow/views/views_switch.hpp"

namespace Brindlecove::CameraEffects {

// Plays the fades between views and changes the view while the screen is covered. A click on an
// Invoker queues the view change with the Manager and then starts an effect; a sequence made by
// BuildStandardTransitions runs the queue once the cover is opaque and unlocks navigation at its
// end. The Default type has no sequence and runs the queue at once, so an action must be queued
// before its effect is played. For the two room entries, choosing the sequence also moves the zoom
// target, which the camera's tween heads for.
Effects::EffectSequence* Manager::SequenceFor(FadeTypes fadeType, Core::Vec2 zoomPoint)
{
    auto aim = [&] {
        if (Core::GameObject* target = fadeInTarget.Get())
            target->GetTransform().SetPosition(zoomPoint);
    };
    switch (fadeType) {
    case FadeTypes::TurnLeft: return _turnLeftFeedback.Get();
    case FadeTypes::TurnRight: return _turnRightFeedback.Get();
    case FadeTypes::EnterRoom: aim(); return _enterRoomFeedback.Get();
    case FadeTypes::EnterRoomFinal: aim(); return _enterRoomFinalFeedback.Get();
    case FadeTypes::Default: break;
    }
    return nullptr;
}

void Manager::PlayEffect(FadeTypes fadeType, Core::Vec2 zoomPoint)
{
    _actionsLocked = true;
    if (fadeType == FadeTypes::Default) {
        PlayEnqueuedActions();
        return;
    }
    if (Effects::EffectSequence* sequence = SequenceFor(fadeType, zoomPoint))
        sequence->Play();
}

Core::Sequence Manager::PlayEffectAndWait(FadeTypes fadeType, Core::Vec2 zoomPoint)
{
    _actionsLocked = true;
    if (fadeType == FadeTypes::Default) {
        PlayEnqueuedActions();
        co_return;
    }
    if (Effects::EffectSequence* sequence = SequenceFor(fadeType, zoomPoint))
        co_await sequence->PlayAndWait();
}

void Manager::PlayEnqueuedActions()
{
    // Takes the whole queue out before running it. An action that enqueues another then cannot
    // invalidate this loop, and the new action waits for the next run.
    auto actions = std::exchange(actionsData, {});
    for (auto& action : actions)
        if (action)
            action();
}

void Manager::BuildStandardTransitions(Core::Handle<Render::RendererComponent> cover,
                                       Core::Handle<Core::GameObject> camera)
{
    Core::GameObject& root = GetGameObject();
    auto make = [&](const char* name, float fadeIn, float hold, float fadeOut, bool zoom) {
        auto& object = root.CreateChild(name);
        auto& sequence = object.AddComponent<Effects::EffectSequence>();
        // Shared by two callbacks that outlive this call: one stores the camera's position before
        // the zoom, the other puts it back behind the cover.
        auto home = std::make_shared<Core::Vec2>();
        if (zoom && camera) {
            // Has to come before the tween is added, or the stored position would already be
            // affected by the zoom.
            sequence.Add<Effects::EventEffect>().onPlay.SubscribeForever([camera, home] {
                if (Core::GameObject* c = camera.Get()) *home = c->GetTransform().Position();
            });
            auto& move = sequence.Add<Effects::PositionTween>();
            move.target = camera;
            move.SetDestination(fadeInTarget);
            move.duration = fadeIn;
        }
        auto& in = sequence.Add<Effects::ColorFade>();
        in.target = cover;
        in.fromAlpha = 0.0f;
        in.toAlpha = 1.0f;
        in.duration = fadeIn;
        // The fade does not hold the sequence up; this wait does. For EnterRoomFinal it lasts 0.4
        // + 1.0 = 1.4 s, so the view changes 1.4 s after the start and navigation unlocks after
        // another 0.3 s, at 1.7 s.
        sequence.Add<Effects::WaitEffect>(fadeIn + hold);
        // Must sit between the two fades, where the cover's alpha is 1, or the player would see
        // the views being swapped.
        sequence.Add<Effects::EventEffect>().onPlay.SubscribeForever([this] { PlayEnqueuedActions(); });
        if (zoom && camera) {
            // The new view is seen from where the camera stood before the zoom.
            sequence.Add<Effects::EventEffect>().onPlay.SubscribeForever([camera, home] {
                if (Core::GameObject* c = camera.Get()) c->GetTransform().SetPosition(*home);
            });
        }
        auto& out = sequence.Add<Effects::ColorFade>();
        out.target = cover;
        out.fromAlpha = 1.0f;
        out.toAlpha = 0.0f;
        out.duration = fadeOut;
        sequence.Add<Effects::WaitEffect>(fadeOut);
        // Comes after the last wait, so clicks are dropped until the new view is fully visible.
        sequence.Add<Effects::EventEffect>().onPlay.SubscribeForever([this] { UnlockActions(); });
        return Core::Handle<Effects::EffectSequence>(&sequence);
    };
    _turnLeftFeedback = make("TurnLeft", 0.25f, 0.0f, 0.25f, false);
    _turnRightFeedback = make("TurnRight", 0.25f, 0.0f, 0.25f, false);
    _enterRoomFeedback = make("EnterRoom", 0.4f, 0.0f, 0.3f, true);
    _enterRoomFinalFeedback = make("EnterRoomFinal", 0.4f, 1.0f, 0.3f, true);
}

void Invoker::StartMovement()
{
    Manager* manager = Manager::Instance();
    // Checked before anything is queued. An action added during a running transition would
    // otherwise be run by that transition along with its own.
    if (manager == nullptr || manager->ActionsLocked())
        return;
    // The actions run later, possibly when this control is gone, so they capture copies of the
    // handle and index instead of this. A switch that no longer exists is skipped.
    Core::Handle<LevelView::ViewsSwitch> views = _viewsSwitch;
    switch (_viewSwitchType) {
    case ViewSwitchType::Next:
        manager->Enqueue([views] { if (auto* v = views.Get()) v->NextView(); });
        break;
    case ViewSwitchType::Previous:
        manager->Enqueue([views] { if (auto* v = views.Get()) v->PreviousView(); });
        break;
    case ViewSwitchType::Specific:
        manager->Enqueue([views, index = _viewIndex] { if (auto* v = views.Get()) v->UpdateView(index); });
        break;
    }
    // Must follow the Enqueue calls: Default empties the queue inside this call.
    manager->PlayEffect(_cameraEffectType, _zoomPoint);
}

void Invoker::OnPointerClick(const Input::PointerEventData&) { StartMovement(); }

} // namespace Brindlecove::CameraEffects
