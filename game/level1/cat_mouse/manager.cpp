// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/manager.hpp"

#include <algorithm>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/input/input_runtime.hpp"
#include "game/flow/player/player.hpp"
#include "game/network/send.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::CatMouse {

using Network::NetworkManager;

namespace {

const Schema::CatMouse* RoomGame()
{
    const Schema::GameState* state = NetworkManager::State();
    return state != nullptr && NetworkManager::IsInRoom() ? &state->level1().catMouse() : nullptr;
}

// An empty record names no tile, as "-1" does.
std::string_view TextOf(const Rooms::Text& text) { return text ? std::string_view(*text) : std::string_view(); }

} // namespace

Detective Manager::Local() const noexcept
{
    const Player* player = Player::localPlayer();
    return player != nullptr ? player->detective : Detective::Ally;
}

const LevelFile* Manager::LoadedFile() const noexcept
{
    if (_loadedLevelIndex < 0) return nullptr;
    if (_loadedLevelIndex < static_cast<int>(_levels.size())) return &_levels[static_cast<std::size_t>(_loadedLevelIndex)];
    return _bonus ? &*_bonus : nullptr;
}

bool Manager::Sees(Element element) const noexcept
{
    const LevelFile* file = LoadedFile();
    return file == nullptr || file->visibility.Sees(Local(), element);
}

void Manager::OnEnable()
{
    // The first level stands on the screen before any room is there; a
    // connection then loads the room's.
    if (!_level) LoadLevel(0);
    NetworkBehaviour::OnEnable();
    if (auto* runtime = Input::InputRuntime::TryCurrent()) {
        _controls = std::make_unique<Controls>(runtime->System());
        _controls->CatMouse().AddCallbacks(this);
        _controls->CatMouse().Enable();
    }
}

void Manager::OnDisable()
{
    if (_controls) {
        _controls->CatMouse().RemoveCallbacks(this);
        // A key may be what disabled us: its action is still firing, so the
        // asset goes after this frame's input.
        std::shared_ptr<Controls> doomed(std::move(_controls));
        GetEngine().Post([doomed] { doomed->Dispose(); });
    }
    NetworkBehaviour::OnDisable();
}

void Manager::OnEnableOrConnect(Schema::GameState& state)
{
    auto& game = state.level1().catMouse();
    Keep(game.OnLevelChange([this](const std::int8_t& level, const std::int8_t&) { OnLevelChange(level); }, false));
    Keep(game.OnLevelStartedChange([this](const bool& started, const bool&) { OnLevelStartedChange(started); }, false));
    Keep(game.cursor1().OnTileIndexChange([this](const Rooms::Text&, const Rooms::Text&) { ApplyCursors(); }, false));
    Keep(game.cursor2().OnTileIndexChange([this](const Rooms::Text&, const Rooms::Text&) { ApplyCursors(); }, false));
    Keep(game.arrows().OnAdd([this](std::size_t, Schema::CatMouseArrow&) { ApplyArrows(); }));
    for (std::size_t i = 0; i < game.arrows().Count(); ++i) {
        Keep(game.arrows()[i].OnTileIndexChange([this](const Rooms::Text&, const Rooms::Text&) { ApplyArrows(); }, false));
    }
    // A reconnection resumes what the room says, wherever this copy's mice stand.
    _levelStarted = game.levelStarted();
    const int regular = static_cast<int>(_levels.size());
    if (game.level() >= regular && !_solved) {
        // A join or reconnection after the last level: the victory is still owed.
        _solved = true;
        if (!game.solved()) Victory();
    }
    LoadLevel(_solved ? regular - 1 : game.level());
    ApplyCursors();
    if (_levelStarted && _level) _level->Resume();
    OnLevelStartedChange(_levelStarted);
}

void Manager::Update(float deltaTime)
{
    if (_pendingLevel) {
        _pendingFor -= deltaTime;
        if (_pendingFor <= 0.0f) {
            const int level = *_pendingLevel;
            _pendingLevel.reset();
            LoadLevel(level);
            _isOnLevelCleared = false;
        }
    }
    if (_victoryIn) {
        *_victoryIn -= deltaTime;
        if (*_victoryIn <= 0.0f) {
            _victoryIn.reset();
            // Both screens ask; the room's flag is set once either way.
            if (const auto* game = RoomGame(); game != nullptr && !game->solved())
                Network::Send(Schema::Messages::SetCatMouseSolved{});
        }
    }
    if (_level) _level->Update(deltaTime);
}

void Manager::LevelAction(bool started)
{
    if (started == _levelStarted || !InputAllowed()) return;
    _levelStarted = started;
    Network::Send(Schema::Messages::SetCatMouseLevelStarted{.started = started});
}

void Manager::CursorAction(Direction d)
{
    if (InputAllowed()) _level->MoveCursor(d);
}

void Manager::ArrowAction(Symbol symbol)
{
    if (!InputAllowed()) return;
    // Arrows stay where they are while the mice walk.
    if (_levelStarted || !_level->CursorAction(symbol)) Error();
}

void Manager::MoveArrow(int arrowIndex, int tileIndex)
{
    const std::string arrow = std::to_string(arrowIndex);
    const std::string tile = std::to_string(tileIndex);
    Network::Send(Schema::Messages::MoveCatMouseArrow{.arrowIndex = arrow, .tileIndex = tile});
}

void Manager::MoveCursor(int tileIndex, bool cursor1)
{
    const std::string tile = std::to_string(tileIndex);
    Network::Send(Schema::Messages::MoveCatMouseCursor{.tileIndex = tile, .cursor1 = cursor1});
}

void Manager::SetLevel(int level) { Network::Send(Schema::Messages::SetCatMouseLevel{.level = level}); }

void Manager::OnLevelChange(int level)
{
    if (_solved || level == _loadedLevelIndex) return;
    if (level >= static_cast<int>(_levels.size())) {
        _solved = true;
        _isOnLevelCleared = true;
        Victory();
        return;
    }
    // The cleared board stays up a moment; a second change meanwhile loads the latest.
    _isOnLevelCleared = true;
    _pendingLevel = level;
    _pendingFor = _loadLevelAfter;
}

void Manager::OnLevelStartedChange(bool started)
{
    if (_level) {
        if (started) {
            _level->StartLevel();
        } else if (const auto* game = RoomGame(); game != nullptr && game->level() == _loadedLevelIndex) {
            // A reset that arrives while the next level is still to load leaves this board alone.
            _level->ResetLevel();
        }
    }
    _levelStarted = started;
}

void Manager::Victory()
{
    if (_victoryFeedback) _victoryFeedback();
    _victoryIn = _victoryTime;
}

void Manager::LoadLevel(int level)
{
    if (_levels.empty()) return;
    const int index = std::clamp(level, 0, static_cast<int>(_levels.size()) - 1);
    if (_level && index == _loadedLevelIndex) return;
    _level = std::make_unique<Level>(_levels[static_cast<std::size_t>(index)].level, Local(), static_cast<LevelOutbox&>(*this));
    _loadedLevelIndex = index;
    ApplyArrows();
    if (_levelLoaded) _levelLoaded();
}

void Manager::ApplyArrows()
{
    const auto* game = RoomGame();
    if (_level == nullptr || game == nullptr) return;
    for (std::size_t i = 0; i < game->arrows().Count(); ++i) {
        if (const auto* arrow = game->arrows().At(i)) _level->ApplyArrowRecord(static_cast<int>(i), TextOf(arrow->tileIndex()));
    }
}

void Manager::ApplyCursors()
{
    const auto* game = RoomGame();
    if (_level == nullptr || game == nullptr) return;
    _level->UpdateCursor(TextOf(game->cursor1().tileIndex()), Detective::Ally);
    _level->UpdateCursor(TextOf(game->cursor2().tileIndex()), Detective::OldDog);
}

} // namespace Brindlecove::Level1::CatMouse
