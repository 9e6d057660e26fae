// SPDX-License-Identifier: MIT
#include "engine/animation/animation_clip.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/renderer_component.hpp"

namespace Brindlecove::Animation {

// Applies keyframed curves to an object tree and reports the events that lie in a span of time.
// Sample finds each binding's target by path and writes one value to it, while FireEvents only
// calls back, so a player needs both as time advances. A positive explicit length wins in Length;
// otherwise the last curve end or event decides, so curves ending at 1.0 with an event at 1.5 give
// 1.5.
float AnimationClip::Length() const noexcept {
  if (length > 0.0f) return length;
  float end = 0.0f;
  for (const auto& binding : curves) end = std::max(end, binding.curve.EndTime());
  for (const auto& event : events) end = std::max(end, event.time);
  return end;
}

void AnimationClip::Sample(Core::GameObject& root, float time) const {
  for (const CurveBinding& binding : curves) {
    Core::GameObject* target = binding.path.empty() ? &root : root.FindChild(binding.path);
    if (!target) continue;
    const float v = binding.curve.Evaluate(time);
    Core::Transform& t = target->GetTransform();
    auto setColor = [&](auto&& apply) {
      if (auto* renderer = target->GetComponent<Render::RendererComponent>()) {
        Core::Color c = renderer->GetColor();
        apply(c);
        renderer->SetColor(c);
      }
    };
    switch (binding.property) {
      // A curve drives one axis, so the other is read back and kept; separate X and Y curves then
      // combine on one object.
      case AnimatedProperty::PositionX: t.SetLocalPosition({v, t.LocalPosition().y}); break;
      case AnimatedProperty::PositionY: t.SetLocalPosition({t.LocalPosition().x, v}); break;
      case AnimatedProperty::Rotation: t.SetLocalRotation(v); break;
      case AnimatedProperty::ScaleX: t.SetLocalScale({v, t.LocalScale().y}); break;
      case AnimatedProperty::ScaleY: t.SetLocalScale({t.LocalScale().x, v}); break;
      case AnimatedProperty::ColorR: setColor([v](Core::Color& c) { c.r = v; }); break;
      case AnimatedProperty::ColorG: setColor([v](Core::Color& c) { c.g = v; }); break;
      case AnimatedProperty::ColorB: setColor([v](Core::Color& c) { c.b = v; }); break;
      case AnimatedProperty::ColorA: setColor([v](Core::Color& c) { c.a = v; }); break;
      case AnimatedProperty::Active:
        if (target->ActiveSelf() != (v >= 0.5f)) target->SetActive(v >= 0.5f);
        break;
    }
  }
}

void AnimationClip::FireEvents(float from, float to, const std::function<void(const std::string&)>& fire) const {
  // Events fire in list order, not time order. The open start lets adjoining spans meet without
  // repeats: an event at 0.5 fires for 0.4 to 0.5, but not for 0.5 to 0.6.
  for (const ClipEvent& e : events) {
    if ((e.time > from || (from < 0.0f && e.time >= 0.0f)) && e.time <= to) fire(e.function);
  }
}

}  // namespace Brindlecove::Animation
