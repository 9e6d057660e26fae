// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/core/component.hpp"

namespace Brindlecove::Level1::DoorKnock {

class DoorKnockPattern;

// Developer aid: knocks a recorded rhythm on the door by itself.
class TestKnocker final : public Core::Component {
public:
    struct TestCase {
        // Milliseconds after the invocation, one per knock.
        std::vector<int> values;
    };

    DoorKnockPattern* _doorKnockPattern = nullptr;
    std::vector<TestCase> correctKnocks;
    std::vector<TestCase> wrongKnocks;
    bool _correctKnocksList = true;
    int _choosenPatternIndex = 0;

    // Knocks the chosen case on the SequenceRunner; an index outside the
    // chosen list does nothing.
    void Invoke();
};

} // namespace Brindlecove::Level1::DoorKnock
