// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Schema {
class Brick;
}

namespace Brindlecove::Level1::Sliders {

class Manager;

// One brick of the board as the server last placed it. The server moves it
// (startRow, startColumn) or refuses (cantMoveCounter changes); the brick
// shows either and never decides anything itself.
class Brick final : public Core::Component {
public:
    // Scene settings. `pos` is what lands on the anchor cell; the feedbacks
    // should animate a child of it, so a shake never fights a move.
    Effects::EffectSequence* _moveBrickFeedback = nullptr;
    Effects::EffectSequence* _cantMoveBrickFeedback = nullptr;
    Core::GameObject* pos = nullptr;
    // Shown while the keyboard has this brick in hand (optional).
    Core::GameObject* _selectedMark = nullptr;

    // Takes `record` (the room's grid.bricks[id]) as what it shows, placed
    // at once and without feedback.
    void Init(Manager& manager, int id, const Schema::Brick& record);
    // The record changed: a new anchor moves the brick, a new counter wiggles it.
    void StartMove(const Schema::Brick& record);
    void SetSelected(bool selected);

    [[nodiscard]] int BrickId() const noexcept { return _brickId; }
    [[nodiscard]] int Row() const noexcept { return _row; }
    [[nodiscard]] int Column() const noexcept { return _column; }
    [[nodiscard]] int Wiggles() const noexcept { return _wiggles; }

private:
    void Place();

    Manager* _manager = nullptr;
    int _brickId = -1;
    int _row = 0, _column = 0;
    std::int8_t _cantMoveInternalCounter = 0;
    int _wiggles = 0;
};

} // namespace Brindlecove::Level1::Sliders
