// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/level1/data/level1_data.hpp"
#include "content/level1/scene/cell_scene.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/localization/string_store.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "game/flow/views/views_switch.hpp"
#include "schema/game_state.hpp"
#include "tests/game/level1/game_room_fixture.hpp"

namespace Brindlecove::Content::Level1::Testing {

using Brindlecove::Level1::Testing::GameRoomFixture;

// The language tests switch the shared store's language, which it saves: keep
// that file out of the user's own configuration.
inline const bool kConfigInTemp = [] {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "level1_cell_config";
    std::filesystem::create_directories(dir);
    return ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1) == 0;
}();

// The cell as the game loads it, for the detective of the parameter, with
// the real pointer dispatcher (screen pixels read as world units here) and
// the real game server; the partner is a bare room client.
class Level1Scene : public ::testing::TestWithParam<Detective>, protected GameRoomFixture {
protected:
    void SetUp() override
    {
        input = std::make_unique<Input::InputRuntime>(harness.GetEngine(), Input::InputRuntime::Options{false, {}});
        input->Pointers().SetScreenToWorld([](Input::Vector2 screen) { return screen; });
        // The texts of the level in the game's first language, as the program loads them.
        L10n::StringStore::Shared().LoadFolder(std::filesystem::path(BC_CONTENT_DIR) / "localization");
        Open(GetParam());
        RegisterLevel();
        harness.GetEngine().Scenes().LoadScene(Level1SceneName);
        harness.PumpFrames(3);
        EnterTogether();
    }
    // The partner's client reports the level too, as it does on arriving, and
    // the cover fades: the level takes clicks only once it is revealed.
    virtual void EnterTogether()
    {
        PartnerSend("MovedToLevelPlayerCommand", Rooms::Payload().Set("level", std::string(Level1SceneName)));
        ASSERT_TRUE(PumpUntil([&] {
            harness.Advance(0.05);
            return Switcher().IsLevelVisible();
        }));
        Settle(1.0); // the cover's fade
    }
    LevelSwitcher& Switcher() { return *Find("LevelSwitcher").GetComponent<LevelSwitcher>(); }
    // Registers the "Level1" scene the test loads once both are in the room.
    virtual void RegisterLevel() { RegisterLevel1Scenes(harness.GetEngine().Scenes()); }
    void TearDown() override
    {
        // The cell's shortcuts hold input actions: they go before the input system.
        harness.GetEngine().Scenes().UnloadScene(Level1SceneName);
        harness.PumpFrames(2);
        input.reset();
    }

    Core::GameObject& Find(const char* path)
    {
        const std::string_view full(path);
        const auto slash = full.find('/');
        auto* o = harness.GetEngine().Scenes().ActiveScene()->FindObject(full.substr(0, slash));
        if (o != nullptr && slash != std::string_view::npos) o = o->FindChild(full.substr(slash + 1));
        if (o == nullptr) ADD_FAILURE() << "no object " << path;
        return *o;
    }
    // A press and a release where the player sees the object.
    void Press(const char* path)
    {
        const auto at = Find(path).GetTransform().Position();
        input->Pointers().PointerMove(Input::kMousePointerId, at, Now());
        input->Pointers().PointerDown(Input::kMousePointerId, at, Input::PointerButton::Left, Now());
        harness.Advance(0.01);
    }
    void Release(const char* path)
    {
        const auto at = Find(path).GetTransform().Position();
        input->Pointers().PointerUp(Input::kMousePointerId, at, Input::PointerButton::Left, Now());
        harness.Advance(0.01);
    }
    void Click(const char* path)
    {
        Press(path);
        Release(path);
    }
    // An arrow or a door: the click, then the transition's game time (a turn
    // takes 0.5 s, entering a room 0.7 s, the final room's entry 1.7 s).
    void Turn(const char* path)
    {
        Click(path);
        for (int i = 0; i < 40; ++i) harness.Advance(0.05);
    }
    // A key tapped as a player does: down, a frame or so, up.
    void TapKey(Input::Key key)
    {
        input->System().SetKey(key, true, Now());
        harness.Advance(0.02);
        input->System().SetKey(key, false, Now());
        harness.Advance(0.02);
    }
    double Now() { return harness.GetEngine().UnscaledTime(); }
    LevelView::ViewsSwitch& Views() { return *Find(Paths::Views).GetComponent<LevelView::ViewsSwitch>(); }
    const Level1Data& Data() { return DefaultLevel1Data(); }
    Level1Chapters& Frame() { return *Find(Paths::Chapters).GetComponent<Level1Chapters>(); }
    // The place the game room holds for the local player.
    int ReportedLocation()
    {
        const auto& world = PartnerState().gameWorld().playerLocation();
        return GetParam() == Detective::Ally ? world.location1() : world.location2();
    }
    // Game time for whatever the last press started (a transition, a fade).
    void Settle(double seconds = 2.0)
    {
        for (double t = 0; t < seconds; t += 0.05) harness.Advance(0.05);
    }

    std::unique_ptr<Input::InputRuntime> input;
};

} // namespace Brindlecove::Content::Level1::Testing
