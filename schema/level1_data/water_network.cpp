// SPDX-License-Identifier: MIT
#include "schema/level1_data/water_network.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <stdexcept>

namespace Brindlecove::Schema::Data {

namespace {

using nlohmann::json;

// Turns the JSON text of the water network into a checked WaterNetworkData and stops at the first
// wrong entry with std::invalid_argument. ParseWaterNetwork reads the plain numbers, then both
// rooms through ParseRoom, then the valves, which are matched by name to junctions already read.
// The small readers fetch entries through At and report through Fail, which never returns, so code
// after a check can rely on what was checked. DefaultWaterNetwork parses the embedded text once
// and hands out that same object.
[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    throw std::invalid_argument("content/level1/water_network.json: " + where + " " + what);
}

// Returns a reference into `object`, not a copy, so the parsed document has to outlive its use. A
// non-object is reported like an absent key.
const json& At(const json& object, const std::string& where, const char* key)
{
    if (!object.is_object() || !object.contains(key)) Fail(where + "." + key, "is missing");
    return object.at(key);
}

template <typename T>
T Get(const json& object, const std::string& where, const char* key)
{
    try {
        // Fail inside At throws std::invalid_argument, which the handler below does not catch, so
        // a missing entry keeps its own message and only a failed conversion becomes "has the
        // wrong type".
        return At(object, where, key).get<T>();
    } catch (const json::exception&) {
        Fail(where + "." + key, "has the wrong type");
    }
}

Point GetPoint(const json& object, const std::string& where, const char* key)
{
    const auto v = Get<std::vector<float>>(object, where, key);
    // The conversion to a vector accepts any number of elements, so the length is checked before
    // v[0] and v[1] are read.
    if (v.size() != 2) Fail(where + "." + key, "needs [x, y]");
    return {v[0], v[1]};
}

std::string Detective(const json& object, const std::string& where, const char* key)
{
    auto name = Get<std::string>(object, where, key);
    if (name != "Ally" && name != "OldDog") Fail(where + "." + key, "must be \"Ally\" or \"OldDog\"");
    return name;
}

WaterColor Color(const json& object, const std::string& where, const char* key, bool pureOnly)
{
    const auto c = ParseColor(Get<std::string>(object, where, key));
    if (!c || (pureOnly && *c != WaterColor::ColorA && *c != WaterColor::ColorB)) Fail(where + "." + key, "must be ColorA or ColorB");
    return *c;
}

// Belongs to one room: maps pipe names to their index in that room's pipes and remembers which
// ends are taken. A cap can therefore only name a pipe of its own room.
struct CapTable {
    std::map<std::string, int, std::less<>> pipes;
    std::set<std::pair<int, int>> used;

    // Splits "<pipe>.<end>" and claims that end. If "main" is the room's second pipe, "main.end"
    // gives {1, CapEnd::End} and stores (1, 1) in `used`; a second "main.end" in the room then
    // fails, while "main.start" is still free.
    CapRef Resolve(const std::string& text, const std::string& where)
    {
        // The last dot is the separator, so a pipe name may itself contain dots.
        const auto dot = text.rfind('.');
        if (dot == std::string::npos) Fail(where, "\"" + text + "\" must be <pipe>.start or <pipe>.end");
        const auto pipe = pipes.find(text.substr(0, dot));
        const std::string end = text.substr(dot + 1);
        if (pipe == pipes.end() || (end != "start" && end != "end")) Fail(where, "\"" + text + "\" names no pipe end");
        const CapRef cap{pipe->second, end == "start" ? CapEnd::Start : CapEnd::End};
        // One thing at each pipe end: two feeding one end would fight over its colour.
        if (!used.insert({cap.pipe, static_cast<int>(cap.end)}).second) Fail(where, "\"" + text + "\" is used twice");
        return cap;
    }
};

// The pipes are read first because every cap below is resolved against the names they put into
// `caps`. Sources, junctions, portals and goals share that one table, so no two of them can hold
// the same pipe end.
WaterRoomData ParseRoom(const json& room, const std::string& where)
{
    WaterRoomData r;
    CapTable caps;
    for (const json& p : At(room, where, "pipes")) {
        PipeData pipe;
        pipe.name = Get<std::string>(p, where + ".pipes", "name");
        const auto curve = Get<std::string>(p, where + ".pipes", "curve");
        if (curve != "Polyline" && curve != "CatmullRom") Fail(where + ".pipes." + pipe.name, "curve must be Polyline or CatmullRom");
        pipe.smooth = curve == "CatmullRom";
        for (const auto& xy : Get<std::vector<std::vector<float>>>(p, where + ".pipes", "points")) {
            if (xy.size() != 2) Fail(where + ".pipes." + pipe.name, "points must be [x, y]");
            pipe.points.push_back({xy[0], xy[1]});
        }
        if (pipe.points.size() < 2) Fail(where + ".pipes." + pipe.name, "needs two points");
        // The size before the push is the index this pipe is about to get, so the name is
        // registered before the pipe is moved into the list. A repeated name is refused, since a
        // cap could not tell the two pipes apart.
        if (!caps.pipes.emplace(pipe.name, static_cast<int>(r.pipes.size())).second) Fail(where + ".pipes." + pipe.name, "is named twice");
        r.pipes.push_back(std::move(pipe));
    }
    for (const json& s : At(room, where, "sources")) {
        const std::string w = where + ".sources";
        r.sources.push_back({Get<std::string>(s, w, "name"), Color(s, w, "color", true), Detective(s, w, "startedBy"),
                             GetPoint(s, w, "at"), caps.Resolve(Get<std::string>(s, w, "cap"), w + ".cap")});
    }
    // The order matches JunctionData::sides: "up" fills sides[0] and "left" sides[3].
    static constexpr const char* Sides[] = {"up", "right", "down", "left"};
    for (const json& j : At(room, where, "junctions")) {
        JunctionData junction;
        junction.name = Get<std::string>(j, where + ".junctions", "name");
        const std::string w = where + ".junctions." + junction.name;
        const auto kind = Get<std::string>(j, w, "kind");
        bool known = false;
        // Compares with KindName's own spellings, so a new kind needs adding both there and to
        // this list.
        for (auto k : {JunctionKind::Cross, JunctionKind::OneCorner, JunctionKind::TwoCorners, JunctionKind::Straight})
            if (kind == KindName(k)) junction.kind = k, known = true;
        if (!known) Fail(w + ".kind", "must be Cross, OneCorner, TwoCorners or Straight");
        junction.turn = Get<int>(j, w, "turn");
        if (junction.turn < 0 || junction.turn > 3) Fail(w + ".turn", "must be 0..3");
        junction.at = GetPoint(j, w, "at");
        // A side may be left out; its CapRef then keeps pipe -1 and Valid() is false.
        for (int side = 0; side < 4; ++side)
            if (j.contains(Sides[side])) junction.sides[side] = caps.Resolve(Get<std::string>(j, w, Sides[side]), w + "." + Sides[side]);
        r.junctions.push_back(std::move(junction));
    }
    for (const json& p : At(room, where, "portals")) {
        const std::string w = where + ".portals";
        PortalData portal;
        portal.index = Get<int>(p, w, "index");
        const auto type = Get<std::string>(p, w, "type");
        if (type != "PortalA" && type != "PortalB") Fail(w + ".type", "must be PortalA or PortalB");
        portal.type = type == "PortalA" ? PortalType::PortalA : PortalType::PortalB;
        portal.at = GetPoint(p, w, "at");
        portal.cap = caps.Resolve(Get<std::string>(p, w, "cap"), w + ".cap");
        // Compared only with the portals read so far in this room, so the other room may use the
        // same index.
        for (const auto& other : r.portals)
            if (other.index == portal.index) Fail(w, "index " + std::to_string(portal.index) + " is used twice");
        r.portals.push_back(portal);
    }
    for (const json& g : At(room, where, "goals")) {
        const std::string w = where + ".goals";
        r.goals.push_back({Color(g, w, "color", true), GetPoint(g, w, "at"), caps.Resolve(Get<std::string>(g, w, "cap"), w + ".cap")});
    }
    r.indicators = GetPoint(room, where, "indicators");
    return r;
}

} // namespace

// The views point at string literals and stay valid for the whole run. A value outside the enum
// also gives "NoColor".
std::string_view ColorName(WaterColor color) noexcept
{
    switch (color) {
    case WaterColor::ColorA: return "ColorA";
    case WaterColor::ColorB: return "ColorB";
    case WaterColor::ColorMix: return "ColorMix";
    case WaterColor::NoColor: break;
    }
    return "NoColor";
}

// The inverse of ColorName, found by trying each colour's name, so the spellings live in one
// place. The match is exact: "colorA" gives nullopt, while "NoColor" is a valid result and not a
// failure.
std::optional<WaterColor> ParseColor(std::string_view name) noexcept
{
    for (auto c : {WaterColor::NoColor, WaterColor::ColorA, WaterColor::ColorB, WaterColor::ColorMix})
        if (name == ColorName(c)) return c;
    return std::nullopt;
}

std::string_view KindName(JunctionKind kind) noexcept
{
    switch (kind) {
    case JunctionKind::OneCorner: return "OneCorner";
    case JunctionKind::TwoCorners: return "TwoCorners";
    case JunctionKind::Straight: return "Straight";
    case JunctionKind::Cross: break;
    }
    return "Cross";
}

// Searches Ally's room first, then OldDog's. When nothing matches, the result is {true, -1}, so
// callers must test `index` before they use `ally`.
WaterNetworkData::JunctionAt WaterNetworkData::JunctionOf(int valve) const noexcept
{
    for (bool a : {true, false}) {
        const auto& junctions = Room(a).junctions;
        for (std::size_t i = 0; i < junctions.size(); ++i)
            if (junctions[i].valve == valve) return {a, static_cast<int>(i)};
    }
    return {};
}

WaterNetworkData ParseWaterNetwork(std::string_view text)
{
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        Fail("", std::string("does not parse: ") + e.what());
    }
    WaterNetworkData d;
    d.flowSpeed = Get<float>(root, "", "flowSpeed");
    d.innerFillSeconds = Get<float>(root, "", "innerFillSeconds");
    d.dotSpacing = Get<float>(root, "", "dotSpacing");
    d.junctionRadius = Get<float>(root, "", "junctionRadius");
    d.turnSeconds = Get<float>(root, "", "turnSeconds");
    if (d.flowSpeed <= 0 || d.innerFillSeconds <= 0 || d.dotSpacing <= 0 || d.junctionRadius <= 0 || d.turnSeconds < 0)
        Fail("flowSpeed, innerFillSeconds, dotSpacing, junctionRadius, turnSeconds", "must be positive");
    const json& b = At(root, "", "bubbles");
    auto& bd = d.bubbles;
    bd.perPipe = Get<int>(b, "bubbles", "perPipe");
    bd.minCooldown = Get<float>(b, "bubbles", "minCooldown");
    bd.maxCooldown = Get<float>(b, "bubbles", "maxCooldown");
    bd.minTravelSeconds = Get<float>(b, "bubbles", "minTravelSeconds");
    bd.maxTravelSeconds = Get<float>(b, "bubbles", "maxTravelSeconds");
    bd.minOffset = Get<float>(b, "bubbles", "minOffset");
    bd.maxOffset = Get<float>(b, "bubbles", "maxOffset");
    bd.minScale = Get<float>(b, "bubbles", "minScale");
    bd.maxScale = Get<float>(b, "bubbles", "maxScale");
    // A min equal to its max is accepted, as is perPipe 0. Offsets may be negative, but travel
    // times must be above zero.
    if (bd.perPipe < 0 || bd.minCooldown > bd.maxCooldown || bd.minTravelSeconds <= 0 ||
        bd.minTravelSeconds > bd.maxTravelSeconds || bd.minOffset > bd.maxOffset || bd.minScale > bd.maxScale)
        Fail("bubbles", "needs perPipe >= 0 and each min no greater than its max");

    const json& rooms = At(root, "", "rooms");
    d.ally = ParseRoom(At(rooms, "rooms", "Ally"), "rooms.Ally");
    d.oldDog = ParseRoom(At(rooms, "rooms", "OldDog"), "rooms.OldDog");

    for (const json& v : At(root, "", "valves")) {
        // A valve's number is its position in the file. It is taken before the push, so it equals
        // the index the valve gets in d.valves, and it is what the junction stores.
        const int index = static_cast<int>(d.valves.size());
        const std::string w = "valves[" + std::to_string(index) + "]";
        ValveData valve{Detective(v, w, "room"), Get<std::string>(v, w, "junction"), GetPoint(v, w, "at")};
        bool found = false;
        // Both rooms are searched because a valve may stand in one room and turn a junction in the
        // other; `room` on the valve does not narrow the search.
        for (auto* room : {&d.ally, &d.oldDog})
            for (auto& junction : room->junctions)
                if (junction.name == valve.junction) {
                    // Junctions start with valve -1, so a value of 0 or more means an earlier
                    // valve already claimed this one.
                    if (junction.valve >= 0) Fail(w, "turns junction " + valve.junction + ", which another valve turns");
                    junction.valve = index;
                    found = true;
                }
        if (!found) Fail(w + ".junction", "names no junction");
        d.valves.push_back(std::move(valve));
    }
    // The opposite check to the one above: each valve has found a junction, and now each junction
    // must have been claimed, so after parsing no junction is left at -1.
    for (const auto* room : {&d.ally, &d.oldDog})
        for (const auto& junction : room->junctions)
            if (junction.valve < 0) Fail("junction " + junction.name, "is turned by no valve");
    d.solution = Get<std::vector<int>>(root, "", "solution");
    // Entries pair with valves by position: with three valves the list needs exactly three
    // rotations, solution[2] being for valves[2].
    if (d.solution.size() != d.valves.size()) Fail("solution", "needs one rotation per valve");
    return d;
}

const WaterNetworkData& DefaultWaterNetwork()
{
    // Parsed on the first call, and initialised once even if several threads arrive together. If
    // parsing throws, the exception reaches the caller and the next call tries again. The returned
    // reference stays valid until the program's statics are destroyed.
    static const WaterNetworkData data = ParseWaterNetwork(EmbeddedWaterNetworkJson());
    return data;
}

} // namespace Brindlecove::Schema::Data
