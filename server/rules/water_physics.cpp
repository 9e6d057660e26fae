// SPDX-License-Identifier: MIT
#include "server/rules/water_physics.hpp"

#include "schema/messages/game_messages.hpp"
#include "schema/game_state.hpp"

#include "schema/level1_devices.hpp"
#include "server/rules/puzzle_data.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace Brindlecove::Server::Rules {

// Stores the platforms of a water puzzle and each player's count of passed particles. The flow is
// not simulated here: the counts arrive in messages, and a high enough one sets the sender's
// solved flag. A platform must be added under its index before it can be turned or moved; the
// handlers turn a false result into a refusal on the outcome. Angles are wrapped and positions
// clamped before they are stored.
double WrapPlatformAngle(double degrees) noexcept
{
    // The shift by 180 puts the seam at the half turn: 190 becomes 370, then 10, then -170. A
    // negative remainder needs one more turn: -190 becomes -10, then 350, then 170.
    const double wrapped = std::fmod(degrees + 180.0, 360.0);
    return (wrapped < 0 ? wrapped + 360.0 : wrapped) - 180.0;
}

bool AddWaterPhysicsPlatform(Schema::WaterPhysics& water, const WaterPhysicsData& data, std::string_view index,
                             float rotation, float positionX, float positionY)
{
    auto& platforms = water.platforms();
    // Tested before the limit, so repeating an add for an existing platform succeeds even when the
    // board is full.
    if (platforms.Contains(index)) return true;
    if (static_cast<int>(platforms.Count()) >= data.maxPlatforms) return false;
    auto& platform = platforms.Emplace(std::string(index));
    platform.SetIndex(std::string(index));
    // Clamped first, then wrapped: with bounds 0 to 360, an input of 270 is stored as -90 and 400
    // is cut to 360 and stored as 0.
    platform.SetRotation(static_cast<float>(WrapPlatformAngle(std::clamp<double>(rotation, data.rotationMin, data.rotationMax))));
    platform.SetPositionX(static_cast<float>(std::clamp<double>(positionX, data.positionMin, data.positionMax)));
    platform.SetPositionY(static_cast<float>(std::clamp<double>(positionY, data.positionMin, data.positionMax)));
    return true;
}

bool MoveWaterPhysicsPlatform(Schema::WaterPhysics& water, const WaterPhysicsData& data, std::string_view index,
                              PlatformAxis axis, double change)
{
    auto* platform = water.platforms().Find(index);
    if (platform == nullptr) return false;
    switch (axis) {
    case PlatformAxis::Rotation:
        // A platform turns all the way round: the angle wraps, it never stops at a bound.
        platform->SetRotation(static_cast<float>(WrapPlatformAngle(platform->rotation() + change)));
        break;
    case PlatformAxis::X:
        platform->SetPositionX(
            static_cast<float>(std::clamp(platform->positionX() + change, data.positionMin, data.positionMax)));
        break;
    case PlatformAxis::Y:
        platform->SetPositionY(
            static_cast<float>(std::clamp(platform->positionY() + change, data.positionMin, data.positionMax)));
        break;
    }
    // Also true when a position was already at its bound and the change had no effect.
    return true;
}

void SetPassedWaterParticles(Schema::WaterPhysics& water, const WaterPhysicsData& data, Side side, long long count)
{
    const auto value = ClampInt8(std::max(0LL, count));
    // Uses the count as sent, not the capped value, so a threshold above 127 can still be met:
    // with 150 needed, a count of 200 is stored as 127 and solves the side.
    const bool solved = count >= data.particlesToSolve;
    if (IsAlly(side)) {
        water.SetPassedParticlesA(value);
        // The flag is only ever raised here; a lower count later replaces the number but leaves
        // the side solved.
        if (solved) water.SetSolvedForPlayerA(true);
    } else {
        water.SetPassedParticlesB(value);
        if (solved) water.SetSolvedForPlayerB(true);
    }
}


namespace {

namespace M = Schema::Messages;

// Registers the handler for one move message type. The axis is captured by value because the
// handler runs after this function has returned.
template <class Move>
void OnMove(GameHandlers& h, PlatformAxis axis)
{
    h.On<Move>([axis](Context& c, const Move& m) {
        if (!MoveWaterPhysicsPlatform(c.state.level1().waterPhysics(), c.data.waterPhysics, m.index, axis, m.change)) {
            c.outcome.refusal = Refusal{RefusalReason::BadPayload, "member \"index\" names no platform"};
        }
    });
}

void Register(GameHandlers& h)
{
    h.On<M::SetPassedWaterParticles>([](Context& c, const M::SetPassedWaterParticles& m) {
        SetPassedWaterParticles(c.state.level1().waterPhysics(), c.data.waterPhysics, c.side, m.passedParticles);
    });
    h.On<M::AddWaterPhysicsPlatform>([](Context& c, const M::AddWaterPhysicsPlatform& m) {
        if (!AddWaterPhysicsPlatform(c.state.level1().waterPhysics(), c.data.waterPhysics, m.index,
                                     static_cast<float>(m.rotation), static_cast<float>(m.positionX),
                                     static_cast<float>(m.positionY))) {
            c.outcome.refusal = Refusal{RefusalReason::BadPayload, "no room for another platform"};
        }
    });
    OnMove<M::RotateWaterPhysicsPlatform>(h, PlatformAxis::Rotation);
    OnMove<M::MoveXWaterPhysicsPlatform>(h, PlatformAxis::X);
    OnMove<M::MoveYWaterPhysicsPlatform>(h, PlatformAxis::Y);
}

constexpr PreSolve PreSolves[] = {
    {"waterPhysics", [](Schema::Level1& l, const PuzzleData&) {
         l.waterPhysics().SetSolvedForPlayerA(true);
         l.waterPhysics().SetSolvedForPlayerB(true);
     }},
};

} // namespace

const Module& WaterPhysicsModule()
{
    static const Module module{.name = "waterPhysics", .registerHandlers = Register, .preSolves = PreSolves};
    return module;
}

} // namespace Brindlecove::Server::Rules
