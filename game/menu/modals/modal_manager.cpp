// SPDX-License-Identifier: MIT
#include "game/menu/modals/modal_manager.hpp"

#include "engine/core/game_object.hpp"

#include <utility>

namespace Brindlecove::UI {

namespace {

struct ModalState {
    std::optional<std::string> openLoading;
    std::vector<ModalManager::OpenAlert> alerts;
    std::vector<ModalManager::Shown> record;
    std::function<void()> hideAll;
    std::function<void()> reopenLast;
};

ModalState& State()
{
    static ModalState state;
    return state;
}

void HideMenu()
{
    if (State().hideAll)
        State().hideAll();
}

void ReopenMenu()
{
    if (State().reopenLast)
        State().reopenLast();
}

} // namespace

ModalManager::~ModalManager() = default;

void ModalManager::Loading(std::string_view text)
{
    if (State().openLoading)
        CloseLoading(false);
    State().openLoading = std::string(text);
    State().record.push_back({Kind::Loading, std::string(text), false});
    HideMenu();
}

void ModalManager::CloseLoading(bool skipReopen)
{
    if (State().openLoading)
        State().openLoading.reset();
    State().record.push_back({Kind::CloseLoading, {}, skipReopen});
    if (!skipReopen)
        ReopenMenu();
}

void ModalManager::Alert(std::string_view text, std::function<void()> callback)
{
    if (State().openLoading)
        CloseLoading(false);
    State().alerts.push_back({std::string(text), std::move(callback)});
    State().record.push_back({Kind::Alert, std::string(text), false});
    HideMenu();
}

const std::optional<std::string>& ModalManager::OpenLoading() noexcept { return State().openLoading; }

const std::vector<ModalManager::OpenAlert>& ModalManager::OpenAlerts() noexcept { return State().alerts; }

const std::vector<ModalManager::Shown>& ModalManager::Record() noexcept { return State().record; }

std::vector<std::string> ModalManager::LoadingTexts()
{
    std::vector<std::string> texts;
    for (const auto& shown : State().record)
        if (shown.kind == Kind::Loading)
            texts.push_back(shown.text);
    return texts;
}

std::vector<std::string> ModalManager::AlertTexts()
{
    std::vector<std::string> texts;
    for (const auto& shown : State().record)
        if (shown.kind == Kind::Alert)
            texts.push_back(shown.text);
    return texts;
}

bool ModalManager::ConfirmAlert(std::size_t index)
{
    auto& alerts = State().alerts;
    if (index >= alerts.size())
        return false;
    OpenAlert alert = std::move(alerts[index]);
    alerts.erase(alerts.begin() + static_cast<std::ptrdiff_t>(index));
    State().record.push_back({Kind::AlertConfirmed, alert.text, false});
    ReopenMenu();
    if (alert.callback)
        alert.callback();
    return true;
}

void ModalManager::ClearRecord() noexcept
{
    State().openLoading.reset();
    State().alerts.clear();
    State().record.clear();
}

void ModalManager::SetMenuHooks(std::function<void()> hideAll, std::function<void()> reopenLast)
{
    State().hideAll = std::move(hideAll);
    State().reopenLast = std::move(reopenLast);
}

} // namespace Brindlecove::UI
