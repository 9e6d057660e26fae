// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/task.hpp"

namespace Brindlecove::Core {

class Engine;
class GameObject;

enum class LoadSceneMode { Single, Additive };

// A loaded scene: an ordered list of root objects.
class Scene final : public Tracked {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() override;

    [[nodiscard]] const std::string& Name() const noexcept { return _name; }
    [[nodiscard]] Engine& GetEngine() const noexcept { return *_engine; }
    [[nodiscard]] bool IsLoaded() const noexcept { return _loaded; }
    // True while its builder runs: components added now wake when it returns.
    [[nodiscard]] bool IsBuilding() const noexcept { return _building; }
    [[nodiscard]] bool IsKeptAliveScene() const noexcept { return _keptAlive; }

    // A new root object; with active=false it is created inactive.
    GameObject& CreateObject(std::string name, bool active = true);
    [[nodiscard]] std::span<const std::unique_ptr<GameObject>> RootObjects() const noexcept { return _roots; }
    // First object named `name` (inactive included), depth-first in root order.
    [[nodiscard]] GameObject* FindObject(std::string_view name) const noexcept;

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Engine;
    Scene(Engine& engine, std::string name, bool keptAlive);

    void AdoptRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> ReleaseRoot(GameObject& object);
    void DestroyAll();

    Engine* _engine;
    std::string _name;
    std::vector<std::unique_ptr<GameObject>> _roots;
    // Objects kept alive while this scene was being built: they wake with it.
    std::vector<Handle<GameObject>> _keptDuringBuild;
    bool _loaded = false;
    bool _building = false;
    bool _keptAlive = false;
};

// Builds the content of a scene (creates objects and components, fills settings).
using SceneBuilder = std::function<void(Scene&)>;

// Registered scene builders and the loaded scenes of one Engine.
class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    // Registers (or replaces) the builder of a scene name.
    void Register(std::string name, SceneBuilder builder);
    [[nodiscard]] bool IsRegistered(std::string_view name) const noexcept;

    // Single unloads every loaded scene (kept-alive objects stay) and makes
    // the new scene active; Additive adds it after the loaded ones.
    // Between frames it completes before returning and gives the scene; during
    // a frame it completes at the end of that frame and gives nullptr.
    // Throws std::invalid_argument for a name nobody registered.
    Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Completes at the end of the current (or next) frame, on the main thread.
    Task<Scene*> LoadSceneAsync(std::string name, LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads the first loaded scene of that name at the end of the frame
    // (at once between frames). False when none is loaded.
    bool UnloadScene(std::string_view name);
    // An empty scene added to the loaded ones (objects made by code).
    Scene& CreateScene(std::string name);

    [[nodiscard]] Scene* GetScene(std::string_view name) const noexcept;
    [[nodiscard]] Scene* ActiveScene() const noexcept { return _active; }
    void SetActiveScene(Scene& scene);
    // Loaded scenes in load order, without the kept-alive scene.
    [[nodiscard]] std::vector<Scene*> LoadedScenes() const;
    [[nodiscard]] std::size_t LoadedSceneCount() const noexcept { return _scenes.size(); }
    [[nodiscard]] Scene& KeptAliveScene() noexcept { return *_keptAlive; }

    // First object named `name` in every loaded scene, then the kept-alive one.
    [[nodiscard]] GameObject* FindObject(std::string_view name) const noexcept;

    // Raised after a scene's builder ran and its objects woke.
    [[nodiscard]] Event<Scene&, LoadSceneMode>& OnSceneLoaded() noexcept { return _onLoaded; }
    // Raised before a scene's objects are destroyed.
    [[nodiscard]] Event<Scene&>& OnSceneUnloaded() noexcept { return _onUnloaded; }
    [[nodiscard]] Event<Scene*>& OnActiveSceneChanged() noexcept { return _onActiveChanged; }

private:
    friend class Engine;
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::function<void(Scene*, std::exception_ptr)> done;
    };
    struct PendingUnload {
        Handle<Scene> scene;
    };

    Scene& LoadNow(std::string_view name, LoadSceneMode mode);
    void UnloadNow(Scene& scene);
    void RunPending();
    void DestroyEverything();
    const SceneBuilder& BuilderFor(std::string_view name) const;

    Engine* _engine;
    std::map<std::string, SceneBuilder, std::less<>> _builders;
    std::vector<std::unique_ptr<Scene>> _scenes;
    std::unique_ptr<Scene> _keptAlive;
    Scene* _active = nullptr;
    std::vector<PendingLoad> _pendingLoads;
    std::vector<PendingUnload> _pendingUnloads;
    Event<Scene&, LoadSceneMode> _onLoaded;
    Event<Scene&> _onUnloaded;
    Event<Scene*> _onActiveChanged;
};

} // namespace Brindlecove::Core
