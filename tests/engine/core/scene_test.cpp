// SPDX-License-Identifier: MIT
#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove::Core::Testing {
namespace {

// Tests loading and unloading of scenes by name: which scenes remain, which one is active, and
// when a load takes effect. The fixture registers three scenes with one recorded root each and
// notes each load notification. Outside a frame a plain load completes within the call; one
// requested from a component's Update, through the hook defined here, or asynchronously waits for
// the end of a frame.
class Loader : public Component {
public:
    std::function<void()> onUpdate;

protected:
    void Update(float) override {
        if (onUpdate) onUpdate();
    }
};

class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        for (const char* name : {"Menu", "Level1", "Overlay"}) {
            // Captures name by value: the pointer refers to a string literal and stays valid when
            // the builder runs long after this loop.
            engine.Scenes().Register(name, [this, name](Scene& s) {
                s.CreateObject(std::string(name) + "Root").AddComponent<Recorder>(journal);
            });
        }
        loadedSub = engine.Scenes().OnSceneLoaded().Subscribe([this](Scene& s, LoadSceneMode mode) {
            loaded.push_back(s.Name() + (mode == LoadSceneMode::Single ? ":single" : ":additive"));
        });
    }
    // Lists scenes in load order, so comparisons also check that an additive scene is appended.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (Scene* s : engine.Scenes().LoadedScenes()) out.push_back(s->Name());
        return out;
    }
    std::vector<std::string> loaded;
    // Declared after loaded, so it is destroyed first and the callback cannot outlive the vector
    // it writes to.
    Subscription loadedSub;
};

TEST_F(SceneTest, SingleReplacesAdditiveAppendsAndUnloadRemoves) {
    engine.Scenes().LoadScene("Menu");
    engine.Scenes().LoadScene("Overlay", LoadSceneMode::Additive);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Menu", "Overlay"}));
    // An additive load leaves the active scene as it was.
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Menu");

    engine.Scenes().LoadScene("Level1");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Level1"}));
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Level1");
    EXPECT_EQ(engine.FindObject("MenuRoot"), nullptr);

    engine.Scenes().LoadScene("Overlay", LoadSceneMode::Additive);
    EXPECT_TRUE(engine.Scenes().UnloadScene("Level1"));
    // The scene is already gone, so a repeated unload reports false rather than throwing.
    EXPECT_FALSE(engine.Scenes().UnloadScene("Level1"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Overlay"}));
    // Unloading the active scene passes that role to the one still loaded.
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Overlay");

    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu:single", "Overlay:additive", "Level1:single",
                                                "Overlay:additive"}));
}

TEST_F(SceneTest, LoadedNotificationComesAfterTheContentWoke) {
    bool awakeBeforeNotice = false;
    auto sub = engine.Scenes().OnSceneLoaded().Subscribe([&](Scene& s, LoadSceneMode) {
        awakeBeforeNotice = s.FindObject(s.Name() + "Root")->GetComponent<Recorder>()->HasAwoken();
    });
    engine.Scenes().LoadScene("Menu");
    EXPECT_TRUE(awakeBeforeNotice);
}

TEST_F(SceneTest, LoadDuringAFrameCompletesAtItsEnd) {
    engine.Scenes().LoadScene("Menu");
    Loader& loader = engine.FindObject("MenuRoot")->AddComponent<Loader>();
    bool sawOldSceneDuringFrame = false;
    loader.onUpdate = [&] {
        // Null means the load is only queued: the old scene has to stay while its own components
        // are being updated.
        EXPECT_EQ(engine.Scenes().LoadScene("Level1"), nullptr);
        sawOldSceneDuringFrame = engine.Scenes().GetScene("Menu") != nullptr;
        // Keeps the load from being requested again. It has to come last, since it destroys the
        // running lambda together with its captures.
        loader.onUpdate = nullptr;
    };
    Frame();
    EXPECT_TRUE(sawOldSceneDuringFrame);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Level1"}));
}

TEST_F(SceneTest, AsyncLoadFinishesOnTheMainThreadBetweenFrames) {
    Task<Scene*> load = engine.Scenes().LoadSceneAsync("Level1", LoadSceneMode::Additive);
    EXPECT_FALSE(load.IsDone());
    EXPECT_TRUE(Names().empty());
    Frame(); // built at the end of this frame
    EXPECT_EQ(Names(), (std::vector<std::string>{"Level1"}));
    // Building the scene and finishing the task are separate steps, so the task needs one frame
    // more than the scene.
    Frame(); // its awaiter resumes in the next task phase
    ASSERT_TRUE(load.IsDone());
    EXPECT_EQ(load.TakeResult()->Name(), "Level1");
}

TEST_F(SceneTest, UnknownSceneNameIsRefusedWithAFix) {
    try {
        engine.Scenes().LoadScene("Level9");
        FAIL() << "expected a throw";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("Register"), std::string::npos);
    }
    // The async version also throws from the call itself; an error stored in the discarded task
    // would go unnoticed.
    EXPECT_THROW((void)engine.Scenes().LoadSceneAsync("Level9"), std::invalid_argument);
}

TEST_F(SceneTest, FailingBuilderLeavesNothingBehind) {
    engine.Scenes().Register("Broken", [](Scene& s) {
        // Created before the throw, so the test shows that objects already built are removed and
        // that Menu stays loaded.
        s.CreateObject("Half");
        throw std::runtime_error("bad data");
    });
    engine.Scenes().LoadScene("Menu");
    EXPECT_THROW(engine.Scenes().LoadScene("Broken", LoadSceneMode::Additive), std::runtime_error);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(engine.FindObject("Half"), nullptr);
}

} // namespace
} // namespace Brindlecove::Core::Testing
