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
    friend Rooms::RecordOf<CatMouseArrow>;
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"tileIndex", &CatMouseArrow::_tileIndex, &CatMouseArrow::tileIndexChange},
        };
    }

    Rooms::Text _tileIndex;

public:
    [[nodiscard]] const Rooms::Text& tileIndex() const noexcept { return Get<0>(); }

    Rooms::UnsubscribeAction OnTileIndexChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<0>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<Rooms::Text> tileIndexChange;

    // Server side only: a client's tree changes through patches alone.
    void SetTileIndex(Rooms::Text value) { Set<0>(std::move(value)); }
};

// A player's cursor; `tileIndex` is decimal text.
class CatMouseCursor final : public Rooms::RecordOf<CatMouseCursor> {
private:
    friend Rooms::RecordOf<CatMouseCursor>;
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"tileIndex", &CatMouseCursor::_tileIndex, &CatMouseCursor::tileIndexChange},
        };
    }

    Rooms::Text _tileIndex;

public:
    [[nodiscard]] const Rooms::Text& tileIndex() const noexcept { return Get<0>(); }

    Rooms::UnsubscribeAction OnTileIndexChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<0>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<Rooms::Text> tileIndexChange;

    // Server side only: a client's tree changes through patches alone.
    void SetTileIndex(Rooms::Text value) { Set<0>(std::move(value)); }
};

// Cat-and-mouse board game.
class CatMouse final : public Rooms::RecordOf<CatMouse> {
private:
    friend Rooms::RecordOf<CatMouse>;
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
    Rooms::ArrayOf<CatMouseArrow> _arrows;
    Rooms::Ref<CatMouseCursor> _cursor1;
    Rooms::Ref<CatMouseCursor> _cursor2;

public:
    [[nodiscard]] bool solved() const noexcept { return Get<0>(); }
    [[nodiscard]] std::int8_t level() const noexcept { return Get<1>(); }
    [[nodiscard]] bool levelStarted() const noexcept { return Get<2>(); }
    [[nodiscard]] Rooms::ArrayOf<CatMouseArrow>& arrows() const noexcept { return Child<3>(); }
    [[nodiscard]] CatMouseCursor& cursor1() const noexcept { return Child<4>(); }
    [[nodiscard]] CatMouseCursor& cursor2() const noexcept { return Child<5>(); }

    Rooms::UnsubscribeAction OnSolvedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<0>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnLevelChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnLevelStartedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<2>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnArrowsChange(Rooms::ChangeHandler<Rooms::ArrayOf<CatMouseArrow>*> handler, bool immediate = true) {
        return Subscribe<3>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCursor1Change(Rooms::ChangeHandler<CatMouseCursor*> handler, bool immediate = true) {
        return Subscribe<4>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCursor2Change(Rooms::ChangeHandler<CatMouseCursor*> handler, bool immediate = true) {
        return Subscribe<5>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<bool> solvedChange;
    Rooms::FieldEvent<std::int8_t> levelChange;
    Rooms::FieldEvent<bool> levelStartedChange;
    Rooms::FieldEvent<Rooms::ArrayOf<CatMouseArrow>*> arrowsChange;
    Rooms::FieldEvent<CatMouseCursor*> cursor1Change;
    Rooms::FieldEvent<CatMouseCursor*> cursor2Change;

    // Server side only: a client's tree changes through patches alone.
    void SetSolved(bool value) { Set<0>(value); }
    void SetLevel(std::int8_t value) { Set<1>(value); }
    void SetLevelStarted(bool value) { Set<2>(value); }
    void SetCursor1(std::unique_ptr<CatMouseCursor> value) { SetChild<4>(std::move(value)); }
    void SetCursor2(std::unique_ptr<CatMouseCursor> value) { SetChild<5>(std::move(value)); }
};

// Light puzzle.
class UVLight final : public Rooms::RecordOf<UVLight> {
private:
    friend Rooms::RecordOf<UVLight>;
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
    [[nodiscard]] bool solved() const noexcept { return Get<0>(); }
    [[nodiscard]] bool holding1() const noexcept { return Get<1>(); }
    [[nodiscard]] bool holding2() const noexcept { return Get<2>(); }

    Rooms::UnsubscribeAction OnSolvedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<0>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnHolding1Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnHolding2Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<2>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<bool> solvedChange;
    Rooms::FieldEvent<bool> holding1Change;
    Rooms::FieldEvent<bool> holding2Change;

    // Server side only: a client's tree changes through patches alone.
    void SetSolved(bool value) { Set<0>(value); }
    void SetHolding1(bool value) { Set<1>(value); }
    void SetHolding2(bool value) { Set<2>(value); }
};

// One arm of the final device.
class FinalDeviceArm final : public Rooms::RecordOf<FinalDeviceArm> {
private:
    friend Rooms::RecordOf<FinalDeviceArm>;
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

    float _tiltAngle = 0.0f;
    float _speed = 0.0f;
    bool _collided = false;
    std::int8_t _collisionCounter = 0;
    std::int8_t _forcedAngleChange = 0;
    float _collisionEffectTime = 0.0f;

public:
    [[nodiscard]] float tiltAngle() const noexcept { return Get<0>(); }
    [[nodiscard]] float speed() const noexcept { return Get<1>(); }
    [[nodiscard]] bool collided() const noexcept { return Get<2>(); }
    [[nodiscard]] std::int8_t collisionCounter() const noexcept { return Get<3>(); }
    [[nodiscard]] std::int8_t forcedAngleChange() const noexcept { return Get<4>(); }
    [[nodiscard]] float collisionEffectTime() const noexcept { return Get<5>(); }

    Rooms::UnsubscribeAction OnTiltAngleChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<0>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSpeedChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCollidedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<2>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCollisionCounterChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<3>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnForcedAngleChangeChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<4>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCollisionEffectTimeChange(Rooms::ChangeHandler<float> handler, bool immediate = true) {
        return Subscribe<5>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<float> tiltAngleChange;
    Rooms::FieldEvent<float> speedChange;
    Rooms::FieldEvent<bool> collidedChange;
    Rooms::FieldEvent<std::int8_t> collisionCounterChange;
    Rooms::FieldEvent<std::int8_t> forcedAngleChangeChange;
    Rooms::FieldEvent<float> collisionEffectTimeChange;

    // Server side only: a client's tree changes through patches alone.
    void SetTiltAngle(float value) { Set<0>(value); }
    void SetSpeed(float value) { Set<1>(value); }
    void SetCollided(bool value) { Set<2>(value); }
    void SetCollisionCounter(std::int8_t value) { Set<3>(value); }
    void SetForcedAngleChange(std::int8_t value) { Set<4>(value); }
    void SetCollisionEffectTime(float value) { Set<5>(value); }
};

// Final device.
class FinalDevice final : public Rooms::RecordOf<FinalDevice> {
private:
    friend Rooms::RecordOf<FinalDevice>;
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

    bool _solvedStage1 = false;
    bool _solvedStage2 = false;
    bool _holding1 = false;
    bool _holding2 = false;
    Rooms::Ref<FinalDeviceArm> _triangle;
    Rooms::Ref<FinalDeviceArm> _square;
    Rooms::Ref<FinalDeviceArm> _pentagon;
    Rooms::Ref<FinalDeviceArm> _circle;

public:
    [[nodiscard]] bool solvedStage1() const noexcept { return Get<0>(); }
    [[nodiscard]] bool solvedStage2() const noexcept { return Get<1>(); }
    [[nodiscard]] bool holding1() const noexcept { return Get<2>(); }
    [[nodiscard]] bool holding2() const noexcept { return Get<3>(); }
    [[nodiscard]] FinalDeviceArm& triangle() const noexcept { return Child<4>(); }
    [[nodiscard]] FinalDeviceArm& square() const noexcept { return Child<5>(); }
    [[nodiscard]] FinalDeviceArm& pentagon() const noexcept { return Child<6>(); }
    [[nodiscard]] FinalDeviceArm& circle() const noexcept { return Child<7>(); }

    Rooms::UnsubscribeAction OnSolvedStage1Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<0>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSolvedStage2Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnHolding1Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<2>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnHolding2Change(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<3>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnTriangleChange(Rooms::ChangeHandler<FinalDeviceArm*> handler, bool immediate = true) {
        return Subscribe<4>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSquareChange(Rooms::ChangeHandler<FinalDeviceArm*> handler, bool immediate = true) {
        return Subscribe<5>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPentagonChange(Rooms::ChangeHandler<FinalDeviceArm*> handler, bool immediate = true) {
        return Subscribe<6>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCircleChange(Rooms::ChangeHandler<FinalDeviceArm*> handler, bool immediate = true) {
        return Subscribe<7>(std::move(handler), immediate);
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
    void SetSolvedStage1(bool value) { Set<0>(value); }
    void SetSolvedStage2(bool value) { Set<1>(value); }
    void SetHolding1(bool value) { Set<2>(value); }
    void SetHolding2(bool value) { Set<3>(value); }
    void SetTriangle(std::unique_ptr<FinalDeviceArm> value) { SetChild<4>(std::move(value)); }
    void SetSquare(std::unique_ptr<FinalDeviceArm> value) { SetChild<5>(std::move(value)); }
    void SetPentagon(std::unique_ptr<FinalDeviceArm> value) { SetChild<6>(std::move(value)); }
    void SetCircle(std::unique_ptr<FinalDeviceArm> value) { SetChild<7>(std::move(value)); }
};

// One brick of the sliding board, at the index equal to its `id`.
class Brick final : public Rooms::RecordOf<Brick> {
private:
    friend Rooms::RecordOf<Brick>;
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

    std::int8_t _id = 0;
    std::int8_t _length = 0;
    Rooms::Text _orientation;
    std::int8_t _startRow = 0;
    std::int8_t _startColumn = 0;
    std::int8_t _cantMoveCounter = 0;

public:
    [[nodiscard]] std::int8_t id() const noexcept { return Get<0>(); }
    [[nodiscard]] std::int8_t length() const noexcept { return Get<1>(); }
    [[nodiscard]] const Rooms::Text& orientation() const noexcept { return Get<2>(); }
    [[nodiscard]] std::int8_t startRow() const noexcept { return Get<3>(); }
    [[nodiscard]] std::int8_t startColumn() const noexcept { return Get<4>(); }
    [[nodiscard]] std::int8_t cantMoveCounter() const noexcept { return Get<5>(); }

    Rooms::UnsubscribeAction OnIdChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<0>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnLengthChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnOrientationChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<2>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnStartRowChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<3>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnStartColumnChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<4>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnCantMoveCounterChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<5>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<std::int8_t> idChange;
    Rooms::FieldEvent<std::int8_t> lengthChange;
    Rooms::FieldEvent<Rooms::Text> orientationChange;
    Rooms::FieldEvent<std::int8_t> startRowChange;
    Rooms::FieldEvent<std::int8_t> startColumnChange;
    Rooms::FieldEvent<std::int8_t> cantMoveCounterChange;

    // Server side only: a client's tree changes through patches alone.
    void SetId(std::int8_t value) { Set<0>(value); }
    void SetLength(std::int8_t value) { Set<1>(value); }
    void SetOrientation(Rooms::Text value) { Set<2>(std::move(value)); }
    void SetStartRow(std::int8_t value) { Set<3>(value); }
    void SetStartColumn(std::int8_t value) { Set<4>(value); }
    void SetCantMoveCounter(std::int8_t value) { Set<5>(value); }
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

    Rooms::ArrayOf<Brick> _bricks;
    std::int8_t _width = 0;
    std::int8_t _height = 0;
    bool _solved = false;

public:
    [[nodiscard]] Rooms::ArrayOf<Brick>& bricks() const noexcept { return Child<0>(); }
    [[nodiscard]] std::int8_t width() const noexcept { return Get<1>(); }
    [[nodiscard]] std::int8_t height() const noexcept { return Get<2>(); }
    [[nodiscard]] bool solved() const noexcept { return Get<3>(); }

    Rooms::UnsubscribeAction OnBricksChange(Rooms::ChangeHandler<Rooms::ArrayOf<Brick>*> handler, bool immediate = true) {
        return Subscribe<0>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnWidthChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnHeightChange(Rooms::ChangeHandler<std::int8_t> handler, bool immediate = true) {
        return Subscribe<2>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSolvedChange(Rooms::ChangeHandler<bool> handler, bool immediate = true) {
        return Subscribe<3>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<Rooms::ArrayOf<Brick>*> bricksChange;
    Rooms::FieldEvent<std::int8_t> widthChange;
    Rooms::FieldEvent<std::int8_t> heightChange;
    Rooms::FieldEvent<bool> solvedChange;

    // Server side only: a client's tree changes through patches alone.
    void SetWidth(std::int8_t value) { Set<1>(value); }
    void SetHeight(std::int8_t value) { Set<2>(value); }
    void SetSolved(bool value) { Set<3>(value); }
};

// Sliding-brick board.
class Slider final : public Rooms::RecordOf<Slider> {
private:
    friend Rooms::RecordOf<Slider>;
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"grid", &Slider::_grid, &Slider::gridChange},
        };
    }

    Rooms::Ref<Grid> _grid;

public:
    [[nodiscard]] Grid& grid() const noexcept { return Child<0>(); }

    Rooms::UnsubscribeAction OnGridChange(Rooms::ChangeHandler<Grid*> handler, bool immediate = true) {
        return Subscribe<0>(std::move(handler), immediate);
    }

    Rooms::FieldEvent<Grid*> gridChange;

    // Server side only: a client's tree changes through patches alone.
    void SetGrid(std::unique_ptr<Grid> value) { SetChild<0>(std::move(value)); }
};

} // namespace Brindlecove::Schema

extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::CatMouseArrow>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::CatMouseCursor>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::CatMouse>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::UVLight>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::FinalDeviceArm>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::FinalDevice>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Brick>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Grid>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Slider>;
