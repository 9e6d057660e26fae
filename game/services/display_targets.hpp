// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace Brindlecove {

// The few display facilities the utilities drive. Renderers, interface images,
// texts and effect sequences implement them (or are wrapped by adapters).

// Shows a sprite by its asset key (a world sprite renderer or an interface image).
class SpriteTarget {
public:
    virtual ~SpriteTarget() = default;
    virtual void SetSprite(std::string spriteKey) = 0;
};

// Alpha of a group of interface elements.
class AlphaTarget {
public:
    virtual ~AlphaTarget() = default;
    [[nodiscard]] virtual float GetAlpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

// Colour of an image or a text.
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    [[nodiscard]] virtual Core::Color GetColor() const = 0;
    virtual void SetColor(Core::Color color) = 0;
};

// Position of an interface element relative to its anchor.
class AnchoredPositionTarget {
public:
    virtual ~AnchoredPositionTarget() = default;
    [[nodiscard]] virtual Core::Vec2 GetAnchoredPosition() const = 0;
    virtual void SetAnchoredPosition(Core::Vec2 position) = 0;
};

// A scene-configured effect sequence the code plays and stops.
class PlayableSequence {
public:
    virtual ~PlayableSequence() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    [[nodiscard]] virtual bool IsPlaying() const = 0;
};

// Reference to a target set by scene data. When the target is a component
// it is held by handle, so a destroyed target reads as none instead of dangling.
template <class I>
class TargetRef {
public:
    TargetRef() noexcept = default;
    TargetRef(I* target) noexcept { Reset(target); } // NOLINT: implicit on purpose
    TargetRef(I& target) noexcept { Reset(&target); } // NOLINT

    void Reset(I* target) noexcept {
        _target = target;
        auto* component = dynamic_cast<Core::Component*>(target);
        _handle.Reset(component);
        _isComponent = component != nullptr;
    }
    [[nodiscard]] I* Get() const noexcept {
        if (_isComponent && !_handle.IsValid()) return nullptr;
        return _target;
    }
    explicit operator bool() const noexcept { return Get() != nullptr; }

private:
    I* _target = nullptr;
    Core::Handle<Core::Component> _handle;
    bool _isComponent = false;
};

// The transform's local position as the anchored position, for elements
// placed directly in a scene's tree.
class TransformAnchoredPosition final : public AnchoredPositionTarget {
public:
    explicit TransformAnchoredPosition(Core::GameObject& object) : _object(object.GetHandle()) {}
    [[nodiscard]] Core::Vec2 GetAnchoredPosition() const override;
    void SetAnchoredPosition(Core::Vec2 position) override;

private:
    Core::Handle<Core::GameObject> _object;
};

} // namespace Brindlecove
