// SPDX-License-Identifier: MIT
#include "game/interaction/one_liners/one_liner.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/clip_folder.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/one_liners/one_liner_handler.hpp"
#include "game/services/accessibility/accessibility.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove::OneLiners {

namespace {
// A text-only bubble stays this much longer than its pause, so it can be read.
constexpr int TextOnlyExtraMilliseconds = 3000;
// Bubbles draw above the scene's art and below the loading fades (1000).
constexpr int BubbleSortingLayer = 900;
// The bubble hangs from near the top of the 10.8-unit-high screen.
constexpr float BubbleTop = 4.4f;
// Panel height at scale 1. The default layout and ApplySubtitleSettings both use it to turn the
// fixed top edge into a centre position, so the two must share this value.
constexpr float BubbleHeight = 1.6f;
} // namespace

// Fills the clip list that Say searches. A missing folder is only logged: the service stays alive
// with an empty list, and lines then appear as text without a voice.
void OneLiner::OnInstanceAwake()
{
    std::error_code error;
    // The error_code overload reports a file system error as false instead of throwing, so an
    // unreadable path is handled like a missing folder.
    if (!std::filesystem::is_directory(clipFolder, error)) {
        Logger::Warn("One-liner clips folder not found", LogData::Record({{"folder", clipFolder.string()}}), false);
        return;
    }
    const Audio::ClipFolder folder(Audio::AudioDevice::Shared(), clipFolder);
    for (const auto& clip : folder.All()) {
        const auto key = ParseOneLinerKey(clip->Name());
        if (!key) {
            // Every clip there must be named after a key; others are left out.
            Logger::Warn("One-liner clip without a key", LogData::Record({{"clip", clip->Name()}}), false);
            continue;
        }
        // Duplicate keys are all kept, in folder order; Say plays the first one it meets.
        _voiceClips.push_back({*key, clip});
    }
}

// The clip goes to the end of the list, so a folder clip already loaded for the same key still
// wins in Say.
void OneLiner::AddClip(OneLinerKeys key, std::shared_ptr<Audio::AudioClip> clip)
{
    _voiceClips.push_back({key, std::move(clip)});
}

// A handler that is still referenced but already hidden counts as no bubble, so Say neither drops
// a new line for it nor hides it again.
OneLinerHandler* OneLiner::VisibleOneLiner() noexcept
{
    OneLiner* self = Instance();
    if (self == nullptr)
        return nullptr;
    OneLinerHandler* handler = self->_visibleOneLiner.Get();
    return handler != nullptr && !handler->IsHidden() ? handler : nullptr;
}

// Dividing by 1000.0 keeps the fraction: 2345 ms becomes 2.345 s, where integer division would
// give 2.
Core::Task<> OneLiner::Wait(int milliseconds) { co_await Core::Delay{milliseconds / 1000.0}; }

// Handles a bubble already on screen first, then looks for the key's first usable clip. With a
// clip, the task lasts as long as the bubble is due to stay; without one, it logs the problem,
// shows the text alone and ends without waiting.
Core::Task<> OneLiner::Say(OneLinerKeys speechKey, int timeoutDelay, bool ignoreIfAlreadyPlaying)
{
    OneLiner* self = Instance();
    if (self == nullptr)
        co_return;
    if (OneLinerHandler* visible = VisibleOneLiner()) {
        if (ignoreIfAlreadyPlaying)
            co_return;
        // The old bubble goes before the new one is made, which keeps to one bubble at a time.
        visible->Hide();
    }
    for (const ClipEntry& entry : self->_voiceClips) {
        // An entry with a null clip is passed over, so a later entry with the same key can still
        // supply the voice.
        if (entry.key != speechKey || !entry.clip)
            continue;
        // Length is taken as seconds and rounded down to whole milliseconds: a 2.3456 s clip gives
        // 2345, and a timeoutDelay of 500 makes shown 2845.
        const int duration = static_cast<int>(std::floor(entry.clip->Length() * 1000.0));
        const int shown = duration + timeoutDelay;
        self->ShowBubble(speechKey, shown, entry.clip);
        // Nothing from self or entry is used after this wait, so the service may go away or its
        // clip list may grow in the meantime.
        co_await Wait(shown);
        co_return;
    }
    const std::string message = "Audio clip not found; speechKey: " + std::string(ToName(speechKey));
    Logger::Exception(message, std::runtime_error(message), ExceptionSeverity::Error);
    // With a timeoutDelay of 500 the text stays for 3500 ms, though the caller's task finishes
    // right after this call.
    self->ShowBubble(speechKey, timeoutDelay + TextOnlyExtraMilliseconds, nullptr);
}

// Builds a new bubble for each line, from the custom template if one is set, and prefers the
// active scene over the service's own. The bubble gets its text, size and hide time before the
// voice starts, and a null clip leaves it silent.
OneLinerHandler& OneLiner::ShowBubble(OneLinerKeys key, int milliseconds,
                                      const std::shared_ptr<Audio::AudioClip>& clip)
{
    Core::Engine& engine = GetEngine();
    Core::Scene* scene = engine.Scenes().ActiveScene();
    Core::GameObject& bubble = speechBubbleCanvasTemplate
                                   ? speechBubbleCanvasTemplate(scene != nullptr ? *scene : GetGameObject().GetScene())
                                   : MakeDefaultSpeechBubble(scene != nullptr ? *scene : GetGameObject().GetScene());
    OneLinerHandler* handler = bubble.GetComponentInChildren<OneLinerHandler>(true);
    if (handler == nullptr)
        throw std::logic_error("OneLiner: the speech bubble template made an object without a OneLinerHandler");
    // Passes on the key's name, not a translated sentence.
    handler->SetText(std::string(ToName(key)));
    ApplySubtitleSettings(bubble, key);
    handler->HideAfter(milliseconds);
    if (clip)
        handler->PlayClip(clip);
    // Stored so that the next Say can find this bubble through VisibleOneLiner and hide it or give
    // way to it.
    _visibleOneLiner = handler;
    return *handler;
}

// Sets absolute values instead of multiplying the current ones, so applying the settings again
// doesn't add up. This also replaces any root scale and position a custom template chose.
void OneLiner::ApplySubtitleSettings(Core::GameObject& bubble, OneLinerKeys key)
{
    const auto& settings = Accessibility::Settings::Shared();
    // Grows from the top edge of the screen down, so a large bubble stays on screen.
    const float scale = static_cast<float>(settings.SubtitlePercent()) / 100.0f;
    bubble.GetTransform().SetLocalScale({scale, scale});
    // Half the scaled height is taken off the top edge to get the centre. At 150 percent that is
    // 4.4 - 1.6 * 1.5 / 2 = 3.2, and at 100 percent it is 3.6, with the top edge at 4.4 in both
    // cases.
    bubble.GetTransform().SetLocalPosition({0.0f, BubbleTop - BubbleHeight * scale / 2.0f});
    Core::GameObject* speaker = bubble.FindChild("Speaker");
    // A template without a child named Speaker is still scaled and placed; it just shows no name.
    if (speaker == nullptr)
        return;
    const std::string_view name = ToName(key);
    const bool ally = name.starts_with("OL_A_");
    const bool known = ally || name.starts_with("OL_O_");
    // A key with neither prefix has no known speaker, so its label stays off even when speaker
    // names are switched on.
    speaker->SetActive(settings.SpeakerNames() && known);
    if (auto* label = speaker->GetComponent<Render::TextRenderer>()) {
        const auto& store = L10n::StringStore::Shared();
        const char* nameKey = ally ? "UI_ALLY" : "UI_OLD_DOG";
        // The fixed English name stands in when the Main table lacks the key.
        label->SetText(store.HasKey("Main", nameKey) ? store.GetText("Main", nameKey) : std::string(ally ? "Ally" : "Old Dog"));
    }
}

// Keeps the text, voice and handler on the root object, with the panel and speaker name as
// children, so scaling the root in ApplySubtitleSettings resizes them together.
Core::GameObject& OneLiner::MakeDefaultSpeechBubble(Core::Scene& scene)
{
    // Created inactive and switched on only at the end, once the components and their settings are
    // all in place.
    Core::GameObject& bubble = scene.CreateObject("SpeechBubble", false);
    bubble.GetTransform().SetLocalPosition({0.0f, BubbleTop - BubbleHeight / 2.0f});
    auto& panel = bubble.CreateChild("Panel");
    auto& shape = panel.AddComponent<Render::ShapeRenderer>();
    shape.size = {9.0f, BubbleHeight};
    // Opaque, so the props behind never show through the words.
    shape.SetColor(Render::Color{0.97f, 0.95f, 0.88f, 1.0f});
    shape.outlineWidth = 0.05f;
    shape.outlineColor = Render::Color{0.15f, 0.12f, 0.1f, 1.0f};
    shape.sortingLayer = BubbleSortingLayer;
    auto& text = bubble.AddComponent<Render::TextRenderer>();
    text.fontSize = 0.45f;
    // Leaves a margin inside the 9.0 by 1.6 panel: 0.3 on the left and right, 0.1 above and below.
    text.boxSize = {8.4f, 1.4f};
    text.horizontalAlignment = Render::HorizontalAlign::Center;
    text.verticalAlignment = Render::VerticalAlign::Middle;
    text.SetColor(Render::Color{0.1f, 0.08f, 0.06f, 1.0f});
    text.sortingLayer = BubbleSortingLayer;
    // Panel and text share a sorting layer, so this order is what sets the words apart from the
    // panel.
    text.sortingOrder = 1;
    bubble.AddComponent<L10n::LocalizedText>();
    // Who speaks, in the bubble's top left corner (a subtitle setting).
    auto& speaker = bubble.CreateChild("Speaker");
    // The panel's left edge is at -4.5, so the name starts 0.2 inside it; vertically it sits at
    // 0.8 - 0.22 = 0.58, just under the top edge. ApplySubtitleSettings finds this child by the
    // name Speaker, so the two strings must match.
    speaker.GetTransform().SetLocalPosition({-4.3f, BubbleHeight / 2.0f - 0.22f});
    auto& speakerText = speaker.AddComponent<Render::TextRenderer>();
    speakerText.fontSize = 0.26f;
    speakerText.horizontalAlignment = Render::HorizontalAlign::Left;
    speakerText.verticalAlignment = Render::VerticalAlign::Middle;
    speakerText.SetColor(Render::Color{0.45f, 0.3f, 0.15f, 1.0f});
    speakerText.sortingLayer = BubbleSortingLayer;
    speakerText.sortingOrder = 1;
    bubble.AddComponent<Audio::AudioSource>();
    // ShowBubble throws if it finds no such component on the bubble, so the default bubble must
    // carry one too.
    bubble.AddComponent<OneLinerHandler>();
    bubble.SetActive(true);
    return bubble;
}

} // namespace Brindlecove::OneLiners
