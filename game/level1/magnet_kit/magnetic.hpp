// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::Level1::Magnet {

// Anything a magnet can hold. The magnet calls ChangeAttachment(true) and
// then OnGrabbed() when it takes the object, ChangeAttachment(false) when it
// lets go.
class IMagnetic {
public:
    virtual ~IMagnetic() = default;
    virtual void ChangeAttachment(bool attached) = 0;
    virtual void OnGrabbed() = 0;
};

} // namespace Brindlecove::Level1::Magnet
