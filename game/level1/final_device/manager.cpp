// SPDX-License-Identifier: MIT
#include "game/level1/final_device/manager.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/level1/final_device/device_arm.hpp"
#include "game/services/logger.hpp"
#include "game/services/sequence_runner.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::FinalDevice {

namespace {

// Carries the server's device record over to the scene. Connecting puts the arms on their angles
// and subscribes to the arms, both stage flags and both holds; later changes arrive through those
// callbacks. Stage 1 hands a coroutine to the shared runner, which reaches the manager, the door
// feedback and the view switch through handles and reports its steps back to the manager. Each
// stage is marked solved in a member before its show starts, so a flag delivered again does
// nothing.
void Play(Effects::EffectSequence* sequence)
{
    if (sequence != nullptr) sequence->Play();
}

// Circle, like a value outside the enum, leaves the switch for the last return, so the caller gets
// a valid reference in every case.
Schema::FinalDeviceArm& Record(Schema::FinalDevice& device, ArmSymbol symbol)
{
    switch (symbol) {
    case ArmSymbol::Triangle: return device.triangle();
    case ArmSymbol::Square: return device.square();
    case ArmSymbol::Pentagon: return device.pentagon();
    case ArmSymbol::Circle: break;
    }
    return device.circle();
}

} // namespace

void Manager::OnEnableOrConnect(Schema::GameState& state)
{
    auto& device = state.level1().finalDevice();
    for (int i = 0; i < kArms; ++i) {
        const auto symbol = static_cast<ArmSymbol>(i);
        auto& record = Record(device, symbol);
        // The symbol is copied because it belongs to this pass of the loop; the record is the
        // state's own object, so the callback is good only while that object lives.
        Keep(record.OnChange([this, symbol, &record] { OnArmChanged(symbol, record); }));
        if (DeviceArm* arm = _arms[static_cast<std::size_t>(i)]) {
            // Jump comes first, since Move alone would have the arm turn visibly to an angle it
            // should already have; Move then hands over speed and collision values.
            arm->Jump(record.tiltAngle());
            arm->Move(record.tiltAngle(), record.speed(), record.collided(), record.collisionCounter());
        }
    }
    // Must run before the stage 2 subscription below: that one also reports the present value, and
    // the flag set here makes OnSolved2Change return instead of playing the full show.
    if (device.solvedStage2() && !_solvedSecondPart) {
        // Joined after the chest opened: it stands open, without the show.
        _solvedSecondPart = true;
        Play(_chestOpenInstantFeedback);
    }
    Keep(device.OnSolvedStage1Change([this](bool v, bool) { OnSolved1Change(v); }, true));
    Keep(device.OnSolvedStage2Change([this](bool v, bool) { OnSolved2Change(v); }, true));
    Keep(device.OnHolding1Change([this](bool, bool) { OnHoldingChange(); }, true));
    Keep(device.OnHolding2Change([this](bool, bool) { OnHoldingChange(); }, true));
}

void Manager::OnArmChanged(ArmSymbol symbol, const Schema::FinalDeviceArm& record)
{
    if (DeviceArm* arm = _arms[static_cast<std::size_t>(symbol)])
        arm->Move(record.tiltAngle(), record.speed(), record.collided(), record.collisionCounter());
}

void Manager::OnHoldingChange()
{
    const auto* state = SubscribedState();
    if (state == nullptr) return;
    const auto& device = state->level1().finalDevice();
    // Both flags are read afresh, so either callback gives the same result. With only one held the
    // value stays false, equal to the initial one, and the arms are not told.
    const bool together = device.holding1() && device.holding2();
    if (together == _holdingTogether) return;
    _holdingTogether = together;
    for (DeviceArm* arm : _arms)
        if (arm != nullptr) arm->SetHoldingTogether(together);
}

namespace {

// On the shared runner: the door must close after the cutscene has started
// even if the level's objects were rebuilt meanwhile, so all is by handle.
Core::Sequence CloseDoorSequence(CutsceneHooks cutscenes, Core::Handle<Effects::EffectSequence> closeDoor,
                                 Core::Handle<LevelView::ViewsSwitch> views, Core::Handle<Manager> manager)
{
    // When the cutscene is not to be played, both waits are skipped and the request count stays 0.
    if (cutscenes.ShouldPlay()) {
        // Named waits: g++ 12 destroys a braced temporary inside co_await twice.
        // A frame later: a level that loads with stage 1 solved has its
        // cutscene loader and state awake by then.
        Core::WaitFrames awake{1};
        co_await std::move(awake);
        if (auto* m = manager.Get()) m->CountCutsceneRequest();
        if (cutscenes.initCutscene)
            cutscenes.initCutscene(LoadableLevel::Cutscene4, Music::LevelMusicTitle::BehindClosedDoor);
        Core::WaitUntil started{[cutscenes] { return cutscenes.AllStarted(); }};
        co_await std::move(started);
    }
    if (auto* m = manager.Get()) m->OnDoorClosed();
    if (auto* sequence = closeDoor.Get()) sequence->Play();
    // The view switches right after the door feedback is started, without waiting for it to end.
    if (auto* switcher = views.Get()) switcher->NextView();
}

} // namespace

void Manager::OnSolved1Change(bool solved)
{
    if (!solved || _solvedFirstPart) return;
    // Set before the sequence runs; DoorClosed() turns true only later, when the sequence gets
    // past its waits.
    _solvedFirstPart = true;
    Logger::Info("<color=green>[Final device]</color> First stage solved");
    SequenceRunner::GetOrCreate().Run(CloseDoorSequence(_cutscenes, Core::Handle<Effects::EffectSequence>(_closeDoorFeedback),
                                                        _roomViewsSwitch, Core::Handle<Manager>(this)));
}

void Manager::OnSolved2Change(bool solved)
{
    if (!solved || _solvedSecondPart) return;
    _solvedSecondPart = true;
    Logger::Info("<color=green>[Final device]</color> Second stage solved");
    Play(_solvedSecondPartFeedback);
}

} // namespace Brindlecove::Level1::FinalDevice
