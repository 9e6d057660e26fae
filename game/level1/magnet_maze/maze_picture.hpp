// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"

namespace Brindlecove::Level1::Magnet {

// The maze as a player sees it: a drawing of the maze (`_content`, in the
// maze's own units) that follows the maze's physics, which runs apart from
// every view so that no view's movement ever pushes a body. Each frame the
// ball's picture goes where the ball is and the drawing slides so that the
// camera point sits at this object's centre: a window onto the maze whose
// camera follows the ball.
class MazePicture final : public Core::Component {
public:
    Core::GameObject* _world = nullptr;       // the maze's physics root
    Core::GameObject* _ball = nullptr;        // the ball's body
    Core::GameObject* _content = nullptr;     // child of this object: the drawing
    Core::GameObject* _ballPicture = nullptr; // under _content
    // The point of the maze shown at the centre; none: the maze's centre.
    Core::GameObject* _camera = nullptr;
    float _scale = 1.0f;

    // Brings the drawing up to date now (tests, screenshots).
    void Follow();

protected:
    void LateUpdate(float) override { Follow(); }
};

} // namespace Brindlecove::Level1::Magnet
