// SPDX-License-Identifier: MIT
#include "game/services/switches.hpp"

#include <random>

#include "engine/core/game_object.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove {
namespace {

// Negative indices are refused like too large ones: both would read outside the list.
bool InRange(int value, std::size_t count) noexcept {
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number. An
    // empty list refuses every index.
    return value >= 0 && static_cast<std::size_t>(value) < count;
}

// Seeded once, on first use, and shared by all sprite switches. It has no lock, so calls must stay
// on one thread.
std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

void ObjectActiveSwitch::SetValue(int value) {
    if (!InRange(value, _objects.size())) {
        Logger::Warn("Wrong object index");
        return;
    }
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        // Entries that no longer resolve are skipped but still keep their place in the numbering.
        if (Core::GameObject* o = _objects[i].Get()) o->SetActive(i == static_cast<std::size_t>(value));
    }
}

void SpriteSwitch::SetValue(int value) {
    if (!InRange(value, _sprites.size())) {
        Logger::Warn("Wrong sprite index");
        return;
    }
    // Stored even when no target resolves below, so NextSprite still advances from here.
    _currentSpriteIndex = value;
    const std::string& sprite = _sprites[static_cast<std::size_t>(value)];
    // The renderer takes precedence; the image is used only when the renderer resolves to null.
    if (SpriteTarget* renderer = _spriteRenderer.Get()) {
        renderer->SetSprite(sprite);
    } else if (SpriteTarget* image = _image.Get()) {
        image->SetSprite(sprite);
    }
}

void SpriteSwitch::NextSprite() {
    const int next = _currentSpriteIndex + 1;
    // The index starts at -1, so the first call shows sprite 0. With three sprites, 2 leads to 3,
    // which is out of range and wraps to 0.
    SetValue(InRange(next, _sprites.size()) ? next : 0);
}

void SpriteSwitch::RandomSprite() {
    if (_sprites.empty()) {
        SetValue(0); // reports the empty list
        return;
    }
    // Both bounds are inclusive, hence the -1. The empty list must be dealt with first, or the
    // upper bound would fall below the lower.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(_sprites.size()) - 1);
    const int index = pick(Generator());
    if (index == _currentSpriteIndex) {
        NextSprite();
    } else {
        SetValue(index);
    }
}

void SwitchFeedback::Play() const {
    if (!active) return;
    // The index is not checked here; SetValue refuses a wrong one.
    if (BaseSwitch* target = baseSwitch.Get()) target->SetValue(index);
}

void SpriteSwitchFeedback::Play() const {
    if (!active) return;
    SpriteSwitch* target = spriteSwitch.Get();
    if (target == nullptr) return;
    switch (mode) {
    case SpriteSwitchFeedbackMode::LoadRandomSprite: target->RandomSprite(); break;
    case SpriteSwitchFeedbackMode::LoadNextSprite: target->NextSprite(); break;
    case SpriteSwitchFeedbackMode::LoadIndex: target->SetValue(spriteIndex); break;
    }
}

} // namespace Brindlecove
