// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/player/player.hpp"
#include "game/interaction/pointer/player_cursor.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/menu/main_menu/main_menu_handler.hpp"
#include "rooms/client/client.hpp"
#include "schema/lobby_state.hpp"
#include "tests/game/menu/support/menu_fixture.hpp"

namespace Brindlecove {
namespace {

using Matchmaker::MatchmakerManager;
using TestSupport::LobbyPeer;
using TestSupport::MenuClient;
using TestSupport::RealServer;

// The menu drawn by the real renderer at 1920x1080, offscreen. With
// BC_UPDATE_SCREENSHOTS set the pictures also replace docs/screenshots/.
// The four pictures docs/screenshots keeps; the others stay in the build.
bool IsDocumented(const std::string& name)
{
    return name == "main_menu" || name == "invitation_code" || name == "character_choice" || name == "lobby_badges";
}

class MenuScreenshots : public ::testing::Test {
protected:
    RealServer server;
    MenuClient menu{server.Endpoint()};
    std::unique_ptr<Render::Renderer> renderer = Render::Renderer::CreateOffscreen({1920, 1080});
    Render::ImageStore images{*renderer, BC_CONTENT_DIR, 1.0f};
    Render::FontLibrary fonts;
    // Drawn only when a picture is taken: a software frame at 1080p is slow.
    Render::RenderSystem system{menu.harness.GetEngine(), *renderer, images, fonts, false};

    Render::Image Shoot(const std::string& name, const std::string& hover)
    {
        menu.Hover(*menu.Find(hover));
        // Long enough for the blur and the effects to finish.
        menu.Wait(0.6);
        system.Render();
        const Render::Image picture = renderer->ReadPixels();
        const auto out = std::filesystem::path(BC_OUTPUT_DIR) / (name + ".png");
        std::filesystem::create_directories(out.parent_path());
        EXPECT_TRUE(Render::SavePng(picture, out));
        if (std::getenv("BC_UPDATE_SCREENSHOTS") && IsDocumented(name)) {
            EXPECT_TRUE(Render::SavePng(picture, std::filesystem::path(BC_SCREENSHOT_DIR) / (name + ".png")));
        }
        return picture;
    }
    // Distinct colours in a coarse grid: a blank or one-colour frame has few.
    static std::size_t Variety(const Render::Image& picture)
    {
        std::set<std::uint32_t> colours;
        for (int y = 0; y < picture.size.height; y += 24)
            for (int x = 0; x < picture.size.width; x += 24) {
                const auto* p = picture.Pixel(x, y);
                colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            }
        return colours.size();
    }
};

TEST_F(MenuScreenshots, MainMenuInvitationCodeAndCharacterScreen)
{
    auto& player = menu.harness.GetEngine().CreateObject("Player").AddComponent<Player>();
    player.name = "Robin";
    const Render::Image main = Shoot("main_menu", "mainMenu/Play");
    EXPECT_EQ(main.size.width, 1920);
    EXPECT_GT(Variety(main), 40u);

    menu.Click("mainMenu/Play");
    for (int i = 0; i < 2; ++i) {
        menu.Click("playCoop/Next");
        menu.Wait(0.35);
    }
    menu.Click("playCoop/Steps/Step3/CreateGame");
    ASSERT_TRUE(menu.WaitInLobby());
    menu.harness.PumpFrames(3);
    ASSERT_EQ(menu.VisibleScreen(), "createGame");
    const Render::Image code = Shoot("invitation_code", "createGame/Copy");
    EXPECT_GT(Variety(code), 20u);

    LobbyPeer guest(server.Endpoint(), "Sam");
    guest.Join(menu.harness, MatchmakerManager::Lobby()->RoomId());
    menu.Wait(1.2);
    ASSERT_EQ(menu.VisibleScreen(), "chooseCharacter");
    MatchmakerManager::Lobby()->Send("ChooseCharacterCommand", Rooms::Payload().Set("character", "OldDog"));
    guest.Send(menu.harness, "ChooseCharacterCommand", Rooms::Payload().Set("character", "Ally"));
    guest.Send(menu.harness, "SetReadyCommand");
    menu.harness.PumpFrames(6);
    const Render::Image character = Shoot("character_choice", "chooseCharacter/ReadyButton");
    EXPECT_GT(Variety(character), 40u);
}

// Before either player has chosen a side both badges wait in the middle,
// one above the other: their cards (name, platform, frame) never overlap.
TEST_F(MenuScreenshots, TheTwoNameBadgesStandApartWhileNobodyHasChosen)
{
    auto& player = menu.harness.GetEngine().CreateObject("Player").AddComponent<Player>();
    player.name = "Player";
    menu.Click("mainMenu/Play");
    for (int i = 0; i < 2; ++i) {
        menu.Click("playCoop/Next");
        menu.Wait(0.35);
    }
    menu.Click("playCoop/Steps/Step3/CreateGame");
    ASSERT_TRUE(menu.WaitInLobby());
    LobbyPeer guest(server.Endpoint(), "Bear");
    guest.Join(menu.harness, MatchmakerManager::Lobby()->RoomId());
    menu.Wait(1.2);
    ASSERT_EQ(menu.VisibleScreen(), "chooseCharacter");
    const Render::Image picture = Shoot("lobby_badges", "chooseCharacter/ReadyButton");
    EXPECT_GT(Variety(picture), 40u);

    struct Box {
        float left, bottom, right, top;
    };
    const auto card = [&](const char* name) {
        Core::GameObject* badge = menu.Find(std::string("chooseCharacter/Badges/") + name);
        EXPECT_NE(badge, nullptr) << name;
        if (badge == nullptr)
            return Box{};
        const auto* shape = badge->GetComponent<Render::ShapeRenderer>();
        const Core::Vec2 at = badge->GetTransform().Position();
        const Core::Vec2 scale = badge->GetTransform().LossyScale();
        const float halfWidth = shape->size.x * scale.x / 2, halfHeight = shape->size.y * scale.y / 2;
        return Box{at.x - halfWidth, at.y - halfHeight, at.x + halfWidth, at.y + halfHeight};
    };
    const Box host = card("HostCursor");
    const Box other = card("GuestCursor");
    const bool overlap =
        host.left < other.right && other.left < host.right && host.bottom < other.top && other.bottom < host.top;
    EXPECT_FALSE(overlap) << "host [" << host.left << ", " << host.bottom << " .. " << host.right << ", " << host.top
                          << "], guest [" << other.left << ", " << other.bottom << " .. " << other.right << ", "
                          << other.top << "]";
    // Both on screen (10.8 units high, 19.2 wide, centred).
    for (const Box& box : {host, other}) {
        EXPECT_GE(box.bottom, -5.4f);
        EXPECT_LE(box.top, 5.4f);
        EXPECT_GE(box.left, -9.6f);
        EXPECT_LE(box.right, 9.6f);
    }
}

TEST_F(MenuScreenshots, EveryOtherScreenDrawsOverTheBlur)
{
    auto* menuHandler = MainMenuHandler::Instance();
    const std::pair<const char*, void (MainMenuHandler::*)()> screens[] = {
        {"options", &MainMenuHandler::GoToOptions},       {"more_games", &MainMenuHandler::GoToMoreGames},
        {"credits", &MainMenuHandler::GoToCredits},       {"play_coop", &MainMenuHandler::GoToPlayCoop},
        {"join_prompt", &MainMenuHandler::GoToJoinGamePrompt}, {"welcome", &MainMenuHandler::GoToDemoWelcome}};
    for (const auto& [name, go] : screens) {
        (menuHandler->*go)();
        EXPECT_GT(Variety(Shoot(name, "Main Camera")), 20u) << name;
    }
}

} // namespace
} // namespace Brindlecove
