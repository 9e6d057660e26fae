// SPDX-License-Identifier: MIT
// The loose brick in the level's test-driver query.
#include "game/level1/loose_brick/pull_note_out_controller.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::LooseBrick {

void PullNoteOutController::AddQueryFields(TestDriver::Json& level) const
{
    level["looseBrickSteps"] = CompletedSteps();
    level["looseBrickNoteShown"] = NoteShown();
}

} // namespace Brindlecove::Level1::LooseBrick
