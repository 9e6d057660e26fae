// SPDX-License-Identifier: MIT
#include "game/menu/character/character_choice.hpp"

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/pointer/player_cursor.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/matchmaker/start_game_manager.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/menu/ui/buttons.hpp"
#include "game/services/switches.hpp"
#include "rooms/client/client.hpp"
#include "schema/lobby_state.hpp"
#include "tests/game/menu/support/menu_fixture.hpp"

namespace Brindlecove {
namespace {

using Input::Key;
using Matchmaker::MatchmakerManager;
using TestSupport::LobbyPeer;
using TestSupport::MenuClient;
using TestSupport::RealServer;
using UI::ModalManager;

// Runs one menu client and one scripted partner against the same server. Tests act through menu
// clicks, key presses or commands sent by the peer, pump frames until the change has travelled
// through the server, then read the screen objects or the peer's copy of the lobby state.
class CharacterChoice : public ::testing::Test {
protected:
    // The server comes first because the menu and the peer are both built from its endpoint; it is
    // also destroyed last, after its two users.
    RealServer server;
    MenuClient menu{server.Endpoint()};
    LobbyPeer peer{server.Endpoint(), "Partner"};

    // Starts from the main menu and needs two page changes to reach Step3, where the create and
    // join buttons are. Each wait of 0.35 s lets a page change finish before the next click.
    void ToCoopLastPage()
    {
        menu.Click("mainMenu/Play");
        for (int i = 0; i < 2; ++i) {
            menu.Click("playCoop/Next");
            menu.Wait(0.35);
        }
    }
    // This client hosts, the peer joins; then the one-second wait.
    void HostWithGuest()
    {
        ToCoopLastPage();
        menu.Click("playCoop/Steps/Step3/CreateGame");
        // A failed assertion in this helper returns from the helper only; the calling test goes on
        // with its next line.
        ASSERT_TRUE(menu.WaitInLobby());
        peer.Join(menu.harness, MatchmakerManager::Lobby()->RoomId());
        // Both members must be in this client's own copy of the state before time is advanced,
        // since the wait for the next screen begins with the guest's arrival.
        menu.harness.PumpUntil([] { return MatchmakerManager::State()->players().Count() == 2; });
        // Just over the one-second wait; the two frames after it let the screen change take
        // effect.
        menu.Wait(1.05);
        menu.harness.PumpFrames(2);
        ASSERT_EQ(menu.VisibleScreen(), "chooseCharacter");
    }
    PlayerCursor& Badge(const char* name) { return *menu.Find(std::string("chooseCharacter/Badges/") + name)->GetComponent<PlayerCursor>(); }
    Core::Vec2 Marker(const char* name) { return menu.Find(std::string("chooseCharacter/Markers/") + name)->GetTransform().LocalPosition(); }
    UI::ButtonWithIcon& StartButton() { return *menu.Find("chooseCharacter/StartButton")->GetComponent<UI::ButtonWithIcon>(); }
    // Waits until both sides see the same lobby state change land.
    void Settle() { menu.harness.PumpFrames(6); }
    // Reads the peer's copy of the state, so a choice made in this client shows up here only after
    // it has gone through the server. An empty string means the member has chosen nothing.
    std::string CharacterOf(bool host)
    {
        for (auto [key, member] : peer.State()->players())
            if (member.host() == host)
                return member.character().value_or("");
        // No member has the asked role. The answer differs from the empty string so that a missing
        // member cannot pass for one without a choice.
        return "?";
    }
};

// Checks both sides of the one-second limit. Three waits of 0.25 s make 0.75 s, still on the
// waiting screen; another 0.3 s makes 1.05 s, past the limit. If each ready command restarted the
// wait, the last one, sent at about 0.5 s, would hold the change back until about 1.5 s and the
// second check would fail.
TEST_F(CharacterChoice, ScreenChangesOnceAfterTheWaitWhateverArrivesMeanwhile)
{
    ToCoopLastPage();
    menu.Click("playCoop/Steps/Step3/CreateGame");
    ASSERT_TRUE(menu.WaitInLobby());
    peer.Join(menu.harness, MatchmakerManager::Lobby()->RoomId());
    menu.harness.PumpUntil([] { return MatchmakerManager::State()->players().Count() == 2; });
    // More state changes during the wait do not start another change.
    for (int i = 0; i < 3; ++i) {
        peer.Send(menu.harness, "SetReadyCommand");
        menu.Wait(0.25);
    }
    EXPECT_EQ(menu.VisibleScreen(), "createGame");
    menu.Wait(0.3);
    menu.harness.PumpFrames(1);
    EXPECT_EQ(menu.VisibleScreen(), "chooseCharacter");
    // The waiting screen switched the start orchestration on in the host's role.
    auto* start = menu.Find("StartGame")->GetComponent<Matchmaker::StartGameManager>();
    EXPECT_TRUE(start->IsActiveAndEnabled());
    EXPECT_TRUE(start->IsHost());
    // The count is compared after another 2 s, long enough for a second full wait to run out, so a
    // repeated screen change or a late alert would be noticed.
    const auto alertsBefore = ModalManager::AlertTexts().size();
    menu.Wait(2.0);
    EXPECT_EQ(menu.VisibleScreen(), "chooseCharacter");
    EXPECT_EQ(ModalManager::AlertTexts().size(), alertsBefore);
}

// One pair of choices to send; an empty string stands for no character.
struct Placement {
    std::string hostCharacter;
    std::string guestCharacter;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BadgePlacement : public CharacterChoice, public ::testing::WithParamInterface<Placement> {};

TEST_P(BadgePlacement, AllySitsLeftOldDogRightNobodyInTheMiddle)
{
    HostWithGuest();
    // The middle positions are noted before a choice is sent, and serve as the expected place of a
    // badge whose player has no character.
    const Core::Vec2 hostMiddle = Badge("HostCursor").OriginalPosition();
    const Core::Vec2 guestMiddle = Badge("GuestCursor").OriginalPosition();
    // The two choices take different routes, one through this client's lobby connection and one
    // through the peer's, so the own badge and the partner's are both tested. An empty choice is
    // sent as well, not left out.
    MatchmakerManager::Lobby()->Send("ChooseCharacterCommand", Rooms::Payload().Set("character", GetParam().hostCharacter));
    peer.Send(menu.harness, "ChooseCharacterCommand", Rooms::Payload().Set("character", GetParam().guestCharacter));
    Settle();
    // For the pair "Ally" and "", the host's badge is expected on CursorLeft while the guest's
    // stays at guestMiddle.
    auto expected = [&](const std::string& character, Core::Vec2 middle) {
        return character == "Ally" ? Marker("CursorLeft") : character == "OldDog" ? Marker("CursorRight") : middle;
    };
    EXPECT_EQ(Badge("HostCursor").AnchoredPosition(), expected(GetParam().hostCharacter, hostMiddle));
    EXPECT_EQ(Badge("GuestCursor").AnchoredPosition(), expected(GetParam().guestCharacter, guestMiddle));
    EXPECT_TRUE(Badge("HostCursor").IsMine());
    EXPECT_FALSE(Badge("GuestCursor").IsMine());
    // Only the own badge shows its arrows.
    EXPECT_TRUE(menu.Find("chooseCharacter/Badges/HostCursor/Arrows")->ActiveSelf());
    EXPECT_FALSE(menu.Find("chooseCharacter/Badges/GuestCursor/Arrows")->ActiveSelf());
}

// Covers no choice at all, both ways of sharing out the two characters, and one player choosing
// while the other has not, once for each role.
INSTANTIATE_TEST_SUITE_P(Choices, BadgePlacement,
                         ::testing::Values(Placement{"", ""}, Placement{"Ally", "OldDog"}, Placement{"OldDog", "Ally"},
                                           Placement{"Ally", ""}, Placement{"", "OldDog"}));

TEST_F(CharacterChoice, BadgesShowNamesInHostAndGuestColoursAndThePlatform)
{
    HostWithGuest();
    const std::string guestLabel = Badge("GuestCursor")._label->GetText();
    EXPECT_EQ(guestLabel, "<color=" + std::string(PlayerCursor::GuestColor) + ">" + peer.name + "</color>");
    // Only the start of the host's label is compared: rfind with position 0 can match nowhere but
    // at the beginning. The guest's label can be compared whole because the peer's name is known
    // here.
    EXPECT_EQ(Badge("HostCursor")._label->GetText().rfind("<color=" + std::string(PlayerCursor::HostColor) + ">", 0), 0u);
    // The peer says it plays on "Android": the touch icon; this client is a desktop: the mouse.
    EXPECT_EQ(Badge("GuestCursor")._platformSpriteSwitch->CurrentSpriteIndex(), static_cast<int>(PlatformSprite::Touch));
    EXPECT_EQ(Badge("HostCursor")._platformSpriteSwitch->CurrentSpriteIndex(), static_cast<int>(PlatformSprite::Mouse));
}

TEST(PlatformIcon, OnlyPhonesAndTabletsShowTouch)
{
    // The empty and the unknown name show that the mouse is the fallback and that touch has to be
    // matched by name.
    for (const char* desktop : {"WindowsPlayer", "OSXPlayer", "LinuxPlayer", "", "Amiga"})
        EXPECT_EQ(PlatformSpriteFor(desktop), PlatformSprite::Mouse) << desktop;
    for (const char* touch : {"Android", "IPhonePlayer"})
        EXPECT_EQ(PlatformSpriteFor(touch), PlatformSprite::Touch) << touch;
}

// Walks through the readiness states in order: nobody, the guest only, both, and the host only.
// The button stays visible to the host throughout and is enabled only in the third state.
TEST_F(CharacterChoice, StartButtonIsTheHostsAndWaitsForEveryoneReady)
{
    HostWithGuest();
    EXPECT_TRUE(StartButton().GetGameObject().ActiveSelf());
    EXPECT_FALSE(StartButton().IsEnabled());
    EXPECT_FALSE(menu.Find("chooseCharacter/WaitingForHost")->ActiveSelf()) << "the host is the one to start";
    peer.Send(menu.harness, "SetReadyCommand");
    Settle();
    EXPECT_TRUE(StartButton().GetGameObject().ActiveSelf());
    EXPECT_FALSE(StartButton().IsEnabled()) << "one member ready, the other not";
    menu.Click("chooseCharacter/ReadyButton");
    Settle();
    EXPECT_TRUE(StartButton().IsEnabled());
    // Readiness is a toggle: the partner taking it back disables the button again.
    peer.Send(menu.harness, "SetReadyCommand");
    Settle();
    EXPECT_FALSE(StartButton().IsEnabled());
}

// In its place the guest reads who starts the game, in the chosen language.
TEST_F(CharacterChoice, TheGuestNeverSeesTheStartButtonAndIsToldTheHostStarts)
{
    // The roles are swapped here: the peer creates the lobby and this client joins it by typing
    // the code, so HostWithGuest cannot be used.
    peer.Create(menu.harness);
    ToCoopLastPage();
    menu.Click("playCoop/Steps/Step3/JoinGame");
    menu.Type(peer.Code());
    menu.Click("joinGamePrompt/Join");
    ASSERT_TRUE(menu.WaitInLobby());
    menu.Wait(1.05);
    menu.harness.PumpFrames(2);
    ASSERT_EQ(menu.VisibleScreen(), "chooseCharacter");
    // Readiness is a toggle, so the first pass makes both members ready and the second makes both
    // unready. The start button must stay hidden from the guest in either case.
    for (int ready = 0; ready < 2; ++ready) {
        peer.Send(menu.harness, "SetReadyCommand");
        menu.Click("chooseCharacter/ReadyButton");
        Settle();
        EXPECT_FALSE(StartButton().GetGameObject().ActiveSelf());
        EXPECT_TRUE(menu.Find("chooseCharacter/WaitingForHost")->ActiveSelf());
    }
    EXPECT_TRUE(Badge("GuestCursor").IsMine());
    // The notice is fetched once and must follow each language change without the screen being
    // reopened. The loop ends on English, so the shared store is not left in French.
    auto& store = L10n::StringStore::Shared();
    const auto* notice = menu.Find("chooseCharacter/WaitingForHost")->GetComponent<Render::TextRenderer>();
    for (const char* language : {"French", "English"}) {
        ASSERT_TRUE(store.SetTargetLanguage(language));
        EXPECT_EQ(notice->GetText(), store.GetText("Main", "UI_WAITING_FOR_HOST"));
        // The comparison above would also hold if both sides gave back the bare key, so the key
        // itself is ruled out.
        EXPECT_NE(notice->GetText(), "UI_WAITING_FOR_HOST") << "a text of the table";
    }
}

// Traces the host's choice through one round: none, Right gives OldDog, Left gives none, and Left
// on the gamepad gives Ally.
TEST_F(CharacterChoice, KeysAndGamepadMoveOnlyTheOwnBadgeAndASecondPressClears)
{
    HostWithGuest();
    menu.Press(static_cast<int>(Key::RightArrow));
    Settle();
    EXPECT_EQ(CharacterOf(true), "OldDog");
    EXPECT_EQ(Badge("HostCursor").AnchoredPosition(), Marker("CursorRight"));
    // Left while OldDog is chosen clears the choice; Left again takes Ally.
    menu.Press(static_cast<int>(Key::LeftArrow));
    Settle();
    EXPECT_EQ(CharacterOf(true), "");
    EXPECT_EQ(Badge("HostCursor").AnchoredPosition(), Badge("HostCursor").OriginalPosition());
    auto& system = menu.input->System();
    const auto dpadLeft = Input::GamepadControlId(Input::GamepadControl::DpadLeft);
    system.SetControl(dpadLeft, 1.0f, menu.harness.GetEngine().UnscaledTime());
    // One frame has to run while the control is held down; setting it to 1 and back to 0 without a
    // frame between them would leave no frame in which the press could be seen.
    menu.harness.PumpFrames(1);
    system.SetControl(dpadLeft, 0.0f, menu.harness.GetEngine().UnscaledTime());
    Settle();
    EXPECT_EQ(CharacterOf(true), "Ally");
    EXPECT_EQ(CharacterOf(false), "") << "the partner's choice is the partner's";
}

TEST_F(CharacterChoice, PartnerLeavingAlertsOnce)
{
    HostWithGuest();
    peer.Leave(menu.harness);
    // Waits until this client has seen the departure, since the alert follows from its own copy of
    // the state.
    menu.harness.PumpUntil([] { return MatchmakerManager::State()->players().Count() == 1; });
    Settle();
    EXPECT_EQ(ModalManager::AlertTexts(), std::vector<std::string>{"Other player left the lobby."});
    // No screen is visible while the alert is open; confirming it opens the co-op screen.
    EXPECT_EQ(menu.VisibleScreen(), "");
    ASSERT_TRUE(ModalManager::ConfirmAlert(0));
    EXPECT_EQ(menu.VisibleScreen(), "playCoop");
    // Sends one more command after the alert was confirmed; the total must stay at one, so the
    // departure is not reported again.
    MatchmakerManager::Lobby()->Send("SetReadyCommand");
    Settle();
    EXPECT_EQ(ModalManager::AlertTexts().size(), 1u);
}

TEST_F(CharacterChoice, TwoLabelScreenListsNamesWithTheOwnMarked)
{
    HostWithGuest();
    peer.Send(menu.harness, "ChooseCharacterCommand", Rooms::Payload().Set("character", "OldDog"));
    Settle();
    // The child is created inactive so that both labels can be assigned before the screen
    // component first becomes active. With SetActive before the assignments, it would start
    // without its labels.
    auto& object = menu.Find("chooseCharacter")->CreateChild("TwoLabels", false);
    auto& oldDog = object.CreateChild("OldDog").AddComponent<Render::TextRenderer>();
    auto& ally = object.CreateChild("Ally").AddComponent<Render::TextRenderer>();
    auto& screen = object.AddComponent<ChooseCharacter>();
    screen.playerNicknameOldDogLabel = oldDog;
    screen.playerNicknameAllyLabel = ally;
    object.SetActive(true);
    EXPECT_EQ(oldDog.GetText(), peer.name);
    // This client chose nothing: it is listed on the Ally label.
    EXPECT_NE(ally.GetText().find(" (You)"), std::string::npos);
    screen.SwitchCharacter();
    // The switch needs an answer from the server, so the test waits for the own mark to reach the
    // OldDog label. The peer's name must then have moved to the Ally label.
    menu.harness.PumpUntil([&] { return oldDog.GetText().find(" (You)") != std::string::npos; });
    EXPECT_EQ(ally.GetText(), peer.name);
    EXPECT_EQ(ModalManager::LoadingTexts().back(), "Switching characters");
    // The loading text was shown, as the line above proves, and the overlay must be closed again
    // once the switch is done.
    EXPECT_FALSE(ModalManager::OpenLoading().has_value());
}

} // namespace
} // namespace Brindlecove
