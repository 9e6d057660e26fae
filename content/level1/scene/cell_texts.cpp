// SPDX-License-Identifier: MIT
#include "content/level1/scene/cell_texts.hpp"

#include <fstream>
#include <sstream>

#include "content/level1/data/level1_data.hpp"
#include "engine/localization/string_store.hpp"

namespace Brindlecove::Content::Level1 {

using Brindlecove::Level1::DoorKnock::MorseCode;

namespace {
// The level's texts live in the "Main" table (content/localization/Main.csv),
// resolved in the language chosen when the level is built.
std::string Text(std::string_view key) { return L10n::StringStore::Shared().GetText("Main", key); }
// A call with the key alone takes the plain overload above, because a non-template wins over a
// template with an empty pack. Format is therefore reached only when there are arguments to fill
// in.
template <class... Args>
std::string Text(std::string_view key, const Args&... args)
{
    return L10n::StringStore::Shared().Format("Main", key, args...);
}
} // namespace

PuzzleHints WalkieTalkieHints(const Level1Data& data)
{
    // Both numbers go into both third hints, the reader's own first: with targets 5 and 8, Ally's
    // text is formatted with 5, 8 and OldDog's with 8, 5.
    const std::string ally = std::to_string(data.walkieTalkie.target1);
    const std::string oldDog = std::to_string(data.walkieTalkie.target2);
    PuzzleHints h;
    h.intro = Text("L1_HINT_RADIO_INTRO");
    h.ally = {Text("L1_HINT_RADIO_1"), Text("L1_HINT_RADIO_2_ALLY"), Text("L1_HINT_RADIO_3_ALLY", ally, oldDog)};
    h.oldDog = {Text("L1_HINT_RADIO_1"), Text("L1_HINT_RADIO_2_OLDDOG"), Text("L1_HINT_RADIO_3_OLDDOG", oldDog, ally)};
    return h;
}

// Dot, Line, Dot becomes the short word, the long word and the short word, joined by ", ". An
// empty pattern gives an empty string.
std::string SpokenRhythm(const std::vector<MorseCode>& pattern)
{
    const std::string shortSound = Text("L1_RHYTHM_SHORT");
    const std::string longSound = Text("L1_RHYTHM_LONG");
    std::string spoken;
    for (MorseCode symbol : pattern) {
        // Other symbols are skipped before the separator is added, so they leave no doubled or
        // leading comma.
        if (symbol != MorseCode::Dot && symbol != MorseCode::Line) continue;
        if (!spoken.empty()) spoken += ", ";
        spoken += symbol == MorseCode::Dot ? shortSound : longSound;
    }
    return spoken;
}

PuzzleHints DoorKnockHints(const Level1Data& data)
{
    PuzzleHints h;
    h.intro = Text("L1_HINT_DOOR_INTRO");
    h.ally = {Text("L1_HINT_DOOR_1"), Text("L1_HINT_DOOR_2"),
              Text("L1_HINT_DOOR_3", SpokenRhythm(data.allyKnock.signalPattern))};
    h.oldDog = {Text("L1_HINT_DOOR_1"), Text("L1_HINT_DOOR_2"),
                Text("L1_HINT_DOOR_3", SpokenRhythm(data.oldDogKnock.signalPattern))};
    return h;
}

std::string HintButtonText(std::string_view key) { return Text(key); }

std::string RoomText(std::string_view key)
{
    auto& store = L10n::StringStore::Shared();
    if (!store.HasKey(RoomsTable, key)) {
        // The table travels with the level's content; read once per store.
        static const std::string csv = [] {
            // A file that cannot be opened leaves the text empty, and the static keeps that
            // result: the file is not tried again.
            std::ifstream file(std::string(BC_CONTENT_DIR) + "/level1/texts/rooms.csv");
            std::ostringstream text;
            text << file.rdbuf();
            return text.str();
        }();
        // A key missing from a table already loaded also gets this far, so the check for an empty
        // table keeps the CSV from being added twice.
        if (store.Keys(RoomsTable).empty()) (void)store.AddTable(std::string(RoomsTable), csv);
    }
    return store.GetText(RoomsTable, key);
}

// Both hint lists stay empty; only the introduction is looked up.
PuzzleHints IntroOnlyHints(std::string_view introKey) { return {RoomText(introKey), {}, {}}; }

} // namespace Brindlecove::Content::Level1
