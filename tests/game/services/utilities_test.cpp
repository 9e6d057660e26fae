// SPDX-License-Identifier: MIT
#include <array>
#include <map>

#include "engine/core/platform_log.hpp"
#include "engine/core/preferences.hpp"
#include "game/services/change_parent.hpp"
#include "game/services/clipboard.hpp"
#include "game/services/command_line_arguments.hpp"
#include "game/services/detect_first_open.hpp"
#include "game/services/object_finder.hpp"
#include "game/services/random_string.hpp"
#include "game/services/sequence_runner.hpp"
#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove {
namespace {

using Core::GameObject;
using Core::Testing::EngineTest;

// ---- SequenceRunner

class Starter : public Core::Component {
public:
    // The scene factory sets this right after AddComponent. Start dereferences it without a null
    // check, so it must be set before Start runs.
    int* progress = nullptr;

protected:
    // Hands the sequence to the runner instead of running it on this component, so destroying the
    // Button object with its scene does not end the count.
    void Start() override { SequenceRunner::Instance()->Run(Count(*progress)); }

private:
    // Static, so the coroutine frame holds no pointer to the Starter, which dies halfway through.
    // The reference parameter stays a reference inside the frame, so the counted int must outlive
    // the sequence.
    static Core::Sequence Count(int& progress) {
        for (int i = 0; i < 3; ++i) {
            // The wait comes before the increment, so the counts fall at about 1, 2 and 3 seconds
            // after the start.
            co_await Core::WaitSeconds{1.0};
            ++progress;
        }
    }
};

TEST_F(EngineTest, SequenceOnTheRunnerOutlivesItsStarterAndItsScene) {
    int progress = 0;
    engine.Scenes().Register("Menu", [&](Core::Scene& s) {
        s.CreateObject("Runner").AddComponent<SequenceRunner>();
        s.CreateObject("Button").AddComponent<Starter>().progress = &progress;
    });
    engine.Scenes().Register("Level1", [](Core::Scene& s) { s.CreateObject("Second").AddComponent<SequenceRunner>(); });
    engine.Scenes().LoadScene("Menu");
    // The extra 0.05 s puts the check clearly after the first wait and well before the second.
    PlayFor(1.05);
    EXPECT_EQ(progress, 1);

    engine.Scenes().LoadScene("Level1"); // the starter is gone, a duplicate runner arrives
    EXPECT_EQ(engine.FindObject("Button"), nullptr);
    // Play time now adds up to 1.05 + 2.05 = 3.1 s, past the third wait. A count tied to the Menu
    // scene would have stopped at 1.
    PlayFor(2.05);
    EXPECT_EQ(progress, 3);
    EXPECT_EQ(engine.FindObject("Second"), nullptr);
    ASSERT_NE(SequenceRunner::Instance(), nullptr);
    // The first runner survives the scene change because it sits in the kept-alive scene, while
    // the duplicate's whole object is gone.
    EXPECT_TRUE(SequenceRunner::Instance()->GetGameObject().GetScene().IsKeptAliveScene());
}

// ---- DetectFirstOpen

class FirstOpenTest : public EngineTest {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from sharing one
        // preferences file.
        path = std::filesystem::temp_directory_path() / ("bc_first_open_" + std::to_string(::getpid()) + ".json");
        // A file left by an earlier process with the same id could already hold the key, so it
        // goes before the preferences are pointed at the path.
        std::filesystem::remove(path);
        Core::Preferences::SetDevicePath(path);
    }
    void TearDown() override { std::filesystem::remove(path); }
    std::filesystem::path path;
};

// The two checks straddle the one-second mark: 0.9 s is still a first open, 0.9 + 0.2 = 1.1 s is
// not.
TEST_F(FirstOpenTest, KeyIsStoredAfterOneSecondAndClearedOnQuit) {
    EXPECT_TRUE(Utils::DetectFirstOpen::IsFirstOpen());
    ASSERT_NE(engine.FindObject("DetectFirstOpen"), nullptr);
    PlayFor(0.9);
    EXPECT_TRUE(Utils::DetectFirstOpen::IsFirstOpen());
    PlayFor(0.2);
    EXPECT_FALSE(Utils::DetectFirstOpen::IsFirstOpen());
    // A separate Preferences object built from the path has to get the value from the file.
    EXPECT_EQ(Core::Preferences(path).GetInt("FirstOpen"), 1); // on disk, not only in memory

    engine.Quit();
    engine.Run(); // Run returns at once and raises the quit notification
    EXPECT_TRUE(Utils::DetectFirstOpen::IsFirstOpen());
    EXPECT_FALSE(Core::Preferences(path).HasKey("FirstOpen"));
}

// Plays a previous run that stored the key and ended without the quit notification, which is what
// clears it in the test above.
TEST_F(FirstOpenTest, RunEndedWithoutQuitMakesTheNextStartNotFirst) {
    Core::Preferences(path).SetInt("FirstOpen", 1);
    // Set again after the write, so the device preferences are pointed at a file that already
    // holds the key.
    Core::Preferences::SetDevicePath(path);
    EXPECT_FALSE(Utils::DetectFirstOpen::IsFirstOpen());
    Utils::DetectFirstOpen::Reset();
    EXPECT_TRUE(Utils::DetectFirstOpen::IsFirstOpen());
}

// ---- CommandLineArguments

struct ArgsCase {
    // Becomes the test name suffix, so it must be unique and made of characters GoogleTest accepts
    // in names.
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> expected;
};

class CommandLineTable : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineTable, Parses) {
    const auto table = CommandLineArguments::Parse(GetParam().args);
    // Copying into an ordered map makes the comparison independent of the order in which the table
    // yields its entries.
    const std::map<std::string, std::string> parsed(table.begin(), table.end());
    EXPECT_EQ(parsed, GetParam().expected);
}

// An argument with a leading dash is a key and takes the next argument as its value unless that is
// a key too: in "-a x -b -c y", -b is followed by -c and so gets an empty value. An empty argument
// counts as a value, so -name consumes it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTable,
    ::testing::Values(ArgsCase{"KeysValuesAndBareKeys", {"-a", "x", "-b", "-c", "y"}, {{"-a", "x"}, {"-b", ""}, {"-c", "y"}}},
                      ArgsCase{"FirstValueWins", {"-level", "1", "-level", "2"}, {{"-level", "1"}}},
                      ArgsCase{"LooseValuesAreIgnored", {"stray", "-k", "v", "extra"}, {{"-k", "v"}}},
                      ArgsCase{"TrailingKeyHasEmptyValue", {"-x", "1", "-last"}, {{"-x", "1"}, {"-last", ""}}},
                      ArgsCase{"EmptyArgumentIsAValue", {"-name", "", "-n"}, {{"-name", ""}, {"-n", ""}}},
                      ArgsCase{"NothingAtAll", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Callers pass the key without its dash. A bare key gives an empty string and an absent key gives
// nullopt, so the two can be told apart.
TEST(CommandLineArguments, GetLooksUpWithTheDash) {
    const auto table = CommandLineArguments::Parse({"-a", "x", "-b", "-c", "y"});
    EXPECT_EQ(CommandLineArguments::Get(table, "a"), std::optional<std::string>("x"));
    EXPECT_EQ(CommandLineArguments::Get(table, "b"), std::optional<std::string>(""));
    EXPECT_EQ(CommandLineArguments::Get(table, "d"), std::nullopt);
}

// ---- RandomString

TEST(RandomString, UniformOverTheAlphabet) {
    const std::string alphabet = RandomString::Alphabet;
    std::map<char, int> counts;
    constexpr int kPerChar = 5000;
    const std::string text = RandomString::Generate(kPerChar * static_cast<int>(alphabet.size()));
    ASSERT_EQ(text.size(), kPerChar * alphabet.size());
    for (char c : text) ++counts[c];
    // As many distinct characters as the alphabet has, each of them found in it below, means that
    // no character is missing.
    ASSERT_EQ(counts.size(), alphabet.size());
    for (auto [c, n] : counts) {
        EXPECT_NE(alphabet.find(c), std::string::npos);
        // 5000 expected, standard deviation about 70: 700 is ten of them.
        EXPECT_NEAR(n, kPerChar, 700) << c;
    }
    EXPECT_EQ(RandomString::Generate(6).size(), 6u);
    // Two equal draws of 24 characters are possible in theory but far too unlikely to make the
    // test flaky.
    EXPECT_NE(RandomString::Generate(24), RandomString::Generate(24));
    EXPECT_EQ(RandomString::Generate(0), "");
    EXPECT_THROW((void)RandomString::Generate(-1), std::invalid_argument);
}

// ---- Clipboard and ObjectFinder

TEST(Clipboard, CopiesThroughTheBackend) {
    struct Fake : Utils::ClipboardBackend {
        std::string text;
        bool SetText(std::string_view t) override {
            // Copies the characters, since the view need not stay valid after the call.
            text = t;
            return true;
        }
    } fake;
    Utils::Clipboard::SetBackend(&fake);
    EXPECT_TRUE(Utils::Clipboard::CopyToClipboard("K7Q2ZD"));
    // The backend is a local variable, so the clipboard must let go of the pointer before this
    // test returns.
    Utils::Clipboard::SetBackend(nullptr);
    EXPECT_EQ(fake.text, "K7Q2ZD");
}

TEST_F(EngineTest, ObjectFinderSeesInactiveAndKeptAliveObjects) {
    GameObject& hidden = engine.CreateObject("Panel").CreateChild("Hidden", false);
    GameObject& kept = engine.CreateObject("Kept");
    kept.KeepAlive();
    EXPECT_EQ(ObjectFinder::Find("Hidden"), &hidden);
    EXPECT_EQ(ObjectFinder::Find("Kept"), &kept);
    EXPECT_EQ(ObjectFinder::Find("Nowhere"), nullptr);
}

// ---- ChangeParent

struct ParentCase {
    ChangeParentEventFunction when;
    bool movedAfterCreate;
    bool movedAfterStart;
};

// EngineTest is not itself parameterised, so the parameter access is mixed in through
// WithParamInterface.
class ChangeParentTable : public EngineTest, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(ChangeParentTable, MovesAtItsMoment) {
    GameObject& target = engine.CreateObject("Target");
    GameObject& holder = engine.CreateObject("Holder");
    // Created inactive so that the moment and the new parent are both set before Awake and
    // OnEnable can run.
    GameObject& mover = holder.CreateChild("Mover", false);
    auto& change = mover.AddComponent<ChangeParent>();
    change.eventFunction = GetParam().when;
    change.newParent = target;
    mover.SetActive(true); // created (Awake) and activated (OnEnable) now
    // Checked before any frame has run, which is what separates OnStart from the other two
    // moments.
    EXPECT_EQ(mover.Parent() == &target, GetParam().movedAfterCreate);
    Frame();
    EXPECT_EQ(mover.Parent() == &target, GetParam().movedAfterStart);
}

INSTANTIATE_TEST_SUITE_P(Moments, ChangeParentTable,
                         ::testing::Values(ParentCase{ChangeParentEventFunction::OnCreate, true, true},
                                           ParentCase{ChangeParentEventFunction::OnActivate, true, true},
                                           ParentCase{ChangeParentEventFunction::OnStart, false, true}));

TEST_F(EngineTest, ChangeParentOnActivateMovesBackEachTime) {
    GameObject& target = engine.CreateObject("Target");
    GameObject& elsewhere = engine.CreateObject("Elsewhere");
    GameObject& mover = engine.CreateObject("Mover", false);
    auto& change = mover.AddComponent<ChangeParent>();
    change.eventFunction = ChangeParentEventFunction::OnActivate;
    change.newParent = target;
    mover.SetActive(true);
    // Moves the object away while it is active, so only a second activation can bring it back to
    // the target.
    mover.SetParent(&elsewhere);
    mover.SetActive(false);
    mover.SetActive(true);
    EXPECT_EQ(mover.Parent(), &target);
}

TEST_F(EngineTest, RemoveParentOnEnableDetachesKeepingWorldPlace) {
    GameObject& parent = engine.CreateObject("Parent");
    parent.GetTransform().SetLocalPosition({3.0f, 4.0f});
    GameObject& child = parent.CreateChild("Child", false);
    child.GetTransform().SetLocalPosition({1.0f, 1.0f});
    child.AddComponent<RemoveParentOnEnable>();
    child.SetActive(true);
    EXPECT_EQ(child.Parent(), nullptr);
    // World position before detaching is (3, 4) + (1, 1) = (4, 5). Keeping the local position
    // instead would give (1, 1).
    EXPECT_EQ(child.GetTransform().Position(), (Core::Vec2{4.0f, 5.0f}));
}

} // namespace
} // namespace Brindlecove
