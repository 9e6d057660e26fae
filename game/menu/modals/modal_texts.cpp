// SPDX-License-Identifier: MIT
#include "game/menu/modals/modal_texts.hpp"

#include <array>
#include <utility>

#include "engine/localization/string_store.hpp"
#include "game/menu/modals/close_alerts.hpp"

namespace Brindlecove::UI {

namespace {

// Translates modal messages that the rest of the game passes around as plain English, using the
// English text itself as the lookup key. LocalizeModalText tries the last-run message, this table,
// the close alerts and then the numbered connection message. A step counts only if the store has
// its key; otherwise the English text is returned as it came. Rewording a message therefore means
// changing it here as well, or it will no longer be translated.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> Keys{{
    {"OK", "UI_OK"},
    {"Cancel", "UI_MODAL_CANCEL"},
    {"Creating game...", "UI_MODAL_CREATING_GAME"},
    {"Joining game...", "UI_MODAL_JOINING_GAME"},
    {"Leaving lobby...", "UI_MODAL_LEAVING_LOBBY"},
    {"Switching characters", "UI_MODAL_SWITCHING_CHARACTERS"},
    {"Connecting to the server", "UI_MODAL_CONNECTING_SERVER"},
    {"Connecting to the game server...", "UI_MODAL_CONNECTING_GAME_SERVER"},
    {"Connection lost, reconnecting...", "UI_MODAL_CONNECTION_LOST"},
    {"Reconnection failed, returning to main menu", "UI_ALERT_RECONNECTION_FAILED"},
    {"Failed getting a server allocation", "UI_ALERT_ALLOCATION_FAILED"},
    {"Invitation Code must have exactly 6 characters", "UI_ALERT_CODE_LENGTH"},
    {"The game for the selected Invitation Code was not found. Please check the code and try again",
     "UI_ALERT_CODE_NOT_FOUND"},
    {"An unknown error occurred when joining the game, please try again. If the problem persists, please contact us",
     "UI_ALERT_JOIN_FAILED"},
    {"An unknown error occurred when creating a game, please try again. If the problem persists, don't hesitate to "
     "contact us",
     "UI_ALERT_CREATE_FAILED"},
    {"Host left the game", "UI_ALERT_HOST_LEFT"},
    {"The local server on this computer stopped when the game that ran it was closed, and no new one could be "
     "started. Please restart the game",
     "UI_ALERT_LOCAL_SERVER_GONE"},
    {"Other player left the lobby.", "UI_ALERT_OTHER_LEFT"},
    {"Other player left, returning to main menu", "UI_ALERT_PARTNER_LEFT_LEVEL"},
    {"An error occurred while switching characters, please try again", "UI_ALERT_SWITCH_FAILED"},
    {"Failed unlocking achievement", "UI_ALERT_ACHIEVEMENT_FAILED"},
    {"Connecting to the server, using method ", "UI_MODAL_CONNECTING_SERVER_METHOD"},
}};

// Both builds the message and recognises it later, so the two always agree. The log file's name
// follows directly after the final space.
constexpr std::string_view LastRunEnded =
    "The last run ended unexpectedly. If you report it, please attach its log: ";

} // namespace

std::string LastRunEndedAlert(std::string_view logFile) { return std::string(LastRunEnded) + std::string(logFile); }

std::string LocalizeModalText(std::string_view text) { return LocalizeModalText(text, L10n::StringStore::Shared()); }

std::string LocalizeModalText(std::string_view text, const L10n::StringStore& store)
{
    // Compared by prefix because the file name varies; what follows the prefix is handed to the
    // translation.
    if (text.starts_with(LastRunEnded) && store.HasKey("Main", "UI_ALERT_LAST_RUN_ENDED"))
        return store.Format("Main", "UI_ALERT_LAST_RUN_ENDED", std::string(text.substr(LastRunEnded.size())));
    for (const auto& [english, key] : Keys) {
        // Compares the whole text, so "Connecting to the server" does not catch the longer
        // messages that begin with it.
        if (text == english && store.HasKey("Main", key))
            return store.GetText("Main", key);
    }
    for (const CloseAlert& alert : CloseAlerts()) {
        // Both wordings are tried because the caller passes only the text, not the room it was
        // about.
        for (const auto& [english, key] : {std::pair{alert.lobbyText, alert.lobbyKey}, std::pair{alert.gameText, alert.gameKey}})
            if (text == english && store.HasKey("Main", key))
                return store.GetText("Main", std::string(key));
    }
    // "Connecting to the server, using method 2 of 3": the numbers go into the translation.
    constexpr std::string_view method = "Connecting to the server, using method ";
    if (text.starts_with(method) && store.HasKey("Main", "UI_MODAL_CONNECTING_SERVER_METHOD")) {
        const std::string_view rest = text.substr(method.size());
        const auto of = rest.find(" of ");
        // For "2 of 3", `of` is 1: the part before it is "2" and the part from 1 + 4, past " of ",
        // is "3". Without " of " the text stays English.
        if (of != std::string_view::npos)
            return store.Format("Main", "UI_MODAL_CONNECTING_SERVER_METHOD", std::string(rest.substr(0, of)),
                                std::string(rest.substr(of + 4)));
    }
    // Unknown texts pass through unchanged, so a new message still shows before it has a key.
    return std::string(text);
}

} // namespace Brindlecove::UI
