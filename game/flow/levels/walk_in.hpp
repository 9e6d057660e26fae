// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/sequence.hpp"
#include "engine/input/pointer_events.hpp"
#include "game/flow/player/loadable_level.hpp"

namespace Brindlecove::LevelView {

// A door the player walks through into the next level: a click zooms into
// the camera target with the final enter-room effect, then loads the level.
class WalkInAndLoadNextLevel : public Core::Component, public Input::IPointerHandler {
public:
    LoadableLevel _levelToLoad = LoadableLevel::MainMenu;
    // May be empty: the component's own position is the target then.
    Core::Handle<Core::GameObject> _cameraTarget;

    void OnPointerClick(const Input::PointerEventData& data) override;
    // What a click does; runs on the shared runner so it outlives this object.
    void WalkIn();

protected:
    // Whether a click walks in now.
    [[nodiscard]] virtual bool CanWalkIn() const { return true; }

private:
    static Core::Sequence Walk(LoadableLevel level, Core::Vec2 target);
};

} // namespace Brindlecove::LevelView

namespace Brindlecove::Level1::FinalRoom {

// The exit of the final room: walks out into the outro only once the UV
// puzzle is solved; before that a click does nothing.
class WalkInAndLoadLevel1Outro final : public LevelView::WalkInAndLoadNextLevel {
protected:
    [[nodiscard]] bool CanWalkIn() const override;
};

} // namespace Brindlecove::Level1::FinalRoom
