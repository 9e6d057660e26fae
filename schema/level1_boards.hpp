// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/records/record_of.hpp"

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>

namespace Brindlecove::Schema {

// A placeable arrow; `tileIndex` is decimal text.
class CatMouseArrow final : public Rooms::RecordOf<CatMouseArrow> {
private:
    // Fields() is private, so the base needs this friendship to call it. The member pointers it
    // returns can then be used without further access, even though _tileIndex is private too.
    friend Rooms::RecordOf<CatMouseArrow>;
    // This row tells the base that "tileIndex" is stored in _tileIndex and belongs with the event
    // tileIndexChange. The return type is deduced, so the base can call this from its member
    // function bodies, which are instantiated once the record is complete, but not in its own
    // class-level declarations.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"tileIndex", &CatMouseArrow::_tileIndex, &CatMouseArrow::tileIndexChange},
        };
    }

    // Held as text, so a reader has to parse it before doing arithmetic or comparing order: as
    // text, "9" sorts after "12".
    Rooms::Text _tileIndex;

public:
    // The member is chosen by a template argument, so a wrong field name fails at compile time.
    // The result is a reference, not a copy; a caller that needs the text after the record is gone
    // must copy it.
    [[nodiscard]] const Rooms::Text& tileIndex() const noexcept { return Get<&CatMouseArrow::_tileIndex>(); }

    // The handler comes in by value and is moved on, so a lambda written at the call is not copied
    // here. `immediate` goes to Subscribe unchanged and is true unless the caller passes false.
    // Keep the returned action, since it is all the caller gets back to end the subscription with.
    Rooms::UnsubscribeAction OnTileIndexChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&CatMouseArrow::_tileIndex>(std::move(handler), immediate);
    }

    // Fields() is what links this event to _tileIndex. Its value type has to be the member's type,
    // here Rooms::Text, for handlers to receive the field's own value.
    Rooms::FieldEvent<Rooms::Text> tileIndexChange;

    // Server side only: a client's tree changes through patches alone.
    void SetTileIndex(Rooms::Text value) { Set<&CatMouseArrow::_tileIndex>(std::move(value)); }
};

// A player's cursor; `tileIndex` is decimal text.
class CatMouseCursor final : public Rooms::RecordOf<CatMouseCursor> {
private:
    friend Rooms::RecordOf<CatMouseCursor>;
    // Same shape as the arrow's table, but the pointers must name this class. A row pasted with
    // CatMouseArrow::_tileIndex would not compile, because that member is private to the arrow.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"tileIndex", &CatMouseCursor::_tileIndex, &CatMouseCursor::tileIndexChange},
        };
    }

    Rooms::Text _tileIndex;

public:
    [[nodiscard]] const Rooms::Text& tileIndex() const noexcept { return Get<&CatMouseCursor::_tileIndex>(); }

    // Reports this cursor's own tile. Replacing the whole cursor in CatMouse is a different
    // change, followed with OnCursor1Change or OnCursor2Change there.
    Rooms::UnsubscribeAction OnTileIndexChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&CatMouseCursor::_tileIndex>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<Rooms::Text> tileIndexChange;

    // Server side only: a client's tree changes through patches alone.
    void SetTileIndex(Rooms::Text value) { Set<&CatMouseCursor::_tileIndex>(std::move(value)); }
};

// Cat-and-mouse board game.
class CatMouse final : public Rooms::RecordOf<CatMouse> {
private:
    friend Rooms::RecordOf<CatMouse>;
    // The rows have different types: three plain values, a list and two child records. std::tuple
    // keeps each row's own type, so the base can treat them differently at compile time. A new
    // field needs its row here as well as the member, or the base will not know of it.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"solved", &CatMouse::_solved, &CatMouse::solvedChange},
            Rooms::Field{"level", &CatMouse::_level, &CatMouse::levelChange},
            Rooms::Field{"levelStarted", &CatMouse::_levelStarted, &CatMouse::levelStartedChange},
            Rooms::Field{"arrows", &CatMouse::_arrows, &CatMouse::arrowsChange},
            Rooms::Field{"cursor1", &CatMouse::_cursor1, &CatMouse::cursor1Change},
            Rooms::Field{"cursor2", &CatMouse::_cursor2, &CatMouse::cursor2Change},
        };
    }

    bool _solved = false;
    std::int8_t _level = 0;
    bool _levelStarted = false;
    // Held by value, so the list lives as long as the board does. This class has no setter that
    // swaps it; changes are made inside it, through arrows().
    Rooms::ArrayOf<CatMouseArrow> _arrows;
    Rooms::Ref<CatMouseCursor> _cursor1;
    Rooms::Ref<CatMouseCursor> _cursor2;

public:
    [[nodiscard]] bool solved() const noexcept { return Get<&CatMouse::_solved>(); }
    // std::int8_t is a character type on common platforms, so streaming the result prints a
    // letter: level 65 comes out as A. Cast to int before logging it.
    [[nodiscard]] std::int8_t level() const noexcept { return Get<&CatMouse::_level>(); }
    [[nodiscard]] bool levelStarted() const noexcept { return Get<&CatMouse::_levelStarted>(); }
    // Const on the board does not extend to its list: the reference returned is mutable, and it is
    // the way in for adding or removing arrows.
    [[nodiscard]] Rooms::ArrayOf<CatMouseArrow>& arrows() const noexcept { return Child<&CatMouse::_arrows>(); }
    // A reference cannot say that there is no cursor, and noexcept means an exception raised
    // inside would end the program. Code that may run before a cursor is set should work from the
    // pointer that OnCursor1Change delivers.
    [[nodiscard]] CatMouseCursor& cursor1() const noexcept { return Child<&CatMouse::_cursor1>(); }
    [[nodiscard]] CatMouseCursor& cursor2() const noexcept { return Child<&CatMouse::_cursor2>(); }

    Rooms::UnsubscribeAction OnSolvedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&CatMouse::_solved>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnLevelChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&CatMouse::_level>(std::move(handler), immediate);
    }
    // The level and the started flag have separate events, so a handler that needs both takes one
    // as its argument and reads the other from the board.
    Rooms::UnsubscribeAction OnLevelStartedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&CatMouse::_levelStarted>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnArrowsChange(Rooms::ChangeHandler<Rooms::ArrayOf<CatMouseArrow>*> handler, bool immediate = true) {
        return Subscribe<&CatMouse::_arrows>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCursor1Change(Rooms::ChangeHandler<CatMouseCursor*> handler, bool immediate = true) {
        return Subscribe<&CatMouse::_cursor1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCursor2Change(Rooms::ChangeHandler<CatMouseCursor*> handler, bool immediate = true) {
        return Subscribe<&CatMouse::_cursor2>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<bool> solvedChange;
    Rooms::FieldEvent<std::int8_t> levelChange;
    Rooms::FieldEvent<bool> levelStartedChange;
    // A pointer type, because the list is handed over by address rather than copied; the events
    // for plain fields carry the value itself.
    Rooms::FieldEvent<Rooms::ArrayOf<CatMouseArrow>*> arrowsChange;
    Rooms::FieldEvent<CatMouseCursor*> cursor1Change;
    Rooms::FieldEvent<CatMouseCursor*> cursor2Change;

    // Server side only: a client's tree changes through patches alone.
    void SetSolved(bool value) { Set<&CatMouse::_solved>(value); }
    // Takes eight bits, and a wider argument is narrowed without an error: 200 becomes -56 on
    // two's-complement machines. Check the range before the call.
    void SetLevel(std::int8_t value) { Set<&CatMouse::_level>(value); }
    // Does not follow from SetLevel: a caller that changes the level must set this flag itself.
    void SetLevelStarted(bool value) { Set<&CatMouse::_levelStarted>(value); }
    // Ownership passes to the record, and the caller's pointer is empty afterwards. Use cursor1()
    // to reach the cursor again.
    void SetCursor1(std::unique_ptr<CatMouseCursor> value) { SetChild<&CatMouse::_cursor1>(std::move(value)); }
    void SetCursor2(std::unique_ptr<CatMouseCursor> value) { SetChild<&CatMouse::_cursor2>(std::move(value)); }
};

// Light puzzle.
class UVLight final : public Rooms::RecordOf<UVLight> {
private:
    friend Rooms::RecordOf<UVLight>;
    // Three flat flags and no children, so no row here deals in pointers. The two hold flags are
    // ordinary fields to the base; no rule in this class derives "solved" from them.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"solved", &UVLight::_solved, &UVLight::solvedChange},
            Rooms::Field{"holding1", &UVLight::_holding1, &UVLight::holding1Change},
            Rooms::Field{"holding2", &UVLight::_holding2, &UVLight::holding2Change},
        };
    }

    bool _solved = false;
    bool _holding1 = false;
    bool _holding2 = false;

public:
    [[nodiscard]] bool solved() const noexcept { return Get<&UVLight::_solved>(); }
    [[nodiscard]] bool holding1() const noexcept { return Get<&UVLight::_holding1>(); }
    [[nodiscard]] bool holding2() const noexcept { return Get<&UVLight::_holding2>(); }

    Rooms::UnsubscribeAction OnSolvedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&UVLight::_solved>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnHolding1Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&UVLight::_holding1>(std::move(handler), immediate);
    }
    // Covers the second hold alone. Code that waits for both must subscribe to both and test the
    // pair in either handler, since the order in which they change is open.
    Rooms::UnsubscribeAction OnHolding2Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&UVLight::_holding2>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<bool> solvedChange;
    Rooms::FieldEvent<bool> holding1Change;
    Rooms::FieldEvent<bool> holding2Change;

    // Server side only: a client's tree changes through patches alone.
    void SetSolved(bool value) { Set<&UVLight::_solved>(value); }
    void SetHolding1(bool value) { Set<&UVLight::_holding1>(value); }
    // Changes this flag alone; it does not set or clear "solved", which has its own setter.
    void SetHolding2(bool value) { Set<&UVLight::_holding2>(value); }
};

// One arm of the final device.
class FinalDeviceArm final : public Rooms::RecordOf<FinalDeviceArm> {
private:
    friend Rooms::RecordOf<FinalDeviceArm>;
    // Six value fields, so an arm has no children. The row for forcedAngleChange pairs with an
    // event whose name ends in ChangeChange, because events are named after the field plus Change.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"tiltAngle", &FinalDeviceArm::_tiltAngle, &FinalDeviceArm::tiltAngleChange},
            Rooms::Field{"speed", &FinalDeviceArm::_speed, &FinalDeviceArm::speedChange},
            Rooms::Field{"collided", &FinalDeviceArm::_collided, &FinalDeviceArm::collidedChange},
            Rooms::Field{"collisionCounter", &FinalDeviceArm::_collisionCounter, &FinalDeviceArm::collisionCounterChange},
            Rooms::Field{"forcedAngleChange", &FinalDeviceArm::_forcedAngleChange, &FinalDeviceArm::forcedAngleChangeChange},
            Rooms::Field{"collisionEffectTime", &FinalDeviceArm::_collisionEffectTime, &FinalDeviceArm::collisionEffectTimeChange},
        };
    }

    // Single precision, while the puzzle file's angles are read as double. 0.1 stored here is
    // about 0.100000001, so compare with a tolerance rather than with ==.
    float _tiltAngle = 0.0f;
    float _speed = 0.0f;
    bool _collided = false;
    // Kept in eight bits: adding one to 127 and storing the result gives -128 on two's-complement
    // machines. Readers do better to look for a changed value than for a larger one.
    std::int8_t _collisionCounter = 0;
    // A signed whole number, so it can carry a direction as well as an amount, but no fraction:
    // 2.5 would be stored as 2.
    std::int8_t _forcedAngleChange = 0;
    float _collisionEffectTime = 0.0f;

public:
    [[nodiscard]] float tiltAngle() const noexcept { return Get<&FinalDeviceArm::_tiltAngle>(); }
    [[nodiscard]] float speed() const noexcept { return Get<&FinalDeviceArm::_speed>(); }
    [[nodiscard]] bool collided() const noexcept { return Get<&FinalDeviceArm::_collided>(); }
    [[nodiscard]] std::int8_t collisionCounter() const noexcept { return Get<&FinalDeviceArm::_collisionCounter>(); }
    [[nodiscard]] std::int8_t forcedAngleChange() const noexcept { return Get<&FinalDeviceArm::_forcedAngleChange>(); }
    [[nodiscard]] float collisionEffectTime() const noexcept { return Get<&FinalDeviceArm::_collisionEffectTime>(); }

    Rooms::UnsubscribeAction OnTiltAngleChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<&FinalDeviceArm::_tiltAngle>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSpeedChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<&FinalDeviceArm::_speed>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCollidedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&FinalDeviceArm::_collided>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCollisionCounterChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&FinalDeviceArm::_collisionCounter>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnForcedAngleChangeChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&FinalDeviceArm::_forcedAngleChange>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCollisionEffectTimeChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<&FinalDeviceArm::_collisionEffectTime>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<float> tiltAngleChange;
    Rooms::FieldEvent<float> speedChange;
    Rooms::FieldEvent<bool> collidedChange;
    Rooms::FieldEvent<std::int8_t> collisionCounterChange;
    // Needs the doubled suffix because the getter already uses forcedAngleChange, and a class
    // cannot have a member function and a data member of the same name.
    Rooms::FieldEvent<std::int8_t> forcedAngleChangeChange;
    Rooms::FieldEvent<float> collisionEffectTimeChange;

    // Server side only: a client's tree changes through patches alone.
    void SetTiltAngle(float value) { Set<&FinalDeviceArm::_tiltAngle>(value); }
    void SetSpeed(float value) { Set<&FinalDeviceArm::_speed>(value); }
    void SetCollided(bool value) { Set<&FinalDeviceArm::_collided>(value); }
    void SetCollisionCounter(std::int8_t value) { Set<&FinalDeviceArm::_collisionCounter>(value); }
    void SetForcedAngleChange(std::int8_t value) { Set<&FinalDeviceArm::_forcedAngleChange>(value); }
    void SetCollisionEffectTime(float value) { Set<&FinalDeviceArm::_collisionEffectTime>(value); }
};

// Final device.
class FinalDevice final : public Rooms::RecordOf<FinalDevice> {
private:
    friend Rooms::RecordOf<FinalDevice>;
    // Lists the arms as triangle, square, pentagon, circle, the same order as the four-angle lists
    // of finalDevice in the puzzle file. They are named fields, not an array, so code that works
    // by index has to map 0 to triangle and 3 to circle itself.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"solvedStage1", &FinalDevice::_solvedStage1, &FinalDevice::solvedStage1Change},
            Rooms::Field{"solvedStage2", &FinalDevice::_solvedStage2, &FinalDevice::solvedStage2Change},
            Rooms::Field{"holding1", &FinalDevice::_holding1, &FinalDevice::holding1Change},
            Rooms::Field{"holding2", &FinalDevice::_holding2, &FinalDevice::holding2Change},
            Rooms::Field{"triangle", &FinalDevice::_triangle, &FinalDevice::triangleChange},
            Rooms::Field{"square", &FinalDevice::_square, &FinalDevice::squareChange},
            Rooms::Field{"pentagon", &FinalDevice::_pentagon, &FinalDevice::pentagonChange},
            Rooms::Field{"circle", &FinalDevice::_circle, &FinalDevice::circleChange},
        };
    }

    // Two independent flags: nothing in this class makes stage 1 come before stage 2.
    bool _solvedStage1 = false;
    bool _solvedStage2 = false;
    bool _holding1 = false;
    bool _holding2 = false;
    Rooms::Ref<FinalDeviceArm> _triangle;
    Rooms::Ref<FinalDeviceArm> _square;
    Rooms::Ref<FinalDeviceArm> _pentagon;
    Rooms::Ref<FinalDeviceArm> _circle;

public:
    [[nodiscard]] bool solvedStage1() const noexcept { return Get<&FinalDevice::_solvedStage1>(); }
    [[nodiscard]] bool solvedStage2() const noexcept { return Get<&FinalDevice::_solvedStage2>(); }
    [[nodiscard]] bool holding1() const noexcept { return Get<&FinalDevice::_holding1>(); }
    [[nodiscard]] bool holding2() const noexcept { return Get<&FinalDevice::_holding2>(); }
    // The arm comes back mutable even from a const device, so its setters can be called on the
    // result, as in device.triangle().SetSpeed(0.0f).
    [[nodiscard]] FinalDeviceArm& triangle() const noexcept { return Child<&FinalDevice::_triangle>(); }
    [[nodiscard]] FinalDeviceArm& square() const noexcept { return Child<&FinalDevice::_square>(); }
    [[nodiscard]] FinalDeviceArm& pentagon() const noexcept { return Child<&FinalDevice::_pentagon>(); }
    [[nodiscard]] FinalDeviceArm& circle() const noexcept { return Child<&FinalDevice::_circle>(); }

    Rooms::UnsubscribeAction OnSolvedStage1Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&FinalDevice::_solvedStage1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSolvedStage2Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&FinalDevice::_solvedStage2>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnHolding1Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&FinalDevice::_holding1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnHolding2Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&FinalDevice::_holding2>(std::move(handler), immediate);
    }
    // Follows the slot, and the handler gets a pointer to the arm. For the arm's angle or speed,
    // subscribe on the arm itself with OnTiltAngleChange or OnSpeedChange; an arm put in later
    // needs subscriptions of its own.
    Rooms::UnsubscribeAction OnTriangleChange(Rooms::ChangeHandler<FinalDeviceArm*> handler, bool immediate = true) {
        return Subscribe<&FinalDevice::_triangle>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSquareChange(Rooms::ChangeHandler<FinalDeviceArm*> handler, bool immediate = true) {
        return Subscribe<&FinalDevice::_square>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPentagonChange(Rooms::ChangeHandler<FinalDeviceArm*> handler, bool immediate = true) {
        return Subscribe<&FinalDevice::_pentagon>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCircleChange(Rooms::ChangeHandler<FinalDeviceArm*> handler, bool immediate = true) {
        return Subscribe<&FinalDevice::_circle>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<bool> solvedStage1Change;
    Rooms::FieldEvent<bool> solvedStage2Change;
    Rooms::FieldEvent<bool> holding1Change;
    Rooms::FieldEvent<bool> holding2Change;
    Rooms::FieldEvent<FinalDeviceArm*> triangleChange;
    Rooms::FieldEvent<FinalDeviceArm*> squareChange;
    Rooms::FieldEvent<FinalDeviceArm*> pentagonChange;
    Rooms::FieldEvent<FinalDeviceArm*> circleChange;

    // Server side only: a client's tree changes through patches alone.
    void SetSolvedStage1(bool value) { Set<&FinalDevice::_solvedStage1>(value); }
    void SetSolvedStage2(bool value) { Set<&FinalDevice::_solvedStage2>(value); }
    void SetHolding1(bool value) { Set<&FinalDevice::_holding1>(value); }
    void SetHolding2(bool value) { Set<&FinalDevice::_holding2>(value); }
    // Takes the arm over. Fill it in before the call, or later through triangle(); the unique_ptr
    // passed in is empty afterwards.
    void SetTriangle(std::unique_ptr<FinalDeviceArm> value) { SetChild<&FinalDevice::_triangle>(std::move(value)); }
    void SetSquare(std::unique_ptr<FinalDeviceArm> value) { SetChild<&FinalDevice::_square>(std::move(value)); }
    void SetPentagon(std::unique_ptr<FinalDeviceArm> value) { SetChild<&FinalDevice::_pentagon>(std::move(value)); }
    void SetCircle(std::unique_ptr<FinalDeviceArm> value) { SetChild<&FinalDevice::_circle>(std::move(value)); }
};

// One brick of the sliding board, at the index equal to its `id`.
class Brick final : public Rooms::RecordOf<Brick> {
private:
    friend Rooms::RecordOf<Brick>;
    // Length, orientation and the start cell match what slider.bricks supplies in the puzzle file,
    // while the id stands for the brick's place in that list.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"id", &Brick::_id, &Brick::idChange},
            Rooms::Field{"length", &Brick::_length, &Brick::lengthChange},
            Rooms::Field{"orientation", &Brick::_orientation, &Brick::orientationChange},
            Rooms::Field{"startRow", &Brick::_startRow, &Brick::startRowChange},
            Rooms::Field{"startColumn", &Brick::_startColumn, &Brick::startColumnChange},
            Rooms::Field{"cantMoveCounter", &Brick::_cantMoveCounter, &Brick::cantMoveCounterChange},
        };
    }

    // Ids count from 0, so eight signed bits leave room for 128 bricks, 0 to 127. The default 0 is
    // also a valid id, so an id not yet set looks like the first brick's.
    std::int8_t _id = 0;
    std::int8_t _length = 0;
    Rooms::Text _orientation;
    std::int8_t _startRow = 0;
    std::int8_t _startColumn = 0;
    std::int8_t _cantMoveCounter = 0;

public:
    [[nodiscard]] std::int8_t id() const noexcept { return Get<&Brick::_id>(); }
    [[nodiscard]] std::int8_t length() const noexcept { return Get<&Brick::_length>(); }
    [[nodiscard]] const Rooms::Text& orientation() const noexcept { return Get<&Brick::_orientation>(); }
    [[nodiscard]] std::int8_t startRow() const noexcept { return Get<&Brick::_startRow>(); }
    [[nodiscard]] std::int8_t startColumn() const noexcept { return Get<&Brick::_startColumn>(); }
    [[nodiscard]] std::int8_t cantMoveCounter() const noexcept { return Get<&Brick::_cantMoveCounter>(); }

    Rooms::UnsubscribeAction OnIdChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&Brick::_id>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnLengthChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&Brick::_length>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnOrientationChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&Brick::_orientation>(std::move(handler), immediate);
    }
    // Row and column change through two events. A handler for the row can run while the column
    // still has its old value, so do not treat one event as a full move.
    Rooms::UnsubscribeAction OnStartRowChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&Brick::_startRow>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnStartColumnChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&Brick::_startColumn>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCantMoveCounterChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&Brick::_cantMoveCounter>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<std::int8_t> idChange;
    Rooms::FieldEvent<std::int8_t> lengthChange;
    Rooms::FieldEvent<Rooms::Text> orientationChange;
    Rooms::FieldEvent<std::int8_t> startRowChange;
    Rooms::FieldEvent<std::int8_t> startColumnChange;
    Rooms::FieldEvent<std::int8_t> cantMoveCounterChange;

    // Server side only: a client's tree changes through patches alone.
    void SetId(std::int8_t value) { Set<&Brick::_id>(value); }
    void SetLength(std::int8_t value) { Set<&Brick::_length>(value); }
    void SetOrientation(Rooms::Text value) { Set<&Brick::_orientation>(std::move(value)); }
    void SetStartRow(std::int8_t value) { Set<&Brick::_startRow>(value); }
    void SetStartColumn(std::int8_t value) { Set<&Brick::_startColumn>(value); }
    void SetCantMoveCounter(std::int8_t value) { Set<&Brick::_cantMoveCounter>(value); }
};

// The sliding-brick board.
class Grid final : public Rooms::RecordOf<Grid> {
private:
    friend Rooms::RecordOf<Grid>;
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"bricks", &Grid::_bricks, &Grid::bricksChange},
            Rooms::Field{"width", &Grid::_width, &Grid::widthChange},
            Rooms::Field{"height", &Grid::_height, &Grid::heightChange},
            Rooms::Field{"solved", &Grid::_solved, &Grid::solvedChange},
        };
    }

    // The position in the list is the brick's id, so bricks have to be added in id order, and
    // removing one from the middle would put those after it at the wrong index.
    Rooms::ArrayOf<Brick> _bricks;
    std::int8_t _width = 0;
    std::int8_t _height = 0;
    bool _solved = false;

public:
    [[nodiscard]] Rooms::ArrayOf<Brick>& bricks() const noexcept { return Child<&Grid::_bricks>(); }
    [[nodiscard]] std::int8_t width() const noexcept { return Get<&Grid::_width>(); }
    [[nodiscard]] std::int8_t height() const noexcept { return Get<&Grid::_height>(); }
    [[nodiscard]] bool solved() const noexcept { return Get<&Grid::_solved>(); }

    // This is about the list. A brick that moves is followed on the brick itself, through
    // OnStartRowChange and OnStartColumnChange.
    Rooms::UnsubscribeAction OnBricksChange(Rooms::ChangeHandler<Rooms::ArrayOf<Brick>*> handler, bool immediate = true) {
        return Subscribe<&Grid::_bricks>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnWidthChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&Grid::_width>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnHeightChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&Grid::_height>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSolvedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&Grid::_solved>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<Rooms::ArrayOf<Brick>*> bricksChange;
    Rooms::FieldEvent<std::int8_t> widthChange;
    Rooms::FieldEvent<std::int8_t> heightChange;
    Rooms::FieldEvent<bool> solvedChange;

    // Server side only: a client's tree changes through patches alone.
    void SetWidth(std::int8_t value) { Set<&Grid::_width>(value); }
    void SetHeight(std::int8_t value) { Set<&Grid::_height>(value); }
    // The board's solved flag sits here on the grid, not on the Slider around it.
    void SetSolved(bool value) { Set<&Grid::_solved>(value); }
};

// Sliding-brick board.
class Slider final : public Rooms::RecordOf<Slider> {
private:
    friend Rooms::RecordOf<Slider>;
    // One row, yet still a tuple, so the base can walk this record the same way as the larger
    // ones.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"grid", &Slider::_grid, &Slider::gridChange},
        };
    }

    Rooms::Ref<Grid> _grid;

public:
    // Needs a grid to be in place, because the reference has no empty state to test for. The chain
    // grid().bricks() then leads to the bricks.
    [[nodiscard]] Grid& grid() const noexcept { return Child<&Slider::_grid>(); }

    // Subscriptions made on an earlier grid belong to that grid, so a handler given here is the
    // place to subscribe again on the new one.
    Rooms::UnsubscribeAction OnGridChange(Rooms::ChangeHandler<Grid*> handler, bool immediate = true) {
        return Subscribe<&Slider::_grid>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<Grid*> gridChange;

    // Server side only: a client's tree changes through patches alone.
    void SetGrid(std::unique_ptr<Grid> value) { SetChild<&Slider::_grid>(std::move(value)); }
};

} // namespace Brindlecove::Schema

// Tells includers not to instantiate these bases themselves, because level1_boards.cpp does it
// once. The list must match the one there: a record declared here but not instantiated there ends
// in undefined symbols at link time. Member templates such as Get and Subscribe are not covered
// and are still instantiated where they are used.
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::CatMouseArrow>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::CatMouseCursor>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::CatMouse>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::UVLight>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::FinalDeviceArm>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::FinalDevice>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Brick>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Grid>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Slider>;
