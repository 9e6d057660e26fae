// SPDX-License-Identifier: MIT
#include "schema/level1_data/puzzle_data.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Brindlecove::Schema::Data {

namespace {

using nlohmann::json;

// Returns a reference into the caller's tree, so it is valid as long as the parsed root is. A key
// whose value is null counts as present and fails later in Get, as a wrong type.
const json& At(const json& object, std::string_view section, const char* key)
{
    if (!object.is_object() || !object.contains(key)) {
        throw std::invalid_argument("content/level1/puzzles.json: " + std::string(section) + "." + key +
                                    " is missing");
    }
    return object.at(key);
}

template <typename T>
T Get(const json& object, std::string_view section, const char* key)
{
    // Turns nlohmann's own exceptions into the error type this parser reports with. The
    // std::invalid_argument from At is not a json::exception, so "is missing" passes through here
    // and is not relabelled as "has the wrong type".
    try {
        // Numbers are converted, not matched: get<int> turns 2.7 into 2 without an error.
        return At(object, section, key).get<T>();
    } catch (const json::exception&) {
        throw std::invalid_argument("content/level1/puzzles.json: " + std::string(section) + "." + key +
                                    " has the wrong type");
    }
}

// A safe's moves: known names, and never the same zone twice in a row (the
// dial records a zone only when it differs from the last one).
std::vector<std::pair<std::string, std::string>> Combination(const json& object, const char* key)
{
    // Each move is a two-element JSON list such as ["Left", "Top"]; a shorter one fails inside Get
    // as a wrong type.
    const auto moves = Get<std::vector<std::pair<std::string, std::string>>>(object, "valveSafe", key);
    const auto fail = [key](const char* why) {
        return std::invalid_argument(std::string("content/level1/puzzles.json: valveSafe.") + key + " " + why);
    };
    if (moves.empty() || moves.size() > 16) throw fail("needs 1 to 16 moves");
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const auto& [turn, zone] = moves[i];
        if (turn != "Left" && turn != "Right") throw fail("has a turn other than Left or Right");
        if (zone != "Top" && zone != "Left" && zone != "Bottom" && zone != "Right") throw fail("has an unknown zone");
        // Compares zones alone: ["Left", "Top"] followed by ["Right", "Top"] is refused although
        // the turns differ. The test i > 0 guards the first move, which has no predecessor.
        if (i > 0 && zone == moves[i - 1].second) throw fail("names one zone twice in a row");
    }
    return moves;
}

std::array<double, 4> Arms(const json& object, const char* key)
{
    // Reads a list of free length first, so that a wrong count gets its own message. Index 0 is
    // the triangle and 3 the circle, an order that armRooms and the neighbour check rely on.
    const auto values = Get<std::vector<double>>(object, "finalDevice", key);
    if (values.size() != 4) {
        throw std::invalid_argument(std::string("content/level1/puzzles.json: finalDevice.") + key +
                                    " needs four angles (triangle, square, pentagon, circle)");
    }
    return {values[0], values[1], values[2], values[3]};
}

// A detective's name: whose room holds a thing.
std::string Room(const json& object, std::string_view section, const char* key)
{
    std::string room = Get<std::string>(object, section, key);
    if (room != "Ally" && room != "OldDog") {
        throw std::invalid_argument("content/level1/puzzles.json: " + std::string(section) + "." + key +
                                    " must be \"Ally\" or \"OldDog\"");
    }
    return room;
}

MazePoint Point(const json& object, std::string_view section, const char* key)
{
    // Used for positions and, in the maze's finish, for a size as well, so signs are not checked
    // here.
    const auto xy = Get<std::vector<double>>(object, section, key);
    if (xy.size() != 2) {
        throw std::invalid_argument("content/level1/puzzles.json: " + std::string(section) + "." + key +
                                    " needs two numbers (x, y)");
    }
    return {xy[0], xy[1]};
}

std::vector<MazeSegment> Segments(const json& maze, const char* key)
{
    // Carries the list's name into the messages, so a floor without a kind is reported as
    // magnetMaze.floors.kind.
    const std::string section = std::string("magnetMaze.") + key;
    std::vector<MazeSegment> segments;
    for (const json& s : At(maze, "magnetMaze", key)) {
        MazeSegment segment{Get<std::string>(s, section, "kind"), Point(s, section, "from"), Point(s, section, "to")};
        if (segment.kind != "Metal" && segment.kind != "Pipe") {
            throw std::invalid_argument("content/level1/puzzles.json: " + section + ".kind must be \"Metal\" or \"Pipe\"");
        }
        segments.push_back(std::move(segment));
    }
    return segments;
}

MagnetMazeData MagnetMaze(const json& root)
{
    const json& mm = At(root, "", "magnetMaze");
    MagnetMazeData m;
    m.width = Get<double>(mm, "magnetMaze", "width");
    m.height = Get<double>(mm, "magnetMaze", "height");
    m.ballRadius = Get<double>(mm, "magnetMaze", "ballRadius");
    m.ballMass = Get<double>(mm, "magnetMaze", "ballMass");
    m.ballStart = Point(mm, "magnetMaze", "ballStart");
    m.moveSpeed = Get<double>(mm, "magnetMaze", "moveSpeed");
    m.rollFeedbackMagnitude = Get<double>(mm, "magnetMaze", "rollFeedbackMagnitude");
    m.hitWallMagnitude = Get<double>(mm, "magnetMaze", "hitWallMagnitude");
    m.leaveFloorAfter = Get<double>(mm, "magnetMaze", "leaveFloorAfter");
    m.floors = Segments(mm, "floors");
    m.walls = Segments(mm, "walls");
    const json& finish = At(mm, "magnetMaze", "finish");
    m.finishAt = Point(finish, "magnetMaze.finish", "at");
    m.finishSize = Point(finish, "magnetMaze.finish", "size");
    m.solution = Get<std::vector<std::string>>(mm, "magnetMaze", "solution");
    // Checks the spelling of each side. An empty solution passes, and whether the sides lead the
    // ball to the finish is not tested here.
    for (const auto& side : m.solution) {
        if (side != "Left" && side != "Right") {
            throw std::invalid_argument("content/level1/puzzles.json: magnetMaze.solution holds \"Left\" or \"Right\"");
        }
    }
    if (m.width <= 0 || m.height <= 0 || m.ballRadius <= 0 || m.ballMass <= 0) {
        throw std::invalid_argument("content/level1/puzzles.json: magnetMaze sizes and the ball's mass must be positive");
    }
    return m;
}

// "#rrggbb" or "#rrggbbaa".
std::array<float, 4> Colour(const json& object, std::string_view section, const char* key)
{
    const auto text = Get<std::string>(object, section, key);
    // Maps one character to 0..15, or to -1 for anything else, which is what the check below looks
    // for.
    const auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    // Seven characters are the # and six digits; nine add two digits of alpha. The loop that
    // follows stops at the first bad digit, because ok is part of its condition.
    bool ok = (text.size() == 7 || text.size() == 9) && text[0] == '#';
    for (std::size_t i = 1; ok && i < text.size(); ++i) ok = hex(text[i]) >= 0;
    if (!ok) throw std::invalid_argument("content/level1/puzzles.json: " + std::string(section) + "." + key + " is no #rrggbb colour");
    std::array<float, 4> rgba{0, 0, 0, 1};
    // Takes the digits in pairs: i runs 1, 3, 5 and i / 2 gives 0, 1, 2. "#ff8000" becomes 1,
    // 128/255 (about 0.502) and 0. With nine characters i also reaches 7 and overwrites the alpha
    // that was preset to 1.
    for (std::size_t i = 1; i + 1 < text.size(); i += 2) rgba[i / 2] = static_cast<float>(hex(text[i]) * 16 + hex(text[i + 1])) / 255.0f;
    return rgba;
}

BrickTemplateData BrickTemplate(const json& templates, const char* key)
{
    const json& t = At(templates, "slider.templates", key);
    const std::string section = std::string("slider.templates.") + key;
    return {Colour(t, section, "color"), Get<double>(t, section, "inset")};
}

} // namespace

// Reads the sections in order and throws std::invalid_argument at the first problem, so one run
// reports one mistake and a caller gets a full result or none. Some checks use values read
// earlier, so the order of reads matters within a section. An extra key in a section with fixed
// keys is ignored.
PuzzleData ParsePuzzleData(std::string_view text)
{
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        throw std::invalid_argument(std::string("content/level1/puzzles.json does not parse: ") + e.what());
    }
    PuzzleData d;
    const json& wt = At(root, "", "walkieTalkie");
    d.walkieTalkie = {Get<int>(wt, "walkieTalkie", "min"),     Get<int>(wt, "walkieTalkie", "max"),
                      Get<int>(wt, "walkieTalkie", "start1"),  Get<int>(wt, "walkieTalkie", "start2"),
                      Get<int>(wt, "walkieTalkie", "target1"), Get<int>(wt, "walkieTalkie", "target2"),
                      Get<int>(wt, "walkieTalkie", "maxChange")};
    // The bounds are those of a signed eight-bit number; min equal to max is allowed.
    if (d.walkieTalkie.min > d.walkieTalkie.max || d.walkieTalkie.min < -128 || d.walkieTalkie.max > 127) {
        throw std::invalid_argument("content/level1/puzzles.json: walkieTalkie.min..max must lie in -128..127");
    }

    const json& door = At(root, "", "doorKnock");
    auto& k = d.doorKnock;
    // Fills both clips with one body: clip points into d, so assigning through it writes the
    // result directly.
    for (auto [clip, key] : {std::pair{&k.dotClip, "dotClip"}, std::pair{&k.lineClip, "lineClip"}}) {
        const json& c = At(door, "doorKnock", key);
        *clip = {Get<std::string>(c, "doorKnock.clip", "name"), Get<double>(c, "doorKnock.clip", "length")};
    }
    // The names are free here, so the loop takes whatever is listed. nlohmann's default object is
    // sorted by key, so the delays come out in name order, not file order: "b" then "a" in the
    // file gives a, b.
    for (const auto& [name, delay] : At(door, "doorKnock", "morseDelays").items()) {
        // The value is already in hand and does not go through Get, so its type is checked here;
        // otherwise get<double> would throw a json exception instead of std::invalid_argument.
        if (!delay.is_number()) {
            throw std::invalid_argument("content/level1/puzzles.json: doorKnock.morseDelays." + name +
                                        " has the wrong type");
        }
        k.morseDelays.emplace_back(name, delay.get<double>());
    }
    k.emitterSignalsDelay = Get<double>(door, "doorKnock", "emitterSignalsDelay");
    k.progressiveDifficulty = Get<std::vector<double>>(door, "doorKnock", "progressiveDifficulty");
    k.allyPattern = Get<std::vector<std::string>>(door, "doorKnock", "Ally");
    k.oldDogPattern = Get<std::vector<std::string>>(door, "doorKnock", "OldDog");

    const json& vp = At(root, "", "valvePressure");
    auto& v = d.valvePressure;
    v.maxSpeed = Get<double>(vp, "valvePressure", "maxSpeed");
    v.pressurePerSpeed = Get<double>(vp, "valvePressure", "pressurePerSpeed");
    v.followRate = Get<double>(vp, "valvePressure", "followRate");
    v.maxPressure = Get<double>(vp, "valvePressure", "maxPressure");
    v.targetMinA = Get<double>(vp, "valvePressure", "targetMinA");
    v.targetMaxA = Get<double>(vp, "valvePressure", "targetMaxA");
    v.targetMinB = Get<double>(vp, "valvePressure", "targetMinB");
    v.targetMaxB = Get<double>(vp, "valvePressure", "targetMaxB");
    v.holdSeconds = Get<double>(vp, "valvePressure", "holdSeconds");

    const json& pv = At(root, "", "pipesAndValves");
    d.pipesAndValves.valveCount = Get<int>(pv, "pipesAndValves", "valveCount");
    d.pipesAndValves.rotationSteps = Get<int>(pv, "pipesAndValves", "rotationSteps");
    d.pipesAndValves.portalCount = Get<int>(pv, "pipesAndValves", "portalCount");
    const json& rooms = At(pv, "pipesAndValves", "rooms");
    d.pipesAndValves.goalARoom = Room(rooms, "pipesAndValves.rooms", "goalA");
    d.pipesAndValves.goalBRoom = Room(rooms, "pipesAndValves.rooms", "goalB");
    const std::string portalsA = Room(rooms, "pipesAndValves.rooms", "portalsA");
    // Room allows two names, so two different ones must be Ally and OldDog in some order. That is
    // why a single flag is enough: with portalsA "OldDog", portalsB is "Ally" and
    // allyWritesPortalsA is false. The goals are not compared and may share a room.
    if (portalsA == Room(rooms, "pipesAndValves.rooms", "portalsB")) {
        throw std::invalid_argument(
            "content/level1/puzzles.json: pipesAndValves.rooms.portalsA and portalsB must name different rooms");
    }
    d.pipesAndValves.allyWritesPortalsA = portalsA == "Ally";
    d.pipesAndValves.colors = Get<std::vector<std::string>>(pv, "pipesAndValves", "colors");
    // Asks for at least one step and at most 127, the largest signed eight-bit number.
    if (d.pipesAndValves.rotationSteps < 1 || d.pipesAndValves.rotationSteps > 127) {
        throw std::invalid_argument("content/level1/puzzles.json: pipesAndValves.rotationSteps must be 1..127");
    }

    const json& wp = At(root, "", "waterPhysics");
    auto& w = d.waterPhysics;
    w.maxPlatforms = Get<int>(wp, "waterPhysics", "maxPlatforms");
    // Has to be read before the answers, whose index length is checked against it.
    w.maxIndexLength = Get<std::size_t>(wp, "waterPhysics", "maxIndexLength");
    w.positionMin = Get<double>(wp, "waterPhysics", "positionMin");
    w.positionMax = Get<double>(wp, "waterPhysics", "positionMax");
    w.rotationMin = Get<double>(wp, "waterPhysics", "rotationMin");
    w.rotationMax = Get<double>(wp, "waterPhysics", "rotationMax");
    w.maxChange = Get<double>(wp, "waterPhysics", "maxChange");
    w.particlesToSolve = Get<int>(wp, "waterPhysics", "particlesToSolve");
    w.spawningSpeed = Get<double>(wp, "waterPhysics", "spawningSpeed");
    w.particleTorque = Get<double>(wp, "waterPhysics", "particleTorque");
    w.platformMoveTime = Get<double>(wp, "waterPhysics", "platformMoveTime");
    w.checkPassedParticlesPeriod = Get<double>(wp, "waterPhysics", "checkPassedParticlesPeriod");
    w.particleLifeTime = Get<double>(wp, "waterPhysics", "particleLifeTime");
    w.maxParticlesInPool = Get<int>(wp, "waterPhysics", "maxParticlesInPool");
    if (w.spawningSpeed <= 0 || w.checkPassedParticlesPeriod <= 0 || w.particleLifeTime <= 0 ||
        w.maxParticlesInPool < 1 || w.maxParticlesInPool > 1000) {
        throw std::invalid_argument("content/level1/puzzles.json: waterPhysics' pour needs positive times and "
                                    "maxParticlesInPool 1..1000");
    }

    const json& answers = At(wp, "waterPhysics", "answer");
    // Without this, a range-for over a JSON object would walk its values and take them for
    // answers.
    if (!answers.is_array()) throw std::invalid_argument("content/level1/puzzles.json: waterPhysics.answer must be a list");
    for (const json& a : answers) {
        WaterPhysicsData::PlatformAnswer answer{Get<std::string>(a, "waterPhysics.answer", "index"),
                                                Get<double>(a, "waterPhysics.answer", "angle"),
                                                Get<double>(a, "waterPhysics.answer", "x"),
                                                Get<double>(a, "waterPhysics.answer", "y")};
        // The angle range is half open: 359.9 passes and 360 fails, being the same turn as 0. The
        // fractions include both ends. The conditions state what is allowed and negate it, so a
        // NaN would fail too.
        if (answer.index.empty() || answer.index.size() > w.maxIndexLength || !(answer.angle >= 0 && answer.angle < 360) ||
            !(answer.x >= 0 && answer.x <= 1) || !(answer.y >= 0 && answer.y <= 1)) {
            throw std::invalid_argument("content/level1/puzzles.json: waterPhysics.answer needs an index, an angle in "
                                        "0..360 and fractions 0..1");
        }
        w.answer.push_back(std::move(answer));
    }

    const json& vs = At(root, "", "valveSafe");
    d.valveSafe.combinationA = Combination(vs, "combinationA");
    d.valveSafe.combinationB = Combination(vs, "combinationB");

    d.maxRecycledCans = Get<int>(At(root, "", "magnetCrane"), "magnetCrane", "maxRecycledCans");

    const json& cm = At(root, "", "catMouse");
    d.catMouse = {Get<int>(cm, "catMouse", "arrowCount"), Get<int>(cm, "catMouse", "maxTileIndex"),
                  Get<int>(cm, "catMouse", "maxLevel"), Get<int>(cm, "catMouse", "levelCount"), {}};
    // With maxLevel 5, counts 1 to 5 pass; a maxLevel below 1 leaves no count that does.
    if (d.catMouse.levelCount < 1 || d.catMouse.levelCount > d.catMouse.maxLevel) {
        throw std::invalid_argument("content/level1/puzzles.json: catMouse.levelCount must be 1..maxLevel");
    }
    d.catMouse.secretCode = Get<std::vector<std::string>>(cm, "catMouse", "secretCode");
    // Fewer than 4 keys would be typed by chance while playing; the pad has six code keys.
    if (d.catMouse.secretCode.size() < 4 || d.catMouse.secretCode.size() > 16) {
        throw std::invalid_argument("content/level1/puzzles.json: catMouse.secretCode needs 4..16 keys");
    }
    for (const auto& key : d.catMouse.secretCode) {
        static constexpr std::string_view Keys[] = {"Up", "Down", "Left", "Right", "A", "B"};
        if (std::find(std::begin(Keys), std::end(Keys), key) == std::end(Keys)) {
            throw std::invalid_argument("content/level1/puzzles.json: catMouse.secretCode has \"" + key +
                                        "\"; the keys are Up, Down, Left, Right, A and B");
        }
    }

    d.uvHoldSeconds = Get<double>(At(root, "", "uvLight"), "uvLight", "holdSeconds");

    const json& fd = At(root, "", "finalDevice");
    auto& f = d.finalDevice;
    f.degreesPerSecond = Get<double>(fd, "finalDevice", "degreesPerSecond");
    f.minAngle = Get<double>(fd, "finalDevice", "minAngle");
    f.maxAngle = Get<double>(fd, "finalDevice", "maxAngle");
    f.minGap = Get<double>(fd, "finalDevice", "minGap");
    f.pushBack = Get<double>(fd, "finalDevice", "pushBack");
    f.collisionEffectSeconds = Get<double>(fd, "finalDevice", "collisionEffectSeconds");
    f.tolerance = Get<double>(fd, "finalDevice", "tolerance");
    f.start = Arms(fd, "start");
    f.stage1 = Arms(fd, "stage1");
    f.stage2 = Arms(fd, "stage2");
    const json& armRooms = At(fd, "finalDevice", "armRooms");
    static constexpr const char* ArmNames[] = {"Triangle", "Square", "Pentagon", "Circle"};
    // ArmNames follows the index order of Arms, so armRooms[i], start[i] and the stage angles mean
    // the same arm. The names serve as keys here and as words in the error below.
    for (std::size_t i = 0; i < f.armRooms.size(); ++i) f.armRooms[i] = Room(armRooms, "finalDevice.armRooms", ArmNames[i]);
    // Arms never pass a list neighbour (the collision stops them minGap apart),
    // so a stage that changes the start's order of two neighbours, or packs
    // them closer than minGap, can never be reached by play.
    for (const auto& [stage, key] : {std::pair{&f.stage1, "stage1"}, std::pair{&f.stage2, "stage2"}}) {
        for (std::size_t i = 0; i + 1 < stage->size(); ++i) {
            const double gap = (*stage)[i + 1] - (*stage)[i];
            // The sign of the gap is the order. With start 0, 30 a stage of 50, 20 has gap -30 and
            // fails; with minGap 10, a stage of 20, 28 keeps the order but fails on 8 < 10. Equal
            // start angles count as not rising, so the stage has to fall there. Three pairs are
            // compared; triangle and circle are not neighbours.
            if ((gap > 0) != (f.start[i + 1] - f.start[i] > 0) || std::fabs(gap) < f.minGap) {
                throw std::invalid_argument(std::string("content/level1/puzzles.json: finalDevice.") + key + ": " +
                                            ArmNames[i] + " and " + ArmNames[i + 1] +
                                            " must keep the start's order, at least minGap apart");
            }
        }
    }

    const json& sl = At(root, "", "slider");
    auto& s = d.slider;
    s.width = Get<int>(sl, "slider", "width");
    s.height = Get<int>(sl, "slider", "height");
    s.keyBrick = Get<int>(sl, "slider", "keyBrick");
    s.goalRow = Get<int>(sl, "slider", "goalRow");
    s.goalColumn = Get<int>(sl, "slider", "goalColumn");
    for (const json& brick : At(sl, "slider", "bricks")) {
        // A brick gets no id in the file; its place in the list is the id that keyBrick and
        // solution use, so reordering the list changes what they mean.
        s.bricks.push_back({Get<int>(brick, "slider.bricks", "length"),
                            Get<std::string>(brick, "slider.bricks", "orientation"),
                            Get<int>(brick, "slider.bricks", "row"), Get<int>(brick, "slider.bricks", "column")});
    }
    // Must follow the loop, which settles the number of bricks. The cast keeps the comparison
    // signed. With three bricks 0 to 2 pass; with none, every value fails.
    if (s.keyBrick < 0 || s.keyBrick >= static_cast<int>(s.bricks.size())) {
        throw std::invalid_argument("content/level1/puzzles.json: slider.keyBrick names no brick");
    }
    s.rowSpacing = Get<double>(sl, "slider", "rowSpacing");
    s.columnSpacing = Get<double>(sl, "slider", "columnSpacing");
    if (s.rowSpacing <= 0 || s.columnSpacing <= 0)
        throw std::invalid_argument("content/level1/puzzles.json: slider.rowSpacing and columnSpacing must be positive");
    const json& templates = At(sl, "slider", "templates");
    s.brick1x2Green = BrickTemplate(templates, "brick1x2Green");
    s.brick1x3Green = BrickTemplate(templates, "brick1x3Green");
    s.brick2x1Blue = BrickTemplate(templates, "brick2x1Blue");
    s.brick3x1Blue = BrickTemplate(templates, "brick3x1Blue");
    s.keyBrickColor = Colour(templates, "slider.templates", "keyBrickColor");
    s.solution = Get<std::vector<int>>(sl, "slider", "solution");
    // Tests that each id exists, not that the moves solve the board. An id may appear more than
    // once, and an empty list passes.
    for (const int id : s.solution) {
        if (id < 0 || id >= static_cast<int>(s.bricks.size()))
            throw std::invalid_argument("content/level1/puzzles.json: slider.solution names no brick");
    }

    const json& points = At(root, "", "startingPoints");
    for (const auto& [name, list] : points.items()) {
        // A note under this key is not a list of strings, so without the skip it would fail as a
        // wrong type.
        if (name == "comment") continue;
        // Looks the name up again through Get instead of using list, which gives the type check
        // and an error that names the entry.
        d.startingPoints.emplace(name, Get<std::vector<std::string>>(points, "startingPoints", name.c_str()));
    }
    d.magnetMaze = MagnetMaze(root);
    return d;
}

const PuzzleData& DefaultPuzzleData()
{
    // Parsed on the first call; C++ runs this initialisation once even if threads race for it. If
    // parsing throws, the exception reaches the caller and the next call tries again. The
    // reference stays good until static objects are destroyed at exit.
    static const PuzzleData data = ParsePuzzleData(EmbeddedPuzzleJson());
    return data;
}

} // namespace Brindlecove::Schema::Data
