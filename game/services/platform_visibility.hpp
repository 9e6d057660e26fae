// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "game/services/display_targets.hpp"

namespace Brindlecove {

enum class BuildPlatform { Desktop, Android, IOS };

// The kind of build running, from the platform layer's name; tools and tests
// may pretend to be another (nullopt goes back to the real one).
[[nodiscard]] BuildPlatform CurrentBuildPlatform() noexcept;
void OverrideBuildPlatform(std::optional<BuildPlatform> platform) noexcept;
[[nodiscard]] inline bool IsMobileBuild() noexcept { return CurrentBuildPlatform() != BuildPlatform::Desktop; }

// On phones and tablets, sets the listed objects active exactly when
// visibleOnMobile, once, when created. Does nothing on desktop.
class VisibilityOnMobile final : public Core::Component {
public:
    bool visibleOnMobile = false;
    std::vector<Core::Handle<Core::GameObject>> objectsToChangeVisibility;

protected:
    void Awake() override;
};

namespace UI {

// Swaps an image's sprite for a platform's own when it starts on that platform.
class OverrideImageForPlatform final : public Core::Component {
public:
    TargetRef<SpriteTarget> image;
    bool overrideIOS = false;
    std::string iosSprite;
    bool overrideAndroid = false;
    std::string androidSprite;

protected:
    void Start() override;
};

// A hold-to-confirm control: pressing plays the hold sequence (once at a
// time), releasing stops it and plays the release sequence.
class ProgressBarInvoker final : public Core::Component {
public:
    TargetRef<PlayableSequence> _holdFeedback;
    TargetRef<PlayableSequence> _releaseFeedback;

    void OnClick();
    void OnRelease();
};

} // namespace UI

// Gives a sprite renderer and its mask the same sprite whenever its settings
// are edited.
class SpriteWithMaskSetter final : public Core::Component {
public:
    TargetRef<SpriteTarget> _spriteRenderer;
    TargetRef<SpriteTarget> _spriteMask;
    std::string _sprite;

protected:
    void OnValidate() override;
};

} // namespace Brindlecove
