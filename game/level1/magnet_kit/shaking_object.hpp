// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::Magnet {

// A part of a machine that trembles while the machine runs (the crane desk's
// lamps and levers): `_shake` plays again each time it ends until Shake(false).
class ShakingObject final : public Core::Component {
public:
    Effects::EffectSequence* _shake = nullptr;

    void Shake(bool shake);
    [[nodiscard]] bool IsShaking() const noexcept;

protected:
    void Update(float deltaTime) override;
    // The shake's own sequence stops itself as it goes; it may already be
    // gone when the scene is torn down, so it is not touched here.
    void OnDisable() override { _on = false; }

private:
    bool _on = false;
};

} // namespace Brindlecove::Level1::Magnet
