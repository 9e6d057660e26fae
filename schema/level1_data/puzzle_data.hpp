// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Brindlecove::Schema::Data {

// The designer's numbers of the first level, read from
// content/level1/puzzles.json: one reader for the server's rules, the client's
// scene builders and the tests, so a test takes the solution from the same
// place as the game. No dependency on game/ or server/.
struct WalkieTalkieData {
    int min = 0, max = 99, start1 = 0, start2 = 0, target1 = 0, target2 = 0, maxChange = 10;
};

struct SoundClipData {
    std::string name;
    double length = 0; // seconds: the duration of a dot or a line
};

// Each detective's knock rhythm as symbol names ("Dot", "Line",
// "SymbolSpace", "LetterSpace", "WordSpace"); the client turns them into its
// Morse codes and refuses a name it does not know.
struct DoorKnockData {
    SoundClipData dotClip, lineClip;
    std::vector<std::pair<std::string, double>> morseDelays; // space name -> seconds
    double emitterSignalsDelay = 0;
    std::vector<double> progressiveDifficulty; // ms per difficulty index
    std::vector<std::string> allyPattern, oldDogPattern;
};

struct ValvePressureData {
    double maxSpeed = 127, pressurePerSpeed = 0.5, followRate = 1, maxPressure = 20;
    double targetMinA = 0, targetMaxA = 0, targetMinB = 0, targetMaxB = 0, holdSeconds = 1;
};

struct PipesAndValvesData {
    int valveCount = 0, rotationSteps = 4, portalCount = 0;
    // Whose room holds each goal: only that detective reports its water.
    std::string goalARoom = "Ally", goalBRoom = "OldDog";
    // Ally's portals write portalsA (the list in Ally's room), OldDog's portalsB; swapped when false.
    bool allyWritesPortalsA = true;
    std::vector<std::string> colors;
};

struct WaterPhysicsData {
    int maxPlatforms = 0;
    std::size_t maxIndexLength = 16;
    double positionMin = 0, positionMax = 0, rotationMin = 0, rotationMax = 0, maxChange = 0;
    int particlesToSolve = 0;
    // The client's pour: seconds between drops, spin of a new drop, seconds
    // of a platform's animated move, seconds between count reports, seconds
    // a drop lives, and the most drops at once.
    double spawningSpeed = 0.08, particleTorque = 0, platformMoveTime = 0.35, checkPassedParticlesPeriod = 4;
    double particleLifeTime = 6;
    int maxParticlesInPool = 100;
    // A layout that solves the pour: angle in 0..360, x and y the fractions
    // of each rail's travel.
    struct PlatformAnswer {
        std::string index;
        double angle = 0, x = 0.5, y = 0.5;
    };
    std::vector<PlatformAnswer> answer;
};

// A wall safe's combination: [turn, zone] names ("Left"/"Right";
// "Top"/"Left"/"Bottom"/"Right"), checked when read.
struct ValveSafeData {
    std::vector<std::pair<std::string, std::string>> combinationA, combinationB;
};

struct CatMouseData {
    int arrowCount = 0, maxTileIndex = 0, maxLevel = 0;
    // Regular levels 0..levelCount-1; levelCount itself is reached when the
    // last one is cleared. The bonus level is past it and never shared.
    int levelCount = 0;
    // The pad keys that open the bonus level on one screen, by name ("Up",
    // "Down", "Left", "Right", "A", "B"), in the order they are typed.
    std::vector<std::string> secretCode;
};

struct FinalDeviceData {
    double degreesPerSecond = 45, minAngle = -90, maxAngle = 90, minGap = 10, pushBack = 2;
    double collisionEffectSeconds = 0.5, tolerance = 5;
    std::array<double, 4> start{}, stage1{}, stage2{}; // Triangle, Square, Pentagon, Circle
    // Whose joysticks turn each arm, in the same order: only that detective moves it.
    std::array<std::string, 4> armRooms{"Ally", "Ally", "OldDog", "OldDog"};
};

struct BrickData {
    int length = 2;
    std::string orientation;
    int row = 0, column = 0;
};

// The look of one kind of brick: its colour (red, green, blue, alpha in
// 0..1) and the gap left round it inside its cells, in world units.
struct BrickTemplateData {
    std::array<float, 4> color{1, 1, 1, 1};
    double inset = 0.05;
};

struct SliderData {
    int width = 0, height = 0, keyBrick = 0, goalRow = 0, goalColumn = 0;
    std::vector<BrickData> bricks;
    // World units between the centres of neighbouring rows and columns.
    double rowSpacing = 0.8, columnSpacing = 0.8;
    // Horizontal bricks of length 2 and 3, vertical ones of length 2 and 3.
    BrickTemplateData brick1x2Green, brick1x3Green, brick2x1Blue, brick3x1Blue;
    std::array<float, 4> keyBrickColor{1, 0, 0, 1};
    // The recorded solution: the ids of the bricks pressed, in order.
    std::vector<int> solution;
};

// The magnet maze, in world units (100 reference pixels), maze-local with y
// up and the origin at the maze's centre. Floors carry the ball, walls stop
// it sideways; "Metal" or "Pipe" says which rolling and landing sounds play.
struct MazePoint {
    double x = 0, y = 0;
};

struct MazeSegment {
    std::string kind; // "Metal" or "Pipe"
    MazePoint from, to;
};

struct MagnetMazeData {
    double width = 8, height = 14, ballRadius = 0.3, ballMass = 1;
    MazePoint ballStart;
    double moveSpeed = 1, rollFeedbackMagnitude = 0.2, hitWallMagnitude = 0.1, leaveFloorAfter = 0.25;
    std::vector<MazeSegment> floors, walls;
    MazePoint finishAt, finishSize;
    // The sides to switch on, in order ("Left", "Right"): each held until the
    // ball rests on the next floor, the last one drops it onto the finish.
    std::vector<std::string> solution;
};

struct PuzzleData {
    WalkieTalkieData walkieTalkie;
    DoorKnockData doorKnock;
    ValvePressureData valvePressure;
    PipesAndValvesData pipesAndValves;
    WaterPhysicsData waterPhysics;
    int maxRecycledCans = 127;
    CatMouseData catMouse;
    double uvHoldSeconds = 3;
    FinalDeviceData finalDevice;
    SliderData slider;
    ValveSafeData valveSafe;
    // Cutscene name -> puzzles that count as solved when a room starts there.
    std::map<std::string, std::vector<std::string>, std::less<>> startingPoints;
    MagnetMazeData magnetMaze;
};

// Throws std::invalid_argument naming the missing or wrong entry: the data
// file is ours, so a bad one is a build mistake, not outside input.
[[nodiscard]] PuzzleData ParsePuzzleData(std::string_view json);
// The data file as it was at build time.
[[nodiscard]] const PuzzleData& DefaultPuzzleData();
[[nodiscard]] std::string_view EmbeddedPuzzleJson() noexcept;

} // namespace Brindlecove::Schema::Data
