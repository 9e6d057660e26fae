// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::Level1::CatMouse {

class Mouse;

// What a level asks the room for; the network layer writes the indices as
// decimal text. A cursor or an arrow moves only when the room's state comes
// back (Level::UpdateCursor, Level::ApplyArrowRecord).
class LevelOutbox {
public:
    virtual ~LevelOutbox() = default;
    // tileIndex -1 sends the arrow home.
    virtual void MoveArrow(int arrowIndex, int tileIndex) = 0;
    virtual void MoveCursor(int tileIndex, bool cursor1) = 0;
    virtual void SetLevel(int level) = 0;
};

// Moments the scene plays effects for; every call comes from inside
// Level::Update or a level operation, on the caller's thread.
class LevelObserver {
public:
    virtual ~LevelObserver() = default;
    virtual void OnMouseWalk(const Mouse&, bool /*walking*/) {}
    virtual void OnMouseRotate(const Mouse&) {}
    virtual void OnMouseFall(const Mouse&) {}
    virtual void OnMouseGoal(const Mouse&) {}
    virtual void OnDoorOpened(int /*wall*/) {}
};

} // namespace Brindlecove::Level1::CatMouse
