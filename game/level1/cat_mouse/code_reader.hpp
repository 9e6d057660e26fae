// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "game/level1/cat_mouse/pad_key.hpp"

namespace Brindlecove::Level1::CatMouse {

// Watches the code keys typed on the pad for the secret code: only the last
// keys, as many as the code has, are compared, so whatever was typed before
// does not matter. It matches once for its life; later keys are ignored.
class CodeReader {
public:
    CodeReader() = default;
    explicit CodeReader(std::vector<PadKey> code) : _code(std::move(code)) {}

    // True on the key that completes the code (once).
    bool Add(PadKey key);
    [[nodiscard]] bool Solved() const noexcept { return _solved; }
    [[nodiscard]] const std::vector<PadKey>& Code() const noexcept { return _code; }

private:
    std::vector<PadKey> _code;
    std::deque<PadKey> _typed;
    bool _solved = false;
};

// The code of the level data (names of code keys). Throws std::invalid_argument
// naming a name that is no code key: the data are ours.
[[nodiscard]] std::vector<PadKey> ParseCode(const std::vector<std::string>& names);

} // namespace Brindlecove::Level1::CatMouse
