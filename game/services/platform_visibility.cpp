// SPDX-License-Identifier: MIT
#include "game/services/platform_visibility.hpp"

#include <string_view>

#include "engine/core/game_object.hpp"
#include "engine/platform/platform.hpp"

namespace Brindlecove {
namespace {

// Works out which platform is running, with an optional process-wide override, and applies it to
// objects and images. VisibilityOnMobile reads it once in Awake and OverrideImageForPlatform once
// in Start, so an override has to be set before those run. The other components pass events on to
// their targets, skipping those that resolve to null.
std::optional<BuildPlatform>& Override() {
    static std::optional<BuildPlatform> value;
    return value;
}

} // namespace

BuildPlatform CurrentBuildPlatform() noexcept {
    if (Override()) return *Override();
    const std::string_view name = Platform::RunningPlatform();
    if (name == "Android") return BuildPlatform::Android;
    if (name == "IPhonePlayer") return BuildPlatform::IOS;
    // Every name but the two above counts as desktop, which makes IsMobileBuild false.
    return BuildPlatform::Desktop;
}

void OverrideBuildPlatform(std::optional<BuildPlatform> platform) noexcept { Override() = platform; }

void VisibilityOnMobile::Awake() {
    if (!IsMobileBuild()) return;
    for (const auto& handle : objectsToChangeVisibility) {
        if (Core::GameObject* o = handle.Get()) o->SetActive(visibleOnMobile);
    }
}

namespace UI {

void OverrideImageForPlatform::Start() {
    SpriteTarget* target = image.Get();
    if (target == nullptr) return;
    const BuildPlatform platform = CurrentBuildPlatform();
    if (platform == BuildPlatform::Android && overrideAndroid) target->SetSprite(androidSprite);
    if (platform == BuildPlatform::IOS && overrideIOS) target->SetSprite(iosSprite);
}

void ProgressBarInvoker::OnClick() {
    PlayableSequence* hold = _holdFeedback.Get();
    // A press while the sequence is still playing is ignored, so it does not start over.
    if (hold != nullptr && !hold->IsPlaying()) hold->Play();
}

void ProgressBarInvoker::OnRelease() {
    // The hold sequence is stopped first so that it is no longer playing when the release sequence
    // starts.
    if (PlayableSequence* hold = _holdFeedback.Get()) hold->Stop();
    if (PlayableSequence* release = _releaseFeedback.Get()) release->Play();
}

} // namespace UI

void SpriteWithMaskSetter::OnValidate() {
    if (SpriteTarget* renderer = _spriteRenderer.Get()) renderer->SetSprite(_sprite);
    if (SpriteTarget* mask = _spriteMask.Get()) mask->SetSprite(_sprite);
}

} // namespace Brindlecove
