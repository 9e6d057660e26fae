// SPDX-License-Identifier: MIT
#pragma once

#include <charconv>
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Brindlecove::L10n {

// Composite formatting: "{0}", "{1}", … take the values by index; "{0,5}"
// pads to width 5 on the left ("{0,-5}" on the right); a ":format" part is
// accepted and ignored (values arrive already as text); "{{" and "}}" are
// literal braces. A placeholder whose index has no value, or that does not
// parse, stays in the text as it stands: translations are content, and a
// mistake in one must show on screen rather than break the game.
[[nodiscard]] std::string FormatComposite(std::string_view format, std::span<const std::string> values);

// Text form of one formatting value.
inline std::string ToText(std::string_view text) { return std::string(text); }
inline std::string ToText(const std::string& text) { return text; }
inline std::string ToText(const char* text) { return text ? text : ""; }
template <class T>
  requires std::is_arithmetic_v<T> && (!std::same_as<T, bool>) && (!std::same_as<T, char>)
std::string ToText(T value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}
inline std::string ToText(bool value) { return value ? "True" : "False"; }
inline std::string ToText(char value) { return std::string(1, value); }

template <class... Args>
[[nodiscard]] std::string Format(std::string_view format, const Args&... values) {
  const std::vector<std::string> texts{ToText(values)...};
  return FormatComposite(format, texts);
}

}  // namespace Brindlecove::L10n
