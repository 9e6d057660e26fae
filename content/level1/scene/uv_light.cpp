// SPDX-License-Identifier: MIT
// The UV light of the final room: a button on each detective's side of the
// device, and while either is held, a violet beam over the room and the
// marks that only show under it, in both rooms.
#include "content/level1/scene/uv_light.hpp"

#include <string>
#include <vector>

#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/shape_renderer.hpp"
#include "game/level1/uv_light/light_button.hpp"
#include "game/level1/uv_light/manager.hpp"
#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Content::Level1 {

namespace UV = Brindlecove::Level1::UVLight;
using Core::GameObject;
using Core::Vec2;
using namespace RoomKit;

namespace {

constexpr Render::Color kKey{0.45f, 0.25f, 0.75f, 1};
constexpr Render::Color kKeyLit{0.72f, 0.5f, 1.0f, 1};
// Over every prop of a view (their orders stay below 30), under the hud.
constexpr int kVolumeOrder = 40;

std::string MainText(std::string_view key) { return L10n::StringStore::Shared().GetText("Main", key); }
template <class... Args>
std::string MainText(std::string_view key, const Args&... args)
{
    return L10n::StringStore::Shared().Format("Main", key, args...);
}

void CollectMarks(GameObject& object, std::vector<Core::Handle<GameObject>>& out)
{
    for (const auto& child : object.Children()) {
        if (child->Name() == "UvMarks") out.emplace_back(child.get());
        CollectMarks(*child, out);
    }
}

} // namespace

void BuildUvButton(GameObject& view, Vec2 at)
{
    auto& button = Child(view, "UvButton", at);
    Rect(button, "Frame", {}, {2.0f, 1.6f}, Palette::Iron, 2);
    Rect(button, "Plate", {}, {1.8f, 1.4f}, Palette::Stone, 3);
    // A lamp over a round key: the key lights while pressed.
    auto& lamp = Child(button, "Lamp", {-0.55f, 0.35f});
    Polygon(lamp, "Bulb", {{-0.18f, 0.12f}, {0.18f, 0.12f}, {0.1f, -0.12f}, {-0.1f, -0.12f}}, Palette::Brass, 4);
    auto& key = Ellipse(button, "Key", {0.2f, -0.1f}, {0.8f, 0.8f}, kKey, 5);
    Caption(button, {0, -1.15f}, "L1R_UV_BUTTON");
    auto& target = button.AddComponent<Input::PointerTarget>();
    target.size = {1.8f, 1.4f};
    ClickableLook(button);
    auto& light = button.AddComponent<UV::LightButton>();
    auto& fx = Child(button, "Feedback");
    auto& press = EventSequence(Child(fx, "Press"), [k = Core::Handle<Render::ShapeRenderer>(&key)] {
        if (auto* s = k.Get()) s->SetColor(kKeyLit);
    });
    press.Add<Effects::SoundEffect>().SetClip("uv_on");
    light._pressFeedback = &press;
    auto& release = EventSequence(Child(fx, "Release"), [k = Core::Handle<Render::ShapeRenderer>(&key)] {
        if (auto* s = k.Get()) s->SetColor(kKey);
    });
    release.Add<Effects::SoundEffect>().SetClip("uv_off");
    light._releaseFeedback = &release;
}

void BuildUvLight(GameObject& room)
{
    auto& logic = Child(room, "UvLight");
    // The beam from a lamp over the middle of the room, and a faint wash of
    // violet over the whole view, drawn with the views' own shapes.
    auto& volume = Child(logic, "Volume", {}, false);
    Rect(volume, "Wash", {0, 0}, {19.2f, 10.8f}, {0.35f, 0.15f, 0.6f, 0.16f}, kVolumeOrder);
    Polygon(volume, "Beam", {{-0.5f, 5.4f}, {0.5f, 5.4f}, {6.5f, -5.4f}, {-6.5f, -5.4f}}, {0.6f, 0.4f, 1.0f, 0.12f},
            kVolumeOrder + 1);
    Ellipse(volume, "Lamp", {0, 5.2f}, {1.4f, 0.6f}, {0.8f, 0.65f, 1.0f, 0.9f}, kVolumeOrder + 2);
    auto& manager = logic.AddComponent<UV::Manager>();
    manager._volumeObject = &volume;
    CollectMarks(room, manager._hiddenObjects);
}

PuzzleHints UvHints()
{
    const double seconds = Schema::Data::DefaultPuzzleData().uvHoldSeconds;
    const auto whole = static_cast<long long>(seconds);
    const std::string count = static_cast<double>(whole) == seconds ? std::to_string(whole) : std::to_string(seconds);
    PuzzleHints h;
    h.intro = RoomText("L1R_HINT_UV_INTRO");
    const std::string solution = MainText("L1_HINT_UV_3", count);
    h.ally = {MainText("L1_HINT_UV_1"), MainText("L1_HINT_UV_2_ALLY"), solution};
    h.oldDog = {MainText("L1_HINT_UV_1"), MainText("L1_HINT_UV_2_OLDDOG"), solution};
    return h;
}

} // namespace Brindlecove::Content::Level1
