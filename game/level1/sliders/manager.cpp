// SPDX-License-Identifier: MIT
#include "game/level1/sliders/manager.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/input_action.hpp"
#include "engine/input/input_action_map.hpp"
#include "engine/input/input_runtime.hpp"
#include "game/level1/sliders/brick.hpp"
#include "game/level1/sliders/brick_button.hpp"
#include "game/network/send.hpp"
#include "game/services/logger.hpp"
#include "schema/constants.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::Sliders {

namespace {

// Builds the board from the room's grid and keeps it in step with the records. On connecting, the
// old board is torn down, cells are made before the bricks that Init places on them, and each
// brick is subscribed to the record at its own index. Button presses and keys meet in PushBrick,
// which only sends a request; the answer comes back through the records. The solved and note flags
// and the selection are not part of TearDown, so they outlast a rebuild.
void Play(Effects::EffectSequence* sequence)
{
    if (sequence != nullptr) sequence->Play();
}

// Out of sight and out of reach at once: the object itself goes at the end
// of the frame, and a board built in its place meanwhile must be the only
// one a path or a pointer finds.
void Retire(Core::GameObject* object)
{
    if (object == nullptr) return;
    object->SetName("Retired");
    object->SetActive(false);
    object->Destroy();
}

} // namespace

void Manager::OnEnable()
{
    NetworkBehaviour::OnEnable();
    // The note wiggles until it is first tried; once taken it shows as taken.
    if (_solved && _noteTaken) Play(_noteContinueFeedback);
    if (!_triedToTakeNoteAtLeastOnce) Play(_noteWiggleFeedback);
    auto* runtime = Input::InputRuntime::TryCurrent();
    // OnDisable empties _keys, so each new enabling binds the keys afresh, while a repeated call
    // leaves the existing map alone.
    if (runtime == nullptr || _keys) return;
    _keys = std::make_shared<Input::InputActionMap>(runtime->System(), "Sliders", "level1-sliders");
    const auto bind = [this](const std::string& name, std::initializer_list<const char*> keys, std::function<void()> act) {
        auto& action = _keys->AddAction(name);
        for (const char* key : keys) {
            Input::InputBinding binding;
            binding.path = std::string("<Keyboard>/") + key;
            action.AddBinding(std::move(binding));
        }
        action.performed.SubscribeForever([this, act = std::move(act)](const Input::CallbackContext&) {
            // Asked at each key press rather than at binding, so the answer may change while the
            // map lives.
            if (KeysAvailable()) act();
        });
    };
    for (int i = 0; i < 9; ++i)
        bind("Brick" + std::to_string(i + 1), {std::to_string(i + 1).c_str()}, [this, i] { PushBrick(i); });
    bind("Next", {"tab"}, [this] { SelectNext(); });
    bind("Push", {"space", "enter"}, [this] { PushSelected(); });
    _keys->Enable();
}

void Manager::OnDisable()
{
    if (_keys) {
        // A key may be what disabled us: its action is still firing, so the
        // map goes after this frame's input.
        std::shared_ptr<Input::InputActionMap> doomed(std::move(_keys));
        doomed->Disable();
        // The empty callback is there only to own the map: its captured pointer keeps the map
        // alive until the callback itself is discarded.
        GetEngine().Post([doomed] {});
    }
    TearDown();
    NetworkBehaviour::OnDisable();
}

void Manager::OnEnableOrConnect(Schema::GameState& state)
{
    // A reconnection hands a new tree: the board of the old one, and the
    // records its bricks followed, are gone with it.
    TearDown();
    auto& grid = state.level1().slider().grid();
    Build(grid);
    // The second bound matters when Build returns early for want of a parent and leaves _bricks
    // empty.
    for (std::size_t i = 0; i < grid.bricks().Count() && i < _bricks.size(); ++i) {
        Schema::Brick& record = grid.bricks()[i];
        // The brick is captured as a handle and looked up at each change, so a brick that is gone
        // is passed over.
        Keep(record.OnChange([brick = _bricks[i], &record] {
            if (Brick* b = brick.Get()) b->StartMove(record);
        }));
    }
    Keep(grid.OnSolvedChange([this](bool solved, bool) { CheckSolved(solved); }, true));
}

void Manager::Build(const Schema::Grid& grid)
{
    const auto& g = _gridPositionsSettings;
    const auto& types = _brickTypesToSpawn;
    if (g.parent == nullptr || types.bricksParent == nullptr) return;
    _width = grid.width();
    _height = grid.height();
    const Core::Vec2 s = g.start != nullptr ? g.start->GetTransform().LocalPosition() : Core::Vec2{};
    for (int r = 0; r < _height; ++r) {
        for (int c = 0; c < _width; ++c) {
            auto& cell = g.parent->CreateChild("[" + std::to_string(r) + "," + std::to_string(c) + "]");
            // Rows go down, so y falls: with start at (0, 0) and both spacings 1, row 2, column 3
            // lies at (3, -2).
            cell.GetTransform().SetLocalPosition(
                {s.x + static_cast<float>(c) * g.columnSpacing, s.y - static_cast<float>(r) * g.rowSpacing});
            // Row by row, the order Cell relies on: at width 6, cell [2, 3] is entry 2 * 6 + 3 =
            // 15.
            _transformsArray.push_back(&cell);
        }
    }
    for (const Schema::Brick& record : grid.bricks()) {
        // A record without an orientation counts as vertical, and below any length other than 2
        // takes the template for length 3.
        const bool horizontal = record.orientation().has_value() &&
                                *record.orientation() == Schema::BrickOrientation::Horizontal;
        const BrickTemplate& make = horizontal ? (record.length() == 2 ? types.brick1x2Green : types.brick1x3Green)
                                               : (record.length() == 2 ? types.brick2x1Blue : types.brick3x1Blue);
        if (!make) {
            // Kept in its place: the records and the bricks pair up by index.
            _bricks.emplace_back();
            continue;
        }
        Brick& brick = make(*types.bricksParent, record.id());
        brick.Init(*this, record.id(), record);
        for (auto* button : brick.GetGameObject().GetComponentsInChildren<BrickButton>(true)) {
            button->_brickId = record.id();
            button->PressAction = [this](int id) { PushBrick(id); };
        }
        _bricks.emplace_back(&brick);
    }
    _built = true;
    // The selection is an index kept from the previous board; it is dropped if this board has too
    // few bricks, otherwise the new brick gets the mark.
    if (_selected >= static_cast<int>(_bricks.size())) _selected = -1;
    if (_selected >= 0)
        if (Brick* b = _bricks[static_cast<std::size_t>(_selected)].Get()) b->SetSelected(true);
}

void Manager::TearDown()
{
    for (const auto& brick : _bricks)
        if (Brick* b = brick.Get()) Retire(&b->GetGameObject());
    for (Core::GameObject* cell : _transformsArray) Retire(cell);
    _bricks.clear();
    _transformsArray.clear();
    // With the size at zero Cell returns nullptr for every position, so it can't index the emptied
    // array.
    _width = _height = 0;
    _built = false;
}

Core::GameObject* Manager::Cell(int row, int column) const noexcept
{
    if (row < 0 || column < 0 || row >= _height || column >= _width) return nullptr;
    return _transformsArray[static_cast<std::size_t>(row * _width + column)];
}

void Manager::PushBrick(int id)
{
    // Turns away digit keys beyond the last brick, and the -1 that PushSelected passes when the
    // board is empty.
    if (id < 0 || id >= static_cast<int>(_bricks.size())) return;
    Network::Send(Schema::Messages::MoveBrick{.id = id});
}

void Manager::SelectNext()
{
    if (_bricks.empty()) return;
    if (_selected >= 0)
        if (Brick* b = _bricks[static_cast<std::size_t>(_selected)].Get()) b->SetSelected(false);
    // From -1 (none in hand) this gives 0; with 9 bricks, index 8 wraps round to 0.
    _selected = (_selected + 1) % static_cast<int>(_bricks.size());
    if (Brick* b = _bricks[static_cast<std::size_t>(_selected)].Get()) b->SetSelected(true);
}

void Manager::PushSelected()
{
    // With nothing in hand, the first push takes brick 0 and pushes it in the same stroke.
    if (_selected < 0) SelectNext();
    PushBrick(_selected);
}

void Manager::CheckSolved(bool solved)
{
    // _solved is never cleared, so a reconnection to a solved room doesn't play the feedback or
    // log again.
    if (!solved || _solved) return;
    _solved = true;
    Play(_solvedFeedback);
    Logger::Info("<color=green>[Slider puzzle]</color> Puzzle solved");
}

void Manager::TakeNote()
{
    // Set before the solved check: a failed try also ends the wiggle, and OnEnable won't start it
    // again.
    _triedToTakeNoteAtLeastOnce = true;
    if (_noteWiggleFeedback != nullptr) _noteWiggleFeedback->Stop();
    if (!_solved) {
        Play(_noteFailFeedback);
        return;
    }
    _noteTaken = true;
    Play(_noteSuccesFeedback);
}

} // namespace Brindlecove::Level1::Sliders
