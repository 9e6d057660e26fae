// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/sequence.hpp"

namespace Brindlecove::Core {

class Engine;
class GameObject;
class Transform;

// Base of every behaviour attached to a GameObject.
//
// Lifecycle, driven by the engine on the main thread:
//   Awake        once, when the object is first active in the hierarchy
//                (at AddComponent, or when a scene's builder has finished);
//   OnEnable     each time it becomes active-and-enabled (right after Awake);
//   Start        once, before its first FixedUpdate/Update;
//   FixedUpdate  every 0.02 s physics step; Update and LateUpdate every frame;
//   OnDisable    each time it stops being active-and-enabled (and before OnDestroy);
//   OnDestroy    once, at the end of the frame it was destroyed in, if it woke.
// Overrides of Update/FixedUpdate/LateUpdate must not call the base version:
// the base marks the component as not needing that call and drops it from the list.
class Component : public Tracked {
public:
    Component() = default;
    ~Component() override;

    [[nodiscard]] GameObject& GetGameObject() const noexcept { return *_owner; }
    [[nodiscard]] Transform& GetTransform() const noexcept;
    [[nodiscard]] Engine& GetEngine() const noexcept;
    [[nodiscard]] const std::string& Name() const noexcept;

    // The component's own switch; its callbacks run only while it is enabled
    // and its object is active in the hierarchy.
    [[nodiscard]] bool Enabled() const noexcept { return _enabled; }
    void SetEnabled(bool enabled);
    [[nodiscard]] bool IsActiveAndEnabled() const noexcept { return _live; }
    [[nodiscard]] bool HasAwoken() const noexcept { return _awoken; }
    [[nodiscard]] bool HasStarted() const noexcept { return _started; }

    // Destroys this component alone at the end of the frame.
    void Destroy();
    [[nodiscard]] bool IsPendingDestroy() const noexcept;

    // Timed sequences owned by this component: run now until their first
    // wait, then resumed by the engine after Update each frame. They stop
    // (their frames are destroyed) when the component is disabled or destroyed.
    // Allowed from Awake on; throws std::logic_error when the component is
    // disabled, its object inactive, or it awaits destruction.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle& sequence) noexcept;
    void StopAllSequences() noexcept;

    // Shortcuts to the owner's lookups (defined in game_object.hpp).
    template <class T> [[nodiscard]] T* GetComponent() const noexcept;
    template <class T> [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const noexcept;
    template <class T> [[nodiscard]] T* GetComponentInParent() const noexcept;

    // Tells the component its settings were edited (scene data, tools).
    void NotifySettingsChanged() { OnValidate(); }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate(float fixedDeltaTime);
    virtual void Update(float deltaTime);
    virtual void LateUpdate(float deltaTime);
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnValidate() {}

private:
    friend class GameObject;
    friend class Engine;
    friend struct Detail::SequenceRecord;

    // Runs Awake/OnEnable/OnDisable so the component matches its object's state.
    void Refresh();
    void BecomeLive();
    void BecomeDormant();
    // OnDisable (if live) and OnDestroy (if woken), once.
    void RunDestroy();

    GameObject* _owner = nullptr;
    std::vector<Detail::SequenceRecord*> _sequences;
    std::uint32_t _startIndex = UINT32_MAX;
    std::uint32_t _fixedIndex = UINT32_MAX;
    std::uint32_t _updateIndex = UINT32_MAX;
    std::uint32_t _lateIndex = UINT32_MAX;
    bool _enabled = true;
    bool _awoken = false;
    bool _live = false;
    bool _started = false;
    bool _destroyQueued = false;
    bool _destroyed = false;
    bool _inLifecycleCall = false;
    bool _noFixedUpdate = false;
    bool _noUpdate = false;
    bool _noLateUpdate = false;
};

} // namespace Brindlecove::Core

#include "engine/core/game_object.hpp"
