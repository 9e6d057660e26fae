// SPDX-License-Identifier: MIT
// The wall safe in the level's test-driver query.
#include "game/level1/valve_safe/manager.hpp"

#include <string>

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::ValveSafe {

namespace {
// Writes the safe's two flags and its window of recorded moves into the query's JSON, each move as
// text joined from the two MoveName overloads.
const char* MoveName(Knob::RotationDirection d)
{
    switch (d) {
    case Knob::RotationDirection::Left: return "Left";
    case Knob::RotationDirection::Right: return "Right";
    case Knob::RotationDirection::None: break;
    }
    return "None";
}
const char* MoveName(Knob::Position p)
{
    switch (p) {
    case Knob::Position::Left: return "Left";
    case Knob::Position::Right: return "Right";
    case Knob::Position::Top: return "Top";
    case Knob::Position::Bottom: return "Bottom";
    case Knob::Position::None: break;
    }
    return "None";
}
} // namespace

void Manager::AddQueryFields(TestDriver::Json& level) const
{
    level["safeUnlocked"] = Unlocked();
    level["safeOpened"] = Opened();
    // Made an array explicitly, so that an empty window is written as [] and not as null.
    auto moves = TestDriver::Json::array();
    // The std::string has to come first, because two const char pointers cannot be added. A
    // clockwise step into the bottom zone reads "Right Bottom".
    for (const Move& m : _currentPassword) moves.push_back(std::string(MoveName(m.rotation)) + " " + MoveName(m.position));
    level["safeMoves"] = moves;
}

} // namespace Brindlecove::Level1::ValveSafe
