// SPDX-License-Identifier: MIT
#pragma once

#include "engine/input/input_controls.hpp"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace Brindlecove::Input {

inline constexpr int kMousePointerId = -1;

enum class PointerButton : std::uint8_t { Left, Right, Middle };

// What a pointer handler receives. Positions are screen pixels (y down).
struct PointerEventData {
    int pointerId = kMousePointerId;
    PointerButton button = PointerButton::Left;
    Vector2 position{};
    Vector2 delta{};          // movement since this pointer's previous event
    Vector2 pressPosition{};  // where the current press began
    Vector2 worldPosition{};  // position through the dispatcher's screen-to-world mapping
    double time = 0.0;
    double pressTime = 0.0;
    float screenHeight = 1080.0f;  // pixel height of the camera the pointer presses through
    int clickCount = 0;            // 2 for a double click
    bool dragging = false;
    bool isTouch = false;
};

// Receiver of pointer events; every handler is optional.
class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    virtual void OnPointerEnter(const PointerEventData&) {}
    virtual void OnPointerExit(const PointerEventData&) {}
    virtual void OnPointerMove(const PointerEventData&) {}
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    // True for handlers that use drags: their target then starts drags.
    [[nodiscard]] virtual bool HandlesDrag() const noexcept { return false; }
};

// Interface elements are hit before any world sprite.
enum class PointerLayer : std::uint8_t { Interface, World };

class IPointerTarget : public IPointerHandler {
public:
    [[nodiscard]] virtual PointerLayer GetPointerLayer() const noexcept = 0;
    // Within a layer, as the renderer draws: higher sorting layer on top,
    // then higher sorting order; ties go to the target added last.
    [[nodiscard]] virtual int GetPointerSortingLayer() const noexcept { return 0; }
    [[nodiscard]] virtual int GetPointerSortingOrder() const noexcept = 0;
    // Gets the pointer both in screen pixels and through the screen-to-world mapping.
    [[nodiscard]] virtual bool HitTest(Vector2 screen, Vector2 world) const noexcept = 0;
    // Only targets that accept drags receive begin-drag/drag/end-drag; a press
    // on another target stays a press (and may click) however far it moves.
    [[nodiscard]] virtual bool AcceptsDrag() const noexcept { return true; }
};

// Delivers pointer input (mouse and any number of touches) to the topmost
// target under each pointer:
//   move:  exit (old) / enter (new) when the topmost target changes, then move
//   down:  down to the target under the pointer, which becomes the press target
//   drag:  once a press has moved dragThreshold pixels: begin drag, then drag on each move
//   up:    up to the press target; click when released over it without a drag;
//          end drag; a touch then exits and is forgotten
// Targets may be added or removed from inside a handler.
class PointerDispatcher {
public:
    using TargetId = std::uint32_t;

    TargetId Add(IPointerTarget& target);
    // Forgets the target: it receives nothing more, not even an exit.
    void Remove(TargetId id) noexcept;
    [[nodiscard]] std::size_t TargetCount() const noexcept { return _targets.size(); }

    void SetScreenToWorld(std::function<Vector2(Vector2)> mapping) { _screenToWorld = std::move(mapping); }
    void SetScreenHeight(float pixels) noexcept { _screenHeight = pixels; }
    // Pixels a press must travel before it becomes a drag (touch jitters by a few).
    float dragThreshold = 10.0f;
    // Two clicks within this many seconds count as a double click.
    double multiClickTime = 0.3;

    void PointerMove(int pointerId, Vector2 screen, double time);
    // Only the left mouse button (and every touch) presses, clicks and drags.
    void PointerDown(int pointerId, Vector2 screen, PointerButton button, double time);
    void PointerUp(int pointerId, Vector2 screen, PointerButton button, double time);
    // The pointer is gone (touch cancelled, mouse left the window): end a drag
    // and exit, without up or click.
    void PointerCancel(int pointerId, double time);
    // Re-tests resting pointers, so a target that moved under a still mouse
    // gets enter/exit. Once a frame.
    void Refresh(double time);

    [[nodiscard]] IPointerTarget* TopmostAt(Vector2 screen) const noexcept;
    [[nodiscard]] IPointerTarget* Hovered(int pointerId) const noexcept;
    [[nodiscard]] IPointerTarget* Pressed(int pointerId) const noexcept;
    [[nodiscard]] IPointerTarget* Dragged(int pointerId) const noexcept;
    // Whether the pointer is over any target (input that would hit the world can check this).
    [[nodiscard]] bool IsOverTarget(int pointerId) const noexcept { return Hovered(pointerId) != nullptr; }

private:
    static constexpr TargetId kNone = 0;
    struct Pointer {
        PointerEventData data;
        TargetId hovered = kNone;
        TargetId pressed = kNone;
        TargetId dragged = kNone;
        bool down = false;
        bool dragMoved = false;  // this press became a drag: no click
        TargetId lastClicked = kNone;
        double lastClickTime = -1.0;
    };
    [[nodiscard]] TargetId TopmostId(Vector2 screen) const noexcept;
    [[nodiscard]] IPointerTarget* Find(TargetId id) const noexcept;
    Pointer& Get(int pointerId, Vector2 screen);
    void MoveTo(Pointer& p, Vector2 screen, double time);
    void UpdateHover(Pointer& p);
    template <class Fn>
    void Send(TargetId id, const Pointer& p, Fn fn);

    std::unordered_map<TargetId, IPointerTarget*> _targets;
    TargetId _nextId = 1;
    std::unordered_map<int, Pointer> _pointers;
    std::function<Vector2(Vector2)> _screenToWorld;
    float _screenHeight = 1080.0f;
};

} // namespace Brindlecove::Input
