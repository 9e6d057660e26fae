// SPDX-License-Identifier: MIT
#include "game/interaction/one_liners/one_liner_handler.hpp"

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/localization/localized_text.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove::OneLiners {

// Runs one speech bubble: its text, its voice clip and its removal. Awake fills in the two handles
// that SetText and PlayClip work through, and both do nothing when their component is missing.
// HideAfter starts a sequence that ends in Hide, which stops the sound and destroys the object.
void OneLinerHandler::Awake()
{
    if (!audioSource)
        audioSource = GetComponent<Audio::AudioSource>();
    if (!translator)
        translator = GetComponent<L10n::LocalizedText>();
}

void OneLinerHandler::SetText(const std::string& key)
{
    if (L10n::LocalizedText* text = translator.Get())
        text->SetKey(key);
}

void OneLinerHandler::HideAfter(int ms)
{
    // The earlier timer is stopped first, so a new call replaces the old deadline instead of being
    // cut short by it.
    _hideLater.Stop();
    _hideLater = StartSequence(HideLater(ms));
}

Core::Sequence OneLinerHandler::HideLater(int ms)
{
    co_await Core::WaitSecondsRealtime{ms / 1000.0};
    Hide();
}

void OneLinerHandler::PlayClip(std::shared_ptr<Audio::AudioClip> clip)
{
    Audio::AudioSource* source = audioSource.Get();
    if (source == nullptr || !clip)
        return;
    // The name is read before the move below, which leaves clip empty.
    Logger::Info("Playing clip", LogData::Record({{"clip", clip->Name()}}), false);
    source->SetClip(std::move(clip));
    source->Play();
}

void OneLinerHandler::Hide()
{
    // A second call does nothing, for instance when Hide was called directly and again by the
    // timer.
    if (_hidden)
        return;
    _hidden = true;
    if (Audio::AudioSource* source = audioSource.Get())
        source->Stop();
    GetGameObject().SetActive(false);
    GetGameObject().Destroy();
}

} // namespace Brindlecove::OneLiners
