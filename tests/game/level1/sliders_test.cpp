// SPDX-License-Identifier: MIT
// The sliding-brick board against the real game server on loopback, for
// both detectives: the board built from the room's grid, the recorded
// solution played through real presses, refusals, the note, and the board
// after a transport loss; then the board and the goal drawing in the level
// as the game builds it, pressed through the pointer and the keys.
#include "game/level1/sliders/manager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "game/level1/sliders/brick.hpp"
#include "game/level1/sliders/brick_button.hpp"
#include "schema/game_state.hpp"
#include "schema/level1_data/puzzle_data.hpp"
#include "content/level1/scene/sliders.hpp"
#include "content/level1/scene/uv_light.hpp"
#include "tests/game/level1/game_room_fixture.hpp"
#include "tests/game/level1/level1_scene_fixture.hpp"
#include "tests/game/level1/level1_screenshots.hpp"

namespace Brindlecove::Level1::Sliders {
namespace {

using Core::GameObject;
using Testing::GameRoomFixture;

const Schema::Data::SliderData& Data() { return Schema::Data::DefaultPuzzleData().slider; }

struct Anchor {
    int row = 0, column = 0, counter = 0;
    bool operator==(const Anchor&) const = default;
};

Anchor RecordOf(const Schema::GameState& state, int id)
{
    const auto& b = state.level1().slider().grid().bricks()[static_cast<std::size_t>(id)];
    return {b.startRow(), b.startColumn(), b.cantMoveCounter()};
}

// The board's looks and solution are ours, so a mistake in them is a build
// mistake: the one reader refuses it and names the entry.
struct BrokenData {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    const char* named;
};

class SliderDataRefusal : public ::testing::TestWithParam<BrokenData> {};

TEST_P(SliderDataRefusal, TheReaderNamesTheBrokenEntry)
{
    auto root = nlohmann::json::parse(Schema::Data::EmbeddedPuzzleJson());
    GetParam().edit(root["slider"]);
    try {
        (void)Schema::Data::ParsePuzzleData(root.dump());
        FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().named), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SliderDataRefusal,
    ::testing::Values(
        BrokenData{"ColourNamedInWords", [](nlohmann::json& s) { s["templates"]["keyBrickColor"] = "red"; },
                   "slider.templates.keyBrickColor"},
        BrokenData{"ColourWithANonHexDigit", [](nlohmann::json& s) { s["templates"]["brick2x1Blue"]["color"] = "#12345g"; },
                   "slider.templates.brick2x1Blue.color"},
        BrokenData{"TemplateMissing", [](nlohmann::json& s) { s["templates"].erase("brick3x1Blue"); }, "brick3x1Blue"},
        BrokenData{"InsetNotANumber", [](nlohmann::json& s) { s["templates"]["brick1x2Green"]["inset"] = "wide"; },
                   "slider.templates.brick1x2Green.inset"},
        BrokenData{"SolutionPressesNoBrick", [](nlohmann::json& s) { s["solution"].push_back(99); }, "slider.solution"},
        BrokenData{"SpacingZero", [](nlohmann::json& s) { s["rowSpacing"] = 0; }, "rowSpacing"}),
    [](const auto& info) { return std::string(info.param.name); });

// A board made of bare objects, as the scene's builder would make it, with
// every feedback counted. relayed: the local client goes through a relay
// whose connections the test can cut.
class SliderBoard : public ::testing::TestWithParam<Detective>, protected GameRoomFixture {
protected:
    explicit SliderBoard(bool relayed = false) : _relayed(relayed) {}

    void SetUp() override
    {
        if (_relayed) RelayLocalConnection();
        Open(GetParam());
        ASSERT_EQ(LocalState().level1().slider().grid().bricks().Count(), Data().bricks.size());
        root = &harness.GetEngine().CreateObject("Board", false);
        cells = &root->CreateChild("Cells");
        auto& start = cells->CreateChild("Start");
        start.GetTransform().SetLocalPosition({-2.0f, 2.0f});
        auto& bricks = root->CreateChild("Bricks");
        board = &root->AddComponent<Manager>();
        board->_gridPositionsSettings = {cells, &start, 0.8f, 0.8f};
        const BrickTemplate make = [this](GameObject& parent, int id) -> Brick& { return MakeBrick(parent, id); };
        board->_brickTypesToSpawn = {&bricks, make, make, make, make};
        board->_solvedFeedback = Counted("Solved", solvedPlays);
        board->_noteFailFeedback = Counted("NoteFail", notePlays["fail"]);
        board->_noteSuccesFeedback = Counted("NoteSuccess", notePlays["success"]);
        board->_noteContinueFeedback = Counted("NoteContinue", notePlays["continue"]);
        board->_noteWiggleFeedback = Counted("NoteWiggle", notePlays["wiggle"]);
        root->SetActive(true);
    }

    Brick& MakeBrick(GameObject& parent, int id)
    {
        auto& o = parent.CreateChild("Brick" + std::to_string(id));
        o.AddComponent<BrickButton>();
        auto& brick = o.AddComponent<Brick>();
        brick.pos = &o;
        brick._cantMoveBrickFeedback = Counted("Refused", refusedPlays[id], &o);
        brick._moveBrickFeedback = Counted("Moved", movedPlays[id], &o);
        return brick;
    }

    Effects::EffectSequence* Counted(const char* name, int& plays, GameObject* under = nullptr)
    {
        auto& sequence = (under != nullptr ? *under : *root).CreateChild(name).AddComponent<Effects::EffectSequence>();
        _counting.push_back(sequence.OnComplete().Subscribe([&plays] { ++plays; }));
        return &sequence;
    }

    Brick& Shown(int id) { return *board->Bricks().at(static_cast<std::size_t>(id)).Get(); }

    // A press on the brick's own button, then the room's answer.
    void PressAndWait(int id)
    {
        const Anchor before = RecordOf(LocalState(), id);
        Shown(id).GetGameObject().GetComponent<BrickButton>()->OnPointerDown({});
        ASSERT_TRUE(PumpUntil([&] { return !(RecordOf(LocalState(), id) == before); })) << "brick " << id;
        harness.PumpFrames(1);
    }

    // What the board shows is what the room holds, brick by brick, each on
    // its anchor cell's marker.
    void ExpectBoardFollowsTheRoom()
    {
        ASSERT_EQ(board->Bricks().size(), Data().bricks.size());
        for (int id = 0; id < static_cast<int>(Data().bricks.size()); ++id) {
            const Anchor room = RecordOf(LocalState(), id);
            const Brick& shown = Shown(id);
            EXPECT_EQ(shown.Row(), room.row) << "brick " << id;
            EXPECT_EQ(shown.Column(), room.column) << "brick " << id;
            const GameObject* cell = board->Cell(room.row, room.column);
            ASSERT_NE(cell, nullptr);
            const auto at = shown.GetGameObject().GetTransform().Position();
            EXPECT_NEAR(at.x, cell->GetTransform().Position().x, 1e-4) << "brick " << id;
            EXPECT_NEAR(at.y, cell->GetTransform().Position().y, 1e-4) << "brick " << id;
        }
    }

    GameObject* root = nullptr;
    GameObject* cells = nullptr;
    Manager* board = nullptr;
    int solvedPlays = 0;
    std::map<std::string, int> notePlays;
    std::map<int, int> refusedPlays, movedPlays;

private:
    bool _relayed;
    std::vector<Core::Subscription> _counting;
};

TEST_P(SliderBoard, ACellMarkerPerCellNamedRowFirstRowsGoingDown)
{
    const auto& d = Data();
    int markers = 0;
    for (const auto& child : cells->Children()) markers += child->Name() != "Start" ? 1 : 0;
    EXPECT_EQ(markers, d.width * d.height);
    for (const auto& [row, column] : {std::pair{0, 0}, std::pair{0, 3}, std::pair{d.height - 1, d.width - 1}}) {
        const GameObject* cell = board->Cell(row, column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Name(), "[" + std::to_string(row) + "," + std::to_string(column) + "]");
        EXPECT_NEAR(cell->GetTransform().LocalPosition().x, -2.0f + 0.8f * static_cast<float>(column), 1e-5);
        EXPECT_NEAR(cell->GetTransform().LocalPosition().y, 2.0f - 0.8f * static_cast<float>(row), 1e-5);
    }
    EXPECT_EQ(board->Cell(d.height, 0), nullptr);
    EXPECT_EQ(board->Cell(0, -1), nullptr);
    ExpectBoardFollowsTheRoom();
}

TEST_P(SliderBoard, TheRecordedSolutionSolvesTheBoardThroughRealPressesAndFreesTheNote)
{
    EXPECT_EQ(notePlays["wiggle"] + (board->_noteWiggleFeedback->IsPlaying() ? 1 : 0), 1) << "the note wiggles at first";
    board->TakeNote();
    EXPECT_EQ(notePlays["fail"], 1) << "stuck before the board is solved";
    EXPECT_FALSE(board->_noteWiggleFeedback->IsPlaying()) << "the first try stops the wiggle";
    EXPECT_FALSE(board->NoteTaken());

    const auto& solution = Data().solution;
    ASSERT_FALSE(solution.empty());
    for (std::size_t i = 0; i < solution.size(); ++i) {
        EXPECT_FALSE(board->Solved()) << "solved before the last press";
        PressAndWait(solution[i]);
        ExpectBoardFollowsTheRoom();
    }
    ASSERT_TRUE(PumpUntil([&] { return board->Solved(); }));
    EXPECT_EQ(Shown(Data().keyBrick).Row(), Data().goalRow);
    EXPECT_EQ(Shown(Data().keyBrick).Column(), Data().goalColumn);
    EXPECT_TRUE(LocalState().level1().slider().grid().solved());
    EXPECT_EQ(solvedPlays, 1);
    EXPECT_EQ(harness.Count("Puzzle solved"), 1);
    int refusals = 0;
    for (const auto& [id, plays] : refusedPlays) refusals += plays;
    EXPECT_EQ(refusals, 0) << "the recorded solution is never refused";

    board->TakeNote();
    EXPECT_EQ(notePlays["success"], 1);
    EXPECT_TRUE(board->NoteTaken());
    // Shown again (a view change, a chapter change): the note shows as taken, no wiggle.
    const int wiggles = notePlays["wiggle"];
    root->SetActive(false);
    root->SetActive(true);
    harness.PumpFrames(2);
    EXPECT_EQ(notePlays["continue"], 1);
    EXPECT_EQ(notePlays["wiggle"], wiggles);
    EXPECT_FALSE(board->_noteWiggleFeedback->IsPlaying());
    EXPECT_EQ(solvedPlays, 1) << "a board shown again is not solved again";
    ExpectBoardFollowsTheRoom();
}

// The key brick starts boxed in (a brick in front, the edge behind): the
// server refuses, the brick wiggles once per press where it lies, and
// nothing is asked again for it.
TEST_P(SliderBoard, EachRefusedPressWigglesOnceWhereTheBrickLiesAndAsksNothingMore)
{
    const int id = Data().keyBrick;
    const Anchor start = RecordOf(LocalState(), id);
    for (int press = 1; press <= 3; ++press) {
        PressAndWait(id);
        const Anchor now = RecordOf(LocalState(), id);
        EXPECT_EQ(now.row, start.row);
        EXPECT_EQ(now.column, start.column);
        EXPECT_EQ(now.counter, start.counter + press) << "one refusal per press";
        EXPECT_EQ(refusedPlays[id], press);
        EXPECT_EQ(Shown(id).Wiggles(), press);
    }
    // Time passes: no resend, no retry, no further refusal.
    for (int i = 0; i < 20; ++i) harness.Advance(0.05);
    EXPECT_EQ(RecordOf(LocalState(), id).counter, start.counter + 3);
    EXPECT_EQ(refusedPlays[id], 3);
    EXPECT_EQ(movedPlays[id], 0);
    ExpectBoardFollowsTheRoom();
    // A refusal followed by a real move: the next brick moves and only it.
    const int other = Data().solution.front();
    PressAndWait(other);
    EXPECT_EQ(movedPlays[other], 1);
    EXPECT_EQ(refusedPlays[other], 0);
    ExpectBoardFollowsTheRoom();
}

INSTANTIATE_TEST_SUITE_P(Detectives, SliderBoard, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

class SliderBoardReconnecting : public SliderBoard {
protected:
    SliderBoardReconnecting() : SliderBoard(true) {}
};

// After a transport loss the client rejoins with a new state tree. The board
// is built again from that tree: the bricks follow the new tree's records
// (the partner's moves show) and its solved flag reaches the board.
TEST_P(SliderBoardReconnecting, AfterATransportLossTheBoardFollowsTheNewTree)
{
    const int first = Data().solution.front();
    PressAndWait(first);
    const Schema::GameState* oldTree = &LocalState();
    DropLocalConnection();
    ASSERT_TRUE(PumpUntil([&] {
        return Network::NetworkManager::State() != oldTree && board->SubscribedState() == Network::NetworkManager::State();
    }));
    harness.PumpFrames(2);
    EXPECT_TRUE(board->Built());
    int markers = 0;
    for (const auto& child : cells->Children()) markers += child->Name().front() == '[' ? 1 : 0;
    EXPECT_EQ(markers, Data().width * Data().height) << "one board, not the old one beside the new";
    ExpectBoardFollowsTheRoom();

    // The partner plays on; every move shows here, and so does the solve.
    for (std::size_t i = 1; i < Data().solution.size(); ++i) {
        const int id = Data().solution[i];
        const Anchor before = RecordOf(LocalState(), id);
        PartnerSend("MoveBrickCommand", Rooms::Payload().Set("id", id));
        ASSERT_TRUE(PumpUntil([&] { return !(RecordOf(LocalState(), id) == before); }));
        harness.PumpFrames(1);
        ExpectBoardFollowsTheRoom();
    }
    ASSERT_TRUE(PumpUntil([&] { return board->Solved(); }));
    EXPECT_EQ(solvedPlays, 1);
    // And this client's presses still count: a solved board refuses them.
    PressAndWait(first);
    EXPECT_EQ(refusedPlays[first], 1);
}

INSTANTIATE_TEST_SUITE_P(Detectives, SliderBoardReconnecting, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Level1::Sliders

namespace Brindlecove::Content::Level1 {
namespace {

using Brindlecove::Level1::Sliders::Manager;
using Testing::Level1Scene;

constexpr const char* kBoard = "FinalRoom/Views/DoorsWall/Sliders";

// The board as the level builds it: OldDog's on his doors wall, the goal
// drawing on Ally's far wall.
class SliderScene : public Level1Scene {
protected:
    bool Ally() const { return GetParam() == Detective::Ally; }
    void ShowSecondWall()
    {
        Frame().EnterForTesting(Chapter::FinalRoom);
        Frame().CurrentViews()->UpdateView(1);
        Settle(0.6);
    }
    Manager& Board() { return *Find("FinalRoom/SliderBoard").GetComponent<Manager>(); }
    std::string BrickPath(int id) { return std::string(kBoard) + "/Bricks/Brick" + std::to_string(id); }
    void WaitForRoom(int id, const std::function<void()>& press)
    {
        const auto& b = LocalState().level1().slider().grid().bricks()[static_cast<std::size_t>(id)];
        const auto before = std::tuple{b.startRow(), b.startColumn(), b.cantMoveCounter()};
        press();
        ASSERT_TRUE(PumpUntil([&] {
            harness.Advance(0.02);
            return std::tuple{b.startRow(), b.startColumn(), b.cantMoveCounter()} != before;
        })) << "brick " << id;
        Settle(0.3);
    }
    static Input::Key Digit(int id) { return static_cast<Input::Key>(static_cast<int>(Input::Key::Digit1) + id); }
};

TEST_P(SliderScene, PointerAndKeysPlayTheRecordedSolutionAndTheNoteIsRead)
{
    ShowSecondWall();
    Level1Screenshots screenshots(harness.GetEngine());
    const std::string who(ToName(GetParam()));
    if (Ally()) {
        // Ally has no board: her wall shows where its red brick must stop.
        EXPECT_EQ(harness.GetEngine().Scenes().ActiveScene()->FindObject("FinalRoom")->FindChild("SliderBoard"), nullptr);
        EXPECT_TRUE(Find("FinalRoom/Views/EscapeWall/SliderGoal/Goal").ActiveInHierarchy());
        EXPECT_FALSE(Find("FinalRoom/Views/EscapeWall/SliderGoal/UvMarks").ActiveInHierarchy()) << "only under UV";
        screenshots.Shoot("level1_Ally_finalroom_slider_goal", 500);
        return;
    }
    ASSERT_TRUE(Board().Built());
    screenshots.Shoot("level1_OldDog_finalroom_sliders_board", 500);

    Click((std::string(kBoard) + "/Note").c_str());
    EXPECT_TRUE(Board().TriedToTakeNote());
    EXPECT_FALSE(Board().NoteTaken());

    // Tab takes the first brick in hand, Space pushes it: the key brick is boxed in.
    WaitForRoom(0, [&] {
        TapKey(Input::Key::Tab);
        TapKey(Input::Key::Space);
    });
    EXPECT_EQ(Board().Bricks()[0].Get()->Wiggles(), 1);

    // Every other press by its digit key, the rest by the pointer on the brick.
    const auto& solution = Schema::Data::DefaultPuzzleData().slider.solution;
    for (std::size_t i = 0; i < solution.size(); ++i) {
        const int id = solution[i];
        WaitForRoom(id, [&] {
            if (i % 2 == 0)
                Click(BrickPath(id).c_str());
            else
                TapKey(Digit(id));
        });
    }
    ASSERT_TRUE(PumpUntil([&] { return Board().Solved(); }));
    const auto& d = Schema::Data::DefaultPuzzleData().slider;
    EXPECT_EQ(Board().Bricks()[static_cast<std::size_t>(d.keyBrick)].Get()->Column(), d.goalColumn);
    Settle(0.5);
    screenshots.Shoot("level1_OldDog_finalroom_sliders_solved", 500);

    Click((std::string(kBoard) + "/Note").c_str());
    EXPECT_TRUE(Board().NoteTaken());
    Settle(0.5);
    EXPECT_TRUE(Find((std::string(kBoard) + "/NoteRead").c_str()).ActiveInHierarchy());
    EXPECT_TRUE(Find((std::string(kBoard) + "/NotePinned").c_str()).ActiveInHierarchy());
    screenshots.Shoot("level1_OldDog_finalroom_sliders_note", 500);
    // A click puts the note away; the pinned one opens it again.
    Click((std::string(kBoard) + "/NoteRead").c_str());
    EXPECT_FALSE(Find((std::string(kBoard) + "/NoteRead").c_str()).ActiveSelf());
    Click((std::string(kBoard) + "/NotePinned").c_str());
    EXPECT_TRUE(Find((std::string(kBoard) + "/NoteRead").c_str()).ActiveSelf());
}

// The hints are written from the level data, in the language loaded, with
// nothing left unfilled; the last one is the recorded solution.
TEST_P(SliderScene, TheHintsAreWrittenFromTheData)
{
    const auto& d = Schema::Data::DefaultPuzzleData();
    for (const PuzzleHints& h : {SliderHints(), UvHints()}) {
        EXPECT_FALSE(h.intro.empty());
        for (const auto* side : {&h.ally, &h.oldDog}) {
            ASSERT_EQ(side->size(), 3u);
            for (const std::string& hint : *side) {
                EXPECT_EQ(hint.find("L1_"), std::string::npos) << hint;
                EXPECT_EQ(hint.find('{'), std::string::npos) << hint;
            }
        }
    }
    const PuzzleHints sliders = SliderHints();
    EXPECT_NE(sliders.ally.back().find(SliderPushes()), std::string::npos);
    EXPECT_EQ(sliders.ally.back(), sliders.oldDog.back()) << "the solution is the same for both";
    EXPECT_NE(sliders.ally.front().find(std::to_string(d.slider.goalRow + 1)), std::string::npos);
    EXPECT_NE(UvHints().ally.back().find(std::to_string(static_cast<int>(d.uvHoldSeconds))), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Detectives, SliderScene, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

// Keys act only while the board is in sight.
class OldDogsSliderKeys : public SliderScene {};

TEST_P(OldDogsSliderKeys, DigitKeysDoNothingWhileTheBoardIsOutOfSight)
{
    Frame().EnterForTesting(Chapter::FinalRoom);
    Settle(0.6);
    const auto& b = LocalState().level1().slider().grid().bricks()[3];
    const int column = b.startColumn();
    TapKey(Input::Key::Digit4);
    Settle(1.0);
    EXPECT_EQ(b.startColumn(), column);
    Frame().CurrentViews()->UpdateView(1);
    Settle(0.6);
    TapKey(Input::Key::Digit4);
    EXPECT_TRUE(PumpUntil([&] {
        harness.Advance(0.02);
        return b.startColumn() != column;
    }));
}

INSTANTIATE_TEST_SUITE_P(OldDog, OldDogsSliderKeys, ::testing::Values(Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Content::Level1
