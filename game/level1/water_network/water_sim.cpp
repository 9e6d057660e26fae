// SPDX-License-Identifier: MIT
#include "game/level1/water_network/water_sim.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "engine/path/path.hpp"

namespace Brindlecove::Level1::WaterNetwork {

using Schema::Data::JunctionKind;
using Schema::Data::PortalType;

namespace {

// Runs one room's coloured water through its pipes. SetInputs takes in the shared rotations,
// portal lists and solved flags; each Advance then lets sources, junctions and portals choose what
// enters each pipe end, grows the fronts, and compares the goals last. Room pipes and the
// junctions' inner pipes share one list, with a bubble set at the same index. Water moves on only
// when a front has come through a whole pipe. Portal and goal changes wait in queues until the
// Take calls empty them.
constexpr WaterColor None = WaterColor::NoColor;
constexpr WaterColor A = WaterColor::ColorA;
constexpr WaterColor B = WaterColor::ColorB;
constexpr WaterColor Mix = WaterColor::ColorMix;

float PathLength(const Schema::Data::PipeData& pipe)
{
    std::vector<Core::Vec2> points;
    for (const auto& p : pipe.points) points.push_back({p.x, p.y});
    return Path::Path(points, pipe.smooth ? Path::Curve::CatmullRom : Path::Curve::Polyline).Length();
}

} // namespace

// A passage is listed once per direction, so water can enter it from either side. The numbers hold
// before any turning; RunJunction adds the turns.
std::vector<Channel> Channels(JunctionKind kind)
{
    switch (kind) {
    case JunctionKind::Cross: return {{0, 2}, {1, 3}, {2, 0}, {3, 1}};
    case JunctionKind::TwoCorners: return {{0, 1}, {1, 0}, {2, 3}, {3, 2}};
    case JunctionKind::OneCorner: return {{0, 1}, {1, 0}};
    case JunctionKind::Straight: return {{1, 3}, {3, 1}};
    }
    return {};
}

// ---- Pipe

Pipe::Pipe(int dots, float fillSeconds) : _dots(std::max(dots, 1)), _fillSeconds(std::max(fillSeconds, 1e-3f)) {}

// Runs again on every step while water arrives. In a filled pipe that holds Mix, a renewed A is
// turned back to Mix by TryMix within the same call.
void Pipe::StartFilling(CapEnd end, WaterColor color)
{
    WaterColor& entering = end == CapEnd::Start ? _startColor : _endColor;
    if (color != entering) soundRestart = true;
    entering = color;
    TryMix();
}

// Clears this end alone. If fronts of 0.4 and 0.6 had met and the first is stopped, the other may
// grow on to 1.
void Pipe::StopFilling(CapEnd end)
{
    if (end == CapEnd::Start) {
        _startColor = None;
        _fromStart = 0;
    } else {
        _endColor = None;
        _fromEnd = 0;
    }
}

void Pipe::UpdateFill(float dt)
{
    const float grow = dt / _fillSeconds;
    if (_startColor != None) {
        _fromStart = std::clamp(_fromStart + grow, 0.0f, 1.0f);
        // A front takes only the room the other leaves: with 0.7 from the end, a start front at
        // 0.34 is cut to 0.3. Behind a front that already stands at 1 the other stays at 0.
        if (_fromEnd + _fromStart > 1) _fromStart = 1 - _fromEnd;
    } else {
        _fromStart = 0;
    }
    if (_endColor != None) {
        _fromEnd = std::clamp(_fromEnd + grow, 0.0f, 1.0f);
        if (_fromStart + _fromEnd > 1) _fromEnd = 1 - _fromStart;
    } else {
        _fromEnd = 0;
    }
    // The start front sets the pitch when both run; a front at 0.5 gives 0.7. With both at 0 the
    // last pitch stays.
    const float x = _fromStart > 0 ? _fromStart : _fromEnd;
    if (x > 0) _pitch = 0.3f + 0.8f * std::min(x, 1.0f);
}

void Pipe::TryMix()
{
    if (!IsFilled()) return;
    const WaterColor s = _startColor, e = _endColor;
    // Two equal colours never mix, and water meeting air never mixes.
    const bool mixes = (s == A && (e == B || e == Mix)) || (s == B && (e == A || e == Mix)) || (s == Mix && e != Mix) ||
                       (s == None && e == Mix);
    // Both ends must change, since ReachedCap reads the colour of the end the water came from. A
    // pipe filled with A from its start, with B entering at its end, then delivers Mix at that
    // end.
    if (mixes) _startColor = _endColor = Mix;
}

// One front must run the whole length. Two fronts that meet at 0.5 fill the pipe but deliver
// nothing to either cap.
WaterColor Pipe::ReachedCap(CapEnd end) const noexcept
{
    if (end == CapEnd::End) return _fromStart >= 1 ? _startColor : None;
    return _fromEnd >= 1 ? _endColor : None;
}

WaterColor Pipe::DotColor(int k) const noexcept
{
    const auto n = static_cast<float>(_dots);
    // The end front is counted in whole dots, rounded half to even, as it is drawn from the far end.
    const auto fromEnd = static_cast<int>(std::nearbyint(_fromEnd * n));
    // With 10 dots and both fronts at 0.25, the end front rounds 2.5 to 2 and covers dots 8 and 9,
    // while the start front covers dots 0, 1 and 2.
    if (fromEnd > _dots - 1 - k) return _endColor;
    return _fromStart * n > static_cast<float>(k) ? _startColor : None;
}

// ---- Bubbles

int Bubbles::Bubble::Dot(int dots) const noexcept
{
    if (!active || dots <= 0) return -1;
    // The travel time is shared equally by the dots: 2 seconds over 10 dots is 0.2 each, so at 0.5
    // seconds the bubble is over dot 2, or dot 7 when it came from the end.
    const int passed = static_cast<int>(elapsed / (total / static_cast<float>(dots)));
    if (passed >= dots) return -1;
    return fromStart ? passed : dots - 1 - passed;
}

// A seed of 0 is replaced because xorshift would give 0 for ever.
Bubbles::Bubbles(const Schema::Data::BubbleData& settings, std::uint32_t seed)
    : _settings(settings), _bubbles(static_cast<std::size_t>(std::max(settings.perPipe, 0))), _seed(seed ? seed : 1)
{
    // The cast drops the fraction, giving pictures 0 to 2; an upper bound of 3 could draw a
    // picture 3.
    for (auto& b : _bubbles) b.picture = static_cast<int>(Random(0, 2.999f));
}

float Bubbles::Random(float min, float max) noexcept
{
    // A small xorshift of our own: the same draws on every platform, so two clients' bubbles agree too.
    _seed ^= _seed << 13;
    _seed ^= _seed >> 17;
    _seed ^= _seed << 5;
    return min + (max - min) * static_cast<float>(_seed % 10001u) / 10000.0f;
}

void Bubbles::StartSpawning(bool fromStart)
{
    // The direction may change while spawning goes on, but bubbles under way keep theirs. The
    // early return keeps the repeated calls from Advance from restarting the cooldown.
    _fromStart = fromStart;
    if (_spawning) return;
    _spawning = true;
    _cooldown = Random(_settings.minCooldown, _settings.maxCooldown);
}

void Bubbles::StopSpawning()
{
    _spawning = false;
    for (auto& b : _bubbles) b.active = false;
}

void Bubbles::Step(float dt, int dots)
{
    for (auto& b : _bubbles) {
        if (!b.active) continue;
        b.elapsed += dt;
        // Finished bubbles are retired before the spawning below, so their slots can be used again
        // in this same step.
        if (b.Dot(dots) < 0) b.active = false;
    }
    // No bubble, nothing to start: the spawn order wraps over the list, and an empty one has no first.
    if (!_spawning || _bubbles.empty()) return;
    _cooldown -= dt;
    while (_cooldown <= 0) {
        Bubble& b = _bubbles[_next];
        // A start that falls on a bubble still travelling is dropped, even if another slot is
        // free, and the next cooldown is drawn all the same.
        if (!b.active) {
            b.active = true;
            b.fromStart = _fromStart;
            b.elapsed = 0;
            // The order of these draws is part of the random sequence; swapping them changes the
            // bubbles.
            b.total = Random(_settings.minTravelSeconds, _settings.maxTravelSeconds);
            b.offset = Random(_settings.minOffset, _settings.maxOffset);
            b.scale = Random(_settings.minScale, _settings.maxScale);
        }
        _next = (_next + 1) % _bubbles.size();
        // At least one step between starts, so a zero cooldown cannot spin here.
        _cooldown += std::max(Random(_settings.minCooldown, _settings.maxCooldown), RoomWater::Step);
    }
}

// ---- FixedSteps

int FixedSteps::Advance(double dt, long long done, int maxPerFrame)
{
    // Steps come from the total time, so fractions are not lost: two frames of 0.025 seconds give
    // 1 step, then 2. The caller must pass the steps already run as done.
    _elapsed += dt;
    // A hair of slack: 1/60 added sixty times is a little under 1.
    const auto due = static_cast<long long>(std::floor(_elapsed * RoomWater::StepsPerSecond + 1e-6));
    // With 15 per frame, 120 steps behind at done 600 sets the clock to step 615. This frame still
    // runs 15 and the rest is dropped; a backlog of exactly 60 is kept and caught up.
    if (due - done > 4LL * maxPerFrame) _elapsed = static_cast<double>(done + maxPerFrame) / RoomWater::StepsPerSecond;
    return static_cast<int>(std::clamp<long long>(due - done, 0, maxPerFrame));
}

// ---- RoomWater

RoomWater::RoomWater(const Schema::Data::WaterNetworkData& network, bool allyRoom)
    : _network(&network), _room(&network.Room(allyRoom)), _ally(allyRoom)
{
    // The room's pipes go in first because a cap's pipe number is used directly as an index into
    // the list. The network data is held by pointer and must outlive this object.
    for (const auto& data : _room->pipes) {
        const float length = PathLength(data);
        _pipes.emplace_back(static_cast<int>(std::lround(length / network.dotSpacing)), length / network.flowSpeed);
    }
    _junctions.resize(_room->junctions.size());
    for (std::size_t j = 0; j < _junctions.size(); ++j) {
        for (const Channel c : Channels(_room->junctions[j].kind)) {
            // A straight channel crosses the junction (two radii); a corner is a quarter circle.
            const bool straight = (c.exit - c.entry + 4) % 4 == 2;
            const float length = network.junctionRadius * (straight ? 2.0f : 1.5708f);
            // The index is taken just before the pipe is appended. A two-way passage gets two
            // inner pipes, one for each entry direction.
            _junctions[j].inner[static_cast<std::size_t>(c.entry)] = static_cast<int>(_pipes.size());
            _pipes.emplace_back(std::max(2, static_cast<int>(std::lround(length / network.dotSpacing))), network.innerFillSeconds);
        }
    }
    // Bubble sets are made after the last inner pipe, so the two lists match index for index. The
    // seed depends only on room and index, so clients agree.
    for (std::size_t i = 0; i < _pipes.size(); ++i)
        _bubbles.emplace_back(network.bubbles, static_cast<std::uint32_t>((allyRoom ? 1000 : 2000) + i + 1));
    _portals.resize(_room->portals.size());
    // Goals start as dry, so an unreached goal sends nothing on the first step.
    _goalPrevious.assign(_room->goals.size(), None);
}

void RoomWater::StartFilling(CapRef cap, WaterColor color)
{
    if (cap.Valid()) PipeOf(cap).StartFilling(cap.end, color);
}

void RoomWater::StopFilling(CapRef cap)
{
    if (cap.Valid()) PipeOf(cap).StopFilling(cap.end);
}

WaterColor RoomWater::Reached(CapRef cap) const
{
    return cap.Valid() ? _pipes[static_cast<std::size_t>(cap.pipe)].ReachedCap(cap.end) : None;
}

void RoomWater::SetInputs(const SharedInputs& inputs)
{
    for (std::size_t j = 0; j < _junctions.size(); ++j) {
        auto& junction = _junctions[j];
        // A valve number outside the shared list reads as rotation 0; a negative one turns into a
        // huge index and ends there too.
        const auto valve = static_cast<std::size_t>(_room->junctions[j].valve);
        const int r = valve < inputs.rotations.size() ? inputs.rotations[valve] : 0;
        if (!junction.placed) {
            // At connection the junction stands where the room says, water untouched.
            junction.rotation = junction.shownFrom = r;
            junction.placed = true;
        } else if (r != junction.rotation) {
            junction.shownFrom = junction.rotation;
            junction.rotation = r;
            junction.turning = _network->turnSeconds;
            // RunJunction only visits the exits of the new position, so a cap fed through the old
            // one would otherwise keep filling.
            StopThrough(j);
        }
    }
    _inputs = inputs;
}

void RoomWater::StopThrough(std::size_t j)
{
    for (const CapRef cap : _room->junctions[j].sides) StopFilling(cap);
    // Inner pipes are only ever filled from their start, so that end is all there is to clear.
    for (const int own : _junctions[j].inner)
        if (own >= 0) _pipes[static_cast<std::size_t>(own)].StopFilling(CapEnd::Start);
}

int RoomWater::EffectiveTurns(std::size_t j) const
{
    // The remainder keeps the sign in C++: -5 gives -1, which becomes 3. RunJunction needs 0 to 3
    // to pick a side.
    const int turns = (_junctions.at(j).rotation + _room->junctions.at(j).turn) % 4;
    return turns < 0 ? turns + 4 : turns;
}

float RoomWater::ShownTurns(std::size_t j) const
{
    const auto& junction = _junctions.at(j);
    const float base = static_cast<float>(_room->junctions.at(j).turn);
    if (junction.turning <= 0 || _network->turnSeconds <= 0) return base + static_cast<float>(junction.rotation);
    int delta = (junction.rotation - junction.shownFrom) % 4;
    if (delta < 0) delta += 4;
    // Three quarter turns forward are shown as one back: from 0 to 3 the angle runs to -1, and
    // from 3 to 0 it runs on to 4. The result is therefore not limited to 0 to 3.
    if (delta == 3) delta = -1;
    const float done = 1.0f - junction.turning / _network->turnSeconds;
    return base + static_cast<float>(junction.shownFrom) + static_cast<float>(delta) * done;
}

void RoomWater::RunJunction(std::size_t j)
{
    auto& junction = _junctions[j];
    const auto& data = _room->junctions[j];
    const int e = EffectiveTurns(j);
    for (const Channel c : Channels(data.kind)) {
        // With one effective turn, the channel from 0 to 1 enters by side 1 and leaves by side 2.
        // Its inner pipe is still found by the unturned entry, so it turns along with the
        // junction.
        const CapRef enter = data.sides[static_cast<std::size_t>((c.entry + e) % 4)];
        const CapRef exit = data.sides[static_cast<std::size_t>((c.exit + e) % 4)];
        const int own = junction.inner[static_cast<std::size_t>(c.entry)];
        if (!enter.Valid() || !exit.Valid()) continue;
        const WaterColor color = Reached(enter);
        if (own >= 0) {
            Pipe& inner = _pipes[static_cast<std::size_t>(own)];
            if (color == None) {
                inner.StopFilling(CapEnd::Start);
                junction.isFilling = false;
            } else if (junction.turning > 0) {
                junction.isFilling = true; // no water passes a junction while it turns
            } else {
                inner.StartFilling(CapEnd::Start, color);
                junction.isFilling = !inner.IsFilled();
            }
        }
        // Water passes on only once the junction's own pipe is full.
        if (color == None) {
            StopFilling(exit);
        } else if (!junction.isFilling) {
            // isFilling was set for this same channel just above, so one passage still filling
            // does not hold back another.
            StartFilling(exit, color);
        }
    }
    // Lowered after the channels have run, so even a turn shorter than a step holds the water for
    // one step.
    junction.turning = std::max(0.0f, junction.turning - Step);
}

const std::vector<std::string>& RoomWater::OwnList(PortalType type) const
{
    return type == PortalType::PortalA ? _inputs.portalsA : _inputs.portalsB;
}

void RoomWater::RunPortal(std::size_t i)
{
    const auto& data = _room->portals[i];
    auto& portal = _portals[i];
    const auto index = static_cast<std::size_t>(data.index);
    const auto& own = OwnList(data.type);
    const auto& other = OwnList(data.type == PortalType::PortalA ? PortalType::PortalB : PortalType::PortalA);
    const std::string entry = index < own.size() ? own[index] : std::string();

    const WaterColor arriving = Reached(data.cap);
    const std::string desired = arriving == None ? std::string() : std::string(ColorName(arriving));
    if (desired != portal.announced) {
        // What this portal stands behind is tracked apart from what the list holds: an entry left from
        // before a reconnection is taken over without a send, and cleared once the water stops; a clear
        // goes out even when the list looks empty, since our own colour may still be on its way.
        if (desired.empty() || entry != desired) _portalSends.push_back({data.index, desired});
        // Recorded even when nothing was sent, so each change is handled once.
        portal.announced = desired;
    }

    // Portals are paired by index across the two lists, and a list too short for this index counts
    // as no water.
    const std::string incoming = index < other.size() ? other[index] : std::string();
    if (incoming == ColorName(A)) {
        StartFilling(data.cap, A);
    } else if (incoming == ColorName(B)) {
        StartFilling(data.cap, B);
    } else {
        StopFilling(data.cap); // mixed water or nothing
    }
}

void RoomWater::Advance()
{
    // Colours are set before fronts grow, so water that comes through a pipe in this step is
    // passed on in the next. A stop empties its front at once, and junctions later in the loop
    // already see it, so their order matters.
    for (std::size_t s = 0; s < _room->sources.size(); ++s)
        if (SourceFlowing(s)) StartFilling(_room->sources[s].cap, _room->sources[s].color);
    for (std::size_t j = 0; j < _junctions.size(); ++j) RunJunction(j);
    for (std::size_t p = 0; p < _portals.size(); ++p) RunPortal(p);
    for (std::size_t p = 0; p < _pipes.size(); ++p) {
        Pipe& pipe = _pipes[p];
        pipe.UpdateFill(Step);
        if (pipe.soundRestart) {
            pipe.soundRestart = false;
            _soundRestart = static_cast<int>(p);
        }
        Bubbles& bubbles = _bubbles[p];
        // With water at both ends the bubbles follow the start front; they stop only when both
        // fronts are at 0.
        if (pipe.FromStart() > 0) {
            bubbles.StartSpawning(true);
        } else if (pipe.FromEnd() > 0) {
            bubbles.StartSpawning(false);
        } else if (bubbles.Spawning()) {
            bubbles.StopSpawning();
        }
        bubbles.Step(Step, pipe.Dots());
    }
    for (std::size_t g = 0; g < _goalPrevious.size(); ++g) {
        const auto& goal = _room->goals[g];
        const WaterColor c = Reached(goal.cap);
        // Only changes are sent. Mix at a B goal sends wrong; when it dries, one more send has
        // both reached and wrong false.
        if (c == _goalPrevious[g]) continue;
        _goalPrevious[g] = c;
        // Mixed water at a goal counts as wrong.
        _goalSends.push_back({goal.color == A, c == goal.color, c != goal.color && c != None});
    }
    ++_steps;
}

WaterColor RoomWater::GoalColor(std::size_t goal) const { return Reached(_room->goals.at(goal).cap); }

bool RoomWater::SourceFlowing(std::size_t s) const
{
    // Any other name than "Ally" follows solvedB.
    return _room->sources.at(s).startedBy == "Ally" ? _inputs.solvedA : _inputs.solvedB;
}

int RoomWater::TakeSoundRestart() { return std::exchange(_soundRestart, -1); }

// The exchange leaves an empty queue, so each send is handed out once.
std::vector<PortalSend> RoomWater::TakePortalSends() { return std::exchange(_portalSends, {}); }
std::vector<GoalSend> RoomWater::TakeGoalSends() { return std::exchange(_goalSends, {}); }

} // namespace Brindlecove::Level1::WaterNetwork
