// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "engine/core/event.hpp"
#include "engine/core/single_instance.hpp"

namespace Brindlecove::Core {
class Preferences;
}

namespace Brindlecove::Utils {

// Whether this run of the application has not yet passed its first main
// menu. The integer preference "FirstOpen" is stored 1 s after the detector
// is created and deleted again when the application quits, so a run that
// ends without a proper quit makes the next start count as not first.
class DetectFirstOpen final : public Core::SingleInstance<DetectFirstOpen> {
public:
    static constexpr std::string_view FirstOpenKey = "FirstOpen";
    static constexpr double StoreDelaySeconds = 1.0;

    // preferences: nullptr uses the device store.
    explicit DetectFirstOpen(Core::Preferences* preferences = nullptr);

    // The detector, created on first use as an object "DetectFirstOpen" that
    // survives scene loads.
    static DetectFirstOpen& GetOrCreate();
    // True while the key is absent.
    [[nodiscard]] static bool IsFirstOpen();
    // Deletes the key (runs on application quit).
    static void Reset();

    [[nodiscard]] bool KeyPresent() const;
    void DeleteKey();

protected:
    void OnInstanceAwake() override;

private:
    [[nodiscard]] Core::Preferences& Prefs() const;
    Core::Preferences* _preferences;
    Core::Subscription _quit;
};

} // namespace Brindlecove::Utils
