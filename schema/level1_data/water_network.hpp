// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Schema::Data {

// The water lock's network (content/level1/water_network.json): each room's
// pipes, sources, junctions, portals and goals, the valves that turn the
// junctions and the valve rotations that solve it. Read once, here, for the
// client's scene, the simulation and the tests.
struct Point {
    float x = 0, y = 0;
};

enum class WaterColor { NoColor = 0, ColorA = 1, ColorB = 2, ColorMix = 3 };
enum class JunctionKind { Cross = 0, OneCorner = 1, TwoCorners = 2, Straight = 3 };
enum class PortalType { PortalA = 0, PortalB = 1 };
enum class CapEnd { Start = 0, End = 1 };

// "ColorA", "ColorB", "ColorMix" or "NoColor"; the names the shared portal lists hold.
[[nodiscard]] std::string_view ColorName(WaterColor color) noexcept;
[[nodiscard]] std::optional<WaterColor> ParseColor(std::string_view name) noexcept;
[[nodiscard]] std::string_view KindName(JunctionKind kind) noexcept;

// One end of a pipe of the same room, by the pipe's index.
struct CapRef {
    int pipe = -1;
    CapEnd end = CapEnd::Start;
    [[nodiscard]] bool Valid() const noexcept { return pipe >= 0; }
};

struct PipeData {
    std::string name;
    bool smooth = false; // Catmull-Rom through the points, else straight runs
    std::vector<Point> points;
};

struct SourceData {
    std::string name;
    WaterColor color = WaterColor::ColorA;
    std::string startedBy; // "Ally" (waterValve.solvedA) or "OldDog" (solvedB)
    Point at;
    CapRef cap;
};

struct JunctionData {
    std::string name;
    JunctionKind kind = JunctionKind::Cross;
    int turn = 0;   // installed quarter turns, added to the valve's rotation
    int valve = -1; // the valve that turns it
    Point at;
    std::array<CapRef, 4> sides{}; // up, right, down, left: the outside caps ending at the junction
};

struct PortalData {
    int index = 0;
    PortalType type = PortalType::PortalA;
    Point at;
    CapRef cap;
};

struct GoalData {
    WaterColor color = WaterColor::ColorA;
    Point at;
    CapRef cap;
};

struct WaterRoomData {
    std::vector<PipeData> pipes;
    std::vector<SourceData> sources;
    std::vector<JunctionData> junctions;
    std::vector<PortalData> portals;
    std::vector<GoalData> goals;
    Point indicators;
};

struct ValveData {
    std::string room;     // where the prop stands
    std::string junction; // the junction it turns, in either room
    Point at;
};

struct BubbleData {
    int perPipe = 10;
    float minCooldown = 0.1f, maxCooldown = 0.5f, minTravelSeconds = 1, maxTravelSeconds = 2;
    float minOffset = -0.1f, maxOffset = 0.1f, minScale = 0.1f, maxScale = 0.2f;
};

struct WaterNetworkData {
    float flowSpeed = 1.6f;        // world units a front travels per second
    float innerFillSeconds = 0.3f; // a junction's own short pipes
    float dotSpacing = 0.1f;
    float junctionRadius = 0.3f;
    float turnSeconds = 0.4f;      // a junction's quarter-turn animation; no water passes meanwhile
    BubbleData bubbles;
    std::vector<ValveData> valves;
    std::vector<int> solution;
    WaterRoomData ally, oldDog;

    [[nodiscard]] const WaterRoomData& Room(bool ally_) const noexcept { return ally_ ? ally : oldDog; }
    // The room and index of the junction valve `valve` turns.
    struct JunctionAt {
        bool ally = true;
        int index = -1;
    };
    [[nodiscard]] JunctionAt JunctionOf(int valve) const noexcept;
};

// Throws std::invalid_argument naming the wrong entry: the file is ours.
[[nodiscard]] WaterNetworkData ParseWaterNetwork(std::string_view json);
[[nodiscard]] const WaterNetworkData& DefaultWaterNetwork();
[[nodiscard]] std::string_view EmbeddedWaterNetworkJson() noexcept;

} // namespace Brindlecove::Schema::Data
