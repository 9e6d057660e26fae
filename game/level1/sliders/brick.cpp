// SPDX-License-Identifier: MIT
#include "game/level1/sliders/brick.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "game/level1/sliders/manager.hpp"
#include "schema/level1_boards.hpp"

namespace Brindlecove::Level1::Sliders {

// Mirrors a server record onto the scene. Init stores the record's anchor and counter as a
// baseline, so refusals from before it cause no wiggle; StartMove compares later records with that
// baseline, and Place puts pos on the manager's cell marker. Init has to come first, since Place
// does nothing without a manager.
void Brick::Init(Manager& manager, int id, const Schema::Brick& record)
{
    _manager = &manager;
    _brickId = id;
    _row = record.startRow();
    _column = record.startColumn();
    _cantMoveInternalCounter = record.cantMoveCounter();
    Place();
}

void Brick::StartMove(const Schema::Brick& record)
{
    if (record.cantMoveCounter() != _cantMoveInternalCounter) {
        // A refusal: the server only says so through the counter.
        _cantMoveInternalCounter = record.cantMoveCounter();
        ++_wiggles;
        if (_cantMoveBrickFeedback != nullptr) _cantMoveBrickFeedback->Play();
        return;
    }
    // A record change that leaves the anchor alone must not play the move feedback.
    if (record.startRow() == _row && record.startColumn() == _column) return;
    _row = record.startRow();
    _column = record.startColumn();
    Place();
    if (_moveBrickFeedback != nullptr) _moveBrickFeedback->Play();
}

void Brick::SetSelected(bool selected)
{
    if (_selectedMark != nullptr) _selectedMark->SetActive(selected);
}

void Brick::Place()
{
    if (_manager == nullptr || pos == nullptr) return;
    // Off the board there is no marker, and pos stays where it was.
    if (const Core::GameObject* cell = _manager->Cell(_row, _column))
        pos->GetTransform().SetPosition(cell->GetTransform().Position());
}

} // namespace Brindlecove::Level1::Sliders
