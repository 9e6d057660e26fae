// SPDX-License-Identifier: MIT
#include "game/menu/modals/close_alerts.hpp"

#include <array>

namespace Brindlecove::UI {

namespace {

// Codes 0 and 1 are not close codes: the general text and the unreachable one.
constexpr int GeneralCode = 0;
constexpr int UnreachableCode = 1;
// Named because both the table and RoomGoneAlertText use it, so the two cannot drift apart.
constexpr int RoomGoneCode = 4212;

// Each row holds the code, the lobby text, the game text, then the lobby key and the game key. The
// last two rows must stay the general one and the unreachable one, in that order, so a new close
// code goes above them and the array size grows with it. LocalizeModalText finds a key by
// comparing the whole English text, so texts that are equal should carry the same key.
constexpr std::array<CloseAlert, 21> Table{{
    {4000, "The lobby was closed on the server", "The game was closed on the server", "UI_ALERT_CLOSED_LOBBY_DISPOSED",
     "UI_ALERT_CLOSED_GAME_DISPOSED"},
    {4001, "The server was restarted for maintenance", "The server was restarted for maintenance",
     "UI_ALERT_CLOSED_SHUTDOWN", "UI_ALERT_CLOSED_SHUTDOWN"},
    {4002, "The server ended the connection after a leave", "The server ended the connection after a leave",
     "UI_ALERT_CLOSED_LEAVE_ANSWERED", "UI_ALERT_CLOSED_LEAVE_ANSWERED"},
    {4005, "The server refused too many messages from this game and closed the connection",
     "The server refused too many messages from this game and closed the connection", "UI_ALERT_CLOSED_REFUSED",
     "UI_ALERT_CLOSED_REFUSED"},
    {4007, "This server was not expecting this game", "This server was not expecting this game",
     "UI_ALERT_CLOSED_NOT_ALLOCATED", "UI_ALERT_CLOSED_NOT_ALLOCATED"},
    {4008, "The server refused this game's settings. An update may be needed",
     "The server refused this game's settings. An update may be needed", "UI_ALERT_CLOSED_BAD_OPTIONS",
     "UI_ALERT_CLOSED_BAD_OPTIONS"},
    {RoomGoneCode, "The lobby no longer exists on the server", "The game no longer exists on the server",
     "UI_ALERT_CLOSED_LOBBY_GONE", "UI_ALERT_CLOSED_GAME_GONE"},
    {4213, "The server refused to let this game join", "The server refused to let this game join",
     "UI_ALERT_CLOSED_JOIN_REFUSED", "UI_ALERT_CLOSED_JOIN_REFUSED"},
    {4214, "The server does not host this kind of game", "The server does not host this kind of game",
     "UI_ALERT_CLOSED_UNKNOWN_TYPE", "UI_ALERT_CLOSED_UNKNOWN_TYPE"},
    {4215, "A game with this code is already open on the server", "A game with this code is already open on the server",
     "UI_ALERT_CLOSED_ID_TAKEN", "UI_ALERT_CLOSED_ID_TAKEN"},
    {4216, "The server refused this invitation code", "The server refused this invitation code",
     "UI_ALERT_CLOSED_INVALID_ID", "UI_ALERT_CLOSED_INVALID_ID"},
    {4217, "This lobby already has two players", "This game already has two players", "UI_ALERT_CLOSED_LOBBY_FULL",
     "UI_ALERT_CLOSED_GAME_FULL"},
    {4218, "The server is full, please try again later", "The server is full, please try again later",
     "UI_ALERT_CLOSED_SERVER_FULL", "UI_ALERT_CLOSED_SERVER_FULL"},
    {4400, "The connection was closed: a message could not be read",
     "The connection was closed: a message could not be read", "UI_ALERT_CLOSED_MALFORMED", "UI_ALERT_CLOSED_MALFORMED"},
    {4401, "The connection was closed: a message came at the wrong time",
     "The connection was closed: a message came at the wrong time", "UI_ALERT_CLOSED_PROTOCOL",
     "UI_ALERT_CLOSED_PROTOCOL"},
    {4408, "The server closed the connection: joining took too long",
     "The server closed the connection: joining took too long", "UI_ALERT_CLOSED_JOIN_TIMEOUT",
     "UI_ALERT_CLOSED_JOIN_TIMEOUT"},
    {4409, "This lobby was opened on another connection", "This game was opened on another connection",
     "UI_ALERT_CLOSED_LOBBY_REPLACED", "UI_ALERT_CLOSED_GAME_REPLACED"},
    {4429, "Too many messages were sent: the server closed the connection",
     "Too many messages were sent: the server closed the connection", "UI_ALERT_CLOSED_RATE_LIMITED",
     "UI_ALERT_CLOSED_RATE_LIMITED"},
    {4500, "The server met an error in this lobby", "The server met an error in this game",
     "UI_ALERT_CLOSED_LOBBY_FAILED", "UI_ALERT_CLOSED_GAME_FAILED"},
    {GeneralCode, "The server closed the connection", "The server closed the connection", "UI_ALERT_CLOSED_GENERAL",
     "UI_ALERT_CLOSED_GENERAL"},
    {UnreachableCode, "The server cannot be reached", "The server cannot be reached", "UI_ALERT_SERVER_UNREACHABLE",
     "UI_ALERT_SERVER_UNREACHABLE"},
}};

// Scans from the top and returns the first row with this code. No caller has to handle a miss:
// 4003 has no row, so it gets the general row, Table[19] of 21. The reference points into the
// constant table and stays valid for the whole run.
const CloseAlert& Find(int code) noexcept
{
    for (const CloseAlert& alert : Table)
        if (alert.code == code)
            return alert;
    // Guards the fallback's fixed position at compile time: a row added after the general one
    // would shift it away from the second-to-last place and stop the build here.
    static_assert(Table[Table.size() - 2].code == GeneralCode);
    return Table[Table.size() - 2];
}

// Only the wording depends on the room. The views point at string literals, so callers may keep
// them.
std::string_view Pick(const CloseAlert& alert, ClosedRoom room) noexcept
{
    return room == ClosedRoom::Lobby ? alert.lobbyText : alert.gameText;
}

} // namespace

// Code 1 is turned into 0 before the lookup, since Find(1) would return the unreachable row for a
// connection that did exist. For example, 4217 with Lobby gives "This lobby already has two
// players", while 1 and 4003 both give "The server closed the connection".
std::string_view CloseAlertText(int code, ClosedRoom room) noexcept
{
    // Not close codes of ours: the table's own rows for them are no answer.
    if (code == UnreachableCode)
        code = GeneralCode;
    return Pick(Find(code), room);
}

// Calls Find directly because CloseAlertText would turn this code into the general one.
std::string_view UnreachableAlertText(ClosedRoom room) noexcept { return Pick(Find(UnreachableCode), room); }

// Gives the same text as CloseAlertText(4212, room), as both read the same row.
std::string_view RoomGoneAlertText(ClosedRoom room) noexcept { return Pick(Find(RoomGoneCode), room); }

// Includes the general and unreachable rows, so LocalizeModalText can translate those too.
std::span<const CloseAlert> CloseAlerts() noexcept { return Table; }

} // namespace Brindlecove::UI
