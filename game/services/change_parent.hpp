// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace Brindlecove {

enum class ChangeParentEventFunction { OnCreate = 0, OnActivate = 1, OnStart = 2 };

// Moves its object under `newParent` (keeping its world placement) when
// created, each time it becomes active, or when it starts. An unset or
// destroyed parent makes the object a root of its scene.
class ChangeParent final : public Core::Component {
public:
    ChangeParentEventFunction eventFunction = ChangeParentEventFunction::OnCreate;
    Core::Handle<Core::GameObject> newParent;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    void Move(ChangeParentEventFunction moment);
};

// Each time it becomes active, detaches its object from its parent.
class RemoveParentOnEnable final : public Core::Component {
protected:
    void OnEnable() override;
};

} // namespace Brindlecove
