// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/single_instance.hpp"

namespace Brindlecove::UI {

// The loading overlay and the alerts. While a ModalManager lives (the app
// keeps one for the whole run) each is drawn as an overlay built from its
// template, above every menu, taking all clicks; without one they are kept
// as data only (tests and tools read them either way). At most one loading
// overlay is open; alerts pile up and are confirmed one by one.
class ModalManager final : public Core::SingleInstance<ModalManager> {
public:
    enum class Kind { Loading, CloseLoading, Alert, AlertConfirmed };
    struct Shown {
        Kind kind;
        std::string text;
        bool skipReopen = false;
    };
    struct OpenAlert {
        std::string text;
        std::function<void()> callback;
        int id = 0;
    };
    // Builds one overlay under `parent` and returns its root.
    using Template = std::function<Core::GameObject&(Core::GameObject& parent)>;

    ModalManager() = default;
    ~ModalManager() override;

    [[nodiscard]] static ModalManager* instance() noexcept { return Instance(); }

    // Settings: the alert overlay (its root carries an AlertHandler) and the
    // loading overlay (its first TextRenderer shows the message). Empty: the
    // game's drawn panels.
    Template alertTemplate;
    Template loadingTemplate;
    // The loading overlay on screen, or none.
    Core::Handle<Core::GameObject> openLoading;

    // Replaces any open loading overlay with one showing `text`; with a
    // `cancel` action the drawn overlay has a Cancel button
    // ("Loading/CancelButton") that closes it and runs it (a loadingTemplate
    // that offers one calls CancelLoading).
    static void Loading(std::string_view text, std::function<void()> cancel = {});
    // The Cancel button of the open loading overlay; false when it has none.
    static bool CancelLoading();
    [[nodiscard]] static bool LoadingCancellable() noexcept;
    // Closes the loading overlay; unless skipReopen, the menu screen shown
    // before it comes back.
    static void CloseLoading(bool skipReopen);
    // Closes the loading overlay and shows an alert; confirming it reopens the
    // last menu screen, then runs `callback` (may be empty).
    static void Alert(std::string_view text, std::function<void()> callback = {});

    // What is on screen now, and everything shown since the last ClearRecord.
    [[nodiscard]] static const std::optional<std::string>& OpenLoading() noexcept;
    [[nodiscard]] static const std::vector<OpenAlert>& OpenAlerts() noexcept;
    [[nodiscard]] static const std::vector<Shown>& Record() noexcept;
    // Texts of every Loading call since the last ClearRecord, in order.
    [[nodiscard]] static std::vector<std::string> LoadingTexts();
    [[nodiscard]] static std::vector<std::string> AlertTexts();
    // The confirm button of open alert `index` (0 = oldest); false when there is none.
    static bool ConfirmAlert(std::size_t index = 0);
    // Forgets the record and closes everything, without running callbacks.
    static void ClearRecord() noexcept;

    // The menu that hides its screens behind a modal and reopens the last one;
    // the main menu installs these while it exists.
    static void SetMenuHooks(std::function<void()> hideAll, std::function<void()> reopenLast);

    // The drawn overlays now on screen (tests and the test driver).
    [[nodiscard]] std::vector<Core::GameObject*> DrawnAlerts() const;

    // Called by AlertHandler when its button confirms alert `id`.
    static void ConfirmAlertById(int id);

protected:
    void OnInstanceDestroy() override;
    // The overlays stay in front of the view wherever a level's camera looks.
    void LateUpdate(float deltaTime) override;

private:
    Core::GameObject& BuildLoading(std::string_view text, bool cancellable);
    Core::GameObject& BuildAlert(std::string_view text, int id);
};

} // namespace Brindlecove::UI
