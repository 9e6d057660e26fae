// SPDX-License-Identifier: MIT
#include "game/menu/options/options_sound.hpp"

#include "engine/audio/sound_manager.hpp"
#include "engine/audio/sound_manager_component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "game/menu/options/slider.hpp"
#include "game/services/logger.hpp"
#include "game/services/sequence_runner.hpp"

namespace Brindlecove::UI {
namespace {

// Connects the volume sliders to the engine's sound manager and saves changes with a delay.
// Showing the screen finds the manager, loads its settings and fills the sliders. Each volume
// change takes effect at once and starts a delayed save carrying a fresh number; when its wait
// ends, a save goes ahead only if its number is still the latest.
Audio::SoundManagerComponent* FindIn(const Core::GameObject& object)
{
    return object.GetComponentInChildren<Audio::SoundManagerComponent>(true);
}

Audio::SoundManagerComponent* FindSoundManager(Core::Engine& engine)
{
    auto scenes = engine.Scenes().LoadedScenes();
    // The list is a local copy, so adding to it leaves the engine's own untouched. The kept-alive
    // scene comes last, so a manager in a loaded scene wins.
    scenes.push_back(&engine.Scenes().KeptAliveScene());
    for (const Core::Scene* scene : scenes)
        for (const auto& root : scene->RootObjects())
            if (Audio::SoundManagerComponent* found = FindIn(*root))
                return found;
    return nullptr;
}

// Runs on the shared runner, so a save still happens when the options
// screen closes within the second; on real time, so a paused game saves too.
Core::Sequence SaveLater(std::shared_ptr<std::uint64_t> latest, std::uint64_t guid,
                         Core::Handle<Audio::SoundManagerComponent> manager, double seconds)
{
    co_await Core::WaitSecondsRealtime{seconds};
    // With changes at 0.0, 0.4 and 0.9 seconds numbered 1, 2 and 3, the waits ending at 1.0 and
    // 1.4 find 3 and stop; the one ending at 1.9 saves.
    if (*latest != guid)
        co_return;
    // Resolved only after the wait, because the manager may have gone in the meantime.
    Audio::SoundManagerComponent* component = manager.Get();
    if (component == nullptr)
        co_return;
    Logger::Info("Saving sound manager settings");
    if (!component->Manager().SaveSettings())
        Logger::Warn("Sound settings could not be stored");
}

} // namespace

Audio::SoundManager* OptionsSound::Manager() const
{
    Audio::SoundManagerComponent* component = soundManager.Get();
    return component != nullptr ? &component->Manager() : nullptr;
}

void OptionsSound::OnEnable()
{
    // Searched again on each showing, since scenes may have changed. An empty result makes the
    // volume setters return without effect.
    soundManager.Reset(FindSoundManager(GetEngine()));
    Audio::SoundManager* manager = Manager();
    if (manager == nullptr) {
        Logger::Error("Sound manager not found, the sound options will not work");
        return;
    }
    // Must precede the sliders, which take their positions from the loaded volumes.
    manager->LoadSettings();
    // Set without notifying, so that filling in the stored volume is not taken for a change by the
    // player.
    if (Slider* music = musicVolumeSlider.Get())
        music->SetValueWithoutNotify(manager->MusicVolume());
    if (Slider* effects = sfxVolumeSlider.Get())
        effects->SetValueWithoutNotify(manager->EffectsVolume());
}

void OptionsSound::SetMusicVolume(float volume)
{
    Audio::SoundManager* manager = Manager();
    if (manager == nullptr)
        return;
    manager->SetMusicVolume(volume);
    ScheduleSave();
}

void OptionsSound::SetSfxVolume(float volume)
{
    Audio::SoundManager* manager = Manager();
    if (manager == nullptr)
        return;
    manager->SetEffectsVolume(volume);
    ScheduleSave();
}

void OptionsSound::ScheduleSave()
{
    // Incremented before use, so the first save gets 1 and 0 keeps meaning none. The new number
    // also makes every save still waiting out of date.
    const std::uint64_t guid = ++*lastSoundManagerSaveGuid;
    // The sequence gets its own copy of the shared pointer, which keeps the counter alive if this
    // component is destroyed first.
    SequenceRunner::GetOrCreate().Run(SaveLater(lastSoundManagerSaveGuid, guid, soundManager, SaveDelaySeconds));
}

} // namespace Brindlecove::UI
