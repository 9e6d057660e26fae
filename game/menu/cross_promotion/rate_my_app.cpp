// SPDX-License-Identifier: MIT
#include "game/menu/cross_promotion/rate_my_app.hpp"

#include <utility>

#include "engine/core/game_object.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove {
namespace {

// Holds the store review request behind a one-shot flag: EnableRateMyAppDialog arms it, and
// ShowRateMyAppDialog spends it and calls the function given to SetReviewRequest, or logs when
// none was set. The two trigger components forward to the manager's instance, from Start if
// _triggerOnStart is set or when called directly, and log an error if there is no instance. The
// request is a static local, built on first use and shared by the whole process.
std::function<void()>& ReviewRequest()
{
    static std::function<void()> request;
    return request;
}

} // namespace

void RateMyAppManager::SetReviewRequest(std::function<void()> request) { ReviewRequest() = std::move(request); }

void RateMyAppManager::OnInstanceAwake() { GetGameObject().KeepAlive(); }

void RateMyAppManager::EnableRateMyAppDialog()
{
    Logger::Info("RateMyApp dialog is now enabled and can be shown");
    _canShowRateMyAppDialog = true;
}

void RateMyAppManager::ShowRateMyAppDialog()
{
    if (!_canShowRateMyAppDialog)
        return;
    // Cleared before the request runs, so another call does nothing until the dialog is enabled
    // again.
    _canShowRateMyAppDialog = false;
    if (ReviewRequest())
        ReviewRequest()();
    else
        Logger::Info("No store review is available on this platform");
}

void TriggerRateMyAppDialog::Start()
{
    if (_triggerOnStart)
        OpenRateMyAppDialog();
}

void TriggerRateMyAppDialog::OpenRateMyAppDialog()
{
    if (RateMyAppManager* manager = RateMyAppManager::Instance())
        manager->ShowRateMyAppDialog();
    else
        Logger::Error("RateMyAppManager instance is not available, can't show RateMyApp dialog");
}

void TriggerRateMyAppEnablement::Start()
{
    if (_triggerOnStart)
        EnableRateMyAppDialog();
}

void TriggerRateMyAppEnablement::EnableRateMyAppDialog()
{
    if (RateMyAppManager* manager = RateMyAppManager::Instance())
        manager->EnableRateMyAppDialog();
    else
        Logger::Error("RateMyAppManager instance is not available, can't enable RateMyApp dialog");
}

} // namespace Brindlecove
