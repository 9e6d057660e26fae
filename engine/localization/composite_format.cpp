// SPDX-License-Identifier: MIT
#include "engine/localization/composite_format.hpp"

#include <cstdlib>

namespace Brindlecove::L10n {
namespace {

// Widths beyond this are a typo, not a layout: they would allocate wildly.
constexpr long kMaxAlignment = 256;

// Accepts one decimal number with an optional minus sign and spaces around it. Trailing text such
// as "5x" or a number too big for long fails, because from_chars must consume everything without
// error.
bool ParseInt(std::string_view text, long& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// One pass from left to right, and inserted values are not scanned again, so braces inside a value
// come out as they are. "{{{0}}}" with the value "x" gives "{x}".
std::string FormatComposite(std::string_view format, std::span<const std::string> values) {
  std::string out;
  out.reserve(format.size());
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
      out.push_back('}');
      i += 2;
      continue;
    }
    if (c != '{') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out.push_back('{');
      i += 2;
      continue;
    }
    const std::size_t close = format.find('}', i + 1);
    if (close == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    const std::string_view item = format.substr(i + 1, close - i - 1);
    // The format part is cut off first, so a comma inside it is not taken for an alignment:
    // "{0:N,2}" leaves just "0".
    std::string_view head = item.substr(0, item.find(':'));
    long alignment = 0;
    bool ok = true;
    if (const auto comma = head.find(','); comma != std::string_view::npos) {
      ok = ParseInt(head.substr(comma + 1), alignment) && std::labs(alignment) <= kMaxAlignment;
      head = head.substr(0, comma);
    }
    long index = -1;
    ok = ok && ParseInt(head, index) && index >= 0 && static_cast<std::size_t>(index) < values.size();
    if (!ok) {
      out.append(format.substr(i, close - i + 1));
    } else {
      const std::string& value = values[static_cast<std::size_t>(index)];
      const std::size_t width = static_cast<std::size_t>(std::labs(alignment));
      // Width is measured in bytes of the string. "{0,5}" with "42" gets three spaces in front; a
      // value as wide or wider is kept whole.
      const std::size_t pad = value.size() < width ? width - value.size() : 0;
      if (alignment > 0) out.append(pad, ' ');
      out.append(value);
      if (alignment < 0) out.append(pad, ' ');
    }
    i = close + 1;
  }
  return out;
}

}  // namespace Brindlecove::L10n
