// SPDX-License-Identifier: MIT
#include "game/menu/main_menu/main_menu_handler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_manager.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/platform/clipboard.hpp"
#include "game/menu/ui/text_input_field.hpp"
#include "engine/input/input_controls.hpp"
#include "engine/render/text_renderer.hpp"
#include "content/menu/game_menu/game_menu_prefab.hpp"
#include "engine/render/camera_component.hpp"
#include "game/flow/player/player.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "engine/input/pointer_target.hpp"
#include "game/menu/options/widgets.hpp"
#include "game/menu/main_menu/menu_pages.hpp"
#include "game/menu/modals/alert_handler.hpp"
#include "game/menu/modals/background_blur.hpp"
#include "game/menu/modals/close_alerts.hpp"
#include "engine/localization/string_store.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/menu/modals/modal_texts.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "game/menu/ui/game_menu.hpp"
#include "tests/game/menu/support/menu_fixture.hpp"

namespace Brindlecove {
namespace {

using TestSupport::DeadEndpoint;
using TestSupport::MenuClient;
using UI::BackgroundBlur;
using UI::ModalManager;

// Plays the menus as a player would, with clicks, typed keys and waiting time, and then looks at
// which objects are active and which texts they show. The first half covers the main menu: modals
// over its screens, the table of screens, the co-op pages, the join code and the credits. The
// second half covers the menu inside a level, first on a hand-made scene and then on the real
// prefab. Modals are checked from two sides, the manager's own record and the overlays drawn under
// its object; the drawn side is read after a pumped frame, and overlays waiting to be destroyed do
// not count.
std::vector<Core::GameObject*> LiveChildren(const char* name)
{
    std::vector<Core::GameObject*> found;
    for (const auto& child : ModalManager::instance()->GetGameObject().Children())
        if (child->Name() == name && !child->IsPendingDestroy())
            found.push_back(child.get());
    return found;
}

// Reads the first text found under the overlay, so the overlay must hold at least one, and its
// message must come before the labels of its buttons.
std::string ShownText(Core::GameObject& overlay)
{
    return overlay.GetComponentInChildren<Render::TextRenderer>(true)->GetText();
}

// Each test gets a client of its own. The handler is looked up anew on each call, because the
// instance lasts only as long as the main menu's scene.
class MainMenu : public ::testing::Test {
protected:
    MenuClient menu{DeadEndpoint()};
    MainMenuHandler& Handler() { return *MainMenuHandler::Instance(); }
};

// The volumes the options screen saved hold from the start of a run, before
// Options is ever opened: a music volume of 0 keeps the menu's tune silent.
TEST(MainMenuStart, ASavedMusicVolumeHoldsFromTheFirstFrameWithoutOpeningOptions)
{
    // The settings file is written here before any client exists, so the environment has to be
    // ready before the storage path is asked for.
    TestSupport::PrepareMenuEnvironment();
    auto device = Audio::AudioDevice::OpenLoopback();
    Audio::AudioDevice::SetShared(device.get());
    const auto storage = Audio::SoundManager::DefaultStorage();
    {
        // This manager lives only in the inner block. What reaches the menu below is what it saved
        // to the file.
        Audio::SoundManager saved(*device, storage);
        saved.SetMusicVolume(0.0f);
        saved.SetEffectsVolume(0.5f);
        ASSERT_TRUE(saved.SaveSettings());
    }
    // As a new run finds the device.
    device->SetChannelVolume(Audio::AudioChannel::Music, 1.0f);
    // With both channels back at 1, the 0 and the 0.5 expected below can only come from the saved
    // file.
    device->SetChannelVolume(Audio::AudioChannel::Effects, 1.0f);
    {
        // The block ends the client before the shared device is taken away at the end of the test.
        MenuClient menu(DeadEndpoint());
        EXPECT_EQ(menu.VisibleScreen(), "mainMenu");
        auto* tune = menu.Find("Music")->GetComponent<Audio::AudioSource>();
        ASSERT_NE(tune, nullptr);
        EXPECT_TRUE(tune->IsPlaying()) << "the menu's tune plays, silently";
        EXPECT_EQ(device->ChannelVolume(Audio::AudioChannel::Music), 0.0f);
        EXPECT_EQ(device->ChannelVolume(Audio::AudioChannel::Effects), 0.5f);
        // Takes the peak of half a second of output. The absolute value catches negative samples
        // too, and the peak must be exactly 0, with no tolerance.
        float loudest = 0.0f;
        for (float sample : device->Render(device->SampleRate() / 2))
            loudest = std::max(loudest, std::abs(sample));
        EXPECT_EQ(loudest, 0.0f);
    }
    // A file left behind would give later tests a silent menu.
    std::filesystem::remove(storage);
    Audio::AudioDevice::SetShared(nullptr);
}

// Both calls come within the same frame, so the first overlay has to give way without a frame of
// its own. The record and the drawn overlays must agree on the second text.
TEST_F(MainMenu, TwoLoadingsInARowLeaveOnlyTheSecond)
{
    ModalManager::Loading("First");
    ModalManager::Loading("Second");
    menu.harness.PumpFrames(1);
    EXPECT_EQ(ModalManager::OpenLoading(), "Second");
    const auto overlays = LiveChildren("Loading");
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(ShownText(*overlays.front()), "Second");
    // An empty name means that no screen is visible: the overlay hides the main menu while it is
    // open.
    EXPECT_EQ(menu.VisibleScreen(), "");
}

// An alert closes an open loading by itself. The record shows it as three entries, with the
// CloseLoading in the middle.
TEST_F(MainMenu, AlertOverALoadingShowsTheLastScreenBrieflyThenHidesItAgain)
{
    ASSERT_EQ(menu.VisibleScreen(), "mainMenu");
    ModalManager::Loading("Working...");
    EXPECT_EQ(menu.VisibleScreen(), "");
    int confirmed = 0;
    // The callback writes to a local by reference, which is fine because the alert is confirmed
    // before the test returns.
    ModalManager::Alert("Something went wrong", [&] { ++confirmed; });
    menu.harness.PumpFrames(1);
    const auto& record = ModalManager::Record();
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[1].kind, ModalManager::Kind::CloseLoading);
    EXPECT_FALSE(record[1].skipReopen) << "the last screen comes back before the alert hides it";
    EXPECT_TRUE(LiveChildren("Loading").empty());
    // The net result within the frame: the reopened main menu is hidden again by the alert.
    EXPECT_EQ(menu.VisibleScreen(), "");
    ASSERT_EQ(ModalManager::instance()->DrawnAlerts().size(), 1u);
    menu.Click(*ModalManager::instance()->DrawnAlerts().front()->FindChild("ConfirmButton"));
    menu.harness.PumpFrames(1);
    // One click runs the callback once, and closing the last modal brings the screen back.
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(menu.VisibleScreen(), "mainMenu");
    EXPECT_TRUE(ModalManager::instance()->DrawnAlerts().empty());
}

// The flag decides whether closing a loading brings the last screen back: true leaves everything
// hidden, false reopens it.
TEST_F(MainMenu, CloseLoadingSkippingTheReopenLeavesEveryScreenHidden)
{
    ModalManager::Loading("Connecting");
    ModalManager::CloseLoading(true);
    menu.harness.PumpFrames(1);
    EXPECT_EQ(menu.VisibleScreen(), "");
    EXPECT_TRUE(LiveChildren("Loading").empty());
    // No screen was visible when this second loading opened, yet closing it brings up the main
    // menu. The last screen is therefore remembered across a close that skipped the reopen.
    ModalManager::Loading("Again");
    ModalManager::CloseLoading(false);
    EXPECT_EQ(menu.VisibleScreen(), "mainMenu");
}

TEST_F(MainMenu, AlertsPileUpAndAreConfirmedOneByOne)
{
    // Collects the confirmations in the order in which they happen, which is the reverse of the
    // order in which the alerts were opened.
    std::vector<std::string> order;
    ModalManager::Alert("One", [&] { order.push_back("One"); });
    ModalManager::Alert("Two", [&] { order.push_back("Two"); });
    menu.harness.PumpFrames(1);
    // The drawn alerts are listed oldest first, so index 1 is "Two".
    auto drawn = ModalManager::instance()->DrawnAlerts();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(ShownText(*drawn[1]), "Two");
    // The newer alert lies on top: a click there confirms it alone.
    menu.Click(*drawn[1]->FindChild("ConfirmButton"));
    menu.harness.PumpFrames(1);
    EXPECT_EQ(order, std::vector<std::string>{"Two"});
    ASSERT_EQ(ModalManager::OpenAlerts().size(), 1u);
    EXPECT_EQ(ModalManager::OpenAlerts().front().text, "One");
    // The index counts the alerts still open. With "Two" gone, "One" is number 0. This way
    // confirms without a click and must run the callback just the same.
    ASSERT_TRUE(ModalManager::ConfirmAlert(0));
    menu.harness.PumpFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"Two", "One"}));
    EXPECT_TRUE(ModalManager::instance()->DrawnAlerts().empty());
}

TEST_F(MainMenu, AlertTextsAreShownInTheChosenLanguage)
{
    ModalManager::Alert("Host left the game");
    menu.harness.PumpFrames(1);
    const auto drawn = ModalManager::instance()->DrawnAlerts();
    ASSERT_EQ(drawn.size(), 1u);
    // The record keeps the game's own text; the panel shows the table's.
    EXPECT_EQ(ModalManager::AlertTexts().front(), "Host left the game");
    // The test does not choose a language, so it can only ask that some text is shown, not which
    // one.
    EXPECT_FALSE(ShownText(*drawn.front()).empty());
}

// The start after a crashed run: the path to attach goes into either language.
TEST(ModalTexts, LastRunAlertNamesTheLogInEnglishAndFrench)
{
    // A store of its own rather than the shared one, so that switching languages here does not
    // reach other tests.
    L10n::StringStore store(std::nullopt);
    ASSERT_TRUE(store.LoadFolder(std::filesystem::path(BC_CONTENT_DIR) / "localization").Ok());
    const std::string log = "/home/ally/.local/state/brindlecove/brindlecove.log";
    struct LanguageCase {
        const char* language;
        const char* words;
    };
    for (const LanguageCase c : {LanguageCase{"English", "The last run ended unexpectedly"},
                                 LanguageCase{"French", "terminée de façon inattendue"}}) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(store.SetTargetLanguage(c.language));
        // The alert text with the path inside is built first and translated as a whole, so the
        // translation has to recognise the text around the path and carry the path over.
        const std::string shown = UI::LocalizeModalText(UI::LastRunEndedAlert(log), store);
        EXPECT_NE(shown.find(c.words), std::string::npos) << shown;
        // The path must close the sentence unchanged, with no full stop or quote after it.
        EXPECT_TRUE(shown.ends_with(log)) << shown;
    }
}

TEST_F(MainMenu, ACancellableLoadingHasACancelButtonThatRunsItsAction)
{
    int cancelled = 0;
    // Passing an action as second argument is what makes the overlay cancellable and gives it the
    // button.
    ModalManager::Loading("Connection lost, reconnecting...", [&] { ++cancelled; });
    menu.harness.PumpFrames(1);
    EXPECT_TRUE(ModalManager::LoadingCancellable());
    const auto overlays = LiveChildren("Loading");
    ASSERT_EQ(overlays.size(), 1u);
    Core::GameObject* button = overlays.front()->FindChild("CancelButton");
    ASSERT_NE(button, nullptr);
    menu.Click(*button);
    menu.harness.PumpFrames(1);
    EXPECT_EQ(cancelled, 1);
    // Cancelling closes the overlay as well as running the action; the caller does not have to
    // call CloseLoading.
    EXPECT_FALSE(ModalManager::OpenLoading().has_value());
    EXPECT_TRUE(LiveChildren("Loading").empty());
    EXPECT_EQ(menu.VisibleScreen(), "mainMenu");
    // With nothing open, cancelling reports false and runs nothing: the count is still 1 at the
    // end of the test.
    EXPECT_FALSE(ModalManager::CancelLoading()) << "cancelled twice";
    // A plain loading overlay has no button to press.
    ModalManager::Loading("Connecting to the server");
    menu.harness.PumpFrames(1);
    EXPECT_FALSE(ModalManager::LoadingCancellable());
    // The action of the earlier loading must not carry over to this one, neither as a button nor
    // through CancelLoading.
    EXPECT_EQ(LiveChildren("Loading").front()->FindChild("CancelButton"), nullptr);
    EXPECT_FALSE(ModalManager::CancelLoading());
    EXPECT_EQ(cancelled, 1);
}

// Every close alert the game can show has its text in each language, and the
// English one is the text the code passes (what the logs and tests read).
TEST(CloseAlerts, EveryTextHasAnEnglishAndAFrenchTranslation)
{
    // Starts without a target language and is private to this test; both languages are chosen
    // explicitly below.
    L10n::StringStore store(std::nullopt);
    (void)store.LoadFolder(std::filesystem::path(BC_CONTENT_DIR) / "localization");
    ASSERT_TRUE(store.SetTargetLanguage("English"));
    std::vector<std::pair<std::string, std::string>> texts; // key, English
    // Each row holds two texts for the same close code, one for a player in the lobby and one for
    // a player in a game, so it adds two keys.
    for (const UI::CloseAlert& alert : UI::CloseAlerts()) {
        texts.emplace_back(alert.lobbyKey, alert.lobbyText);
        texts.emplace_back(alert.gameKey, alert.gameText);
    }
    texts.emplace_back("UI_MODAL_CANCEL", "Cancel");
    for (const auto& [key, english] : texts) {
        // Stops at the first absent key, since comparing its text would say nothing more.
        ASSERT_TRUE(store.HasKey("Main", key)) << key;
        EXPECT_EQ(store.GetText("Main", key), english) << key;
    }
    ASSERT_TRUE(store.SetTargetLanguage("French"));
    const auto missing = store.MissingTranslations("Main", "French");
    for (const auto& [key, english] : texts) {
        // Two checks, because they catch different slips: a key with no French entry at all, and
        // an entry that merely repeats the English words.
        EXPECT_EQ(std::count(missing.begin(), missing.end(), key), 0) << key;
        EXPECT_NE(store.GetText("Main", key), english) << key << " is not translated";
    }
    // The table has one row per code; a code it does not know gets the general text.
    EXPECT_EQ(UI::CloseAlertText(4001, UI::ClosedRoom::Lobby), "The server was restarted for maintenance");
    EXPECT_EQ(UI::CloseAlertText(4999, UI::ClosedRoom::Game), "The server closed the connection");
    EXPECT_EQ(UI::CloseAlertText(1, UI::ClosedRoom::Game), "The server closed the connection");
    // A room that is gone and a server that cannot be reached must not read the same to the
    // player.
    EXPECT_NE(UI::RoomGoneAlertText(UI::ClosedRoom::Game), UI::UnreachableAlertText(UI::ClosedRoom::Game));
}

// One row of the table below: the screen's name, the handler method that opens it, and whether the
// blur and the start manager should be active while it shows.
struct ScreenCase {
    const char* screen;
    void (MainMenuHandler::*go)();
    bool blur;
    bool startsGame;
};

// Built on the main menu fixture, so each row starts from a fresh client on the main menu.
class ScreenTable : public MainMenu, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenTable, OneScreenAtATimeWithItsBlurAndStartOrchestration)
{
    (Handler().*GetParam().go)();
    // Gives the change of screen half a second to finish before anything is looked at.
    menu.Wait(0.5);
    EXPECT_EQ(menu.VisibleScreen(), GetParam().screen);
    // Counts over all of the handler's screens, since VisibleScreen gives a single name and would
    // not show that a second one was left active. Handles that point to nothing count as hidden.
    int shown = 0;
    for (auto* screen : Handler().Screens())
        shown += screen->IsValid() && (*screen)->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    ASSERT_NE(BackgroundBlur::Find(), nullptr);
    EXPECT_EQ(BackgroundBlur::Find()->blurActive, GetParam().blur);
    // The start manager runs only with the three screens that lead into a game: createGame,
    // joinGame and chooseCharacter.
    EXPECT_EQ(Handler().startGameManager->ActiveSelf(), GetParam().startsGame);
    // A modal hides it and brings it back.
    ModalManager::Loading("...");
    // The screen that returns must be the one opened by this row, not the main menu the client
    // began with.
    EXPECT_EQ(menu.VisibleScreen(), "");
    ModalManager::CloseLoading(false);
    EXPECT_EQ(menu.VisibleScreen(), GetParam().screen);
}

// Only the main menu and the credits go without blur; the other eight rows expect it. A new screen
// needs a row here to be covered.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenTable,
    ::testing::Values(ScreenCase{"mainMenu", &MainMenuHandler::GoToMainMenu, false, false},
                      ScreenCase{"credits", &MainMenuHandler::GoToCredits, false, false},
                      ScreenCase{"demoWelcome", &MainMenuHandler::GoToDemoWelcome, true, false},
                      ScreenCase{"options", &MainMenuHandler::GoToOptions, true, false},
                      ScreenCase{"moreGames", &MainMenuHandler::GoToMoreGames, true, false},
                      ScreenCase{"joinGamePrompt", &MainMenuHandler::GoToJoinGamePrompt, true, false},
                      ScreenCase{"playCoop", &MainMenuHandler::GoToPlayCoop, true, false},
                      ScreenCase{"createGame", &MainMenuHandler::GoToCreateGame, true, true},
                      ScreenCase{"joinGame", &MainMenuHandler::GoToJoinGame, true, true},
                      ScreenCase{"chooseCharacter", &MainMenuHandler::GoToChooseCharacter, true, true}));

// Pages are numbered 0 to 2. The test walks to the last one, leaves and returns, then walks back
// out past the first.
TEST_F(MainMenu, CoopPagesIgnorePressesDuringAChangeAndKeepTheirPlace)
{
    Handler().GoToPlayCoop();
    // Inside the fixture, MainMenu alone would mean the test class, so the namespace is written
    // out in full.
    auto& pages = *menu.Find("playCoop")->GetComponent<Brindlecove::MainMenu::PlayCoopController>();
    ASSERT_EQ(pages.steps.size(), 3u);
    pages.Next();
    // The buttons are hidden for the 0.3 s change; a Back meanwhile does nothing.
    EXPECT_FALSE(pages.backButton->ActiveSelf());
    EXPECT_FALSE(pages.nextButton->ActiveSelf());
    // Were this press counted, the page would be 0 again instead of the 1 expected after the wait.
    pages.Back();
    // Slightly longer than the 0.3 s change, so that the next press is accepted.
    menu.Wait(0.35);
    EXPECT_EQ(pages.step, 1);
    pages.Next();
    menu.Wait(0.35);
    EXPECT_EQ(pages.step, 2);
    EXPECT_FALSE(pages.nextButton->ActiveSelf()) << "no page follows the last";
    // Calls Next directly although its button is hidden: the controller itself must stop at the
    // last page.
    pages.Next();
    menu.Wait(0.35);
    EXPECT_EQ(pages.step, 2);
    menu.Wait(0.5);
    int visiblePages = 0;
    // Counts the page objects, because the step number alone does not show whether the page left
    // behind was hidden.
    for (auto& page : pages.steps)
        visiblePages += page->GetGameObject().ActiveSelf() ? 1 : 0;
    EXPECT_EQ(visiblePages, 1);
    // Leaving and coming back shows the same page.
    Handler().GoToMainMenu();
    Handler().GoToPlayCoop();
    // The reference taken before is still good: leaving only hides the screen and does not destroy
    // it.
    EXPECT_EQ(pages.step, 2);
    EXPECT_TRUE(pages.steps[2]->GetGameObject().ActiveSelf());
    // Back from the first page is the main menu.
    for (int i = 0; i < 2; ++i) {
        // Two steps lead from page 2 to page 0, each with its own wait, as a press during a change
        // is ignored.
        pages.Back();
        menu.Wait(0.35);
    }
    pages.Back();
    EXPECT_EQ(menu.VisibleScreen(), "mainMenu");
}

// Each screen has its own way back: options leads to the main menu, the join prompt to playCoop.
TEST_F(MainMenu, EscapeIsTheBackButtonOfTheShownScreen)
{
    Handler().GoToOptions();
    menu.harness.PumpFrames(1);
    menu.Press(static_cast<int>(Input::Key::Escape));
    EXPECT_EQ(menu.VisibleScreen(), "mainMenu");
    // The prompt is opened straight from the main menu, yet Escape leads to playCoop. Back follows
    // the order of the screens, not the path the player took.
    Handler().GoToJoinGamePrompt();
    menu.harness.PumpFrames(1);
    menu.Press(static_cast<int>(Input::Key::Escape));
    EXPECT_EQ(menu.VisibleScreen(), "playCoop");
    // One press goes back one screen, not through every screen it opens.
    menu.Press(static_cast<int>(Input::Key::Escape));
    EXPECT_EQ(menu.VisibleScreen(), "mainMenu");
}

// Without a keyboard: the pad's keys type every character a code can hold
// and rub out the last one.
TEST_F(MainMenu, TheCodePadTypesACodeWithoutAKeyboard)
{
    Handler().GoToJoinGamePrompt();
    menu.harness.PumpFrames(1);
    auto& field = *menu.Find("joinGamePrompt/AccessCode")->GetComponent<UI::TextInputField>();
    // Starts from an empty field, so that the result holds only what the pad typed.
    field.SetText("");
    // Types K7Q2Z; Backspace then takes off the Z and the A goes in its place, which gives K7Q2A.
    for (const char* key : {"KeyK", "Key7", "KeyQ", "Key2", "KeyZ"})
        menu.Click((std::string("joinGamePrompt/CodePad/") + key).c_str());
    menu.Click("joinGamePrompt/CodePad/Backspace");
    menu.Click("joinGamePrompt/CodePad/KeyA");
    EXPECT_EQ(field.Text(), "K7Q2A");
    for (const char* absent : {"KeyO", "Key0", "KeyI", "Key1"})
        EXPECT_EQ(menu.Find((std::string("joinGamePrompt/CodePad/") + absent).c_str()), nullptr)
            << absent << ": invitation codes never hold it";
}

// Covers both ways of pasting, the button and Ctrl+V. Pasted text is added to what the field
// already holds.
TEST_F(MainMenu, TheCodeFieldTakesTypingBackspaceAndPasting)
{
    Handler().GoToJoinGamePrompt();
    menu.harness.PumpFrames(1);
    auto& field = *menu.Find("joinGamePrompt/AccessCode")->GetComponent<UI::TextInputField>();
    // No click on the field comes first: with the prompt open, typing goes to it directly.
    menu.Type("ab9");
    menu.Press(static_cast<int>(Input::Key::Backspace));
    EXPECT_EQ(field.Text(), "ab");
    // If the clipboard cannot be set, the paste checks below mean nothing, so the test stops here.
    ASSERT_TRUE(Platform::SetClipboardText("-c 12x\n"));
    menu.Click("joinGamePrompt/Paste");
    // A pasted line break never enters a one-line field.
    EXPECT_EQ(field.Text(), "ab-c 12x");
    field.SetText("");
    auto& system = menu.input->System();
    // Ctrl has to be held down while V is pressed and released afterwards, so it is set on the
    // input system directly.
    system.SetKey(Input::Key::LeftCtrl, true, 0.0);
    menu.Press(static_cast<int>(Input::Key::V));
    system.SetKey(Input::Key::LeftCtrl, false, 0.0);
    // The text holds no "v": the shortcut pastes and does not type its letter as well.
    EXPECT_EQ(field.Text(), "-c 12x");
}

// The two waits bracket the second: at 0.9 s the credits are still shown, at 1.1 s they are gone.
TEST_F(MainMenu, CreditsFadeOutThenCloseAfterASecond)
{
    Handler().GoToCredits();
    auto& credits = *menu.Find("credits")->GetComponent<Brindlecove::MainMenu::Credits>();
    credits.Close();
    menu.Wait(0.9);
    EXPECT_EQ(menu.VisibleScreen(), "credits");
    menu.Wait(0.2);
    EXPECT_EQ(menu.VisibleScreen(), "mainMenu");
}

TEST(MainMenuFirstOpen, WelcomeOnceThenTheMainMenuAfterALevel)
{
    // The second argument makes this a first open, which is why the client starts on the welcome
    // screen rather than the main menu.
    MenuClient menu{DeadEndpoint(), true};
    EXPECT_EQ(menu.VisibleScreen(), "demoWelcome");
    EXPECT_TRUE(BackgroundBlur::Find()->blurActive);
    menu.Click("demoWelcome/Continue");
    EXPECT_EQ(menu.VisibleScreen(), "mainMenu");
    // The run's first menu is recorded a second after it opened.
    menu.Wait(1.2);

    auto& engine = menu.harness.GetEngine();
    // The level only has to replace the main menu's scene, so a single object is enough.
    engine.Scenes().Register("Level1", [](Core::Scene& scene) { scene.CreateObject("Room"); });
    engine.Scenes().LoadScene("Level1");
    // The handler goes with its scene. After Main is loaded again it is a new object, so nothing
    // fetched earlier may be used from there on.
    EXPECT_EQ(MainMenuHandler::Instance(), nullptr);
    engine.Scenes().LoadScene("Main");
    menu.harness.PumpFrames(2);
    ASSERT_NE(MainMenuHandler::Instance(), nullptr);
    // Loading the same scene a second time skips the welcome, because the first open was recorded
    // during the wait above.
    EXPECT_EQ(menu.VisibleScreen(), "mainMenu");
    EXPECT_TRUE(MainMenuHandler::Instance()->background->ActiveSelf());
    auto* tune = MainMenuHandler::Instance()->music->GetComponent<Audio::AudioSource>();
    ASSERT_NE(tune, nullptr);
    EXPECT_TRUE(MainMenuHandler::Instance()->music->ActiveSelf());
    ASSERT_NE(tune->Clip(), nullptr) << "the menu tune was not rendered or did not load";
    EXPECT_TRUE(tune->Loop());
    // An overlay left active would cover the menu, and a blur left on would still show the state
    // of the welcome screen.
    EXPECT_FALSE(MainMenuHandler::Instance()->fadeOverlay->ActiveSelf());
    EXPECT_FALSE(BackgroundBlur::Find()->blurActive);
}

// The in-game menu of a level, as a level scene lays it out.
class InGameMenu : public ::testing::Test {
protected:
    MenuClient menu{DeadEndpoint()};
    // These pointers are filled when the scene is built, which happens in LoadScene and not in
    // Register. They hold only while that scene is loaded.
    UI::GameMenuHandler* handler = nullptr;
    Core::GameObject* button = nullptr;
    Core::GameObject* panel = nullptr;

    void SetUp() override
    {
        auto& engine = menu.harness.GetEngine();
        engine.Scenes().Register("Level", [this](Core::Scene& scene) {
            auto& root = scene.CreateObject("GameMenu");
            handler = &root.AddComponent<UI::GameMenuHandler>();
            button = &root.CreateChild("Button");
            // The panels start inactive and only the button is shown, the state of a level whose
            // menu is closed.
            panel = &root.CreateChild("Menu", false);
            handler->button = button;
            handler->menu = panel;
            // The panels of the menu are linked through handles, while the button and the menu
            // itself are plain pointers.
            handler->options = root.CreateChild("Options", false).GetHandle();
            handler->exitModal = root.CreateChild("ExitModal", false).GetHandle();
            handler->returnCanvas = root.CreateChild("Return", false).GetHandle();
            auto& blur = scene.CreateObject("Blur");
            // Opening the menu switches the blur on, so the scene needs one for Find to return.
            blur.AddComponent<BackgroundBlur>();
        });
        engine.Scenes().LoadScene("Level");
        menu.harness.PumpFrames(1);
    }
};

TEST_F(InGameMenu, HidingTheButtonWithoutNavigationHidesOnlyTheButton)
{
    handler->HideButton();
    EXPECT_FALSE(button->ActiveSelf());
    // No object carries the Navigation tag yet, so there is nothing to remember and the handle
    // stays empty.
    EXPECT_FALSE(handler->_navigation.IsValid());
    handler->ShowButton();
    EXPECT_TRUE(button->ActiveSelf());

    auto& navigation = menu.harness.GetEngine().CreateObject("Arrows");
    navigation.SetTag("Navigation");
    // Navigation is looked up by tag at each hide, so arrows that appeared after the first call
    // are found now.
    handler->HideButton();
    EXPECT_FALSE(navigation.ActiveSelf());
    // A view without navigation of its own keeps the remembered one.
    navigation.SetTag("");
    // This hide finds no tagged object. Had it cleared the remembered one, ShowButton could not
    // bring the arrows back.
    handler->HideButton();
    handler->ShowButton();
    EXPECT_TRUE(navigation.ActiveSelf());
}

// Goes through each panel in turn. The hud has to stay hidden while panels change places and come
// back only when the menu itself closes.
TEST_F(InGameMenu, MenuOpensOverBlurAndClosesBackToTheButton)
{
    auto& hud = menu.harness.GetEngine().CreateObject("Hud");
    // The handler has no link to the hud and finds it by this tag.
    hud.SetTag(std::string(UI::GameMenuHandler::HudTag));
    handler->OpenMenu();
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_TRUE(BackgroundBlur::Find()->blurActive);
    EXPECT_FALSE(hud.ActiveSelf()) << "the hud's buttons would sit sharp over the blurred menu";
    handler->ShowOptions();
    EXPECT_FALSE(hud.ActiveSelf());
    handler->HideOptions();
    handler->ShowExitModal();
    EXPECT_TRUE(handler->exitModal->ActiveSelf());
    EXPECT_FALSE(panel->ActiveSelf());
    // Leaving the exit question returns to the menu panel, not to the level.
    handler->HideExitModal();
    EXPECT_TRUE(panel->ActiveSelf());
    handler->CloseMenu();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_TRUE(button->ActiveSelf());
    EXPECT_FALSE(BackgroundBlur::Find()->blurActive);
    EXPECT_TRUE(hud.ActiveSelf());
}

TEST_F(InGameMenu, ReturnDropsTheCurtainThenAsksForTheMainMenuTwoSecondsLater)
{
    // The request for another level goes out through the player, so the level needs one.
    auto& player = menu.harness.GetEngine().CreateObject("Player").AddComponent<Player>();
    std::vector<LoadableLevel> asked;
    // The subscription is kept in a local so that it lasts until the end of the test.
    auto watch = player.OnMoveToLevel.Subscribe([&](LoadableLevel level) { asked.push_back(level); });
    handler->ReturnToMainMenu();
    EXPECT_TRUE(handler->returnCanvas->ActiveSelf());
    // Checked at 1.9 s and at 2.1 s, on either side of the two seconds.
    menu.Wait(1.9);
    EXPECT_TRUE(asked.empty());
    menu.Wait(0.2);
    // Comparing the whole list also proves that the level was asked for only once.
    EXPECT_EQ(asked, std::vector<LoadableLevel>{LoadableLevel::MainMenu});
}

} // namespace
} // namespace Brindlecove

namespace Brindlecove {
namespace {

// Two rounds by mouse alone: the first answers No and resumes, the second answers Yes. The second
// round also shows that the menu can be opened again after it was closed.
TEST(InGameMenuPrefab, ClicksThroughTheMenuToTheCurtainAndTheMainMenu)
{
    MenuClient menu{TestSupport::DeadEndpoint()};
    auto& engine = menu.harness.GetEngine();
    engine.Scenes().Register("Level1", [](Core::Scene& scene) {
        scene.CreateObject("Camera").AddComponent<Render::CameraComponent>();
        Content::BuildGameMenu(scene);
    });
    // The client begins in the main menu. This load replaces it with a level that holds the real
    // prefab.
    engine.Scenes().LoadScene("Level1");
    auto& player = engine.CreateObject("Player").AddComponent<Player>();
    std::vector<LoadableLevel> asked;
    auto watch = player.OnMoveToLevel.Subscribe([&](LoadableLevel level) { asked.push_back(level); });
    menu.harness.PumpFrames(2);

    menu.Click("GameMenu/MenuButton/Icon");
    EXPECT_TRUE(menu.Find("GameMenu/Menu")->ActiveSelf());
    EXPECT_FALSE(menu.Find("GameMenu/MenuButton")->ActiveSelf());
    EXPECT_TRUE(BackgroundBlur::Find()->blurActive);
    menu.Click("GameMenu/Menu/Exit");
    EXPECT_TRUE(menu.Find("GameMenu/ExitModal")->ActiveSelf());
    menu.Click("GameMenu/ExitModal/No");
    EXPECT_TRUE(menu.Find("GameMenu/Menu")->ActiveSelf());
    menu.Click("GameMenu/Menu/Resume");
    EXPECT_FALSE(menu.Find("GameMenu/Menu")->ActiveSelf());
    EXPECT_FALSE(BackgroundBlur::Find()->blurActive);
    menu.Click("GameMenu/MenuButton/Icon");
    menu.Click("GameMenu/Menu/Exit");
    menu.Click("GameMenu/ExitModal/Yes");
    EXPECT_TRUE(menu.Find("GameMenu/ReturnCanvas")->ActiveSelf());
    // Just past the two seconds that the curtain stays down before the main menu is asked for.
    menu.Wait(2.1);
    EXPECT_EQ(asked, std::vector<LoadableLevel>{LoadableLevel::MainMenu});
}

// The options are a panel beside the menu, not on top of it: one is hidden while the other is
// shown, and the blur stays on through the change.
TEST(InGameMenuPrefab, OptionsOpenFromTheMenuAndTheirBackButtonReturnsToIt)
{
    MenuClient menu{TestSupport::DeadEndpoint()};
    auto& engine = menu.harness.GetEngine();
    engine.Scenes().Register("Level1", [](Core::Scene& scene) {
        scene.CreateObject("Camera").AddComponent<Render::CameraComponent>();
        Content::BuildGameMenu(scene);
    });
    engine.Scenes().LoadScene("Level1");
    menu.harness.PumpFrames(2);

    menu.Click("GameMenu/MenuButton/Icon");
    menu.Click("GameMenu/Menu/Options");
    EXPECT_TRUE(menu.Find("GameMenu/Options")->ActiveSelf());
    EXPECT_FALSE(menu.Find("GameMenu/Menu")->ActiveSelf());
    EXPECT_TRUE(BackgroundBlur::Find()->blurActive) << "the options keep the level blurred";
    menu.Click("GameMenu/Options/BackButton");
    EXPECT_FALSE(menu.Find("GameMenu/Options")->ActiveSelf());
    EXPECT_TRUE(menu.Find("GameMenu/Menu")->ActiveSelf());
    menu.Click("GameMenu/Menu/Resume");
    EXPECT_TRUE(menu.Find("GameMenu/MenuButton")->ActiveSelf());
    EXPECT_FALSE(BackgroundBlur::Find()->blurActive);
}

// Escape opens the in-game menu and closes what is open, one step per press.
TEST(InGameMenuPrefab, EscapeOpensTheMenuAndStepsBackOutOfIt)
{
    MenuClient menu{TestSupport::DeadEndpoint()};
    auto& engine = menu.harness.GetEngine();
    engine.Scenes().Register("Level1", [](Core::Scene& scene) {
        scene.CreateObject("Camera").AddComponent<Render::CameraComponent>();
        Content::BuildGameMenu(scene);
    });
    engine.Scenes().LoadScene("Level1");
    menu.harness.PumpFrames(2);
    // Both shortcuts look things up at the moment they are called, so they can be used again after
    // each press.
    const auto escape = [&] { menu.Press(static_cast<int>(Input::Key::Escape)); };
    const auto shown = [&](const char* path) { return menu.Find(path)->ActiveSelf(); };

    escape();
    EXPECT_TRUE(shown("GameMenu/Menu"));
    EXPECT_FALSE(shown("GameMenu/MenuButton"));
    EXPECT_TRUE(BackgroundBlur::Find()->blurActive);
    escape();
    EXPECT_FALSE(shown("GameMenu/Menu"));
    EXPECT_TRUE(shown("GameMenu/MenuButton"));
    EXPECT_FALSE(BackgroundBlur::Find()->blurActive);

    // Each turn begins and ends with the menu closed, so both panels are tried from the same
    // state.
    for (const char* panel : {"Options", "Exit"}) {
        SCOPED_TRACE(panel);
        escape();
        menu.Click((std::string("GameMenu/Menu/") + panel).c_str());
        // The Exit button opens an object with another name, so the path to click and the path to
        // check differ.
        const char* open = std::string(panel) == "Options" ? "GameMenu/Options" : "GameMenu/ExitModal";
        ASSERT_TRUE(shown(open));
        // The first Escape closes only the panel; the second, below, closes the menu.
        escape();
        EXPECT_FALSE(shown(open));
        EXPECT_TRUE(shown("GameMenu/Menu")) << "back to the menu, not out of it";
        escape();
        EXPECT_FALSE(shown("GameMenu/Menu"));
        EXPECT_TRUE(shown("GameMenu/MenuButton"));
    }
    // A close-up hides the button: Escape does not open the menu over it.
    menu.Find("GameMenu")->GetComponent<UI::GameMenuHandler>()->HideButton();
    // With its button hidden the menu counts as unavailable, and the key must not get round that.
    escape();
    EXPECT_FALSE(shown("GameMenu/Menu"));
}

// The game goes on behind the menu (the partner keeps playing): its title
// says "Menu", not that the game is paused, in each language.
TEST(InGameMenuPrefab, TheMenuIsTitledMenuInEachLanguage)
{
    MenuClient menu{TestSupport::DeadEndpoint()};
    auto& engine = menu.harness.GetEngine();
    engine.Scenes().Register("Level1", [](Core::Scene& scene) {
        scene.CreateObject("Camera").AddComponent<Render::CameraComponent>();
        Content::BuildGameMenu(scene);
    });
    engine.Scenes().LoadScene("Level1");
    auto& store = L10n::StringStore::Shared();
    // The shared store outlives this test, so its language is noted here and put back at the end.
    // With none chosen yet, English is taken.
    const std::string before = store.TargetLanguage() != nullptr ? store.TargetLanguage()->name : "English";
    menu.harness.PumpFrames(2);
    menu.Click("GameMenu/MenuButton/Icon");
    // The title is fetched once, before the languages change. No frame is pumped in the loop, so
    // the text must follow the store at once.
    const auto* title = menu.Find("GameMenu/Menu/Title")->GetComponent<Render::TextRenderer>();
    for (const char* language : {"English", "French"}) {
        ASSERT_TRUE(store.SetTargetLanguage(language));
        EXPECT_EQ(title->GetText(), "Menu") << language;
    }
    store.SetTargetLanguage(before);
}

// Leaving a level sends the partner back to the main menu as well (with
// LevelSwitcher::OtherPlayerLeftAlert): the question before it says so, in
// each language, and the partner's alert is translated too.
struct ExitWording {
    const char* language;
    // Looked for as a plain part of the sentence, with upper and lower case told apart.
    const char* partner;
    const char* mainMenu;
    std::vector<const char*> untrue; // words of "your partner stays behind"
};

// Holds only the wording; the client is built in the test itself.
class ExitQuestion : public ::testing::TestWithParam<ExitWording> {};

TEST_P(ExitQuestion, SaysThePartnerGoesBackToTheMainMenuToo)
{
    MenuClient menu{TestSupport::DeadEndpoint()};
    auto& engine = menu.harness.GetEngine();
    engine.Scenes().Register("Level1", [](Core::Scene& scene) {
        scene.CreateObject("Camera").AddComponent<Render::CameraComponent>();
        Content::BuildGameMenu(scene);
    });
    engine.Scenes().LoadScene("Level1");
    auto& store = L10n::StringStore::Shared();
    const std::string before = store.TargetLanguage() != nullptr ? store.TargetLanguage()->name : "English";
    // The language is chosen before the menu's first frames and its opening, so the question
    // appears in it from the start.
    ASSERT_TRUE(store.SetTargetLanguage(GetParam().language));
    menu.harness.PumpFrames(2);
    menu.Click("GameMenu/MenuButton/Icon");
    menu.Click("GameMenu/Menu/Exit");
    ASSERT_TRUE(menu.Find("GameMenu/ExitModal")->ActiveSelf());
    const std::string question = menu.Find("GameMenu/ExitModal/Question")->GetComponent<Render::TextRenderer>()->GetText();
    // Read while the tested language is still chosen; after the restore below it would come out in
    // the former one.
    const std::string partnerAlert = UI::LocalizeModalText(LevelSwitcher::OtherPlayerLeftAlert);
    // Restored before the comparisons. Both texts are copies by now, so the change does not touch
    // them.
    store.SetTargetLanguage(before);

    // Counts matches that do not overlap. Each search starts just after the last match: one for
    // the 9 letters of "main menu" found at 0 goes on from 9. The part must not be empty, or the
    // search would never move on.
    const auto count = [](const std::string& text, const std::string& part) {
        int found = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++found;
        return found;
    };
    EXPECT_EQ(count(question, GetParam().partner), 1) << question;
    EXPECT_EQ(count(question, GetParam().mainMenu), 2) << "the player's way and the partner's: " << question;
    // Matches parts of words too, so "stay" also catches "stays".
    for (const char* word : GetParam().untrue)
        EXPECT_EQ(count(question, word), 0) << word << " in " << question;
    EXPECT_EQ(count(partnerAlert, GetParam().mainMenu), 1) << partnerAlert;
}

// The language doubles as the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, ExitQuestion,
                         ::testing::Values(ExitWording{"English", "partner", "main menu", {"alone", "stay"}},
                                           ExitWording{"French", "partenaire", "menu principal", {"seul", "rester"}}),
                         [](const auto& info) { return std::string(info.param.language); });

// The parameter is the name of the panel's object under GameMenu, which lets the test build the
// path from it.
class InGameMenuPanels : public ::testing::TestWithParam<const char*> {};

TEST_P(InGameMenuPanels, AnOpenPanelKeepsClicksBesideItFromTheLevel)
{
    MenuClient menu{TestSupport::DeadEndpoint()};
    auto& engine = menu.harness.GetEngine();
    // The level under the menu: one device over the whole view.
    int deviceClicks = 0;
    // The counter is captured by reference and is declared before the client's scene is loaded, so
    // the wall can write to it throughout the test.
    engine.Scenes().Register("Level1", [&](Core::Scene& scene) {
        scene.CreateObject("Camera").AddComponent<Render::CameraComponent>();
        auto& wall = scene.CreateObject("Wall");
        // Wide and high enough to fill the view, so any click that the menu lets through is
        // counted.
        wall.AddComponent<Input::PointerTarget>().size = {19.2f, 10.8f};
        wall.AddComponent<UI::ClickAction>().onClick = [&deviceClicks] { ++deviceClicks; };
        Content::BuildGameMenu(scene);
    });
    engine.Scenes().LoadScene("Level1");
    menu.harness.PumpFrames(2);
    // An empty object that only marks a place to click. The wall reaches 9.6 to the side and 5.4
    // down from the middle, so (8.5, -4.8) is near its corner and beside the panels.
    Core::GameObject* corner = &engine.CreateObject("Corner");
    corner->GetTransform().SetPosition({8.5f, -4.8f});
    menu.Click(*corner);
    // Without this proof that the wall can be hit, an unchanged count later would say nothing.
    ASSERT_EQ(deviceClicks, 1) << "the level takes clicks while the menu is closed";

    menu.Click("GameMenu/MenuButton/Icon");
    const std::string panel = GetParam();
    // "Menu" needs no further click, as the icon has already opened it. The other two are reached
    // through it.
    if (panel == "Options")
        menu.Click("GameMenu/Menu/Options");
    if (panel == "ExitModal")
        menu.Click("GameMenu/Menu/Exit");
    ASSERT_TRUE(menu.Find("GameMenu/" + panel)->ActiveSelf());
    menu.Click(*corner);
    EXPECT_EQ(deviceClicks, 1);
    // A click beside the panel is swallowed; it does not close the panel either.
    EXPECT_TRUE(menu.Find("GameMenu/" + panel)->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Panels, InGameMenuPanels, ::testing::Values("Menu", "Options", "ExitModal"));

// A close-up of the level reaches the prefab's menu button, the level's
// navigation and the blur through the flow's hooks, without knowing the menu.
TEST(InGameMenuPrefab, ACloseUpHidesTheMenuButtonAndTheNavigationAndBlursUntilItCloses)
{
    MenuClient menu{TestSupport::DeadEndpoint()};
    auto& engine = menu.harness.GetEngine();
    ZoomHandler* zoom = nullptr;
    engine.Scenes().Register("Level1", [&](Core::Scene& scene) {
        scene.CreateObject("Camera").AddComponent<Render::CameraComponent>();
        // The tag is all that links the arrows to the menu; no handle is set.
        scene.CreateObject("Arrows").SetTag(std::string(UI::GameMenuHandler::NavigationTag));
        zoom = &scene.CreateObject("RadioCloseUp").AddComponent<ZoomHandler>();
        Content::BuildGameMenu(scene);
    });
    engine.Scenes().LoadScene("Level1");
    menu.harness.PumpFrames(2);
    ASSERT_NE(zoom, nullptr);
    // The object is created active, so it is the close-up itself that hides it when the level
    // starts.
    ASSERT_FALSE(zoom->GetGameObject().ActiveSelf()) << "close-ups begin hidden";
    ASSERT_TRUE(menu.Find("GameMenu/MenuButton")->ActiveSelf());

    zoom->Show();
    EXPECT_FALSE(menu.Find("GameMenu/MenuButton")->ActiveSelf());
    EXPECT_FALSE(menu.Find("Arrows")->ActiveSelf());
    EXPECT_TRUE(BackgroundBlur::Find()->blurActive);
    // Closes whichever close-up is open without being told which, and must undo all three effects
    // of Show.
    ZoomHandler::FindActiveAndHide();
    EXPECT_TRUE(menu.Find("GameMenu/MenuButton")->ActiveSelf());
    EXPECT_TRUE(menu.Find("Arrows")->ActiveSelf());
    EXPECT_FALSE(BackgroundBlur::Find()->blurActive);
}

TEST(InGameMenuPrefab, SwitchingViewsFadesThroughBlackAndClosesTheCloseUps)
{
    MenuClient menu{TestSupport::DeadEndpoint()};
    auto& engine = menu.harness.GetEngine();
    UI::GameMenuHandler* handler = nullptr;
    engine.Scenes().Register("Level1", [&](Core::Scene& scene) {
        scene.CreateObject("Camera").AddComponent<Render::CameraComponent>();
        handler = &Content::BuildGameMenu(scene);
        // Only the level's own view starts active. The handler gets both by handle, since the
        // prefab knows nothing of the level's views.
        handler->currentLevelView = scene.CreateObject("Cell").GetHandle();
        handler->level1View = scene.CreateObject("Corridor", false).GetHandle();
    });
    engine.Scenes().LoadScene("Level1");
    menu.harness.PumpFrames(1);
    handler->ShowLevel1View();
    // Too early for the switch: the old view must still be there while the screen is fading out.
    menu.Wait(0.2);
    EXPECT_TRUE(handler->currentLevelView->ActiveSelf()) << "the switch happens behind black";
    // At 1.2 s in all, the views have changed places, and exactly one of them is active.
    menu.Wait(1.0);
    EXPECT_TRUE(handler->level1View->ActiveSelf());
    EXPECT_FALSE(handler->currentLevelView->ActiveSelf());
    // The way back uses the same fade, so it too is given time before the check.
    handler->ShowCurrentLevelView();
    menu.Wait(1.0);
    EXPECT_FALSE(handler->level1View->ActiveSelf());
    EXPECT_TRUE(handler->currentLevelView->ActiveSelf());
}

TEST(InGameMenuPrefab, MenuAndModalsStayOnTheViewWhereverTheCameraLooks)
{
    MenuClient menu{TestSupport::DeadEndpoint()};
    auto& engine = menu.harness.GetEngine();
    // Kept from the scene's building so that the test can move the camera afterwards.
    Core::GameObject* camera = nullptr;
    engine.Scenes().Register("Level1", [&](Core::Scene& scene) {
        camera = &scene.CreateObject("Camera");
        camera->AddComponent<Render::CameraComponent>();
        Content::BuildGameMenu(scene);
    });
    engine.Scenes().LoadScene("Level1");
    // The level's camera moves to another wall.
    camera->GetTransform().SetPosition({38.4f, -10.8f});
    ModalManager::Alert("Something went wrong");
    // The alert is opened after the camera has moved, the menu was built before it; the frames let
    // both take their place.
    menu.harness.PumpFrames(2);
    const auto alerts = ModalManager::instance()->DrawnAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // With a view of 19.2 by 10.8, the camera now stands two widths to the right and one height
    // down. Anything left at the origin would be out of sight.
    EXPECT_EQ(alerts.front()->GetTransform().Position(), camera->GetTransform().Position());
    EXPECT_EQ(menu.Find("GameMenu")->GetTransform().Position(), camera->GetTransform().Position());
    // The confirm button is still where the player sees it.
    menu.Click(*alerts.front()->FindChild("ConfirmButton"));
    // The list of open alerts shrinks with the click itself; no further frame is needed.
    EXPECT_TRUE(ModalManager::OpenAlerts().empty());
}

} // namespace
} // namespace Brindlecove
