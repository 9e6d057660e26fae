// SPDX-License-Identifier: MIT
#include "game/level1/magnet_maze/maze_picture.hpp"

#include "engine/core/game_object.hpp"

namespace Brindlecove::Level1::Magnet {

// Redraws the maze view from the physics objects, which it reads but does not move: positions are
// turned into the maze root's local space, then the drawing is shifted and scaled around the
// camera point.
void MazePicture::Follow()
{
    if (_world == nullptr || _content == nullptr) return;
    const Core::Transform& world = _world->GetTransform();
    const Core::Vec2 centre = _camera != nullptr ? world.InverseTransformPoint(_camera->GetTransform().Position()) : Core::Vec2{};
    _content->GetTransform().SetLocalScale({_scale, _scale});
    // With the camera at (2, 1) and scale 0.5, the offset (-1, -0.5) brings that point to the
    // centre.
    _content->GetTransform().SetLocalPosition(-centre * _scale);
    if (_ball == nullptr || _ballPicture == nullptr) return;
    const bool inPlay = _ball->ActiveInHierarchy();
    if (_ballPicture->ActiveSelf() != inPlay) _ballPicture->SetActive(inPlay);
    _ballPicture->GetTransform().SetLocalPosition(world.InverseTransformPoint(_ball->GetTransform().Position()));
    _ballPicture->GetTransform().SetLocalRotation(_ball->GetTransform().Rotation() - world.Rotation());
}

} // namespace Brindlecove::Level1::Magnet
