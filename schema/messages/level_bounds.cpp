// SPDX-License-Identifier: MIT
#include "schema/messages/level_bounds.hpp"

#include "schema/messages/names.hpp"

#include <algorithm>

namespace Brindlecove::Schema::Messages {

// Turns the symbolic sources carried by message bounds, enum members and room-bound members into
// usable results: a text, a number, a list of names, or pairs of value and detective. Resolve
// keeps a fixed bound as it is and sends the rest through Value, which works the number out from
// the level's PuzzleData. EnumNames and RoomsOf serve the sources that are lists. Nothing is
// cached, so each result reflects the data passed in. A new DataSource needs a case in both
// DataSourceText and Value, or it falls through to an empty text and 0.
std::string_view DataSourceText(DataSource source) noexcept
{
    switch (source) {
    case DataSource::None: return "";
    case DataSource::WalkieTalkieMaxChange: return "walkieTalkie.maxChange";
    case DataSource::WaterIndexLength: return "waterPhysics.maxIndexLength";
    case DataSource::WaterRotationMin: return "waterPhysics.rotationMin";
    case DataSource::WaterRotationMax: return "waterPhysics.rotationMax";
    case DataSource::WaterPositionMin: return "waterPhysics.positionMin";
    case DataSource::WaterPositionMax: return "waterPhysics.positionMax";
    case DataSource::WaterPlatformSpan:
        return "max(waterPhysics.positionMax - positionMin, rotationMax - rotationMin)";
    case DataSource::CatMouseLastArrow: return "catMouse.arrowCount - 1";
    case DataSource::CatMouseMaxTileIndex: return "catMouse.maxTileIndex";
    case DataSource::CatMouseMaxLevel: return "catMouse.maxLevel";
    case DataSource::SliderLastBrick: return "number of slider.bricks - 1";
    case DataSource::PipesLastValve: return "pipesAndValves.valveCount - 1";
    case DataSource::PipesLastPortal: return "pipesAndValves.portalCount - 1";
    case DataSource::PipesColors: return "pipesAndValves.colors";
    case DataSource::PipesGoalRooms: return "pipesAndValves.rooms.goalA / goalB";
    case DataSource::CatMouseArrowRooms: return "catMouse.arrowCount: Ally's the first half, OldDog's the rest";
    case DataSource::FinalDeviceArmRooms: return "finalDevice.armRooms";
    }
    return "";
}

namespace {

// The sign is left to Resolve. The list sources give 0 here, which is a placeholder and not a
// limit.
double Value(DataSource source, const Data::PuzzleData& d) noexcept
{
    const auto& wp = d.waterPhysics;
    switch (source) {
    case DataSource::None: return 0;
    case DataSource::WalkieTalkieMaxChange: return d.walkieTalkie.maxChange;
    case DataSource::WaterIndexLength: return static_cast<double>(wp.maxIndexLength);
    case DataSource::WaterRotationMin: return wp.rotationMin;
    case DataSource::WaterRotationMax: return wp.rotationMax;
    case DataSource::WaterPositionMin: return wp.positionMin;
    case DataSource::WaterPositionMax: return wp.positionMax;
    case DataSource::WaterPlatformSpan:
        // The wider of the two ranges wins: positions 0 to 10 and rotations -45 to 45 give max(10,
        // 90) = 90.
        return std::max(wp.positionMax - wp.positionMin, wp.rotationMax - wp.rotationMin);
    // Bounds are inclusive, so a count becomes its last index: 6 arrows give 5, and 0 arrows give
    // -1, which no index from 0 up can meet.
    case DataSource::CatMouseLastArrow: return d.catMouse.arrowCount - 1;
    case DataSource::CatMouseMaxTileIndex: return d.catMouse.maxTileIndex;
    case DataSource::CatMouseMaxLevel: return d.catMouse.maxLevel;
    // The cast comes before the subtraction, so an empty list gives -1 instead of wrapping around
    // in unsigned arithmetic.
    case DataSource::SliderLastBrick: return static_cast<double>(d.slider.bricks.size()) - 1;
    case DataSource::PipesLastValve: return d.pipesAndValves.valveCount - 1;
    case DataSource::PipesLastPortal: return d.pipesAndValves.portalCount - 1;
    case DataSource::PipesColors:
    case DataSource::PipesGoalRooms:
    case DataSource::CatMouseArrowRooms:
    case DataSource::FinalDeviceArmRooms: return 0; // lists, not numbers
    }
    return 0;
}

} // namespace

double Resolve(const Bound& bound, const Data::PuzzleData& data) noexcept
{
    // A fixed bound returns here, so negated has an effect only on level data: MinusData on a span
    // of 90 resolves to -90.
    if (!bound.FromData()) return bound.value;
    const double value = Value(bound.source, data);
    return bound.negated ? -value : value;
}

std::vector<std::string> EnumNames(const MemberInfo& member, const Data::PuzzleData& data)
{
    // PipesColors is the one source handled as a name list; a member with neither it nor fixed
    // names gets an empty vector.
    if (member.namesSource == DataSource::PipesColors) return data.pipesAndValves.colors;
    return {member.names.begin(), member.names.end()};
}

std::vector<std::pair<std::string, std::string>> RoomsOf(const MemberInfo& member, const Data::PuzzleData& data)
{
    std::vector<std::pair<std::string, std::string>> rooms;
    switch (member.rooms) {
    case DataSource::PipesGoalRooms:
        rooms = {{"true", data.pipesAndValves.goalARoom}, {"false", data.pipesAndValves.goalBRoom}};
        break;
    case DataSource::CatMouseArrowRooms:
        // The level files give each detective their own half of the slots.
        for (int i = 0; i < data.catMouse.arrowCount; ++i) {
            // Integer division gives an odd slot to OldDog: with 5 arrows, 0 and 1 are Ally's and
            // 2 to 4 OldDog's.
            rooms.emplace_back(std::to_string(i), i < data.catMouse.arrowCount / 2 ? "Ally" : "OldDog");
        }
        break;
    case DataSource::FinalDeviceArmRooms:
        for (std::size_t i = 0; i < ArmSymbolNames.size(); ++i) {
            // Symbols and rooms pair by position, so armRooms must follow the order of
            // ArmSymbolNames.
            rooms.emplace_back(std::string(ArmSymbolNames[i]), data.finalDevice.armRooms[i]);
        }
        break;
    default: break;
    }
    return rooms;
}

} // namespace Brindlecove::Schema::Messages
