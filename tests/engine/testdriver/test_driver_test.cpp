// SPDX-License-Identifier: MIT
#include "engine/testdriver/test_driver.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace Brindlecove::TestDriver {
namespace {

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
        pump = engine.OnPollInput().Subscribe([this] { driver.Pump(); });
        driver.RegisterQuery("counter", [this](const Json&) { return Json(counter); });
        driver.RegisterAction("bump", [this](const Json& args) { return Json(counter += args.value("by", 1)); });
        driver.RegisterField("Counter", "value", [](Core::Component& c) { return Json(static_cast<Counter&>(c).value); });
    }

    // Sends one request, ticks until it is answered (at most `frames`), returns the answer.
    Json Ask(const Json& request, int frames = 5)
    {
        const std::size_t before = answers.size();
        driver.Feed(request.dump());
        for (int i = 0; i < frames && answers.size() == before; ++i)
            engine.Tick();
        return answers.size() > before ? answers.back() : Json();
    }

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
        EXPECT_EQ(answer["id"], c.request["id"]);
        EXPECT_EQ(answer["ok"].get<bool>(), c.ok);
        EXPECT_EQ(answer.contains("error"), !c.ok);
    }
    EXPECT_EQ(answers.back()["result"], 7);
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
    EXPECT_TRUE(answers.empty()) << "answered before the condition held";
    counter = 2;
    engine.Tick();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["id"], 1);
    EXPECT_EQ(answers[0]["result"], 2);
    EXPECT_EQ(answers[1]["id"], 2);
}

TEST_F(TestDriverTest, AdvanceMovesTheManualClockInSteps)
{
    const double start = clock.Now();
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

} // namespace
} // namespace Brindlecove::TestDriver
