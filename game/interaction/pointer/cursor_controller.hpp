// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/single_instance.hpp"
#include "game/interaction/pointer/cursor_type.hpp"

namespace Brindlecove {

enum class CursorMode { Software = 0, Hardware = 1 };

// The pointer's shape on desktop builds: one image and hotspot per
// CursorType, drawn as a software cursor by a sprite on its own object that
// follows the mouse. Several objects may ask for shapes; the last one that
// asked owns the shape until it gives it back (ChangeToDefault with its own
// id), and a `force`d request wins regardless. On touch platforms every
// request does nothing: there is no visible cursor.
class CursorController final : public Core::SingleInstance<CursorController> {
public:
    struct Shape {
        std::string image;          // image key ("menu/cursors/default")
        Core::Vec2 hotspot{0, 0};   // image pixels from the top-left corner
    };

    CursorMode cursorMode = CursorMode::Software;
    Shape cursorDefault, cursorZoom, cursorGrab, cursorGrabbing, cursorRotate, cursorRotating, cursorPush,
        cursorPushing, cursorDraw, cursorKnock, cursorTalk;
    // Sorting layer of the drawn cursor: above every menu and overlay.
    int sortingLayer = 1000;
    // Image pixels per world unit of the cursor images (64 px images are
    // 0.32 units, 32 reference pixels at 1080p).
    float pixelsPerUnit = 200.0f;
    // Mouse position (as the input system holds it) to world; empty: the
    // program's mapping (SetDefaultScreenToWorld), else the 1920x1080
    // reference frame at 100 px per unit.
    std::function<Core::Vec2(Core::Vec2)> screenToWorld;
    // The program's window-to-world mapping (letterboxing, camera), for every controller.
    static void SetDefaultScreenToWorld(std::function<Core::Vec2(Core::Vec2)> mapping);

    int controllingObjectInstanceId = 0;
    CursorType currentCursor = CursorType::Default;

    void ChangeToCursor(CursorType cursorType, int objectInstanceId, bool force);
    void ChangeToDefault(int objectInstanceId, bool force);
    // Default shape for everyone (a close-up closed, a scene changed).
    static void Reset();

    [[nodiscard]] const Shape& ShapeFor(CursorType type) const noexcept;
    // The set of eleven drawn shapes of content/menu/cursors.
    void UseStandardShapes();
    // Where the drawn cursor's hotspot is, in world units.
    void MoveTo(Core::Vec2 world);
    // True on platforms without a visible cursor (Android, iPhone).
    [[nodiscard]] static bool IsTouchPlatform() noexcept;

protected:
    void OnInstanceAwake() override;
    void OnInstanceDestroy() override;
    void Update(float deltaTime) override;

private:
    void Apply();
    Core::Vec2 _pointerWorld{};
};

// The instance id the cursor requests carry: the object's handle slot, unique
// among living objects.
[[nodiscard]] int ObjectInstanceId(const Core::GameObject& object) noexcept;

} // namespace Brindlecove
