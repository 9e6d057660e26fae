// SPDX-License-Identifier: MIT
#include "game/level1/magnet_maze/steering_controller.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/render/shape_renderer.hpp"
#include "game/level1/magnet_maze/plug.hpp"
#include "game/level1/magnet_maze/socket.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::Magnet {

namespace {

// The cable sags by this much at its middle, plus a share of its length.
constexpr float kSag = 0.3f;
// Joins the plug to the room's state, the player's keys and the drawn cable. The room's two water
// platform flags set _plugFree, which the plug reads through the function installed in OnEnable,
// and which also decides the clamp. Key presses go through PlugInto to the plug, which applies
// that same check itself. LateUpdate redraws the cable between its parent and the plug's tail.
constexpr float kSagPerUnit = 0.12f;
// Counts segments, so the line has 13 points.
constexpr int kCablePoints = 12;

} // namespace

void MazeSteeringController::OnEnable()
{
    if (_cableRenderer == nullptr && _cableParent != nullptr)
        _cableRenderer = _cableParent->GetComponentInChildren<Render::LineRenderer>(true);
    if (_cableRenderer != nullptr) _cableRenderer->maskInteraction = Render::MaskInteraction::VisibleInsideMask;
    // The plug may outlive this controller, so the function holds a handle rather than a bare
    // pointer. Once the controller is gone, the plug counts as held fast.
    if (_plug != nullptr)
        _plug->_free = [self = Core::Handle<MazeSteeringController>(this)] {
            const MazeSteeringController* c = self.Get();
            return c != nullptr && c->_plugFree;
        };
    NetworkBehaviour::OnEnable();
    // Without an input runtime _controls stays null and the keys do nothing; OnDisable allows for
    // that.
    if (auto* runtime = Input::InputRuntime::TryCurrent()) {
        _controls = std::make_unique<Controls>(runtime->System());
        _controls->MagnetMaze().AddCallbacks(this);
        _controls->MagnetMaze().Enable();
    }
}

void MazeSteeringController::OnDisable()
{
    if (_controls) {
        _controls->MagnetMaze().RemoveCallbacks(this);
        // A key may be what disabled us: its action is still firing, so the
        // asset goes after this frame's input.
        std::shared_ptr<Controls> doomed(std::move(_controls));
        // The closure owns the controls and captures nothing of this component, so it can run
        // after the component is gone.
        GetEngine().Post([doomed] { doomed->Dispose(); });
    }
    NetworkBehaviour::OnDisable();
}

void MazeSteeringController::OnEnableOrConnect(Schema::GameState& state)
{
    auto& level = state.level1();
    Keep(level.magnetMaze().OnSolvedChange([this](bool v, bool) { OnSolved(v); }, true));
    // The callbacks keep this pointer, so the state must outlive their subscriptions. They ignore
    // the changed value and read both flags afresh.
    const Schema::GameState* tree = &state;
    Keep(level.waterPhysics().OnSolvedForPlayerAChange([this, tree](bool, bool) { OnPlatformsChanged(*tree); }, true));
    Keep(level.waterPhysics().OnSolvedForPlayerBChange([this, tree](bool, bool) { OnPlatformsChanged(*tree); }, true));
    OnPlatformsChanged(state);
}

void MazeSteeringController::OnPlatformsChanged(const Schema::GameState& state)
{
    const auto& platforms = state.level1().waterPhysics();
    const bool free = platforms.solvedForPlayerA() && platforms.solvedForPlayerB();
    // _plugFree starts false, so without _gateKnown a first reading of "not free" would look
    // unchanged and the clamp would not be shown.
    if (_gateKnown && free == _plugFree) return;
    // Taken before the fields are overwritten. A first reading with both flags true gives false
    // here and just hides the clamp; a reading of held followed by free gives true and plays the
    // effect.
    const bool wasHeld = _gateKnown && !_plugFree;
    _gateKnown = true;
    _plugFree = free;
    if (!free) {
        if (_clamp != nullptr) _clamp->SetActive(true);
        return;
    }
    // Freed in front of the player: the clamp opens with its effect; freed
    // before they came (a join, a later level), it is simply gone.
    if (wasHeld && _freedFeedback != nullptr)
        _freedFeedback->Play();
    else if (_clamp != nullptr)
        _clamp->SetActive(false);
}

void MazeSteeringController::OnSolved(bool solved)
{
    // Solved latches: a later false changes nothing, and a second true does not replay the effect.
    if (solved && !_solved) {
        _solved = true;
        if (_solvedFeedback != nullptr) _solvedFeedback->Play();
    }
}

void MazeSteeringController::PlugInto(BallMoveDirection side)
{
    // A side other than Left or Right gives no socket, and the call does nothing.
    Socket* socket = side == BallMoveDirection::Left ? _leftSocket : side == BallMoveDirection::Right ? _rightSocket : nullptr;
    if (_plug != nullptr && socket != nullptr) _plug->PlugInto(*socket);
}

int MazeSteeringController::PluggedSide() const noexcept
{
    // A plug merely held over a socket counts as none.
    const Socket* in = _plug != nullptr ? _plug->PluggedSocket() : nullptr;
    return in == nullptr ? 0 : in == _leftSocket ? 1 : in == _rightSocket ? 2 : 0;
}

// Redrawn each frame because drags, keys and physics can all move the plug.
void MazeSteeringController::LateUpdate(float) { DrawCable(); }

void MazeSteeringController::DrawCable()
{
    if (_cableRenderer == nullptr || _cableParent == nullptr || _plugTail == nullptr) return;
    const Core::Vec2 from = _cableParent->GetTransform().Position();
    const Core::Vec2 to = _plugTail->GetTransform().Position();
    // A cable 5 units long sags 0.3 + 0.12 * 5 = 0.9 at its middle.
    const float sag = kSag + kSagPerUnit * (to - from).Length();
    std::vector<Core::Vec2> points;
    points.reserve(kCablePoints + 1);
    for (int i = 0; i <= kCablePoints; ++i) {
        const float t = static_cast<float>(i) / kCablePoints;
        Core::Vec2 p = Core::Vec2::Lerp(from, to, t);
        // The factor 4t(1 - t) is 0 at both ends and 1 at t = 0.5, so the cable stays attached
        // while its middle drops by the full sag. At t = 0.25 the drop is three quarters of it.
        p.y -= sag * 4 * t * (1 - t);
        points.push_back(p);
    }
    _cableRenderer->useWorldSpace = true;
    _cableRenderer->SetPositions(std::move(points));
}

} // namespace Brindlecove::Level1::Magnet
