// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/manager.hpp"

#include <algorithm>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/input/input_runtime.hpp"
#include "game/flow/player/player.hpp"
#include "game/network/send.hpp"
#include "game/services/achievements/mobile_game_services.hpp"
#include "game/services/logger.hpp"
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

float Progress(float time, float length) { return length > 0.0f ? std::clamp(time / length, 0.0f, 1.0f) : 1.0f; }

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
    return _secretFound || file == nullptr || file->visibility.Sees(Local(), element);
}

float Manager::FlagRaise() const noexcept
{
    if (_screen != Screen::Cleared || _cleared.raising < 0) return 1.0f;
    return Progress(_screenTime, _flagRaiseTime);
}

float Manager::MiceWalk() const noexcept
{
    if (_screen != Screen::Cleared || _cleared.kind == ClearedScreen::Kind::SecretCleared) return 1.0f;
    return Progress(_screenTime - (_cleared.raising >= 0 ? _flagRaiseTime : 0.0f), _miceWalkTime);
}

void Manager::OnEnable()
{
    if (!_codeReader.Solved() && _codeReader.Code() != _secretCode) _codeReader = CodeReader(_secretCode);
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
    for (auto& repeat : _repeats) repeat.Release();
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
    // The bonus level is this screen's own: the room has nothing to say to it.
    if (_secretFound) return;
    // A reconnection resumes what the room says, wherever this copy's mice stand.
    _levelStarted = game.levelStarted();
    const int regular = static_cast<int>(_levels.size());
    if (game.level() >= regular && !_solved) {
        // A join or reconnection after the last level: the victory is still owed.
        _solved = true;
        if (!game.solved()) _victoryIn = _victoryTime;
    }
    LoadLevel(_solved ? regular - 1 : game.level());
    ApplyCursors();
    if (_levelStarted && _level) _level->Resume();
    OnLevelStartedChange(_levelStarted);
}

void Manager::Update(float deltaTime)
{
    const bool keys = KeysAvailable();
    for (const PadKey key : PadKeys) {
        auto& repeat = _repeats[static_cast<std::size_t>(key)];
        if (!keys) repeat.Release();
        for (int n = repeat.Advance(deltaTime); n > 0; --n) KeyAction(key);
    }
    if (_pendingLevel) {
        _pendingFor -= deltaTime;
        if (_pendingFor <= 0.0f) {
            const int level = *_pendingLevel;
            _pendingLevel.reset();
            LoadLevel(level);
        }
    }
    StepScreens(deltaTime);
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

void Manager::Key(const Controls::Context& c, PadKey key)
{
    if (c.started()) PressKey(key);
    else if (c.canceled()) ReleaseKey(key);
}

void Manager::PressKey(PadKey key)
{
    if (!KeysAvailable()) return;
    auto& repeat = _repeats[static_cast<std::size_t>(key)];
    repeat.holdTime = _holdTime;
    repeat.Press();
    KeyAction(key);
}

void Manager::ReleaseKey(PadKey key) { _repeats[static_cast<std::size_t>(key)].Release(); }

void Manager::KeyAction(PadKey key)
{
    // The start screen and the menu take any key to move on, and nothing else.
    switch (_screen) {
    case Screen::Start: ShowScreen(Screen::Loading); return;
    case Screen::Loading: return;
    case Screen::Menu: ShowCleared(ClearedScreen::Kind::NextLevel); return;
    default: break;
    }
    switch (key) {
    case PadKey::Start: LevelAction(true); break;
    case PadKey::Reset: LevelAction(false); break;
    case PadKey::Up: CursorAction(Direction::Up); break;
    case PadKey::Down: CursorAction(Direction::Down); break;
    case PadKey::Left: CursorAction(Direction::Left); break;
    case PadKey::Right: CursorAction(Direction::Right); break;
    case PadKey::A: ArrowAction(Symbol::A); break;
    case PadKey::B: ArrowAction(Symbol::B); break;
    }
    // The code counts once every regular level is cleared, whatever the key did
    // on the board: the bonus level then takes nobody away from a shared level.
    if (IsCodeKey(key) && _solved && !_secretFound && _codeReader.Add(key)) OnCorrectCode();
}

void Manager::ShowScreen(Screen screen)
{
    _screen = screen;
    _screenTime = 0.0f;
    if (screen == Screen::Loading) _stripeChanges = 1;
}

void Manager::ShowCleared(ClearedScreen::Kind kind)
{
    const int flags = Flags();
    ClearedScreen cleared{.kind = kind};
    switch (kind) {
    case ClearedScreen::Kind::NextLevel: {
        const auto* game = RoomGame();
        const int level = std::clamp(game != nullptr ? static_cast<int>(game->level()) : std::max(_loadedLevelIndex, 0), 0, flags - 1);
        cleared.flag = level;
        cleared.raising = level - 1;
        cleared.header = level != 0;
        break;
    }
    case ClearedScreen::Kind::SecretFound: cleared.flag = flags; break;
    case ClearedScreen::Kind::SecretCleared:
        cleared.flag = flags;
        cleared.raising = flags;
        break;
    }
    _cleared = cleared;
    ShowScreen(Screen::Cleared);
}

void Manager::StepScreens(float dt)
{
    _screenTime += dt;
    if (_screen == Screen::Loading) {
        while (_stripeTime > 0.0f && static_cast<float>(_stripeChanges) * _stripeTime <= _screenTime + 1e-4f &&
               static_cast<float>(_stripeChanges) * _stripeTime <= _loadingTime + 1e-4f)
            ++_stripeChanges;
        if (_screenTime >= _loadingTime) ShowScreen(Screen::Menu);
    } else if (_screen == Screen::Cleared && _cleared.kind != ClearedScreen::Kind::SecretCleared) {
        const float length = (_cleared.raising >= 0 ? _flagRaiseTime : 0.0f) + _miceWalkTime + _clearedHoldTime;
        if (_screenTime >= length) ClearedEnded();
    }
}

void Manager::ClearedEnded()
{
    if (_solved && !_secretFound) {
        ShowScreen(Screen::Victory);
        Victory();
        return;
    }
    ShowScreen(Screen::Playing);
}

void Manager::LevelAction(bool started)
{
    if (started == _levelStarted || !InputAllowed()) return;
    _levelStarted = started;
    if (!_secretFound) {
        Network::Send(Schema::Messages::SetCatMouseLevelStarted{.started = started});
    } else if (started) {
        _level->StartLevel();
    } else {
        _level->ResetLevel();
    }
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
    const std::string tile = std::to_string(tileIndex);
    // On the bonus level this screen is the room: the move shows at once.
    if (_secretFound) {
        _level->ApplyArrowRecord(arrowIndex, tile);
        return;
    }
    const std::string arrow = std::to_string(arrowIndex);
    Network::Send(Schema::Messages::MoveCatMouseArrow{.arrowIndex = arrow, .tileIndex = tile});
}

void Manager::MoveCursor(int tileIndex, bool cursor1)
{
    const std::string tile = std::to_string(tileIndex);
    if (_secretFound) {
        _level->UpdateCursor(tile, cursor1 ? Detective::Ally : Detective::OldDog);
        return;
    }
    Network::Send(Schema::Messages::MoveCatMouseCursor{.tileIndex = tile, .cursor1 = cursor1});
}

void Manager::SetLevel(int level)
{
    if (!_secretFound) {
        Network::Send(Schema::Messages::SetCatMouseLevel{.level = level});
        return;
    }
    // The bonus level cleared: nothing goes to the room, whose level stays the partner's.
    if (_bonusCleared) return;
    _bonusCleared = true;
    ShowCleared(ClearedScreen::Kind::SecretCleared);
    Achievements::UnlockAchievement(AchievementKey::MICE_HUNT);
    if (_secretClearedFeedback) _secretClearedFeedback();
}

void Manager::OnCorrectCode()
{
    // Typed over the last cleared screen, the code skips the victory: the
    // room is still owed its solved flag, or the lock would never open.
    if (const auto* game = RoomGame(); !_victoryIn && game != nullptr && !game->solved()) _victoryIn = _victoryTime;
    _secretFound = true;
    LoadBonus();
    ShowCleared(ClearedScreen::Kind::SecretFound);
}

void Manager::OnLevelChange(int level)
{
    if (_secretFound || _solved || level == _loadedLevelIndex) return;
    // A cleared screen shows over the board in play; a screen before the game
    // shows the room's level when the menu opens it.
    const bool inGame = _screen == Screen::Playing || _screen == Screen::Cleared;
    if (level >= static_cast<int>(_levels.size())) {
        _solved = true;
        if (inGame) ShowCleared(ClearedScreen::Kind::NextLevel);
        else if (const auto* game = RoomGame(); game != nullptr && !game->solved()) _victoryIn = _victoryTime;
        return;
    }
    if (inGame) ShowCleared(ClearedScreen::Kind::NextLevel);
    // The cleared board stays up a moment; a second change meanwhile loads the latest.
    _pendingLevel = level;
    _pendingFor = _loadLevelAfter;
}

void Manager::OnLevelStartedChange(bool started)
{
    if (_secretFound) return;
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
    if (const auto* game = RoomGame(); game == nullptr || !game->solved()) _victoryIn = _victoryTime;
}

void Manager::LoadLevel(int level)
{
    if (_levels.empty() || _secretFound) return;
    const int index = std::clamp(level, 0, static_cast<int>(_levels.size()) - 1);
    if (_level && index == _loadedLevelIndex) return;
    _level = std::make_unique<Level>(_levels[static_cast<std::size_t>(index)].level, Local(), static_cast<LevelOutbox&>(*this));
    _loadedLevelIndex = index;
    Logger::Info("<color=green>[CatMouse]</color> loaded level " + std::to_string(index));
    ApplyArrows();
    if (_levelLoaded) _levelLoaded();
}

void Manager::LoadBonus()
{
    if (!_bonus) return;
    // One screen plays it alone: every arrow is the local detective's and the
    // partner's cursor stays off the board.
    LevelTemplate solo = _bonus->level;
    const Detective local = Local();
    for (auto& arrow : solo.arrows) arrow.owner = local;
    (local == Detective::Ally ? solo.cursorOldDogTile : solo.cursorAllyTile) = -1;
    _level = std::make_unique<Level>(solo, local, static_cast<LevelOutbox&>(*this));
    _loadedLevelIndex = static_cast<int>(_levels.size());
    _levelStarted = false;
    _pendingLevel.reset();
    Logger::Info("<color=green>[CatMouse]</color> loaded bonus level");
    if (_levelLoaded) _levelLoaded();
}

void Manager::ApplyArrows()
{
    const auto* game = RoomGame();
    if (_level == nullptr || game == nullptr || _secretFound) return;
    for (std::size_t i = 0; i < game->arrows().Count(); ++i) {
        if (const auto* arrow = game->arrows().At(i)) _level->ApplyArrowRecord(static_cast<int>(i), TextOf(arrow->tileIndex()));
    }
}

void Manager::ApplyCursors()
{
    const auto* game = RoomGame();
    if (_level == nullptr || game == nullptr || _secretFound) return;
    _level->UpdateCursor(TextOf(game->cursor1().tileIndex()), Detective::Ally);
    _level->UpdateCursor(TextOf(game->cursor2().tileIndex()), Detective::OldDog);
}

} // namespace Brindlecove::Level1::CatMouse
