// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Brindlecove::Level1::CatMouse {

// The computer's pad: the four cursor keys, the two arrow keys and the start
// and reset keys. The first six are the keys a secret code is typed with.
enum class PadKey : std::uint8_t { Up, Down, Left, Right, A, B, Start, Reset };

inline constexpr std::array<PadKey, 8> PadKeys{PadKey::Up, PadKey::Down,  PadKey::Left,  PadKey::Right,
                                               PadKey::A,  PadKey::B,     PadKey::Start, PadKey::Reset};
inline constexpr std::array<std::string_view, 8> PadKeyNames{"Up", "Down", "Left", "Right", "A", "B", "Start", "Reset"};

[[nodiscard]] constexpr std::string_view ToName(PadKey key) noexcept { return PadKeyNames[static_cast<std::size_t>(key)]; }
[[nodiscard]] constexpr bool IsCodeKey(PadKey key) noexcept { return key <= PadKey::B; }

// A code key by its name in the level data; nullopt for anything else.
[[nodiscard]] constexpr std::optional<PadKey> CodeKeyNamed(std::string_view name) noexcept
{
    for (const PadKey key : PadKeys)
        if (IsCodeKey(key) && ToName(key) == name) return key;
    return std::nullopt;
}

} // namespace Brindlecove::Level1::CatMouse
