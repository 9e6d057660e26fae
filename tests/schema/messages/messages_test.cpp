// SPDX-License-Identifier: MIT
#include "schema/messages/level_bounds.hpp"
#include "schema/messages/lobby_messages.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Brindlecove::Schema::Messages {
namespace {

using Rooms::Payload;

// A value of each member that a server would accept, so that every message
// can make the round trip.
template <class M, class T>
void Fill(M& message, const Member<M, T>& member)
{
    // The chain is settled at compile time, because each assignment compiles only for its own
    // member type.
    if constexpr (std::is_same_v<T, int>) {
        message.*(member.field) = 1;
    } else if constexpr (std::is_same_v<T, std::optional<int>>) {
        // An optional member is filled too: left absent it would not be sent, and the payload
        // would hold fewer entries than the message has members.
        message.*(member.field) = 2;
    } else if constexpr (std::is_same_v<T, double>) {
        // 0.5 is exact in binary floating point, so comparing encodings needs no tolerance.
        message.*(member.field) = 0.5;
    } else if constexpr (std::is_same_v<T, bool>) {
        message.*(member.field) = true;
    } else {
        // A member with a fixed list of names has to carry one of them, so the first is taken.
        message.*(member.field) = member.info.names.empty() ? std::string_view("7") : member.info.names[0];
    }
}

// A value for each member, so that every message makes the round trip.
template <class M>
M Sample()
{
    M message{};
    // Members() returns a tuple. apply unpacks it, and the comma fold calls Fill once per member,
    // in order.
    std::apply([&](const auto&... m) { (Fill(message, m), ...); }, M::Members());
    return message;
}

// The list object only carries types. M is deduced from it and passed to check explicitly, since
// check has no parameter to deduce it from.
template <class... M>
void ForEach(MessageList<M...>, const auto& check)
{
    (check.template operator()<M>(), ...);
}

TEST(Messages, EveryMessageDecodesWhatItEncodes)
{
    auto check = []<class M>() {
        SCOPED_TRACE(std::string(M::Name));
        const Payload payload = Encode(Sample<M>());
        EXPECT_EQ(payload.Size(), MemberInfosOf<M>.size());
        const auto decoded = Decode<M>(payload);
        // A failed ASSERT leaves this call of the lambda, not the test, so the remaining messages
        // are still checked.
        ASSERT_TRUE(decoded);
        // Encoding the decoded message again shows a member lost or altered by Decode without
        // comparing the message structs themselves.
        EXPECT_EQ(Encode(*decoded), payload);
    };
    ForEach(GameMessages{}, check);
    ForEach(LobbyMessages{}, check);
}

TEST(Messages, TheSenderFillsEverySideFlagAndNothingElse)
{
    for (const bool ally : {true, false}) {
        // The flag is set to the opposite of the sender's side, so a value passed through
        // unchanged fails: with ally true the message says false and the payload must say true.
        const Payload p = Encode(SetUVLightHolding{.holding = true, .isPlayer1 = !ally}, ally);
        EXPECT_EQ(p.GetBool("isPlayer1"), ally);
        EXPECT_EQ(p.GetBool("holding"), true) << "a plain bool keeps its value";
    }
    EXPECT_EQ(Encode(SetUVLightHolding{.isPlayer1 = true}).GetBool("isPlayer1"), true) << "no sender: as set";
}

TEST(Messages, DecodeRefusesAMissingOrMistypedMemberButNotAMissingOptionalOne)
{
    EXPECT_FALSE(Decode<MoveBrick>(Payload()));
    EXPECT_FALSE(Decode<MoveBrick>(Payload().Set("id", "1")));
    EXPECT_FALSE(Decode<SetCraneDirection>(Payload().Set("axisX", 1.0)));
    // Optional covers absence alone. A retry that is present but a bool instead of an int still
    // refuses the message.
    EXPECT_FALSE(Decode<GetAllocation>(Payload().Set("retry", true)));
    const auto noRetry = Decode<GetAllocation>(Payload());
    ASSERT_TRUE(noRetry);
    EXPECT_FALSE(noRetry->retry);
    EXPECT_EQ(Encode(*noRetry), Payload()) << "an absent optional member is not sent";
    // Floats accept integers, as the server's table does.
    EXPECT_EQ(Decode<SetCraneDirection>(Payload().Set("axisX", 1).Set("axisY", 0))->axisX, 1.0);
}

TEST(Messages, NamesAreUniquePerRoomAndEachMessageHasOneSideFlagAtMost)
{
    for (const auto& list : {std::span<const MessageDescriptor>(GameDescriptors),
                             std::span<const MessageDescriptor>(LobbyDescriptors)}) {
        // A new set for each list, so the game and the lobby may share a message name.
        std::set<std::string_view> names;
        for (const MessageDescriptor& d : list) {
            EXPECT_TRUE(names.insert(d.name).second) << d.name;
            EXPECT_FALSE(d.description.empty()) << d.name;
            int sides = 0;
            std::set<std::string_view> keys;
            for (const MemberInfo& m : d.members) {
                // The comparison adds 0 or 1, which makes sides the number of flags that depend on
                // the sender.
                sides += m.side == Side::TrueMeansAlly;
                EXPECT_TRUE(keys.insert(m.key).second) << d.name << "." << m.key;
            }
            EXPECT_LE(sides, 1) << d.name;
        }
    }
    for (const MessageDescriptor& d : LobbyDescriptors) {
        for (const MemberInfo& m : d.members) EXPECT_EQ(m.side, Side::None) << "the lobby has no detectives yet";
    }
}

TEST(Messages, LevelDataBoundsResolveWithTheShippedFile)
{
    const auto& d = Data::DefaultPuzzleData();
    for (const MessageDescriptor& descriptor : GameDescriptors) {
        for (const MemberInfo& m : descriptor.members) {
            SCOPED_TRACE(std::string(descriptor.name) + "." + std::string(m.key));
            if (m.min.FromData() || m.max.FromData()) {
                EXPECT_FALSE(DataSourceText(m.min.FromData() ? m.min.source : m.max.source).empty());
                // Equal bounds pass, because a range such as 2 to 2 still accepts one value.
                EXPECT_LE(Resolve(m.min, d), Resolve(m.max, d)) << "an empty range refuses every value";
            }
            if (m.type == MemberType::Enum) {
                EXPECT_FALSE(EnumNames(m, d).empty());
            }
        }
    }
    EXPECT_EQ(Resolve(MinusData(DataSource::WalkieTalkieMaxChange), d), -d.walkieTalkie.maxChange);
    // The size becomes a double before 1 is taken off: three bricks give 2, and an empty list
    // would give -1 instead of wrapping round.
    EXPECT_EQ(Resolve(Data(DataSource::SliderLastBrick), d), static_cast<double>(d.slider.bricks.size()) - 1);
    EXPECT_EQ(EnumNames(std::get<1>(SetPortal::Members()).info, d), d.pipesAndValves.colors);
}

} // namespace
} // namespace Brindlecove::Schema::Messages
