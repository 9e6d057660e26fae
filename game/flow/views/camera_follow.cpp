// SPDX-License-Identifier: MIT
#include "game/flow/views/camera_follow.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"

namespace Brindlecove::Utils {

// Points a camera at a moving object, keeps it within an optional rectangle and puts it back
// afterwards. SetCameraFollow sets the target and switches the confiner on or off; each LateUpdate
// then copies the target's position, clamped while the confiner is enabled.
Core::Vec2 CameraConfiner2D::Confine(Core::Vec2 position) const noexcept
{
    if (!boundingShape)
        return position;
    // std::clamp needs its upper bound not to be below the lower one. The std::max ensures that:
    // with min.x 5 and max.x 3, x becomes 5.
    return {std::clamp(position.x, boundingShape->min.x, std::max(boundingShape->min.x, boundingShape->max.x)),
            std::clamp(position.y, boundingShape->min.y, std::max(boundingShape->min.y, boundingShape->max.y))};
}

void VirtualCamera::LateUpdate(float)
{
    const Core::GameObject* target = follow.Get();
    if (target == nullptr)
        return;
    Core::Vec2 position = target->GetTransform().Position();
    if (const auto* confiner = GetComponent<CameraConfiner2D>(); confiner != nullptr && confiner->Enabled())
        position = confiner->Confine(position);
    GetTransform().SetPosition(position);
}

void CameraFollow::SetCameraFollow(Core::Handle<Core::GameObject> followed, std::optional<BoundingShape> shape)
{
    VirtualCamera* camera = virtualCamera.Get();
    if (camera == nullptr)
        return;
    camera->follow = followed;
    CameraConfiner2D* bounds = confiner.Get();
    if (followed.IsValid()) {
        _cameraInitialPosition = camera->GetTransform().Position();
        if (bounds != nullptr)
            bounds->SetEnabled(true);
    } else if (_cameraInitialPosition) {
        // The follow target is already none here, so LateUpdate will not overwrite the restored
        // position.
        camera->GetTransform().SetPosition(*_cameraInitialPosition);
        if (bounds != nullptr)
            bounds->SetEnabled(false);
    }
    // Passing no shape keeps the one set earlier.
    if (bounds != nullptr && shape)
        bounds->boundingShape = shape;
}

} // namespace Brindlecove::Utils
