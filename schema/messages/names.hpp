// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Brindlecove::Schema::Messages {

// Enumerations that travel as their names, written once for the client and
// the server; the index is the number the client's enum and the state use.
inline constexpr std::array<std::string_view, 10> PlayerStayLocationNames = {
    "None", "EscapeWall", "MagnetWall", "DoorsWall", "WaterWall",
    "CrossWindow", "CatMouse", "MagnetCrane", "MagnetMaze", "FinalDevice"};
inline constexpr std::array<std::string_view, 12> LoadableLevelNames = {
    "MainMenu", "Level1", "Level2", "Level3", "Level4", "Level5",
    "Cutscene1Intro", "Cutscene2", "Cutscene3", "Cutscene4", "Cutscene5", "Unknown"};
inline constexpr std::array<std::string_view, 3> BallMoveDirectionNames = {"None", "Left", "Right"};
inline constexpr std::array<std::string_view, 4> ArmSymbolNames = {"Triangle", "Square", "Pentagon", "Circle"};
inline constexpr std::array<std::string_view, 2> DetectiveNames = {"OldDog", "Ally"};
// A lobby member's choice: a detective, or the empty text for none yet.
inline constexpr std::array<std::string_view, 3> CharacterChoiceNames = {DetectiveNames[0], DetectiveNames[1], ""};
inline constexpr std::array<std::string_view, 3> ConnectionStatusNames = {"connected", "connecting",
                                                                          "failed-to-connect"};

template <std::size_t N>
[[nodiscard]] constexpr std::optional<int> IndexOf(const std::array<std::string_view, N>& names,
                                                   std::string_view name) noexcept
{
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return std::nullopt;
}

// names[index], or fallback for an index outside the table.
template <std::size_t N>
[[nodiscard]] constexpr std::string_view NameAt(const std::array<std::string_view, N>& names, int index,
                                                std::string_view fallback) noexcept
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? names[static_cast<std::size_t>(index)] : fallback;
}

} // namespace Brindlecove::Schema::Messages
