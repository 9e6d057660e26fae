// SPDX-License-Identifier: MIT
#include "content/cutscenes/story.hpp"

namespace Brindlecove::Content {

// Keeps the script of the cutscenes in one table and finds entries in it by key. The table is
// built on the first call and lives until the program ends, so the span and the pointers from
// FindStory stay valid and can be kept. Entries are filled by position in the order of
// CutsceneStory's fields, and only the last one sets completesGame.
std::span<const CutsceneStory> Story()
{
    // About 6 s a panel: long enough to read a two-line caption aloud.
    static const std::vector<CutsceneStory> story{
        {LoadableLevel::Cutscene1Intro, "Cutscene1Intro", LoadableLevel::Level1, std::nullopt, true,
         {{PanelArt::Harbour, "CS_INTRO_1", 6.5f},
          {PanelArt::Darkness, "CS_INTRO_2", 5.0f},
          {PanelArt::Cells, "CS_INTRO_3", 6.0f},
          {PanelArt::Radios, "CS_INTRO_4", 6.0f}}},
        {LoadableLevel::Cutscene2, "Cutscene2", LoadableLevel::Level1, SavePoint::Cutscene2, false,
         {{PanelArt::OpenDoors, "CS_2_1", 4.5f},
          {PanelArt::Hall, "CS_2_2", 6.0f},
          {PanelArt::ThreeLocks, "CS_2_3", 6.0f}}},
        {LoadableLevel::Cutscene3, "Cutscene3", LoadableLevel::Level1, SavePoint::Cutscene3, false,
         {{PanelArt::ThreeLocks, "CS_3_1", 4.5f},
          {PanelArt::OpenVault, "CS_3_2", 6.0f},
          {PanelArt::Machine, "CS_3_3", 6.0f}}},
        {LoadableLevel::Cutscene4, "Cutscene4", LoadableLevel::Level1, SavePoint::Cutscene4, false,
         {{PanelArt::Machine, "CS_4_1", 5.5f},
          {PanelArt::DoorShut, "CS_4_2", 4.0f},
          {PanelArt::Smoke, "CS_4_3", 5.5f},
          {PanelArt::Voices, "CS_4_4", 5.0f}}},
        {LoadableLevel::Cutscene5, "Cutscene5", LoadableLevel::MainMenu, SavePoint::Cutscene5, true,
         {{PanelArt::Light, "CS_5_1", 5.0f},
          {PanelArt::Dawn, "CS_5_2", 6.0f},
          {PanelArt::Note, "CS_5_3", 6.0f},
          {PanelArt::Partners, "CS_5_4", 6.5f}},
         true},
    };
    // The span does not own the entries; it is valid after the return only because the vector is
    // static.
    return story;
}

// Returns the entry itself, not a copy.
const CutsceneStory* FindStory(LoadableLevel key)
{
    for (const CutsceneStory& cutscene : Story())
        if (cutscene.key == key)
            return &cutscene;
    // Null means that the key is not one of the cutscenes, so callers must test the result before
    // using it.
    return nullptr;
}

} // namespace Brindlecove::Content
