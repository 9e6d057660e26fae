// SPDX-License-Identifier: MIT
#include "game/interaction/pointer/cursor_controller.hpp"

#include "engine/core/game_object.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/sprite_renderer.hpp"

#include <SDL2/SDL.h>

namespace Brindlecove {

namespace {

// The reference frame the menus are laid out in: 1920x1080 at 100 px per unit.
Core::Vec2 ReferenceScreenToWorld(Core::Vec2 screen)
{
    return {(screen.x - 960.0f) / 100.0f, (540.0f - screen.y) / 100.0f};
}

std::function<Core::Vec2(Core::Vec2)>& DefaultMapping()
{
    static std::function<Core::Vec2(Core::Vec2)> mapping;
    return mapping;
}

} // namespace

void CursorController::SetDefaultScreenToWorld(std::function<Core::Vec2(Core::Vec2)> mapping)
{
    DefaultMapping() = std::move(mapping);
}

int ObjectInstanceId(const Core::GameObject& object) noexcept
{
    // Slots start at 1 for live objects, so 0 stays "nobody".
    return static_cast<int>(object.HandleSlot()) + 1;
}

bool CursorController::IsTouchPlatform() noexcept
{
    const auto platform = Platform::RunningPlatform();
    return platform == "Android" || platform == "IPhonePlayer";
}

void CursorController::UseStandardShapes()
{
    // Hotspots in image pixels of the 64x64 drawings: the arrow's tip, the
    // lens centre, the middle of a hand, the pencil's point.
    cursorDefault = {"menu/cursors/default", {6, 4}};
    cursorZoom = {"menu/cursors/zoom", {26, 26}};
    cursorGrab = {"menu/cursors/grab", {32, 30}};
    cursorGrabbing = {"menu/cursors/grabbing", {32, 32}};
    cursorRotate = {"menu/cursors/rotate", {32, 32}};
    cursorRotating = {"menu/cursors/rotating", {32, 32}};
    cursorPush = {"menu/cursors/push", {26, 6}};
    cursorPushing = {"menu/cursors/pushing", {26, 10}};
    cursorDraw = {"menu/cursors/draw", {6, 58}};
    cursorKnock = {"menu/cursors/knock", {30, 30}};
    cursorTalk = {"menu/cursors/talk", {30, 30}};
}

const CursorController::Shape& CursorController::ShapeFor(CursorType type) const noexcept
{
    switch (type) {
    case CursorType::Zoom: return cursorZoom;
    case CursorType::Grab: return cursorGrab;
    case CursorType::Grabbing: return cursorGrabbing;
    case CursorType::Rotate: return cursorRotate;
    case CursorType::Rotating: return cursorRotating;
    case CursorType::Push: return cursorPush;
    case CursorType::Pushing: return cursorPushing;
    case CursorType::Draw: return cursorDraw;
    case CursorType::Knock: return cursorKnock;
    case CursorType::Talk: return cursorTalk;
    case CursorType::Default: break;
    }
    return cursorDefault;
}

void CursorController::OnInstanceAwake()
{
    if (IsTouchPlatform())
        return;
    // The drawn cursor replaces the system's arrow inside a window (headless
    // runs have no video subsystem and no arrow to hide).
    if (cursorMode == CursorMode::Software && SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(SDL_DISABLE);
    auto* sprite = GetComponent<Render::SpriteRenderer>();
    if (sprite == nullptr)
        sprite = &GetGameObject().AddComponent<Render::SpriteRenderer>();
    sprite->sortingLayer = sortingLayer;
    Apply();
}

void CursorController::OnInstanceDestroy()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(SDL_ENABLE);
}

void CursorController::ChangeToCursor(CursorType cursorType, int objectInstanceId, bool force)
{
    if (IsTouchPlatform())
        return;
    // Another object's shape stays until it gives the cursor back, so moving
    // from one hovered object onto an overlapping one does not flicker.
    if (!force && currentCursor != CursorType::Default && controllingObjectInstanceId != 0
        && controllingObjectInstanceId != objectInstanceId)
        return;
    controllingObjectInstanceId = objectInstanceId;
    currentCursor = cursorType;
    Apply();
}

void CursorController::ChangeToDefault(int objectInstanceId, bool force)
{
    if (IsTouchPlatform())
        return;
    if (!force && controllingObjectInstanceId != 0 && controllingObjectInstanceId != objectInstanceId)
        return;
    controllingObjectInstanceId = 0;
    currentCursor = CursorType::Default;
    Apply();
}

void CursorController::Reset()
{
    if (CursorController* controller = Instance())
        controller->ChangeToDefault(0, true);
}

void CursorController::MoveTo(Core::Vec2 world)
{
    _pointerWorld = world;
    Apply();
}

void CursorController::Apply()
{
    auto* sprite = GetComponent<Render::SpriteRenderer>();
    if (sprite == nullptr)
        return;
    const Shape& shape = ShapeFor(currentCursor);
    if (sprite->SpriteKey() != shape.image)
        sprite->SetSprite(shape.image);
    // The image hangs from its hotspot: pivot in 0..1 from the bottom-left.
    const Render::Sprite& drawn = sprite->GetSprite();
    const Core::Vec2 pixels = drawn ? drawn.WorldSize() * drawn.pixelsPerUnit : Core::Vec2{64, 64};
    sprite->size = Core::Vec2{pixels.x / pixelsPerUnit, pixels.y / pixelsPerUnit};
    sprite->pivot = {shape.hotspot.x / pixels.x, 1.0f - shape.hotspot.y / pixels.y};
    GetTransform().SetPosition(_pointerWorld);
}

void CursorController::Update(float)
{
    if (cursorMode != CursorMode::Software || IsTouchPlatform())
        return;
    auto* runtime = Input::InputRuntime::TryCurrent();
    if (runtime == nullptr)
        return;
    const Core::Vec2 screen = runtime->System().state().MousePosition();
    const Core::Vec2 world = screenToWorld    ? screenToWorld(screen)
                             : DefaultMapping() ? DefaultMapping()(screen)
                                                : ReferenceScreenToWorld(screen);
    if (!(world == _pointerWorld))
        MoveTo(world);
}

} // namespace Brindlecove
