// SPDX-License-Identifier: MIT
#pragma once
// Walks a state tree's record classes from its root through refs, maps and
// arrays, collecting what a decoder must know: each class's fields in number
// order with their wire types, children's classes and defaults, and where
// each class sits in the tree.

#include "rooms/records/record_of.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Brindlecove::Schema::DocGen {

struct FieldRow {
    std::size_t number = 0;
    std::string name;
    Rooms::WireType type{};
    std::string childClass; // ref, map and array of records
    std::uint32_t refOffset = 0;
};

struct ClassEntry {
    std::string name;
    std::uint32_t layoutSize = 1;
    std::vector<FieldRow> fields;
    std::vector<std::string> paths;
};

// A record that a fresh tree holds, with its id (base 0).
struct FixedRecord {
    std::uint32_t id = 0;
    std::string path;
    std::string className;
};

// A collection field whose entries are created by `put` operations.
struct Collection {
    std::string path;
    Rooms::WireType type{};
    std::string entryClass; // empty for an array of texts
};

struct Catalog {
    std::vector<ClassEntry> classes; // in order of first reach
    std::vector<FixedRecord> fixed;
    std::vector<Collection> collections;

    [[nodiscard]] const ClassEntry* Find(std::string_view name) const {
        auto it = std::find_if(classes.begin(), classes.end(), [&](const ClassEntry& c) { return c.name == name; });
        return it == classes.end() ? nullptr : &*it;
    }
    [[nodiscard]] ClassEntry* Find(std::string_view name) {
        return const_cast<ClassEntry*>(std::as_const(*this).Find(name));
    }
};

// The unqualified class name, from the compiler's own spelling of T.
template <class T>
[[nodiscard]] std::string ClassName() {
    std::string_view text = __PRETTY_FUNCTION__;
    const std::size_t start = text.find("T = ");
    if (start == std::string_view::npos) throw std::logic_error("ClassName: unknown compiler signature format");
    text.remove_prefix(start + 4);
    text = text.substr(0, text.find_first_of(";]"));
    const std::size_t colon = text.rfind("::");
    if (colon != std::string_view::npos) text.remove_prefix(colon + 2);
    return std::string(text);
}

template <class S>
struct ChildOf {
    using Type = void;
};
template <class R>
struct ChildOf<Rooms::Ref<R>> {
    using Type = R;
};
template <class R>
struct ChildOf<Rooms::MapOf<R>> {
    using Type = R;
};
template <class R>
struct ChildOf<Rooms::ArrayOf<R>> {
    using Type = R;
};

// `fixedId`: the record's id in a fresh tree, or nothing for a record that
// lives in a map or an array (its ids come from its `put`).
template <class R>
void Walk(Catalog& catalog, const std::string& path, std::optional<std::uint32_t> fixedId,
          std::vector<std::string>& stack) {
    const std::string name = ClassName<R>();
    if (fixedId) catalog.fixed.push_back({*fixedId, path, name});
    const R fresh;
    const Rooms::ClassInfo& info = fresh.Info();
    if (ClassEntry* known = catalog.Find(name)) {
        known->paths.push_back(path);
        if (std::find(stack.begin(), stack.end(), name) != stack.end()) return; // a class inside itself
    } else {
        catalog.classes.push_back({name, info.layoutSize, {}, {path}});
    }
    stack.push_back(name);
    const std::size_t entry = static_cast<std::size_t>(catalog.Find(name) - catalog.classes.data());
    const bool firstVisit = catalog.classes[entry].fields.empty();
    const std::string prefix = path.empty() ? "" : path + ".";
    R::ForEachField([&](auto number, std::string_view fieldName, auto storage) {
        using S = std::remove_cvref_t<decltype(fresh.*storage)>;
        using Child = typename ChildOf<S>::Type;
        constexpr Rooms::WireType type = Rooms::FieldTraits<S>::type;
        if (info.types[number] != type) throw std::logic_error("ClassInfo disagrees with Fields() in " + name);
        FieldRow row{number, std::string(fieldName), type, {}, info.refOffsets[number]};
        if constexpr (!std::is_void_v<Child>) row.childClass = ClassName<Child>();
        if constexpr (type == Rooms::WireType::Ref) {
            Walk<Child>(catalog, prefix + row.name, fixedId ? std::optional(*fixedId + row.refOffset) : std::nullopt,
                        stack);
        } else if constexpr (type == Rooms::WireType::Map || type == Rooms::WireType::Array) {
            const std::string at = prefix + row.name;
            catalog.collections.push_back({at, type, row.childClass});
            Walk<Child>(catalog, at + (type == Rooms::WireType::Map ? "[key]" : "[index]"), std::nullopt, stack);
        } else if constexpr (type == Rooms::WireType::StringArray) {
            catalog.collections.push_back({prefix + row.name, type, {}});
        } else if (!Rooms::Detail::IsDefault(fresh.*storage)) {
            // A full state leaves out every scalar at the wire default; a fresh
            // record holding anything else would never reach a joiner.
            throw std::logic_error(name + "." + row.name + " starts away from its wire default");
        }
        if (firstVisit) catalog.classes[entry].fields.push_back(std::move(row));
    });
    stack.pop_back();
}

template <class Root>
[[nodiscard]] Catalog CatalogOf() {
    Catalog catalog;
    std::vector<std::string> stack;
    Walk<Root>(catalog, "", 0u, stack);
    std::stable_sort(catalog.fixed.begin(), catalog.fixed.end(),
                     [](const FixedRecord& a, const FixedRecord& b) { return a.id < b.id; });
    return catalog;
}

} // namespace Brindlecove::Schema::DocGen
