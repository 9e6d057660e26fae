// SPDX-License-Identifier: MIT
#include "game/services/detect_first_open.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/preferences.hpp"

namespace Brindlecove::Utils {
namespace {

// Keeps a preference key that is written shortly after the detector wakes and deleted on quit, so
// that its absence means a first open. The static functions fetch or create the single detector
// and act on its store, either the one given or the device's.
Core::Sequence StoreAfterDelay(Core::Preferences& prefs) {
    co_await Core::WaitSecondsRealtime{DetectFirstOpen::StoreDelaySeconds};
    prefs.SetInt(std::string(DetectFirstOpen::FirstOpenKey), 1);
}

} // namespace

DetectFirstOpen::DetectFirstOpen(Core::Preferences* preferences) : _preferences(preferences) {}

Core::Preferences& DetectFirstOpen::Prefs() const {
    return _preferences ? *_preferences : Core::Preferences::Device();
}

DetectFirstOpen& DetectFirstOpen::GetOrCreate() {
    if (DetectFirstOpen* existing = Instance()) return *existing;
    return Core::Engine::Current().CreateObject("DetectFirstOpen").AddComponent<DetectFirstOpen>();
}

bool DetectFirstOpen::IsFirstOpen() { return !GetOrCreate().KeyPresent(); }

void DetectFirstOpen::Reset() { GetOrCreate().DeleteKey(); }

bool DetectFirstOpen::KeyPresent() const { return Prefs().HasKey(FirstOpenKey); }

void DetectFirstOpen::DeleteKey() { Prefs().DeleteKey(FirstOpenKey); }

void DetectFirstOpen::OnInstanceAwake() {
    GetGameObject().KeepAlive();
    _quit = GetEngine().OnQuit().Subscribe([this] { DeleteKey(); });
    // A key already present was left by a run that did not delete it, so there is nothing to
    // store. The sequence holds a reference to the store, which must outlive the delay.
    if (!KeyPresent()) StartSequence(StoreAfterDelay(Prefs()));
}

} // namespace Brindlecove::Utils
