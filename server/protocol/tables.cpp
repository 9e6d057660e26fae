// SPDX-License-Identifier: MIT
#include "server/protocol/tables.hpp"

#include "schema/messages/level_bounds.hpp"
#include "schema/messages/lobby_messages.hpp"

#include <string>
#include <vector>

namespace Brindlecove::Server {

namespace {

namespace M = Schema::Messages;

// Turns a schema member into the form MessageTable checks. Limits that depend on the level are
// resolved to plain numbers here, so Check needs no puzzle data.
MemberDefinition Definition(const M::MemberInfo& info, const Rules::PuzzleData& d)
{
    MemberDefinition m;
    m.key = std::string(info.key);
    m.optional = info.optional;
    m.display = info.display;
    m.side = info.side == M::Side::TrueMeansAlly ? SideFlag::TrueMeansAlly : SideFlag::None;
    m.min = M::Resolve(info.min, d);
    m.max = M::Resolve(info.max, d);
    m.maxLength = static_cast<std::size_t>(M::Resolve(info.maxLength, d));
    // The map holds only whether the room is Ally's: any other room name becomes false. A value
    // listed twice keeps its last room.
    for (auto& [value, room] : M::RoomsOf(info, d)) m.roomIsAlly.insert_or_assign(std::move(value), room == "Ally");
    switch (info.type) {
    case M::MemberType::Int: m.kind = MemberKind::Int; break;
    case M::MemberType::Float: m.kind = MemberKind::Float; break;
    case M::MemberType::Bool: m.kind = MemberKind::Bool; break;
    case M::MemberType::Text: m.kind = MemberKind::Text; break;
    // An enum travels as text, so it becomes Text with a list of allowed names, still under the
    // maxLength resolved above.
    case M::MemberType::Enum:
        m.kind = MemberKind::Text;
        m.allowed = M::EnumNames(info, d);
        break;
    case M::MemberType::DecimalText: m.kind = MemberKind::DecimalText; break;
    }
    return m;
}

template <std::size_t N>
MessageTable TableOf(const std::array<M::MessageDescriptor, N>& descriptors, const Rules::PuzzleData& d,
                     bool development)
{
    MessageTable t;
    for (const M::MessageDescriptor& descriptor : descriptors) {
        // Left out of the table altogether, so Check answers UnknownName as for a message that
        // does not exist.
        if (descriptor.flags.development && !development) continue;
        MessageDefinition definition{std::string(descriptor.name), {}};
        for (const M::MemberInfo& member : descriptor.members) definition.members.push_back(Definition(member, d));
        t.Add(std::move(definition));
    }
    return t;
}

} // namespace

// The ranges are copied out of d, so a table fits the data it was built from; other level data
// needs a new table.
MessageTable GameMessageTable(const Rules::PuzzleData& d, bool development)
{
    return TableOf(M::GameDescriptors, d, development);
}

MessageTable LobbyMessageTable()
{
    // Lobby members name no level data.
    return TableOf(M::LobbyDescriptors, Rules::DefaultPuzzleData(), false);
}

} // namespace Brindlecove::Server
