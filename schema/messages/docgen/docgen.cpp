// SPDX-License-Identifier: MIT
// Prints docs/messages.md: every game-room and lobby message as the
// descriptors declare it, with the ranges the shipped level data gives.
#include "schema/level1_data/puzzle_data.hpp"
#include "schema/messages/level_bounds.hpp"
#include "schema/messages/lobby_messages.hpp"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <span>
#include <sstream>
#include <string>

namespace {

namespace M = Brindlecove::Schema::Messages;
using Brindlecove::Schema::Data::PuzzleData;

std::string Number(double value)
{
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) return std::to_string(static_cast<long long>(value));
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string Bound(const M::Bound& bound, const PuzzleData& data)
{
    const std::string value = Number(M::Resolve(bound, data));
    if (!bound.FromData()) return value;
    return std::string(bound.negated ? "-(" : "") + "`" + std::string(M::DataSourceText(bound.source)) + "`" +
           (bound.negated ? ")" : "") + " (shipped " + value + ")";
}

std::string Quoted(std::span<const std::string> names)
{
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += ", ";
        out += "\"" + name + "\"";
    }
    return out;
}

std::string_view TypeName(M::MemberType type)
{
    switch (type) {
    case M::MemberType::Int: return "int";
    case M::MemberType::Float: return "float";
    case M::MemberType::Bool: return "bool";
    case M::MemberType::Text: return "text";
    case M::MemberType::Enum: return "enum";
    case M::MemberType::DecimalText: return "decimal-text";
    }
    return "";
}

// "true: Ally, false: OldDog" for a room-bound member.
std::string Rooms(const M::MemberInfo& m, const PuzzleData& data)
{
    std::string out;
    for (const auto& [value, room] : M::RoomsOf(m, data)) {
        if (!out.empty()) out += ", ";
        out += value + ": " + room;
    }
    return out;
}

std::string Values(const M::MemberInfo& m, const PuzzleData& data);

std::string Accepts(const M::MemberInfo& m, const PuzzleData& data)
{
    std::string text = Values(m, data);
    if (m.rooms != M::DataSource::None) {
        text += "; room-bound: only the detective whose room holds it (`" + std::string(M::DataSourceText(m.rooms)) +
                "`, shipped " + Rooms(m, data) + ")";
    }
    return text;
}

std::string Values(const M::MemberInfo& m, const PuzzleData& data)
{
    switch (m.type) {
    case M::MemberType::Int:
    case M::MemberType::Float:
    case M::MemberType::DecimalText: return Bound(m.min, data) + " .. " + Bound(m.max, data);
    case M::MemberType::Bool:
        return m.side == M::Side::TrueMeansAlly ? "side flag: must be true when the sender is Ally, false for OldDog"
                                                : "true or false";
    case M::MemberType::Text: return "at most " + Bound(m.maxLength, data) + " bytes";
    case M::MemberType::Enum: {
        const auto names = M::EnumNames(m, data);
        std::string text = "one of " + Quoted(names);
        if (m.namesSource != M::DataSource::None) {
            text = "one of `" + std::string(M::DataSourceText(m.namesSource)) + "` (shipped " + Quoted(names) + ")";
        }
        return text;
    }
    }
    return "";
}

std::string_view Sender(const M::MessageDescriptor& d, bool lobby)
{
    if (d.flags.development) return "development servers only (`BRINDLECOVE_ALLOW_ANY_ROOM_ID=1`); elsewhere `unknown_name`";
    if (d.flags.hostOnly) return "the lobby's host only; from the guest `not_allowed`";
    return lobby ? "any member" : "any seated detective";
}

void Message(std::ostream& out, const M::MessageDescriptor& d, const PuzzleData& data, bool lobby)
{
    out << "### " << d.name << "\n\n" << d.description << "\n\n";
    out << "- Sent by: " << Sender(d, lobby) << ".\n";
    std::string side;
    for (const M::MemberInfo& m : d.members) {
        if (m.side == M::Side::TrueMeansAlly) side = std::string(m.key);
    }
    if (!lobby) {
        out << "- Side flag: "
            << (side.empty() ? std::string("none")
                             : "`" + side + "`, true when the sender is Ally, false when OldDog")
            << ".\n";
        for (const M::MemberInfo& m : d.members) {
            if (m.rooms != M::DataSource::None) {
                out << "- Room-bound: `" << m.key << "` names what stands in one detective's room; from the other "
                    << "`foreign_side`.\n";
            }
        }
    }
    if (d.members.empty()) {
        out << "- Payload: none (nil or an empty map; any member is ignored).\n\n";
        return;
    }
    out << "\n| Member | Type | Accepted values |\n|---|---|---|\n";
    for (const M::MemberInfo& m : d.members) {
        out << "| `" << m.key << "`" << (m.optional ? " (optional)" : "") << " | "
            << (m.display ? std::string_view("display-text") : TypeName(m.type)) << " | "
            << Accepts(m, data) << " |\n";
    }
    out << "\n";
}

void Messages(std::ostream& out, std::span<const M::MessageDescriptor> list, const PuzzleData& data, bool lobby)
{
    for (const M::MessageDescriptor& d : list) Message(out, d, data, lobby);
}

constexpr std::string_view Introduction = R"(# Game-room and lobby messages

Written at build time by `schema/messages/docgen` from the message
descriptors in `schema/messages/` and the shipped `content/level1/puzzles.json`;
the test `docs_messages_current` fails while this copy differs. Do not edit it
by hand.

A message is the client's Message frame (kind 6, [protocol.md](protocol.md)):
a name and a payload, a MessagePack map from member names to values. The room
type ("game" or "lobby") decides which names it accepts; the server sends no
named message back to the client in either room: what a message does shows
in the next state patch ([state-encoding.md](state-encoding.md)).

## Member types

| Type | On the wire | Accepted |
|---|---|---|
| int | a MessagePack int of any width | an integer inside the range, both ends included |
| float | float 32 or 64, or an int | inside the range, both ends included (a NaN or an infinity does not even decode: the transport closes with 4400) |
| bool | bool | true or false |
| text | str | valid UTF-8 (no overlong forms, surrogates or points past U+10FFFF) without control characters (C0 U+0000-U+001F, U+007F and C1 U+0080-U+009F), at most the given bytes |
| display-text | str | a text the partner's screen shows: as text, and without direction overrides and isolates (U+202A-U+202E, U+2066-U+2069) or zero-width characters (U+200B-U+200D, U+2060, U+FEFF) |
| enum | str | exactly one of the names, byte for byte (at most 64 bytes) |
| decimal-text | str | at most 12 bytes: an optional "-" and decimal digits in their one plain form ("-1", "7"; not "007", "-0", "+1", " 1", "1.0" or ""), whose value lies inside the range |

Enum names are listed in order: where the state keeps such a value as a
number, the number is the name's position in this list, from 0.

Every member listed is required unless marked optional. Members a message
does not list are ignored, never applied. Members are checked in the order
listed and the first one that fails decides the refusal.

## Side flags

The server knows each client's detective from its entry in `players` (the
"character" option of its join). A side flag must name the sender's own
side: true when the sender is Ally, false when it is OldDog; the other value
is refused (`foreign_side`). Rules act for the sender's detective whatever
the flag says: Ally's fields end in 1 or A, OldDog's in 2 or B. Messages
without a flag act for the sender's own side too.

## Display texts

A name is shown on the partner's screen, so it must read as it is: besides
the control characters every text refuses, a display text refuses the
direction overrides and isolates (U+202A-U+202E, U+2066-U+2069), which would
turn the text after them around, and the zero-width characters (U+200B-U+200D,
U+2060, U+FEFF), which would let one name pass for another. The join option
"name" of both rooms is a display text: a join with such a name is refused
with 4008 ([server.md](server.md)). A message member of type display-text
is refused as `bad_payload`.

## Room-bound members

Some things stand in one detective's room: a goal of the pipes, an arrow slot
of the cat-and-mouse board, an arm of the final device. A room-bound member
names such a thing, and the level data says whose room holds each of its
values; the server accepts the message only from that detective and refuses
it from the other (`foreign_side`), whatever side the message claims.
`isGoalA` names the water's colour, not a side, so it is no side flag; the
goal it names still stands in one room.

## Who may send

- Game room: any client with a seat and a detective. A message from a client
  without a detective (no players entry) is refused as `not_allowed`, unless
  one of its members fails first.
- Lobby: any member; the host-only messages from the guest are refused
  (`not_allowed`) after their members passed.
- Development-only messages exist only on a server started with
  `BRINDLECOVE_ALLOW_ANY_ROOM_ID=1`; elsewhere their name is unknown.

## What a refusal looks like to the sender

- Nothing comes back: no Error frame, no named message, no patch. The state
  is unchanged and the connection stays open. The server logs the refusal
  (`message.refused`, with the reason and a detail such as `member "change"
  is out of range`) and counts it in `brindlecove_messages_refused_total`
  under its reason: `unknown_name` (a name the room does not accept),
  `bad_payload` (a member missing, of another type, not finite, out of range,
  too long, not clean UTF-8 text, not one of its names), `foreign_side` (a
  side flag naming the other side, or a room-bound member naming what stands in
  the partner's room), `not_allowed` (no detective, or a
  host-only message from the guest).
- A flood of refusals closes the socket: the refusal that takes one client
  over 50 in one room (the 51st) closes it with a close frame carrying code
  4005 and the reason "too many refused messages", without an Error frame.
  The room then treats it as a consented leave: the seat and the client's
  entry are gone (the count with them), and the client does not reconnect on
  a 4000-4999 close.
- Six game-room messages pass the checks and may then be refused by the
  state: adding a platform when the board already holds
  `waterPhysics.maxPlatforms` platforms (detail "no room for another
  platform") and the three platform moves for an unknown platform (detail
  `member "index" names no platform`), as `bad_payload`; a cat-and-mouse
  arrow moved while the level runs (`not_allowed`) or onto a tile another
  arrow holds (`bad_payload`); a cat-and-mouse level that is not the one
  after the current one or lies past `catMouse.levelCount` (`not_allowed`).
  They count towards the 50 but never close the socket themselves; the next
  refusal over the limit does.
- Independent of these, the transport refuses messages above its rate
  (60 per second, bursts of 120) with Error 4429 and closes a client that
  keeps on with Error 4429 and close 4429 ([protocol.md](protocol.md), Bounds
  and abuse).
)";

} // namespace

int main()
{
    const PuzzleData& data = Brindlecove::Schema::Data::DefaultPuzzleData();
    std::ostringstream out;
    out << Introduction;
    out << "\n## Game room (\"game\")\n\n";
    Messages(out, M::GameDescriptors, data, false);
    out << "## Lobby (\"lobby\")\n\n";
    Messages(out, M::LobbyDescriptors, data, true);
    std::string text = out.str();
    while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n') text.pop_back();
    std::cout << text;
    return std::cout ? 0 : 1;
}
