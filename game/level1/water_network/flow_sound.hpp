// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"

namespace Brindlecove::Audio {
class AudioSource;
}

namespace Brindlecove::Level1::WaterNetwork {

class Manager;

// The wall's water sounds: the running source in the background while this
// side's water flows, and one flow voice that follows the newest front, its
// pitch rising from 0.3 as the pipe fills to 1.1 when full. One voice for the
// wall, not one per pipe: twenty fronts restarting at once would be a roar.
class FlowSound final : public Core::Component {
public:
    Manager* manager = nullptr;
    Audio::AudioSource* flow = nullptr;
    Audio::AudioSource* background = nullptr;

    [[nodiscard]] int FollowedPipe() const noexcept { return _pipe; }

protected:
    void LateUpdate(float deltaTime) override;

private:
    int _pipe = -1;
};

} // namespace Brindlecove::Level1::WaterNetwork
