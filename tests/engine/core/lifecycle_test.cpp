// SPDX-License-Identifier: MIT
#include <functional>

#include "engine/core/single_instance.hpp"
#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove::Core::Testing {
namespace {

// Tree used by every case: P -> (A -> A1), B, each with a Recorder.
struct Tree {
    GameObject* p = nullptr;
    GameObject* a = nullptr;
    GameObject* a1 = nullptr;
    GameObject* b = nullptr;
    // Compares the name against all four pointers, so each must be set before the first call;
    // Build does that. A name outside the tree throws, which makes a misspelt table row fail
    // loudly instead of dereferencing null.
    GameObject& ByName(const std::string& name) const {
        for (GameObject* o : {p, a, a1, b}) {
            if (o->Name() == name) return *o;
        }
        throw std::invalid_argument(name);
    }
};

struct LifecycleCase {
    // Becomes the suffix of the generated test's name, so it may hold just letters, digits and
    // underscores and must be unique in the table.
    const char* name;
    std::vector<std::string> inactiveAtStart; // objects created with active=false
    std::function<void(Tree&)> act;
    bool endFrame; // run a frame after act (destruction is end-of-frame)
    std::vector<std::string> expected;
};

class LifecycleTable : public EngineTest, public ::testing::WithParamInterface<LifecycleCase> {
protected:
    // Builds the tree through a scene, then plays one frame and clears the journal. Awake,
    // OnEnable and Start of whatever is active are thereby over, and a case sees just what its own
    // act causes.
    Tree Build(const std::vector<std::string>& inactive) {
        // True unless the name is listed. With {"A"}, A is created inactive while A1 still gets
        // active=true, so A1 is held off by its parent alone.
        auto active = [&](const char* n) { return std::find(inactive.begin(), inactive.end(), n) == inactive.end(); };
        Tree t;
        // The builder writes into the local t by reference, so the scene has to be loaded before
        // Build returns and must not be loaded again later.
        engine.Scenes().Register("Tree", [&](Scene& s) {
            t.p = &s.CreateObject("P", active("P"));
            t.a = &t.p->CreateChild("A", active("A"));
            t.a1 = &t.a->CreateChild("A1", active("A1"));
            t.b = &t.p->CreateChild("B", active("B"));
            for (GameObject* o : {t.p, t.a, t.a1, t.b}) o->AddComponent<Recorder>(journal);
        });
        engine.Scenes().LoadScene("Tree");
        // Without this frame the pending Start calls would turn up in the journal of each case
        // that ends with a frame.
        Frame();
        journal.clear();
        return t;
    }
};

TEST_P(LifecycleTable, RunsCallbacksInOrder) {
    const LifecycleCase& c = GetParam();
    Tree tree = Build(c.inactiveAtStart);
    c.act(tree);
    // With endFrame false, the expected list holds only what fired synchronously inside act; with
    // true it also takes in Start calls and deferred destruction.
    if (c.endFrame) Frame();
    // Compares the whole journal, so an extra callback fails a case just as a missing or misplaced
    // one does.
    EXPECT_EQ(journal, c.expected);
}

void Deactivate(Tree& t, const char* name) { t.ByName(name).SetActive(false); }
void Activate(Tree& t, const char* name) { t.ByName(name).SetActive(true); }
// Dereferences without a check, relying on Build having given each object a Recorder.
Recorder& RecorderOf(Tree& t, const char* name) { return *t.ByName(name).GetComponent<Recorder>(); }

// Two walks explain the lists. Switching on goes parent first with siblings in creation order: P,
// A, A1, B. Switching off is the exact reverse: B, A1, A, P.
INSTANTIATE_TEST_SUITE_P(
    Cascades, LifecycleTable,
    ::testing::Values(
        LifecycleCase{"DeactivateRootLeavesChildrenFirstInReverse", {}, [](Tree& t) { Deactivate(t, "P"); }, false,
                      {"B.OnDisable", "A1.OnDisable", "A.OnDisable", "P.OnDisable"}},
        LifecycleCase{"ReactivateRootEntersParentFirstWithoutAwakeOrStart", {},
                      [](Tree& t) {
                          // Awake and Start already ran in Build. The frame after act gives a
                          // wrongly repeated Start the chance to show up, and the list proves
                          // there is none.
                          Deactivate(t, "P");
                          Activate(t, "P");
                      },
                      true,
                      {"B.OnDisable", "A1.OnDisable", "A.OnDisable", "P.OnDisable", "P.OnEnable", "A.OnEnable",
                       "A1.OnEnable", "B.OnEnable"}},
        LifecycleCase{"InactiveChildStaysOffWhenParentReturns", {},
                      [](Tree& t) {
                          // Clears A's own flag, which logs A1 and A. Switching P off then has
                          // only B and P left to disable, and switching it on again brings back P
                          // and B, because A's own flag is still false.
                          Deactivate(t, "A");
                          Deactivate(t, "P");
                          Activate(t, "P");
                      },
                      false,
                      {"A1.OnDisable", "A.OnDisable", "B.OnDisable", "P.OnDisable", "P.OnEnable", "B.OnEnable"}},
        LifecycleCase{"ObjectCreatedInactiveWakesOnFirstActivation", {"A"},
                      [](Tree& t) { Activate(t, "A"); }, true,
                      {"A.Awake", "A.OnEnable", "A1.Awake", "A1.OnEnable", "A.Start", "A1.Start"}},
        LifecycleCase{"ActivatingUnderInactiveParentDoesNothing", {"P"},
                      [](Tree& t) {
                          // With P off since its creation, nothing below it has woken. Flipping
                          // A's own flag changes no effective state, so even a following frame
                          // logs nothing.
                          Deactivate(t, "A");
                          Activate(t, "A");
                      },
                      true, {}},
        LifecycleCase{"DestroyWaitsForEndOfFrameThenDisablesAllBeforeDestroying", {},
                      [](Tree& t) { t.p->Destroy(); }, true,
                      {"B.OnDisable", "A1.OnDisable", "A.OnDisable", "P.OnDisable", "B.OnDestroy", "A1.OnDestroy",
                       "A.OnDestroy", "P.OnDestroy"}},
        LifecycleCase{"DestroyingNeverWokenObjectsRunsNothing", {"P"}, [](Tree& t) { t.p->Destroy(); }, true, {}},
        LifecycleCase{"DestroyingInactiveWokenChildSkipsOnDisable", {},
                      [](Tree& t) {
                          // Both OnDisable entries come from this call. The later destruction
                          // finds A and A1 already off and adds only their OnDestroy.
                          Deactivate(t, "A");
                          t.a->Destroy();
                      },
                      true, {"A1.OnDisable", "A.OnDisable", "A1.OnDestroy", "A.OnDestroy"}},
        LifecycleCase{"DisableAndEnableComponent", {},
                      [](Tree& t) {
                          // Toggles the component's own flag while its object stays active. The
                          // callbacks fire inside SetEnabled, so no frame is needed, and no second
                          // Awake or Start follows.
                          RecorderOf(t, "B").SetEnabled(false);
                          RecorderOf(t, "B").SetEnabled(true);
                      },
                      false, {"B.OnDisable", "B.OnEnable"}},
        LifecycleCase{"DestroyComponentAlone", {}, [](Tree& t) { RecorderOf(t, "A1").Destroy(); }, true,
                      {"A1.OnDisable", "A1.OnDestroy"}},
        LifecycleCase{"ReparentUnderInactiveObjectDisables", {"B"}, [](Tree& t) { t.a->SetParent(t.b); }, false,
                      {"A1.OnDisable", "A.OnDisable"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, StartRunsBeforeTheFirstFixedUpdateAndUpdateOnce) {
    GameObject& o = engine.CreateObject("X");
    // The second argument makes the Recorder log its update callbacks too; the table's Recorders
    // leave it out and their journals show none. Outside a scene builder, adding the component
    // wakes and enables it immediately.
    o.AddComponent<Recorder>(journal, true);
    EXPECT_EQ(journal, (std::vector<std::string>{"X.Awake", "X.OnEnable"}));
    journal.clear();
    Frame(0.03); // one 0.02 s physics step fits
    Frame(0.01); // accumulator reaches 0.04: a second step
    // Start appears once, ahead of the first physics step, and in each frame the fixed step comes
    // before Update.
    EXPECT_EQ(journal, (std::vector<std::string>{"X.Start", "X.FixedUpdate", "X.Update", "X.FixedUpdate", "X.Update"}));
}

TEST_F(EngineTest, SceneContentWakesAfterItsBuilderFinished) {
    engine.Scenes().Register("S", [&](Scene& s) {
        s.CreateObject("First").AddComponent<Recorder>(journal);
        GameObject& kept = s.CreateObject("Kept");
        // Takes the object out of the scene's own waking order: Kept is created second but wakes
        // third, after Second.
        kept.KeepAlive();
        kept.AddComponent<Recorder>(journal);
        s.CreateObject("Second").AddComponent<Recorder>(journal);
        // Marks the moment the builder ends. As the first entry in the journal, it shows that no
        // component woke while the builder was still creating objects.
        journal.push_back("builder done");
    });
    engine.Scenes().LoadScene("S");
    EXPECT_EQ(journal, (std::vector<std::string>{"builder done", "First.Awake", "First.OnEnable", "Second.Awake",
                                                 "Second.OnEnable", "Kept.Awake", "Kept.OnEnable"}));
}

// A component that deactivates its own object while being enabled: the
// nested change wins and the callbacks stay balanced.
class SelfDisabler : public Component {
public:
    explicit SelfDisabler(std::vector<std::string>& j) : _j(&j) {}

protected:
    void OnEnable() override {
        // Logged before SetActive, because the nested OnDisable runs inside that call and has to
        // come second.
        _j->push_back("OnEnable");
        GetGameObject().SetActive(false);
    }
    void OnDisable() override { _j->push_back("OnDisable"); }

private:
    std::vector<std::string>* _j;
};

TEST_F(EngineTest, NestedDeactivationDuringActivationStaysBalanced) {
    GameObject& parent = engine.CreateObject("Parent");
    // Adding the component runs OnEnable at once, so Parent is already inactive when the child is
    // created and the child's Recorder does not wake.
    parent.AddComponent<SelfDisabler>(journal);
    GameObject& child = parent.CreateChild("Child");
    child.AddComponent<Recorder>(journal);
    EXPECT_FALSE(parent.ActiveSelf()); // it switched itself off when added
    journal.clear();
    // Parent is enabled, switches itself off again within OnEnable, and the activation must then
    // stop before reaching Child. Had it gone on, Child would have woken under an inactive parent.
    parent.SetActive(true);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_EQ(journal, (std::vector<std::string>{"OnEnable", "OnDisable"}));
    EXPECT_FALSE(child.GetComponent<Recorder>()->HasAwoken());
}

// ---- single instance

struct Registry {
    // The counters live outside Manager so that they can still be read after the instances are
    // destroyed.
    int awakes = 0;
    int cleanups = 0;
    int updates = 0;
};

class Manager final : public SingleInstance<Manager> {
public:
    explicit Manager(Registry& r) : _r(&r) {}
    int id = 0;

protected:
    // Runs only for the instance that becomes the registered one; a duplicate leaves this count
    // unchanged.
    void OnInstanceAwake() override { ++_r->awakes; }
    void OnInstanceDestroy() override { ++_r->cleanups; }
    void Update(float) override { ++_r->updates; }

private:
    Registry* _r;
};

TEST_F(EngineTest, SecondSingleInstanceDestroysItselfWithoutCleanup) {
    Registry r;
    GameObject& first = engine.CreateObject("First");
    first.AddComponent<Manager>(r).id = 1;
    GameObject& second = engine.CreateObject("Second");
    // The reference to second dangles once the frame has destroyed the object; the handle can
    // still be asked whether it is valid.
    Handle<GameObject> secondHandle = second;
    second.AddComponent<Manager>(r).id = 2;

    ASSERT_NE(Manager::Instance(), nullptr);
    EXPECT_EQ(Manager::Instance()->id, 1);
    // The duplicate marks its whole object for destruction while being added, but the object
    // exists until the end of the next frame.
    EXPECT_TRUE(second.IsPendingDestroy());
    Frame();
    EXPECT_FALSE(secondHandle.IsValid());
    EXPECT_EQ(Manager::Instance()->id, 1);
    EXPECT_EQ(r.awakes, 1);
    // The duplicate is gone by now, yet its removal neither ran the cleanup hook nor cleared the
    // registered instance.
    EXPECT_EQ(r.cleanups, 0);
    EXPECT_EQ(r.updates, 1); // only the registered one ran a frame

    first.Destroy();
    Frame();
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(r.cleanups, 1);
}

TEST_F(EngineTest, KeptAliveObjectSurvivesSingleLoads) {
    engine.Scenes().Register("One", [&](Scene& s) {
        GameObject& keeper = s.CreateObject("Keeper");
        keeper.AddComponent<Recorder>(journal);
        keeper.KeepAlive();
        s.CreateObject("Local").AddComponent<Recorder>(journal);
    });
    engine.Scenes().Register("Two", [](Scene& s) { s.CreateObject("Other"); });
    engine.Scenes().LoadScene("One");
    Frame();
    journal.clear();
    // Called outside a frame, the load replaces scene One at once, so Local is disabled and
    // destroyed without a Frame call. Keeper gets no callback at all.
    engine.Scenes().LoadScene("Two");
    EXPECT_EQ(journal, (std::vector<std::string>{"Local.OnDisable", "Local.OnDestroy"}));
    ASSERT_NE(engine.FindObject("Keeper"), nullptr);
    EXPECT_TRUE(engine.FindObject("Keeper")->ActiveInHierarchy());
    EXPECT_EQ(engine.FindObject("Local"), nullptr);
}

} // namespace
} // namespace Brindlecove::Core::Testing

namespace Brindlecove::Core::Testing {
namespace {

// Start of one component toggles a later one that is still waiting to start.
class Toggler : public Component {
public:
    // Not owned. Must be set before the first frame, since Start dereferences it unchecked.
    Component* other = nullptr;

protected:
    void Start() override {
        other->SetEnabled(false);
        other->SetEnabled(true);
    }
};

class Counter : public Component {
public:
    int starts = 0;
    int updates = 0;

protected:
    void Start() override { ++starts; }
    void Update(float) override { ++updates; }
};

TEST_F(EngineTest, ComponentToggledBeforeItsStartStartsOnceAndUpdates) {
    GameObject& o = engine.CreateObject("O");
    auto& toggler = o.AddComponent<Toggler>();
    // Added after the Toggler so that its Start is still pending when the Toggler's Start switches
    // it off and on.
    auto& counter = o.AddComponent<Counter>();
    toggler.other = &counter;
    Frame();
    Frame();
    EXPECT_EQ(counter.starts, 1);
    // Two frames give two updates, so the toggle costs the Counter no update in the first frame
    // and does not register it twice.
    EXPECT_EQ(counter.updates, 2);
}

} // namespace
} // namespace Brindlecove::Core::Testing

namespace Brindlecove::Core::Testing {
namespace {

// While its parent is switched off, a component moves a sibling that the
// cascade has not reached yet to another, active parent.
class Evacuator : public Recorder {
public:
    Evacuator(std::vector<std::string>& j, GameObject& sibling, GameObject& shelter)
        : Recorder(j), _sibling(&sibling), _shelter(&shelter) {}

protected:
    void OnDisable() override {
        Recorder::OnDisable();
        // Changes P's list of children while the cascade is walking it.
        _sibling->SetParent(_shelter);
    }

private:
    GameObject* _sibling;
    GameObject* _shelter;
};

TEST_F(EngineTest, TreeChangedDuringACascadeIsWalkedAsItNowIs) {
    GameObject& shelter = engine.CreateObject("Shelter");
    GameObject& parent = engine.CreateObject("P");
    // Created before Mover on purpose: children are switched off in reverse, so Mover's OnDisable
    // runs while Moved is still untouched.
    GameObject& moved = parent.CreateChild("Moved");
    moved.AddComponent<Recorder>(journal);
    GameObject& mover = parent.CreateChild("Mover");
    mover.AddComponent<Evacuator>(journal, moved, shelter);
    journal.clear();

    parent.SetActive(false); // children in reverse: Mover first, which rescues Moved
    // Moved has no entry because it went from one active place to another; a walk over a stale
    // copy of the children would have disabled it under Shelter.
    EXPECT_EQ(journal, (std::vector<std::string>{"Mover.OnDisable"}));
    EXPECT_EQ(moved.Parent(), &shelter);
    EXPECT_TRUE(moved.ActiveInHierarchy());
    EXPECT_TRUE(moved.GetComponent<Recorder>()->IsActiveAndEnabled());
}

} // namespace
} // namespace Brindlecove::Core::Testing
