// SPDX-License-Identifier: MIT
#include <cmath>

#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove::Core::Testing {
namespace {

// Exercises the object tree: transforms through parents, reparenting, component lookups, handles
// and the update list. Marker and SpecialMarker do nothing in a frame; they carry a value to tell
// which component a lookup found. Destroy only marks an object, and the end of the next frame
// frees it, so the handle test checks both sides of that moment.
class Marker : public Component {
public:
    int value = 0;
};
// Derives from Marker so that a lookup for the base type has to find it too.
class SpecialMarker final : public Marker {};

void ExpectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST_F(EngineTest, WorldTransformComposesPositionRotationAndScale) {
    GameObject& parent = engine.CreateObject("Parent");
    parent.GetTransform().SetLocalPosition({10.0f, 0.0f});
    parent.GetTransform().SetLocalRotation(90.0f);
    parent.GetTransform().SetLocalScale({2.0f, 2.0f});
    GameObject& child = parent.CreateChild("Child");
    child.GetTransform().SetLocalPosition({1.0f, 0.0f});
    child.GetTransform().SetLocalRotation(30.0f);

    // (1,0) scaled by 2 and turned 90 degrees is (0,2), then shifted by (10,0).
    ExpectNear(child.GetTransform().Position(), {10.0f, 2.0f});
    EXPECT_NEAR(child.GetTransform().Rotation(), 120.0f, 1e-4f);
    ExpectNear(child.GetTransform().LossyScale(), {2.0f, 2.0f});
    // Going to world space and back must return the same point, whatever the chain of scale and
    // rotation.
    ExpectNear(child.GetTransform().InverseTransformPoint(child.GetTransform().TransformPoint({3.0f, -4.0f})),
               {3.0f, -4.0f});

    child.GetTransform().SetPosition({0.0f, 0.0f});
    ExpectNear(child.GetTransform().Position(), {0.0f, 0.0f});
    // Setting a world position solves for the local one: (0,0) less the parent's (10,0) is
    // (-10,0), turned back by 90 degrees is (0,10), and divided by the scale of 2 is (0,5).
    ExpectNear(child.GetTransform().LocalPosition(), {0.0f, 5.0f});
}

TEST_F(EngineTest, SetParentKeepsWorldPlacementOrLocalValues) {
    GameObject& a = engine.CreateObject("A");
    a.GetTransform().SetLocalPosition({5.0f, 5.0f});
    a.GetTransform().SetLocalRotation(45.0f);
    GameObject& b = engine.CreateObject("B");
    b.GetTransform().SetLocalPosition({1.0f, 2.0f});
    b.GetTransform().SetLocalRotation(10.0f);

    // With true the local values are recomputed so that the object stays where it was in the
    // world.
    b.SetParent(&a, true);
    ExpectNear(b.GetTransform().Position(), {1.0f, 2.0f});
    EXPECT_NEAR(b.GetTransform().Rotation(), 10.0f, 1e-4f);
    EXPECT_EQ(b.Parent(), &a);

    const Vec2 local = b.GetTransform().LocalPosition();
    // With false the local values are kept as they are, so the old local position becomes the
    // world position of the new root.
    b.SetParent(nullptr, false);
    ExpectNear(b.GetTransform().Position(), local);
    EXPECT_EQ(engine.Scenes().ActiveScene()->RootObjects().size(), 2u);

    b.SetParent(&a);
    // A parent may not be the object itself or one of its descendants, as that would close the
    // tree into a loop.
    EXPECT_THROW(a.SetParent(&b), std::invalid_argument);
    EXPECT_THROW(a.SetParent(&a), std::invalid_argument);
}

TEST_F(EngineTest, ComponentLookupsFollowActivationAndHierarchy) {
    GameObject& root = engine.CreateObject("Root");
    GameObject& hidden = root.CreateChild("Hidden", false);
    hidden.AddComponent<SpecialMarker>().value = 1;
    GameObject& shown = root.CreateChild("Shown");
    GameObject& leaf = shown.CreateChild("Leaf");
    leaf.AddComponent<Marker>().value = 2;

    // GetComponent looks at the object alone and does not search its children.
    EXPECT_EQ(root.GetComponent<Marker>(), nullptr);
    // Hidden comes first among the children but is inactive, so the search passes it by and finds
    // the leaf's 2. Passing true includes inactive objects and gives 1.
    EXPECT_EQ(root.GetComponentInChildren<Marker>()->value, 2);
    EXPECT_EQ(root.GetComponentInChildren<Marker>(true)->value, 1);
    EXPECT_EQ(root.GetComponentInChildren<SpecialMarker>(), nullptr);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 2u);
    // The search upwards begins at the object itself, so the leaf finds its own marker.
    EXPECT_EQ(leaf.GetComponentInParent<Marker>()->value, 2);
    EXPECT_EQ(root.FindChild("Shown/Leaf"), &leaf);
    EXPECT_EQ(root.FindChild("Shown/Missing"), nullptr);
    EXPECT_EQ(engine.FindObject("Hidden"), &hidden);
}

TEST_F(EngineTest, HandlesTurnInvalidWhenTheTargetIsFreed) {
    GameObject& o = engine.CreateObject("O");
    Marker& m = o.AddComponent<Marker>();
    Handle<GameObject> object = o;
    // A handle to a derived component converts to one of its base type and still follows the same
    // target.
    Handle<Component> component = Handle<Marker>(m);
    o.Destroy();
    EXPECT_TRUE(object.IsValid()); // freed at the end of the frame
    EXPECT_TRUE(o.IsPendingDestroy());
    // Lookups on a doomed object already come back empty, although its memory lasts until the
    // frame ends.
    EXPECT_EQ(o.GetComponent<Marker>(), nullptr);
    Frame();
    // From here on o and m refer to freed objects; only the handles may still be asked.
    EXPECT_FALSE(object.IsValid());
    EXPECT_FALSE(component.IsValid());
    EXPECT_EQ(object.Get(), nullptr);

    // A new object may reuse the slot; the old handle stays invalid.
    GameObject& next = engine.CreateObject("Next");
    EXPECT_FALSE(object.IsValid());
    EXPECT_TRUE(Handle<GameObject>(next).IsValid());
}

// Update callbacks of components that do not override them are dropped.
class Ticker : public Component {
public:
    // Points at the test's counter, shared by the three tickers, and must be set before the first
    // frame.
    int* updates = nullptr;

protected:
    void Update(float) override { ++*updates; }
};

TEST_F(EngineTest, OnlyComponentsWithAnUpdateStayInTheUpdateList) {
    int updates = 0;
    for (int i = 0; i < 5; ++i) engine.CreateObject("Plain").AddComponent<Marker>();
    for (int i = 0; i < 3; ++i) engine.CreateObject("Ticking").AddComponent<Ticker>().updates = &updates;
    Frame();
    Frame();
    // Three tickers over two frames make 6 updates; the five plain markers add none and have left
    // the list.
    EXPECT_EQ(updates, 6);
    EXPECT_EQ(engine.UpdatingComponentCount(), 3u);
}

} // namespace
} // namespace Brindlecove::Core::Testing
