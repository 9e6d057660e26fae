// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/records/sync_tree.hpp"
#include "schema/game_world.hpp"
#include "schema/level1_boards.hpp"
#include "schema/level1_devices.hpp"

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>

namespace Brindlecove::Schema {

// The shared state of the first level's puzzles, one child per puzzle.
class Level1 final : public Rooms::RecordOf<Level1> {
private:
    // Fields() is private, and the inherited ForEachField that walks it belongs to
    // RecordOf<Level1>, not to this class. Without this grant the base could not read the tuple.
    friend Rooms::RecordOf<Level1>;
    // Ties each field's name to its storage and its change event. No entry carries a number, so
    // the number that ForEachField hands out rests on the place in this tuple: walkieTalkie comes
    // first, slider last. A decoder finds fields by number, so moving or inserting an entry
    // renumbers those after it, and both ends of the connection must then change together.
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"walkieTalkie", &Level1::_walkieTalkie, &Level1::walkieTalkieChange},
            Rooms::Field{"doorKnock", &Level1::_doorKnock, &Level1::doorKnockChange},
            Rooms::Field{"magnetCrane", &Level1::_magnetCrane, &Level1::magnetCraneChange},
            Rooms::Field{"magnetMaze", &Level1::_magnetMaze, &Level1::magnetMazeChange},
            Rooms::Field{"waterValve", &Level1::_waterValve, &Level1::waterValveChange},
            Rooms::Field{"waterPhysics", &Level1::_waterPhysics, &Level1::waterPhysicsChange},
            Rooms::Field{"pipesAndValves", &Level1::_pipesAndValves, &Level1::pipesAndValvesChange},
            Rooms::Field{"catMouse", &Level1::_catMouse, &Level1::catMouseChange},
            Rooms::Field{"uvLight", &Level1::_uvLight, &Level1::uvLightChange},
            Rooms::Field{"finalDevice", &Level1::_finalDevice, &Level1::finalDeviceChange},
            Rooms::Field{"slider", &Level1::_slider, &Level1::sliderChange},
        };
    }

    // A Ref field is a fixed child: the catalog's Walk gives it this record's id plus the field's
    // refOffset, and no `put` is involved. With this record at path "level1", the child's path
    // becomes "level1" + "." + "walkieTalkie", so "level1.walkieTalkie".
    Rooms::Ref<WalkieTalkie> _walkieTalkie;
    Rooms::Ref<DoorKnock> _doorKnock;
    Rooms::Ref<MagnetCrane> _magnetCrane;
    Rooms::Ref<MagnetMaze> _magnetMaze;
    Rooms::Ref<WaterValve> _waterValve;
    Rooms::Ref<WaterPhysics> _waterPhysics;
    Rooms::Ref<PipesAndValves> _pipesAndValves;
    Rooms::Ref<CatMouse> _catMouse;
    Rooms::Ref<UVLight> _uvLight;
    Rooms::Ref<FinalDevice> _finalDevice;
    Rooms::Ref<Slider> _slider;

public:
    // The getters are const but return a mutable child, so a const Level1 protects none of the
    // puzzles below it. They return a reference while the change handlers take a pointer, so code
    // shared by both has to convert.
    [[nodiscard]] WalkieTalkie& walkieTalkie() const noexcept { return Child<&Level1::_walkieTalkie>(); }
    [[nodiscard]] DoorKnock& doorKnock() const noexcept { return Child<&Level1::_doorKnock>(); }
    [[nodiscard]] MagnetCrane& magnetCrane() const noexcept { return Child<&Level1::_magnetCrane>(); }
    [[nodiscard]] MagnetMaze& magnetMaze() const noexcept { return Child<&Level1::_magnetMaze>(); }
    [[nodiscard]] WaterValve& waterValve() const noexcept { return Child<&Level1::_waterValve>(); }
    [[nodiscard]] WaterPhysics& waterPhysics() const noexcept { return Child<&Level1::_waterPhysics>(); }
    [[nodiscard]] PipesAndValves& pipesAndValves() const noexcept { return Child<&Level1::_pipesAndValves>(); }
    [[nodiscard]] CatMouse& catMouse() const noexcept { return Child<&Level1::_catMouse>(); }
    // The class is spelled UVLight but the field uvLight. The catalog keeps both: "UVLight" as the
    // child's class and "level1.uvLight" as its path.
    [[nodiscard]] UVLight& uvLight() const noexcept { return Child<&Level1::_uvLight>(); }
    [[nodiscard]] FinalDevice& finalDevice() const noexcept { return Child<&Level1::_finalDevice>(); }
    [[nodiscard]] Slider& slider() const noexcept { return Child<&Level1::_slider>(); }

    // The handler is taken by value and moved on, so a caller can hand over a temporary or move
    // its own in. `immediate` is true unless the caller passes false. Keep the returned action, as
    // it is what ends this subscription.
    Rooms::UnsubscribeAction OnWalkieTalkieChange(Rooms::ChangeHandler<WalkieTalkie*> handler, bool immediate = true) {
        return Subscribe<&Level1::_walkieTalkie>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnDoorKnockChange(Rooms::ChangeHandler<DoorKnock*> handler, bool immediate = true) {
        return Subscribe<&Level1::_doorKnock>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnMagnetCraneChange(Rooms::ChangeHandler<MagnetCrane*> handler, bool immediate = true) {
        return Subscribe<&Level1::_magnetCrane>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnMagnetMazeChange(Rooms::ChangeHandler<MagnetMaze*> handler, bool immediate = true) {
        return Subscribe<&Level1::_magnetMaze>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnWaterValveChange(Rooms::ChangeHandler<WaterValve*> handler, bool immediate = true) {
        return Subscribe<&Level1::_waterValve>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnWaterPhysicsChange(Rooms::ChangeHandler<WaterPhysics*> handler, bool immediate = true) {
        return Subscribe<&Level1::_waterPhysics>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnPipesAndValvesChange(Rooms::ChangeHandler<PipesAndValves*> handler, bool immediate = true) {
        return Subscribe<&Level1::_pipesAndValves>(std::move(handler), immediate);
    }
    // The member pointer selects the field, and the handler's type has to fit that field's event,
    // here CatMouse*. This subscription concerns the field that holds the child; the child's own
    // fields have their own events.
    Rooms::UnsubscribeAction OnCatMouseChange(Rooms::ChangeHandler<CatMouse*> handler, bool immediate = true) {
        return Subscribe<&Level1::_catMouse>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnUvLightChange(Rooms::ChangeHandler<UVLight*> handler, bool immediate = true) {
        return Subscribe<&Level1::_uvLight>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnFinalDeviceChange(Rooms::ChangeHandler<FinalDevice*> handler, bool immediate = true) {
        return Subscribe<&Level1::_finalDevice>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnSliderChange(Rooms::ChangeHandler<Slider*> handler, bool immediate = true) {
        return Subscribe<&Level1::_slider>(std::move(handler), immediate);
    }

    // Fields() points at these events by member, so renaming or retyping one means changing its
    // tuple entry and its subscribe method too. The payload is a plain pointer, which gives a
    // handler no ownership of the child.
    Rooms::FieldEvent<WalkieTalkie*> walkieTalkieChange;
    Rooms::FieldEvent<DoorKnock*> doorKnockChange;
    Rooms::FieldEvent<MagnetCrane*> magnetCraneChange;
    Rooms::FieldEvent<MagnetMaze*> magnetMazeChange;
    Rooms::FieldEvent<WaterValve*> waterValveChange;
    Rooms::FieldEvent<WaterPhysics*> waterPhysicsChange;
    Rooms::FieldEvent<PipesAndValves*> pipesAndValvesChange;
    Rooms::FieldEvent<CatMouse*> catMouseChange;
    Rooms::FieldEvent<UVLight*> uvLightChange;
    Rooms::FieldEvent<FinalDevice*> finalDeviceChange;
    Rooms::FieldEvent<Slider*> sliderChange;

    // Server side only: a client's tree changes through patches alone.
    void SetWalkieTalkie(std::unique_ptr<WalkieTalkie> value) { SetChild<&Level1::_walkieTalkie>(std::move(value)); }
    // The child comes in as a unique_ptr, so ownership passes to the tree and the caller's own
    // pointer is empty after the move. Call doorKnock() again afterwards instead of using a
    // reference taken before the swap.
    void SetDoorKnock(std::unique_ptr<DoorKnock> value) { SetChild<&Level1::_doorKnock>(std::move(value)); }
    void SetMagnetCrane(std::unique_ptr<MagnetCrane> value) { SetChild<&Level1::_magnetCrane>(std::move(value)); }
    void SetMagnetMaze(std::unique_ptr<MagnetMaze> value) { SetChild<&Level1::_magnetMaze>(std::move(value)); }
    void SetWaterValve(std::unique_ptr<WaterValve> value) { SetChild<&Level1::_waterValve>(std::move(value)); }
    void SetWaterPhysics(std::unique_ptr<WaterPhysics> value) { SetChild<&Level1::_waterPhysics>(std::move(value)); }
    void SetPipesAndValves(std::unique_ptr<PipesAndValves> value) { SetChild<&Level1::_pipesAndValves>(std::move(value)); }
    void SetCatMouse(std::unique_ptr<CatMouse> value) { SetChild<&Level1::_catMouse>(std::move(value)); }
    // Replaces the whole child record. To change a single value inside the puzzle, go through
    // uvLight() and use that record's own setters.
    void SetUvLight(std::unique_ptr<UVLight> value) { SetChild<&Level1::_uvLight>(std::move(value)); }
    void SetFinalDevice(std::unique_ptr<FinalDevice> value) { SetChild<&Level1::_finalDevice>(std::move(value)); }
    void SetSlider(std::unique_ptr<Slider> value) { SetChild<&Level1::_slider>(std::move(value)); }
};

// Root of the game-room tree, kept by the game server for one pair of players.
class GameState final : public Rooms::RootOf<GameState> {
private:
    // The base is RootOf, yet the friend is RecordOf<GameState>, the same class that is
    // instantiated at the end of the header. Friendship is not inherited, so RootOf itself gets no
    // access to Fields() from this line.
    friend Rooms::RecordOf<GameState>;
    // Mixes three kinds of field: a text, a map and two child records. The catalog starts here
    // with id 0 and an empty path, so these names appear without a prefix: "level", "players",
    // "level1" and "gameWorld".
    static constexpr auto Fields() {
        return std::tuple{
            Rooms::Field{"level", &GameState::_level, &GameState::levelChange},
            Rooms::Field{"players", &GameState::_players, &GameState::playersChange},
            Rooms::Field{"level1", &GameState::_level1, &GameState::level1Change},
            Rooms::Field{"gameWorld", &GameState::_gameWorld, &GameState::gameWorldChange},
        };
    }

    // Must start at the wire default. A full state leaves out scalars that hold it, so any other
    // starting text would never reach a joiner, and Walk throws "GameState.level starts away from
    // its wire default".
    Rooms::Text _level;
    // Entries have no fixed ids: each gets its id from the `put` that creates it. The catalog
    // lists the map as the collection "players" and describes its entries once, under
    // "players[key]".
    Rooms::MapOf<GamePlayer> _players;
    // Fixed children, present in a fresh tree. Their ids are counted from the root's 0, so each
    // equals its refOffset.
    Rooms::Ref<Level1> _level1;
    Rooms::Ref<GameWorld> _gameWorld;

public:
    // Returns a reference, not a copy. Copy the text if the old value is still needed after a
    // later SetLevel or patch.
    [[nodiscard]] const Rooms::Text& level() const noexcept { return Get<&GameState::_level>(); }
    // The map has no setter in this class, so server code adds and removes players through this
    // mutable reference.
    [[nodiscard]] Rooms::MapOf<GamePlayer>& players() const noexcept { return Child<&GameState::_players>(); }
    [[nodiscard]] Level1& level1() const noexcept { return Child<&GameState::_level1>(); }
    [[nodiscard]] GameWorld& gameWorld() const noexcept { return Child<&GameState::_gameWorld>(); }

    // The handler receives a Text, unlike the handlers for the map and the child records, which
    // receive pointers.
    Rooms::UnsubscribeAction OnLevelChange(Rooms::ChangeHandler<Rooms::Text> handler, bool immediate = true) {
        return Subscribe<&GameState::_level>(std::move(handler), immediate);
    }
    // Watches the map field as a whole, with a pointer to the map as payload. The values inside
    // one player are watched through that GamePlayer's own subscribe methods.
    Rooms::UnsubscribeAction OnPlayersChange(Rooms::ChangeHandler<Rooms::MapOf<GamePlayer>*> handler, bool immediate = true) {
        return Subscribe<&GameState::_players>(std::move(handler), immediate);
    }
    // This is about the level1 child record; OnLevelChange above is about the `level` text. The
    // names differ by one digit, but the handler types keep them apart.
    Rooms::UnsubscribeAction OnLevel1Change(Rooms::ChangeHandler<Level1*> handler, bool immediate = true) {
        return Subscribe<&GameState::_level1>(std::move(handler), immediate);
    }
    Rooms::UnsubscribeAction OnGameWorldChange(Rooms::ChangeHandler<GameWorld*> handler, bool immediate = true) {
        return Subscribe<&GameState::_gameWorld>(std::move(handler), immediate);
    }

    // Each payload type matches the handler type of the subscribe method for the same field: a
    // value for the text, a pointer for the map and the records.
    Rooms::FieldEvent<Rooms::Text> levelChange;
    Rooms::FieldEvent<Rooms::MapOf<GamePlayer>*> playersChange;
    Rooms::FieldEvent<Level1*> level1Change;
    Rooms::FieldEvent<GameWorld*> gameWorldChange;

    // Server side only: a client's tree changes through patches alone.
    void SetLevel(Rooms::Text value) { Set<&GameState::_level>(std::move(value)); }
    // Swaps the whole puzzle branch in one step, so the references that callers hold to the
    // puzzles under the former level1() should be fetched again.
    void SetLevel1(std::unique_ptr<Level1> value) { SetChild<&GameState::_level1>(std::move(value)); }
    void SetGameWorld(std::unique_ptr<GameWorld> value) { SetChild<&GameState::_gameWorld>(std::move(value)); }
};

} // namespace Brindlecove::Schema

// These stop every including file from instantiating the bases itself; the matching definitions
// are in schema/game_state.cpp, and a line without its partner there leaves the linker short of
// symbols. They stand at global scope because an explicit instantiation must sit in a namespace
// that encloses the template, which Brindlecove::Schema does not.
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::Level1>;
extern template class Brindlecove::Rooms::RecordOf<Brindlecove::Schema::GameState>;
