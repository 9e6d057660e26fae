// SPDX-License-Identifier: MIT
#include "engine/testdriver/test_driver.hpp"

#include "engine/testdriver/query_fields.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace Brindlecove::TestDriver {
namespace {

// Feeds JSON request lines to a TestDriver attached to a real engine on a manual clock, and checks
// the JSON answers it writes back. The fixture pumps the driver from the engine's input-poll event
// and collects parsed answers in a vector, so a request moves forward as the test ticks the
// engine. Two derived fixtures add a keyboard hook and a pointer hook on top of that set-up, and
// both need the base SetUp to have run first. Ordering is much of what is checked: which frame a
// key goes down in, and which requests wait behind another.
struct Counter final : Core::Component {
    int value = 7;
};

class TestDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver.AttachWriter([this](std::string_view line) { answers.push_back(Json::parse(line)); });
        auto& root = engine.CreateObject("Root");
        root.CreateChild("Child").AddComponent<Counter>();
        // Pumping from the input poll ties request handling to engine.Tick(). Subscribing here, in
        // the base set-up, also puts the pump ahead of listeners that derived fixtures add later.
        pump = engine.OnPollInput().Subscribe([this] { driver.Pump(); });
        driver.RegisterQuery("counter", [this](const Json&) { return Json(counter); });
        // Adds "by" to the counter, or 1 when it is left out, and answers with the new total
        // rather than the amount added.
        driver.RegisterAction("bump", [this](const Json& args) { return Json(counter += args.value("by", 1)); });
        // The cast is unchecked, so this getter is valid only for components that really are a
        // Counter.
        driver.RegisterField("Counter", "value", [](Core::Component& c) { return Json(static_cast<Counter&>(c).value); });
    }

    // Sends one request, ticks until it is answered (at most `frames`), returns the answer.
    Json Ask(const Json& request, int frames = 5)
    {
        // Answers pile up over a whole test, so a new one is recognised by the count growing, not
        // by the list being non-empty.
        const std::size_t before = answers.size();
        driver.Feed(request.dump());
        for (int i = 0; i < frames && answers.size() == before; ++i)
            engine.Tick();
        // Running out of frames gives a null Json. Indexing a const null by key throws, so a
        // caller that reads "ok" from it fails instead of passing by accident. If one tick yields
        // several answers, the last is returned.
        return answers.size() > before ? answers.back() : Json();
    }

    // The declaration order matters: the engine is given the clock and the driver is given both,
    // so each is built after what it is given and destroyed before it. The pump comes after the
    // driver, so it is destroyed first.
    Core::ManualClock clock;
    Core::Engine engine{clock};
    TestDriver driver{engine, &clock};
    Core::Subscription pump;
    std::vector<Json> answers;
    int counter = 0;
};

TEST_F(TestDriverTest, AnswersCarryTheRequestIdAndSayWhatWentWrong)
{
    struct Case {
        Json request;
        bool ok;
    };
    const std::vector<Case> cases{
        {{{"id", 1}, {"cmd", "ping"}}, true},
        {{{"id", "two"}, {"cmd", "nope"}}, false},
        {{{"id", 3}, {"cmd", "query"}, {"name", "missing"}}, false},
        {{{"id", 4}, {"cmd", "find"}, {"path", "Root/Nobody"}}, false},
        {{{"id", 5}, {"cmd", "key"}, {"key", "A"}}, false}, // no input hook in this build
        {{{"id", 6}, {"cmd", "get"}, {"path", "Root/Child"}, {"component", "Counter"}, {"field", "value"}}, true},
    };
    for (const auto& c : cases) {
        const Json answer = Ask(c.request);
        SCOPED_TRACE(c.request.dump());
        // Compared as Json values, so the text id "two" has to come back as text and the number 1
        // as a number.
        EXPECT_EQ(answer["id"], c.request["id"]);
        EXPECT_EQ(answer["ok"].get<bool>(), c.ok);
        // An "error" member is present exactly when "ok" is false; a success that carries one
        // fails too.
        EXPECT_EQ(answer.contains("error"), !c.ok);
    }
    // The last case read Counter::value through the registered field, hence the component's
    // initial 7.
    EXPECT_EQ(answers.back()["result"], 7);
}

// A component that reports its key, and which reports it second when two share one.
struct Reporter final : Core::Component, QueryFields {
    std::string key;
    int value = 0;
    void AddQueryFields(Json& fields) const override
    {
        // The first reporter of a key stores a bare number and the second wraps both, so 2
        // followed by 4 becomes [2, 4]. The array thereby records the order in which the
        // components were visited.
        fields[key] = fields.contains(key) ? Json::array({fields[key], value}) : Json(value);
    }
};

// A scene's query learns its keys from the components in it: inactive
// objects included (a chapter off screen), another scene's and a destroyed
// component's left out, parents before children.
TEST_F(TestDriverTest, SceneQueryFieldsComeFromEveryReporterInTheScene)
{
    auto add = [](Core::GameObject& object, std::string key, int value) -> Reporter& {
        auto& reporter = object.AddComponent<Reporter>();
        reporter.key = std::move(key);
        reporter.value = value;
        return reporter;
    };
    Core::Scene& scene = engine.Scenes().CreateScene("Level");
    auto& shown = scene.CreateObject("Shown");
    add(shown, "shown", 1);
    add(shown.CreateChild("Deep"), "shared", 2);
    auto& hidden = scene.CreateObject("Hidden", /*active=*/false);
    add(hidden.CreateChild("Child"), "hidden", 3);
    // Shares its key with the component on "Deep". "Hidden" was created after "Shown", so its 4
    // must come second.
    add(hidden, "shared", 4);
    // No tick runs between Destroy and the query, so the component has to be left out at once.
    add(scene.CreateObject("Going"), "destroyed", 5).Destroy();
    scene.CreateObject("Plain").AddComponent<Counter>();
    add(engine.Scenes().CreateScene("Other").CreateObject("Elsewhere"), "other", 6);

    Json fields = Json::object();
    AddSceneQueryFields(scene, fields);
    // Comparing the whole object also catches extra keys, such as "destroyed" or "other".
    EXPECT_EQ(fields, (Json{{"shown", 1}, {"shared", Json::array({2, 4})}, {"hidden", 3}}));
}

TEST_F(TestDriverTest, FindDescribesTheObjectByPathOrName)
{
    const Json byPath = Ask({{"cmd", "find"}, {"path", "Root/Child"}});
    const Json byName = Ask({{"cmd", "find"}, {"name", "Child"}});
    EXPECT_EQ(byPath["result"], byName["result"]);
    EXPECT_EQ(byPath["result"]["path"], "Root/Child");
    EXPECT_EQ(byPath["result"]["components"], Json::array({"Counter"}));
    EXPECT_EQ(Ask({{"cmd", "find"}, {"path", "Root"}})["result"]["children"], Json::array({"Child"}));
}

TEST_F(TestDriverTest, WaitHoldsLaterRequestsUntilItsQueryMatches)
{
    driver.Feed(Json{{"id", 1}, {"cmd", "wait"}, {"query", "counter"}, {"equals", 2}}.dump());
    driver.Feed(Json{{"id", 2}, {"cmd", "ping"}}.dump());
    engine.Tick();
    engine.Tick();
    // The counter is still 0, so the wait is pending and the ping queued behind it must stay
    // unanswered as well.
    EXPECT_TRUE(answers.empty()) << "answered before the condition held";
    counter = 2;
    engine.Tick();
    // One tick after the match both answers are out, in request order; the wait's result is the
    // value that matched.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["id"], 1);
    EXPECT_EQ(answers[0]["result"], 2);
    EXPECT_EQ(answers[1]["id"], 2);
}

TEST_F(TestDriverTest, AdvanceMovesTheManualClockInSteps)
{
    const double start = clock.Now();
    // One second in steps of 0.25 is four steps. The limit of 20 ticks replaces Ask's default of 5
    // to leave room for them.
    const Json answer = Ask({{"cmd", "advance"}, {"seconds", 1.0}, {"step", 0.25}}, 20);
    EXPECT_TRUE(answer["ok"].get<bool>());
    EXPECT_NEAR(clock.Now() - start, 1.0, 1e-9);
    const Json frames = Ask({{"cmd", "advance"}, {"frames", 3}}, 20);
    EXPECT_TRUE(frames["ok"].get<bool>());
    EXPECT_NEAR(clock.Now() - start, 1.0, 1e-9) << "advancing frames moved time";
}

TEST_F(TestDriverTest, ActionsRunWithTheirArguments)
{
    EXPECT_EQ(Ask({{"cmd", "action"}, {"name", "bump"}, {"args", {{"by", 5}}}})["result"], 5);
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(Ask({{"cmd", "quit"}})["result"], true);
    EXPECT_TRUE(engine.QuitRequested());
}

// A keyboard seen the way game systems see it: read once per frame, after
// the driver has pumped its requests.
class KeyPressTest : public TestDriverTest {
protected:
    void SetUp() override
    {
        // The base set-up subscribes the driver's pump before the poll below is subscribed, so
        // within a tick the hook changes keyDown before the poll reads it.
        TestDriverTest::SetUp();
        driver.SetKeyHook([this](const Json& request) {
            const std::string phase = request.value("phase", "");
            // Only "down" and "up" are accepted, and a missing phase reads as empty and is
            // refused. The driver therefore has to split a press into these two calls itself.
            if (phase != "down" && phase != "up")
                return false;
            keyDown = phase == "down";
            hookCalls.push_back({phase, engine.FrameCount()});
            return true;
        });
        poll = engine.OnPollInput().Subscribe([this] {
            if (keyDown)
                framesSeenDown.push_back(engine.FrameCount());
        });
    }

    struct Call {
        std::string phase;
        std::uint64_t frame;
    };
    bool keyDown = false;
    std::vector<Call> hookCalls;
    std::vector<std::uint64_t> framesSeenDown;
    Core::Subscription poll;
};

TEST_F(KeyPressTest, PressIsHeldForAWholeFrameBeforeItsRelease)
{
    for (const Json& request : {Json{{"cmd", "key"}, {"key", "Space"}},
                                Json{{"cmd", "key"}, {"key", "Space"}, {"phase", "press"}}}) {
        SCOPED_TRACE(request.dump());
        hookCalls.clear();
        framesSeenDown.clear();
        const Json answer = Ask(request);
        ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
        ASSERT_EQ(hookCalls.size(), 2u);
        EXPECT_EQ(hookCalls[0].phase, "down");
        EXPECT_EQ(hookCalls[1].phase, "up");
        // If the key goes down in frame n, the poll of frame n sees it. The release comes in frame
        // n + 1 ahead of that frame's poll, which leaves n as the only frame recorded.
        EXPECT_EQ(hookCalls[1].frame, hookCalls[0].frame + 1);
        EXPECT_FALSE(keyDown);
        // The frame it went down in saw it down, and only that frame.
        EXPECT_EQ(framesSeenDown, std::vector<std::uint64_t>{hookCalls[0].frame});
    }
}

TEST_F(KeyPressTest, PressHoldsLaterRequestsAndDownUpPassStraightThrough)
{
    driver.Feed(Json{{"id", 1}, {"cmd", "key"}, {"key", "A"}}.dump());
    driver.Feed(Json{{"id", 2}, {"cmd", "ping"}}.dump());
    engine.Tick();
    EXPECT_TRUE(answers.empty()) << "answered before the key went up";
    engine.Tick();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["id"], 1);
    EXPECT_EQ(answers[1]["id"], 2);

    hookCalls.clear();
    // The limit of one frame is part of the check: a separate down or up must be answered within a
    // single tick, unlike a press.
    EXPECT_TRUE(Ask({{"cmd", "key"}, {"key", "A"}, {"phase", "down"}}, 1)["ok"].get<bool>());
    EXPECT_TRUE(keyDown);
    EXPECT_TRUE(Ask({{"cmd", "key"}, {"key", "A"}, {"phase", "up"}}, 1)["ok"].get<bool>());
    EXPECT_FALSE(keyDown);
    ASSERT_EQ(hookCalls.size(), 2u);
    // A phase the hook refuses is an error, and nothing stays held.
    const Json refused = Ask({{"cmd", "key"}, {"key", "A"}, {"phase", "sideways"}});
    EXPECT_FALSE(refused["ok"].get<bool>());
    EXPECT_FALSE(keyDown);
}

// Two buttons of one name under different panels, and a name only one object has.
class PointerPathTest : public TestDriverTest {
protected:
    void SetUp() override
    {
        TestDriverTest::SetUp();
        // Root comes from the base set-up, so the dereference relies on the call above.
        auto& root = *engine.FindObject("Root");
        auto& panel = root.CreateChild("Panel");
        panel.CreateChild("Button");
        panel.CreateChild("Lonely");
        root.CreateChild("Other").CreateChild("Button");
        driver.SetPointerHook([this](const Json& request) {
            seen.push_back(request);
            return true;
        });
    }

    std::vector<Json> seen;
};

TEST_F(PointerPathTest, FullPathsAndUniqueNamesReachTheHookAsFullPaths)
{
    struct Case {
        std::string given;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"Root/Panel/Button", "Root/Panel/Button"},
        {"Root/Other/Button", "Root/Other/Button"},
        {"Lonely", "Root/Panel/Lonely"},
        {"Root", "Root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        seen.clear();
        const Json answer = Ask({{"cmd", "pointer"}, {"kind", "click"}, {"path", c.given}});
        ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
        // The list is cleared for each case, so this means exactly one hook call per request.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0]["path"], c.expected);
    }
    seen.clear();
    const Json drag = Ask({{"cmd", "pointer"}, {"kind", "drag"}, {"from", "Lonely"}, {"to", "Root/Other/Button"}});
    ASSERT_TRUE(drag["ok"].get<bool>()) << drag.dump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["from"], "Root/Panel/Lonely");
    EXPECT_EQ(seen[0]["to"], "Root/Other/Button");
}

TEST_F(PointerPathTest, AmbiguousOrMissingNamesAreErrorsThatNeverReachTheHook)
{
    const Json ambiguous = Ask({{"cmd", "pointer"}, {"kind", "click"}, {"path", "Button"}});
    ASSERT_FALSE(ambiguous["ok"].get<bool>());
    // Candidates are full paths, listed in the order their parents were created: Panel, then
    // Other.
    EXPECT_EQ(ambiguous["error"]["candidates"], Json::array({"Root/Panel/Button", "Root/Other/Button"}));
    EXPECT_NE(ambiguous["error"]["error"].get<std::string>().find("ambiguous"), std::string::npos);

    const Json ambiguousTarget = Ask({{"cmd", "pointer"}, {"kind", "drag"}, {"from", "Lonely"}, {"to", "Button"}});
    EXPECT_FALSE(ambiguousTarget["ok"].get<bool>());
    // The error names the end of the drag that failed to resolve; "Lonely" alone would have been
    // fine.
    EXPECT_EQ(ambiguousTarget["error"]["to"], "Button");

    // "Panel/Button" counts as missing although such a pair exists under Root: a path has to start
    // at the root, and only a single name is searched for.
    for (const char* missing : {"Nobody", "Root/Panel/Nobody", "Panel/Button"}) {
        SCOPED_TRACE(missing);
        const Json answer = Ask({{"cmd", "pointer"}, {"kind", "click"}, {"path", missing}});
        EXPECT_FALSE(answer["ok"].get<bool>());
        EXPECT_FALSE(answer["error"].contains("candidates"));
    }
    EXPECT_TRUE(seen.empty());

    // "find" reads paths the same way.
    EXPECT_EQ(Ask({{"cmd", "find"}, {"path", "Lonely"}})["result"]["path"], "Root/Panel/Lonely");
    EXPECT_FALSE(Ask({{"cmd", "find"}, {"path", "Button"}})["ok"].get<bool>());
}

} // namespace
} // namespace Brindlecove::TestDriver
