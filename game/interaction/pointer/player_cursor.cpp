// SPDX-License-Identifier: MIT
#include "game/interaction/pointer/player_cursor.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/swipe.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/matchmaker/matchmaker_commands.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/services/switches.hpp"
#include "rooms/client/client.hpp"
#include "schema/lobby_state.hpp"

namespace Brindlecove {

namespace {

// Shows one lobby member's badge and turns local input into lobby commands. Initialize copies a
// player's state into the badge and decides whether it belongs to this client; that flag then
// gates Choose and ToggleReady, so input reaching another member's badge sends nothing. Input
// actions and swipes meet in Choose through OnChooseLeft and OnChooseRight. Sending a command
// leaves the badge as it is: _character changes only in Initialize, and the position only in
// MoveLeft, MoveRight and MoveToMiddle.
void Play(const Core::Handle<Effects::EffectSequence>& feedback)
{
    if (auto* sequence = feedback.Get())
        sequence->Play();
}

// True for empty text too, since all_of holds on an empty range. The unsigned char parameter
// matters because std::isspace is undefined for the negative values a plain char may hold.
bool IsBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string OwnLobbySessionId()
{
    if (auto* lobby = Matchmaker::MatchmakerManager::Lobby())
        return lobby->SessionId();
    return {};
}

} // namespace

PlatformSprite PlatformSpriteFor(std::string_view gamePlatform) noexcept
{
    return gamePlatform == "Android" || gamePlatform == "IPhonePlayer" ? PlatformSprite::Touch : PlatformSprite::Mouse;
}

Core::Vec2 PlayerCursor::AnchoredPosition() const noexcept { return GetTransform().LocalPosition(); }

Core::Vec2 PlayerCursor::OriginalPosition() const noexcept
{
    return _originalPosition.value_or(GetTransform().LocalPosition());
}

// The first call wins and later ones keep the stored home, so each move can call this without
// checking whether Awake has run.
void PlayerCursor::RememberOriginalPosition()
{
    // The lobby can place a badge before its screen was ever shown (and so
    // before Awake): the home is where the scene put it, not where it was sent.
    if (!_originalPosition)
        _originalPosition = GetTransform().LocalPosition();
}

void PlayerCursor::Awake() { RememberOriginalPosition(); }

void PlayerCursor::OnEnable()
{
    // Without an input runtime _controls stays null, which OnDisable allows for.
    if (auto* runtime = Input::InputRuntime::TryCurrent()) {
        _controls = std::make_unique<Controls>(runtime->System());
        _controls->ChooseCharacter().AddCallbacks(this);
        _controls->ChooseCharacter().Enable();
    }
    // The callback captures this, so OnDisable has to end the subscription.
    if (auto* swipes = swipeSource.Get())
        _swipe = swipes->OnSwipe().Subscribe([this](const Effects::Swipe& swipe) { HandleSwipe(swipe); });
}

void PlayerCursor::OnDisable()
{
    _swipe.Unsubscribe();
    if (_controls) {
        _controls->ChooseCharacter().RemoveCallbacks(this);
        _controls->Dispose();
        _controls.reset();
    }
}

void PlayerCursor::Initialize(const Schema::LobbyPlayer& player)
{
    const std::string own = OwnLobbySessionId();
    // The empty check matters when there is no lobby: a player without a session id also reads as
    // "", and the two would otherwise match and make the badge count as the own one.
    _isMine = !own.empty() && player.sessionId().value_or("") == own;
    _character = player.character().value_or("");
    if (auto* label = _label.Get()) {
        const std::string_view color = player.host() ? HostColor : GuestColor;
        label->SetText("<color=" + std::string(color) + ">" + player.name().value_or("") + "</color>");
    }
    if (auto* platform = _platformSpriteSwitch.Get())
        platform->SetValue(static_cast<int>(PlatformSpriteFor(player.gamePlatform().value_or(""))));
    if (auto* arrows = _arrowsParent.Get())
        arrows->SetActive(_isMine);
    // Plays on each call, whether or not the ready state changed since the last one.
    if (player.ready())
        Play(_isMine ? _setReadyFeedback : _showReadyFeedback);
    else
        Play(_isMine ? _setNotReadyFeedback : _hideReadyFeedback);
    if (auto* owner = _ownerSwitch.Get())
        owner->SetValue(_isMine ? 1 : 0);
}

void PlayerCursor::MoveLeft(Core::Vec2 position)
{
    // Has to precede SetLocalPosition; otherwise a first move before Awake would record the side
    // position as home, and MoveToMiddle would return there.
    RememberOriginalPosition();
    GetTransform().SetLocalPosition(position);
    Play(_movedLeftFeedback);
    if (_isMine)
        Play(_showReadyFeedback);
}

void PlayerCursor::MoveRight(Core::Vec2 position)
{
    RememberOriginalPosition();
    GetTransform().SetLocalPosition(position);
    Play(_movedRightFeedback);
    if (_isMine)
        Play(_showReadyFeedback);
}

void PlayerCursor::MoveToMiddle()
{
    RememberOriginalPosition();
    GetTransform().SetLocalPosition(OriginalPosition());
    Play(_movedMiddleFeedback);
    if (_isMine)
        Play(_hideReadyFeedback);
}

void PlayerCursor::Choose(std::string_view character)
{
    if (!_isMine)
        return;
    // A second press on the side already taken clears the choice.
    const std::string_view chosen = IsBlank(_character) ? character : std::string_view{};
    // The test looks at the stored choice, not at the side pressed: with "Ally" stored,
    // OnChooseRight sends empty text as well.
    auto sent = Network::MatchmakerCommands::ChooseCharacterCommand(chosen);
    (void)sent;
}

void PlayerCursor::OnChooseLeft() { Choose("Ally"); }

void PlayerCursor::OnChooseRight() { Choose("OldDog"); }

void PlayerCursor::OnLeftInput(const Input::CallbackContext& context)
{
    // Other phases are ignored, as reacting to them could send the choice again for the same
    // press.
    if (context.started())
        OnChooseLeft();
}

void PlayerCursor::OnRightInput(const Input::CallbackContext& context)
{
    if (context.started())
        OnChooseRight();
}

void PlayerCursor::HandleSwipe(const Effects::Swipe& swipe)
{
    if (swipe.direction == Effects::SwipeDirection::Left)
        OnChooseLeft();
    else if (swipe.direction == Effects::SwipeDirection::Right)
        OnChooseRight();
}

void PlayerCursor::ToggleReady()
{
    if (!_isMine)
        return;
    auto sent = Network::MatchmakerCommands::SetReadyCommand();
    (void)sent;
}

} // namespace Brindlecove
