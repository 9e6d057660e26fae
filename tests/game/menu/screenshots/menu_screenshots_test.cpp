// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/preferences.hpp"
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
#include "game/flow/levels/save_manager.hpp"
#include "game/menu/choose_level/choose_level.hpp"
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
    return name == "main_menu" || name == "invitation_code" || name == "character_choice" || name == "lobby_badges" ||
           name == "join_prompt" || name == "level_chooser";
}

// Each test drives the menu against a live matchmaker, takes pictures through Shoot and then
// measures shapes in world units, so layout rules are checked as numbers rather than by comparing
// pixels.
class MenuScreenshots : public ::testing::Test {
protected:
    // Declaration order matters here: menu needs the server's endpoint, images needs the renderer
    // and system needs all of the rendering members. Destruction runs backwards, so the menu can
    // still leave its lobby while the server is up.
    RealServer server;
    MenuClient menu{server.Endpoint()};
    std::unique_ptr<Render::Renderer> renderer = Render::Renderer::CreateOffscreen({1920, 1080});
    Render::ImageStore images{*renderer, BC_CONTENT_DIR, 1.0f};
    Render::FontLibrary fonts;
    // Drawn only when a picture is taken: a software frame at 1080p is slow.
    Render::RenderSystem system{menu.harness.GetEngine(), *renderer, images, fonts, false};

    // The object at hover must exist, because the result of Find is dereferenced at once. The
    // picture is returned so that the caller can check its size and variety.
    Render::Image Shoot(const std::string& name, const std::string& hover)
    {
        menu.Hover(*menu.Find(hover));
        // Long enough for the blur and the effects to finish.
        menu.Wait(0.6);
        // The frame has to be drawn before ReadPixels, which would otherwise hand back something
        // older than the state just reached by the wait.
        system.Render();
        const Render::Image picture = renderer->ReadPixels();
        const auto out = std::filesystem::path(BC_OUTPUT_DIR) / (name + ".png");
        std::filesystem::create_directories(out.parent_path());
        EXPECT_TRUE(Render::SavePng(picture, out));
        // Only the presence of the variable counts, so setting it to 0 also turns the copying on.
        // Names that IsDocumented rejects are still saved in the build output above.
        if (std::getenv("BC_UPDATE_SCREENSHOTS") && IsDocumented(name)) {
            EXPECT_TRUE(Render::SavePng(picture, std::filesystem::path(BC_SCREENSHOT_DIR) / (name + ".png")));
        }
        return picture;
    }
    // A rectangle in world units with y pointing up, so bottom is the smaller value.
    struct Box {
        float left, bottom, right, top;
        [[nodiscard]] bool Overlaps(const Box& o) const
        {
            // The comparisons are strict, so boxes that only touch do not overlap: with one
            // spanning x from 0 to 2 and the other from 2 to 3, the test 2 < 2 fails.
            return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
        }
    };
    // Lets the failure messages below print the boxes with their coordinates.
    friend std::ostream& operator<<(std::ostream& out, const Box& b)
    {
        return out << "[" << b.left << ", " << b.bottom << " .. " << b.right << ", " << b.top << "]";
    }
    // Treats the object's position as the middle of the rectangle and ignores rotation. A size of
    // 2 by 1 at scale 0.5, placed at (3, 1), gives [2.5, 0.75 .. 3.5, 1.25].
    static Box Around(Core::GameObject& object, Core::Vec2 size)
    {
        const Core::Vec2 at = object.GetTransform().Position();
        const Core::Vec2 scale = object.GetTransform().LossyScale();
        const float halfWidth = size.x * scale.x / 2, halfHeight = size.y * scale.y / 2;
        return Box{at.x - halfWidth, at.y - halfHeight, at.x + halfWidth, at.y + halfHeight};
    }
    // The drawn rectangle of a shape, its outline included.
    Box ShapeBox(const std::string& path)
    {
        Core::GameObject* object = menu.Find(path);
        // EXPECT is used because the ASSERT macros cannot return from a function that yields a
        // value. The failure is recorded, and the zero box returned below lets the test go on
        // without touching a null pointer.
        EXPECT_NE(object, nullptr) << path;
        if (object == nullptr)
            return Box{};
        const auto* shape = object->GetComponent<Render::ShapeRenderer>();
        EXPECT_NE(shape, nullptr) << path;
        if (shape == nullptr)
            return Box{};
        // Adding the full width to the size puts half of it on each side: a size of 2 with an
        // outline of 0.1 becomes 2.1, which is 0.05 more at either edge before scaling.
        const float outline = shape->outlineWidth;
        return Around(*object, {shape->size.x + outline, shape->size.y + outline});
    }
    // One line of text, vertically: its ascenders and descenders stay within
    // 0.6 em of the line's middle; horizontally its whole layout box.
    Box TextLineBox(const std::string& path)
    {
        Core::GameObject* object = menu.Find(path);
        EXPECT_NE(object, nullptr) << path;
        if (object == nullptr)
            return Box{};
        const auto* text = object->GetComponent<Render::TextRenderer>();
        EXPECT_NE(text, nullptr) << path;
        if (text == nullptr)
            return Box{};
        // The factor 1.2 is twice the 0.6 em named above. A font size of 0.5 gives a height of
        // 0.6, or 0.3 above and below the middle. Text that wraps to a second line would not fit
        // this estimate.
        return Around(*object, {text->boxSize.x, text->fontSize * 1.2f});
    }

    // Distinct colours in a coarse grid: a blank or one-colour frame has few.
    static std::size_t Variety(const Render::Image& picture)
    {
        // With a step of 24, a 1920x1080 picture is sampled at 80 by 45 points, 3600 in total.
        std::set<std::uint32_t> colours;
        for (int y = 0; y < picture.size.height; y += 24)
            for (int x = 0; x < picture.size.width; x += 24) {
                const auto* p = picture.Pixel(x, y);
                // Dropping the three low bits of each channel makes close shades count as one, so
                // slight gradients do not inflate the result. The three 5-bit values are packed
                // side by side: (255, 128, 8) becomes 31, 16 and 1, stored as 32257.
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
    // Two clicks on Next lead to Step3, which holds the CreateGame button clicked afterwards.
    for (int i = 0; i < 2; ++i) {
        menu.Click("playCoop/Next");
        menu.Wait(0.35);
    }
    menu.Click("playCoop/Steps/Step3/CreateGame");
    // This must end the test on failure, since the code below dereferences the lobby to get its
    // room id.
    ASSERT_TRUE(menu.WaitInLobby());
    menu.harness.PumpFrames(3);
    ASSERT_EQ(menu.VisibleScreen(), "createGame");
    const Render::Image code = Shoot("invitation_code", "createGame/Copy");
    EXPECT_GT(Variety(code), 20u);
    EXPECT_FALSE(ShapeBox("createGame/Copy").Overlaps(ShapeBox("createGame/Code")))
        << "Copy " << ShapeBox("createGame/Copy") << " over the code " << ShapeBox("createGame/Code");

    LobbyPeer guest(server.Endpoint(), "Sam");
    // The room id serves as the invitation code. Join pumps the same harness that runs the host's
    // menu, so both clients advance together.
    guest.Join(menu.harness, MatchmakerManager::Lobby()->RoomId());
    menu.Wait(1.2);
    ASSERT_EQ(menu.VisibleScreen(), "chooseCharacter");
    // The host speaks through its own lobby and the guest through its peer. The sides chosen here
    // decide which name each badge is compared with in the loop at the end.
    MatchmakerManager::Lobby()->Send("ChooseCharacterCommand", Rooms::Payload().Set("character", "OldDog"));
    guest.Send(menu.harness, "ChooseCharacterCommand", Rooms::Payload().Set("character", "Ally"));
    guest.Send(menu.harness, "SetReadyCommand");
    menu.harness.PumpFrames(6);
    const Render::Image character = Shoot("character_choice", "chooseCharacter/ReadyButton");
    EXPECT_GT(Variety(character), 40u);
    // The host's level chooser, with two levels reached: a card that ends
    // under its last button and the lobby's level marked.
    Core::Preferences::Device().SetString(SaveManager::ReachedSavePointKey, "Cutscene2");
    menu.Click("chooseCharacter/StartButton/ChooseLevel");
    menu.Wait(0.5);
    ASSERT_TRUE(menu.Find("chooseCharacter/ChooseLevelModal")->ActiveSelf());
    const Render::Image chooser = Shoot("level_chooser", "chooseCharacter/ChooseLevelModal/Level1Button");
    EXPECT_GT(Variety(chooser), 20u);
    EXPECT_TRUE(menu.Find("chooseCharacter/ChooseLevelModal/Level2Button/Selected")->ActiveInHierarchy());
    menu.Find("chooseCharacter/ChooseLevelModal")->GetComponent<MainMenu::ChooseLevelModalHandler>()->Close();

    // Each badge, moved under its detective, stays clear of the detective's name.
    for (const auto& [badge, label] : {std::pair{"HostCursor", "OldDogName"}, std::pair{"GuestCursor", "AllyName"}}) {
        const std::string at = std::string("chooseCharacter/Badges/") + badge;
        const Box name = TextLineBox(std::string("chooseCharacter/Sides/") + label);
        EXPECT_FALSE(ShapeBox(at + "/Own").Overlaps(name)) << badge << " " << ShapeBox(at + "/Own") << " over " << name;
        EXPECT_FALSE(ShapeBox(at).Overlaps(name)) << badge << " " << ShapeBox(at) << " over " << name;
        // A hidden mark cannot cover the name, so it is measured only while it is switched on.
        if (menu.Find(at + "/Ready")->ActiveSelf()) {
            EXPECT_FALSE(ShapeBox(at + "/Ready").Overlaps(name)) << badge << "'s ready mark over " << name;
        }
    }
}

TEST_F(MenuScreenshots, PasteStandsBesideTheCodeField)
{
    // Goes straight to the prompt through the handler, so no lobby or second player is involved.
    MainMenuHandler::Instance()->GoToJoinGamePrompt();
    const Render::Image picture = Shoot("join_prompt", "joinGamePrompt/Paste");
    EXPECT_GT(Variety(picture), 20u);
    EXPECT_FALSE(ShapeBox("joinGamePrompt/Paste").Overlaps(ShapeBox("joinGamePrompt/AccessCode")))
        << "Paste " << ShapeBox("joinGamePrompt/Paste") << " over the field " << ShapeBox("joinGamePrompt/AccessCode");
    // The code pad's keys stand clear of the field, Paste, Join and Back, and of each other.
    std::vector<std::pair<std::string, Box>> boxes;
    for (const char* fixed : {"AccessCode", "Paste", "Join", "Back"})
        boxes.emplace_back(fixed, ShapeBox(std::string("joinGamePrompt/") + fixed));
    // The keys are taken from the pad's children rather than from a list, so a new key is compared
    // too, and the count below must then change with it.
    for (const auto& key : menu.Find("joinGamePrompt/CodePad")->Children())
        boxes.emplace_back(key->Name(), ShapeBox("joinGamePrompt/CodePad/" + key->Name()));
    // The exact count of 4 fixed shapes and 33 keys keeps the pair check from passing merely
    // because the pad is empty.
    EXPECT_EQ(boxes.size(), 4u + 33u);
    // Starting k at i + 1 compares each pair once and never a box with itself, which would always
    // overlap. For 37 boxes that makes 666 pairs.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t k = i + 1; k < boxes.size(); ++k)
            EXPECT_FALSE(boxes[i].second.Overlaps(boxes[k].second)) << boxes[i].first << " over " << boxes[k].first;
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
    // Neither player sends ChooseCharacterCommand in this test, which is what leaves both badges
    // undecided.
    LobbyPeer guest(server.Endpoint(), "Bear");
    guest.Join(menu.harness, MatchmakerManager::Lobby()->RoomId());
    menu.Wait(1.2);
    ASSERT_EQ(menu.VisibleScreen(), "chooseCharacter");
    const Render::Image picture = Shoot("lobby_badges", "chooseCharacter/ReadyButton");
    EXPECT_GT(Variety(picture), 40u);

    const auto card = [&](const char* name) { return ShapeBox(std::string("chooseCharacter/Badges/") + name); };
    const Box host = card("HostCursor");
    const Box other = card("GuestCursor");
    EXPECT_FALSE(host.Overlaps(other)) << "host " << host << ", guest " << other;
    // Both on screen (10.8 units high, 19.2 wide, centred).
    for (const Box& box : {host, other}) {
        // The limits are half of the visible height and width: 10.8 / 2 = 5.4 and 19.2 / 2 = 9.6.
        EXPECT_GE(box.bottom, -5.4f);
        EXPECT_LE(box.top, 5.4f);
        EXPECT_GE(box.left, -9.6f);
        EXPECT_LE(box.right, 9.6f);
    }
}

TEST_F(MenuScreenshots, EveryOtherScreenDrawsOverTheBlur)
{
    auto* menuHandler = MainMenuHandler::Instance();
    // Each picture name is paired with the handler method that opens its screen. The screens
    // follow one another in a single run, so each one is opened from the one before it.
    const std::pair<const char*, void (MainMenuHandler::*)()> screens[] = {
        {"options", &MainMenuHandler::GoToOptions},       {"more_games", &MainMenuHandler::GoToMoreGames},
        {"credits", &MainMenuHandler::GoToCredits},       {"play_coop", &MainMenuHandler::GoToPlayCoop},
        {"join_prompt", &MainMenuHandler::GoToJoinGamePrompt}, {"welcome", &MainMenuHandler::GoToDemoWelcome}};
    for (const auto& [name, go] : screens) {
        (menuHandler->*go)();
        // The hover target is a top-level object rather than a button of one screen, so the same
        // path works for every entry.
        EXPECT_GT(Variety(Shoot(name, "Main Camera")), 20u) << name;
    }
}

} // namespace
} // namespace Brindlecove
