// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/testdriver/query_fields.hpp"
#include "game/level1/valve_safe/knob.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::ValveSafe {

// The wall safe behind a side's grille. Entirely local: nothing is sent and
// nothing read from the room, so a scene load locks it again. The last
// moves of the dial form a sliding window: the combination opens it
// wherever it starts in the turning.
class Manager final : public Core::Component, public TestDriver::QueryFields {
public:
    using Move = Knob::RotationPositionData;

    // Scene settings.
    Knob* _rotationKnob = nullptr;
    Effects::EffectSequence* _safeUnlockFeedback = nullptr;
    Effects::EffectSequence* _safeOpenFeedback = nullptr;
    Effects::EffectSequence* _safeClosedFeedback = nullptr;
    std::vector<Move> _correctPassword;
    // Hears the door opening (the scene shows what the safe holds).
    std::function<void()> _opened;

    // Called by the dial after each recorded move.
    void Record(const Move& move);
    void CheckAllMoves();
    // The scene's press on the safe's door.
    void OpenSafe();

    [[nodiscard]] bool Unlocked() const noexcept { return _safeUnlocked; }
    [[nodiscard]] bool Opened() const noexcept { return _safeOpened; }
    [[nodiscard]] const std::deque<Move>& CurrentPassword() const noexcept { return _currentPassword; }

    // "safeUnlocked", "safeOpened", "safeMoves" (recorded moves, oldest first, as "Left Top").
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void Start() override;

private:
    std::deque<Move> _currentPassword;
    bool _safeUnlocked = false;
    bool _safeOpened = false;
};

} // namespace Brindlecove::Level1::ValveSafe
