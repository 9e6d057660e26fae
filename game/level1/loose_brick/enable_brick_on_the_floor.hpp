// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"

namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::Level1::LooseBrick {

class PullNoteOutController;

// Once the brick is pulled all the way out, the brick in the wall gives way
// to the one lying on the floor.
class EnableBrickOnTheFloor final : public Core::Component {
public:
    // Scene settings.
    PullNoteOutController* _pullNoteOutController = nullptr;
    Core::GameObject* _brickInTheWall = nullptr;
    Core::GameObject* _brickOnTheFloor = nullptr;

protected:
    // Subscribes once, when first enabled: the scene sets the settings after
    // adding the component.
    void OnEnable() override;

private:
    void Swap();

    Core::Subscription _pulled;
    bool _subscribed = false;
};

} // namespace Brindlecove::Level1::LooseBrick
