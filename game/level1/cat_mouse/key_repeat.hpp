// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::Level1::CatMouse {

// A held pad key acts once when it goes down, then again every holdTime while
// it stays down (with the default: at 0.75, 1.5, 2.25 s ...). Time is passed in.
class KeyRepeat {
public:
    float holdTime = 0.75f;

    void Press() noexcept
    {
        _held = true;
        _untilNext = holdTime;
    }
    void Release() noexcept { _held = false; }
    [[nodiscard]] bool Held() const noexcept { return _held; }
    // How many repeats fall due in the next dt seconds (a long frame may hold several).
    [[nodiscard]] int Advance(float dt) noexcept
    {
        if (!_held || holdTime <= 0.0f) return 0;
        int repeats = 0;
        _untilNext -= dt;
        while (_untilNext <= 0.0f) {
            ++repeats;
            _untilNext += holdTime;
        }
        return repeats;
    }

private:
    bool _held = false;
    float _untilNext = 0.0f;
};

} // namespace Brindlecove::Level1::CatMouse
