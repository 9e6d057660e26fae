// SPDX-License-Identifier: MIT
#include "game/services/log_data.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

namespace Brindlecove {
namespace {

// Renders a LogData value in two forms, each by visiting the variant it holds and recursing
// through records and lists. ToText concatenates the plain form directly and uses NumberText for
// doubles. ToJson first copies the whole tree into an ordered_json through ToJsonValue, then dumps
// that in one go.
std::string NumberText(double v) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    // Without a precision, to_chars writes the shortest text that reads back as the same double:
    // 0.1 gives "0.1", where std::to_string would give "0.100000". The latter serves only if the
    // buffer is too small.
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(v);
}

nlohmann::ordered_json ToJsonValue(const LogData& data) {
    struct Visitor {
        nlohmann::ordered_json operator()(std::monostate) const { return nullptr; }
        nlohmann::ordered_json operator()(bool v) const { return v; }
        nlohmann::ordered_json operator()(std::int64_t v) const { return v; }
        // JSON has no NaN or infinity; the serialiser writes both as null, while ToText spells
        // them out.
        nlohmann::ordered_json operator()(double v) const { return v; }
        nlohmann::ordered_json operator()(const std::string& v) const { return v; }
        nlohmann::ordered_json operator()(const LogData::RecordValue& r) const {
            nlohmann::ordered_json out = nlohmann::ordered_json::object();
            // A repeated name keeps its first place but takes the last value, so a = 1, a = 2
            // becomes {"a":2}. ToText prints both fields.
            for (const auto& [name, value] : r.fields) out[name] = ToJsonValue(value);
            return out;
        }
        nlohmann::ordered_json operator()(const LogData::ListValue& l) const {
            // Starting from an explicit array makes an empty list come out as [] and not as null.
            nlohmann::ordered_json out = nlohmann::ordered_json::array();
            for (const auto& item : l.items) out.push_back(ToJsonValue(item));
            return out;
        }
    };
    return std::visit(Visitor{}, data.Get());
}

} // namespace

std::string LogData::ToText() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const { return NumberText(v); }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const RecordValue& r) const {
            if (r.fields.empty()) return "{ }";
            std::string out = "{ ";
            for (std::size_t i = 0; i < r.fields.size(); ++i) {
                if (i > 0) out += ", ";
                out += r.fields[i].first;
                out += " = ";
                out += r.fields[i].second.ToText();
            }
            return out + " }";
        }
        std::string operator()(const ListValue& l) const {
            std::string out = "[";
            for (std::size_t i = 0; i < l.items.size(); ++i) {
                if (i > 0) out += ", ";
                out += l.items[i].ToText();
            }
            return out + "]";
        }
    };
    return std::visit(Visitor{}, _value);
}

std::string LogData::ToJson() const { return ToJsonValue(*this).dump(); }

} // namespace Brindlecove
