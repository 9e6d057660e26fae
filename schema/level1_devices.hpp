// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/records/record_of.hpp"

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>

namespace Brindlecove::Schema {

// Radio numbers puzzle.
class WalkieTalkie final : public Rooms::RecordOf<WalkieTalkie> {
private:
    // Fields() is private, so the base needs friendship to call it on the derived class. The
    // pointers inside the table need nothing more: access is checked where &WalkieTalkie::_solved
    // is written, and that is inside this class.
    friend Rooms::RecordOf<WalkieTalkie>;
    // Each row ties a field name to its storage and to the event for its changes. Get, Set and
    // Subscribe are given only the storage pointer, so this table is what leads from that pointer
    // to the name and the event. number1 and number2 share a type, so crossed event pointers would
    // still compile and would notify the wrong listeners. Keep the row order and put new rows
    // last, because clients already in use decode against it.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"solved", &WalkieTalkie::_solved, &WalkieTalkie::solvedChange},
            Rooms::Field{"number1", &WalkieTalkie::_number1, &WalkieTalkie::number1Change},
            Rooms::Field{"number2", &WalkieTalkie::_number2, &WalkieTalkie::number2Change},
        };
    }

    bool _solved = false;
    // Zero is both the starting value and a number that can be stored, so number1() == 0 does not
    // tell an unset field from a real zero.
    std::int8_t _number1 = 0;
    std::int8_t _number2 = 0;

public:
    // The member pointer is a template argument, so the field is picked at compile time and not by
    // its name at run time. Because of noexcept, an exception leaving Get would end the program.
    [[nodiscard]] bool solved() const noexcept { return Get<&WalkieTalkie::_solved>(); }
    [[nodiscard]] std::int8_t number1() const noexcept { return Get<&WalkieTalkie::_number1>(); }
    [[nodiscard]] std::int8_t number2() const noexcept { return Get<&WalkieTalkie::_number2>(); }

    // The handler is taken by value and moved on, so passing a temporary costs no copy. Keep the
    // returned action if the handler has to be detached later. The immediate flag goes to
    // Subscribe unchanged and is true unless the caller says otherwise.
    Rooms::UnsubscribeAction OnSolvedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&WalkieTalkie::_solved>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnNumber1Change(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&WalkieTalkie::_number1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnNumber2Change(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&WalkieTalkie::_number2>(std::move(handler), immediate);
    }

    // The type argument of an event has to agree with the storage its row names, here bool for
    // _solved. The events are declared after the values, so they are destroyed before them.
    Rooms::FieldEvent<bool> solvedChange;
    Rooms::FieldEvent<std::int8_t> number1Change;
    Rooms::FieldEvent<std::int8_t> number2Change;

    // Server side only: a client's tree changes through patches alone.
    void SetSolved(bool value) { Set<&WalkieTalkie::_solved>(value); }
    // Conversion to int8_t happens at the call, before Set sees the value: an int of 130 arrives
    // as -126. Keep arguments within -128 to 127.
    void SetNumber1(std::int8_t value) { Set<&WalkieTalkie::_number1>(value); }
    void SetNumber2(std::int8_t value) { Set<&WalkieTalkie::_number2>(value); }
};

// Door-knock puzzle.
class DoorKnock final : public Rooms::RecordOf<DoorKnock> {
private:
    friend Rooms::RecordOf<DoorKnock>;
    // No row holds an overall result. A reader who wants to know that the whole puzzle is done
    // combines solved1() and solved2().
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"solved1", &DoorKnock::_solved1, &DoorKnock::solved1Change},
            Rooms::Field{"solved2", &DoorKnock::_solved2, &DoorKnock::solved2Change},
        };
    }

    bool _solved1 = false;
    bool _solved2 = false;

public:
    [[nodiscard]] bool solved1() const noexcept { return Get<&DoorKnock::_solved1>(); }
    [[nodiscard]] bool solved2() const noexcept { return Get<&DoorKnock::_solved2>(); }

    // Covers the first flag alone. A listener for the whole puzzle also needs OnSolved2Change and
    // should read the other flag inside each handler, since either one may turn true first.
    Rooms::UnsubscribeAction OnSolved1Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&DoorKnock::_solved1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSolved2Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&DoorKnock::_solved2>(std::move(handler), immediate);
    }

    // Both events have the same type, so only their rows in Fields() decide which flag each one
    // reports.
    Rooms::FieldEvent<bool> solved1Change;
    Rooms::FieldEvent<bool> solved2Change;

    // Server side only: a client's tree changes through patches alone.
    void SetSolved1(bool value) { Set<&DoorKnock::_solved1>(value); }
    // Leaves _solved1 as it is. No order between the two is enforced, so false for the first and
    // true for the second is a state that readers must expect.
    void SetSolved2(bool value) { Set<&DoorKnock::_solved2>(value); }
};

// Magnet crane.
class MagnetCrane final : public Rooms::RecordOf<MagnetCrane> {
private:
    friend Rooms::RecordOf<MagnetCrane>;
    // axisX and axisY share a type, and so do solved and activated. When a row is edited, check
    // both of its pointers by eye, because the compiler accepts a swap within such a pair.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"solved", &MagnetCrane::_solved, &MagnetCrane::solvedChange},
            Rooms::Field{"axisX", &MagnetCrane::_axisX, &MagnetCrane::axisXChange},
            Rooms::Field{"axisY", &MagnetCrane::_axisY, &MagnetCrane::axisYChange},
            Rooms::Field{"activated", &MagnetCrane::_activated, &MagnetCrane::activatedChange},
            Rooms::Field{"recycledCans", &MagnetCrane::_recycledCans, &MagnetCrane::recycledCansChange},
        };
    }

    bool _solved = false;
    // Nothing here clamps or scales the axes; the setters hand the float on as given. A range, if
    // one is needed, has to be kept by the caller.
    float _axisX = 0.0f;
    float _axisY = 0.0f;
    bool _activated = false;
    // An int8_t total can reach 127. One more than that, converted back to int8_t, becomes -128.
    std::int8_t _recycledCans = 0;

public:
    [[nodiscard]] bool solved() const noexcept { return Get<&MagnetCrane::_solved>(); }
    [[nodiscard]] float axisX() const noexcept { return Get<&MagnetCrane::_axisX>(); }
    [[nodiscard]] float axisY() const noexcept { return Get<&MagnetCrane::_axisY>(); }
    [[nodiscard]] bool activated() const noexcept { return Get<&MagnetCrane::_activated>(); }
    [[nodiscard]] std::int8_t recycledCans() const noexcept { return Get<&MagnetCrane::_recycledCans>(); }

    Rooms::UnsubscribeAction OnSolvedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&MagnetCrane::_solved>(std::move(handler), immediate);
    }
    // Each axis has its own event, so a diagonal move concerns two of them. A handler that needs
    // the full position should read the other axis through its getter.
    Rooms::UnsubscribeAction OnAxisXChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<&MagnetCrane::_axisX>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnAxisYChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<&MagnetCrane::_axisY>(std::move(handler), immediate);
    }
    // Reports the activated flag only. To react to the puzzle being finished, use OnSolvedChange;
    // neither flag is worked out from the other.
    Rooms::UnsubscribeAction OnActivatedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&MagnetCrane::_activated>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnRecycledCansChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&MagnetCrane::_recycledCans>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<bool> solvedChange;
    Rooms::FieldEvent<float> axisXChange;
    Rooms::FieldEvent<float> axisYChange;
    Rooms::FieldEvent<bool> activatedChange;
    Rooms::FieldEvent<std::int8_t> recycledCansChange;

    // Server side only: a client's tree changes through patches alone.
    void SetSolved(bool value) { Set<&MagnetCrane::_solved>(value); }
    void SetAxisX(float value) { Set<&MagnetCrane::_axisX>(value); }
    void SetAxisY(float value) { Set<&MagnetCrane::_axisY>(value); }
    // Touches this flag alone. The axes, the can total and solved keep their values, so switching
    // the crane off does not bring it back to its starting position.
    void SetActivated(bool value) { Set<&MagnetCrane::_activated>(value); }
    // Takes the new total, not an increment. To count one more can, read recycledCans(), add one
    // and pass the sum: from 3, the argument is 4.
    void SetRecycledCans(std::int8_t value) { Set<&MagnetCrane::_recycledCans>(value); }
};

// Magnet maze; `magnetsActivated` holds a `BallMoveDirection`.
class MagnetMaze final : public Rooms::RecordOf<MagnetMaze> {
private:
    friend Rooms::RecordOf<MagnetMaze>;
    // The direction is described to the base as a plain int8_t field, so this table needs no
    // knowledge of the enum.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"solved", &MagnetMaze::_solved, &MagnetMaze::solvedChange},
            Rooms::Field{"magnetsActivated", &MagnetMaze::_magnetsActivated, &MagnetMaze::magnetsActivatedChange},
        };
    }

    bool _solved = false;
    // Starts as whichever BallMoveDirection has the value 0, so that enumerator is what a reader
    // sees before the first change.
    std::int8_t _magnetsActivated = 0;

public:
    [[nodiscard]] bool solved() const noexcept { return Get<&MagnetMaze::_solved>(); }
    // Returns the raw number, and the caller casts it to the enum. A value that matches no
    // enumerator comes through unchanged, so a switch over it needs a default branch.
    [[nodiscard]] std::int8_t magnetsActivated() const noexcept { return Get<&MagnetMaze::_magnetsActivated>(); }

    Rooms::UnsubscribeAction OnSolvedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&MagnetMaze::_solved>(std::move(handler), immediate);
    }
    // The handler receives the same raw int8_t as the getter returns, so it has to do the same
    // cast.
    Rooms::UnsubscribeAction OnMagnetsActivatedChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&MagnetMaze::_magnetsActivated>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<bool> solvedChange;
    Rooms::FieldEvent<std::int8_t> magnetsActivatedChange;

    // Server side only: a client's tree changes through patches alone.
    void SetSolved(bool value) { Set<&MagnetMaze::_solved>(value); }
    // Holds one value at a time: a new direction replaces the previous one and is not combined
    // with it. If the enum is scoped, the argument needs a static_cast, because scoped enums do
    // not convert by themselves.
    void SetMagnetsActivated(std::int8_t value) { Set<&MagnetMaze::_magnetsActivated>(value); }
};

// Valves, pressure gauges and pipe water.
class WaterValve final : public Rooms::RecordOf<WaterValve> {
private:
    friend Rooms::RecordOf<WaterValve>;
    // The rows form four A and B pairs, and both halves of a pair have the same type. A mix-up
    // between A and B therefore compiles and shows only as values or events landing on the wrong
    // side.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"speedA", &WaterValve::_speedA, &WaterValve::speedAChange},
            Rooms::Field{"speedB", &WaterValve::_speedB, &WaterValve::speedBChange},
            Rooms::Field{"pressureA", &WaterValve::_pressureA, &WaterValve::pressureAChange},
            Rooms::Field{"pressureB", &WaterValve::_pressureB, &WaterValve::pressureBChange},
            Rooms::Field{"pipeWaterA", &WaterValve::_pipeWaterA, &WaterValve::pipeWaterAChange},
            Rooms::Field{"pipeWaterB", &WaterValve::_pipeWaterB, &WaterValve::pipeWaterBChange},
            Rooms::Field{"solvedA", &WaterValve::_solvedA, &WaterValve::solvedAChange},
            Rooms::Field{"solvedB", &WaterValve::_solvedB, &WaterValve::solvedBChange},
        };
    }

    // Signed, so a negative speed fits as well; the limits are -128 and 127.
    std::int8_t _speedA = 0;
    std::int8_t _speedB = 0;
    // Pressure keeps fractions, while the speed and pipe water beside it are whole numbers.
    // Copying a pressure into one of those would drop the part after the point.
    float _pressureA = 0.0f;
    float _pressureB = 0.0f;
    std::int8_t _pipeWaterA = 0;
    std::int8_t _pipeWaterB = 0;
    bool _solvedA = false;
    // The two sides are finished independently, and this record has no combined flag. Test
    // solvedA() && solvedB() for the whole device.
    bool _solvedB = false;

public:
    [[nodiscard]] std::int8_t speedA() const noexcept { return Get<&WaterValve::_speedA>(); }
    [[nodiscard]] std::int8_t speedB() const noexcept { return Get<&WaterValve::_speedB>(); }
    // Returns the stored pressure and computes nothing, so it is only as recent as the last
    // SetPressureA or patch, whatever speedA() says by then.
    [[nodiscard]] float pressureA() const noexcept { return Get<&WaterValve::_pressureA>(); }
    [[nodiscard]] float pressureB() const noexcept { return Get<&WaterValve::_pressureB>(); }
    [[nodiscard]] std::int8_t pipeWaterA() const noexcept { return Get<&WaterValve::_pipeWaterA>(); }
    [[nodiscard]] std::int8_t pipeWaterB() const noexcept { return Get<&WaterValve::_pipeWaterB>(); }
    [[nodiscard]] bool solvedA() const noexcept { return Get<&WaterValve::_solvedA>(); }
    [[nodiscard]] bool solvedB() const noexcept { return Get<&WaterValve::_solvedB>(); }

    // Speed, pressure and pipe water have separate events even for one side. A gauge should
    // subscribe to the pressure it shows, not to the speed that may lie behind it.
    Rooms::UnsubscribeAction OnSpeedAChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&WaterValve::_speedA>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSpeedBChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&WaterValve::_speedB>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPressureAChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<&WaterValve::_pressureA>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPressureBChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<&WaterValve::_pressureB>(std::move(handler), immediate);
    }
    // The handler gets the new level of side A only. A display that compares both pipes also needs
    // the B subscription, or must read pipeWaterB() when it is called.
    Rooms::UnsubscribeAction OnPipeWaterAChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&WaterValve::_pipeWaterA>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPipeWaterBChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&WaterValve::_pipeWaterB>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSolvedAChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&WaterValve::_solvedA>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSolvedBChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&WaterValve::_solvedB>(std::move(handler), immediate);
    }

    // Declared in the same order as the storage and the rows, which makes the three lists easy to
    // check against each other when a field is added.
    Rooms::FieldEvent<std::int8_t> speedAChange;
    Rooms::FieldEvent<std::int8_t> speedBChange;
    Rooms::FieldEvent<float> pressureAChange;
    Rooms::FieldEvent<float> pressureBChange;
    Rooms::FieldEvent<std::int8_t> pipeWaterAChange;
    Rooms::FieldEvent<std::int8_t> pipeWaterBChange;
    Rooms::FieldEvent<bool> solvedAChange;
    Rooms::FieldEvent<bool> solvedBChange;

    // Server side only: a client's tree changes through patches alone.
    void SetSpeedA(std::int8_t value) { Set<&WaterValve::_speedA>(value); }
    void SetSpeedB(std::int8_t value) { Set<&WaterValve::_speedB>(value); }
    // Stores what it is given. The pressure is not derived from the speed here, so code that
    // changes speedA must also set the pressure if the two are meant to agree.
    void SetPressureA(float value) { Set<&WaterValve::_pressureA>(value); }
    void SetPressureB(float value) { Set<&WaterValve::_pressureB>(value); }
    // The parameter holds whole numbers: a float of 2.7 would arrive as 2.
    void SetPipeWaterA(std::int8_t value) { Set<&WaterValve::_pipeWaterA>(value); }
    void SetPipeWaterB(std::int8_t value) { Set<&WaterValve::_pipeWaterB>(value); }
    // Sets the flag without looking at speed, pressure or water, so the decision that side A is
    // solved belongs to the caller. It can also be set back to false.
    void SetSolvedA(bool value) { Set<&WaterValve::_solvedA>(value); }
    void SetSolvedB(bool value) { Set<&WaterValve::_solvedB>(value); }
};

// One movable platform, keyed by its `index`.
class WaterPhysicsPlatform final : public Rooms::RecordOf<WaterPhysicsPlatform> {
private:
    friend Rooms::RecordOf<WaterPhysicsPlatform>;
    // The index is a row like the others, so a platform carries its own identity as data and a
    // handler holding only the record can still tell which platform it has.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"index", &WaterPhysicsPlatform::_index, &WaterPhysicsPlatform::indexChange},
            Rooms::Field{"rotation", &WaterPhysicsPlatform::_rotation, &WaterPhysicsPlatform::rotationChange},
            Rooms::Field{"positionX", &WaterPhysicsPlatform::_positionX, &WaterPhysicsPlatform::positionXChange},
            Rooms::Field{"positionY", &WaterPhysicsPlatform::_positionY, &WaterPhysicsPlatform::positionYChange},
        };
    }

    // Relies on the default constructor of Text, so it has no initializer. The floats below need
    // theirs: without = 0.0f they would hold indeterminate values.
    Rooms::Text _index;
    float _rotation = 0.0f;
    float _positionX = 0.0f;
    float _positionY = 0.0f;

public:
    // Returns a reference, not a copy. Code that wants to keep the old text beyond a later
    // SetIndex or patch must copy it first.
    [[nodiscard]] const Rooms::Text& index() const noexcept { return Get<&WaterPhysicsPlatform::_index>(); }
    [[nodiscard]] float rotation() const noexcept { return Get<&WaterPhysicsPlatform::_rotation>(); }
    [[nodiscard]] float positionX() const noexcept { return Get<&WaterPhysicsPlatform::_positionX>(); }
    [[nodiscard]] float positionY() const noexcept { return Get<&WaterPhysicsPlatform::_positionY>(); }

    Rooms::UnsubscribeAction OnIndexChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&WaterPhysicsPlatform::_index>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnRotationChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<&WaterPhysicsPlatform::_rotation>(std::move(handler), immediate);
    }
    // X and Y are reported separately. Reading positionY() inside this handler gives the other
    // half of the position.
    Rooms::UnsubscribeAction OnPositionXChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<&WaterPhysicsPlatform::_positionX>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPositionYChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<&WaterPhysicsPlatform::_positionY>(std::move(handler), immediate);
    }

    // The only event of this record that carries text; the other three carry floats and could be
    // swapped with each other in Fields() without a compile error.
    Rooms::FieldEvent<Rooms::Text> indexChange;
    Rooms::FieldEvent<float> rotationChange;
    Rooms::FieldEvent<float> positionXChange;
    Rooms::FieldEvent<float> positionYChange;

    // Server side only: a client's tree changes through patches alone.
    void SetIndex(Rooms::Text value) { Set<&WaterPhysicsPlatform::_index>(std::move(value)); }
    // A float here, unlike Valve::SetRotation, which takes int8_t: 22.5 is kept by this setter but
    // would be cut to 22 by that one.
    void SetRotation(float value) { Set<&WaterPhysicsPlatform::_rotation>(value); }
    // Moves the platform along one axis. A move along both takes SetPositionY as well, and between
    // the two calls the record holds the new X with the old Y.
    void SetPositionX(float value) { Set<&WaterPhysicsPlatform::_positionX>(value); }
    void SetPositionY(float value) { Set<&WaterPhysicsPlatform::_positionY>(value); }
};

// Water-platform puzzle.
class WaterPhysics final : public Rooms::RecordOf<WaterPhysics> {
private:
    friend Rooms::RecordOf<WaterPhysics>;
    // The last row is a container, while the others are plain values. That is why its event
    // carries a pointer to the map and theirs carry the value itself.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"solvedForPlayerA", &WaterPhysics::_solvedForPlayerA, &WaterPhysics::solvedForPlayerAChange},
            Rooms::Field{"solvedForPlayerB", &WaterPhysics::_solvedForPlayerB, &WaterPhysics::solvedForPlayerBChange},
            Rooms::Field{"passedParticlesA", &WaterPhysics::_passedParticlesA, &WaterPhysics::passedParticlesAChange},
            Rooms::Field{"passedParticlesB", &WaterPhysics::_passedParticlesB, &WaterPhysics::passedParticlesBChange},
            Rooms::Field{"pressureA", &WaterPhysics::_pressureA, &WaterPhysics::pressureAChange},
            Rooms::Field{"pressureB", &WaterPhysics::_pressureB, &WaterPhysics::pressureBChange},
            Rooms::Field{"platforms", &WaterPhysics::_platforms, &WaterPhysics::platformsChange},
        };
    }

    bool _solvedForPlayerA = false;
    bool _solvedForPlayerB = false;
    // A running count has to stay at or below 127 to fit. The two sides count separately, and no
    // total is stored.
    std::int8_t _passedParticlesA = 0;
    std::int8_t _passedParticlesB = 0;
    // Not the same storage as WaterValve::_pressureA, in spite of the matching name. Setting the
    // pressure in one record leaves the other as it was.
    float _pressureA = 0.0f;
    float _pressureB = 0.0f;
    // Held by value, so the map lives exactly as long as this record. It has no setter: entries
    // change, but the map is not exchanged for another one.
    Rooms::MapOf<WaterPhysicsPlatform> _platforms;

public:
    [[nodiscard]] bool solvedForPlayerA() const noexcept { return Get<&WaterPhysics::_solvedForPlayerA>(); }
    [[nodiscard]] bool solvedForPlayerB() const noexcept { return Get<&WaterPhysics::_solvedForPlayerB>(); }
    [[nodiscard]] std::int8_t passedParticlesA() const noexcept { return Get<&WaterPhysics::_passedParticlesA>(); }
    [[nodiscard]] std::int8_t passedParticlesB() const noexcept { return Get<&WaterPhysics::_passedParticlesB>(); }
    [[nodiscard]] float pressureA() const noexcept { return Get<&WaterPhysics::_pressureA>(); }
    [[nodiscard]] float pressureB() const noexcept { return Get<&WaterPhysics::_pressureB>(); }
    // Uses Child where the values use Get. The method is const but returns a mutable reference, so
    // a const WaterPhysics still lets its caller change the platforms. This reference is also the
    // way to add or edit entries.
    [[nodiscard]] Rooms::MapOf<WaterPhysicsPlatform>& platforms() const noexcept { return Child<&WaterPhysics::_platforms>(); }

    Rooms::UnsubscribeAction OnSolvedForPlayerAChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&WaterPhysics::_solvedForPlayerA>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSolvedForPlayerBChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&WaterPhysics::_solvedForPlayerB>(std::move(handler), immediate);
    }
    // The handler gets a count, not a verdict. Whether player A has finished is a separate field
    // with its own event, OnSolvedForPlayerAChange.
    Rooms::UnsubscribeAction OnPassedParticlesAChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&WaterPhysics::_passedParticlesA>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPassedParticlesBChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&WaterPhysics::_passedParticlesB>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPressureAChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<&WaterPhysics::_pressureA>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPressureBChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<&WaterPhysics::_pressureB>(std::move(handler), immediate);
    }
    // The handler receives a pointer to the map, not a copy of it. The record owns the map, so the
    // handler must not delete it or keep the pointer after the record is gone.
    Rooms::UnsubscribeAction OnPlatformsChange(Rooms::ChangeHandler<Rooms::MapOf<WaterPhysicsPlatform>*> handler, bool immediate = true) {
        return Subscribe<&WaterPhysics::_platforms>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<bool> solvedForPlayerAChange;
    Rooms::FieldEvent<bool> solvedForPlayerBChange;
    Rooms::FieldEvent<std::int8_t> passedParticlesAChange;
    Rooms::FieldEvent<std::int8_t> passedParticlesBChange;
    Rooms::FieldEvent<float> pressureAChange;
    Rooms::FieldEvent<float> pressureBChange;
    // The type argument is the pointer type, which has to match the ChangeHandler taken by
    // OnPlatformsChange.
    Rooms::FieldEvent<Rooms::MapOf<WaterPhysicsPlatform>*> platformsChange;

    // Server side only: a client's tree changes through patches alone.
    void SetSolvedForPlayerA(bool value) { Set<&WaterPhysics::_solvedForPlayerA>(value); }
    void SetSolvedForPlayerB(bool value) { Set<&WaterPhysics::_solvedForPlayerB>(value); }
    // Takes the full count, so it can also lower it or set it back to 0. It does not compare the
    // count with a goal or touch the solved flag.
    void SetPassedParticlesA(std::int8_t value) { Set<&WaterPhysics::_passedParticlesA>(value); }
    void SetPassedParticlesB(std::int8_t value) { Set<&WaterPhysics::_passedParticlesB>(value); }
    void SetPressureA(float value) { Set<&WaterPhysics::_pressureA>(value); }
    void SetPressureB(float value) { Set<&WaterPhysics::_pressureB>(value); }
};

// One rotatable valve of the pipes puzzle.
class Valve final : public Rooms::RecordOf<Valve> {
private:
    friend Rooms::RecordOf<Valve>;
    // With a single row the braces still build a one-element tuple, so the base can walk this
    // table just as it walks the longer ones.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"rotation", &Valve::_rotation, &Valve::rotationChange},
        };
    }

    // A small integer, not an angle with fractions. What one unit means is not fixed here, so code
    // that writes it and code that draws it must agree.
    std::int8_t _rotation = 0;

public:
    [[nodiscard]] std::int8_t rotation() const noexcept { return Get<&Valve::_rotation>(); }

    // The handler is given the rotation but no position within the valve array. A listener that
    // serves several valves has to capture which one it was attached to.
    Rooms::UnsubscribeAction OnRotationChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<&Valve::_rotation>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<std::int8_t> rotationChange;

    // Server side only: a client's tree changes through patches alone.
    void SetRotation(std::int8_t value) { Set<&Valve::_rotation>(value); }
};

// Pipes, valves and portals puzzle.
class PipesAndValves final : public Rooms::RecordOf<PipesAndValves> {
private:
    friend Rooms::RecordOf<PipesAndValves>;
    // The three container rows come after the flags. portalsA and portalsB have the same type, as
    // do all five flags, so within each group only the names reveal a wrong pointer.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"solved", &PipesAndValves::_solved, &PipesAndValves::solvedChange},
            Rooms::Field{"reachedGoalA", &PipesAndValves::_reachedGoalA, &PipesAndValves::reachedGoalAChange},
            Rooms::Field{"wrongReachedGoalA", &PipesAndValves::_wrongReachedGoalA, &PipesAndValves::wrongReachedGoalAChange},
            Rooms::Field{"reachedGoalB", &PipesAndValves::_reachedGoalB, &PipesAndValves::reachedGoalBChange},
            Rooms::Field{"wrongReachedGoalB", &PipesAndValves::_wrongReachedGoalB, &PipesAndValves::wrongReachedGoalBChange},
            Rooms::Field{"valves", &PipesAndValves::_valves, &PipesAndValves::valvesChange},
            Rooms::Field{"portalsA", &PipesAndValves::_portalsA, &PipesAndValves::portalsAChange},
            Rooms::Field{"portalsB", &PipesAndValves::_portalsB, &PipesAndValves::portalsBChange},
        };
    }

    // Stored on its own and not computed from the goal flags, so setting both reachedGoal flags
    // leaves solved at false until SetSolved is called.
    bool _solved = false;
    bool _reachedGoalA = false;
    // Independent of _reachedGoalA: all four combinations of the two can be stored, so readers
    // should not take one as the opposite of the other.
    bool _wrongReachedGoalA = false;
    bool _reachedGoalB = false;
    bool _wrongReachedGoalB = false;
    // One valve array serves the whole puzzle, while the portals below are kept per side.
    Rooms::ArrayOf<Valve> _valves;
    Rooms::StringArray _portalsA;
    Rooms::StringArray _portalsB;

public:
    [[nodiscard]] bool solved() const noexcept { return Get<&PipesAndValves::_solved>(); }
    [[nodiscard]] bool reachedGoalA() const noexcept { return Get<&PipesAndValves::_reachedGoalA>(); }
    [[nodiscard]] bool wrongReachedGoalA() const noexcept { return Get<&PipesAndValves::_wrongReachedGoalA>(); }
    [[nodiscard]] bool reachedGoalB() const noexcept { return Get<&PipesAndValves::_reachedGoalB>(); }
    [[nodiscard]] bool wrongReachedGoalB() const noexcept { return Get<&PipesAndValves::_wrongReachedGoalB>(); }
    // The reference is mutable even though the method is const. Valves are added and turned
    // through it, for example by calling SetRotation on an element; there is no SetValves.
    [[nodiscard]] Rooms::ArrayOf<Valve>& valves() const noexcept { return Child<&PipesAndValves::_valves>(); }
    // Gives access to the live list, so edits made through it change this record. Make a copy
    // first if a stable snapshot is needed.
    [[nodiscard]] Rooms::StringArray& portalsA() const noexcept { return Child<&PipesAndValves::_portalsA>(); }
    [[nodiscard]] Rooms::StringArray& portalsB() const noexcept { return Child<&PipesAndValves::_portalsB>(); }

    Rooms::UnsubscribeAction OnSolvedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&PipesAndValves::_solved>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnReachedGoalAChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&PipesAndValves::_reachedGoalA>(std::move(handler), immediate);
    }
    // Separate from the event for the right goal. A display that shows both outcomes for side A
    // needs both subscriptions.
    Rooms::UnsubscribeAction OnWrongReachedGoalAChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&PipesAndValves::_wrongReachedGoalA>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnReachedGoalBChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&PipesAndValves::_reachedGoalB>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnWrongReachedGoalBChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<&PipesAndValves::_wrongReachedGoalB>(std::move(handler), immediate);
    }
    // The pointer leads to the array as a whole. To follow the rotation of a single valve,
    // subscribe on that Valve with OnRotationChange.
    Rooms::UnsubscribeAction OnValvesChange(Rooms::ChangeHandler<Rooms::ArrayOf<Valve>*> handler, bool immediate = true) {
        return Subscribe<&PipesAndValves::_valves>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPortalsAChange(Rooms::ChangeHandler<Rooms::StringArray*> handler, bool immediate = true) {
        return Subscribe<&PipesAndValves::_portalsA>(std::move(handler), immediate);
    }
    // The same handler type as for side A, so one function can serve both lists, but it then has
    // to tell them apart by the pointer it receives.
    Rooms::UnsubscribeAction OnPortalsBChange(Rooms::ChangeHandler<Rooms::StringArray*> handler, bool immediate = true) {
        return Subscribe<&PipesAndValves::_portalsB>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<bool> solvedChange;
    Rooms::FieldEvent<bool> reachedGoalAChange;
    Rooms::FieldEvent<bool> wrongReachedGoalAChange;
    Rooms::FieldEvent<bool> reachedGoalBChange;
    Rooms::FieldEvent<bool> wrongReachedGoalBChange;
    // The three container events carry pointers to members of this record, so those pointers are
    // valid only while the record exists.
    Rooms::FieldEvent<Rooms::ArrayOf<Valve>*> valvesChange;
    Rooms::FieldEvent<Rooms::StringArray*> portalsAChange;
    Rooms::FieldEvent<Rooms::StringArray*> portalsBChange;

    // Server side only: a client's tree changes through patches alone.
    void SetSolved(bool value) { Set<&PipesAndValves::_solved>(value); }
    // Does not clear the wrong-goal flag of the same side. Going from a wrong result to a right
    // one takes two calls, this one with true and SetWrongReachedGoalA with false.
    void SetReachedGoalA(bool value) { Set<&PipesAndValves::_reachedGoalA>(value); }
    void SetWrongReachedGoalA(bool value) { Set<&PipesAndValves::_wrongReachedGoalA>(value); }
    void SetReachedGoalB(bool value) { Set<&PipesAndValves::_reachedGoalB>(value); }
    void SetWrongReachedGoalB(bool value) { Set<&PipesAndValves::_wrongReachedGoalB>(value); }
};

} // namespace Brindlecove::Schema

// Keeps the sources that include this header from compiling the record code again; they link to
// the copy in level1_devices.cpp. These lines stand outside Schema because an explicit
// instantiation must sit in a namespace that encloses the template, and RecordOf belongs to Rooms.
// They follow the classes because the base relies on Fields(), whose auto return type is known
// only after its body.
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::WalkieTalkie>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::DoorKnock>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::MagnetCrane>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::MagnetMaze>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::WaterValve>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::WaterPhysicsPlatform>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::WaterPhysics>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Valve>;
// Instantiating a class does not instantiate its member templates, so Get, Set, Subscribe and
// Child are still generated from their uses in the classes above.
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::PipesAndValves>;
