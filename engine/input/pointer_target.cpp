// SPDX-License-Identifier: MIT
#include "engine/input/pointer_target.hpp"

#include "engine/core/game_object.hpp"
#include "engine/input/input_runtime.hpp"

namespace Brindlecove::Input {

// Connects a scene object to the pointer dispatcher: it decides whether a point hits the object's
// shape and passes events on to the object's other components that implement IPointerHandler.
// OnEnable registers the target and OnDisable withdraws it. HitTest picks the screen or world
// point, brings it into local space and hands it to ContainsLocal, so the shape follows the
// transform.
bool PointerTarget::ContainsLocal(Vector2 p) const noexcept {
    switch (shape) {
    case Shape::Rectangle: {
        // A width of 4 with pivot 0.5 and no offset spans x from -2 to 2, edges included.
        const float x0 = offset.x - pivot.x * size.x;
        const float y0 = offset.y - pivot.y * size.y;
        return p.x >= x0 && p.x <= x0 + size.x && p.y >= y0 && p.y <= y0 + size.y;
    }
    case Shape::Circle: {
        const Vector2 d = p - offset;
        return d.Dot(d) <= radius * radius;
    }
    case Shape::Polygon: {
        bool inside = false;
        const std::size_t n = points.size();
        // With no points n - 1 wraps round, but the loop ends before j is used.
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const Vector2 a = points[i];
            const Vector2 b = points[j];
            // Each edge crossed by a ray from p towards larger x flips the result. The first test
            // also keeps b.y - a.y from being zero. In the square (0,0) (2,0) (2,2) (0,2), the ray
            // from (1,1) crosses only the edge at x = 2, so the point is inside.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside;
    }
    }
    return false;
}

bool PointerTarget::HitTest(Vector2 screen, Vector2 world) const noexcept {
    if (!IsActiveAndEnabled()) return false;
    const Vector2 point = space == Space::Screen ? screen : world;
    return ContainsLocal(GetTransform().InverseTransformPoint(point));
}

bool PointerTarget::AcceptsDrag() const noexcept {
    if (acceptsDrag) return true;
    for (const auto& c : GetGameObject().Components()) {
        auto* handler = dynamic_cast<const IPointerHandler*>(c.get());
        if (handler && handler != this && c->IsActiveAndEnabled() && handler->HandlesDrag()) return true;
    }
    return false;
}

template <class Fn>
void PointerTarget::Forward(Fn fn) {
    // Handlers may add or remove components: work on a snapshot of handles.
    std::vector<Core::Handle<Core::Component>> receivers;
    for (const auto& c : GetGameObject().Components()) {
        // This target is an IPointerHandler too, and forwarding to itself would recurse without
        // end.
        if (c.get() != this && dynamic_cast<IPointerHandler*>(c.get())) receivers.emplace_back(c.get());
    }
    for (const auto& handle : receivers) {
        Core::Component* c = handle.Get();
        // Tested right before each call, since an earlier receiver may have disabled or destroyed
        // this one.
        if (c && c->IsActiveAndEnabled() && !c->IsPendingDestroy()) fn(*dynamic_cast<IPointerHandler*>(c));
    }
}

void PointerTarget::OnPointerEnter(const PointerEventData& d) { Forward([&](IPointerHandler& h) { h.OnPointerEnter(d); }); }
void PointerTarget::OnPointerExit(const PointerEventData& d) { Forward([&](IPointerHandler& h) { h.OnPointerExit(d); }); }
void PointerTarget::OnPointerMove(const PointerEventData& d) { Forward([&](IPointerHandler& h) { h.OnPointerMove(d); }); }
void PointerTarget::OnPointerDown(const PointerEventData& d) { Forward([&](IPointerHandler& h) { h.OnPointerDown(d); }); }
void PointerTarget::OnPointerUp(const PointerEventData& d) { Forward([&](IPointerHandler& h) { h.OnPointerUp(d); }); }
void PointerTarget::OnPointerClick(const PointerEventData& d) { Forward([&](IPointerHandler& h) { h.OnPointerClick(d); }); }
void PointerTarget::OnBeginDrag(const PointerEventData& d) { Forward([&](IPointerHandler& h) { h.OnBeginDrag(d); }); }
void PointerTarget::OnDrag(const PointerEventData& d) { Forward([&](IPointerHandler& h) { h.OnDrag(d); }); }
void PointerTarget::OnEndDrag(const PointerEventData& d) { Forward([&](IPointerHandler& h) { h.OnEndDrag(d); }); }

// Each enable takes a new id, so a re-enabled target counts as the last added when ties are
// settled.
void PointerTarget::OnEnable() { _id = InputRuntime::Current().Pointers().Add(*this); }

void PointerTarget::OnDisable() {
    // TryCurrent may give null, and then there is no dispatcher to leave.
    if (InputRuntime* runtime = InputRuntime::TryCurrent()) runtime->Pointers().Remove(_id);
    _id = 0;
}

} // namespace Brindlecove::Input
