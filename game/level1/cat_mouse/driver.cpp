// SPDX-License-Identifier: MIT
// The computer's game in the level's test-driver query.
#include "game/level1/cat_mouse/manager.hpp"

#include "schema/game_state.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::CatMouse {
namespace {

const char* ScreenName(Screen screen)
{
    switch (screen) {
    case Screen::Start: return "start";
    case Screen::Loading: return "loading";
    case Screen::Menu: return "menu";
    case Screen::Cleared: return "cleared";
    case Screen::Playing: return "playing";
    case Screen::Victory: return "victory";
    }
    // Reached only by a value outside the enumerators above; each of them returns from its own
    // case.
    return "?";
}

const char* PhaseName(Mouse::Phase phase)
{
    switch (phase) {
    case Mouse::Phase::Waiting: return "waiting";
    case Mouse::Phase::Walking: return "walking";
    case Mouse::Phase::Rotating: return "rotating";
    case Mouse::Phase::Falling: return "falling";
    case Mouse::Phase::InHole: return "inHole";
    case Mouse::Phase::OnGoal: return "onGoal";
    case Mouse::Phase::Stopped: return "stopped";
    }
    return "?";
}

} // namespace

// The first six fields are written on every call. The room's two need a network state and the
// board's three need a loaded level, so a reader must expect those keys to be absent.
void Manager::AddQueryFields(TestDriver::Json& level) const
{
    level["catMouseLevel"] = LoadedLevelIndex();
    level["catMouseStarted"] = LevelStarted();
    level["catMouseCleared"] = OnLevelCleared();
    level["catMouseScreen"] = ScreenName(CurrentScreen());
    level["catMouseBonus"] = SecretFound();
    level["catMouseBonusCleared"] = BonusCleared();
    if (const Schema::GameState* state = Network::NetworkManager::State()) {
        const auto& game = state->level1().catMouse();
        // This can run ahead of catMouseLevel: when the room goes from 0 to 1, the board of level
        // 0 stays loaded until the manager's delay has passed.
        level["catMouseRoomLevel"] = static_cast<int>(game.level());
        level["catMouseSolved"] = game.solved();
    }
    if (const Level* board = CurrentLevel()) {
        // Starting from an empty object makes a board without arrows give {} and not null. Keys
        // are the arrow indices as text, such as "0".
        auto arrows = TestDriver::Json::object();
        for (const auto& arrow : board->Arrows()) arrows[std::to_string(arrow.index)] = arrow.tile;
        level["catMouseArrows"] = arrows;
        // Ally's tile comes first whichever detective is local.
        level["catMouseCursors"] = {board->CursorOf(Detective::Ally).activeTile, board->CursorOf(Detective::OldDog).activeTile};
        auto mice = TestDriver::Json::array();
        for (const auto& mouse : board->Mice()) mice.push_back(PhaseName(mouse.GetPhase()));
        level["catMouseMice"] = mice;
    }
}

} // namespace Brindlecove::Level1::CatMouse
