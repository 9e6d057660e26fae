// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Brindlecove::Rooms {

class Record;
class RefBase;
class MapBase;
class ArrayBase;
class StringArray;

// A `string` field: absent (the default) is distinct from the empty text.
using Text = std::optional<std::string>;

// The declared wire type of a field; fixes how its value travels.
enum class WireType : std::uint8_t {
    String,
    Int8,
    UInt16,
    Float32,
    Boolean,
    Ref,
    Map,
    Array,       // array of records
    StringArray, // array of texts
};

// Longest text (field value, map key, array item) either side accepts.
inline constexpr std::size_t kMaxTextBytes = 65535;

// A field value in untyped form, as TriggerFieldChange carries it. Child
// fields carry the child (a record or a collection).
using FieldValue = std::variant<std::monostate, Text, std::int8_t, std::uint16_t, float, bool,
                                Record*, MapBase*, ArrayBase*, StringArray*>;

struct FieldChange {
    std::string_view field;
    FieldValue value;
    FieldValue previousValue;
};

// A per-field handler gets (current value, previous value). For a child
// field the values are the child objects; an immediate call passes nullptr
// as the previous one, and a replaced child passed as previous lives only
// until the handlers of that patch have run.
template <class T>
using ChangeHandler = std::function<void(const T& current, const T& previous)>;

// Direct access to one field's storage, for the codec.
using FieldSlot = std::variant<Text*, std::int8_t*, std::uint16_t*, float*, bool*, RefBase*, MapBase*,
                               ArrayBase*, StringArray*>;

} // namespace Brindlecove::Rooms
