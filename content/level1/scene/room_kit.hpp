// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "content/level1/scene/layout.hpp"
#include "game/level1/door_knock/cutscene_hooks.hpp"
#include "game/flow/player/detective.hpp"
#include "game/network/level1_enums.hpp"

namespace Brindlecove {
class ZoomHandler;
}
namespace Brindlecove::OneLiners {
class OneLinerLimiter;
}

// The pieces the main room and the final room are laid out with.
namespace Brindlecove::Content::Level1::RoomKit {

// A wall of a room (inactive until its views switch shows it) reporting
// `where` while it is on screen.
Core::GameObject& View(Core::GameObject& views, std::string name, PlayerStayLocation where);

// A caption from the rooms' table, centred under or on a prop.
void Caption(Core::GameObject& parent, Core::Vec2 at, std::string_view key, float size = 0.3f);

// The stand-in of a puzzle still to come: a framed panel with its name; a
// press says `line` (the waiting-prop line) when one is given.
Core::GameObject& Placeholder(Core::GameObject& parent, std::string name, Core::Vec2 at, Core::Vec2 size,
                              Render::Color fill, std::string_view captionKey, OneLiners::OneLinerLimiter* line);

// The other detective as the local one sees them across the room (inactive;
// a PlayerViewer shows it).
Core::GameObject& Partner(Core::GameObject& parent, std::string name, Core::Vec2 at, float scale, Detective local);

// A close-up of one device over the blurred view: the veil, a panel, the
// back button, and `where` reported while it is open (and the place before
// it reported again when it closes). A press on `opener` opens it.
ZoomHandler& CloseUp(Core::GameObject& view, std::string name, PlayerStayLocation where, Core::GameObject& opener,
                     Core::Vec2 openerSize);

// A door drawn on a wall (frame, leaf and caption), returned for wiring.
Core::GameObject& DoorArt(Core::GameObject& parent, std::string name, Core::Vec2 at, Core::Vec2 size,
                          std::string_view captionKey);

// A door's cutscene through the level's cutscene loader and both players'
// progress; seenCutscene: the game started at a later save point, so the
// cutscene was already played as its own scene and the door just stands open.
[[nodiscard]] Brindlecove::Level1::CutsceneHooks DoorCutsceneHooks(bool seenCutscene);

} // namespace Brindlecove::Content::Level1::RoomKit
