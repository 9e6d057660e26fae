// SPDX-License-Identifier: MIT
#include "engine/core/scene.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace Brindlecove::Core {
namespace {

// Builds, wakes and tears down scenes, and finds objects in them by name. A scene owns its root
// objects; the manager owns the scenes, plus a kept-alive scene outside its list that scene
// unloading passes by. Loads and unloads asked for during a frame, and asynchronous loads at any
// time, wait in queues until RunPending hands them to LoadNow and UnloadNow. LoadNow runs the
// registered builder, wakes the new objects and then tells listeners; UnloadNow tells listeners
// first and then destroys.
GameObject* FindIn(const GameObject& object, std::string_view name) noexcept {
    for (const auto& child : object.Children()) {
        if (child->Name() == name) return child.get();
        if (GameObject* found = FindIn(*child, name)) return found;
    }
    return nullptr;
}

} // namespace

Scene::Scene(Engine& engine, std::string name, bool keptAlive)
    : _engine(&engine), _name(std::move(name)), _keptAlive(keptAlive) {}

// Frees the roots without calling RunDestroyCallbacks; that is done by DestroyAll, which has to
// run before this.
Scene::~Scene() { _roots.clear(); }

GameObject& Scene::CreateObject(std::string name, bool active) {
    auto object = std::unique_ptr<GameObject>(new GameObject(*_engine, *this, std::move(name), active));
    GameObject& ref = *object;
    _roots.push_back(std::move(object));
    // The object joins the roots before it is activated, so code that runs on activation can
    // already find it through the scene.
    ref.RefreshActivation();
    return ref;
}

// Depth first: a match deep under an earlier root wins over a later root of that name. Whether an
// object is active plays no part.
GameObject* Scene::FindObject(std::string_view name) const noexcept {
    for (const auto& root : _roots) {
        if (root->Name() == name) return root.get();
        if (GameObject* found = FindIn(*root, name)) return found;
    }
    return nullptr;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> object) {
    object->_parent = nullptr;
    object->_scene = this;
    _roots.push_back(std::move(object));
}

// Ownership passes to the caller. The object's parent and scene links are not touched here;
// AdoptRoot sets them.
std::unique_ptr<GameObject> Scene::ReleaseRoot(GameObject& object) {
    auto it = std::find_if(_roots.begin(), _roots.end(), [&](const auto& p) { return p.get() == &object; });
    assert(it != _roots.end() && "object is not a root of its scene");
    std::unique_ptr<GameObject> self = std::move(*it);
    _roots.erase(it);
    return self;
}

void Scene::DestroyAll() {
    // Callbacks first for every root (they may still look at each other),
    // then the memory. Roots created by those callbacks are handled too.
    std::vector<GameObject*> done;
    // Each pass searches from the newest root again, because callbacks may change the list. With
    // roots A and B, if B's callback adds C, the order is B, C, A.
    for (;;) {
        GameObject* next = nullptr;
        for (auto it = _roots.rbegin(); it != _roots.rend(); ++it) {
            if (std::find(done.begin(), done.end(), it->get()) == done.end()) {
                next = it->get();
                break;
            }
        }
        if (next == nullptr) break;
        done.push_back(next);
        next->RunDestroyCallbacks();
    }
    _roots.clear();
}

SceneManager::SceneManager(Engine& engine)
    : _engine(&engine), _keptAlive(new Scene(engine, "KeptAlive", true)) {
    _keptAlive->_loaded = true;
}

SceneManager::~SceneManager() { DestroyEverything(); }

void SceneManager::DestroyEverything() {
    while (!_scenes.empty()) UnloadNow(*_scenes.back());
    if (_keptAlive) _keptAlive->DestroyAll();
}

void SceneManager::Register(std::string name, SceneBuilder builder) {
    if (!builder) throw std::invalid_argument("SceneManager::Register('" + name + "'): empty builder");
    _builders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) const noexcept { return _builders.find(name) != _builders.end(); }

const SceneBuilder& SceneManager::BuilderFor(std::string_view name) const {
    auto it = _builders.find(name);
    if (it == _builders.end()) {
        throw std::invalid_argument("no scene registered as '" + std::string(name) +
                                    "': register its builder with SceneManager::Register first");
    }
    return it->second;
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    BuilderFor(name); // unknown names fail now, not at the end of the frame
    // Inside a frame the load only joins the queue, so a null result means later, not failed.
    if (_engine->InFrame()) {
        _pendingLoads.push_back({std::string(name), mode, nullptr});
        return nullptr;
    }
    return &LoadNow(name, mode);
}

Task<Scene*> SceneManager::LoadSceneAsync(std::string name, LoadSceneMode mode) {
    // An unknown name throws from this call; errors while building arrive through the task.
    BuilderFor(name);
    TaskCompletionSource<Scene*> done;
    Task<Scene*> task = done.GetTask();
    _pendingLoads.push_back({std::move(name), mode, [done](Scene* scene, std::exception_ptr error) mutable {
                                 if (error) {
                                     done.SetException(error);
                                 } else {
                                     done.SetResult(scene);
                                 }
                             }});
    return task;
}

Scene& SceneManager::LoadNow(std::string_view name, LoadSceneMode mode) {
    const SceneBuilder& builder = BuilderFor(name);
    if (mode == LoadSceneMode::Single) {
        while (!_scenes.empty()) UnloadNow(*_scenes.back());
    }
    _scenes.push_back(std::unique_ptr<Scene>(new Scene(*_engine, std::string(name), false)));
    Scene& scene = *_scenes.back();
    scene._building = true;
    try {
        builder(scene);
    } catch (...) {
        scene._building = false;
        // The scene is not marked loaded yet, so UnloadNow destroys its objects without an
        // unloaded event.
        UnloadNow(scene);
        throw;
    }
    scene._building = false;
    scene._loaded = true;
    if (mode == LoadSceneMode::Single || _active == nullptr) {
        _active = &scene;
    }
    // Wake the content in root order, parents before children.
    std::vector<GameObject*> roots;
    for (const auto& root : scene._roots) roots.push_back(root.get());
    for (GameObject* root : roots) {
        if (&root->GetScene() == &scene) root->RefreshActivation();
    }
    for (auto& kept : std::exchange(scene._keptDuringBuild, {})) {
        if (GameObject* object = kept.Get()) object->RefreshActivation();
    }
    if (_active == &scene) _onActiveChanged.Invoke(&scene);
    _onLoaded.Invoke(scene, mode);
    return scene;
}

bool SceneManager::UnloadScene(std::string_view name) {
    Scene* scene = GetScene(name);
    if (scene == nullptr) return false;
    if (_engine->InFrame()) {
        // A handle rather than a pointer, as the scene may be gone when the queue runs.
        _pendingUnloads.push_back({Handle<Scene>(scene)});
    } else {
        UnloadNow(*scene);
    }
    return true;
}

void SceneManager::UnloadNow(Scene& scene) {
    auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](const auto& p) { return p.get() == &scene; });
    if (it == _scenes.end()) return;
    // Listeners run while the objects still exist. Clearing the flag next makes SetActiveScene
    // refuse this scene during the destroy callbacks.
    if (scene._loaded) _onUnloaded.Invoke(scene);
    scene._loaded = false;
    scene.DestroyAll();
    // Callbacks may have reshuffled the list: find it again.
    it = std::find_if(_scenes.begin(), _scenes.end(), [&](const auto& p) { return p.get() == &scene; });
    // Holds the scene until the function returns, so the active-change listeners below run before
    // its memory goes.
    std::unique_ptr<Scene> dead = std::move(*it);
    _scenes.erase(it);
    if (_active == &scene) {
        // The first scene left in the list takes over; with none left, listeners receive null.
        _active = _scenes.empty() ? nullptr : _scenes.front().get();
        _onActiveChanged.Invoke(_active);
    }
}

// Takes effect at once, even in a frame, and raises no loaded event; the scene becomes active only
// when there was none.
Scene& SceneManager::CreateScene(std::string name) {
    _scenes.push_back(std::unique_ptr<Scene>(new Scene(*_engine, std::move(name), false)));
    Scene& scene = *_scenes.back();
    scene._loaded = true;
    if (_active == nullptr) {
        _active = &scene;
        _onActiveChanged.Invoke(&scene);
    }
    return scene;
}

Scene* SceneManager::GetScene(std::string_view name) const noexcept {
    for (const auto& scene : _scenes) {
        if (scene->_name == name) return scene.get();
    }
    return nullptr;
}

void SceneManager::SetActiveScene(Scene& scene) {
    // A scene is not loaded while its builder runs, so the builder cannot make it active itself.
    if (&scene == _keptAlive.get() || !scene._loaded) {
        throw std::invalid_argument("SetActiveScene('" + scene._name + "'): only a loaded scene can be active");
    }
    if (_active == &scene) return;
    _active = &scene;
    _onActiveChanged.Invoke(&scene);
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& scene : _scenes) out.push_back(scene.get());
    return out;
}

GameObject* SceneManager::FindObject(std::string_view name) const noexcept {
    for (const auto& scene : _scenes) {
        if (GameObject* found = scene->FindObject(name)) return found;
    }
    return _keptAlive->FindObject(name);
}

void SceneManager::RunPending() {
    // Callbacks may queue more work, which the next round picks up. After 16 rounds the rest stays
    // queued for the next call, so scenes that keep loading each other cannot loop here forever.
    for (int round = 0; round < 16 && (!_pendingUnloads.empty() || !_pendingLoads.empty()); ++round) {
        // Unloads go first: with "a" loaded, asking to unload it and to load it again in one frame
        // removes the old scene and keeps the new one, whichever was asked first.
        auto unloads = std::exchange(_pendingUnloads, {});
        for (auto& u : unloads) {
            if (Scene* scene = u.scene.Get()) UnloadNow(*scene);
        }
        auto loads = std::exchange(_pendingLoads, {});
        for (auto& load : loads) {
            Scene* scene = nullptr;
            std::exception_ptr error;
            try {
                scene = &LoadNow(load.name, load.mode);
            } catch (...) {
                // Loads from LoadSceneAsync carry done, which passes the error to the task; for
                // the others it goes to the caller of RunPending.
                if (!load.done) throw;
                error = std::current_exception();
            }
            if (load.done) load.done(scene, error);
        }
    }
}

} // namespace Brindlecove::Core
