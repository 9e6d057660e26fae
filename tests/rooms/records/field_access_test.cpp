// SPDX-License-Identifier: MIT
// Accessors name a field by its storage member; the number on the wire is the
// member's position in Fields(), whatever order the members are declared in.

#include "rooms/records/record_of_impl.hpp"
#include "rooms/records/sync_tree.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace Brindlecove::Rooms::Testing {

// Two fields of one type, declared in the opposite order to their listing:
// an accessor that went by declaration order, or a swapped position, would
// read and write the other one and still compile.
class Swapped final : public RootOf<Swapped> {
    friend RecordOf<Swapped>;
    static constexpr auto Fields() {
        return std::tuple{
            Field{"second", &Swapped::_second, &Swapped::secondChange},
            Field{"first", &Swapped::_first, &Swapped::firstChange},
            Field{"seen", &Swapped::_seen, &Swapped::seenChange},
        };
    }
    std::int8_t _first = 0;
    std::int8_t _second = 0;
    bool _seen = false;

public:
    [[nodiscard]] std::int8_t first() const noexcept { return Get<&Swapped::_first>(); }
    [[nodiscard]] std::int8_t second() const noexcept { return Get<&Swapped::_second>(); }
    UnsubscribeAction OnFirstChange(ChangeHandler<std::int8_t> h, bool immediate = true) {
        return Subscribe<&Swapped::_first>(std::move(h), immediate);
    }
    FieldEvent<std::int8_t> firstChange;
    FieldEvent<std::int8_t> secondChange;
    FieldEvent<bool> seenChange;
    void SetFirst(std::int8_t v) { Set<&Swapped::_first>(v); }
    void SetSecond(std::int8_t v) { Set<&Swapped::_second>(v); }

    // {first, second, seen}
    static constexpr std::array<std::size_t, 3> Numbers() noexcept {
        return {FieldNumber<&Swapped::_first>(), FieldNumber<&Swapped::_second>(), FieldNumber<&Swapped::_seen>()};
    }
};

} // namespace Brindlecove::Rooms::Testing

template class Brindlecove::Rooms::RecordOf<Brindlecove::Rooms::Testing::Swapped>;

namespace Brindlecove::Rooms::Testing {
namespace {

// Resolved while compiling: the listing decides, not the declaration.
static_assert(Swapped::Numbers() == std::array<std::size_t, 3>{1, 0, 2});

TEST(FieldAccess, AccessorsFollowTheListingOnTheWire) {
    Swapped server;
    (void)server.EncodeChanges();
    Swapped client;
    std::vector<std::pair<int, int>> calls;
    auto handle = client.OnFirstChange([&](std::int8_t now, std::int8_t before) { calls.emplace_back(now, before); });

    server.SetFirst(5);
    const std::vector<std::uint8_t> patch = server.EncodeChanges();
    // Record 0 (the root), field 1 set, int8 5: "first" is listed second.
    EXPECT_EQ(patch, (std::vector<std::uint8_t>{0x00, 0x01, 0x05}));
    ASSERT_TRUE(client.ApplyPatch(patch)) << client.LastError();
    EXPECT_EQ(client.first(), 5);
    EXPECT_EQ(client.second(), 0);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{5, 0}}));

    server.SetSecond(-3);
    EXPECT_EQ(server.EncodeChanges(), (std::vector<std::uint8_t>{0x00, 0x00, 0xFD}));

    const ClassInfo& info = server.Info();
    ASSERT_EQ(info.names.size(), 3u);
    EXPECT_EQ(info.names[Swapped::Numbers()[0]], "first");
    EXPECT_EQ(info.names[Swapped::Numbers()[1]], "second");
}

TEST(FieldAccess, ForEachFieldVisitsInNumberOrderWithTheFreshValues) {
    Swapped fresh;
    std::vector<std::pair<std::size_t, std::string_view>> seen;
    Swapped::ForEachField([&](auto number, std::string_view name, auto storage) {
        seen.emplace_back(decltype(number)::value, name);
        EXPECT_TRUE(Detail::IsDefault(fresh.*storage)) << name;
    });
    EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, std::string_view>>{{0, "second"}, {1, "first"}, {2, "seen"}}));
}

} // namespace
} // namespace Brindlecove::Rooms::Testing
