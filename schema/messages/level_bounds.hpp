// SPDX-License-Identifier: MIT
#pragma once

#include "schema/level1_data/puzzle_data.hpp"
#include "schema/messages/message.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Schema::Messages {

// Where a level-data bound comes from, in content/level1/puzzles.json terms
// ("catMouse.arrowCount - 1").
[[nodiscard]] std::string_view DataSourceText(DataSource source) noexcept;
// The bound's value with this level's data.
[[nodiscard]] double Resolve(const Bound& bound, const Data::PuzzleData& data) noexcept;
// An Enum member's names: its fixed table or its level-data list.
[[nodiscard]] std::vector<std::string> EnumNames(const MemberInfo& member, const Data::PuzzleData& data);

} // namespace Brindlecove::Schema::Messages
