// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/single_instance.hpp"

namespace Brindlecove {

// Asks for a store review at most once per enabling; the flag is not stored,
// so every run of the game starts disabled. One per process, kept alive
// across scene loads.
class RateMyAppManager final : public Core::SingleInstance<RateMyAppManager> {
public:
    // The platform's in-app review request. Desktop builds have no store
    // review to ask for: the default logs that and asks nothing.
    static void SetReviewRequest(std::function<void()> request);

    static inline bool _canShowRateMyAppDialog = false;

    void EnableRateMyAppDialog();
    void ShowRateMyAppDialog();

protected:
    void OnInstanceAwake() override;
};

class TriggerRateMyAppDialog final : public Core::Component {
public:
    bool _triggerOnStart = false;
    void OpenRateMyAppDialog();

protected:
    void Start() override;
};

class TriggerRateMyAppEnablement final : public Core::Component {
public:
    bool _triggerOnStart = false;
    void EnableRateMyAppDialog();

protected:
    void Start() override;
};

} // namespace Brindlecove
