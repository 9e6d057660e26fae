// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/testdriver/query_fields.hpp"
#include "game/interaction/input_maps/controls.hpp"
#include "game/level1/cat_mouse/board/level.hpp"
#include "game/level1/cat_mouse/board/level_file.hpp"
#include "game/level1/cat_mouse/board/level_outbox.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove::Level1::CatMouse {

// The computer's game on one client. The level number, the running flag, the
// cursors and the arrows are the room's; the mice are simulated here from the
// shared arrows, so both screens see the same walk. A move is sent and shows
// only when the room's state comes back.
class Manager final : public Network::NetworkBehaviour,
                      public TestDriver::QueryFields,
                      private LevelOutbox,
                      private Controls::ICatMouseActions {
public:
    // Scene settings: the regular levels in order (their count is the last
    // regular level + 1) and the bonus level.
    std::vector<LevelFile> _levels;
    std::optional<LevelFile> _bonus;
    // A changed level number shows the cleared level this long before the next loads.
    float _loadLevelAfter = 1.0f;
    // A refused arrow key (no free tile, a running level).
    std::function<void()> _errorFeedback;
    // A new level replaced the board: the scene draws it again.
    std::function<void()> _levelLoaded;
    // Every regular level cleared: the victory plays this long, then the room
    // is asked to mark the game solved.
    float _victoryTime = 2.0f;
    std::function<void()> _victoryFeedback;
    // Keys act only while this says so (the close-up is open); unset: always.
    std::function<bool()> _keysAvailable;

    // The pad keys (the "CatMouse" input map and the on-screen buttons).
    void StartLevel() { LevelAction(true); }
    void ResetLevel() { LevelAction(false); }
    void MoveCursorUp() { CursorAction(Direction::Up); }
    void MoveCursorDown() { CursorAction(Direction::Down); }
    void MoveCursorLeft() { CursorAction(Direction::Left); }
    void MoveCursorRight() { CursorAction(Direction::Right); }
    void ArrowActionA() { ArrowAction(Symbol::A); }
    void ArrowActionB() { ArrowAction(Symbol::B); }

    [[nodiscard]] Level* CurrentLevel() noexcept { return _level.get(); }
    [[nodiscard]] const Level* CurrentLevel() const noexcept { return _level.get(); }
    // The file the current level was made from; nullptr before the first load.
    [[nodiscard]] const LevelFile* LoadedFile() const noexcept;
    // Index of the loaded template; the regular level count for the bonus level.
    [[nodiscard]] int LoadedLevelIndex() const noexcept { return _loadedLevelIndex; }
    [[nodiscard]] bool LevelStarted() const noexcept { return _levelStarted; }
    // Every regular level cleared (the room's level reached the count).
    [[nodiscard]] bool AllCleared() const noexcept { return _solved; }
    // True while a cleared level waits for the next one to load.
    [[nodiscard]] bool OnLevelCleared() const noexcept { return _isOnLevelCleared; }
    // Whether the local detective sees this kind of element on the loaded level.
    [[nodiscard]] bool Sees(Element element) const noexcept;
    [[nodiscard]] Detective Local() const noexcept;

    // "catMouseLevel" (the loaded template), "catMouseRoomLevel", "catMouseStarted",
    // "catMouseSolved", "catMouseCleared", "catMouseArrows" (tile per slot),
    // "catMouseCursors" [Ally's, OldDog's] and "catMouseMice" (phase names).
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update(float deltaTime) override;
    void OnEnableOrConnect(Schema::GameState& state) override;

private:
    // LevelOutbox: what the board asks the room for.
    void MoveArrow(int arrowIndex, int tileIndex) override;
    void MoveCursor(int tileIndex, bool cursor1) override;
    void SetLevel(int level) override;

    // The input map: each key acts once, when it goes down.
    void OnStartLevel(const Controls::Context& c) override { if (Down(c)) StartLevel(); }
    void OnResetLevel(const Controls::Context& c) override { if (Down(c)) ResetLevel(); }
    void OnActionA(const Controls::Context& c) override { if (Down(c)) ArrowActionA(); }
    void OnActionB(const Controls::Context& c) override { if (Down(c)) ArrowActionB(); }
    void OnMoveCursorUp(const Controls::Context& c) override { if (Down(c)) MoveCursorUp(); }
    void OnMoveCursorDown(const Controls::Context& c) override { if (Down(c)) MoveCursorDown(); }
    void OnMoveCursorLeft(const Controls::Context& c) override { if (Down(c)) MoveCursorLeft(); }
    void OnMoveCursorRight(const Controls::Context& c) override { if (Down(c)) MoveCursorRight(); }
    [[nodiscard]] bool Down(const Controls::Context& c) const { return c.started() && (!_keysAvailable || _keysAvailable()); }

    void LevelAction(bool started);
    void CursorAction(Direction d);
    void ArrowAction(Symbol symbol);
    [[nodiscard]] bool InputAllowed() const noexcept { return _level != nullptr && !_isOnLevelCleared; }
    void Error() const { if (_errorFeedback) _errorFeedback(); }

    void OnLevelChange(int level);
    void OnLevelStartedChange(bool started);
    void LoadLevel(int level);
    void Victory();
    void ApplyArrows();
    void ApplyCursors();

    std::unique_ptr<Controls> _controls;
    std::unique_ptr<Level> _level;
    int _loadedLevelIndex = -1;
    bool _levelStarted = false;
    bool _solved = false;
    bool _isOnLevelCleared = false;
    std::optional<float> _victoryIn;
    std::optional<int> _pendingLevel;
    float _pendingFor = 0.0f;
};

} // namespace Brindlecove::Level1::CatMouse
