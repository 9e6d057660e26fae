// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace Brindlecove::Utils {

// An axis-aligned area in world units that a camera must stay inside.
struct BoundingShape {
    Core::Vec2 min{};
    Core::Vec2 max{};
};

// Keeps the camera's centre inside a bounding shape while enabled.
class CameraConfiner2D final : public Core::Component {
public:
    std::optional<BoundingShape> boundingShape;
    [[nodiscard]] Core::Vec2 Confine(Core::Vec2 position) const noexcept;
};

// The rig's camera: moves its object onto the follow target every frame,
// through a sibling confiner when there is one and it is enabled.
class VirtualCamera final : public Core::Component {
public:
    Core::Handle<Core::GameObject> follow;

protected:
    void LateUpdate(float deltaTime) override;
};

// Lets a puzzle point the camera at a moving object and give it back: the
// crane's hook for OldDog, the maze ball for Ally.
class CameraFollow final : public Core::Component {
public:
    Core::Handle<VirtualCamera> virtualCamera;
    Core::Handle<CameraConfiner2D> confiner;

    // followed none: back to the remembered position, confiner off.
    void SetCameraFollow(Core::Handle<Core::GameObject> followed, std::optional<BoundingShape> shape);
    [[nodiscard]] const std::optional<Core::Vec2>& RememberedPosition() const noexcept { return _cameraInitialPosition; }

private:
    std::optional<Core::Vec2> _cameraInitialPosition;
};

} // namespace Brindlecove::Utils
