// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/task.hpp"
#include "engine/render/color.hpp"

namespace Brindlecove::Render {
class FadeOverlay;
}

namespace Brindlecove::Effects {

// Loads scenes behind a loading screen: fades a full-screen overlay in,
// loads the scene (Single mode), waits a frame so it has drawn once, fades
// out. Put it on a kept-alive object; it adds its own FadeOverlay on top of
// everything (sorting layer 1000).
class SceneLoader : public Core::Component {
 public:
  float fadeInSeconds = 0.4f;
  float fadeOutSeconds = 0.4f;
  Render::Color color = Render::kBlack;

  // Finishes once the new scene shows; throws what LoadScene throws (an unregistered name).
  [[nodiscard]] Core::Task<void> LoadAsync(std::string scene);
  [[nodiscard]] bool IsLoading() const noexcept { return _loading; }
  // 0 (clear) .. 1 (covered).
  [[nodiscard]] float Coverage() const noexcept;

  // Raised when the screen is fully covered, before the old scene goes.
  [[nodiscard]] Core::Event<const std::string&>& OnCovered() noexcept { return _onCovered; }
  [[nodiscard]] Core::Event<const std::string&>& OnLoaded() noexcept { return _onLoaded; }

 protected:
  void Awake() override;

 private:
  Core::Sequence Run(std::string scene, Core::TaskCompletionSource<void> done);
  Core::Sequence Fade(float from, float to, float seconds);
  Render::FadeOverlay* _overlay = nullptr;
  bool _loading = false;
  Core::Event<const std::string&> _onCovered;
  Core::Event<const std::string&> _onLoaded;
};

}  // namespace Brindlecove::Effects
