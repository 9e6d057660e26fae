// SPDX-License-Identifier: MIT
#include "apps/brindlecove/driver_input.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input_controls.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/testdriver/test_driver.hpp"
#include "game/interaction/pointer/gamepad_pointer.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>

namespace Brindlecove::App {

namespace {

using Json = TestDriver::Json;

// A pointer id of its own, so a driven click never mixes with the mouse.
constexpr int DriverPointerId = 900;

std::optional<Core::Vec2> PointOf(const Json& value, Core::Engine& engine,
                                  const std::function<Core::Vec2(Core::Vec2)>& worldToScreen)
{
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number())
        return Core::Vec2{value[0].get<float>(), value[1].get<float>()};
    if (value.is_string()) {
        // The driver has already turned a unique bare name into its full path.
        const TestDriver::Resolved resolved = TestDriver::ResolvePath(engine, value.get<std::string>());
        if (resolved.object != nullptr)
            return worldToScreen(resolved.object->GetTransform().Position());
    }
    return std::nullopt;
}

} // namespace

void AttachDriverInput(TestDriver::TestDriver& driver, Core::Engine& engine, Input::InputRuntime& input,
                       std::function<Core::Vec2(Core::Vec2)> worldToScreen)
{
    // The driver holds a "press" down for a whole frame itself: the hook
    // only ever sees "down" and "up".
    driver.SetKeyHook([&engine, &input](const Json& request) {
        const std::string name = request.value("key", "");
        const std::string phase = request.value("phase", "");
        if (phase != "down" && phase != "up")
            return false;
        if (const auto key = Input::KeyFromName(name)) {
            input.System().SetKey(*key, phase == "down", engine.UnscaledTime());
            return true;
        }
        // A gamepad's button or stick direction, as a binding names it
        // ("<Gamepad>/buttonSouth", "<Gamepad>/leftStick/right"): the
        // first pad, as SDL's game-controller events would set it.
        const auto source = Input::ParseControlPath(name);
        if (!source || source->device != Input::DeviceKind::Gamepad || source->count != 1)
            return false;
        const float full = source->shape == Input::SourceShape::Negative ? -1.0f : 1.0f;
        input.System().SetControl(Input::ControlId{Input::DeviceKind::Gamepad, source->controls[0]},
                                  phase == "down" ? full : 0.0f, engine.UnscaledTime());
        return true;
    });
    // Where the gamepad's pointer is and what a press of A would reach.
    // With `path`: also where that object stands on screen (`target`), to steer to.
    driver.RegisterQuery("gamepad", [&engine, &input, worldToScreen](const Json& args) -> Json {
        Core::GameObject* object = engine.FindObject("GamepadPointer");
        auto* pad = object != nullptr ? object->GetComponent<GamepadPointer>() : nullptr;
        if (pad == nullptr)
            return nullptr;
        Json over = nullptr;
        if (const auto* target = dynamic_cast<const Input::PointerTarget*>(input.Pointers().TopmostAt(pad->Position())))
            over = target->GetGameObject().Name();
        Json answer{{"position", {pad->Position().x, pad->Position().y}}, {"shown", pad->Shown()}, {"over", over}};
        if (args.is_object() && args.contains("path"))
            if (const auto at = PointOf(args["path"], engine, worldToScreen))
                answer["target"] = {at->x, at->y};
        return answer;
    });
    driver.SetPointerHook([&engine, &input, worldToScreen](const Json& request) {
        const std::string kind = request.value("kind", "click");
        auto& pointers = input.Pointers();
        const double now = engine.UnscaledTime();
        const auto from = PointOf(request.contains("path") ? request["path"] : request.value("from", Json()), engine,
                                  worldToScreen);
        if (!from)
            return false;
        if (kind == "click") {
            pointers.PointerMove(DriverPointerId, *from, now);
            pointers.PointerDown(DriverPointerId, *from, Input::PointerButton::Left, now);
            pointers.PointerUp(DriverPointerId, *from, Input::PointerButton::Left, now);
            return true;
        }
        if (kind == "drag") {
            const auto to = PointOf(request.value("to", Json()), engine, worldToScreen);
            if (!to)
                return false;
            const int steps = std::max(1, request.value("steps", 8));
            pointers.PointerMove(DriverPointerId, *from, now);
            pointers.PointerDown(DriverPointerId, *from, Input::PointerButton::Left, now);
            for (int i = 1; i <= steps; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(steps);
                pointers.PointerMove(DriverPointerId, {from->x + (to->x - from->x) * t, from->y + (to->y - from->y) * t},
                                     now);
            }
            pointers.PointerUp(DriverPointerId, *to, Input::PointerButton::Left, now);
            return true;
        }
        return false;
    });
}

} // namespace Brindlecove::App
