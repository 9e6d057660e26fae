// SPDX-License-Identifier: MIT
#include "game/level1/water_network/sink.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "game/services/achievements/achievement_key.hpp"
#include "game/services/achievements/mobile_game_services.hpp"
#include "schema/game_state.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::WaterNetwork {

// Drives a tap with drips, a stream and an achievement. Changes of three shared solved flags can
// start the stream unasked, while a press starts drips or the stream depending on those flags and
// may unlock the achievement. Update then runs the timers down and moves the knob and drops. The
// unlock call is filled in here only if none was set before.
void Sink::Awake()
{
    if (!_unlockAchievement) _unlockAchievement = [] { Achievements::UnlockAchievement(AchievementKey::SINK); };
}

void Sink::OnEnableOrConnect(Schema::GameState& state)
{
    auto& level = state.level1();
    // All three flags run the same check, since any of the locks may be the last to open.
    Keep(level.magnetMaze().OnSolvedChange([this](bool, bool) { OnLockFlag(); }, true));
    Keep(level.pipesAndValves().OnSolvedChange([this](bool, bool) { OnLockFlag(); }, true));
    Keep(level.catMouse().OnSolvedChange([this](bool, bool) { OnLockFlag(); }, true));
}

bool Sink::AllLocksOpen() const
{
    const Schema::GameState* state = SubscribedState();
    // Without shared state the locks count as closed.
    if (state == nullptr) return false;
    const auto& l = state->level1();
    return l.magnetMaze().solved() && l.pipesAndValves().solved() && l.catMouse().solved();
}

void Sink::OnLockFlag()
{
    // The tap runs by itself once the three locks are open, until it is tried.
    if (AllLocksOpen() && !_achievementUnlocked) PlayStream();
}

void Sink::PressTap()
{
    if (_knobSound) _knobSound();
    // Pressing again during a turn starts the turn over.
    _knobLeft = KnobSeconds;
    const Schema::GameState* state = SubscribedState();
    if (state == nullptr || !Network::NetworkManager::IsInRoom()) return; // outside a room: the sound and the turn only
    const auto& l = state->level1();
    if (!_achievementUnlocked && AllLocksOpen()) {
        if (_unlockAchievement) _unlockAchievement();
        // Set even when there is no unlock call. From here on presses no longer unlock, and
        // OnLockFlag no longer starts the stream.
        _achievementUnlocked = true;
    }
    // Drips need both halves of the water valve solved and the pipes unsolved; the stream needs
    // the pipes solved, so one press never starts both.
    if (l.waterValve().solvedA() && l.waterValve().solvedB() && !l.pipesAndValves().solved()) PlayDrips();
    if (l.pipesAndValves().solved()) PlayStream();
}

Sink::Water Sink::Shown() const noexcept
{
    // The stream takes precedence over drips that are still playing.
    if (_streamLeft > 0) return Water::Running;
    return _dripsPlaying ? Water::Drips : Water::None;
}

void Sink::Update(float dt)
{
    if (_knobLeft > 0) _knobLeft = std::max(0.0f, _knobLeft - dt);
    if (_knob != nullptr) {
        // A quarter turn open and back over the press.
        const float t = 1.0f - _knobLeft / KnobSeconds;
        // The angle runs from 0 to -90 degrees at t = 0.5 and back; t = 0.25 gives -45.
        _knob->GetTransform().SetLocalRotation(_knobLeft > 0 ? -90.0f * (t < 0.5f ? t * 2 : (1 - t) * 2) : 0.0f);
    }
    if (_streamLeft > 0) _streamLeft = std::max(0.0f, _streamLeft - dt);
    if (_stream != nullptr) _stream->SetActive(_streamLeft > 0);

    if (_dripsPlaying) {
        _dripTime += dt;
        // Each drop falls from the tap in turn; the trigger at the basin hears it land.
        const int landedNow = std::min(DropsPerPlay, static_cast<int>((_dripTime - DropFallSeconds) / DropInterval + 1.0f));
        // Drop n, counted from 0, lands at n * DropInterval + DropFallSeconds. The loop catches up
        // after a long frame, so each landing is counted and sounded; before the first one
        // landedNow is not above zero and nothing runs.
        for (; _dropsLandedThisPlay < landedNow; ++_dropsLandedThisPlay) {
            ++_landed;
            if (_dripSound) _dripSound();
        }
        if (_dropsLandedThisPlay >= DropsPerPlay) {
            _dripsPlaying = false;
            // The next play counts from zero again, while _landed keeps its total.
            _dropsLandedThisPlay = 0;
        }
    }
    for (std::size_t i = 0; i < _drops.size(); ++i) {
        // The modulo gives drops beyond one play's number the same start times as the earlier
        // ones.
        const float start = static_cast<float>(i % static_cast<std::size_t>(DropsPerPlay)) * DropInterval;
        const float falling = (_dripTime - start) / DropFallSeconds;
        // From 0 at the tap to 1 at the landing; outside that range the drop is hidden.
        const bool shown = _dripsPlaying && falling >= 0 && falling < 1;
        _drops[i]->SetActive(shown);
        // Squaring makes the drop speed up: halfway through its time it has fallen a quarter of
        // the height.
        if (shown) _drops[i]->GetTransform().SetLocalPosition({0, -_dropFall * falling * falling});
    }
}

void Sink::AddQueryFields(TestDriver::Json& level) const
{
    // Indexed by the Water value, so the names must stay in the order of that enum.
    static constexpr const char* Names[] = {"None", "Drips", "Running"};
    level["sinkWater"] = Names[static_cast<int>(Shown())];
    level["sinkAchievement"] = _achievementUnlocked;
}

} // namespace Brindlecove::Level1::WaterNetwork
