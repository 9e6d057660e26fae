// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/sequence.hpp"
#include "engine/core/single_instance.hpp"

namespace Brindlecove {

// Runs timed sequences that must outlive the object that starts them. One per
// process: the first detaches from its parent and survives scene loads; a
// second destroys its own object.
class SequenceRunner final : public Core::SingleInstance<SequenceRunner> {
public:
    // The instance, created as an object "SequenceRunner" in the current
    // engine when there is none yet.
    static SequenceRunner& GetOrCreate();

    Core::SequenceHandle Run(Core::Sequence sequence) { return StartSequence(std::move(sequence)); }

protected:
    void OnInstanceAwake() override;
};

} // namespace Brindlecove
