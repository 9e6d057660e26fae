// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/transform.hpp"

namespace Brindlecove::Core {

class Engine;
class Scene;

// A node of the object tree: a name, a transform, components and children.
// A parent owns its children; a scene owns its roots. Create objects with
// Scene::CreateObject, Engine::CreateObject or CreateChild, never with new.
class GameObject final : public Tracked {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    [[nodiscard]] const std::string& Name() const noexcept { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    [[nodiscard]] const std::string& Tag() const noexcept { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }

    [[nodiscard]] Transform& GetTransform() noexcept { return _transform; }
    [[nodiscard]] const Transform& GetTransform() const noexcept { return _transform; }
    [[nodiscard]] Scene& GetScene() const noexcept { return *_scene; }
    [[nodiscard]] Engine& GetEngine() const noexcept { return *_engine; }
    [[nodiscard]] Handle<GameObject> GetHandle() noexcept { return Handle<GameObject>(this); }

    // Hierarchy. SetParent(nullptr) makes the object a root of its scene;
    // a parent in another scene moves the object (and its subtree) there.
    [[nodiscard]] GameObject* Parent() const noexcept { return _parent; }
    // The span is the live list: copy it before a loop that adds, removes or
    // re-parents children.
    [[nodiscard]] std::span<const std::unique_ptr<GameObject>> Children() const noexcept { return _children; }
    [[nodiscard]] std::size_t ChildCount() const noexcept { return _children.size(); }
    [[nodiscard]] GameObject& Child(std::size_t index) const { return *_children.at(index); }
    [[nodiscard]] bool IsChildOf(const GameObject& ancestor) const noexcept;
    void SetParent(GameObject* newParent, bool keepWorld = true);
    // A new child; with active=false it is created inactive so its settings
    // can be filled before its components wake.
    GameObject& CreateChild(std::string name, bool active = true);
    // Direct child by name, or a "a/b/c" path below this object.
    [[nodiscard]] GameObject* FindChild(std::string_view nameOrPath) const noexcept;

    // Activation. ActiveInHierarchy is ActiveSelf of this object and every ancestor.
    [[nodiscard]] bool ActiveSelf() const noexcept { return _activeSelf; }
    [[nodiscard]] bool ActiveInHierarchy() const noexcept { return _activeInHierarchy; }
    void SetActive(bool active);

    // Destruction is queued and happens at the end of the frame (OnDisable
    // then OnDestroy, children first in reverse order), handles turn invalid then.
    void Destroy();
    [[nodiscard]] bool IsPendingDestroy() const noexcept { return _pendingDestroy; }
    // Moves this object to the kept-alive scene so scene loads leave it alone
    // (it is detached from its parent first).
    void KeepAlive();

    // Components. AddComponent wakes the component at once (Awake, OnEnable)
    // when the object is active in the hierarchy and its scene is not being built.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs T derived from Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    template <class T>
    [[nodiscard]] T* GetComponent() const noexcept {
        for (const auto& c : _components) {
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->IsPendingDestroy()) return typed;
        }
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components) {
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->IsPendingDestroy()) out.push_back(typed);
        }
        return out;
    }
    // This object first, then the subtree depth-first; inactive objects are
    // skipped unless includeInactive.
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const noexcept {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (const auto& child : _children) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // This object first, then each ancestor.
    template <class T>
    [[nodiscard]] T* GetComponentInParent() const noexcept {
        for (const GameObject* o = this; o != nullptr; o = o->_parent) {
            if (T* found = o->GetComponent<T>()) return found;
        }
        return nullptr;
    }
    [[nodiscard]] std::span<const std::unique_ptr<Component>> Components() const noexcept { return _components; }

private:
    friend class Scene;
    friend class SceneManager;
    friend class Engine;
    friend class Component;
    friend class Transform;

    GameObject(Engine& engine, Scene& scene, std::string name, bool active);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !_activeInHierarchy) return;
        for (const auto& c : _components) {
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->IsPendingDestroy()) out.push_back(typed);
        }
        for (const auto& child : _children) child->CollectInChildren(out, includeInactive);
    }

    void Attach(std::unique_ptr<Component> component);
    // Brings _activeInHierarchy and every component's enabled state in line
    // with the flags: entering parent-first, leaving children-first in reverse.
    void RefreshActivation();
    void Deactivate();
    void Activate();
    void SetSceneRecursive(Scene& scene) noexcept;
    void MarkPendingDestroy() noexcept;
    void RunDestroyCallbacks();
    [[nodiscard]] bool ShouldBeActive() const noexcept;
    std::unique_ptr<GameObject> DetachFromOwner();

    Engine* _engine;
    Scene* _scene;
    GameObject* _parent = nullptr;
    std::string _name;
    std::string _tag;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<GameObject>> _children;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _pendingDestroy = false;
};

} // namespace Brindlecove::Core

namespace Brindlecove::Core {

template <class T>
T* Component::GetComponent() const noexcept { return _owner->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const noexcept {
    return _owner->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const noexcept { return _owner->GetComponentInParent<T>(); }

} // namespace Brindlecove::Core
