// SPDX-License-Identifier: MIT
#include "engine/core/game_object.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"

namespace Brindlecove::Core {
namespace {

// Keeps the object tree consistent: who owns an object, which scene it belongs to, whether it is
// active and how it is torn down. Ownership travels as a unique_ptr that DetachFromOwner takes out
// and the caller hands to a new parent or scene. After a link or flag changes, RefreshActivation
// compares the wanted state with the cached _activeInHierarchy and walks the subtree only when
// they differ. Destroy just marks and queues; RunDestroyCallbacks does the teardown walk. Walks
// that reach component code go over copied pointer lists, since that code may alter the real ones.
template <class T>
std::vector<T*> Snapshot(const std::vector<std::unique_ptr<T>>& items) {
    std::vector<T*> out;
    out.reserve(items.size());
    for (const auto& item : items) out.push_back(item.get());
    return out;
}

} // namespace

// A new object starts with _activeInHierarchy false even when active is true; CreateChild links it
// first and then refreshes.
GameObject::GameObject(Engine& engine, Scene& scene, std::string name, bool active)
    : _engine(&engine), _scene(&scene), _name(std::move(name)), _transform(*this), _activeSelf(active) {}

GameObject::~GameObject() {
    // Children and components go before this object's members.
    _children.clear();
    _components.clear();
}

// The walk starts at the parent, so an object is not its own child; SetParent tests that case
// separately.
bool GameObject::IsChildOf(const GameObject& ancestor) const noexcept {
    for (const GameObject* p = _parent; p != nullptr; p = p->_parent) {
        if (p == &ancestor) return true;
    }
    return false;
}

GameObject& GameObject::CreateChild(std::string name, bool active) {
    // The constructor is private, so make_unique could not call it.
    auto child = std::unique_ptr<GameObject>(new GameObject(*_engine, *_scene, std::move(name), active));
    GameObject& ref = *child;
    child->_parent = this;
    _children.push_back(std::move(child));
    // Must follow the linking, because ShouldBeActive reads the parent's state.
    ref.RefreshActivation();
    return ref;
}

// For "a/b/c" the head is "a" and the matching child searches for "b/c". Names need not be unique:
// if the first "a" has no such path below it, the loop goes on to the next "a". Inactive children
// are found too.
GameObject* GameObject::FindChild(std::string_view nameOrPath) const noexcept {
    const auto slash = nameOrPath.find('/');
    const std::string_view head = nameOrPath.substr(0, slash);
    for (const auto& child : _children) {
        if (child->_name != head) continue;
        if (slash == std::string_view::npos) return child.get();
        if (GameObject* found = child->FindChild(nameOrPath.substr(slash + 1))) return found;
    }
    return nullptr;
}

// The result is the sole owner, so a caller that drops it destroys the object. _scene stays as it
// was.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
    if (_parent != nullptr) {
        auto& siblings = _parent->_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
        assert(it != siblings.end());
        // Taken out before the erase, which would otherwise delete this object.
        std::unique_ptr<GameObject> self = std::move(*it);
        siblings.erase(it);
        _parent = nullptr;
        return self;
    }
    return _scene->ReleaseRoot(*this);
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
    if (newParent == _parent) return;
    // Checked before anything is changed, so a throw leaves the tree as it was. Without it a
    // subtree could end up owning itself.
    if (newParent == this || (newParent != nullptr && newParent->IsChildOf(*this))) {
        throw std::invalid_argument("SetParent: '" + (newParent ? newParent->_name : std::string()) +
                                    "' is '" + _name + "' or one of its descendants; pick a parent outside its subtree");
    }
    const Vec2 worldPosition = _transform.Position();
    const float worldRotation = _transform.Rotation();
    const Vec2 worldScale = _transform.LossyScale();

    // Runs before SetSceneRecursive, because a root is released through the scene that _scene
    // still names.
    std::unique_ptr<GameObject> self = DetachFromOwner();
    if (newParent != nullptr) {
        if (newParent->_scene != _scene) SetSceneRecursive(*newParent->_scene);
        _parent = newParent;
        newParent->_children.push_back(std::move(self));
    } else {
        _scene->AdoptRoot(std::move(self));
    }

    if (keepWorld) {
        _transform.SetPosition(worldPosition);
        _transform.SetRotation(worldRotation);
        const Transform* parent = _transform.Parent();
        const Vec2 parentScale = parent ? parent->LossyScale() : Vec2{1.0f, 1.0f};
        // World scale 6 under parent scale 2 gives local 3; a parent scale of 0 keeps the world
        // value instead of dividing by zero.
        auto div = [](float v, float s) { return s == 0.0f ? v : v / s; };
        _transform.SetLocalScale({div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y)});
    }
    RefreshActivation();
}

void GameObject::SetSceneRecursive(Scene& scene) noexcept {
    _scene = &scene;
    for (const auto& child : _children) child->SetSceneRecursive(scene);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActivation();
}

// Looks one level up only and trusts the parent's cached flag, so a parent's flag has to be
// updated before its children are refreshed.
bool GameObject::ShouldBeActive() const noexcept {
    if (!_activeSelf || _scene->_building) return false;
    return _parent == nullptr || _parent->_activeInHierarchy;
}

void GameObject::RefreshActivation() {
    const bool should = ShouldBeActive();
    if (should && !_activeInHierarchy) {
        Activate();
    } else if (!should && _activeInHierarchy) {
        Deactivate();
    }
}

// Callbacks may change the tree under us; snapshots keep the walk valid (no
// object or component is freed before the end of the frame) and every step
// re-reads the current state, so a nested change wins.
void GameObject::Activate() {
    // Set before the walk: children read it in ShouldBeActive, and the loops test it to notice a
    // callback that switched this object off again.
    _activeInHierarchy = true;
    for (Component* c : Snapshot(_components)) {
        if (!_activeInHierarchy) return;
        if (c->_owner == this) c->Refresh();
    }
    for (GameObject* child : Snapshot(_children)) {
        if (!_activeInHierarchy) return;
        if (child->_parent == this) child->RefreshActivation();
    }
}

void GameObject::Deactivate() {
    _activeInHierarchy = false;
    auto children = Snapshot(_children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // A callback switched this object back on, and that nested Activate has already done its
        // own walk.
        if (_activeInHierarchy) return;
        if ((*it)->_parent == this) (*it)->RefreshActivation();
    }
    auto components = Snapshot(_components);
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        if (_activeInHierarchy) return;
        if ((*it)->_owner == this) (*it)->Refresh();
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->_owner = this;
    Component& ref = *component;
    // Stored before Refresh, so a component that wakes there can already be found through
    // GetComponent.
    _components.push_back(std::move(component));
    ref.Refresh();
}

void GameObject::Destroy() {
    // An object below one already marked is marked as well, so it is not queued a second time.
    if (_pendingDestroy) return;
    MarkPendingDestroy();
    _engine->QueueDestroy(*this);
}

void GameObject::MarkPendingDestroy() noexcept {
    _pendingDestroy = true;
    for (const auto& child : _children) child->MarkPendingDestroy();
}

void GameObject::KeepAlive() {
    Scene& kept = _engine->Scenes().KeptAliveScene();
    if (_scene == &kept && _parent == nullptr) return;
    // Remembered now, since SetSceneRecursive overwrites _scene and the building check below is
    // about the old scene.
    Scene& from = *_scene;
    std::unique_ptr<GameObject> self = DetachFromOwner();
    SetSceneRecursive(kept);
    kept.AdoptRoot(std::move(self));
    if (from._building) {
        // Its settings are still being filled in: it wakes with its scene.
        from._keptDuringBuild.emplace_back(this);
        return;
    }
    RefreshActivation();
}

void GameObject::RunDestroyCallbacks() {
    // Whole subtree leaves first (OnDisable), then is destroyed (OnDestroy),
    // children before parents and in reverse order, like destructors.
    struct Walk {
        static void Disable(GameObject& o) {
            auto children = Snapshot(o._children);
            for (auto it = children.rbegin(); it != children.rend(); ++it) Disable(**it);
            auto components = Snapshot(o._components);
            for (auto it = components.rbegin(); it != components.rend(); ++it) {
                // Components that are not live, or are already destroyed, get no disable step.
                if ((*it)->_live && !(*it)->_destroyed) (*it)->BecomeDormant();
            }
            o._activeInHierarchy = false;
        }
        static void Destroy(GameObject& o) {
            auto children = Snapshot(o._children);
            for (auto it = children.rbegin(); it != children.rend(); ++it) Destroy(**it);
            auto components = Snapshot(o._components);
            for (auto it = components.rbegin(); it != components.rend(); ++it) (*it)->RunDestroy();
        }
    };
    // A child created after Destroy() starts unmarked, so the subtree is marked again.
    MarkPendingDestroy();
    Walk::Disable(*this);
    Walk::Destroy(*this);
}

} // namespace Brindlecove::Core
