// SPDX-License-Identifier: MIT
#include "game/services/command_line_arguments.hpp"

#include "engine/platform/platform.hpp"

namespace Brindlecove {
namespace {

// Turns the process's arguments into a table of dashed keys and their values, and looks single
// keys up in it. Get(name) parses the arguments again on each call; to read several keys, parse
// once and use the overload taking a table.
bool IsKey(const std::string& argument) { return !argument.empty() && argument.front() == '-'; }

} // namespace

CommandLineArguments::Table CommandLineArguments::Parse(const std::vector<std::string>& arguments) {
    Table table;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (!IsKey(arguments[i])) continue;
        const std::string& key = arguments[i];
        std::string value;
        // The ++i consumes the value. A value with a leading dash is taken as a key: "-x", "-5"
        // gives two keys with empty values.
        if (i + 1 < arguments.size() && !IsKey(arguments[i + 1])) value = arguments[++i];
        table.try_emplace(key, std::move(value));
    }
    return table;
}

CommandLineArguments::Table CommandLineArguments::GetCommandLineArguments() {
    return Parse(Platform::CommandLineArguments());
}

std::optional<std::string> CommandLineArguments::Get(std::string_view name) {
    return Get(GetCommandLineArguments(), name);
}

std::optional<std::string> CommandLineArguments::Get(const Table& table, std::string_view name) {
    // Get("port") looks for "-port"; an argument written "--port" is found with Get("-port").
    auto it = table.find("-" + std::string(name));
    if (it == table.end()) return std::nullopt;
    return it->second;
}

} // namespace Brindlecove
