// SPDX-License-Identifier: MIT
// docs/state-schema.md is printed from this catalog; a decoder that knows
// nothing but the catalog (and the byte rules of docs/state-encoding.md)
// must read the trees' real bytes to the end, every field where it belongs.

#include "schema/docgen/catalog.hpp"
#include "schema/game_state.hpp"
#include "schema/lobby_state.hpp"
#include "schema/sample_state.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Brindlecove::Schema::DocGen {
namespace {

using Rooms::WireType;

// Reads encoded state bytes with the catalog as the only guide and compares the payloads it finds
// with known values. CatalogDecoder splits the stream into Operations, each with a target, a kind
// and the raw payload. It learns the class of new records on the way, so a record must be
// announced by its parent before an operation names its id. PayloadOf and Puts then search the
// list for the tests, which fill a state, encode it and decode the result.
struct Operation {
    std::string target; // "Class.field"
    int kind = 0;
    std::vector<std::uint8_t> payload;
};

// Each operation is a record id, a field byte and a payload. The id gives the class through
// _classOf, the class and field number give a FieldRow, and the row's type tells Payload how many
// bytes to pass over.
class CatalogDecoder {
public:
    // Keeps a reference to `catalog`.
    explicit CatalogDecoder(const Catalog& catalog) : _catalog(catalog) {
        // These ids are known before any bytes arrive. Later ones come from Ref, Map and Array
        // payloads through Place.
        for (const FixedRecord& r : catalog.fixed) _classOf[r.id] = r.className;
    }

    // Every operation of `bytes`; fails the test on anything the catalog does not explain.
    std::vector<Operation> Decode(std::span<const std::uint8_t> bytes) {
        _bytes = bytes;
        _at = 0;
        std::vector<Operation> ops;
        while (_at < _bytes.size()) {
            const std::uint32_t id = Varint();
            const std::uint8_t fieldByte = Take(1).at(0);
            const auto known = _classOf.find(id);
            if (known == _classOf.end()) {
                ADD_FAILURE() << "operation on unknown record " << id;
                return ops;
            }
            const ClassEntry* cls = _catalog.Find(known->second);
            // The low six bits are the field number and the top two the kind: 0x42 is kind 1 on
            // field 2.
            const std::size_t number = fieldByte & 0x3F;
            if (cls == nullptr || number >= cls->fields.size()) {
                ADD_FAILURE() << known->second << " has no field " << number;
                return ops;
            }
            const FieldRow& f = cls->fields[number];
            Operation op{cls->name + "." + f.name, fieldByte >> 6, {}};
            // Payload only moves _at, so the bytes between start and the new position are the
            // payload. Length prefixes are part of it, which is why "Level1" is expected with a
            // leading 0x07.
            const std::size_t start = _at;
            Payload(f, op.kind);
            op.payload.assign(_bytes.begin() + static_cast<std::ptrdiff_t>(start),
                              _bytes.begin() + static_cast<std::ptrdiff_t>(_at));
            ops.push_back(std::move(op));
        }
        return ops;
    }

private:
    std::uint32_t Varint() {
        std::uint32_t value = 0;
        // Seven bits per byte, lowest group first, with the high bit set while more follow: 0x96
        // 0x01 is 22 + 128 = 150. Shifts of 0 to 28 allow five bytes, enough for 32 bits.
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint8_t b = Take(1).at(0);
            value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return value;
        }
        ADD_FAILURE() << "varint too long";
        return value;
    }
    std::vector<std::uint8_t> Take(std::size_t n) {
        if (_at + n > _bytes.size()) {
            ADD_FAILURE() << "ran out of bytes at " << _at;
            // Jumping to the end stops the loop in Decode, and the zeros returned below let
            // callers index the result as usual.
            _at = _bytes.size();
            return std::vector<std::uint8_t>(n, 0);
        }
        std::vector<std::uint8_t> out(_bytes.begin() + static_cast<std::ptrdiff_t>(_at),
                                      _bytes.begin() + static_cast<std::ptrdiff_t>(_at + n));
        _at += n;
        return out;
    }
    // A new record of `className` at `base`, with its ref children after it.
    void Place(const std::string& className, std::uint32_t base) {
        // Recorded before the children are placed. An id that is already known is overwritten with
        // the new class.
        _classOf[base] = className;
        const ClassEntry* cls = _catalog.Find(className);
        ASSERT_NE(cls, nullptr) << className;
        for (const FieldRow& f : cls->fields)
            if (f.type == WireType::Ref) Place(f.childClass, base + f.refOffset);
    }
    // Moves _at past one payload and places the records it announces. A kind that does not suit
    // the field type fails the test and consumes nothing.
    void Payload(const FieldRow& f, int kind) {
        const bool collection = f.type == WireType::Map || f.type == WireType::Array || f.type == WireType::StringArray;
        // Collections take kind 1 (put) or 2 (remove or shorten), while plain values and refs take
        // kind 0.
        if (collection ? kind != 1 && kind != 2 : kind != 0) {
            ADD_FAILURE() << f.name << ": kind " << kind;
            return;
        }
        switch (f.type) {
        case WireType::String: {
            const std::uint32_t n = Varint();
            // The prefix is the length plus one: 7 means six bytes follow, 1 means an empty
            // string, and 0 has nothing after it.
            if (n > 0) (void)Take(n - 1);
            return;
        }
        case WireType::Int8:
        case WireType::Boolean: (void)Take(1); return;
        case WireType::UInt16: (void)Take(2); return;
        case WireType::Float32: (void)Take(4); return;
        case WireType::Ref: Place(f.childClass, Varint()); return;
        case WireType::Map:
            (void)Take(Varint()); // key
            // Map keys have a plain length prefix, without the plus one of string fields. A put
            // adds the new record's id, and a removal ends after the key.
            if (kind == 1) Place(f.childClass, Varint());
            return;
        case WireType::Array:
            (void)Varint(); // index, or the count kept
            if (kind == 1) Place(f.childClass, Varint());
            return;
        case WireType::StringArray:
            (void)Varint();
            if (kind == 1) (void)Take(Varint());
            return;
        }
    }

    const Catalog& _catalog;
    // Kept between calls of Decode, so a later patch can refer to records that an earlier one
    // announced.
    std::map<std::uint32_t, std::string> _classOf;
    // A view of the caller's buffer, set anew by each Decode. Payloads are copied out of it, so
    // the operations outlive the buffer.
    std::span<const std::uint8_t> _bytes;
    std::size_t _at = 0;
};

// Returns the first match, so where several records share a class the earliest operation in the
// stream counts.
std::vector<std::uint8_t> PayloadOf(const std::vector<Operation>& ops, const std::string& target) {
    for (const Operation& op : ops)
        if (op.target == target) return op.payload;
    ADD_FAILURE() << "no operation on " << target;
    return {};
}

// Counts entries put into a collection; removals have kind 2 and are left out.
std::size_t Puts(const std::vector<Operation>& ops, const std::string& target) {
    std::size_t n = 0;
    for (const Operation& op : ops) n += op.target == target && op.kind == 1;
    return n;
}

TEST(StateSchemaCatalog, DecodesTheSampleGameStateFullStateToTheEnd) {
    GameState server;
    FillSampleGameState(server);
    // A named variable, because the decoder still reads the catalog after its constructor returns.
    const Catalog catalog = CatalogOf<GameState>();
    CatalogDecoder decoder(catalog);
    const std::vector<Operation> ops = decoder.Decode(server.EncodeFull());

    // Values from FillSampleGameState, each on a different record.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> expected{
        {"GameState.level", {0x07, 'L', 'e', 'v', 'e', 'l', '1'}},
        {"WalkieTalkie.number1", {0x03}},
        {"WalkieTalkie.number2", {0x07}},
        {"DoorKnock.solved2", {0x01}},
        {"MagnetCrane.axisY", {0x00, 0x00, 0x40, 0x3F}},
        {"WaterPhysics.passedParticlesA", {0x0C}},
        {"CatMouse.level", {0x02}},
        {"CatMouseArrow.tileIndex", {0x03, '1', '4'}},
        {"FinalDeviceArm.collisionCounter", {0x04}},
        {"Grid.width", {0x06}},
        {"PlayerLocation.location1", {0x03}},
        {"PlayerKnock.knockB", {0x09}},
    };
    // The number payloads are little-endian: 00 00 40 3F is 0x3F400000, the float 0.75.
    for (const auto& [target, payload] : expected) EXPECT_EQ(PayloadOf(ops, target), payload) << target;

    EXPECT_EQ(Puts(ops, "GameState.players"), 2u);
    EXPECT_EQ(Puts(ops, "WaterPhysics.platforms"), 3u);
    EXPECT_EQ(Puts(ops, "PipesAndValves.valves"), 4u);
    EXPECT_EQ(Puts(ops, "PipesAndValves.portalsA") + Puts(ops, "PipesAndValves.portalsB"), 3u);
    EXPECT_EQ(Puts(ops, "CatMouse.arrows"), 1u);
    EXPECT_EQ(Puts(ops, "Grid.bricks"), 3u);
}

// A replaced ref child takes new ids for its whole layout; the catalog's
// offsets must place its children where the sender put them.
TEST(StateSchemaCatalog, PlacesAReplacedChildsLayout) {
    GameState server;
    (void)server.EncodeChanges();
    const Catalog catalog = CatalogOf<GameState>();
    CatalogDecoder decoder(catalog);

    server.SetGameWorld(std::make_unique<GameWorld>());
    // The setters follow SetGameWorld so that they change the new world's children. Their
    // operations carry ids from the new layout, which the decoder can know only from the ref's
    // base id plus the offsets.
    server.gameWorld().playerKnock().SetKnockA(1);
    server.gameWorld().playerLocation().SetLocation2(4);
    const std::vector<Operation> ops = decoder.Decode(server.EncodeChanges());
    EXPECT_EQ(PayloadOf(ops, "PlayerKnock.knockA"), (std::vector<std::uint8_t>{0x01}));
    EXPECT_EQ(PayloadOf(ops, "PlayerLocation.location2"), (std::vector<std::uint8_t>{0x04}));
}

TEST(StateSchemaCatalog, DecodesTheLobbyTree) {
    LobbyState server;
    server.allocation().SetPort(7777);
    server.SetStartingLevel("Level1");
    server.players().Emplace("s1").SetReady(true);
    const Catalog catalog = CatalogOf<LobbyState>();
    CatalogDecoder decoder(catalog);
    const std::vector<Operation> ops = decoder.Decode(server.EncodeFull());
    // 7777 is 0x1E61, sent low byte first.
    EXPECT_EQ(PayloadOf(ops, "Allocation.port"), (std::vector<std::uint8_t>{0x61, 0x1E}));
    EXPECT_EQ(PayloadOf(ops, "LobbyPlayer.ready"), (std::vector<std::uint8_t>{0x01}));
    EXPECT_EQ(Puts(ops, "LobbyState.players"), 1u);
}

} // namespace
} // namespace Brindlecove::Schema::DocGen
