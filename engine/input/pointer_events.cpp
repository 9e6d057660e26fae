// SPDX-License-Identifier: MIT
#include "engine/input/pointer_events.hpp"

#include <utility>

namespace Brindlecove::Input {

// Turns pointer positions and button changes into enter, exit, move, press, click and drag calls
// on the registered targets. PointerMove, PointerDown and PointerUp go through MoveTo, which
// updates the pointer's data, then its hover, then a possible drag, so a press or release works
// with the current hover. Pointer state holds target ids instead of addresses, and Send looks the
// id up for each call, so a target removed by a handler is skipped. Ids count up from 1 because 0
// stands for no target. Targets are not owned and must be removed before they are destroyed.
PointerDispatcher::TargetId PointerDispatcher::Add(IPointerTarget& target) {
    const TargetId id = _nextId++;
    _targets.emplace(id, &target);
    return id;
}

void PointerDispatcher::Remove(TargetId id) noexcept {
    _targets.erase(id);
    // The id is cleared from each pointer's state, so no later step takes a removed target for the
    // hovered, pressed, dragged or last clicked one.
    for (auto& [pointerId, p] : _pointers) {
        if (p.hovered == id) p.hovered = kNone;
        if (p.pressed == id) p.pressed = kNone;
        if (p.dragged == id) p.dragged = kNone;
        if (p.lastClicked == id) p.lastClicked = kNone;
    }
}

IPointerTarget* PointerDispatcher::Find(TargetId id) const noexcept {
    auto it = _targets.find(id);
    return it == _targets.end() ? nullptr : it->second;
}

// Scans all targets, and each hit must beat the best one so far. The map has no fixed order, so
// full ties are settled by id, which grows with each Add. An Interface target of order 0 beats a
// World target of order 50, because the layer is compared first.
PointerDispatcher::TargetId PointerDispatcher::TopmostId(Vector2 screen) const noexcept {
    const Vector2 world = _screenToWorld ? _screenToWorld(screen) : screen;
    TargetId best = kNone;
    const IPointerTarget* top = nullptr;
    for (const auto& [id, target] : _targets) {
        if (!target->HitTest(screen, world)) continue;
        if (top) {
            const auto layer = target->GetPointerLayer();
            const auto topLayer = top->GetPointerLayer();
            const int sortLayer = target->GetPointerSortingLayer();
            const int topSortLayer = top->GetPointerSortingLayer();
            const int order = target->GetPointerSortingOrder();
            const int topOrder = top->GetPointerSortingOrder();
            // Interface before world, then drawing order, then the later target.
            bool above = id > best;
            if (layer != topLayer) {
                above = layer == PointerLayer::Interface;
            } else if (sortLayer != topSortLayer) {
                above = sortLayer > topSortLayer;
            } else if (order != topOrder) {
                above = order > topOrder;
            }
            if (!above) continue;
        }
        best = id;
        top = target;
    }
    return best;
}

IPointerTarget* PointerDispatcher::TopmostAt(Vector2 screen) const noexcept { return Find(TopmostId(screen)); }

IPointerTarget* PointerDispatcher::Hovered(int pointerId) const noexcept {
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : Find(it->second.hovered);
}
IPointerTarget* PointerDispatcher::Pressed(int pointerId) const noexcept {
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : Find(it->second.pressed);
}
IPointerTarget* PointerDispatcher::Dragged(int pointerId) const noexcept {
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : Find(it->second.dragged);
}

// A pointer seen for the first time starts at the given position, so its first MoveTo yields a
// zero delta instead of a jump from the origin.
PointerDispatcher::Pointer& PointerDispatcher::Get(int pointerId, Vector2 screen) {
    auto [it, inserted] = _pointers.try_emplace(pointerId);
    if (inserted) {
        it->second.data.pointerId = pointerId;
        it->second.data.isTouch = pointerId != kMousePointerId;
        it->second.data.position = screen;
    }
    return it->second;
}

template <class Fn>
void PointerDispatcher::Send(TargetId id, const Pointer& p, Fn fn) {
    if (IPointerTarget* target = Find(id)) {
        const PointerEventData data = p.data;  // handlers may change the pointer's state
        fn(*target, data);
    }
}

void PointerDispatcher::UpdateHover(Pointer& p) {
    const TargetId hit = TopmostId(p.data.position);
    if (hit == p.hovered) return;
    const TargetId old = p.hovered;
    // Stored before the exit is sent, so a handler that asks Hovered gets the new target. The
    // check after the exit skips the enter if that handler changed the hover.
    p.hovered = hit;
    Send(old, p, [](IPointerTarget& t, const PointerEventData& d) { t.OnPointerExit(d); });
    if (p.hovered == hit) Send(hit, p, [](IPointerTarget& t, const PointerEventData& d) { t.OnPointerEnter(d); });
}

void PointerDispatcher::MoveTo(Pointer& p, Vector2 screen, double time) {
    p.data.delta = screen - p.data.position;
    p.data.position = screen;
    p.data.worldPosition = _screenToWorld ? _screenToWorld(screen) : screen;
    p.data.time = time;
    p.data.screenHeight = _screenHeight;
    UpdateHover(p);
    const bool moved = p.data.delta.x != 0.0f || p.data.delta.y != 0.0f;
    if (moved) Send(p.hovered, p, [](IPointerTarget& t, const PointerEventData& d) { t.OnPointerMove(d); });
    if (!p.down || !moved) return;
    if (p.dragged == kNone && !p.dragMoved) {
        IPointerTarget* pressed = Find(p.pressed);
        const Vector2 travel = screen - p.data.pressPosition;
        // Compares squared lengths to avoid a square root: with a threshold of 10, a travel of (6,
        // 8) gives 36 + 64 = 100 and starts the drag. Travel is measured from the press point, so
        // many small moves add up.
        if (pressed && pressed->AcceptsDrag() && travel.Dot(travel) >= dragThreshold * dragThreshold) {
            p.dragged = p.pressed;
            p.dragMoved = true;
            p.data.dragging = true;
            Send(p.dragged, p, [](IPointerTarget& t, const PointerEventData& d) { t.OnBeginDrag(d); });
        }
    }
    // Also runs on the move that began the drag, so OnBeginDrag is followed by an OnDrag at the
    // same position.
    if (p.dragged != kNone) Send(p.dragged, p, [](IPointerTarget& t, const PointerEventData& d) { t.OnDrag(d); });
}

void PointerDispatcher::PointerMove(int pointerId, Vector2 screen, double time) {
    MoveTo(Get(pointerId, screen), screen, time);
}

void PointerDispatcher::PointerDown(int pointerId, Vector2 screen, PointerButton button, double time) {
    if (button != PointerButton::Left) return;
    Pointer& p = Get(pointerId, screen);
    // For a new press, down is still false here, so the move to the press position cannot begin a
    // drag.
    MoveTo(p, screen, time);
    if (p.down) return;  // a second press of the same pointer without a release
    p.down = true;
    p.dragMoved = false;
    p.dragged = kNone;
    p.data.button = button;
    p.data.pressPosition = screen;
    p.data.pressTime = time;
    p.data.delta = {};
    p.data.dragging = false;
    p.pressed = p.hovered;
    Send(p.pressed, p, [](IPointerTarget& t, const PointerEventData& d) { t.OnPointerDown(d); });
}

void PointerDispatcher::PointerUp(int pointerId, Vector2 screen, PointerButton button, double time) {
    if (button != PointerButton::Left) return;
    auto it = _pointers.find(pointerId);
    if (it == _pointers.end() || !it->second.down) return;
    // The pointer still counts as down here, so a release far from the press point can begin a
    // drag and so rule out the click.
    MoveTo(it->second, screen, time);
    it = _pointers.find(pointerId);  // a handler may have cancelled the pointer
    if (it == _pointers.end()) return;
    Pointer* p = &it->second;
    p->down = false;
    // Cleared before the handlers below run, so Pressed and Dragged give null inside OnPointerUp,
    // OnPointerClick and OnEndDrag.
    const TargetId pressed = std::exchange(p->pressed, kNone);
    const TargetId dragged = std::exchange(p->dragged, kNone);
    const bool click = !p->dragMoved && pressed != kNone && pressed == p->hovered;
    if (click) {
        // With a limit of 0.3, clicks on one target at 1.0 and 1.2 seconds count 1 and 2, and one
        // at 2.0 starts again at 1.
        const bool repeat = p->lastClicked == pressed && time - p->lastClickTime <= multiClickTime;
        p->data.clickCount = repeat ? p->data.clickCount + 1 : 1;
        p->lastClicked = pressed;
        p->lastClickTime = time;
    }
    Send(pressed, *p, [](IPointerTarget& t, const PointerEventData& d) { t.OnPointerUp(d); });
    if (click) Send(pressed, *p, [](IPointerTarget& t, const PointerEventData& d) { t.OnPointerClick(d); });
    // After a drag, OnPointerUp still sees dragging as true, while OnEndDrag sees it as false.
    p->data.dragging = false;
    if (dragged != kNone) Send(dragged, *p, [](IPointerTarget& t, const PointerEventData& d) { t.OnEndDrag(d); });
    if (p->data.isTouch) {
        // A lifted finger is nowhere: it leaves what it was over.
        const TargetId hovered = std::exchange(p->hovered, kNone);
        // The exit needs the pointer's data after the erase has destroyed the stored state, hence
        // the copy.
        const Pointer gone = *p;
        _pointers.erase(pointerId);
        Send(hovered, gone, [](IPointerTarget& t, const PointerEventData& d) { t.OnPointerExit(d); });
    }
}

void PointerDispatcher::PointerCancel(int pointerId, double time) {
    auto it = _pointers.find(pointerId);
    if (it == _pointers.end()) return;
    Pointer gone = it->second;
    // Erased before the handlers run, so a nested cancel of the same pointer finds nothing and
    // cannot send the exit twice.
    _pointers.erase(it);
    gone.data.time = time;
    gone.data.dragging = false;
    if (gone.dragged != kNone) Send(gone.dragged, gone, [](IPointerTarget& t, const PointerEventData& d) { t.OnEndDrag(d); });
    Send(gone.hovered, gone, [](IPointerTarget& t, const PointerEventData& d) { t.OnPointerExit(d); });
}

void PointerDispatcher::Refresh(double time) {
    // Handlers run by UpdateHover may add or erase pointers, which would upset a loop over the map
    // itself. Each id is therefore copied first and looked up again.
    std::vector<int> ids;
    ids.reserve(_pointers.size());
    for (const auto& [id, p] : _pointers) ids.push_back(id);
    for (int id : ids) {
        auto it = _pointers.find(id);
        if (it == _pointers.end()) continue;
        it->second.data.time = time;
        it->second.data.delta = {};
        UpdateHover(it->second);
    }
}

} // namespace Brindlecove::Input
