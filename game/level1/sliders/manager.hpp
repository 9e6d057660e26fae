// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/testdriver/query_fields.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Input {
class InputActionMap;
}
namespace Brindlecove::Schema {
class Grid;
}

namespace Brindlecove::Level1::Sliders {

class Brick;

// Where the cells lie: `start` marks the centre of row 0, column 0 (its
// local position under `parent`); rows go down, columns right.
struct GridPositionsSettings {
    Core::GameObject* parent = nullptr;
    Core::GameObject* start = nullptr;
    float rowSpacing = 1.0f;
    float columnSpacing = 1.0f;
};

// Makes one brick of a kind under `parent` and returns it (the scene draws it).
using BrickTemplate = std::function<Brick&(Core::GameObject& parent, int id)>;

struct BrickTypesToSpawn {
    Core::GameObject* bricksParent = nullptr;
    BrickTemplate brick1x2Green, brick1x3Green; // horizontal, length 2 and 3
    BrickTemplate brick2x1Blue, brick3x1Blue;   // vertical, length 2 and 3
};

// The sliding-brick board, built from the room's grid: a cell marker per
// cell, a brick per record. A press asks the server to move a brick; the
// server moves it, refuses (the brick wiggles) or solves the board, which
// frees the paper note behind it. Every connection (reconnections too)
// builds the board again from the tree it is handed, so the bricks follow
// the records of the room as it is now.
class Manager final : public Network::NetworkBehaviour, public TestDriver::QueryFields {
public:
    // Scene settings.
    GridPositionsSettings _gridPositionsSettings;
    BrickTypesToSpawn _brickTypesToSpawn;
    Effects::EffectSequence* _solvedFeedback = nullptr;
    Effects::EffectSequence* _noteSuccesFeedback = nullptr;
    Effects::EffectSequence* _noteContinueFeedback = nullptr;
    Effects::EffectSequence* _noteFailFeedback = nullptr;
    Effects::EffectSequence* _noteWiggleFeedback = nullptr;
    // Keys act only while this says so (the board is in sight); unset: always.
    std::function<bool()> _keysAvailable;

    // One request to move brick `id` one step; nothing is predicted.
    void PushBrick(int id);
    // The note on the board.
    void TakeNote();
    // Keys: a digit pushes that brick (1 the first), Tab takes the next
    // brick in hand, Space or Enter pushes the one in hand.
    void SelectNext();
    void PushSelected();

    // The marker of cell [row, column], or nullptr off the board.
    [[nodiscard]] Core::GameObject* Cell(int row, int column) const noexcept;
    [[nodiscard]] const std::vector<Core::Handle<Brick>>& Bricks() const noexcept { return _bricks; }
    [[nodiscard]] bool Built() const noexcept { return _built; }
    [[nodiscard]] bool Solved() const noexcept { return _solved; }
    [[nodiscard]] bool NoteTaken() const noexcept { return _noteTaken; }
    [[nodiscard]] bool TriedToTakeNote() const noexcept { return _triedToTakeNoteAtLeastOnce; }
    [[nodiscard]] int Selected() const noexcept { return _selected; }

    // The board's keys in the level's test-driver query (driver.cpp):
    // "sliderBricks" ([row, column] per brick as shown), "sliderWiggles",
    // "sliderSolved", "sliderNoteTaken" and "sliderRoomSolved".
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    void Build(const Schema::Grid& grid);
    void TearDown();
    void CheckSolved(bool solved);
    [[nodiscard]] bool KeysAvailable() const { return !_keysAvailable || _keysAvailable(); }

    int _width = 0, _height = 0;
    std::vector<Core::GameObject*> _transformsArray; // [row * width + column]
    std::vector<Core::Handle<Brick>> _bricks;
    bool _built = false;
    bool _solved = false;
    bool _noteTaken = false;
    bool _triedToTakeNoteAtLeastOnce = false;
    int _selected = -1;
    std::shared_ptr<Input::InputActionMap> _keys;
};

} // namespace Brindlecove::Level1::Sliders
