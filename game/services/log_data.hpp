// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Brindlecove {

// A value handed to the Logger as data: a text, a number, a flag, nothing,
// a list, or a record of named values kept in the order given:
//   Logger::Warn("Lobby error", LogData::Record({{"code", 4212}, {"message", text}}), false);
class LogData {
public:
    using Field = std::pair<std::string, LogData>;
    using Fields = std::vector<Field>;
    using List = std::vector<LogData>;

    LogData() noexcept = default; // nothing (null)
    LogData(std::nullptr_t) noexcept {}
    LogData(bool value) : _value(value) {}
    LogData(const char* text) : _value(std::string(text ? text : "")) {}
    LogData(std::string text) : _value(std::move(text)) {}
    LogData(std::string_view text) : _value(std::string(text)) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    LogData(T value) : _value(static_cast<std::int64_t>(value)) {}
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    LogData(T value) : _value(static_cast<double>(value)) {}

    [[nodiscard]] static LogData Record(std::initializer_list<Field> fields) { return LogData(RecordValue{Fields(fields)}); }
    [[nodiscard]] static LogData Record(Fields fields) { return LogData(RecordValue{std::move(fields)}); }
    [[nodiscard]] static LogData MakeList(List items) { return LogData(ListValue{std::move(items)}); }

    // The own text form: a record is "{ name = value, other = value }",
    // a list "[a, b]", a text as it stands, nothing as the empty text.
    [[nodiscard]] std::string ToText() const;
    // Compact JSON (texts escaped). Throws the serialiser's error for texts
    // that are not valid UTF-8.
    [[nodiscard]] std::string ToJson() const;

    struct RecordValue {
        Fields fields;
    };
    struct ListValue {
        List items;
    };
    using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, RecordValue, ListValue>;
    [[nodiscard]] const Value& Get() const noexcept { return _value; }

private:
    explicit LogData(RecordValue record) : _value(std::move(record)) {}
    explicit LogData(ListValue list) : _value(std::move(list)) {}
    Value _value;
};

} // namespace Brindlecove
