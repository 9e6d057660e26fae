// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "game/services/display_targets.hpp"

namespace Brindlecove {

// Base of components that show one of several alternatives by index.
class BaseSwitch : public Core::Component {
public:
    virtual void SetValue(int value) = 0;
};

// Makes object `value` active and every other listed object inactive.
class ObjectActiveSwitch final : public BaseSwitch {
public:
    void SetObjects(std::vector<Core::Handle<Core::GameObject>> objects) { _objects = std::move(objects); }
    [[nodiscard]] const std::vector<Core::Handle<Core::GameObject>>& Objects() const noexcept { return _objects; }

    // An index outside 0..count-1 logs "Wrong object index" and changes nothing.
    void SetValue(int value) override;

private:
    std::vector<Core::Handle<Core::GameObject>> _objects;
};

// Shows sprite `value` of its list on a world sprite renderer, or else on an
// interface image.
class SpriteSwitch final : public BaseSwitch {
public:
    void SetSpriteRenderer(TargetRef<SpriteTarget> renderer) { _spriteRenderer = renderer; }
    void SetImage(TargetRef<SpriteTarget> image) { _image = image; }
    void SetSprites(std::vector<std::string> sprites) { _sprites = std::move(sprites); }
    [[nodiscard]] int CurrentSpriteIndex() const noexcept { return _currentSpriteIndex; }
    [[nodiscard]] std::size_t SpriteCount() const noexcept { return _sprites.size(); }

    // An index outside 0..count-1 logs "Wrong sprite index" and changes nothing.
    void SetValue(int value) override;
    // The next sprite, wrapping to the first.
    void NextSprite();
    // A uniformly random sprite; the same one as now becomes NextSprite(), so
    // the picture always changes when there are two or more.
    void RandomSprite();

private:
    TargetRef<SpriteTarget> _spriteRenderer;
    TargetRef<SpriteTarget> _image;
    std::vector<std::string> _sprites;
    int _currentSpriteIndex = -1;
};

// Effect-sequence entry: when played while active, sets the switch's index. Lasts 0 s.
struct SwitchFeedback {
    Core::Handle<BaseSwitch> baseSwitch;
    int index = 0;
    bool active = true;

    void Play() const;
    [[nodiscard]] static constexpr float Duration() noexcept { return 0.0f; }
};

enum class SpriteSwitchFeedbackMode { LoadRandomSprite = 0, LoadNextSprite = 1, LoadIndex = 2 };

// Effect-sequence entry driving a SpriteSwitch. Lasts 0 s.
struct SpriteSwitchFeedback {
    Core::Handle<SpriteSwitch> spriteSwitch;
    SpriteSwitchFeedbackMode mode = SpriteSwitchFeedbackMode::LoadIndex;
    int spriteIndex = 0;
    bool active = true;

    void Play() const;
    [[nodiscard]] static constexpr float Duration() noexcept { return 0.0f; }
};

} // namespace Brindlecove
