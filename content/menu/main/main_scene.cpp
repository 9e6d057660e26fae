// SPDX-License-Identifier: MIT
#include "content/menu/main/main_scene.hpp"

#include "content/menu/main/menu_widgets.hpp"
#include "content/music/music_tracks.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/effects/swipe.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/pointer/cursor_controller.hpp"
#include "game/interaction/pointer/player_cursor.hpp"
#include "game/interaction/pointer/press_look.hpp"
#include "game/interaction/pointer/press_utilities.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/matchmaker/start_game_manager.hpp"
#include "game/menu/character/character_choice.hpp"
#include "game/menu/choose_level/choose_level.hpp"
#include "game/menu/lobby/lobby_screens.hpp"
#include "game/menu/main_menu/main_menu_handler.hpp"
#include "game/menu/main_menu/menu_pages.hpp"
#include "game/menu/modals/background_blur.hpp"
#include "game/menu/options/screens.hpp"
#include "game/menu/options/widgets.hpp"
#include "game/menu/ui/buttons.hpp"
#include "game/menu/ui/cancel_shortcut.hpp"
#include "game/menu/ui/text_input_field.hpp"
#include "engine/localization/string_store.hpp"
#include "game/services/localization/locale_metadata.hpp"
#include "game/services/localization/localization_manager.hpp"
#include "game/services/logger.hpp"
#include "game/services/parallax_background.hpp"
#include "game/services/switches.hpp"

namespace Brindlecove::Content {

using namespace MenuWidgets;
using Core::GameObject;
using Core::Handle;
using Core::Vec2;

namespace {

struct Built {
    MainMenuHandler* menu = nullptr;
    Handle<MainMenuHandler> menuHandle;
};

// Escape does what the screen's back button does.
template <class Fn>
void OnEscape(GameObject& screen, Fn back)
{
    // The callable is taken by value and moved into the subscription, so a caller can give the
    // same one to its back button first and then pass it here.
    screen.AddComponent<UI::CancelShortcut>().onCancel.SubscribeForever(std::move(back));
}

// Makes one page under the canvas. The caller stores the page's handle in the matching field of
// the menu handler; a page without that step would stay hidden, as nothing else here shows it.
GameObject& Screen(GameObject& canvas, const char* name)
{
    // Screens start hidden: the menu handler shows one.
    return canvas.CreateChild(name, false);
}

// Builds the picture, the music and the blur as separate root objects, outside the canvas that
// holds the screens. The first two are handed to the menu handler; the blur carries its own show
// and hide sequences.
void BuildBackdrop(Core::Scene& scene, MainMenuHandler& menu)
{
    auto& background = scene.CreateObject("Background");
    auto& picture = background.CreateChild("Backdrop");
    auto& sprite = picture.AddComponent<Render::SpriteRenderer>();
    sprite.SetSprite("menu/backdrop");
    // A little larger than the view, so the parallax never shows an edge.
    sprite.size = Vec2{20.4f, 11.5f};
    sprite.sortingLayer = BackdropLayer;
    auto& parallax = background.AddComponent<ParallaxBackground>();
    // The picture has (20.4 - 19.2) / 2 = 0.6 units to spare at the left and right and (11.5 -
    // 10.8) / 2 = 0.35 at the top and bottom. A stronger movement needs a larger picture too.
    parallax._moveStrenght = 30;
    parallax._moveSpeed = 3;
    // The parallax is given the picture and not its parent. The lanterns hang beside the picture
    // under `background`, so they are not carried along as its children.
    parallax._movableTransform = picture.GetHandle();
    menu.background = background.GetHandle();

    auto& lanterns = background.CreateChild("Lanterns");
    for (int i = 0; i < 3; ++i) {
        auto& lantern = lanterns.CreateChild("Lantern");
        // Puts the lanterns at x -8.2, -6.0 and -3.8; the remainder of i by 2 lowers just the
        // middle one, so the heights are 4.6, 4.25 and 4.6.
        lantern.GetTransform().SetLocalPosition({-8.2f + 2.2f * static_cast<float>(i), 4.6f - 0.35f * static_cast<float>(i % 2)});
        auto& lamp = lantern.AddComponent<Render::SpriteRenderer>();
        lamp.SetSprite("menu/lantern");
        lamp.size = Vec2{0.7f, 0.7f};
        lamp.sortingLayer = BackdropLayer;
        lamp.sortingOrder = 1;
    }

    // The menu's own tune, rendered with the level music; the menu handler
    // switches this object on with the main menu, which starts it.
    auto& music = scene.CreateObject("Music");
    auto& tune = music.AddComponent<Audio::AudioSource>();
    tune.SetChannel(Audio::AudioChannel::Music);
    tune.SetLoop(true);
    tune.playOnAwake = true;
    // A tune that fails to load leaves the source without a clip: the menu is then silent but
    // still gets built.
    if (auto clip = Audio::AudioDevice::Shared().LoadClip(MenuMusicFile()))
        tune.SetClip(clip.clip);
    menu.music = music.GetHandle();

    auto& blur = scene.CreateObject("BackgroundBlur");
    auto& panel = blur.AddComponent<Render::BlurPanel>();
    panel.size = {19.2f, 10.8f};
    panel.blurRadius = 0.12f;
    panel.sortingLayer = BlurLayer;
    // Transparent at first, so the panel tints nothing until the show sequence raises its alpha to
    // 0.45; the hide sequence brings it back to 0 in the same 0.25 s.
    panel.SetColor(Render::WithAlpha(Ink, 0.0f));
    auto& component = blur.AddComponent<UI::BackgroundBlur>();
    auto& show = blur.CreateChild("Show").AddComponent<Effects::EffectSequence>();
    auto& fadeIn = show.Add<Effects::ColorFade>();
    fadeIn.target = panel;
    fadeIn.toAlpha = 0.45f;
    fadeIn.duration = 0.25f;
    auto& hide = blur.CreateChild("Hide").AddComponent<Effects::EffectSequence>();
    auto& fadeOut = hide.Add<Effects::ColorFade>();
    fadeOut.target = panel;
    fadeOut.toAlpha = 0.0f;
    fadeOut.duration = 0.25f;
    component.showFeedback = show;
    component.hideFeedback = hide;
}

// The welcome page has a single way out, its button to the main menu, and registers no Escape
// action.
void BuildWelcome(GameObject& canvas, MainMenuHandler& menu)
{
    auto& screen = Screen(canvas, "demoWelcome");
    menu.demoWelcome = screen.GetHandle();
    Paper(screen, {11.0f, 6.0f}, {0, 0});
    Label(screen, "Title", "UI_WELCOME_TITLE", {0, 2.1f}, 0.7f, Ink);
    auto& text = Label(screen, "Text", "UI_WELCOME_TEXT", {0, 0.4f}, 0.4f, Ink);
    text.boxSize = {9.6f, 2.4f};
    auto& next = TextButton(screen, "Continue", "UI_WELCOME_CONTINUE", {0, -2.0f}, {3.6f, 0.9f}, Accent);
    // Callbacks in this scene hold handles instead of references and test them on each call,
    // because a subscription can outlive the object it wants to reach.
    next.OnButtonClick.SubscribeForever([m = Handle<MainMenuHandler>(menu)] {
        if (auto* h = m.Get())
            h->GoToMainMenu();
    });
}

// The buttons come from a table, so a new entry needs only a row with its object name, text key
// and handler operation. The version label and the social buttons are filled in by their own
// builders on objects placed here.
void BuildMain(GameObject& canvas, MainMenuHandler& menu)
{
    auto& screen = Screen(canvas, "mainMenu");
    menu.mainMenu = screen.GetHandle();
    auto& title = Label(screen, "Title", "UI_MENU_TITLE", {-5.0f, 3.4f}, 1.3f, PaperColor);
    title.boxSize = {8.0f, 1.6f};
    Label(screen, "Subtitle", "UI_MENU_SUBTITLE", {-5.0f, 2.3f}, 0.45f, Warm).boxSize = {8.0f, 0.8f};

    const Handle<MainMenuHandler> m(menu);
    struct Entry {
        const char* name;
        const char* key;
        void (MainMenuHandler::*go)();
    };
    const Entry entries[] = {
        {"Play", "UI_MENU_PLAY", &MainMenuHandler::GoToPlayCoop},
        {"Options", "UI_MENU_OPTIONS", &MainMenuHandler::GoToOptions},
        {"MoreGames", "UI_MENU_MORE_GAMES", &MainMenuHandler::GoToMoreGames},
        {"Credits", "UI_MENU_CREDITS", &MainMenuHandler::GoToCredits},
        {"Quit", "UI_MENU_QUIT", &MainMenuHandler::QuitGame},
    };
    // Five rows go down in steps of 1.15: 0.9, -0.25, -1.4, -2.55 and -3.7. With buttons 0.95 high
    // that leaves 0.2 between neighbours; a sixth would sit at -4.85, close to the lower edge of
    // the view at -5.4.
    float y = 0.9f;
    for (const Entry& entry : entries) {
        auto& button = TextButton(screen, entry.name, entry.key, {-5.0f, y}, {4.6f, 0.95f},
                                  entry.go == &MainMenuHandler::GoToPlayCoop ? Accent : PaperColor);
        // The operation is copied into the callback. Capturing `entry` by reference would leave it
        // pointing into a local table that is gone once this function returns.
        button.OnButtonClick.SubscribeForever([m, go = entry.go] {
            if (auto* h = m.Get())
                (h->*go)();
        });
        y -= 1.15f;
    }
    Portrait(screen, "Ally", "menu/ally", {3.4f, 0.2f}, 3.6f);
    Portrait(screen, "OldDog", "menu/old_dog", {6.6f, -0.6f}, 3.6f);
    auto& corner = screen.CreateChild("Version");
    // The label is about 4 units wide: a margin from the right edge like the buttons'.
    corner.GetTransform().SetLocalPosition({7.2f, -5.0f});
    MainMenu::BuildVersionLabel(corner);
    auto& social = screen.CreateChild("Social");
    social.GetTransform().SetLocalPosition({5.5f, -4.3f});
    MainMenu::BuildSocialButtons(social);
}

// Builds three pages that lead back to the main menu. Options and the other games go there
// directly through `toMain`; the credits take a detour through their own component, which
// announces that it has closed.
void BuildOptionsAndMore(GameObject& canvas, MainMenuHandler& menu)
{
    const Handle<MainMenuHandler> m(menu);
    auto& options = Screen(canvas, "options");
    menu.options = options.GetHandle();
    UI::BuildOptionsScreen(options);
    auto toMain = [m] {
        if (auto* h = m.Get())
            h->GoToMainMenu();
    };
    BackButton(options, {-7.8f, 4.4f}, toMain);
    OnEscape(options, toMain);

    auto& more = Screen(canvas, "moreGames");
    menu.moreGames = more.GetHandle();
    GameObject& back = MainMenu::BuildMoreGamesScreen(more);
    // The builder hands over its back object, which is wired according to what it already carries.
    // With a ClickAction the action is replaced; otherwise the object gets a click event, and
    // first a pointer target if it has none, since without one it could not be hit.
    if (auto* click = back.GetComponent<UI::ClickAction>()) {
        click->onClick = toMain;
    } else {
        if (back.GetComponent<Input::PointerTarget>() == nullptr)
            back.AddComponent<Input::PointerTarget>().layer = Input::PointerLayer::Interface;
        back.AddComponent<PointerClickEvent>().onClick.SubscribeForever(toMain);
    }
    OnEscape(more, toMain);

    auto& credits = Screen(canvas, "credits");
    menu.credits = credits.GetHandle();
    Paper(credits, {10.0f, 6.0f}, {0, 0});
    Label(credits, "Title", "UI_CREDITS_TITLE", {0, 2.2f}, 0.7f, Ink);
    Label(credits, "Text", "UI_CREDITS_TEXT", {0, 0.2f}, 0.4f, Ink).boxSize = {8.6f, 2.6f};
    auto& roll = credits.AddComponent<MainMenu::Credits>();
    // The page changes on the component's close event and not on the button's click, so the return
    // to the main menu follows however the credits come to be closed.
    roll.OnClose.SubscribeForever([m] {
        if (auto* h = m.Get())
            h->GoToMainMenu();
    });
    auto& close = TextButton(credits, "Close", "UI_BACK", {0, -2.2f}, {3.0f, 0.9f}, Accent);
    // Shared by the button and Escape. Both ask the component to close and leave the change of
    // page to the subscription above.
    auto closeCredits = [c = Handle<MainMenu::Credits>(roll)] {
        if (auto* r = c.Get())
            r->Close();
    };
    close.OnButtonClick.SubscribeForever(closeCredits);
    OnEscape(credits, closeCredits);
}

// Builds a guide of three step pages, the last of which offers creating or joining a game. The
// controller gets the container of the steps and both navigation buttons; Back, Next and Escape
// call it instead of changing pages themselves.
void BuildPlayCoop(GameObject& canvas, MainMenuHandler& menu)
{
    auto& screen = Screen(canvas, "playCoop");
    menu.playCoop = screen.GetHandle();
    const Handle<MainMenuHandler> m(menu);
    Paper(screen, {12.0f, 7.0f}, {0, 0.3f});
    auto& steps = screen.CreateChild("Steps");
    const char* keys[] = {"UI_COOP_STEP_1", "UI_COOP_STEP_2", "UI_COOP_STEP_3"};
    for (int i = 0; i < 3; ++i) {
        // The steps are created active, unlike the screens, and are found through their container:
        // which one is seen is left to the controller. The names run from Step1 to Step3.
        auto& page = steps.CreateChild("Step" + std::to_string(i + 1));
        Label(page, "Text", keys[i], {0, 1.6f}, 0.5f, Ink).boxSize = {10.0f, 2.0f};
        page.AddComponent<MainMenu::Step>();
        // Index 2 is the third and last step. Another step needs a new key, a higher loop bound
        // and a new index here, or the two buttons end up on a page in the middle.
        if (i == 2) {
            auto& createButton = TextButton(page, "CreateGame", "UI_COOP_CREATE", {-2.6f, -0.8f}, {4.6f, 1.0f}, Accent);
            // No click is subscribed here for creating a game: the handler component on the
            // button's own object is there for that. Joining needs no lobby yet, so its button
            // just changes the page.
            auto& handler = createButton.GetGameObject().AddComponent<CreateLobbyButtonHandler>();
            handler.mainMenuHandler = m;
            auto& join = TextButton(page, "JoinGame", "UI_COOP_JOIN", {2.6f, -0.8f}, {4.6f, 1.0f}, PaperColor);
            join.OnButtonClick.SubscribeForever([m] {
                if (auto* h = m.Get())
                    h->GoToJoinGamePrompt();
            });
        }
    }
    auto& controller = screen.AddComponent<MainMenu::PlayCoopController>();
    controller.mainMenuHandler = m;
    controller.stepsContainer = steps.GetHandle();
    auto& back = TextButton(screen, "Back", "UI_BACK", {-4.2f, -2.6f}, {2.8f, 0.9f}, PaperColor);
    auto& next = TextButton(screen, "Next", "UI_NEXT", {4.2f, -2.6f}, {2.8f, 0.9f}, Accent);
    const Handle<MainMenu::PlayCoopController> c(controller);
    back.OnButtonClick.SubscribeForever([c] {
        if (auto* p = c.Get())
            p->Back();
    });
    // Escape goes through the controller like the Back button, so it follows the steps and does
    // not jump straight to the main menu.
    OnEscape(screen, [c] {
        if (auto* p = c.Get())
            p->Back();
    });
    next.OnButtonClick.SubscribeForever([c] {
        if (auto* p = c.Get())
            p->Next();
    });
    controller.backButton = back.GetGameObject().GetHandle();
    controller.nextButton = next.GetGameObject().GetHandle();
}

// The host's lobby page: the invitation code with its copy button, the list of players and the way
// back. The component that leads on to the character choice is the same one the guest's page uses,
// told apart by `_isHost`.
void BuildCreateGame(GameObject& canvas, MainMenuHandler& menu, Matchmaker::StartGameManager& start)
{
    auto& screen = Screen(canvas, "createGame");
    menu.createGame = screen.GetHandle();
    const Handle<MainMenuHandler> m(menu);
    Paper(screen, {12.0f, 7.6f}, {0, 0});
    Label(screen, "Title", "UI_CREATE_TITLE", {0, 3.0f}, 0.6f, Ink);
    Label(screen, "Hint", "UI_CREATE_HINT", {0, 2.2f}, 0.36f, Ink);
    auto& codeBox = screen.CreateChild("Code");
    codeBox.GetTransform().SetLocalPosition({-1.0f, 1.0f});
    auto& box = codeBox.AddComponent<Render::ShapeRenderer>();
    box.size = {5.4f, 1.3f};
    box.sortingLayer = ScreenLayer;
    box.sortingOrder = 2;
    box.SetColor(Ink);
    auto& codeText = codeBox.CreateChild("Text").AddComponent<Render::TextRenderer>();
    StyleText(codeText, 0.9f, Warm, {5.4f, 1.3f});
    codeText.sortingOrder = 3;
    // The component receives the text renderer to write the code into; the box shows no code of
    // its own until then.
    codeBox.AddComponent<InvitationCode>().label = codeText;
    auto& copy = IconButton(screen, "Copy", "menu/icon_copy", "UI_COPY", {3.5f, 1.0f});
    auto& copier = copy.GetGameObject().AddComponent<MainMenu::CopyToClipboardButton>();
    auto& copied = copy.GetGameObject().CreateChild("CopyFeedback").AddComponent<Effects::EffectSequence>();
    // The effects are added in the order they have to happen: the button pops, the label appears,
    // 1.5 s pass, the label goes. Moving the wait behind the last step would hide the label as
    // soon as it was shown.
    auto& pop = copied.Add<Effects::ScaleTween>();
    pop.target = copy.GetGameObject().GetHandle();
    pop.from = Vec2{1.25f, 1.25f};
    pop.duration = 0.3f;
    // The answer to the click: "Copied" under the button for 1.5 s.
    auto& copiedLabel = Label(screen, "Copied", "UI_COPIED", {3.5f, 0.2f}, 0.32f, Accent);
    copiedLabel.boxSize = {3.0f, 0.5f};
    // Hidden from the start, so the label is seen only through the sequence that a copy sets off.
    copiedLabel.GetGameObject().SetActive(false);
    auto& show = copied.Add<Effects::SetActiveEffect>();
    show.target = copiedLabel.GetGameObject().GetHandle();
    show.active = true;
    copied.Add<Effects::WaitEffect>().duration = 1.5f;
    auto& hide = copied.Add<Effects::SetActiveEffect>();
    hide.target = copiedLabel.GetGameObject().GetHandle();
    hide.active = false;
    copier.copyFeedback = copied;

    auto& rows = screen.CreateChild("JoiningPlayers");
    rows.GetTransform().SetLocalPosition({0, -0.4f});
    auto& joining = rows.AddComponent<JoiningPlayers>();
    // Makes an empty, styled row for one player and returns it to the component. The row is a
    // child of the container passed in, so the returned reference does not point at anything local
    // to the lambda.
    joining._playerRowTemplate = [](GameObject& container) -> GameObject& {
        auto& row = container.CreateChild("Row");
        StyleText(row.AddComponent<Render::TextRenderer>(), 0.36f, Ink, {9.0f, 0.55f});
        return row;
    };
    // The counterpart for a place nobody has taken: its text is fixed, so unlike a player's row it
    // needs no filling in.
    joining._waitingTemplate = [](GameObject& container) -> GameObject& {
        auto& waiting = container.CreateChild("Waiting");
        Label(waiting, "Text", "UI_WAITING", {0, 0}, 0.38f, EdgeColor);
        return waiting;
    };

    auto& changer = screen.AddComponent<ChooseCharacterScreenChanger>();
    changer._mainMenuHandler = m;
    changer._startGameManager = start;
    changer._isHost = true;
    auto& back = TextButton(screen, "Back", "UI_BACK", {-4.4f, -3.1f}, {2.6f, 0.85f}, PaperColor);
    // Leaving goes through this component and not straight to the menu handler, since a lobby
    // exists by now. Escape calls the same OnClick, so both ways out do the same.
    auto& leave = back.GetGameObject().AddComponent<LobbyBackButton>();
    leave.mainMenuHandler = m;
    OnEscape(screen, [l = Handle<LobbyBackButton>(leave)] {
        if (auto* b = l.Get())
            b->OnClick();
    });
}


// The code typed without a keyboard (a gamepad, a touch screen): one key
// per letter and digit an invitation code can hold, and one to rub out.
void CodePad(GameObject& screen, UI::TextInputField& field)
{
    // 24 letters and 8 digits; I, O, 0 and 1 have no key. The 32 characters fill exactly four rows
    // of eight, which the place of the backspace key relies on.
    static constexpr std::string_view Characters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    constexpr int PerRow = 8;
    constexpr Vec2 KeySize{0.86f, 0.62f};
    auto& pad = screen.CreateChild("CodePad");
    pad.GetTransform().SetLocalPosition({0.0f, 0.95f});
    const Handle<UI::TextInputField> input(field);
    // Builds one key with its face, click area, pressed look and label. Capturing by reference is
    // fine here because the lambda is used only within this function; `press` is stored by the
    // subscription and must therefore own what it captures.
    const auto key = [&](const std::string& name, const std::string& shown, Vec2 at, std::function<void()> press) {
        auto& object = pad.CreateChild(name);
        object.GetTransform().SetLocalPosition(at);
        auto& face = object.AddComponent<Render::ShapeRenderer>();
        face.size = KeySize;
        face.sortingLayer = ScreenLayer;
        face.sortingOrder = 8;
        face.SetColor(PaperColor);
        face.outlineWidth = 0.04f;
        face.outlineColor = EdgeColor;
        Clickable(object, KeySize);
        object.AddComponent<PressLook>();
        object.AddComponent<PointerClickEvent>().onClick.SubscribeForever(std::move(press));
        auto& text = object.CreateChild("Label").AddComponent<Render::TextRenderer>();
        StyleText(text, 0.34f, Ink, KeySize);
        text.sortingOrder = 9;
        text.SetText(shown);
    };
    for (std::size_t i = 0; i < Characters.size(); ++i) {
        const std::string character(1, Characters[i]);
        // The column is the remainder and the row the whole quotient, so the division has to
        // happen on integers before the cast. "H" at index 7 lands at (3.5, 0), "J" at index 8
        // starts the next row at (-3.5, -0.75) and "9" at index 31 ends at (3.5, -2.25).
        const float column = static_cast<float>(static_cast<int>(i) % PerRow);
        const float row = static_cast<float>(static_cast<int>(i) / PerRow);
        key("Key" + character, character, {-3.5f + column * 1.0f, -row * 0.75f}, [input, character] {
            if (auto* f = input.Get()) {
                // The field is focused before the character goes in, so the pad can be used
                // without clicking the field first.
                f->Focus();
                f->Insert(character);
            }
        });
    }
    // Sits in the last row, one column to the right of "9". A fifth row of characters or a ninth
    // column would need a new place for it.
    key("Backspace", "\u232B", {4.5f, -2.25f}, [input] {
        if (auto* f = input.Get()) {
            f->Focus();
            f->Backspace();
        }
    });
}

// The guest's code entry. Typing, pasting and the pad all write to one field, and the Join button
// and submitting the field both end in the same handler, which reads the code from there.
void BuildJoinPrompt(GameObject& canvas, MainMenuHandler& menu)
{
    auto& screen = Screen(canvas, "joinGamePrompt");
    menu.joinGamePrompt = screen.GetHandle();
    const Handle<MainMenuHandler> m(menu);
    Paper(screen, {11.0f, 8.6f}, {0, 0});
    Label(screen, "Title", "UI_JOIN_PROMPT_TITLE", {0, 3.5f}, 0.6f, Ink);
    auto& fieldObject = screen.CreateChild("AccessCode");
    fieldObject.GetTransform().SetLocalPosition({-1.2f, 2.3f});
    auto& frame = fieldObject.AddComponent<Render::ShapeRenderer>();
    frame.size = {5.6f, 1.2f};
    frame.sortingLayer = ScreenLayer;
    frame.sortingOrder = 2;
    frame.SetColor(Render::kWhite);
    frame.outlineWidth = 0.06f;
    frame.outlineColor = EdgeColor;
    auto& text = fieldObject.CreateChild("Text").AddComponent<Render::TextRenderer>();
    StyleText(text, 0.7f, Ink, {5.4f, 1.2f});
    text.sortingOrder = 3;
    auto& field = fieldObject.AddComponent<UI::TextInputField>();
    field.textElement = text;
    // The six dashes of the placeholder are no limit: up to 16 characters fit in.
    field.characterLimit = 16;
    field.placeholder = "------";
    auto& target = fieldObject.AddComponent<Input::PointerTarget>();
    target.layer = Input::PointerLayer::Interface;
    target.sortingLayer = ScreenLayer;
    // Copies the frame's size, so the whole visible box reacts to a click; the frame must have its
    // size before this line.
    target.size = frame.size;
    auto& paste = IconButton(screen, "Paste", "menu/icon_copy", "UI_PASTE", {3.3f, 2.3f});
    paste._onClick.SubscribeForever([f = Handle<UI::TextInputField>(field)] {
        if (auto* input = f.Get())
            input->Paste();
    });
    CodePad(screen, field);
    auto& join = TextButton(screen, "Join", "UI_JOIN", {1.8f, -3.15f}, {3.4f, 0.95f}, Accent);
    auto& handler = join.GetGameObject().AddComponent<JoinButtonHandler>();
    handler.mainMenuHandler = m;
    handler.accessCodeInputField = field;
    // Submitting the field runs the button's own handler, so a code is treated the same whether it
    // is confirmed in the field or with the button.
    field.OnSubmit.SubscribeForever([h = Handle<JoinButtonHandler>(handler)] {
        if (auto* j = h.Get())
            j->OnClick();
    });
    auto& back = TextButton(screen, "Back", "UI_BACK", {-3.4f, -3.15f}, {2.6f, 0.85f}, PaperColor);
    // Goes back one page, to the guide, and not to the main menu. There is no LobbyBackButton
    // here, as the player has not joined anything yet.
    auto toCoop = [m] {
        if (auto* h = m.Get())
            h->GoToPlayCoop();
    };
    back.OnButtonClick.SubscribeForever(toCoop);
    OnEscape(screen, toCoop);
}

// The guest's waiting page after joining. It shows the host's name, watches for the host leaving,
// and leads on to the character choice through the changer, here with `_isHost` false.
void BuildJoinGame(GameObject& canvas, MainMenuHandler& menu, Matchmaker::StartGameManager& start)
{
    auto& screen = Screen(canvas, "joinGame");
    menu.joinGame = screen.GetHandle();
    const Handle<MainMenuHandler> m(menu);
    Paper(screen, {11.0f, 5.0f}, {0, 0});
    auto& label = Label(screen, "HostName", "UI_JOIN_WAITING", {0, 0.8f}, 0.45f, Ink);
    label.boxSize = {9.6f, 2.0f};
    // The label starts with the general waiting text; this component gets it in order to put the
    // host's name there.
    screen.AddComponent<ShowHostName>()._hostNameLabel = label;
    screen.AddComponent<DetectIfHostLeft>().mainMenuHandler = m;
    auto& changer = screen.AddComponent<ChooseCharacterScreenChanger>();
    changer._mainMenuHandler = m;
    changer._startGameManager = start;
    changer._isHost = false;
    auto& back = TextButton(screen, "Back", "UI_BACK", {0, -1.5f}, {2.6f, 0.85f}, PaperColor);
    auto& leave = back.GetGameObject().AddComponent<LobbyBackButton>();
    leave.mainMenuHandler = m;
    OnEscape(screen, [l = Handle<LobbyBackButton>(leave)] {
        if (auto* b = l.Get())
            b->OnClick();
    });
}

// Builds one player's badge and wires its parts into a PlayerCursor, which decides at run time
// what is shown. It is called once for the host and once for the guest, and nothing in here knows
// which of them is the local player, so both get the arrows, the own frame and the ready box.
PlayerCursor& Badge(GameObject& parent, const char* name, Vec2 position, Handle<Effects::SwipeEvents> swipes)
{
    auto& badge = parent.CreateChild(name);
    badge.GetTransform().SetLocalPosition(position);
    auto& card = badge.AddComponent<Render::ShapeRenderer>();
    card.size = {3.4f, 1.3f};
    card.sortingLayer = ScreenLayer;
    // The badge stacks by order within one layer: the card at 5, label and platform icon at 6, the
    // own frame and the ready box at 7, the tick at 8. A new part needs an order that fits between
    // them.
    card.sortingOrder = 5;
    card.SetColor(Ink);
    card.outlineWidth = 0.05f;
    card.outlineColor = Warm;
    auto& cursor = badge.AddComponent<PlayerCursor>();
    auto& label = badge.CreateChild("Label");
    label.GetTransform().SetLocalPosition({0.25f, 0.0f});
    auto& text = label.AddComponent<Render::TextRenderer>();
    StyleText(text, 0.36f, PaperColor, {2.4f, 0.6f});
    text.sortingOrder = 6;
    cursor._label = text;

    auto& platform = badge.CreateChild("Platform");
    platform.GetTransform().SetLocalPosition({-1.3f, 0.0f});
    auto& icon = platform.AddComponent<Render::SpriteRenderer>();
    icon.size = Vec2{0.5f, 0.5f};
    icon.sortingLayer = ScreenLayer;
    icon.sortingOrder = 6;
    auto& iconSwitch = platform.AddComponent<SpriteSwitch>();
    iconSwitch.SetSpriteRenderer(TargetRef<SpriteTarget>(MakeSpriteTarget(platform, icon)));
    // The order of the sprites carries meaning, as the switch is given no names: mouse first,
    // touch second.
    iconSwitch.SetSprites({"menu/icon_mouse", "menu/icon_touch"});
    cursor._platformSpriteSwitch = iconSwitch;

    // Own badge: a warm frame and the arrows; the partner's: a plain frame.
    auto& own = badge.CreateChild("Own", false);
    auto& frame = own.AddComponent<Render::ShapeRenderer>();
    frame.size = {3.6f, 1.5f};
    // Only the outline is drawn, since a filled frame with order 7 would cover the card, its label
    // and the icon. It is 0.2 larger than the card both ways and so stands out by 0.1 on each
    // side.
    frame.filled = false;
    frame.outlineWidth = 0.1f;
    frame.outlineColor = Warm;
    frame.sortingLayer = ScreenLayer;
    frame.sortingOrder = 7;
    // An empty object that only gives the switch something to select for the partner; the plain
    // frame seen then is the card's own outline.
    auto& other = badge.CreateChild("Other");
    auto& switcher = badge.AddComponent<ObjectActiveSwitch>();
    // The partner's look comes first and the own look second. The badge starts in the first state,
    // with `Own` created hidden, so swapping the two would contradict how they begin.
    switcher.SetObjects({other.GetHandle(), own.GetHandle()});
    cursor._ownerSwitch = switcher;

    // The arrows start hidden and share one parent, so the cursor can switch both at once. Their
    // centres at 2.2 lie outside the own frame, which ends at 1.8.
    auto& arrows = badge.CreateChild("Arrows", false);
    const Handle<PlayerCursor> c(cursor);
    auto& left = IconOnly(arrows, "Left", "menu/arrow_left", {-2.2f, 0}, 0.7f);
    left.onClick.SubscribeForever([c] {
        if (auto* p = c.Get())
            p->OnChooseLeft();
    });
    auto& right = IconOnly(arrows, "Right", "menu/arrow_right", {2.2f, 0}, 0.7f);
    right.onClick.SubscribeForever([c] {
        if (auto* p = c.Get())
            p->OnChooseRight();
    });
    cursor._arrowsParent = arrows.GetHandle();

    // The ready corner: on the partner's badge it shows when the partner is
    // ready; on the own badge it shows once a side is chosen, as a box to
    // tick (clicking it toggles ready) whose tick follows the own state.
    auto& ready = badge.CreateChild("Ready", false);
    ready.GetTransform().SetLocalPosition({1.45f, 0.55f});
    auto& box = ready.AddComponent<Render::ShapeRenderer>();
    box.shape = Render::ShapeKind::Ellipse;
    box.size = {0.6f, 0.6f};
    box.sortingLayer = ScreenLayer;
    box.sortingOrder = 7;
    box.SetColor(PaperColor);
    box.outlineWidth = 0.04f;
    box.outlineColor = Ink;
    auto& boxTarget = ready.AddComponent<Input::PointerTarget>();
    boxTarget.layer = Input::PointerLayer::Interface;
    boxTarget.sortingLayer = ScreenLayer;
    boxTarget.sortingOrder = 12;
    boxTarget.shape = Input::PointerTarget::Shape::Circle;
    // Half the ellipse's width of 0.6, so the clickable circle matches the drawn one.
    boxTarget.radius = 0.3f;
    ready.AddComponent<PointerClickEvent>().onClick.SubscribeForever([c] {
        if (auto* p = c.Get())
            p->ToggleReady();
    });
    auto& mark = ready.CreateChild("Mark");
    auto& tick = mark.AddComponent<Render::SpriteRenderer>();
    tick.SetSprite("menu/icon_ready");
    tick.size = Vec2{0.6f, 0.6f};
    tick.sortingLayer = ScreenLayer;
    tick.sortingOrder = 8;
    // Makes a sequence that does nothing but switch one object on or off. It hangs on the badge
    // and not on the object it switches, so hiding the ready corner does not take the sequence
    // that shows it again along.
    auto activate = [&](const char* effectName, GameObject& target, bool active) -> Effects::EffectSequence& {
        auto& sequence = badge.CreateChild(effectName).AddComponent<Effects::EffectSequence>();
        auto& set = sequence.Add<Effects::SetActiveEffect>();
        set.target = target.GetHandle();
        set.active = active;
        return sequence;
    };
    // Two separate states: the first pair shows or hides the whole corner, the second only the
    // tick inside it. That is how an own badge can show an empty box before the player is ready.
    cursor._showReadyFeedback = activate("ShowReady", ready, true);
    cursor._hideReadyFeedback = activate("HideReady", ready, false);
    cursor._setReadyFeedback = activate("SetReady", mark, true);
    cursor._setNotReadyFeedback = activate("SetNotReady", mark, false);
    cursor.swipeSource = swipes;
    return cursor;
}

// Builds the page where both players pick a side. The badges, markers and start controls are made
// first and then handed to the controller; swipes, arrows and the ready button act on the badges,
// and the start button on the StartGameManager.
void BuildChooseCharacter(GameObject& canvas, MainMenuHandler& menu, Matchmaker::StartGameManager& start)
{
    auto& screen = Screen(canvas, "chooseCharacter");
    menu.chooseCharacter = screen.GetHandle();
    const Handle<MainMenuHandler> m(menu);
    Label(screen, "Title", "UI_CHOOSE_TITLE", {0, 4.4f}, 0.7f, PaperColor);
    Label(screen, "Hint", "UI_CHOOSE_HINT", {0, 3.6f}, 0.34f, Warm).boxSize = {14.0f, 0.6f};

    // Swipes anywhere on the screen move the own badge.
    auto& swipeArea = screen.CreateChild("SwipeArea");
    auto& swipes = swipeArea.AddComponent<Effects::SwipeEvents>();
    swipes.detector.minDistance = 0.8f;
    auto& area = swipeArea.AddComponent<Input::PointerTarget>();
    area.layer = Input::PointerLayer::Interface;
    area.sortingLayer = ScreenLayer;
    // The area covers the whole view in the same layer as the buttons, so it must lie below them;
    // with a higher order it would swallow their clicks.
    area.sortingOrder = -1;
    area.size = {19.2f, 10.8f};
    swipeArea.AddComponent<SwipeFeeder>().swipes = swipes;

    auto& sides = screen.CreateChild("Sides");
    Portrait(sides, "AllySide", "menu/ally", {-5.2f, 0.6f}, 3.4f);
    Label(sides, "AllyName", "UI_ALLY", {-5.2f, -1.5f}, 0.5f, PaperColor);
    Portrait(sides, "OldDogSide", "menu/old_dog", {5.2f, 0.6f}, 3.4f);
    Label(sides, "OldDogName", "UI_OLD_DOG", {5.2f, -1.5f}, 0.5f, PaperColor);

    auto& markers = screen.CreateChild("Markers");
    auto& leftMarker = markers.CreateChild("CursorLeft");
    // The markers stand at x -5.2 and 5.2, straight below the two portraits, and tell the
    // controller where a badge belongs once a side is chosen. Moving a portrait means moving its
    // marker too.
    leftMarker.GetTransform().SetLocalPosition({-5.2f, -2.75f});
    auto& rightMarker = markers.CreateChild("CursorRight");
    rightMarker.GetTransform().SetLocalPosition({5.2f, -2.75f});

    auto& badges = screen.CreateChild("Badges");
    const Handle<Effects::SwipeEvents> swipeHandle(swipes);
    // Both badges begin in the middle, at x 0, between the sides, one above the other. They share
    // one swipe source.
    auto& host = Badge(badges, "HostCursor", {0, -1.0f}, swipeHandle);
    auto& guest = Badge(badges, "GuestCursor", {0, -2.8f}, swipeHandle);

    auto& controller = screen.AddComponent<ChooseCharacterController>();
    controller._mainMenuHandler = m;
    controller._hostCursor = host;
    controller._guestCursor = guest;
    controller._cursorLeft = leftMarker.GetHandle();
    controller._cursorRight = rightMarker.GetHandle();

    auto& ready = TextButton(screen, "ReadyButton", "UI_READY", {-2.0f, -4.3f}, {3.0f, 0.9f}, PaperColor);
    ready.OnButtonClick.SubscribeForever([h = Handle<PlayerCursor>(host), g = Handle<PlayerCursor>(guest)] {
        // Only the own badge sends.
        if (auto* p = h.Get())
            p->ToggleReady();
        if (auto* p = g.Get())
            p->ToggleReady();
    });
    auto& startButton = IconButton(screen, "StartButton", "menu/icon_start", "UI_START", {2.0f, -4.3f});
    startButton._onClick.SubscribeForever([s = Handle<Matchmaker::StartGameManager>(start)] {
        if (auto* manager = s.Get()) {
            // The result is only held to the end of the block: the click handler neither waits for
            // the start nor looks at its outcome.
            auto starting = manager->StartGame();
            (void)starting;
        }
    });
    controller._startGameButton = startButton;
    auto& waitingForHost = Label(screen, "WaitingForHost", "UI_WAITING_FOR_HOST", {3.6f, -4.3f}, 0.36f, Warm);
    waitingForHost.boxSize = {7.6f, 0.8f};
    // Hidden until the controller, which gets its handle next, has use for it. It lies in the same
    // row as the start button.
    waitingForHost.GetGameObject().SetActive(false);
    controller._waitingForHost = waitingForHost.GetGameObject().GetHandle();
    screen.AddComponent<DetectIfHostLeft>().mainMenuHandler = m;

    auto& levels = screen.CreateChild("ChooseLevelModal");
    MainMenu::BuildChooseLevelModal(levels);
    // The starting point is the host's choice: its button rides on the
    // start button, which only the host sees.
    auto& chooseLevel = IconOnly(startButton.GetGameObject(), "ChooseLevel", "menu/icon_menu", {2.0f, 0.0f}, 0.8f);
    // Holds the modal's object and looks up its handler at the time of the click. If either is
    // missing the click does nothing.
    chooseLevel.onClick.SubscribeForever([modal = Handle<GameObject>(levels)] {
        if (auto* m = modal.Get())
            if (auto* handler = m->GetComponent<MainMenu::ChooseLevelModalHandler>())
                handler->Open();
    });
    auto& indicator = screen.CreateChild("ChooseLevelIndicator");
    indicator.GetTransform().SetLocalPosition({7.0f, 4.4f});
    // The texts have to exist before the loop below can recolor them and move them to this
    // screen's layer, so the indicator is built first.
    MainMenu::BuildChooseLevelIndicator(indicator);
    // Light on this screen's night sky.
    for (auto* text : indicator.GetComponentsInChildren<Render::TextRenderer>(true)) {
        text->SetColor(Warm);
        text->sortingLayer = ScreenLayer;
    }
}

} // namespace

std::filesystem::path MainSceneSettings::DefaultLocalizationFolder()
{
    // The content folder is fixed when the program is compiled; callers with their translations
    // elsewhere set `localizationFolder` in the settings.
    return std::filesystem::path(BC_CONTENT_DIR) / "localization";
}

namespace {

// The localization manager lives for the whole run; the first menu makes it
// and loads the translations when the program has not done so.
void StartLocalization(Core::Scene& scene, const std::filesystem::path& folder)
{
    // One known key stands for the whole table: if it is there, the translations count as loaded
    // and are not read again. Problems while loading are logged as warnings and do not stop the
    // menu.
    if (!L10n::StringStore::Shared().HasKey("Main", "UI_MENU_TITLE")) {
        for (const std::string& problem : Localization::LoadLocalization(folder))
            Logger::Warn("Translations: " + problem);
    }
    // Checked apart from the strings, because the program may have loaded those without making a
    // manager. Together with KeepAlive this keeps a later visit to the menu from adding a second
    // one.
    if (Localization::LocalizationManager::Instance() == nullptr) {
        auto& manager = scene.CreateObject("LocalizationManager");
        manager.AddComponent<Localization::LocalizationManager>();
        manager.KeepAlive();
    }
}

} // namespace

// Assembles the whole menu in order of dependence: translations and services first, then the menu
// handler, the matchmaker and the start manager, and last the screens, which take handles to
// these. The screen builders fill in the handler's fields, so whatever reads those fields has to
// come after them.
void BuildMainScene(Core::Scene& scene, const MainSceneSettings& settings)
{
    StartLocalization(scene, settings.localizationFolder);
    MainMenu::BuildMenuServices(scene);
    auto& camera = scene.CreateObject("Main Camera").AddComponent<Render::CameraComponent>();
    camera.backgroundColor = Ink;

    auto& cursor = scene.CreateObject("CursorController");
    cursor.AddComponent<CursorController>().UseStandardShapes();
    cursor.KeepAlive();

    auto& handlerObject = scene.CreateObject("MainMenuHandler");
    auto& menu = handlerObject.AddComponent<MainMenuHandler>();
    BuildBackdrop(scene, menu);

    auto& matchmaker = scene.CreateObject("MatchmakerManager").AddComponent<Matchmaker::MatchmakerManager>();
    // An empty list means "not set" and leaves the component's own endpoints in place.
    if (!settings.matchmakerEndpoints.empty())
        matchmaker.ProductionMatchmakerEndpoints = settings.matchmakerEndpoints;
    matchmaker.ensureLocalServer = settings.ensureLocalServer;
    matchmaker._mainMenuHandler = [m = Handle<MainMenuHandler>(menu)] {
        if (auto* h = m.Get())
            h->GoToMainMenu();
    };

    // Created inactive. The handler gets the object itself, along with the list of screens on
    // which it is wanted, set after the screens are built.
    auto& startObject = scene.CreateObject("StartGame", false);
    auto& start = startObject.AddComponent<Matchmaker::StartGameManager>();
    if (!settings.supportContactAddress.empty())
        start.supportContactAddress = settings.supportContactAddress;
    // Runs after the address has been set, so the caller's function has the last word on the
    // manager's settings. It is optional and skipped when empty.
    if (settings.configureStartGame)
        settings.configureStartGame(start);
    menu.startGameManager = startObject.GetHandle();

    auto& canvas = scene.CreateObject("Canvas");
    BuildWelcome(canvas, menu);
    BuildMain(canvas, menu);
    BuildOptionsAndMore(canvas, menu);
    BuildPlayCoop(canvas, menu);
    BuildCreateGame(canvas, menu, start);
    BuildJoinPrompt(canvas, menu);
    BuildJoinGame(canvas, menu, start);
    BuildChooseCharacter(canvas, menu, start);
    // These handles are copied, so the three screens must have been built by now; earlier the list
    // would hold empty handles. The page for typing a code is not among them.
    menu.startGameManagerEnabled = {menu.createGame, menu.joinGame, menu.chooseCharacter};

    auto& fade = scene.CreateObject("FadeOverlay", false);
    fade.AddComponent<Render::FadeOverlay>().sortingLayer = FadeLayer;
    menu.fadeOverlay = fade.GetHandle();
}

void RegisterMainScene(Core::SceneManager& scenes, MainSceneSettings settings)
{
    // The builder owns its settings, as it can be run long after this function has returned. They
    // are passed on as constant, so each build of the scene starts from the same values.
    scenes.Register(MainSceneName, [settings = std::move(settings)](Core::Scene& scene) { BuildMainScene(scene, settings); });
}

} // namespace Brindlecove::Content
