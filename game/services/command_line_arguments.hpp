// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove {

// Reads "-key value" pairs from the process's arguments (desktop builds).
class CommandLineArguments {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    // Arguments starting with "-" are keys (kept with their dash); a following
    // argument not starting with "-" is the key's value, else the value is
    // empty; the first value of a repeated key wins.
    [[nodiscard]] static Table Parse(const std::vector<std::string>& arguments);
    // Parse() of the process's arguments.
    [[nodiscard]] static Table GetCommandLineArguments();
    // The value stored under "-" + name, or none.
    [[nodiscard]] static std::optional<std::string> Get(std::string_view name);
    [[nodiscard]] static std::optional<std::string> Get(const Table& table, std::string_view name);
};

} // namespace Brindlecove
