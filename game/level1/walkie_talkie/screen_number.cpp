// SPDX-License-Identifier: MIT
#include "game/level1/walkie_talkie/screen_number.hpp"

#include <cstdio>
#include <cstdlib>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/render/text_renderer.hpp"

namespace Brindlecove::Level1::WalkieTalkie {

std::string ScreenNumber::Format(int number)
{
    // printf's width counts the sign ("%03d" of -5 is "-05" but of 5 is
    // "005"), so the sign goes in front of a two-digit magnitude instead.
    char digits[16];
    const long magnitude = std::labs(static_cast<long>(number));
    std::snprintf(digits, sizeof digits, "%s%02ld", number < 0 ? "-" : "", magnitude);
    return std::string("<mspace=0.7em>") + digits + "</mspace>";
}

void ScreenNumber::SetText(int number)
{
    std::string text = Format(number);
    const std::string& current = _numberText != nullptr ? _numberText->GetText() : _shown;
    if (text == current) return;
    _shown = text;
    if (_numberText != nullptr) _numberText->SetText(std::move(text));
    if (_changeFeedback != nullptr && GetGameObject().ActiveInHierarchy()) _changeFeedback->Play();
}

} // namespace Brindlecove::Level1::WalkieTalkie
