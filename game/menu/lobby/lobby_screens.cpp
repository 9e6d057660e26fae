// SPDX-License-Identifier: MIT
#include "game/menu/lobby/lobby_screens.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/core/game_object.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/menu/main_menu/main_menu_handler.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/menu/ui/text_input_field.hpp"
#include "game/network/matchmaking_error.hpp"
#include "game/services/localization/localization_manager.hpp"
#include "game/services/logger.hpp"
#include "rooms/client/client.hpp"
#include "schema/lobby_state.hpp"

namespace Brindlecove {

using Matchmaker::MatchmakerManager;
using UI::ModalManager;

namespace {

// Runs the lobby part of the menu: buttons that create, join and leave a lobby, and screens that
// show its code, its guests and its host. Each button keeps its coroutine in _running and ignores
// clicks until that one is done; the coroutine shows a loading modal, awaits the matchmaker and
// then switches the menu's screen. The screens built on LobbyListener redraw from the state handed
// to them or from CurrentState, and DetectIfHostLeft uses the same state to send a guest back.
bool Running(const Core::Task<>& task) { return task.IsValid() && !task.IsDone(); }

constexpr const char* LocalServerGoneAlert =
    "The local server on this computer stopped when the game that ran it was closed, and no new one could be "
    "started. Please restart the game";

// Takes the menu as a handle and resolves it only after the await, because the menu may be gone by
// the time the lobby exists; then no screen is opened. A missing matchmaker is thrown inside the
// try, so it ends in the same alert and log as a failed request.
Core::Task<> RunCreateLobby(Core::Handle<MainMenuHandler> menu)
{
    ModalManager::Loading("Creating game...");
    try {
        MatchmakerManager* matchmaker = MatchmakerManager::Instance();
        if (matchmaker == nullptr)
            throw std::runtime_error("no lobby client in this scene");
        co_await matchmaker->CreateLobby(Detective::OldDog);
        ModalManager::CloseLoading(false);
        if (auto* m = menu.Get())
            m->GoToCreateGame();
    } catch (const Matchmaker::LocalServerUnavailable& error) {
        ModalManager::Alert(LocalServerGoneAlert);
        Logger::Exception("Failed creating lobby", error, ExceptionSeverity::Warn);
    } catch (const std::exception& error) {
        ModalManager::Alert("An unknown error occurred when creating a game, please try again. If the problem "
                            "persists, don't hesitate to contact us");
        Logger::Exception("Failed creating lobby", error, ExceptionSeverity::Error);
    }
}

Core::Task<> RunJoinLobby(Core::Handle<MainMenuHandler> menu, std::string code)
{
    ModalManager::Loading("Joining game...");
    try {
        MatchmakerManager* matchmaker = MatchmakerManager::Instance();
        if (matchmaker == nullptr)
            throw std::runtime_error("no lobby client in this scene");
        co_await matchmaker->JoinLobby(code);
        ModalManager::CloseLoading(false);
        if (auto* m = menu.Get())
            m->GoToJoinGame();
    } catch (const Matchmaker::LocalServerUnavailable& error) {
        ModalManager::Alert(LocalServerGoneAlert);
        Logger::Exception("Unknown error occurred while joining lobby", error, ExceptionSeverity::Warn);
    } catch (const Network::MatchmakingError& error) {
        // Handlers are tried from the top, so the specific types have to stay above
        // std::exception. A code that matches no room is an ordinary typing mistake: the player is
        // told, and nothing is logged.
        if (error.Code() == Network::MatchmakingError::RoomNotFound) {
            ModalManager::Alert("The game for the selected Invitation Code was not found. Please check the code and "
                                "try again");
        } else {
            ModalManager::Alert("An unknown error occurred when joining the game, please try again. If the problem "
                                "persists, please contact us");
            Logger::Exception("Unknown error occurred while joining lobby", error, ExceptionSeverity::Error);
        }
    } catch (const std::exception& error) {
        ModalManager::Alert("An unknown error occurred when joining the game, please try again. If the problem "
                            "persists, please contact us");
        Logger::Exception("Unknown error occurred while joining lobby", error, ExceptionSeverity::Error);
    }
}

// A failed leave is only logged: the way back to the co-op screen is taken in every case, so the
// player is not stuck on a lobby screen. Outside a lobby the request and its loading modal are
// skipped.
Core::Task<> RunLeaveLobby(Core::Handle<MainMenuHandler> menu)
{
    if (MatchmakerManager::IsInLobby()) {
        ModalManager::Loading("Leaving lobby...");
        try {
            co_await MatchmakerManager::Leave();
        } catch (const std::exception& error) {
            Logger::Exception("Failed leaving lobby", error, ExceptionSeverity::Error);
        }
    }
    if (auto* m = menu.Get())
        m->GoToPlayCoop();
    ModalManager::CloseLoading(false);
}

// A guest "Ann" who arrives gives "<color=#5DD844>Ann</color> joined."; the colour depends only on
// isHost.
std::string RowText(const std::string& name, bool joined, bool isHost)
{
    const std::string_view color = isHost ? JoiningPlayers::HostColor : JoiningPlayers::GuestColor;
    return "<color=" + std::string(color) + ">" + name + "</color> " + (joined ? "joined" : "left") + ".";
}

} // namespace

std::string SanitizeAccessCode(std::string_view text)
{
    std::string code;
    for (char c : text) {
        // isalnum and toupper are undefined for negative values, and a plain char above 127 can be
        // negative.
        const auto u = static_cast<unsigned char>(c);
        // ASCII only: isalnum under another locale would let accented letters through.
        if (u < 0x80 && std::isalnum(u) != 0)
            code.push_back(static_cast<char>(std::toupper(u)));
    }
    return code;
}

void CreateLobbyButtonHandler::OnClick()
{
    // A second click while the first request runs would open a second lobby.
    if (Running(_running))
        return;
    _running = RunCreateLobby(mainMenuHandler);
}

void JoinButtonHandler::OnClick()
{
    // While a join is running, a click neither reads the field again nor starts another request.
    if (Running(_running))
        return;
    const auto* field = accessCodeInputField.Get();
    // A missing field counts as empty text and fails the length check below. The check sees the
    // cleaned code: "ab-c12" becomes "ABC12", five characters, and is refused without asking the
    // server.
    _accessCode = Sanitize(field ? std::string_view(field->Text()) : std::string_view{});
    if (_accessCode.size() != AccessCodeLength) {
        ModalManager::Alert("Invitation Code must have exactly 6 characters");
        return;
    }
    _running = RunJoinLobby(mainMenuHandler, _accessCode);
}

void InvitationCode::OnEnable()
{
    if (!MatchmakerManager::IsInLobby())
        return;
    try {
        Rooms::Room* lobby = MatchmakerManager::Lobby();
        auto* text = label.Get();
        // Either missing part leaves through the catch below, so the log says which one it was and
        // the label keeps its text. The room is tested first when both are missing.
        if (lobby == nullptr || text == nullptr)
            throw std::runtime_error(lobby == nullptr ? "no lobby room" : "no label to show the code on");
        text->SetText(lobby->RoomId());
    } catch (const std::exception& error) {
        Logger::Exception("Failed retrieving Room Id", error, ExceptionSeverity::Error);
    }
}

// Leaves out children already marked for destruction, so counting and layout go by what will
// remain. The waiting indicator is a child of the container too, so it takes a place in the layout
// and counts towards MaxRows.
std::vector<Core::GameObject*> JoiningPlayers::Rows() const
{
    std::vector<Core::GameObject*> rows;
    for (const auto& child : GetGameObject().Children())
        if (!child->IsPendingDestroy())
            rows.push_back(child.get());
    return rows;
}

void JoiningPlayers::OnLobbyActivated(Schema::LobbyState& state)
{
    // Emptying the record makes the state pass below report each guest already present as newly
    // joined, which rebuilds the list cleared here.
    _connectedPlayers.clear();
    // Forgets the old indicator, destroyed below with the other children, so that the state pass
    // can make a new one.
    _waitingObject.Reset();
    for (Core::GameObject* child : Rows())
        child->Destroy();
    // The lobby's first state usually arrived before this screen opened: read
    // it now, or the host would see no waiting indicator until the next change.
    OnLobbyStateChange(state);
}

void JoiningPlayers::AddRow(const std::string& name, bool joined, bool isHost)
{
    if (!_playerRowTemplate)
        return;
    Core::GameObject& row = _playerRowTemplate(GetGameObject());
    if (auto* text = row.GetComponentInChildren<Render::TextRenderer>(true))
        text->SetText(RowText(name, joined, isHost));
    // Counted with the new row in place: a sixth entry exceeds MaxRows (5), the oldest is
    // destroyed, and Layout then places the remaining five.
    auto rows = Rows();
    if (rows.size() > MaxRows)
        rows.front()->Destroy();
    Layout();
}

void JoiningPlayers::Layout()
{
    // With a rowSpacing of 0.6 the rows land at y = 0, -0.6, -1.2 and so on, oldest on top.
    float y = 0.0f;
    for (Core::GameObject* row : Rows()) {
        row->GetTransform().SetLocalPosition({0.0f, y});
        y -= rowSpacing;
    }
}

// Compares the state with _connectedPlayers, the guests already reported, so a state that repeats
// the same players adds no rows. Departures are handled first, then arrivals, then the waiting
// indicator.
void JoiningPlayers::OnLobbyStateChange(Schema::LobbyState& state)
{
    auto& players = state.players();
    // Collected before anything is erased, since erasing an entry during the loop would invalidate
    // the iterator standing on it.
    std::vector<std::string> gone;
    for (const auto& [sessionId, name] : _connectedPlayers)
        if (players.Find(sessionId) == nullptr)
            gone.push_back(sessionId);
    // Someone who left is no longer in the state, so the name comes from _connectedPlayers; the
    // entries may be erased only after these rows are made.
    for (const std::string& sessionId : gone)
        AddRow(_connectedPlayers[sessionId], false, sessionId == _hostSessionId);
    for (const std::string& sessionId : gone)
        _connectedPlayers.erase(sessionId);

    for (auto [key, member] : players) {
        // This id has to equal the map key, because departures are found by looking it up as a
        // key. One that differed would be reported as left and joined again on every change.
        const std::string sessionId = member.sessionId().value_or(key);
        // The host gets no joined row and is not recorded as a guest. A lobby holding only the
        // host therefore leaves _connectedPlayers empty and brings up the waiting indicator.
        if (member.host()) {
            _hostSessionId = sessionId;
        } else if (!_connectedPlayers.contains(sessionId)) {
            _connectedPlayers[sessionId] = member.name().value_or("");
            AddRow(_connectedPlayers[sessionId], true, sessionId == _hostSessionId);
        }
    }

    if (_connectedPlayers.empty()) {
        // The handle check keeps repeated states from stacking up several indicators.
        if (!_waitingObject.IsValid() && _waitingTemplate)
            _waitingObject = _waitingTemplate(GetGameObject()).GetHandle();
    } else if (auto* waiting = _waitingObject.Get()) {
        waiting->Destroy();
        _waitingObject.Reset();
    }
    Layout();
}

void ShowHostName::Awake()
{
    if (auto* localization = Localization::LocalizationManager::instance())
        _languageChanged = localization->OnLanguageChanged().Subscribe([this] { UpdateHostNameLabel(); });
    // The label's binding hands every translation here, so a language change
    // never shows the bare "{0}": the host's name goes in at once.
    if (auto* label = _hostNameLabel.Get())
        if (auto* translated = label->GetGameObject().GetComponent<L10n::LocalizedText>()) {
            _template = translated->Text();
            // The setter is held by the label's component, which may outlive this screen, so it
            // captures a handle and not `this`.
            translated->SetTextSetter([self = Core::Handle<ShowHostName>(this)](const std::string& text) {
                ShowHostName* screen = self.Get();
                if (screen == nullptr)
                    return;
                screen->_template = text;
                // The plain translation goes in first, so the label still changes language when
                // there is no lobby or no host to fill in.
                if (auto* shown = screen->_hostNameLabel.Get())
                    shown->SetText(text);
                screen->UpdateHostNameLabel();
            });
        }
}

void ShowHostName::OnDestroy() { _languageChanged.Unsubscribe(); }

void ShowHostName::OnLobbyActivated(Schema::LobbyState&)
{
    UpdateHostNameLabel();
    // The label's own translation binding wakes after this component (its
    // object is a child) and puts the "{0}" text back: fill it in again then.
    StartSequence(UpdateNextFrame());
}

Core::Sequence ShowHostName::UpdateNextFrame()
{
    co_await Core::WaitFrames{1};
    UpdateHostNameLabel();
}
void ShowHostName::OnLobbyStateChange(Schema::LobbyState&) { UpdateHostNameLabel(); }
void ShowHostName::OnLobbyReconnect(Schema::LobbyState&) { UpdateHostNameLabel(); }

void ShowHostName::UpdateHostNameLabel()
{
    auto* label = _hostNameLabel.Get();
    auto* state = CurrentState();
    if (label == nullptr || state == nullptr)
        return;
    for (auto [key, member] : state->players()) {
        if (!member.host())
            continue;
        // The template is preferred because the label's own text loses its "{0}" with the first
        // replacement and could not take a different name later.
        std::string text = _template.empty() ? label->GetText() : _template;
        const std::string name = member.name().value_or("");
        // The search resumes behind the inserted name: in "{0} hosts" with "Ann" it finds 0 and
        // goes on from 3. Starting over from 0 would never end for a name that itself contains
        // "{0}".
        for (std::size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + name.size()))
            text.replace(at, 3, name);
        label->SetText(text);
        return;
    }
}

void DetectIfHostLeft::OnLobbyStateChange(Schema::LobbyState& state)
{
    // Once the game has started, a missing host no longer sends the guest back.
    if (state.gameStarted())
        return;
    // One player flagged as host is enough to stay; an empty player list counts as the host having
    // left.
    for (auto [key, member] : state.players())
        if (member.host())
            return;
    // The screen is switched before the alert opens, because a closing modal brings back the last
    // opened screen, which is then the co-op one.
    if (auto* menu = mainMenuHandler.Get())
        menu->GoToPlayCoop();
    ModalManager::Alert("Host left the game");
}

void LobbyBackButton::OnClick()
{
    if (Running(_running))
        return;
    _running = RunLeaveLobby(mainMenuHandler);
}

} // namespace Brindlecove
