// SPDX-License-Identifier: MIT
#pragma once

#include "schema/level1_data/puzzle_data.hpp"
#include "schema/messages/message.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Brindlecove::Schema::Messages {

// Where a level-data bound comes from, in content/level1/puzzles.json terms
// ("catMouse.arrowCount - 1").
[[nodiscard]] std::string_view DataSourceText(DataSource source) noexcept;
// The bound's value with this level's data.
[[nodiscard]] double Resolve(const Bound& bound, const Data::PuzzleData& data) noexcept;
// An Enum member's names: its fixed table or its level-data list.
[[nodiscard]] std::vector<std::string> EnumNames(const MemberInfo& member, const Data::PuzzleData& data);
// A room-bound member's values, each as the text the member travels as
// ("true", "2", "Circle"), with the detective whose room holds it ("Ally" or
// "OldDog"); empty for a member that is not room-bound.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> RoomsOf(const MemberInfo& member,
                                                                       const Data::PuzzleData& data);

} // namespace Brindlecove::Schema::Messages
