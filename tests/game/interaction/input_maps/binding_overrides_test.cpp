// SPDX-License-Identifier: MIT
#include "game/interaction/input_maps/binding_overrides.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/platform_log.hpp"
#include "engine/input/input_system.hpp"
#include "game/interaction/input_maps/controls.hpp"

namespace Brindlecove {
namespace {

namespace fs = std::filesystem;
using InputMaps::BindingOverrides;
using InputMaps::BindingRow;

// Checks that changed key bindings reach controls in use, are saved, survive a reload, and are
// refused or reported as conflicts where the rules demand it. The fixture gives each test its own
// folder and points the process-wide store at a file in it; further BindingOverrides objects made
// on that file play the part of the next run. RowOf finds a row by map, action, device and
// composite part, and throws when there is none, so a renamed action stops the test. It returns a
// reference into the store, which tests keep using after a Set, so rows must stay in place when a
// path changes.
const BindingRow& RowOf(const BindingOverrides& store, std::string_view map, std::string_view action,
                        Input::DeviceKind device, std::string_view part = {})
{
    for (const BindingRow& row : store.Rows())
        if (row.map == map && row.action == action && row.device == device && row.part == part)
            return row;
    throw std::logic_error("no row " + std::string(map) + "/" + std::string(action));
}

class BindingOverridesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name becomes part of the folder name, so tests do not read each
        // other's files. Leftovers of an earlier run are removed before the store is pointed here.
        folder = fs::path(::testing::TempDir()) / ("bindings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / "bindings.cfg";
        BindingOverrides::SetSharedPath(file);
    }
    // Moves the shared store off this test's file, so that later users of Shared() do not inherit
    // its bindings.
    void TearDown() override { BindingOverrides::SetSharedPath(folder / "unused.cfg"); }

    fs::path folder;
    fs::path file;
    std::vector<std::string> warnings;
    // Declared after warnings because its callback writes there: members are destroyed in reverse
    // order, so the sink goes before the vector. Lines from any channel but Information are
    // collected.
    Core::PlatformLog::SinkOverride capture{[this](Core::LogChannel c, std::string_view line) {
        if (c != Core::LogChannel::Information)
            warnings.emplace_back(line);
    }};
};

TEST_F(BindingOverridesTest, ARebindingDrivesLiveAndLaterControlsAndOutlivesTheRun)
{
    Input::InputSystem system;
    Controls live(system);
    // Enabled before the rebinding, so the new key has to reach an action that is already
    // listening.
    live.CatMouse().Enable();
    auto& store = BindingOverrides::Shared();
    const BindingRow& start = RowOf(store, "CatMouse", "StartLevel", Input::DeviceKind::Keyboard);
    // Set answers with an empty string on success and with a message when it refuses.
    ASSERT_EQ(store.Set(start.id, "<Keyboard>/g"), "");

    system.SetKey(Input::Key::S, true, 1.0);
    EXPECT_FALSE(live.CatMouse().StartLevel().IsPressed()) << "the old key still starts the level";
    system.SetKey(Input::Key::G, true, 1.1);
    EXPECT_TRUE(live.CatMouse().StartLevel().IsPressed());

    // The next run reads it back, and so do Controls made after.
    BindingOverrides nextRun(file);
    // Built from the file and not from the shared store, so it can know of the new key only if Set
    // has saved it.
    EXPECT_EQ(RowOf(nextRun, "CatMouse", "StartLevel", Input::DeviceKind::Keyboard).path, "<Keyboard>/g");
    Controls later(system);
    EXPECT_EQ(later.CatMouse().StartLevel().bindings()[0].path, "<Keyboard>/g");

    // A composite's part and a gamepad button move the same way.
    const BindingRow& up = RowOf(store, "MagnetCrane", "Movement", Input::DeviceKind::Gamepad, "up");
    ASSERT_EQ(store.Set(up.id, "<Gamepad>/buttonNorth"), "");
    live.MagnetCrane().Enable();
    // Only buttonNorth is pressed, so a reading of (0, 1) shows that it has taken over the up part
    // of the composite.
    system.SetControl(Input::GamepadControlId(Input::GamepadControl::ButtonNorth), 1.0f, 1.2);
    EXPECT_EQ(live.MagnetCrane().Movement().ReadValue<Input::Vector2>(), Input::Vector2(0.0f, 1.0f));

    store.ResetAll();
    EXPECT_EQ(live.CatMouse().StartLevel().bindings()[0].path, "<Keyboard>/s");
    // No none.cfg is ever written, so the right-hand store holds the plain defaults. Equal rows
    // mean that nothing overridden is left in the file.
    EXPECT_TRUE(BindingOverrides(file).Rows() == BindingOverrides(folder / "none.cfg").Rows()) << "reset left overrides in the file";
    EXPECT_TRUE(warnings.empty());
}

TEST_F(BindingOverridesTest, RefusedRebindingsChangeNothing)
{
    auto& store = BindingOverrides::Shared();
    const BindingRow& keyRow = RowOf(store, "Common", "Toggle Hints", Input::DeviceKind::Keyboard);
    // Each case breaks one rule by itself: an unknown binding id, an unknown key, another device,
    // a stick in place of a button, and no path at all.
    const struct {
        std::string id;
        const char* path;
    } cases[] = {
        {"not-a-binding", "<Keyboard>/g"},
        {keyRow.id, "<Keyboard>/nosuchkey"},
        {keyRow.id, "<Gamepad>/buttonSouth"},  // a keyboard row stays on the keyboard
        {keyRow.id, "<Gamepad>/leftStick"},    // not one button
        {keyRow.id, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_NE(store.Set(c.id, c.path), "");
    }
    EXPECT_EQ(keyRow.path, "<Keyboard>/i");
    EXPECT_FALSE(fs::exists(file)) << "a refused rebinding was saved";
}

TEST_F(BindingOverridesTest, ADamagedFileKeepsItsGoodLinesAndWarnsOnce)
{
    // Copied into strings, since the second SetSharedPath below may replace the store that owns
    // the rows.
    const std::string cancelId = RowOf(BindingOverrides::Shared(), "Common", "Cancel", Input::DeviceKind::Keyboard).id;
    const std::string hintsId = RowOf(BindingOverrides::Shared(), "Common", "Toggle Hints", Input::DeviceKind::Keyboard).id;
    {
        // The inner block closes the stream, so the text is on disk before the store reads it. Of
        // the five lines just the Cancel one is usable; the rest have no setting, the wrong
        // device, an unknown id, or 300 characters of filler.
        std::ofstream out(file);
        out << "this line is not a setting\n"
            << cancelId << "=<Keyboard>/q\n"
            << hintsId << "=<Gamepad>/buttonSouth\n"
            << "00000000-0000-4000-8000-000000000000=<Keyboard>/z\n"
            << std::string(300, 'x') << "\n";
    }
    // The store was first read while the file did not exist. Setting the same path again makes the
    // next Shared() read it anew.
    BindingOverrides::SetSharedPath(file);
    auto& store = BindingOverrides::Shared();
    EXPECT_EQ(RowOf(store, "Common", "Cancel", Input::DeviceKind::Keyboard).path, "<Keyboard>/q");
    EXPECT_EQ(RowOf(store, "Common", "Toggle Hints", Input::DeviceKind::Keyboard).path, "<Keyboard>/i");
    EXPECT_EQ(warnings.size(), 1u) << "one warning for the damaged file";
    BindingOverrides again(file);
    EXPECT_EQ(warnings.size(), 1u) << "a second reading in the same run warned again";
}

TEST_F(BindingOverridesTest, ConflictsAreBetweenMapsThatListenTogether)
{
    auto& store = BindingOverrides::Shared();
    EXPECT_TRUE(store.Conflicts().empty()) << "the shipped controls conflict";

    // A conflict is a pair of row indexes, and the row asked about may stand on either side, so
    // both are compared and the partner is returned. The pairs are fetched on each call and so
    // reflect the latest Set.
    const auto conflictsOf = [&](const BindingRow& row) {
        std::vector<std::string> with;
        for (const auto& [a, b] : store.Conflicts()) {
            const BindingRow& first = store.Rows()[a];
            const BindingRow& second = store.Rows()[b];
            if (first.id == row.id)
                with.push_back(second.map + "/" + second.action);
            else if (second.id == row.id)
                with.push_back(first.map + "/" + first.action);
        }
        return with;
    };
    const BindingRow& reset = RowOf(store, "CatMouse", "ResetLevel", Input::DeviceKind::Keyboard);
    ASSERT_EQ(store.Set(reset.id, "<Keyboard>/d"), "");  // drawing's toggle, on during every level
    EXPECT_EQ(conflictsOf(reset), std::vector<std::string>{"Draw On Anything/Toggle"});
    ASSERT_EQ(store.Set(reset.id, "<Keyboard>/escape"), "");  // the common cancel
    EXPECT_EQ(conflictsOf(reset), std::vector<std::string>{"Common/Cancel"});
    // The maze and the board are never open together, nor the menus' map and drawing.
    ASSERT_EQ(store.Set(reset.id, "<Keyboard>/leftArrow"), "");
    EXPECT_EQ(conflictsOf(reset), std::vector<std::string>{"CatMouse/MoveCursorLeft"});
    const BindingRow& choose = RowOf(store, "ChooseCharacter", "Left", Input::DeviceKind::Keyboard);
    ASSERT_EQ(store.Set(choose.id, "<Keyboard>/u"), "");
    EXPECT_TRUE(conflictsOf(choose).empty());
    // Puts back the shipped key of this one row, which ends its clash with MoveCursorLeft.
    store.Reset(reset.id);
    EXPECT_TRUE(conflictsOf(reset).empty());
}

} // namespace
} // namespace Brindlecove
