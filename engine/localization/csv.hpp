// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::L10n {

using CsvRows = std::vector<std::vector<std::string>>;

// Comma-separated rows as spreadsheets write them: fields may be quoted,
// quotes inside are doubled, quoted fields may hold commas and line breaks,
// lines end in LF or CRLF, a UTF-8 byte-order mark is skipped. Empty lines
// are dropped. An unterminated quote gives nullopt and the line in *error.
[[nodiscard]] std::optional<CsvRows> ParseCsv(std::string_view text, std::string* error = nullptr);

}  // namespace Brindlecove::L10n
