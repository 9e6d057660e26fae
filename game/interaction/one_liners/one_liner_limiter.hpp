// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"

namespace Brindlecove::OneLiners {

// Lets a scene play a line only the first times it is asked, optionally
// after ignoring a number of requests.
class OneLinerLimiter final : public Core::Component {
public:
    int _maxTimesPlayed = 1;
    int _timesIgnored = 0;
    // The scene-wired response, normally an effect sequence with a OneLinerFeedback.
    Core::Event<> _playEvent;
    bool _resetOnDisable = false;

    void Play();
    [[nodiscard]] int TimesPlayed() const noexcept { return _timesPlayedCounter; }
    [[nodiscard]] int TimesIgnored() const noexcept { return _timesIgnoredCounter; }

protected:
    void OnDisable() override;

private:
    int _timesPlayedCounter = 0;
    int _timesIgnoredCounter = 0;
};

} // namespace Brindlecove::OneLiners
