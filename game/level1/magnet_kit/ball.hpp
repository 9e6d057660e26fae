// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.hpp"

namespace Brindlecove::Level1::Magnet {

// A ball that has somewhere to arrive: the crane's, carried to the finish,
// and the maze's, rolled onto its button. Arriving runs `_onFinished` once.
class Ball : public Core::Component {
public:
    std::vector<std::function<void()>> _onFinished;

    // The first call runs every callback in order; later calls do nothing.
    void OnFinished();
    [[nodiscard]] bool Finished() const noexcept { return _finished; }

private:
    bool _finished = false;
};

} // namespace Brindlecove::Level1::Magnet
