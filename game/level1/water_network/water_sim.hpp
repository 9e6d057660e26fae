// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "schema/level1_data/water_network.hpp"

namespace Brindlecove::Level1::WaterNetwork {

using Schema::Data::CapEnd;
using Schema::Data::CapRef;
using Schema::Data::WaterColor;

// One pipe: two fronts, one from each end, run towards each other and stop
// where they meet; water that stops entering drains at once.
class Pipe {
public:
    Pipe(int dots, float fillSeconds);

    void StartFilling(CapEnd end, WaterColor color);
    void StopFilling(CapEnd end);
    void UpdateFill(float dt);

    // The water that came through to `end` from the other end.
    [[nodiscard]] WaterColor ReachedCap(CapEnd end) const noexcept;
    [[nodiscard]] bool IsFilled() const noexcept { return _fromStart >= 1 || _fromEnd >= 1 || _fromStart + _fromEnd >= 0.99f; }
    [[nodiscard]] bool IsEmpty() const noexcept { return _startColor == WaterColor::NoColor && _endColor == WaterColor::NoColor; }
    [[nodiscard]] float FromStart() const noexcept { return _fromStart; }
    [[nodiscard]] float FromEnd() const noexcept { return _fromEnd; }
    [[nodiscard]] WaterColor StartColor() const noexcept { return _startColor; }
    [[nodiscard]] WaterColor EndColor() const noexcept { return _endColor; }
    [[nodiscard]] int Dots() const noexcept { return _dots; }
    // The colour of dot k (0 at the start): the start front first, then the end front over it.
    [[nodiscard]] WaterColor DotColor(int k) const noexcept;
    // The flow sound's pitch, 0.3 at an empty front to 1.1 at a full one.
    [[nodiscard]] float Pitch() const noexcept { return _pitch; }
    // Set when a new colour entered (the flow sound restarts); cleared by the reader.
    bool soundRestart = false;

private:
    void TryMix();

    int _dots;
    float _fillSeconds;
    WaterColor _startColor = WaterColor::NoColor, _endColor = WaterColor::NoColor;
    float _fromStart = 0, _fromEnd = 0;
    float _pitch = 0.3f;
};

// The bubbles of one pipe: started one after another while water moves,
// each travelling dot to dot; shown only over dots that hold water.
class Bubbles {
public:
    struct Bubble {
        bool active = false, fromStart = true;
        float elapsed = 0, total = 1, offset = 0, scale = 0.1f;
        int picture = 0;
        // The dot it is over (-1 when inactive).
        [[nodiscard]] int Dot(int dots) const noexcept;
    };

    Bubbles(const Schema::Data::BubbleData& settings, std::uint32_t seed);
    void StartSpawning(bool fromStart);
    void StopSpawning();
    void Step(float dt, int dots);
    [[nodiscard]] const std::vector<Bubble>& List() const noexcept { return _bubbles; }
    [[nodiscard]] bool Spawning() const noexcept { return _spawning; }

private:
    float Random(float min, float max) noexcept;

    Schema::Data::BubbleData _settings;
    std::vector<Bubble> _bubbles;
    std::uint32_t _seed;
    bool _spawning = false, _fromStart = true;
    float _cooldown = 0;
    std::size_t _next = 0;
};

// What the room's water asks the server; the manager sends it.
struct PortalSend {
    int portalIndex = 0;
    std::string color; // a colour name, or "" for no water
};
struct GoalSend {
    bool isGoalA = true, reached = false, wrong = false;
};

// The shared inputs of the water: all the simulation reads from the room.
struct SharedInputs {
    std::vector<int> rotations{};
    std::vector<std::string> portalsA{}, portalsB{};
    bool solvedA = false, solvedB = false;
};

// One room's water, stepped at a fixed rate: the same shared inputs at the
// same steps give the same water on every client.
class RoomWater {
public:
    static constexpr int StepsPerSecond = 60;
    static constexpr float Step = 1.0f / StepsPerSecond;

    RoomWater(const Schema::Data::WaterNetworkData& network, bool allyRoom);

    // New rotations turn their junctions (stopping the water through them);
    // the first call sets every junction at once.
    void SetInputs(const SharedInputs& inputs);
    void Advance();

    [[nodiscard]] const Schema::Data::WaterRoomData& Data() const noexcept { return *_room; }
    [[nodiscard]] const std::vector<Pipe>& Pipes() const noexcept { return _pipes; }
    [[nodiscard]] const std::vector<Bubbles>& PipeBubbles() const noexcept { return _bubbles; }
    // A junction's inner pipes, channel by channel (index into Pipes()), -1 where it has none.
    [[nodiscard]] const std::array<int, 4>& InnerPipes(std::size_t junction) const { return _junctions.at(junction).inner; }
    // The junction's shown quarter turns (turning between the old and the new during its animation).
    [[nodiscard]] float ShownTurns(std::size_t junction) const;
    [[nodiscard]] int EffectiveTurns(std::size_t junction) const;
    [[nodiscard]] WaterColor GoalColor(std::size_t goal) const;
    [[nodiscard]] bool SourceFlowing(std::size_t source) const;
    // What was asked since the last Take.
    [[nodiscard]] std::vector<PortalSend> TakePortalSends();
    [[nodiscard]] std::vector<GoalSend> TakeGoalSends();
    [[nodiscard]] long long Steps() const noexcept { return _steps; }
    // The last pipe a new colour entered since the last call (its flow sound restarts), -1 for none.
    [[nodiscard]] int TakeSoundRestart();

private:
    struct Junction {
        std::array<int, 4> inner{-1, -1, -1, -1}; // own pipe per entry direction
        int rotation = 0, shownFrom = 0;
        float turning = 0; // seconds of animation left
        bool isFilling = false;
        bool placed = false;
    };
    struct Portal {
        std::string announced; // the entry this portal stands behind in its own list
    };

    Pipe& PipeOf(CapRef cap) { return _pipes[static_cast<std::size_t>(cap.pipe)]; }
    void StartFilling(CapRef cap, WaterColor color);
    void StopFilling(CapRef cap);
    [[nodiscard]] WaterColor Reached(CapRef cap) const;
    void RunJunction(std::size_t index);
    void RunPortal(std::size_t index);
    void StopThrough(std::size_t junction);
    [[nodiscard]] const std::vector<std::string>& OwnList(Schema::Data::PortalType type) const;

    const Schema::Data::WaterNetworkData* _network;
    const Schema::Data::WaterRoomData* _room;
    bool _ally;
    std::vector<Pipe> _pipes;
    std::vector<Bubbles> _bubbles;
    std::vector<Junction> _junctions;
    std::vector<Portal> _portals;
    std::vector<WaterColor> _goalPrevious;
    SharedInputs _inputs;
    std::vector<PortalSend> _portalSends;
    std::vector<GoalSend> _goalSends;
    long long _steps = 0;
    int _soundRestart = -1;
};

// Whole steps of RoomWater::Step due by the time since the start, so two
// clients at different frame rates have run the same steps by the same moment.
class FixedSteps {
public:
    // The steps to run after a frame of dt seconds; at most maxPerFrame, the
    // rest caught up over the next frames (a long stall is dropped past 4 frames' worth).
    [[nodiscard]] int Advance(double dt, long long done, int maxPerFrame = 15);

private:
    double _elapsed = 0;
};

// Channels of a junction kind: (entry, exit) directions of its own frame,
// 0 up, 1 right, 2 down, 3 left, clockwise.
struct Channel {
    int entry, exit;
};
[[nodiscard]] std::vector<Channel> Channels(Schema::Data::JunctionKind kind);

} // namespace Brindlecove::Level1::WaterNetwork
