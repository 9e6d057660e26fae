// SPDX-License-Identifier: MIT
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/event.hpp"
#include "engine/core/scene.hpp"

namespace Brindlecove::Core {

class Component;
class GameObject;
namespace Detail {
struct SequenceRecord;
}

struct EngineSettings {
    // One physics step; FixedUpdate and the physics hook run once per step.
    double fixedDeltaTime = 0.02;
    // A longer frame (a stall, a debugger) counts as this long, so a hiccup
    // does not run hundreds of physics steps at once.
    double maximumDeltaTime = 1.0 / 3.0;
};

// The frame loop and owner of the scenes. One Engine exists at a time
// (Current()); everything it runs runs on the thread that calls Tick().
//
// One Tick():
//   1. time: delta from the Clock (capped at maximumDeltaTime), frame count + 1
//   2. OnPollInput hook            3. OnPumpNetwork hook
//   4. fixed steps of 0.02 s: Start of new components, FixedUpdate, OnPhysicsStep hook
//   5. Start of new components, Update
//   6. timed sequences             7. task continuations, delays, posted work
//   8. LateUpdate                  9. OnRender hook
//  10. end of frame: queued destruction, then queued scene loads and unloads
class Engine {
public:
    explicit Engine(Clock& clock, EngineSettings settings = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Destroys every scene (OnDisable/OnDestroy run) and the kept-alive objects.
    ~Engine();

    // The live engine; throws std::logic_error when there is none.
    [[nodiscard]] static Engine& Current();
    [[nodiscard]] static Engine* TryCurrent() noexcept;

    void Tick();
    // Ticks until Quit() has been called (at once if it already was), then
    // raises OnQuit.
    void Run();
    void Quit() noexcept { _quitRequested = true; }
    [[nodiscard]] bool QuitRequested() const noexcept { return _quitRequested; }
    [[nodiscard]] bool InFrame() const noexcept { return _inFrame; }

    // Registration points for the platform layer (input, network, physics, render)
    // and the application's quit notification.
    [[nodiscard]] Event<>& OnPollInput() noexcept { return _onPollInput; }
    [[nodiscard]] Event<>& OnPumpNetwork() noexcept { return _onPumpNetwork; }
    [[nodiscard]] Event<float>& OnPhysicsStep() noexcept { return _onPhysicsStep; }
    [[nodiscard]] Event<>& OnRender() noexcept { return _onRender; }
    [[nodiscard]] Event<>& OnQuit() noexcept { return _onQuit; }

    [[nodiscard]] SceneManager& Scenes() noexcept { return *_scenes; }
    // A new root object in the active scene (an empty scene "Untitled" is
    // created when none is loaded).
    GameObject& CreateObject(std::string name, bool active = true);
    // First object with that name among all loaded content, inactive included.
    [[nodiscard]] GameObject* FindObject(std::string_view name) const noexcept;

    // Time of the current frame. Time() and DeltaTime() are scaled by TimeScale.
    [[nodiscard]] double Time() const noexcept { return _time; }
    [[nodiscard]] double UnscaledTime() const noexcept { return _unscaledTime; }
    [[nodiscard]] float DeltaTime() const noexcept { return _deltaTime; }
    [[nodiscard]] float UnscaledDeltaTime() const noexcept { return _unscaledDeltaTime; }
    [[nodiscard]] float FixedDeltaTime() const noexcept { return static_cast<float>(_settings.fixedDeltaTime); }
    [[nodiscard]] std::uint64_t FrameCount() const noexcept { return _frameCount; }
    [[nodiscard]] float TimeScale() const noexcept { return _timeScale; }
    void SetTimeScale(float scale) noexcept { _timeScale = scale < 0.0f ? 0.0f : scale; }
    [[nodiscard]] Clock& GetClock() const noexcept { return *_clock; }

    // Runs fn on the main thread in this frame's task phase (or the next one).
    void Post(std::function<void()> fn);
    // The same from any thread (the only engine entry that takes a lock).
    void PostFromAnyThread(std::function<void()> fn);

    [[nodiscard]] std::size_t RunningSequenceCount() const noexcept;
    [[nodiscard]] std::size_t UpdatingComponentCount() const noexcept;

private:
    friend class Component;
    friend class GameObject;
    friend class Scene;
    friend class SceneManager;
    friend struct Detail::SequenceRecord;
    friend class SequenceHandle;
    friend void Detail::PostResume(std::coroutine_handle<>);
    friend void Detail::ResumeAfter(double, std::coroutine_handle<>);
    friend void Detail::ResumeNextFrame(std::coroutine_handle<>);
    struct Impl;

    // Component bookkeeping used by Component/GameObject.
    void QueueStart(Component& c);
    void AddToUpdateLists(Component& c);
    void RemoveFromLists(Component& c) noexcept;
    void QueueDestroy(GameObject& object);
    void QueueDestroy(Component& component);
    Detail::SequenceRecord& AddSequence(Component& owner);
    void StopSequence(Detail::SequenceRecord& record) noexcept;
    void FlushStarts();
    void RunSequences();
    void RunTaskPhase();
    void EndOfFrame();

    Clock* _clock;
    EngineSettings _settings;
    std::unique_ptr<Impl> _impl;
    std::unique_ptr<SceneManager> _scenes;
    Event<> _onPollInput;
    Event<> _onPumpNetwork;
    Event<float> _onPhysicsStep;
    Event<> _onRender;
    Event<> _onQuit;
    double _lastClock = 0.0;
    double _time = 0.0;
    double _unscaledTime = 0.0;
    double _fixedAccumulator = 0.0;
    float _deltaTime = 0.0f;
    float _unscaledDeltaTime = 0.0f;
    float _timeScale = 1.0f;
    std::uint64_t _frameCount = 0;
    bool _inFrame = false;
    bool _quitRequested = false;
};

} // namespace Brindlecove::Core
