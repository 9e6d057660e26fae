// SPDX-License-Identifier: MIT
#include "engine/effects/scene_loader.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera_component.hpp"

namespace Brindlecove::Effects {

// Changes scenes behind a full-screen fade. Awake finds or adds the overlay the fades draw on, so
// it must run before a load. LoadAsync checks the request and starts Run, which covers the screen,
// loads, uncovers it and then completes the task.
void SceneLoader::Awake() {
  _overlay = GetComponent<Render::FadeOverlay>();
  if (!_overlay) _overlay = &GetGameObject().AddComponent<Render::FadeOverlay>();
  _overlay->sortingLayer = 1000;
  _overlay->SetColor(Render::WithAlpha(color, 0.0f));
}

float SceneLoader::Coverage() const noexcept { return _overlay ? _overlay->GetAlpha() : 0.0f; }

Core::Task<void> SceneLoader::LoadAsync(std::string scene) {
  if (!GetEngine().Scenes().IsRegistered(scene)) {
    throw std::invalid_argument("SceneLoader: no scene registered as \"" + scene + "\"");
  }
  // Loads share one overlay and one flag, so a second cannot overlap the first.
  if (_loading) throw std::logic_error("SceneLoader: a load is already running; await it first");
  Core::TaskCompletionSource<void> done;
  Core::Task<void> task = done.GetTask();
  _loading = true;
  StartSequence(Run(std::move(scene), done));
  return task;
}

Core::Sequence SceneLoader::Fade(float from, float to, float seconds) {
  float elapsed = 0.0f;
  _overlay->SetColor(Render::WithAlpha(color, from));
  while (elapsed < seconds) {
    co_await Core::WaitFrames{1};
    // Unscaled time keeps the fade moving while the game's time scale is zero.
    elapsed += GetEngine().UnscaledDeltaTime();
    const float t = seconds > 0.0f ? std::min(elapsed / seconds, 1.0f) : 1.0f;
    _overlay->SetColor(Render::WithAlpha(color, from + (to - from) * t));
  }
  // Sets the exact end value, also when seconds is 0 and the loop never runs.
  _overlay->SetColor(Render::WithAlpha(color, to));
}

Core::Sequence SceneLoader::Run(std::string scene, Core::TaskCompletionSource<void> done) {
  // Starting from the current alpha avoids a visible jump.
  co_await Fade(_overlay->GetAlpha(), 1.0f, fadeInSeconds);
  _onCovered.Invoke(scene);
  std::exception_ptr failure;
  try {
    co_await GetEngine().Scenes().LoadSceneAsync(scene);
  } catch (...) {
    // A builder that throws must not leave the screen covered for good.
    failure = std::current_exception();
  }
  if (!failure) _onLoaded.Invoke(scene);
  co_await Core::WaitFrames{1};
  co_await Fade(1.0f, 0.0f, fadeOutSeconds);
  // Cleared before the task completes, so code resumed by it can start another load.
  _loading = false;
  if (failure) {
    done.SetException(failure);
  } else {
    done.SetResult();
  }
}

}  // namespace Brindlecove::Effects
