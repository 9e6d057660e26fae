// SPDX-License-Identifier: MIT
#pragma once

#include "engine/physics/physics2d.hpp"
#include "game/level1/magnet_kit/magnetic_object.hpp"

namespace Brindlecove::Level1::Magnet {

// Junk in the crane's hall that the magnet picks up as readily as the ball:
// it has to be set aside before the ball can be reached.
class MagneticObstacle : public MagneticObject {};

// A can: dropped into a zone tagged "Recycle" it counts once for the room
// (IncrementRecycledCansCommand) and leaves the hall.
class Can final : public MagneticObstacle, public Physics::IContactHandler {
public:
    static constexpr const char* RecycleTag = "Recycle";

    Effects::EffectSequence* _recycledFeedback = nullptr;

    [[nodiscard]] bool Recycled() const noexcept { return _recycled; }
    void OnTriggerEnter2D(Physics::Collider2D& other) override;

private:
    bool _recycled = false;
};

} // namespace Brindlecove::Level1::Magnet
