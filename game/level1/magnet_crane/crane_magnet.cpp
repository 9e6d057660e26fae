// SPDX-License-Identifier: MIT
#include "game/level1/magnet_crane/crane_magnet.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "game/level1/magnet_kit/magnetic.hpp"

namespace Brindlecove::Level1::Magnet {

// Keeps the list of loads hanging from the magnet. A collision adds a load while the magnet is on;
// switching off or disabling empties the list and detaches what was in it, and the queries count
// from the same list.
void CraneMagnet::ChangeActive(bool active)
{
    Magnet::ChangeActive(active);
    if (Activated()) return;
    // The list is emptied before the loads are told, so a call back into the magnet finds nothing
    // held.
    const std::vector<Held> dropped = std::exchange(_attachedList, {});
    // The handle is tested first because the raw magnetic pointer dangles once its component is
    // gone.
    for (const Held& held : dropped)
        if (held.component.IsValid()) held.magnetic->ChangeAttachment(false);
}

void CraneMagnet::OnDisable()
{
    const std::vector<Held> dropped = std::exchange(_attachedList, {});
    for (const Held& held : dropped)
        if (held.component.IsValid()) held.magnetic->ChangeAttachment(false);
}

void CraneMagnet::OnCollisionEnter2D(const Physics::Collision2D& collision)
{
    if (!Activated() || collision.otherObject == nullptr) return;
    for (const auto& component : collision.otherObject->Components()) {
        auto* magnetic = dynamic_cast<IMagnetic*>(component.get());
        if (magnetic == nullptr || !component->IsActiveAndEnabled()) continue;
        const bool held = std::any_of(_attachedList.begin(), _attachedList.end(),
                                      [magnetic](const Held& h) { return h.component.IsValid() && h.magnetic == magnetic; });
        // A further contact with a held load must not attach it or play its grab effect again.
        if (held) return;
        magnetic->ChangeAttachment(true);
        magnetic->OnGrabbed();
        _attachedList.push_back({Core::Handle<Core::Component>(component.get()), magnetic});
        return;
    }
}

std::size_t CraneMagnet::HeldCount() const noexcept
{
    return static_cast<std::size_t>(std::count_if(_attachedList.begin(), _attachedList.end(), [](const Held& h) {
        // A load that was deactivated, as a finished CraneBall is, may still be listed but no
        // longer counts.
        return h.component.IsValid() && h.component.Get()->IsActiveAndEnabled();
    }));
}

bool CraneMagnet::Holds(const Core::GameObject& object) const noexcept
{
    return std::any_of(_attachedList.begin(), _attachedList.end(), [&object](const Held& h) {
        return h.component.IsValid() && h.component.Get()->IsActiveAndEnabled() && &h.component.Get()->GetGameObject() == &object;
    });
}

} // namespace Brindlecove::Level1::Magnet
