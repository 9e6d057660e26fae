// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "game/interaction/input_maps/controls.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
class SwipeEvents;
struct Swipe;
} // namespace Brindlecove::Effects
namespace Brindlecove::Schema {
class LobbyPlayer;
}
namespace Brindlecove::Render {
class TextRenderer;
}

namespace Brindlecove {

class BaseSwitch;
class SpriteSwitch;

enum class PlatformSprite : int { Mouse = 0, Touch = 1 };

// One lobby member's badge on the character screen. Every client shows both
// badges; only the own one answers the keys, the gamepad, swipes and its
// arrows, and sends the choice and ready messages.
class PlayerCursor final : public Core::Component, private Controls::IChooseCharacterActions {
public:
    static constexpr std::string_view HostColor = "#5CA2CA";
    static constexpr std::string_view GuestColor = "#5DD844";

    Core::Handle<Render::TextRenderer> _label;
    Core::Handle<SpriteSwitch> _platformSpriteSwitch;
    Core::Handle<Core::GameObject> _arrowsParent;
    // The badge's rectangle is its own object: the anchored position is its local position.
    Core::Handle<BaseSwitch> _ownerSwitch;
    Core::Handle<Effects::EffectSequence> _movedLeftFeedback, _movedRightFeedback, _movedMiddleFeedback,
        _setReadyFeedback, _setNotReadyFeedback, _showReadyFeedback, _hideReadyFeedback;
    // Where swipes come from (a screen-wide swipe area); may be empty.
    Core::Handle<Effects::SwipeEvents> swipeSource;

    void Initialize(const Schema::LobbyPlayer& player);
    void MoveLeft(Core::Vec2 position);
    void MoveRight(Core::Vec2 position);
    void MoveToMiddle();

    void OnLeftInput(const Input::CallbackContext& context);
    void OnRightInput(const Input::CallbackContext& context);
    void OnChooseLeft();
    void OnChooseRight();
    void HandleSwipe(const Effects::Swipe& swipe);
    void ToggleReady();

    [[nodiscard]] bool IsMine() const noexcept { return _isMine; }
    [[nodiscard]] const std::string& Character() const noexcept { return _character; }
    // Where the scene placed the badge: its place while no side is chosen.
    [[nodiscard]] Core::Vec2 OriginalPosition() const noexcept;
    [[nodiscard]] Core::Vec2 AnchoredPosition() const noexcept;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLeft(const Input::CallbackContext& context) override { OnLeftInput(context); }
    void OnRight(const Input::CallbackContext& context) override { OnRightInput(context); }
    void Choose(std::string_view character);
    void RememberOriginalPosition();

    bool _isMine = false;
    std::string _character;
    std::optional<Core::Vec2> _originalPosition;
    std::unique_ptr<Controls> _controls;
    Core::Subscription _swipe;
};

// "Android" and "IPhonePlayer" are touch platforms; every other text (desktop
// players, unknown or empty) shows the mouse.
[[nodiscard]] PlatformSprite PlatformSpriteFor(std::string_view gamePlatform) noexcept;

} // namespace Brindlecove
