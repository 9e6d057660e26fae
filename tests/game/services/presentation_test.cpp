// SPDX-License-Identifier: MIT
#include "engine/core/platform_log.hpp"
#include "game/services/parallax_background.hpp"
#include "game/services/platform_visibility.hpp"
#include "game/services/switches.hpp"
#include "game/services/toggled_animations.hpp"
#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove {
namespace {

using Core::GameObject;
using Core::Testing::EngineTest;

// Test doubles that are components, as the real targets are.
class FakeSprite : public Core::Component, public SpriteTarget {
public:
    // Holds every key in the order received, so a test can see repeated and missing calls and not
    // just the last sprite.
    std::vector<std::string> shown;
    void SetSprite(std::string key) override { shown.push_back(std::move(key)); }
};
class FakeGroup : public Core::Component, public AlphaTarget {
public:
    float alpha = 1.0f;
    [[nodiscard]] float GetAlpha() const override { return alpha; }
    void SetAlpha(float a) override { alpha = a; }
};
class FakeColor : public Core::Component, public ColorTarget {
public:
    // Starts as opaque black, so when a test animates towards full red, the red channel equals the
    // eased progress directly.
    Core::Color color{0.0f, 0.0f, 0.0f, 1.0f};
    [[nodiscard]] Core::Color GetColor() const override { return color; }
    void SetColor(Core::Color c) override { color = c; }
};
// Plays until Stop is called and never finishes by itself, which lets a test hold it in the
// playing state for as long as it needs.
class FakeSequence : public Core::Component, public PlayableSequence {
public:
    int plays = 0;
    int stops = 0;
    bool playing = false;
    void Play() override {
        ++plays;
        playing = true;
    }
    void Stop() override {
        ++stops;
        playing = false;
    }
    [[nodiscard]] bool IsPlaying() const override { return playing; }
};

class PresentationTest : public EngineTest {
protected:
    // Only the warning channel is kept, so other log output cannot disturb the counts. It is
    // declared before the sink that fills it.
    std::vector<std::string> warnings;
    Core::PlatformLog::SinkOverride capture{[this](Core::LogChannel c, std::string_view l) {
        if (c == Core::LogChannel::Warning) warnings.emplace_back(l);
    }};
    // Made anew for each test. It serves as a shared place for components that need no object of
    // their own.
    GameObject& host = engine.CreateObject("Host");
};

// ---- switches

TEST_F(PresentationTest, ObjectSwitchShowsOneAndRefusesOutOfRange) {
    std::vector<GameObject*> objects;
    std::vector<Core::Handle<GameObject>> handles;
    for (int i = 0; i < 3; ++i) {
        objects.push_back(&engine.CreateObject("Option" + std::to_string(i)));
        handles.emplace_back(objects.back());
    }
    auto& sw = host.AddComponent<ObjectActiveSwitch>();
    sw.SetObjects(handles);
    sw.SetValue(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(objects[i]->ActiveSelf(), i == 1);
    // 3 is one past the last option and -1 is below the first. Both must leave option 1 showing
    // and log one warning each, which makes the two counted below.
    for (int bad : {3, -1}) {
        sw.SetValue(bad);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(objects[i]->ActiveSelf(), i == 1) << bad;
    }
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("<color=orange>Wrong object index</color>"), std::string::npos);
}

// Traces the index: -1 before any choice, then 0, 2, round to 0, and 3 refused. The renderer
// therefore gets a, c, a, while the image stays untouched as long as the renderer exists.
TEST_F(PresentationTest, SpriteSwitchPrefersTheRendererAndWraps) {
    auto& renderer = engine.CreateObject("Renderer").AddComponent<FakeSprite>();
    auto& image = engine.CreateObject("Image").AddComponent<FakeSprite>();
    auto& sw = host.AddComponent<SpriteSwitch>();
    sw.SetSpriteRenderer(&renderer);
    sw.SetImage(&image);
    sw.SetSprites({"a", "b", "c"});
    EXPECT_EQ(sw.CurrentSpriteIndex(), -1);
    sw.NextSprite();
    sw.SetValue(2);
    sw.NextSprite();
    sw.SetValue(3); // refused: the current entry stays
    EXPECT_EQ(renderer.shown, (std::vector<std::string>{"a", "c", "a"}));
    EXPECT_TRUE(image.shown.empty());
    EXPECT_EQ(sw.CurrentSpriteIndex(), 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Wrong sprite index"), std::string::npos);

    // Destruction takes effect with the next frame, so the fallback can only be tested after it.
    // The renderer reference must not be used from here on.
    renderer.GetGameObject().Destroy();
    Frame();
    sw.SetValue(1); // falls back to the image once the renderer is gone
    EXPECT_EQ(image.shown, (std::vector<std::string>{"b"}));
}

// With one sprite there is nothing else to choose, so it is shown again. With two, each call has
// to switch to the other.
TEST_F(PresentationTest, RandomSpriteAlwaysChangesAndRepeatsASingleSprite) {
    auto& renderer = host.AddComponent<FakeSprite>();
    auto& sw = host.AddComponent<SpriteSwitch>();
    sw.SetSpriteRenderer(&renderer);
    sw.SetSprites({"only"});
    sw.RandomSprite();
    sw.RandomSprite();
    EXPECT_EQ(renderer.shown, (std::vector<std::string>{"only", "only"}));

    sw.SetSprites({"a", "b"});
    // A plain even draw would repeat itself about half the time, so fifty rounds would expose it.
    for (int i = 0; i < 50; ++i) {
        const int before = sw.CurrentSpriteIndex();
        sw.RandomSprite();
        EXPECT_NE(sw.CurrentSpriteIndex(), before);
    }
}

// Index 2 shows "c", the next step wraps to "a", and the generic entry shows "b" only after it is
// made active. The skipped call leaves no trace in the list.
TEST_F(PresentationTest, FeedbackEntriesDriveTheirSwitchesWhenActive) {
    auto& renderer = host.AddComponent<FakeSprite>();
    auto& sprites = host.AddComponent<SpriteSwitch>();
    sprites.SetSpriteRenderer(&renderer);
    sprites.SetSprites({"a", "b", "c"});
    SpriteSwitchFeedback byIndex{sprites, SpriteSwitchFeedbackMode::LoadIndex, 2};
    SpriteSwitchFeedback next{sprites, SpriteSwitchFeedbackMode::LoadNextSprite};
    // Works through a handle to the base switch, so this entry knows only an index and nothing
    // about sprites.
    SwitchFeedback generic{Core::Handle<BaseSwitch>(&sprites), 1, false};
    byIndex.Play();
    next.Play();
    generic.Play(); // inactive: nothing
    generic.active = true;
    generic.Play();
    EXPECT_EQ(renderer.shown, (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(SwitchFeedback::Duration(), 0.0f);
}

// ---- toggled animations

TEST_F(PresentationTest, ToggledBackHalfwayReturnsFromWhereItWas) {
    auto& group = engine.CreateObject("Group").AddComponent<FakeGroup>();
    // Inactive until the fields are set, because activation reads the starting alpha from the
    // group.
    GameObject& animated = engine.CreateObject("Fade", false);
    auto& fade = animated.AddComponent<CanvasGroupAlphaAnimation>();
    fade.canvasGroup = &group;
    fade.animateTo = 0.0f;
    fade.duration = 0.5f;
    animated.SetActive(true); // takes the initial alpha of 1

    fade.Toggle();
    PlayFor(0.25);
    // Half of the 0.5 second duration gives progress 0.5. The tolerance is there because time
    // moves in whole frames.
    EXPECT_NEAR(fade.progress, 0.5f, 0.02f);
    // The fade runs from 1 to 0, so at progress 0.5 the alpha is 0.5 as well. Comparing with the
    // actual progress removes the frame error from this check.
    EXPECT_NEAR(group.alpha, 1.0f - fade.progress, 1e-5f);
    fade.Toggle();
    Frame();
    const float back = fade.progress;
    EXPECT_LT(back, 0.5f);
    EXPECT_GT(back, 0.4f); // one frame back from the middle, not from the end
    // Less than half of the way is left, so a full duration is more than enough, and progress must
    // stop at exactly 0 instead of running below it.
    PlayFor(0.5);
    EXPECT_EQ(fade.progress, 0.0f);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
}

// The alpha found at activation and the one to reach.
struct AlphaCase {
    float initial;
    float to;
};

class AlphaFades : public PresentationTest, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(AlphaFades, ReachTheTargetExactly) {
    auto& group = engine.CreateObject("Group").AddComponent<FakeGroup>();
    // Has to be set before activation, when the animation takes its starting value.
    group.alpha = GetParam().initial;
    GameObject& animated = engine.CreateObject("Fade", false);
    auto& fade = animated.AddComponent<CanvasGroupAlphaAnimation>();
    fade.canvasGroup = &group;
    fade.animateTo = GetParam().to;
    animated.SetActive(true);
    fade.SetToggle(true);
    // No duration is set here, so this time must be longer than the default one for the end value
    // to be reached.
    PlayFor(1.1);
    EXPECT_FLOAT_EQ(group.alpha, GetParam().to);
}

// One fade out and one fade in, so neither direction is assumed.
INSTANTIATE_TEST_SUITE_P(Fades, AlphaFades, ::testing::Values(AlphaCase{1.0f, 0.0f}, AlphaCase{0.0f, 1.0f}));

// On the way back with the invert flag, the value is 1 - curve(1 - p) instead of curve(p). The
// middle key makes the curve lopsided, so the two differ: at p = 0.5 they are 1 - 0.9 = 0.1 and
// 0.9.
TEST_F(PresentationTest, ColorAnimationMirrorsTheCurveOnTheWayBack) {
    auto& image = engine.CreateObject("Image").AddComponent<FakeColor>();
    GameObject& animated = engine.CreateObject("Tint", false);
    auto& tint = animated.AddComponent<ImageColorAnimation>();
    tint.image = &image;
    tint.animateToColor = {1.0f, 0.0f, 0.0f, 1.0f};
    tint.curve = Core::AnimationCurve({{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.9f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
    tint.invertCurveOnReverse = true;
    animated.SetActive(true);

    tint.SetToggle(true);
    // Finishes the way out first, so that the return starts from progress 1.
    PlayFor(1.1);
    EXPECT_FLOAT_EQ(image.color.r, 1.0f);
    tint.SetToggle(false);
    PlayFor(0.25); // progress 0.75 on the way back
    const float expected = 1.0f - tint.curve.Evaluate(1.0f - tint.progress);
    EXPECT_NEAR(image.color.r, expected, 1e-5f);
    // Makes sure that the check above could tell a mirrored curve from a plain one at this
    // progress.
    EXPECT_NE(expected, tint.curve.Evaluate(tint.progress));
}

// The end position is the start plus the default distance on x, and y must stay at 20. The curve
// ends at 1, so its easing does not alter the final position.
TEST_F(PresentationTest, TransformXMovesAlongXOnly) {
    GameObject& panel = engine.CreateObject("Panel");
    panel.GetTransform().SetLocalPosition({10.0f, 20.0f});
    // Adapts the panel's transform to the interface that the animation moves. It is a local that
    // the animation only points to, so it has to outlive the frames played here.
    TransformAnchoredPosition anchored(panel);
    GameObject& animated = engine.CreateObject("Slide", false);
    auto& slide = animated.AddComponent<TransformXAnimation>();
    slide.rectTransform = &anchored;
    slide.curve = Core::AnimationCurve::EaseInOut();
    animated.SetActive(true);
    slide.Toggle();
    PlayFor(1.1);
    EXPECT_EQ(panel.GetTransform().LocalPosition(), (Core::Vec2{10.0f + slide.distance, 20.0f}));
}

// ---- parallax

class FakeMotion : public MotionInput {
public:
    bool accelerometer = false;
    Core::Vec2 acceleration{};
    bool touched = false;
    // The middle of the viewport, from which the pointer's offset is measured.
    Core::Vec2 pointer{0.5f, 0.5f};
    [[nodiscard]] bool HasAccelerometer() const override { return accelerometer; }
    [[nodiscard]] Core::Vec2 Acceleration() const override { return acceleration; }
    [[nodiscard]] bool IsTouched() const override { return touched; }
    [[nodiscard]] Core::Vec2 PointerViewportPosition() const override { return pointer; }
};

// Covers three inputs in turn: a touch, no input at all, and tilt. The background's own position
// of (2, 3) is the resting point that each offset is added to.
TEST_F(PresentationTest, ParallaxFollowsTouchOrTilt) {
    FakeMotion motion;
    GameObject& background = engine.CreateObject("Background");
    background.GetTransform().SetLocalPosition({2.0f, 3.0f});
    GameObject& holder = engine.CreateObject("Parallax", false);
    auto& parallax = holder.AddComponent<ParallaxBackground>();
    parallax._moveStrenght = 10;
    parallax._moveSpeed = 100; // moves all the way within a frame
    parallax._movableTransform = background;
    parallax.input = &motion;
    holder.SetActive(true);

    motion.touched = true;
    // A corner lies (0.5, -0.5) from the middle. Times the strength of 10 that is (5, -5), so the
    // background moves from (2, 3) to (7, -2).
    motion.pointer = {1.0f, 0.0f};
    Frame();
    EXPECT_EQ(background.GetTransform().Position(), (Core::Vec2{2.0f + 5.0f, 3.0f - 5.0f}));
    // With neither touch nor sensor the offset is zero, and the background goes back to where it
    // started.
    motion.touched = false;
    Frame();
    EXPECT_EQ(background.GetTransform().Position(), (Core::Vec2{2.0f, 3.0f}));

    motion.accelerometer = true;
    motion.acceleration = {1.0f, 0.0f};
    holder.SetActive(false);
    holder.SetActive(true); // the sensor is looked up on activation
    Frame();
    // Filtering starts from zero, so the first frame takes only the filter's share of the scaled
    // reading. The formula holds for exactly one frame, so another Frame() call here would break
    // the check.
    const float smoothed = 1.0f * parallax._accelerometerScale * parallax._filterFactor;
    EXPECT_NEAR(parallax.SmoothedAcceleration().x, smoothed, 1e-6f);
    EXPECT_NEAR(background.GetTransform().Position().x, 2.0f + smoothed * 10.0f, 1e-5f);
}

// ---- per-platform pieces

class PlatformTest : public PresentationTest {
protected:
    // The override is shared by the whole process. Without clearing it, later tests would run as
    // if on the last platform set here.
    void TearDown() override { OverrideBuildPlatform(std::nullopt); }
};

// Hiding is requested on both platforms, but only the Android pass may carry it out. On desktop
// the object keeps the active state it was created with.
TEST_F(PlatformTest, VisibilityOnMobileActsOnlyOnMobileBuilds) {
    for (BuildPlatform platform : {BuildPlatform::Desktop, BuildPlatform::Android}) {
        OverrideBuildPlatform(platform);
        GameObject& shown = engine.CreateObject("Shown");
        GameObject& holder = engine.CreateObject("Holder", false);
        auto& visibility = holder.AddComponent<VisibilityOnMobile>();
        visibility.visibleOnMobile = false;
        visibility.objectsToChangeVisibility = {shown};
        holder.SetActive(true);
        EXPECT_EQ(shown.ActiveSelf(), platform == BuildPlatform::Desktop);
    }
}

// Both overrides are switched on in each case, so the platform alone decides. Desktop expects an
// empty list, meaning that the sprite is not set at all, not even to its old value.
TEST_F(PlatformTest, OverrideImageForPlatformSwapsOnItsPlatformOnly) {
    struct Case {
        BuildPlatform platform;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{BuildPlatform::Desktop, {}}, Case{BuildPlatform::Android, {"android"}},
                          Case{BuildPlatform::IOS, {"ios"}}}) {
        OverrideBuildPlatform(c.platform);
        auto& image = engine.CreateObject("Image").AddComponent<FakeSprite>();
        auto& over = engine.CreateObject("Override").AddComponent<UI::OverrideImageForPlatform>();
        over.image = &image;
        over.overrideAndroid = over.overrideIOS = true;
        over.androidSprite = "android";
        over.iosSprite = "ios";
        // The override object is active from the start and gets its fields only afterwards, so the
        // swap has to happen during this frame and not when the component is added.
        Frame();
        EXPECT_EQ(image.shown, c.expected);
    }
}

// The hold sequence is still playing when the second click arrives, so it must not be started
// again. The release then stops it once and plays the other sequence once.
TEST_F(PresentationTest, ProgressBarInvokerHoldsOnceAndReleases) {
    auto& hold = host.AddComponent<FakeSequence>();
    auto& release = engine.CreateObject("Release").AddComponent<FakeSequence>();
    auto& invoker = host.AddComponent<UI::ProgressBarInvoker>();
    invoker._holdFeedback = &hold;
    invoker._releaseFeedback = &release;
    invoker.OnClick();
    invoker.OnClick(); // already holding
    invoker.OnRelease();
    EXPECT_EQ(hold.plays, 1);
    EXPECT_EQ(hold.stops, 1);
    EXPECT_EQ(release.plays, 1);
}

TEST_F(PresentationTest, SpriteWithMaskSetterKeepsBothInStep) {
    auto& renderer = host.AddComponent<FakeSprite>();
    auto& mask = engine.CreateObject("Mask").AddComponent<FakeSprite>();
    auto& setter = host.AddComponent<SpriteWithMaskSetter>();
    setter._spriteRenderer = &renderer;
    setter._spriteMask = &mask;
    setter._sprite = "porthole";
    // No frame is run, so the notification itself has to pass the sprite on, once to each target.
    setter.NotifySettingsChanged();
    EXPECT_EQ(renderer.shown, (std::vector<std::string>{"porthole"}));
    EXPECT_EQ(mask.shown, renderer.shown);
}

} // namespace
} // namespace Brindlecove
