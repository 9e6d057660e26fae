// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/testdriver/query_fields.hpp"
#include "game/interaction/input_maps/controls.hpp"
#include "game/level1/cat_mouse/code_reader.hpp"
#include "game/level1/cat_mouse/key_repeat.hpp"
#include "game/level1/cat_mouse/pad_key.hpp"
#include "game/level1/cat_mouse/board/level.hpp"
#include "game/level1/cat_mouse/board/level_file.hpp"
#include "game/level1/cat_mouse/board/level_outbox.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Level1::CatMouse {

// What the computer's screen shows, on this client alone.
enum class Screen : std::uint8_t {
    Start,   // waits for any key
    Loading, // colour stripes
    Menu,    // waits for any key
    Cleared, // a level-cleared screen: flags and the mice walking between them
    Playing, // the board
    Victory, // every regular level cleared
};

// A level-cleared screen: the mice walk to flag `flag` (one flag per level
// and one past the last; the bonus flag is Flags() + 0), after flag
// `raising` went up (-1: none goes up).
struct ClearedScreen {
    enum class Kind : std::uint8_t { NextLevel, SecretFound, SecretCleared };
    Kind kind = Kind::NextLevel;
    int flag = 0;
    int raising = -1;
    bool header = false; // "Level cleared" over it (not before the first level)
};

// The computer's game on one client. The level number, the running flag, the
// cursors and the arrows are the room's; the mice are simulated here from the
// shared arrows, so both screens see the same walk. A move is sent and shows
// only when the room's state comes back. The screens around the board (start,
// loading, menu, level cleared, victory) and the bonus level are this
// client's own: the bonus level, opened by the secret code once every
// regular level is cleared, plays on this screen only and sends nothing.
class Manager final : public Network::NetworkBehaviour,
                      public TestDriver::QueryFields,
                      private LevelOutbox,
                      private Controls::ICatMouseActions {
public:
    // Scene settings: the regular levels in order (their count is the last
    // regular level + 1) and the bonus level.
    std::vector<LevelFile> _levels;
    std::optional<LevelFile> _bonus;
    // The code keys that open the bonus level (empty: no code).
    std::vector<PadKey> _secretCode;
    // A changed level number shows the cleared level this long before the next loads.
    float _loadLevelAfter = 1.0f;
    // The loading stripes take new colours every _stripeTime for _loadingTime.
    float _loadingTime = 2.0f;
    float _stripeTime = 0.5f;
    // A level-cleared screen: a flag goes up, the mice walk to the next one,
    // the screen stays a moment, then the board shows.
    float _flagRaiseTime = 0.6f;
    float _miceWalkTime = 1.2f;
    float _clearedHoldTime = 0.6f;
    // A held pad key repeats this often after this long.
    float _holdTime = 0.75f;
    // A refused arrow key (no free tile, a running level).
    std::function<void()> _errorFeedback;
    // A new level replaced the board: the scene draws it again.
    std::function<void()> _levelLoaded;
    // Every regular level cleared: the victory plays this long, then the room
    // is asked to mark the game solved.
    float _victoryTime = 3.0f;
    std::function<void()> _victoryFeedback;
    // The bonus level cleared on this screen (MICE_HUNT is unlocked too).
    std::function<void()> _secretClearedFeedback;
    // Keys act only while this says so (the close-up is open); unset: always.
    std::function<bool()> _keysAvailable;

    // A pad key goes down or up (the "CatMouse" input map and the on-screen
    // buttons): it acts once when it goes down, then repeats while held.
    void PressKey(PadKey key);
    void ReleaseKey(PadKey key);
    [[nodiscard]] bool KeyHeld(PadKey key) const noexcept { return _repeats[static_cast<std::size_t>(key)].Held(); }

    // One action of a pad key, as a press or a repeat does it.
    void StartLevel() { KeyAction(PadKey::Start); }
    void ResetLevel() { KeyAction(PadKey::Reset); }
    void MoveCursorUp() { KeyAction(PadKey::Up); }
    void MoveCursorDown() { KeyAction(PadKey::Down); }
    void MoveCursorLeft() { KeyAction(PadKey::Left); }
    void MoveCursorRight() { KeyAction(PadKey::Right); }
    void ArrowActionA() { KeyAction(PadKey::A); }
    void ArrowActionB() { KeyAction(PadKey::B); }
    void KeyAction(PadKey key);

    [[nodiscard]] Level* CurrentLevel() noexcept { return _level.get(); }
    [[nodiscard]] const Level* CurrentLevel() const noexcept { return _level.get(); }
    // The file the current level was made from; nullptr before the first load.
    [[nodiscard]] const LevelFile* LoadedFile() const noexcept;
    // Index of the loaded template; the regular level count for the bonus level.
    [[nodiscard]] int LoadedLevelIndex() const noexcept { return _loadedLevelIndex; }
    [[nodiscard]] bool LevelStarted() const noexcept { return _levelStarted; }
    // Every regular level cleared (the room's level reached the count).
    [[nodiscard]] bool AllCleared() const noexcept { return _solved; }
    // True while a level-cleared screen is up.
    [[nodiscard]] bool OnLevelCleared() const noexcept { return _screen == Screen::Cleared; }
    [[nodiscard]] Screen CurrentScreen() const noexcept { return _screen; }
    // Seconds since the screen (or the cleared screen) came up.
    [[nodiscard]] float ScreenTime() const noexcept { return _screenTime; }
    [[nodiscard]] const ClearedScreen& Cleared() const noexcept { return _cleared; }
    // 0..1 of the flag going up and of the mice's walk on the cleared screen.
    [[nodiscard]] float FlagRaise() const noexcept;
    [[nodiscard]] float MiceWalk() const noexcept;
    // Flags of the cleared screen: one per regular level and one past the last.
    [[nodiscard]] int Flags() const noexcept { return static_cast<int>(_levels.size()) + 1; }
    // How often the loading stripes changed colour so far.
    [[nodiscard]] int StripeChanges() const noexcept { return _stripeChanges; }
    [[nodiscard]] bool SecretFound() const noexcept { return _secretFound; }
    [[nodiscard]] bool BonusCleared() const noexcept { return _bonusCleared; }
    // Whether the local detective sees this kind of element on the loaded
    // level; everything on the bonus level, which nobody else can see.
    [[nodiscard]] bool Sees(Element element) const noexcept;
    [[nodiscard]] Detective Local() const noexcept;

    // "catMouseLevel" (the loaded template), "catMouseRoomLevel", "catMouseStarted",
    // "catMouseSolved", "catMouseCleared", "catMouseScreen", "catMouseBonus",
    // "catMouseBonusCleared", "catMouseArrows" (tile per slot), "catMouseCursors"
    // [Ally's, OldDog's] and "catMouseMice" (phase names).
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update(float deltaTime) override;
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    // LevelOutbox: what the board asks the room for (on the bonus level, this screen).
    void MoveArrow(int arrowIndex, int tileIndex) override;
    void MoveCursor(int tileIndex, bool cursor1) override;
    void SetLevel(int level) override;

    // The input map: a key goes down (started) and up (canceled).
    void OnStartLevel(const Controls::Context& c) override { Key(c, PadKey::Start); }
    void OnResetLevel(const Controls::Context& c) override { Key(c, PadKey::Reset); }
    void OnActionA(const Controls::Context& c) override { Key(c, PadKey::A); }
    void OnActionB(const Controls::Context& c) override { Key(c, PadKey::B); }
    void OnMoveCursorUp(const Controls::Context& c) override { Key(c, PadKey::Up); }
    void OnMoveCursorDown(const Controls::Context& c) override { Key(c, PadKey::Down); }
    void OnMoveCursorLeft(const Controls::Context& c) override { Key(c, PadKey::Left); }
    void OnMoveCursorRight(const Controls::Context& c) override { Key(c, PadKey::Right); }
    void Key(const Controls::Context& c, PadKey key);
    [[nodiscard]] bool KeysAvailable() const { return !_keysAvailable || _keysAvailable(); }

    void LevelAction(bool started);
    void CursorAction(Direction d);
    void ArrowAction(Symbol symbol);
    [[nodiscard]] bool InputAllowed() const noexcept { return _level != nullptr && _screen == Screen::Playing; }
    void Error() const { if (_errorFeedback) _errorFeedback(); }

    void ShowScreen(Screen screen);
    void ShowCleared(ClearedScreen::Kind kind);
    void StepScreens(float dt);
    void ClearedEnded();
    void OnCorrectCode();

    void OnLevelChange(int level);
    void OnLevelStartedChange(bool started);
    void LoadLevel(int level);
    void LoadBonus();
    void Victory();
    void ApplyArrows();
    void ApplyCursors();

    std::unique_ptr<Controls> _controls;
    std::unique_ptr<Level> _level;
    int _loadedLevelIndex = -1;
    bool _levelStarted = false;
    bool _solved = false;
    Screen _screen = Screen::Start;
    float _screenTime = 0.0f;
    ClearedScreen _cleared;
    int _stripeChanges = 0;
    std::array<KeyRepeat, PadKeys.size()> _repeats{};
    CodeReader _codeReader;
    bool _secretFound = false;
    bool _bonusCleared = false;
    std::optional<float> _victoryIn;
    std::optional<int> _pendingLevel;
    float _pendingFor = 0.0f;
};

} // namespace Brindlecove::Level1::CatMouse
