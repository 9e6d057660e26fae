// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/task.hpp"
#include "engine/input/pointer_events.hpp"
#include "game/menu/lobby/lobby_listener.hpp"

namespace Brindlecove::Render {
class TextRenderer;
}
namespace Brindlecove::UI {
class TextInputField;
}

namespace Brindlecove {

class MainMenuHandler;

// Keeps, in order, the ASCII letters and digits of `text` and upper-cases
// them: " ab-c 12x " becomes "ABC12X".
[[nodiscard]] std::string SanitizeAccessCode(std::string_view text);

// The host's "create a game" button.
class CreateLobbyButtonHandler final : public Core::Component, public Input::IPointerHandler {
public:
    Core::Handle<MainMenuHandler> mainMenuHandler;
    void OnClick();
    void OnPointerClick(const Input::PointerEventData&) override { OnClick(); }

private:
    Core::Task<> _running;
};

// The guest's "join" button next to the code field.
class JoinButtonHandler final : public Core::Component, public Input::IPointerHandler {
public:
    static constexpr std::size_t AccessCodeLength = 6;
    Core::Handle<MainMenuHandler> mainMenuHandler;
    Core::Handle<UI::TextInputField> accessCodeInputField;
    std::string _accessCode;

    [[nodiscard]] static std::string Sanitize(std::string_view text) { return SanitizeAccessCode(text); }
    void OnClick();
    void OnPointerClick(const Input::PointerEventData&) override { OnClick(); }

private:
    Core::Task<> _running;
};

// Shows the lobby's invitation code.
class InvitationCode final : public Core::Component {
public:
    Core::Handle<Render::TextRenderer> label;

protected:
    void OnEnable() override;
};

// The host's list of guests arriving and leaving, newest last, at most
// MaxRows rows; a waiting indicator while nobody else is there.
class JoiningPlayers final : public LobbyListener {
public:
    static constexpr std::string_view HostColor = "#5CA2CA";
    static constexpr std::string_view GuestColor = "#5DD844";
    static constexpr std::size_t MaxRows = 5;
    using Template = std::function<Core::GameObject&(Core::GameObject& container)>;

    Template _playerRowTemplate;
    Template _waitingTemplate;
    // Rows stack downwards from the container's origin this far apart.
    float rowSpacing = 0.6f;

    std::map<std::string, std::string> _connectedPlayers;
    std::string _hostSessionId;
    Core::Handle<Core::GameObject> _waitingObject;

    // The rows and the indicator now on screen, oldest first.
    [[nodiscard]] std::vector<Core::GameObject*> Rows() const;

protected:
    void OnLobbyActivated(Schema::LobbyState& state) override;
    void OnLobbyStateChange(Schema::LobbyState& state) override;

private:
    void AddRow(const std::string& name, bool joined, bool isHost);
    void Layout();
};

// Puts the host's name into the guest's label ("{0}" is replaced).
class ShowHostName final : public LobbyListener {
public:
    Core::Handle<Render::TextRenderer> _hostNameLabel;
    void UpdateHostNameLabel();

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnLobbyActivated(Schema::LobbyState& state) override;
    void OnLobbyStateChange(Schema::LobbyState& state) override;
    void OnLobbyReconnect(Schema::LobbyState& state) override;

private:
    Core::Sequence UpdateNextFrame();
    Core::Subscription _languageChanged;
    // The label's translation with its "{0}", as its binding last gave it.
    std::string _template;
};

// On the guest's screens: the host gone before the game started sends the
// guest back to the co-op screen with an alert.
class DetectIfHostLeft final : public LobbyListener {
public:
    Core::Handle<MainMenuHandler> mainMenuHandler;

protected:
    void OnLobbyStateChange(Schema::LobbyState& state) override;
};

// Leaves the lobby and goes back to the co-op screen.
class LobbyBackButton final : public Core::Component, public Input::IPointerHandler {
public:
    Core::Handle<MainMenuHandler> mainMenuHandler;
    void OnClick();
    void OnPointerClick(const Input::PointerEventData&) override { OnClick(); }

private:
    Core::Task<> _running;
};

} // namespace Brindlecove
