// SPDX-License-Identifier: MIT
#include "engine/localization/csv.hpp"

namespace Brindlecove::L10n {

// Splits CSV text into rows in one pass over the characters, with a quoted and an unquoted state.
// Outside quotes, commas and line feeds close fields and rows through endField and endRow; inside
// them they are plain text. The row being built joins the result only when it closes, and an open
// quote at the end discards everything.
std::optional<CsvRows> ParseCsv(std::string_view text, std::string* error) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  CsvRows rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  bool fieldStarted = false;
  std::size_t line = 1;
  std::size_t quoteLine = 0;

  auto endField = [&] {
    row.push_back(std::move(field));
    field.clear();
    fieldStarted = false;
  };
  auto endRow = [&] {
    endField();
    const bool blank = row.size() == 1 && row.front().empty();
    if (!blank) rows.push_back(std::move(row));
    row.clear();
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field.push_back('"');
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        // A CRLF inside quotes is stored as a single LF; a lone CR is kept.
        if (c != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') field.push_back(c);
      }
      continue;
    }
    switch (c) {
      case '"':
        if (!fieldStarted && field.empty()) {
          quoted = true;
          quoteLine = line;
        } else {
          field.push_back(c);  // a stray quote inside an unquoted field is text
        }
        fieldStarted = true;
        break;
      case ',':
        endField();
        break;
      case '\r':
        break;
      case '\n':
        endRow();
        ++line;
        break;
      default:
        field.push_back(c);
        fieldStarted = true;
    }
  }
  if (quoted) {
    if (error) *error = "unterminated quoted field starting on line " + std::to_string(quoteLine);
    return std::nullopt;
  }
  // Closes a last line that has no line break. For "a," the field is empty but the row is not, so
  // the result is "a" and an empty field.
  if (!field.empty() || fieldStarted || !row.empty()) endRow();
  return rows;
}

}  // namespace Brindlecove::L10n
