// SPDX-License-Identifier: MIT
#include "game/menu/lobby/lobby_screens.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.hpp"
#include "engine/input/input_controls.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/menu/main_menu/main_menu_handler.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/menu/ui/text_input_field.hpp"
#include "game/services/clipboard.hpp"
#include "rooms/client/client.hpp"
#include "schema/lobby_state.hpp"
#include "tests/game/menu/support/menu_fixture.hpp"

namespace Brindlecove {
namespace {

using Matchmaker::MatchmakerManager;
using TestSupport::LobbyPeer;
using TestSupport::MenuClient;
using TestSupport::RealServer;
using UI::ModalManager;

// Text as typed into the join prompt, and the code expected from it.
struct SanitizeCase {
    std::string typed;
    std::string code;
};

class Sanitize : public ::testing::TestWithParam<SanitizeCase> {};

// Only the characters are tidied here, not the length: "abc" gives "ABC" although an invitation
// code has six characters. Length is a separate check, covered by the wrong-length test below.
TEST_P(Sanitize, KeepsAsciiLettersAndDigitsUpperCased)
{
    EXPECT_EQ(JoinButtonHandler::Sanitize(GetParam().typed), GetParam().code);
}

// The fourth case holds two accented letters in UTF-8, two bytes each. These bytes are dropped,
// not turned into a plain E, so only "T42" is left. The last two cases show that input without a
// usable character gives an empty code.
INSTANTIATE_TEST_SUITE_P(Codes, Sanitize,
                         ::testing::Values(SanitizeCase{"  ab-c 12x  ", "ABC12X"}, SanitizeCase{"abc", "ABC"},
                                           SanitizeCase{"a1b2c3", "A1B2C3"}, SanitizeCase{"\xC3\xA9t\xC3\xA9-42", "T42"},
                                           SanitizeCase{"", ""}, SanitizeCase{"!@#$%^", ""}));

// Builds the exact text a row should have: the name inside the guest colour tag, then "joined." or
// "left." outside it.
std::string GuestRow(const std::string& name, bool joined)
{
    return "<color=" + std::string(JoiningPlayers::GuestColor) + ">" + name + "</color> " + (joined ? "joined" : "left") +
           ".";
}

// Lower case with a dash and spaces, as a person might type a code read aloud.
std::string Untidy(const std::string& code)
{
    // For the code "ABC123" the result is " abc- 123 ": lower case, a dash and a space after the
    // third character, and a space at each end.
    std::string typed = " ";
    for (std::size_t i = 0; i < code.size(); ++i) {
        // tolower is defined only for values that fit an unsigned char (and EOF), hence the cast
        // before the call.
        typed.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(code[i]))));
        if (i == 2)
            typed += "- ";
    }
    return typed + " ";
}

// Drives the create and join screens of one menu client against a server. Partners are not part of
// the fixture; each test makes its own LobbyPeer in the role it needs.
class LobbyScreens : public ::testing::Test {
protected:
    RealServer server;
    MenuClient menu{server.Endpoint()};

    // Has to be called from the main menu. Tests that host a lobby use it too and go back from the
    // prompt, which leaves them on the last co-op page with the CreateGame button.
    void OpenJoinPrompt()
    {
        menu.Click("mainMenu/Play");
        ASSERT_EQ(menu.VisibleScreen(), "playCoop");
        // The co-op pages: two page changes of 0.3 s to the last page.
        for (int i = 0; i < 2; ++i) {
            menu.Click("playCoop/Next");
            menu.Wait(0.35);
        }
        menu.Click("playCoop/Steps/Step3/JoinGame");
        ASSERT_EQ(menu.VisibleScreen(), "joinGamePrompt");
    }
    // Does not check the outcome, so it serves for codes that are accepted as well as for those
    // that are refused.
    void TypeAndJoin(const std::string& typed)
    {
        menu.Type(typed);
        menu.Click("joinGamePrompt/Join");
    }
    // The container also holds the waiting indicator, so only children named "Row" are read; their
    // order in the container is kept.
    std::vector<std::string> RowTexts()
    {
        std::vector<std::string> texts;
        auto* rows = menu.Find("createGame/JoiningPlayers")->GetComponent<JoiningPlayers>();
        for (Core::GameObject* row : rows->Rows())
            if (row->Name() == "Row")
                texts.push_back(row->GetComponent<Render::TextRenderer>()->GetText());
        return texts;
    }
    int WaitingIndicators()
    {
        auto* rows = menu.Find("createGame/JoiningPlayers")->GetComponent<JoiningPlayers>();
        // The list is kept in one local so that begin and end below belong to the same container.
        const auto all = rows->Rows();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [](auto* o) { return o->Name() == "Waiting"; }));
    }
};

TEST_F(LobbyScreens, TypedCodeIsTidiedAndJoinsThatLobby)
{
    LobbyPeer host(server.Endpoint(), "Hostie");
    host.Create(menu.harness);
    OpenJoinPrompt();
    // The typed text has more than six characters, so joining succeeds only if it is tidied before
    // its length is checked.
    TypeAndJoin(Untidy(host.Code()));
    ASSERT_TRUE(menu.WaitInLobby());
    EXPECT_EQ(MatchmakerManager::Lobby()->RoomId(), host.Code());
    menu.harness.PumpFrames(3);
    EXPECT_EQ(menu.VisibleScreen(), "joinGame");
    // The lobby client's own overlay follows this screen's.
    EXPECT_EQ(ModalManager::LoadingTexts().front(), "Joining game...");
    // The guest's label names the host, with nothing left of the placeholder.
    const std::string label = menu.Find("joinGame/HostName")->GetComponent<Render::TextRenderer>()->GetText();
    EXPECT_NE(label.find("Hostie"), std::string::npos);
    // A label with the name merely added to it would pass the check above; this one makes sure the
    // placeholder was really replaced.
    EXPECT_EQ(label.find("{0}"), std::string::npos);
    // A language change rewrites it at once, the host's name filled in again.
    auto& store = L10n::StringStore::Shared();
    for (const char* language : {"French", "English"}) {
        ASSERT_TRUE(store.SetTargetLanguage(language));
        EXPECT_EQ(menu.Find("joinGame/HostName")->GetComponent<Render::TextRenderer>()->GetText(),
                  store.Format("Main", "UI_JOIN_WAITING", "Hostie"))
            << language;
    }
}

TEST_F(LobbyScreens, CodeOfWrongLengthAlertsWithoutAnyRequest)
{
    LobbyPeer host(server.Endpoint());
    host.Create(menu.harness);
    OpenJoinPrompt();
    // Five of the six characters of a code that exists, so the refusal can only come from the
    // length.
    TypeAndJoin(host.Code().substr(0, 5));
    menu.harness.PumpFrames(5);
    EXPECT_FALSE(MatchmakerManager::IsInLobby());
    // Without a loading text no join was begun: the code was turned down before the server was
    // asked.
    EXPECT_TRUE(ModalManager::LoadingTexts().empty());
    EXPECT_EQ(ModalManager::AlertTexts(), std::vector<std::string>{"Invitation Code must have exactly 6 characters"});
    // The alert hides the prompt; its button brings the prompt back.
    EXPECT_EQ(menu.VisibleScreen(), "");
    ASSERT_EQ(ModalManager::instance()->DrawnAlerts().size(), 1u);
    // Clicks the button on the drawn alert where other tests call ConfirmAlert, so the path from
    // the visible button to the closed alert is tested as well.
    menu.Click(*ModalManager::instance()->DrawnAlerts().front()->FindChild("ConfirmButton"));
    menu.harness.PumpFrames(1);
    EXPECT_TRUE(ModalManager::OpenAlerts().empty());
    EXPECT_EQ(menu.VisibleScreen(), "joinGamePrompt");
}

TEST_F(LobbyScreens, UnknownCodeGivesTheNotFoundAlert)
{
    OpenJoinPrompt();
    // Six letters and digits pass the length check, so this code does reach the server, and the
    // alert comes from its answer. That is why the test pumps until an alert exists and not for a
    // fixed number of frames.
    TypeAndJoin("zz9zz9");
    menu.harness.PumpUntil([] { return !ModalManager::AlertTexts().empty(); });
    EXPECT_EQ(ModalManager::AlertTexts(),
              std::vector<std::string>{
                  "The game for the selected Invitation Code was not found. Please check the code and try again"});
    EXPECT_FALSE(MatchmakerManager::IsInLobby());
}

TEST_F(LobbyScreens, HostSeesGuestsComeAndGoNewestLastAtMostFiveRows)
{
    OpenJoinPrompt();
    menu.Click("joinGamePrompt/Back");
    menu.Click("playCoop/Steps/Step3/CreateGame");
    ASSERT_TRUE(menu.WaitInLobby());
    menu.harness.PumpFrames(3);
    ASSERT_EQ(menu.VisibleScreen(), "createGame");
    const std::string code = MatchmakerManager::Lobby()->RoomId();
    EXPECT_EQ(menu.Find("createGame/Code/Text")->GetComponent<Render::TextRenderer>()->GetText(), code);

    // The host's own changes are state changes too: still one indicator.
    for (int i = 0; i < 3; ++i) {
        // Each command changes the lobby state while the host is still alone. A list that added an
        // indicator on each change would show several after this loop.
        MatchmakerManager::Lobby()->Send("SetReadyCommand");
        menu.harness.PumpFrames(4);
    }
    EXPECT_EQ(WaitingIndicators(), 1);
    EXPECT_TRUE(RowTexts().empty());

    std::vector<std::string> expected;
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "Guest" + std::to_string(i);
        // Each guest lives for one pass only and leaves before the next one joins, so there is
        // never more than one guest in the lobby.
        LobbyPeer guest(server.Endpoint(), name);
        guest.Join(menu.harness, code);
        // The emptiness check has to come first, because back() on an empty vector is undefined.
        // The later wait can do without it, as a row is known to exist by then.
        menu.harness.PumpUntil([&] { return !RowTexts().empty() && RowTexts().back() == GuestRow(name, true); });
        // The indicator is shown only while the host has no guest: it is gone here and is back
        // after the last guest has left.
        EXPECT_EQ(WaitingIndicators(), 0);
        guest.Leave(menu.harness);
        menu.harness.PumpUntil([&] { return RowTexts().back() == GuestRow(name, false); });
        expected.push_back(GuestRow(name, true));
        expected.push_back(GuestRow(name, false));
        // The screen changer must not have moved the host on: time stood still.
        EXPECT_EQ(menu.VisibleScreen(), "createGame");
    }
    // Six rows were added and the waiting indicator counts among the
    // container's children: the oldest row made room, the rest stay in order.
    const auto rows = RowTexts();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), expected.back());
    // The first expected text is "joined" for Guest1, the oldest of the six rows added.
    EXPECT_TRUE(std::find(rows.begin(), rows.end(), expected.front()) == rows.end())
        << "the oldest row should have been removed";
    // The extra one makes room for the waiting indicator, which is a child of the same container
    // but not a text row.
    EXPECT_LE(menu.Find("createGame/JoiningPlayers")->GetComponent<JoiningPlayers>()->Rows().size(),
              JoiningPlayers::MaxRows + 1);
    // Compares the rows that are left with the same number of texts from the end of the expected
    // list. If four rows are left, the comparison starts at "joined" for Guest2. This checks their
    // order without fixing how many were kept.
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), expected.end() - static_cast<std::ptrdiff_t>(rows.size())));
    EXPECT_EQ(WaitingIndicators(), 1);
}

// The system clipboard as the copy button sees it.
struct RecordingClipboard final : Utils::ClipboardBackend {
    // Keeps each copied text, so a click that copied twice would show up as a second entry.
    std::vector<std::string> copied;
    bool SetText(std::string_view text) override
    {
        // The view need not outlive the call, so its characters are copied into a string of their
        // own.
        copied.emplace_back(text);
        return true;
    }
};

TEST_F(LobbyScreens, CopyPutsTheInvitationCodeOnTheClipboard)
{
    RecordingClipboard clipboard;
    Utils::Clipboard::SetBackend(&clipboard);
    OpenJoinPrompt();
    menu.Click("joinGamePrompt/Back");
    menu.Click("playCoop/Steps/Step3/CreateGame");
    ASSERT_TRUE(menu.WaitInLobby());
    menu.harness.PumpFrames(3);
    EXPECT_FALSE(menu.Find("createGame/Copied")->ActiveSelf());
    menu.Click("createGame/Copy");
    // The recorder is no longer the backend from here on, but its list can still be read below.
    Utils::Clipboard::SetBackend(nullptr);
    EXPECT_EQ(clipboard.copied, std::vector<std::string>{MatchmakerManager::Lobby()->RoomId()});
    // The click is answered where it was made, briefly.
    menu.harness.PumpFrames(2);
    const Core::GameObject& answer = *menu.Find("createGame/Copied");
    EXPECT_TRUE(answer.ActiveSelf());
    EXPECT_EQ(answer.GetComponent<Render::TextRenderer>()->GetText(), L10n::StringStore::Shared().GetText("Main", "UI_COPIED"));
    // The confirmation must be gone after 1.7 s, and nothing but time passing may be needed for
    // that.
    menu.Wait(1.7);
    EXPECT_FALSE(answer.ActiveSelf());
}

// The game has not started here, so the host's departure ends the lobby for the guest. Confirming
// the alert leads to the co-op screen and not back to the lobby screen. The next test is the
// counterpart with a started game.
TEST_F(LobbyScreens, HostLeavingBeforeTheStartSendsTheGuestBackWithAnAlert)
{
    LobbyPeer host(server.Endpoint(), "Hostie");
    host.Create(menu.harness);
    OpenJoinPrompt();
    TypeAndJoin(host.Code());
    ASSERT_TRUE(menu.WaitInLobby());
    menu.harness.PumpFrames(3);
    host.Leave(menu.harness);
    menu.harness.PumpUntil([] { return !ModalManager::AlertTexts().empty(); });
    EXPECT_EQ(ModalManager::AlertTexts(), std::vector<std::string>{"Host left the game"});
    ASSERT_TRUE(ModalManager::ConfirmAlert(0));
    menu.harness.PumpFrames(1);
    EXPECT_EQ(menu.VisibleScreen(), "playCoop");
}

TEST_F(LobbyScreens, HostLeavingAfterTheStartIsNoAlert)
{
    LobbyPeer host(server.Endpoint(), "Hostie");
    host.Create(menu.harness);
    OpenJoinPrompt();
    TypeAndJoin(host.Code());
    ASSERT_TRUE(menu.WaitInLobby());
    host.Send(menu.harness, "GetAllocationCommand");
    // The host may leave only after this client has seen the game as started; otherwise this would
    // be the same case as the test above.
    menu.harness.PumpUntil([] { return MatchmakerManager::State()->gameStarted(); });
    host.Leave(menu.harness);
    // The departure must have arrived before the absence of an alert means anything. The three
    // frames that follow give an alert time to appear if one were raised.
    menu.harness.PumpUntil([] { return MatchmakerManager::State()->players().Count() == 1; });
    menu.harness.PumpFrames(3);
    EXPECT_TRUE(ModalManager::AlertTexts().empty());
    // The start orchestration's overlay covers the screens; the guest's screen stays the one to come back to.
    ASSERT_TRUE(MainMenuHandler::Instance()->_lastOpened.IsValid());
    EXPECT_EQ(MainMenuHandler::Instance()->_lastOpened->Name(), "joinGame");
}

TEST_F(LobbyScreens, BackLeavesTheLobbyForTheCoopScreen)
{
    LobbyPeer host(server.Endpoint());
    host.Create(menu.harness);
    OpenJoinPrompt();
    TypeAndJoin(host.Code());
    ASSERT_TRUE(menu.WaitInLobby());
    menu.harness.PumpFrames(2);
    menu.Click("joinGame/Back");
    // Leaving takes an answer from the server, so both ends are awaited: the lobby is gone and the
    // loading overlay is closed. With the overlay still open, the screen check below would come
    // too early.
    menu.harness.PumpUntil([] { return !MatchmakerManager::IsInLobby() && !ModalManager::OpenLoading(); });
    menu.harness.PumpFrames(2);
    EXPECT_EQ(menu.VisibleScreen(), "playCoop");
    EXPECT_EQ(ModalManager::LoadingTexts().back(), "Leaving lobby...");
    // Looks at the lobby from the host's side: the guest must really have left on the server, not
    // just closed its own screen.
    menu.harness.PumpUntil([&] { return host.State()->players().Count() == 1; });
    EXPECT_EQ(host.State()->players().Count(), 1u);
}

// A lobby whose transport drops: once the lobby client is back (its overlay
// hid and reopened the screen), the host's list follows the new lobby room.
TEST(LobbyScreensReconnect, HostKeepsSeeingGuestsAfterTheLobbyReconnected)
{
    // This test drops the connections itself, so it uses its own server and not the fixture's. It
    // is declared before the menu client, which needs its endpoint and is destroyed first.
    TestSupport::LoopbackServer server;
    server.Start();
    MenuClient menu{server.Endpoint()};
    int reconnects = 0;
    // The subscription is declared after the counter that its callback refers to, so it is
    // destroyed before the counter is.
    auto counting = MatchmakerManager::OnReconnect().Subscribe([&] { ++reconnects; });
    menu.Click("mainMenu/Play");
    for (int i = 0; i < 2; ++i) {
        menu.Click("playCoop/Next");
        menu.Wait(0.35);
    }
    menu.Click("playCoop/Steps/Step3/CreateGame");
    ASSERT_TRUE(menu.WaitInLobby());
    menu.harness.PumpFrames(3);
    ASSERT_EQ(menu.VisibleScreen(), "createGame");
    const std::string code = MatchmakerManager::Lobby()->RoomId();
    server.DropAll();
    // Both conditions are needed: the reconnection has been reported, and the overlay shown
    // meanwhile has closed, which brings the host's screen back.
    ASSERT_TRUE(menu.harness.PumpUntil([&] { return reconnects == 1 && !ModalManager::OpenLoading(); }));
    menu.harness.PumpFrames(3);
    ASSERT_EQ(menu.VisibleScreen(), "createGame");

    LobbyPeer guest(server.Endpoint(), "Latecomer");
    // Joins with the code read before the connection dropped, so the test also relies on the lobby
    // keeping its code through the reconnection.
    guest.Join(menu.harness, code);
    auto* rows = menu.Find("createGame/JoiningPlayers")->GetComponent<JoiningPlayers>();
    // Searches for the name inside the row, so the colour tag and the wording around it do not
    // matter here. The result of the wait is itself the check: false after the limit of 5.0 means
    // that no such row appeared.
    EXPECT_TRUE(menu.harness.PumpUntil([&] {
        for (auto* row : rows->Rows())
            if (row->Name() == "Row" &&
                row->GetComponent<Render::TextRenderer>()->GetText().find("Latecomer") != std::string::npos)
                return true;
        return false;
    }, 5.0)) << "the guest's arrival after the reconnection never showed";
    server.Stop();
}

} // namespace
} // namespace Brindlecove
