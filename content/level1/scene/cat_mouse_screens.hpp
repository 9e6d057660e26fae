// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/core/math.hpp"
#include "game/level1/cat_mouse/pad_key.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Level1::CatMouse {
class Manager;
}

// The computer's screens around the board and its pad, for cat_mouse.cpp.
namespace Brindlecove::Content::Level1::CatMouseParts {

// Glass of the computer's screen, in the board object's space.
inline constexpr Core::Vec2 kGlassCentre{0, 0.3f};
inline constexpr Core::Vec2 kGlassSize{8.8f, 5.8f};

// The start screen, the loading stripes, the menu, the level-cleared screen
// with its flags and walking mice, and the victory, over the board on `game`,
// each shown while the manager says so; the victory's and the bonus's
// stings and the error blip are wired to the manager's hooks.
void Screens(Core::GameObject& game, Brindlecove::Level1::CatMouse::Manager& manager);

// The pad of the close-up's `panel`: the cursor cross at the left, A and B at
// the right, start and reset under them; each key goes down and up with the
// pointer (the manager repeats a held key).
void Pad(Core::GameObject& panel, Brindlecove::Level1::CatMouse::Manager& manager);

// A sticky note with the secret code drawn as the pad's keys.
Core::GameObject& CodeNote(Core::GameObject& parent, Core::Vec2 at, float scale,
                           const std::vector<Brindlecove::Level1::CatMouse::PadKey>& code);

} // namespace Brindlecove::Content::Level1::CatMouseParts
