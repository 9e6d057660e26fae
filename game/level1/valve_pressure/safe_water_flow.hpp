// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"

namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::Level1::ValvePressure {

// The pipe beside a side's gauge that shows its water level: the fill
// object is stretched along its x from the pipe's end to pipeWater percent.
// Once the side is solved the pipe stays full and quiet, and the background
// water sound comes on. Outside a room it keeps its last fill.
class SafeWaterFlow final : public Core::Component {
public:
    // Scene settings.
    bool _playerAPipe = true;
    Core::GameObject* _fill = nullptr;
    Core::GameObject* _waterFlowBackgroundAudioSource = nullptr;

    [[nodiscard]] float FillFromEnd() const noexcept { return _fillFromEnd; }

protected:
    void Update(float deltaTime) override;

private:
    float _fillFromEnd = 0.0f;
};

} // namespace Brindlecove::Level1::ValvePressure
