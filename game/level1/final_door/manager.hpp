// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "engine/core/handle.hpp"
#include "engine/testdriver/query_fields.hpp"
#include "game/level1/door_knock/cutscene_hooks.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::FinalDoor {

// The three locks in the order they hang on the door, top to bottom.
enum class Lock { Water = 0, Magnet = 1, CatMouse = 2 };
inline constexpr int kLocks = 3;

// The main room's final door. Each lock opens when the server solves its
// puzzle (water: pipesAndValves, magnet: magnetMaze, cat and mouse: catMouse);
// the lights over the door count the open locks; a click on the shut door
// says how many are open. All three open: Cutscene3, then the door opens
// from the main room's first view and leads into the final room.
class Manager final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    // Scene settings, indexed by Lock. A lock counts as open while its
    // object is shown: its solved effect must show it at once.
    std::array<Core::GameObject*, kLocks> _lockOpen{};
    std::array<Effects::EffectSequence*, kLocks> _lockSolvedFeedback{};
    // The lights over the door, lit one more per open lock.
    std::array<Effects::EffectSequence*, kLocks> _doorLights{};
    // The shut door's answer with 0, 1 and 2 open locks (3: none).
    std::array<Effects::EffectSequence*, kLocks> _clickFeedback{};
    Effects::EffectSequence* _lockAudioFeedback = nullptr;
    // The lights' plate alternates a glow and a line; the line changes once a lock is open.
    Effects::EffectSequence* _glowFeedback = nullptr;
    Effects::EffectSequence* _lightsBeforeLockFeedback = nullptr;
    Effects::EffectSequence* _lightsAfterLockFeedback = nullptr;
    // Closes any close-up and shows the main room's first view, under the
    // cutscene's cover: the players come back facing the door.
    Effects::EffectSequence* _faceDoorFeedback = nullptr;
    Effects::EffectSequence* _openDoorAllyFeedback = nullptr;
    Effects::EffectSequence* _openDoorOldDogFeedback = nullptr;
    // The doorway into the final room, shown by the opening effect.
    Core::GameObject* _doorway = nullptr;
    CutsceneHooks _cutscenes;

    // Entry points of the scene: a click on the shut door, on the lights.
    void OnClosedDoorClick();
    void OnDoorLightsClick();
    // A lock's solved flag as the room's state delivers it.
    void OnLockChanged(Lock lock, bool solved);

    [[nodiscard]] bool LockOpen(Lock lock) const noexcept;
    [[nodiscard]] int OpenLocks() const noexcept;
    [[nodiscard]] int LightsOn() const noexcept { return _lightsOn; }
    [[nodiscard]] bool DoorUnlocked() const noexcept { return _doorUnlocked; }
    [[nodiscard]] bool DoorOpen() const noexcept;
    [[nodiscard]] bool CanEnter() const noexcept;

    // The door's keys in the level's test-driver query (driver.cpp):
    // "finalDoorLocks" (three bools, water, magnet, cat and mouse),
    // "finalDoorOpen" and "canEnterFinalRoom".
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    void CheckAllOpen();

    int _lightsOn = 0;
    bool _doorUnlocked = false;
    bool _opening = false;
    bool _firstLightsClick = true;
};

} // namespace Brindlecove::Level1::FinalDoor
