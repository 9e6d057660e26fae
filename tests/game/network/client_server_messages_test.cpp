// SPDX-License-Identifier: MIT
// Every client sender against the server: what the sender puts on the wire
// goes through the game server's own table and dispatch on a real state
// with the shipped level data, for both detectives. Every game message is
// also sent through Network::Send as samples built from its member list
// alone, so a message without a named sender or a case here is covered too.
#include "game/network/command.hpp"

#include "game/network/send.hpp"

#include "game/matchmaker/matchmaker_commands.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"

#include "engine/core/game_object.hpp"
#include "game/flow/player/player.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"
#include "schema/lobby_state.hpp"
#include "schema/messages/level_bounds.hpp"
#include "schema/messages/lobby_messages.hpp"
#include "server/core/log.hpp"
#include "server/core/metrics.hpp"
#include "server/game/game_messages.hpp"
#include "server/host/server_host.hpp"
#include "server/protocol/tables.hpp"
#include "server/rules/level1.hpp"
#include "server/rules/walkie_talkie.hpp"
#include "tests/game/support/loopback.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace Brindlecove::Network {
namespace {

namespace M = Schema::Messages;
using ArmSymbol = Brindlecove::Level1::FinalDevice::ArmSymbol;
using BallMoveDirection = Brindlecove::Level1::Magnet::BallMoveDirection;
using Rooms::Payload;
using Server::Rules::PuzzleData;
using TestSupport::ClientHarness;
using TestSupport::LoopbackServer;

// The cases below capture this data by reference and run after the function that built them has
// returned, so it has to outlive them. The messages, the server state and the expected values all
// read it, so a change in the level data moves them together.
const PuzzleData& Data() { return Server::Rules::DefaultPuzzleData(); }

// A case is used in two halves. Capture runs send on the client and records the message; later the
// test delivers that message to a ServerSide, with prepare just before it and expect just after.
// An empty expect is itself a claim: the outcome must then be marked as ignored.
struct SenderCase {
    std::string_view name; // the descriptor it covers
    std::function<void()> send;
    // What the message changed, for a sender who is Ally (ally) or OldDog;
    // empty for a message the room accepts and ignores.
    std::function<void(const Schema::GameState&, bool ally)> expect;
    // What the room must have reached before (the last level, for the game's end).
    std::function<void(Schema::GameState&)> prepare = {};
};

// One case per client sender, in an order where each finds what it needs
// (a platform is added before it moves), for a sender who is Ally (ally) or
// OldDog: each moves only what stands in its own room.
std::vector<SenderCase> EverySender(bool ally = true)
{
    using C = Command;
    const auto& d = Data();
    // Sent as the content of portal slot 1 and looked up in the same slot afterwards, so it is
    // copied into both lambdas of that case.
    const std::string color = d.pipesAndValves.colors.back();
    // Ally's arrows are the first half of the slots.
    const int arrowIndex = ally ? 0 : d.catMouse.arrowCount - 1;
    // The goal that stands in the sender's room.
    const bool ownGoalA = d.pipesAndValves.goalARoom == (ally ? "Ally" : "OldDog");
    // The written return type keeps this a reference. With a deduced type each call would copy the
    // whole Level1 state.
    auto level = [](const Schema::GameState& s) -> const Schema::Level1& { return s.level1(); };
    return {
        {M::SwitchRoomsPlayer::Name, [] { C::PlayerCommands::SwitchRoomsPlayerCommand(); }, {}},
        {M::MovedToLevelPlayer::Name, [] { C::PlayerCommands::MovedToLevelPlayerCommand("Level1"); },
         [](const Schema::GameState& s, bool) {
             // The level has to arrive in two places: on the game state itself and on the entry of
             // the player who reported it. "sender" is the key under which ServerSide files that
             // player.
             EXPECT_EQ(s.level(), "Level1");
             EXPECT_EQ(s.players().Find("sender")->level(), "Level1");
         }},
        {M::StartGame::Name, [] { C::GameCommands::StartGameCommand(LoadableLevel::Cutscene3); }, {}},
        {M::ChangeWalkieTalkieNumber::Name, [] { C::Level1::ChangeWalkieTalkieNumberCommand(-3); },
         [&d, level](const Schema::GameState& s, bool ally) {
             const auto& w = d.walkieTalkie;
             const auto& radios = level(s).walkieTalkie();
             // The change is relative to where the sender's own radio starts. WrapNumber is the
             // server's function, so this checks that the right radio got start minus 3 within min
             // and max, not the wrapping arithmetic itself.
             EXPECT_EQ(ally ? radios.number1() : radios.number2(),
                       Server::Rules::WrapNumber((ally ? w.start1 : w.start2) - 3, w.min, w.max));
         }},
        {M::SetDoorKnockSolved::Name, [] { C::Level1::SetDoorKnockSolvedCommand(true); },
         [level](const Schema::GameState& s, bool ally) {
             EXPECT_TRUE(ally ? level(s).doorKnock().solved1() : level(s).doorKnock().solved2());
             // The other detective's flag must stay false, which shows the sender's side was put
             // in correctly. This holds only while the ForceSolveDoor case stays later in the
             // list, since that one sets both flags on the same state.
             EXPECT_FALSE(ally ? level(s).doorKnock().solved2() : level(s).doorKnock().solved1());
         }},
        {M::SetWaterValveOpen::Name, [] { C::Level1::SetWaterValveOpenCommand(); }, {}},
        {M::SetCraneDirection::Name, [] { C::Level1::SetCraneDirectionCommand(0.5f, -1.0f); },
         [level](const Schema::GameState& s, bool) {
             EXPECT_FLOAT_EQ(level(s).magnetCrane().axisX(), 0.5f);
             EXPECT_FLOAT_EQ(level(s).magnetCrane().axisY(), -1.0f);
         }},
        {M::SwitchCraneActivated::Name, [] { C::Level1::SwitchCraneActivatedCommand(); },
         [level](const Schema::GameState& s, bool) { EXPECT_TRUE(level(s).magnetCrane().activated()); }},
        {M::SetCraneSolved::Name, [] { C::Level1::SetCraneSolvedCommand(); },
         [level](const Schema::GameState& s, bool) { EXPECT_TRUE(level(s).magnetCrane().solved()); }},
        {M::SetValveSpeed::Name, [] { C::Level1::SetValveSpeedCommand(3.0f); },
         [level](const Schema::GameState& s, bool ally) {
             EXPECT_EQ(ally ? level(s).waterValve().speedA() : level(s).waterValve().speedB(), 3);
         }},
        {M::SetPipeFilled::Name, [] { C::Level1::SetPipeFilledCommand(true); }, {}},
        {M::SwitchMazeMagnetsActivated::Name,
         [] { C::Level1::SwitchMazeMagnetsActivatedCommand(BallMoveDirection::Left); },
         [level](const Schema::GameState& s, bool) {
             // The state holds the direction as a plain integer, so it is compared with the
             // numeric value of the client's enum.
             EXPECT_EQ(level(s).magnetMaze().magnetsActivated(), static_cast<int>(BallMoveDirection::Left));
         }},
        {M::SetMagnetMazeSolved::Name, [] { C::Level1::SetMagnetMazeSolvedCommand(); },
         [level](const Schema::GameState& s, bool) { EXPECT_TRUE(level(s).magnetMaze().solved()); }},
        {M::SetPassedWaterParticles::Name, [] { C::Level1::SetPassedWaterParticlesCommand(17); },
         [level](const Schema::GameState& s, bool ally) {
             const auto& w = level(s).waterPhysics();
             EXPECT_EQ(ally ? w.passedParticlesA() : w.passedParticlesB(), 17);
         }},
        {M::AddWaterPhysicsPlatform::Name, [] { C::Level1::AddWaterPhysicsPlatformCommand("p2", 45.0f, 1.5f, -2.25f); },
         [level](const Schema::GameState& s, bool) {
             const auto* p = level(s).waterPhysics().platforms().Find("p2");
             // A failed ASSERT leaves only this lambda, not the test. The rotate and move cases
             // after it dereference the result of Find("p2") directly, so they depend on this
             // platform having been added.
             ASSERT_NE(p, nullptr);
             EXPECT_FLOAT_EQ(p->rotation(), 45.0f);
             EXPECT_FLOAT_EQ(p->positionX(), 1.5f);
             EXPECT_FLOAT_EQ(p->positionY(), -2.25f);
         }},
        {M::RotateWaterPhysicsPlatform::Name, [] { C::Level1::RotateWaterPhysicsPlatformCommand("p2", 15.0f); },
         [level](const Schema::GameState& s, bool) {
             // Rotation is sent as a change, not as a target: the platform was added at 45 and
             // turned by 15, which gives 60.
             EXPECT_FLOAT_EQ(level(s).waterPhysics().platforms().Find("p2")->rotation(), 60.0f);
         }},
        {M::MoveXWaterPhysicsPlatform::Name, [] { C::Level1::MoveXWaterPhysicsPlatformCommand("p2", -0.5f); },
         [level](const Schema::GameState& s, bool) {
             // Also a change: 1.5 from the add, minus 0.5, is 1.0.
             EXPECT_FLOAT_EQ(level(s).waterPhysics().platforms().Find("p2")->positionX(), 1.0f);
         }},
        {M::MoveYWaterPhysicsPlatform::Name, [] { C::Level1::MoveYWaterPhysicsPlatformCommand("p2", 0.75f); },
         [level](const Schema::GameState& s, bool) {
             // Starting at -2.25, a change of 0.75 gives -1.5. The rotate and both move cases
             // touch different fields, so they may swap places among themselves but not go before
             // the add.
             EXPECT_FLOAT_EQ(level(s).waterPhysics().platforms().Find("p2")->positionY(), -1.5f);
         }},
        {M::SetWaterPipesSolved::Name, [] { C::Level1::SetWaterPipesSolvedCommand(); }, {}},
        {M::SetWaterPipesSending::Name, [] { C::Level1::SetWaterPipesSendingCommand("s1", true); }, {}},
        {M::MoveCatMouseArrow::Name,
         [arrowIndex] { C::Level1::MoveCatMouseArrowCommand(std::to_string(arrowIndex), 14); },
         [arrowIndex, level](const Schema::GameState& s, bool) {
             const auto* arrow = level(s).catMouse().arrows().At(static_cast<std::size_t>(arrowIndex));
             ASSERT_NE(arrow, nullptr);
             // The client passes the tile as the number 14, while the state keeps it as text. The
             // cursor case below compares its tile as text too.
             EXPECT_EQ(arrow->tileIndex(), "14");
         }},
        {M::SetCatMouseLevel::Name, [] { C::Level1::SetCatMouseLevelCommand(1); },
         [level](const Schema::GameState& s, bool) { EXPECT_EQ(level(s).catMouse().level(), 1); }},
        {M::SetCatMouseSolved::Name, [] { C::Level1::SetCatMouseSolvedCommand(); },
         [level](const Schema::GameState& s, bool) { EXPECT_TRUE(level(s).catMouse().solved()); },
         [](Schema::GameState& s) { s.level1().catMouse().SetLevel(static_cast<std::int8_t>(Data().catMouse.levelCount)); }},
        {M::SetCatMouseLevelStarted::Name, [] { C::Level1::SetCatMouseLevelStartedCommand(true); },
         [level](const Schema::GameState& s, bool) { EXPECT_TRUE(level(s).catMouse().levelStarted()); }},
        {M::MoveCatMouseCursor::Name, [] { C::Level1::MoveCatMouseCursorCommand(7); },
         [level](const Schema::GameState& s, bool ally) {
             const auto& game = level(s).catMouse();
             EXPECT_EQ((ally ? game.cursor1() : game.cursor2()).tileIndex(), "7");
         }},
        {M::SetUVLightHolding::Name, [] { C::Level1::SetUVLightHoldingCommand(true); },
         [level](const Schema::GameState& s, bool ally) {
             EXPECT_TRUE(ally ? level(s).uvLight().holding1() : level(s).uvLight().holding2());
         }},
        {M::MoveFinalDeviceArm::Name, [ally] { C::Level1::MoveFinalDeviceArmCommand(ally ? ArmSymbol::Triangle : ArmSymbol::Circle, -1.0f); },
         [level](const Schema::GameState& s, bool ally) {
             const auto& device = level(s).finalDevice();
             EXPECT_FLOAT_EQ((ally ? device.triangle() : device.circle()).speed(), -1.0f);
         }},
        {M::MoveBrick::Name, [&d] { C::Level1::MoveBrickCommand(static_cast<int>(d.slider.bricks.size()) - 1); },
         [&d, level](const Schema::GameState& s, bool) {
             const auto& b = d.slider.bricks.back();
             const auto* brick = level(s).slider().grid().bricks().At(d.slider.bricks.size() - 1);
             ASSERT_NE(brick, nullptr);
             const bool moved = brick->startRow() != b.row || brick->startColumn() != b.column;
             // Whether the last brick is free to move depends on the board's layout, so both
             // results count: a start cell that differs from the level data, or exactly one
             // blocked press. A press that left no trace at all would fail.
             EXPECT_TRUE(moved || brick->cantMoveCounter() == 1) << "a press moves the brick or counts the block";
         }},
        {M::SetFinalDeviceHolding::Name, [] { C::Level1::SetFinalDeviceHoldingCommand(true); },
         [level](const Schema::GameState& s, bool ally) {
             EXPECT_TRUE(ally ? level(s).finalDevice().holding1() : level(s).finalDevice().holding2());
         }},
        {M::RotateValve::Name, [&d] { C::Level1::RotateValveCommand(d.pipesAndValves.valveCount - 1); },
         [&d, level](const Schema::GameState& s, bool) {
             const auto* valve =
                 level(s).pipesAndValves().valves().At(static_cast<std::size_t>(d.pipesAndValves.valveCount - 1));
             ASSERT_NE(valve, nullptr);
             // One turn from zero, wrapped at the number of steps: with four steps 1 % 4 is 1, and
             // with a single step the valve would be back at 0.
             EXPECT_EQ(valve->rotation(), 1 % d.pipesAndValves.rotationSteps);
         }},
        {M::SetPortal::Name, [color] { C::Level1::SetPortalCommand(1, color); },
         [&d, color, level](const Schema::GameState& s, bool ally) {
             const auto& pipes = level(s).pipesAndValves();
             // True when the sender writes list A: Ally while allyWritesPortalsA is set, or OldDog
             // while it is not. The other two combinations write list B.
             const bool listA = ally == d.pipesAndValves.allyWritesPortalsA;
             EXPECT_EQ((listA ? pipes.portalsA() : pipes.portalsB())[1], color);
         }},
        {M::SetGoalReached::Name, [ownGoalA] { C::Level1::SetGoalReachedCommand(ownGoalA, true); },
         [ownGoalA, level](const Schema::GameState& s, bool) {
             const auto& pipes = level(s).pipesAndValves();
             // The same ownGoalA picks the flag that is sent and the field that is read. If goal A
             // stands in OldDog's room, OldDog reports A and Ally reports B, so neither claims a
             // goal in the other's room.
             EXPECT_TRUE(ownGoalA ? pipes.reachedGoalA() : pipes.reachedGoalB());
         }},
        {M::SetWrongGoalReached::Name, [ownGoalA] { C::Level1::SetWrongGoalReachedCommand(ownGoalA, true); },
         [ownGoalA, level](const Schema::GameState& s, bool) {
             const auto& pipes = level(s).pipesAndValves();
             EXPECT_TRUE(ownGoalA ? pipes.wrongReachedGoalA() : pipes.wrongReachedGoalB());
         }},
        {M::IncrementRecycledCans::Name, [] { C::Level1::IncrementRecycledCansCommand(); },
         [level](const Schema::GameState& s, bool) { EXPECT_EQ(level(s).magnetCrane().recycledCans(), 1); }},
        {M::ChangePlayerLocation::Name,
         [] { C::GameWorldCommands::ChangePlayerLocationCommand(PlayerStayLocation::MagnetMaze); },
         [](const Schema::GameState& s, bool ally) {
             const auto& where = s.gameWorld().playerLocation();
             EXPECT_EQ(ally ? where.location1() : where.location2(), static_cast<int>(PlayerStayLocation::MagnetMaze));
         }},
        {M::PlayerKnocked::Name, [] { C::GameWorldCommands::PlayerMadeSoundCommand(); },
         [](const Schema::GameState& s, bool ally) {
             const auto& knock = s.gameWorld().playerKnock();
             // Knocks are counted per side, and this is the sender's first one on this state, so
             // the count is 1.
             EXPECT_EQ(ally ? knock.knockA() : knock.knockB(), 1);
         }},
        {M::ForceSolveWalkieTalkie::Name, [] { C::Level1::ForceSolveWalkieTalkieCommand(); },
         [level](const Schema::GameState& s, bool) { EXPECT_TRUE(level(s).walkieTalkie().solved()); }},
        {M::ForceSolveDoor::Name, [] { C::Level1::ForceSolveDoorCommand(); },
         [level](const Schema::GameState& s, bool) {
             EXPECT_TRUE(level(s).doorKnock().solved1());
             // Unlike the ordinary door message, the forced one solves both sides whoever sends
             // it.
             EXPECT_TRUE(level(s).doorKnock().solved2());
         }},
        {M::ForceSolveFinalDoorLocks::Name, [] { C::Level1::ForceSolveFinalDoorLocksCommand(); },
         [level](const Schema::GameState& s, bool) {
             // One message solves three puzzles. On the shared state the maze and the cat-mouse
             // game are already solved by earlier cases; the pipes flag is the one that no earlier
             // case expects to be set.
             EXPECT_TRUE(level(s).pipesAndValves().solved());
             EXPECT_TRUE(level(s).magnetMaze().solved());
             EXPECT_TRUE(level(s).catMouse().solved());
         }},
    };
}

// Every message is covered by the samples below; a case of its own adds the
// effect it should have, once.
TEST(ClientSenders, NameDeclaredGameMessagesAtMostOnce)
{
    std::map<std::string_view, int> covered;
    // The list of names is the same for both detectives, so the default side is enough here.
    for (const auto& c : EverySender()) ++covered[c.name];
    std::set<std::string_view> declared;
    for (const M::MessageDescriptor& descriptor : M::GameDescriptors) declared.insert(descriptor.name);
    // Checks from the cases towards the descriptors only: a message without a case is allowed, but
    // an undeclared name or a second case for the same message is not.
    for (const auto& [name, count] : covered) {
        EXPECT_TRUE(declared.contains(name)) << name << ": a case names a message no descriptor declares";
        EXPECT_EQ(count, 1) << name << " has more than one sender case";
    }
}

// Where in its range each member of a sample sits.
enum class Pick { Low, Middle, High };

std::string_view PickName(Pick pick)
{
    return pick == Pick::Low ? "low end" : pick == Pick::High ? "high end" : "middle";
}

// The texts samples point at, alive until the program ends.
std::string_view Kept(std::string text)
{
    // A deque does not move its existing elements when it grows at the end, so the views handed
    // out earlier stay valid. In a vector, growth would relocate the strings, and views of short
    // texts stored inside the string object would dangle.
    static std::deque<std::string> texts;
    return texts.emplace_back(std::move(text));
}

// One member at `pick` of its range, read from its metadata and the level's
// data as the server's table reads it: numbers at min, middle or max, an
// optional integer left out at the low end, enum names first, middle or
// last, texts of one byte, half or all of their length. Bools (side flags
// among them) are false at the low end, true above it: Network::Send must
// put the sender's own side in either way.
// A room-bound member (a goal, an arrow slot, a joystick) takes one of the
// values that stand in the sender's own room, at `pick` of that list.
template <class Message, class T>
bool FillRoomBound(Message& message, const M::Member<Message, T>& member, Pick pick, const PuzzleData& data, bool ally)
{
    // The return value tells Fill whether the member has been dealt with. It is false only when
    // the member is not bound to a room; after a reported failure it is still true, so that Fill
    // does not go on and put a value from the plain range in its place.
    const M::MemberInfo& info = member.info;
    if (info.rooms == M::DataSource::None) return false;
    std::vector<std::string> own;
    for (const auto& [value, room] : M::RoomsOf(info, data))
        if (room == (ally ? "Ally" : "OldDog")) own.push_back(value);
    // EXPECT with a separate return, because the ASSERT macros return without a value and cannot
    // be used in a function that returns bool. Without the return, own.size() - 1 below would wrap
    // on an empty list.
    EXPECT_FALSE(own.empty()) << info.key << " has nothing in this detective's room";
    if (own.empty()) return true;
    // With four values in the room the picks take indexes 0, 2 and 3; with a single value all
    // three picks take that one.
    const std::string& text = own[pick == Pick::Low ? 0 : pick == Pick::High ? own.size() - 1 : own.size() / 2];
    T& field = message.*(member.field);
    if constexpr (std::is_same_v<T, bool>) {
        field = text == "true";
    } else if constexpr (std::is_same_v<T, int>) {
        field = std::stoi(text);
    } else if constexpr (std::is_same_v<T, std::string_view>) {
        field = Kept(text);
    } else {
        // This has to fail at run time. The template is instantiated for every member type,
        // including those that never have rooms, because info.rooms is only looked at while
        // running; a static_assert here would stop those from compiling.
        ADD_FAILURE() << info.key << ": a room-bound member of a kind the sampler does not know";
    }
    return true;
}

// Room-bound members go first, since for them a value can lie within the range and still belong to
// the other detective. The rest are filled by the member's C++ type and, for texts, by the kind
// named in its metadata.
template <class Message, class T>
void Fill(Message& message, const M::Member<Message, T>& member, Pick pick, const PuzzleData& data, bool ally)
{
    if (FillRoomBound(message, member, pick, data, ally)) return;
    const M::MemberInfo& info = member.info;
    T& field = message.*(member.field);
    const double low = M::Resolve(info.min, data);
    const double high = M::Resolve(info.max, data);
    // The middle is floored so that integers and decimal texts get a whole number: 0 to 5 gives 2,
    // and -5 to 4 gives floor(-0.5), which is -1.
    const double at = pick == Pick::Low ? low : pick == Pick::High ? high : std::floor(low + (high - low) / 2);
    if constexpr (std::is_same_v<T, int>) {
        field = static_cast<int>(at);
    } else if constexpr (std::is_same_v<T, std::optional<int>>) {
        // The middle and high picks set the optional, so both its absent and its present form go
        // over the wire.
        if (pick != Pick::Low) field = static_cast<int>(at);
    } else if constexpr (std::is_same_v<T, double>) {
        field = at;
    } else if constexpr (std::is_same_v<T, bool>) {
        field = pick != Pick::Low;
    } else if (info.type == M::MemberType::Enum) {
        // The number and bool types are dealt with above, so what remains here are texts. Whether
        // one is an enum name, a decimal number or free text is not visible in its type, only in
        // the metadata, hence the run-time checks from here on.
        const std::vector<std::string> names = M::EnumNames(info, data);
        // An empty list has to stop here, because names.size() - 1 would wrap to a huge index.
        // With three names the picks are 0, 1 and 2; with two, middle and high are both the
        // second.
        ASSERT_FALSE(names.empty()) << info.key;
        const std::size_t index = pick == Pick::Low ? 0 : pick == Pick::High ? names.size() - 1 : names.size() / 2;
        // The names vector ends with this branch and the field is only a view, so the text is
        // copied into lasting storage first.
        field = Kept(names[index]);
    } else if (info.type == M::MemberType::DecimalText) {
        // Goes through an integer because std::to_string on a double would write decimals, such as
        // "14.000000" for 14.
        field = Kept(std::to_string(static_cast<long long>(at)));
    } else {
        const auto length = static_cast<std::size_t>(M::Resolve(info.maxLength, data));
        ASSERT_GE(length, 1u) << info.key;
        // Half of a maximum length of 1 is 0, so the middle is raised to 1 and the text is never
        // empty. A maximum of 9 gives lengths 1, 4 and 9.
        const std::size_t middle = std::max<std::size_t>(1, length / 2);
        field = Kept(std::string(pick == Pick::Low ? 1 : pick == Pick::High ? length : middle, 'x'));
    }
}

template <class Message>
Message SampleOf(Pick pick, const PuzzleData& data, bool ally)
{
    Message message{};
    // Members() is a tuple of members of different types; apply unpacks it and the comma fold
    // calls Fill on one after another, in tuple order. A failed ASSERT in Fill skips only that
    // member, and the sample is still sent.
    std::apply([&](const auto&... member) { (Fill(message, member, pick, data, ally), ...); }, Message::Members());
    return message;
}

// Every game message at each pick, sent through Network::Send.
template <class... Messages>
std::vector<SenderCase> SamplesOf(M::MessageList<Messages...>, bool ally)
{
    std::vector<SenderCase> cases;
    // The pick is the outer loop, so the list holds all messages at the low end, then all at the
    // middle, then all at the high end. The test that uses it works the pick out again from the
    // index and relies on this order.
    for (Pick pick : {Pick::Low, Pick::Middle, Pick::High}) {
        (cases.push_back({Messages::Name, [pick, ally] { Send(SampleOf<Messages>(pick, Data(), ally)); }, {}}), ...);
    }
    return cases;
}

// The server's own path for one captured message: its table, then its
// dispatch, on a state that holds the sender's players entry.
struct ServerSide {
    // The table is built for development, since outside it the force-solve messages count as
    // unknown names. The state lives as long as the object, so a test chooses whether messages
    // build on each other (one ServerSide) or stand alone (a new one for each).
    explicit ServerSide(bool ally)
        : ally(ally), table(Server::GameMessageTable(Data(), /*development=*/true))
    {
        Server::Rules::InitLevel1(state.level1(), Data());
        state.players().Emplace("sender").SetCharacter(std::string(ally ? "Ally" : "OldDog"));
    }

    // The refusal, by the table or by the state, or nullopt when applied.
    std::optional<Server::Refusal> Deliver(std::string_view name, const Payload& payload,
                                           Server::GameMessageOutcome* outcome = nullptr)
    {
        // The table comes first, and a message it refuses never reaches the state. In that case
        // the caller's outcome is left as it was.
        if (auto refusal = table.Check(name, payload, ally)) return refusal;
        const auto applied = Server::ApplyGameMessage(state, Data(), ally ? Server::Rules::Side::Ally
                                                                          : Server::Rules::Side::OldDog,
                                                      "sender", name, payload, firstScene);
        // Handed to the dispatch as true until one message comes back with sceneReported, and as
        // false for the rest of this object's life.
        if (applied.sceneReported) firstScene = false;
        if (outcome != nullptr) *outcome = applied;
        return applied.refusal;
    }

    bool ally;
    Server::MessageTable table;
    Schema::GameState state;
    bool firstScene = true;
};

// The client is real, but the server it talks to only serves to record the messages. Each test
// first captures what the client sent and then feeds the recording to a ServerSide of its own, so
// the rules are run directly and without timing.
class ClientAgainstServer : public ::testing::TestWithParam<Detective> {
protected:
    void SetUp() override
    {
        auto& manager = harness.GetEngine().CreateObject("Network").AddComponent<NetworkManager>();
        auto& player = harness.GetEngine().CreateObject("Player").AddComponent<Brindlecove::Player>();
        // The player object and the room are given the same detective, so the client has one
        // consistent side for the whole test.
        player.detective = GetParam();
        auto task = manager.CreateRoom(loopback.Endpoint(), "WIRE01", GetParam());
        // The room has to be created before a test starts to send, so the set-up waits for the
        // task here.
        harness.Await(task);
    }
    void TearDown() override
    {
        // The task is kept in a variable so that it lives through the frames below, in which the
        // leaving can take place while the loopback server and the harness still exist.
        auto leave = NetworkManager::Leave();
        harness.PumpFrames(3);
    }

    // What each sender put on the wire, in order.
    std::vector<TestSupport::ReceivedMessage> Capture(const std::vector<SenderCase>& cases)
    {
        for (const auto& c : cases) c.send();
        // The sends above run back to back without a frame between them; the pumping here brings
        // them over. If the wait fails, the recording is still returned, and the size check in
        // each caller ends the test before the two lists are paired by index.
        EXPECT_TRUE(harness.PumpUntil([&] { return loopback.Controls().Messages().size() >= cases.size(); }));
        return loopback.Controls().Messages();
    }

    [[nodiscard]] bool Ally() const { return GetParam() == Detective::Ally; }

    // Declared before the harness and therefore destroyed after it, so the client side goes away
    // while its server still stands.
    LoopbackServer loopback;
    ClientHarness harness;
};

TEST_P(ClientAgainstServer, EverySenderIsAcceptedAndChangesWhatItShould)
{
    const auto cases = EverySender(Ally());
    const auto wire = Capture(cases);
    // Demands the exact number, while Capture waits only for at least that many. One extra message
    // would shift every later pair by one.
    ASSERT_EQ(wire.size(), cases.size());
    // One state for the whole list, so effects add up from case to case. This is what makes the
    // order in EverySender matter.
    ServerSide server(Ally());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].name));
        EXPECT_EQ(wire[i].name, cases[i].name);
        // Writes to the state directly, past the messages. The cat-mouse game needs it: an earlier
        // case has raised its level only to 1, and it may be solved only at its last level.
        if (cases[i].prepare) cases[i].prepare(server.state);
        Server::GameMessageOutcome outcome;
        const auto refusal = server.Deliver(wire[i].name, wire[i].payload, &outcome);
        // Ends the test at the first refusal, since the cases that follow may need what this one
        // should have changed.
        ASSERT_FALSE(refusal) << refusal->detail;
        EXPECT_EQ(outcome.ignored, !cases[i].expect) << "applied exactly when a change is expected";
        if (cases[i].expect) cases[i].expect(server.state, Ally());
    }
}

// A sample of every game message passes the server's table for the sender's
// own side; its handler applies it, ignores it, or refuses it for what only
// the state can tell (a platform nobody added) and then changes nothing.
TEST_P(ClientAgainstServer, EveryGameMessageSampleIsAcceptedByTheTableAndHandled)
{
    const auto samples = SamplesOf(M::GameMessages{}, Ally());
    const auto wire = Capture(samples);
    ASSERT_EQ(wire.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Recovers the pick from the position, as the samples come in three full rounds: with 40
        // messages, index 85 gives 85 / 40 = 2, the high end. It depends on the order of the Pick
        // values as well as on that of SamplesOf.
        const auto pick = static_cast<Pick>(i / M::GameMessages::Size);
        SCOPED_TRACE(std::string(samples[i].name) + ", members at their " + std::string(PickName(pick)));
        ASSERT_EQ(wire[i].name, samples[i].name);
        // A new state for each sample, so no sample can lean on an earlier one. For this reason a
        // platform sample may rightly find no platform.
        ServerSide server(Ally());
        // Asked separately before Deliver asks it again: a refusal by the table fails the test
        // here, so a refusal further down can only have come from the state.
        const auto refused = server.table.Check(wire[i].name, wire[i].payload, Ally());
        ASSERT_FALSE(refused) << refused->detail;
        const auto before = server.state.EncodeFull();
        Server::GameMessageOutcome outcome;
        const auto refusal = server.Deliver(wire[i].name, wire[i].payload, &outcome);
        if (refusal) {
            // What only the state can tell: no such platform, a level that is not the next one.
            EXPECT_TRUE(refusal->reason == Server::RefusalReason::BadPayload ||
                        refusal->reason == Server::RefusalReason::NotAllowed)
                << refusal->detail;
            EXPECT_EQ(server.state.EncodeFull(), before) << "refused, yet the state changed";
        }
    }
}

// A sender's message, altered, through the same path.
struct RefusalCase {
    const char* label;
    std::string_view sent; // the captured message it starts from
    // Gets copies of the captured name and payload and may change either. It may also leave both
    // alone, when the refusal comes from the state that the message meets.
    std::function<void(std::string& name, Payload& payload, bool ally)> alter;
    Server::RefusalReason reason;
};

std::vector<RefusalCase> RefusalCases()
{
    // The limits are passed by exactly one: with n bricks the valid ids are 0 to n - 1, so n is
    // sent, and the radio change is sent as maxChange + 1. This keeps the cases at the edge when
    // the level data changes.
    const auto& d = Data();
    return {
        {"other_side", M::SetUVLightHolding::Name,
         [](std::string&, Payload& p, bool ally) { p.Set("isPlayer1", !ally); }, Server::RefusalReason::ForeignSide},
        {"brick_past_the_board", M::MoveBrick::Name,
         [&d](std::string&, Payload& p, bool) { p.Set("id", static_cast<int>(d.slider.bricks.size())); },
         Server::RefusalReason::BadPayload},
        {"change_past_max", M::ChangeWalkieTalkieNumber::Name,
         [&d](std::string&, Payload& p, bool) { p.Set("change", d.walkieTalkie.maxChange + 1); },
         Server::RefusalReason::BadPayload},
        {"unknown_name", M::PlayerKnocked::Name, [](std::string& name, Payload&, bool) { name = "BecomeAdminCommand"; },
         Server::RefusalReason::UnknownName},
        {"game_solved_before_its_last_level", M::SetCatMouseSolved::Name, [](std::string&, Payload&, bool) {},
         Server::RefusalReason::NotAllowed},
        {"platform_never_added", M::RotateWaterPhysicsPlatform::Name,
         [](std::string&, Payload& p, bool) { p.Set("index", "nowhere"); }, Server::RefusalReason::BadPayload},
    };
}

TEST_P(ClientAgainstServer, AlteredMessagesAreRefusedAndChangeNothing)
{
    // The whole list is captured once, and each refusal case picks its starting message from it by
    // name. Each thus differs from a message the client really sends only by its own alteration.
    const auto cases = EverySender(Ally());
    const auto wire = Capture(cases);
    ASSERT_EQ(wire.size(), cases.size());
    for (const RefusalCase& c : RefusalCases()) {
        SCOPED_TRACE(c.label);
        const auto sent = std::find_if(wire.begin(), wire.end(), [&](const auto& m) { return m.name == c.sent; });
        ASSERT_NE(sent, wire.end());
        // Copies, so that an alteration does not show up in a later case that starts from the same
        // message.
        std::string name = sent->name;
        Payload payload = sent->payload;
        c.alter(name, payload, Ally());
        // A fresh state is part of the case: the unaltered "solved" message is refused because
        // nothing here has brought the game to its last level.
        ServerSide server(Ally());
        const auto before = server.state.EncodeFull();
        const auto refusal = server.Deliver(name, payload);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->reason, c.reason) << refusal->detail;
        EXPECT_EQ(server.state.EncodeFull(), before);
    }
}

TEST_P(ClientAgainstServer, APlatformPastTheBoardsRoomIsRefusedByTheState)
{
    const auto& w = Data().waterPhysics;
    std::vector<SenderCase> adds;
    // Runs up to and including maxPlatforms, which makes one add too many: with a limit of 3 it
    // sends p0 to p3, and p3 is the one to be refused. The names differ, so each add stands for a
    // new platform.
    for (int i = 0; i <= w.maxPlatforms; ++i) {
        adds.push_back({M::AddWaterPhysicsPlatform::Name, [i] {
                            Command::Level1::AddWaterPhysicsPlatformCommand("p" + std::to_string(i), 0.0f, 0.0f, 0.0f);
                        }, {}});
    }
    const auto wire = Capture(adds);
    ASSERT_EQ(wire.size(), adds.size());
    ServerSide server(Ally());
    // Everything but the last add has to be accepted. Writing i + 1 < size, rather than
    // subtracting from the unsigned size, avoids a wrap at zero.
    for (std::size_t i = 0; i + 1 < wire.size(); ++i) ASSERT_FALSE(server.Deliver(wire[i].name, wire[i].payload));
    const auto refusal = server.Deliver(wire.back().name, wire.back().payload);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->reason, Server::RefusalReason::BadPayload);
    // The reason alone would not do, since BadPayload also covers other refusals; the text shows
    // that it was the limit that was hit.
    EXPECT_EQ(refusal->detail, "no room for another platform");
    EXPECT_EQ(server.state.level1().waterPhysics().platforms().Count(), static_cast<std::size_t>(w.maxPlatforms));
}

TEST(ClientAgainstServerTable, ForceSolveIsUnknownOutsideDevelopment)
{
    const auto table = Server::GameMessageTable(Data(), /*development=*/false);
    for (const M::MessageDescriptor& descriptor : M::GameDescriptors) {
        // The payload is empty, so an ordinary message may well be refused too, but for another
        // reason. Only UnknownName counts.
        const auto refusal = table.Check(descriptor.name, Payload(), true);
        // Compares in both directions: a message with the development flag must be unknown to this
        // table, and one without it must be known.
        EXPECT_EQ(refusal && refusal->reason == Server::RefusalReason::UnknownName, descriptor.flags.development)
            << descriptor.name;
    }
}

// The lobby's senders, in an order where each finds what it needs (the
// starting level before the start), with the state they leave.
struct LobbySenderCase {
    // Here done is a condition that is polled and not a check made once, because the effect has to
    // travel back from the server before the client's copy of the state shows it.
    std::string_view name;
    std::function<Core::Task<>()> send;
    std::function<bool(const Schema::LobbyState&, const Schema::LobbyPlayer& sender)> done;
};

std::vector<LobbySenderCase> EveryLobbySender()
{
    using C = MatchmakerCommands;
    using Status = C::ConnectionStatus;
    // The switch is expected to leave the character at Ally, as the case before it chose. The
    // second GetAllocation differs by its argument and waits for the status, while the first waits
    // for the game to be marked as started.
    return {
        {M::ChooseCharacter::Name, [] { return C::ChooseCharacterCommand(ToName(Detective::Ally)); },
         [](const Schema::LobbyState&, const Schema::LobbyPlayer& p) { return p.character() == "Ally"; }},
        {M::SwitchRoomsPlayer::Name, [] { return C::SwitchRoomsPlayerCommand(); },
         [](const Schema::LobbyState&, const Schema::LobbyPlayer& p) { return p.character() == "Ally"; }},
        {M::SetReady::Name, [] { return C::SetReadyCommand(); },
         [](const Schema::LobbyState&, const Schema::LobbyPlayer& p) { return p.ready(); }},
        {M::SetConnectionStatusPlayer::Name, [] { return C::SetConnectionStatusPlayerCommand(Status::Connecting); },
         [](const Schema::LobbyState&, const Schema::LobbyPlayer& p) { return p.connectionStatus() == "connecting"; }},
        {M::SetStartingLevel::Name, [] { return C::SetStartingLevelCommand(LoadableLevel::Cutscene3); },
         [](const Schema::LobbyState& s, const Schema::LobbyPlayer&) { return s.startingLevel() == "Cutscene3"; }},
        {M::GetAllocation::Name, [] { return C::GetAllocationCommand(); },
         [](const Schema::LobbyState& s, const Schema::LobbyPlayer&) { return s.gameStarted(); }},
        {M::GetAllocation::Name, [] { return C::GetAllocationCommand(1); },
         [](const Schema::LobbyState& s, const Schema::LobbyPlayer&) {
             return s.allocation().status() == "capacity-full";
         }},
    };
}

TEST(LobbyClientSenders, CoverEveryLobbyMessage)
{
    // A set, because GetAllocation has two cases: seven cases give six names.
    std::set<std::string_view> covered;
    for (const auto& c : EveryLobbySender()) covered.insert(c.name);
    for (const M::MessageDescriptor& descriptor : M::LobbyDescriptors) {
        EXPECT_TRUE(covered.contains(descriptor.name)) << descriptor.name << " needs a sender case";
    }
    // The loop has shown that each declared message is covered, so equal sizes leave no room for a
    // name that is not declared.
    EXPECT_EQ(covered.size(), M::LobbyDescriptors.size()) << "a case names a message no descriptor declares";
}

// The lobby's senders as the host sends them, replayed into a real lobby of
// a real matchmaker (no game server: the start ends in capacity-full).
TEST(LobbyClientAgainstServer, EverySenderIsAcceptedByTheLobbyAndHasItsEffect)
{
    LoopbackServer loopback;
    ClientHarness harness;
    auto& manager = harness.GetEngine().CreateObject("Matchmaker").AddComponent<Matchmaker::MatchmakerManager>();
    // The first half of the test runs against the loopback server, which stands in as the
    // matchmaker and records what the senders put on the wire.
    manager.ProductionMatchmakerEndpoints = {loopback.Endpoint()};
    auto create = manager.CreateLobby(Detective::OldDog);
    harness.Await(create);
    const auto cases = EveryLobbySender();
    // The tasks are not awaited one by one; the wait for the recorded messages below tells when
    // all of them have gone out.
    for (const auto& c : cases) auto sent = c.send();
    ASSERT_TRUE(harness.PumpUntil([&] { return loopback.Controls().Messages().size() >= cases.size(); }));
    const auto wire = loopback.Controls().Messages();
    ASSERT_EQ(wire.size(), cases.size());
    auto leave = Matchmaker::MatchmakerManager::Leave();
    harness.PumpFrames(3);

    Server::ServerSettings settings;
    settings.role = Server::Role::Matchmaker;
    // Port 0 lets the system choose a free port, so tests can run side by side. The real address
    // is therefore asked of the host only after Start.
    settings.port = 0;
    settings.gamePort = 0;
    settings.metricsPort.reset();
    settings.logLevel = Server::LogLevel::Off;
    Server::ServerHost host(settings, nullptr, std::make_shared<Server::Logger>(Server::LogLevel::Off));
    host.Start();
    Rooms::Client client(host.Endpoint());
    // Empty until the callback has run, which separates "no answer yet" from "refused".
    std::optional<Rooms::JoinResult> joined;
    client.Create("lobby", {{"name", "Mara"}}, [] { return std::make_unique<Schema::LobbyState>(); },
                  [&](Rooms::JoinResult r) { joined = std::move(r); });
    // Stops on a failed join as well, so that the next check can report the error instead of
    // waiting in vain. On success it also waits for the first state, which the code below
    // dereferences.
    ASSERT_TRUE(harness.PumpUntil([&] { return joined && (!*joined || joined->room->HasState()); }));
    ASSERT_TRUE(*joined) << joined->error.message;
    auto& room = *joined->room;
    // A reference to the room's live state and not a copy, so that each poll below sees what the
    // pumped frames have brought in.
    const auto& state = *room.StateAs<Schema::LobbyState>();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].name));
        EXPECT_EQ(wire[i].name, cases[i].name);
        room.Send(wire[i].name, wire[i].payload);
        // Each message waits for its effect before the next is sent. For the switch this wait can
        // end at once, since the character is Ally already; the server's count of refused messages
        // at the end covers that case.
        EXPECT_TRUE(harness.PumpUntil([&] {
            const auto* sender = state.players().Find(room.SessionId());
            return sender != nullptr && cases[i].done(state, *sender);
        }));
    }
    // The last effect came after every earlier message was handled.
    EXPECT_EQ(host.Metrics().RefusedTotal(), 0u);
}

// Runs each TEST_P once per detective, which exercises both halves of the side-dependent checks.
// The name becomes part of the test's name, so a failure shows which side it was.
INSTANTIATE_TEST_SUITE_P(BothDetectives, ClientAgainstServer, ::testing::Values(Detective::OldDog, Detective::Ally),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Network
