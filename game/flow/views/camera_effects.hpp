// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/single_instance.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Render {
class RendererComponent;
}
namespace Brindlecove::LevelView {
class ViewsSwitch;
}

namespace Brindlecove::CameraEffects {

// Runs the transitions between views. A transition locks navigation from
// its start until its effect sequence unlocks it, so a second click during
// it is dropped: only one view change is ever queued per transition.
class Manager final : public Core::SingleInstance<Manager> {
public:
    enum class FadeTypes : int { TurnLeft = 0, TurnRight = 1, EnterRoom = 2, Default = 3, EnterRoomFinal = 4 };

    Core::Handle<Effects::EffectSequence> _turnLeftFeedback;
    Core::Handle<Effects::EffectSequence> _turnRightFeedback;
    Core::Handle<Effects::EffectSequence> _enterRoomFeedback;
    Core::Handle<Effects::EffectSequence> _enterRoomFinalFeedback;
    // Moved to the zoom point before the enter-room effects play.
    Core::Handle<Core::GameObject> fadeInTarget;
    std::vector<std::function<void()>> actionsData;

    void PlayEffect(FadeTypes fadeType, Core::Vec2 zoomPoint);
    // Ends when the effect has finished (at once for Default).
    Core::Sequence PlayEffectAndWait(FadeTypes fadeType, Core::Vec2 zoomPoint);
    // Runs the queued view changes in order, then starts a new empty queue.
    void PlayEnqueuedActions();
    void UnlockActions() noexcept { _actionsLocked = false; }
    [[nodiscard]] bool ActionsLocked() const noexcept { return _actionsLocked; }
    void Enqueue(std::function<void()> action) { actionsData.push_back(std::move(action)); }

    // The four transitions as this game plays them, on a full-screen cover:
    // turns slide-fade (0.25 s in, change, 0.25 s out), entering a room zooms
    // the camera towards fadeInTarget while the cover fades in (0.4 s), the
    // final entry holds the dark for 1 s. Each sequence runs the queued
    // actions when covered and unlocks at its end.
    void BuildStandardTransitions(Core::Handle<Render::RendererComponent> cover,
                                  Core::Handle<Core::GameObject> camera);

private:
    [[nodiscard]] Effects::EffectSequence* SequenceFor(FadeTypes fadeType, Core::Vec2 zoomPoint);
    bool _actionsLocked = false;
};

// A navigation control (an arrow, a door).
class Invoker final : public Core::Component, public Input::IPointerHandler {
public:
    enum class ViewSwitchType : int { Next = 0, Previous = 1, Specific = 2 };

    Core::Handle<LevelView::ViewsSwitch> _viewsSwitch;
    ViewSwitchType _viewSwitchType = ViewSwitchType::Next;
    Manager::FadeTypes _cameraEffectType = Manager::FadeTypes::Default;
    int _viewIndex = 0;
    Core::Vec2 _zoomPoint{};

    void StartMovement();
    void OnPointerClick(const Input::PointerEventData& data) override;
};

} // namespace Brindlecove::CameraEffects
