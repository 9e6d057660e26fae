// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/code_reader.hpp"

#include <algorithm>
#include <stdexcept>

namespace Brindlecove::Level1::CatMouse {

bool CodeReader::Add(PadKey key)
{
    // An empty code has to be turned away here: both sizes would be 0 on the next line, and
    // pop_front would run on an empty deque.
    if (_solved || _code.empty() || !IsCodeKey(key)) return false;
    // The window slides: with a three-key code the fourth key drops the first, so a match can
    // begin at any key.
    if (_typed.size() == _code.size()) _typed.pop_front();
    _typed.push_back(key);
    if (_typed.size() == _code.size() && std::equal(_typed.begin(), _typed.end(), _code.begin())) _solved = true;
    return _solved;
}

std::vector<PadKey> ParseCode(const std::vector<std::string>& names)
{
    std::vector<PadKey> code;
    for (const auto& name : names) {
        const auto key = CodeKeyNamed(name);
        if (!key) throw std::invalid_argument("cat-and-mouse secret code: \"" + name + "\" is no code key");
        code.push_back(*key);
    }
    return code;
}

} // namespace Brindlecove::Level1::CatMouse
