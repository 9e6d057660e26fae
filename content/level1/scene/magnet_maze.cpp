// SPDX-License-Identifier: MIT
// The magnet maze: Ally's vertical maze of metal floors and pipes, whose
// ball the crane delivers, and OldDog's plug and sockets that switch the
// maze's left or right magnets.
#include "content/level1/scene/magnet_maze.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_mask.hpp"
#include "game/flow/views/camera_follow.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"
#include "game/level1/magnet_kit/magnet.hpp"
#include "game/level1/magnet_kit/physics_host.hpp"
#include "game/level1/magnet_maze/maze_ball.hpp"
#include "game/level1/magnet_maze/maze_controller.hpp"
#include "game/level1/magnet_maze/maze_picture.hpp"
#include "game/level1/magnet_maze/plug.hpp"
#include "game/level1/magnet_maze/socket.hpp"
#include "game/level1/magnet_maze/steering_controller.hpp"
#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Content::Level1 {

namespace MG = Brindlecove::Level1::Magnet;
using Core::GameObject;
using Core::Vec2;
using MG::BallMoveDirection;
using OneLiners::OneLinerKeys;
using namespace RoomKit;

namespace {

const Schema::Data::MagnetMazeData& Maze() { return Schema::Data::DefaultPuzzleData().magnetMaze; }

Vec2 V(Schema::Data::MazePoint p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

std::string MainText(std::string_view key) { return L10n::StringStore::Shared().GetText("Main", key); }

// The maze's own colours. Each side is told by a symbol as well as its
// colour: the left magnets and socket carry a triangle, the right ones a circle.
namespace Look {
inline constexpr Render::Color Back{0.12f, 0.13f, 0.16f, 1};
inline constexpr Render::Color Metal{0.62f, 0.64f, 0.68f, 1};
inline constexpr Render::Color MetalEdge{0.36f, 0.37f, 0.4f, 1};
inline constexpr Render::Color Pipe{0.72f, 0.45f, 0.26f, 1};
inline constexpr Render::Color PipeShine{0.9f, 0.66f, 0.45f, 1};
inline constexpr Render::Color Button{0.78f, 0.2f, 0.16f, 1};
inline constexpr Render::Color ButtonLit{0.35f, 0.85f, 0.4f, 1};
inline constexpr Render::Color Steel{0.8f, 0.82f, 0.86f, 1};
inline constexpr Render::Color Left{0.95f, 0.68f, 0.2f, 1};   // amber, triangle
inline constexpr Render::Color Right{0.35f, 0.62f, 0.95f, 1}; // blue, circle
inline constexpr Render::Color MagnetRed{0.7f, 0.16f, 0.14f, 1};
inline constexpr Render::Color Rubber{0.14f, 0.14f, 0.16f, 1};
inline constexpr Render::Color Cable{0.1f, 0.1f, 0.12f, 1};
} // namespace Look

// The maze's physics runs here, far below every view: nothing a view does
// ever moves a body, and the crane's world is elsewhere.
constexpr Vec2 kWorldAt{0, -120.0f};
// The close-up's window onto the maze, in the close-up's panel.
constexpr Vec2 kWindowAt{0, 0.1f};
constexpr Vec2 kWindowSize{8.4f, 7.2f};
// The board on the wall shows the whole maze at this scale.
constexpr Vec2 kBoardAt{3.6f, 1.0f};
constexpr Vec2 kBoardSize{5.0f, 4.2f};
constexpr float kBoardScale = 0.25f;

Effects::EffectSequence& Sequence(GameObject& owner) { return owner.AddComponent<Effects::EffectSequence>(); }

void Show(Effects::EffectSequence& sequence, GameObject& target, bool active)
{
    auto& entry = sequence.Add<Effects::SetActiveEffect>();
    entry.target = &target;
    entry.active = active;
}

Effects::EffectSequence& Sound(GameObject& fx, std::string name, const char* clip, float volume = 1.0f)
{
    auto& sequence = Sequence(Child(fx, std::move(name)));
    auto& sound = sequence.Add<Effects::SoundEffect>();
    sound.SetClip(clip);
    sound.volume = volume;
    return sequence;
}

void Says(Effects::EffectSequence& sequence, OneLiners::OneLinerLimiter& line)
{
    sequence.Add<Effects::EventEffect>().onPlay.SubscribeForever([h = Core::Handle<OneLiners::OneLinerLimiter>(&line)] {
        if (auto* l = h.Get()) l->Play();
    });
}

// The side's symbol: a triangle for the left, a ring for the right.
void Symbol(GameObject& parent, std::string name, Vec2 at, BallMoveDirection side, float size, int order)
{
    auto& symbol = Child(parent, std::move(name), at);
    if (side == BallMoveDirection::Left) {
        Polygon(symbol, "Triangle", {{0, size * 0.5f}, {-size * 0.5f, -size * 0.4f}, {size * 0.5f, -size * 0.4f}},
                Look::Left, order);
    } else {
        Ellipse(symbol, "Ring", {}, {size, size}, Look::Right, order);
        Ellipse(symbol, "Hole", {}, {size * 0.5f, size * 0.5f}, Look::Back, order + 1);
    }
}

// --- Ally's maze ---------------------------------------------------------

const char* FloorTag(const Schema::Data::MazeSegment& s) { return s.kind == "Metal" ? MG::MazeBall::MetalFloorTag : MG::MazeBall::PipeFloorTag; }
const char* WallTag(const Schema::Data::MazeSegment& s) { return s.kind == "Metal" ? MG::MazeBall::MetalWallTag : MG::MazeBall::PipeWallTag; }

// A segment of the maze as a thin solid box along it: a box blocks from
// both sides (a chain edge only from its right), and the drawing's line is
// as thick as the box.
constexpr float kSlab = 0.12f;

Physics::BoxCollider2D& Slab(GameObject& world, std::string name, const Schema::Data::MazeSegment& s)
{
    const Vec2 from = V(s.from), to = V(s.to);
    auto& piece = Child(world, std::move(name), (from + to) * 0.5f);
    piece.GetTransform().SetLocalRotation(std::atan2(to.y - from.y, to.x - from.x) * 180.0f / 3.14159265f);
    auto& box = piece.AddComponent<Physics::BoxCollider2D>();
    box.size = {(to - from).Length() + kSlab, kSlab};
    return box;
}

// The maze's bodies under `world`: floors and walls as edges, the finish
// button as a box, the ball (inactive until the crane is solved).
MG::MazeBall& MazePhysics(GameObject& world, GameObject& fx)
{
    const auto& maze = Maze();
    int i = 0;
    for (const auto& floor : maze.floors) {
        auto& edge = Slab(world, "Floor" + std::to_string(++i), floor);
        edge.GetGameObject().SetTag(FloorTag(floor));
        edge.friction = 0.6f;
    }
    i = 0;
    for (const auto& wall : maze.walls) {
        auto& edge = Slab(world, "Wall" + std::to_string(++i), wall);
        edge.GetGameObject().SetTag(WallTag(wall));
        edge.friction = 0.2f;
        edge.bounciness = 0.15f;
    }
    auto& finish = Child(world, "Finish", V(maze.finishAt));
    finish.SetTag(MG::MazeBall::FinishTag);
    finish.AddComponent<Physics::BoxCollider2D>().size = V(maze.finishSize);

    auto& ballObject = Child(world, "Ball", V(maze.ballStart), false);
    auto& body = ballObject.AddComponent<Physics::Rigidbody2D>();
    body.mass = static_cast<float>(maze.ballMass);
    body.continuousCollision = true;
    body.angularDrag = 0.2f;
    auto& circle = ballObject.AddComponent<Physics::CircleCollider2D>();
    circle.radius = static_cast<float>(maze.ballRadius);
    circle.friction = 0.5f;
    auto& ball = ballObject.AddComponent<MG::MazeBall>();
    ball._rigidbody = &body;
    ball._moveSpeed = static_cast<float>(maze.moveSpeed);
    ball._rollFeedbackMagnitude = static_cast<float>(maze.rollFeedbackMagnitude);
    ball._hitWallMagnitude = static_cast<float>(maze.hitWallMagnitude);
    ball._leaveFloorAfter = static_cast<float>(maze.leaveFloorAfter);
    const auto sounds = std::filesystem::path(BC_CONTENT_DIR) / "level1/sounds";
    for (auto [source, clip] : {std::pair{&ball._rollMetalAudio, "maze_roll_metal"}, std::pair{&ball._rollPipeAudio, "maze_roll_pipe"}}) {
        auto& audio = Child(ballObject, clip).AddComponent<Audio::AudioSource>();
        if (auto loaded = Audio::AudioDevice::Shared().LoadClip(sounds / (std::string(clip) + ".wav")); loaded.clip)
            audio.SetClip(loaded.clip);
        *source = &audio;
    }
    ball._fallOnMetalFeedback = &Sound(fx, "LandMetal", "maze_land_metal");
    ball._fallOnPipeFeedback = &Sound(fx, "LandPipe", "maze_land_pipe");
    ball._hitMetalWallFeedback = &Sound(fx, "HitMetal", "maze_hit_metal", 0.7f);
    ball._hitPipeWallFeedback = &Sound(fx, "HitPipe", "maze_hit_pipe", 0.7f);
    ball._fallOnButtonFeedback = &Sound(fx, "Button", "maze_button");
    return ball;
}

// The drawing of the maze in its own units: floors, walls, the button, and
// the ball's picture (returned). `lit` is the button's solved look; line
// widths are world units, so a small drawing passes a smaller lineScale.
GameObject& MazeArt(GameObject& content, GameObject*& lit, float lineScale)
{
    const auto& maze = Maze();
    const auto w = static_cast<float>(maze.width);
    const auto h = static_cast<float>(maze.height);
    Rect(content, "Back", {}, {w, h}, Look::Back, 1);
    // Rivets along the back, so the scrolling reads as movement.
    for (int row = 0; row < static_cast<int>(h); ++row)
        for (int col = 0; col < 2; ++col)
            Ellipse(content, "Rivet" + std::to_string(row) + "_" + std::to_string(col),
                    {(col == 0 ? -0.3f : 0.3f) * w, h / 2 - 0.5f - static_cast<float>(row)}, {0.08f, 0.08f}, Look::MetalEdge, 2);
    int i = 0;
    const auto segment = [&](const Schema::Data::MazeSegment& s, const std::string& name) {
        const bool metal = s.kind == "Metal";
        const std::vector<Vec2> points{V(s.from), V(s.to)};
        if (metal) {
            // A steel girder: a dark edge under a bright face.
            Line(content, name + "Edge", points, 0.2f * lineScale, Look::MetalEdge, 3);
            Line(content, name, points, 0.12f * lineScale, Look::Metal, 4);
        } else {
            // A copper pipe: round, with a shine along it.
            Line(content, name, points, 0.24f * lineScale, Look::Pipe, 3);
            Line(content, name + "Shine", points, 0.06f * lineScale, Look::PipeShine, 4);
        }
    };
    for (const auto& floor : maze.floors) segment(floor, "Floor" + std::to_string(++i));
    i = 0;
    for (const auto& wall : maze.walls) segment(wall, "Wall" + std::to_string(++i));
    auto& button = Child(content, "Button", V(maze.finishAt));
    const Vec2 size = V(maze.finishSize);
    Rect(button, "Base", {0, -size.y * 0.25f}, {size.x, size.y * 0.5f}, Look::MetalEdge, 3);
    Ellipse(button, "Cap", {0, size.y * 0.1f}, {size.x * 0.7f, size.y * 0.9f}, Look::Button, 4);
    lit = &Child(button, "Lit", {}, false);
    Ellipse(*lit, "Cap", {0, size.y * 0.1f}, {size.x * 0.7f, size.y * 0.9f}, Look::ButtonLit, 5);
    Line(*lit, "Tick", {{-0.15f, 0.05f}, {-0.05f, -0.05f}, {0.15f, 0.15f}}, 0.05f, Look::Back, 6);
    // The goal's flag above the button, so it reads without its colour.
    Line(button, "Pole", {{size.x * 0.45f, 0}, {size.x * 0.45f, 0.9f}}, 0.04f, Look::Steel, 3);
    Polygon(button, "Flag", {{size.x * 0.45f, 0.9f}, {size.x * 0.45f + 0.35f, 0.78f}, {size.x * 0.45f, 0.66f}}, Look::ButtonLit, 4);

    auto& ball = Child(content, "Ball", V(maze.ballStart), false);
    const auto r = static_cast<float>(maze.ballRadius);
    Ellipse(ball, "Body", {}, {2 * r, 2 * r}, Look::Steel, 7);
    Ellipse(ball, "Shine", {-0.3f * r, 0.3f * r}, {0.6f * r, 0.6f * r}, {1, 1, 1, 1}, 8);
    Line(ball, "Mark", {{0, -0.8f * r}, {0, -0.3f * r}}, 0.05f, Look::MetalEdge, 8);
    return ball;
}

void InsideMask(GameObject& object)
{
    for (auto* renderer : object.GetComponentsInChildren<Render::RendererComponent>(true))
        renderer->maskInteraction = Render::MaskInteraction::VisibleInsideMask;
}

// A bank of magnets beside the window: a horseshoe per floor level with the
// side's symbol; "Glow" shows while the side is switched on.
GameObject& MagnetBank(GameObject& parent, std::string name, Vec2 at, BallMoveDirection side, float height, float scale)
{
    auto& bank = Child(parent, std::move(name), at);
    const float facing = side == BallMoveDirection::Left ? 1.0f : -1.0f; // the poles face the maze
    auto& glow = Child(bank, "Glow", {}, false);
    const Render::Color colour = side == BallMoveDirection::Left ? Look::Left : Look::Right;
    Rect(glow, "Field", {facing * 0.35f * scale, 0}, {0.5f * scale, height}, Render::Color{colour.r, colour.g, colour.b, 0.35f}, 2);
    const int count = 3;
    for (int i = 0; i < count; ++i) {
        const float y = height / 2 - height * (static_cast<float>(i) + 0.5f) / count;
        auto& magnet = Child(bank, "Magnet" + std::to_string(i + 1), {0, y});
        Rect(magnet, "Yoke", {-facing * 0.15f * scale, 0}, {0.3f * scale, 1.0f * scale}, Look::MagnetRed, 3);
        Rect(magnet, "PoleN", {facing * 0.1f * scale, 0.35f * scale}, {0.5f * scale, 0.3f * scale}, Look::MagnetRed, 3);
        Rect(magnet, "PoleS", {facing * 0.1f * scale, -0.35f * scale}, {0.5f * scale, 0.3f * scale}, Look::MagnetRed, 3);
        Rect(magnet, "TipN", {facing * 0.3f * scale, 0.35f * scale}, {0.12f * scale, 0.3f * scale}, Look::Steel, 4);
        Rect(magnet, "TipS", {facing * 0.3f * scale, -0.35f * scale}, {0.12f * scale, 0.3f * scale}, Look::Steel, 4);
        Symbol(magnet, "Symbol", {-facing * 0.15f * scale, 0}, side, 0.22f * scale, 5);
    }
    return bank;
}

struct MazeViews {
    GameObject* boardGlow[2]{};
    GameObject* zoomGlow[2]{};
    GameObject* boardLit = nullptr;
    GameObject* zoomLit = nullptr;
};

MG::Magnet& SideMagnet(GameObject& logic, GameObject& fx, BallMoveDirection side, GameObject& boardGlow, GameObject& zoomGlow)
{
    const bool left = side == BallMoveDirection::Left;
    auto& magnet = Child(logic, left ? "LeftMagnets" : "RightMagnets").AddComponent<MG::Magnet>();
    auto& on = Sound(fx, left ? "LeftOn" : "RightOn", "maze_magnet_on", 0.8f);
    Show(on, boardGlow, true);
    Show(on, zoomGlow, true);
    auto& off = Sound(fx, left ? "LeftOff" : "RightOff", "maze_magnet_off", 0.8f);
    Show(off, boardGlow, false);
    Show(off, zoomGlow, false);
    magnet._activateMagnetFeedback = &on;
    magnet._deactivateMagnetFeedback = &off;
    return magnet;
}

// A window of `size` onto the maze: the drawing clipped to it, following
// the maze's physics at `scale`.
MG::MazePicture& Window(GameObject& parent, std::string name, Vec2 at, Vec2 size, float scale, GameObject& world,
                        MG::MazeBall& ball, GameObject*& lit)
{
    auto& window = Child(parent, std::move(name), at);
    auto& mask = window.AddComponent<Render::SpriteMask>();
    mask.shape = Render::ShapeKind::Rectangle;
    mask.size = size;
    auto& content = Child(window, "Content");
    auto& ballPicture = MazeArt(content, lit, scale < 0.5f ? 0.4f : 1.0f);
    InsideMask(content);
    auto& picture = window.AddComponent<MG::MazePicture>();
    picture._world = &world;
    picture._ball = &ball.GetGameObject();
    picture._content = &content;
    picture._ballPicture = &ballPicture;
    picture._scale = scale;
    return picture;
}

} // namespace

ZoomHandler& BuildMagnetMaze(GameObject& view, const ChapterContext& context)
{
    GameObject* viewsObject = view.Parent();
    GameObject* room = viewsObject != nullptr ? viewsObject->Parent() : nullptr;
    if (room == nullptr) throw std::logic_error("BuildMagnetMaze: the view must sit under the main room's Views");
    MG::PhysicsHost::Ensure(context.scene);
    const auto& maze = Maze();
    const auto mazeHeight = static_cast<float>(maze.height);

    auto& logic = Child(*room, "MagnetMaze");
    auto& fx = Child(logic, "Feedback");
    auto& world = Child(logic, "World");
    world.GetTransform().SetPosition(kWorldAt);
    auto& ball = MazePhysics(world, fx);
    // The close-up's camera: a point in the maze's space that follows the
    // ball inside the maze's height, starting over the ball's first floor.
    const float reach = std::max(0.0f, (mazeHeight - kWindowSize.y) / 2);
    auto& cameraObject = Child(world, "Camera", {0, reach});
    auto& virtualCamera = cameraObject.AddComponent<Utils::VirtualCamera>();
    auto& confiner = cameraObject.AddComponent<Utils::CameraConfiner2D>();
    confiner.SetEnabled(false);
    auto& follow = logic.AddComponent<Utils::CameraFollow>();
    follow.virtualCamera = &virtualCamera;
    follow.confiner = &confiner;

    // The board on the wall: the whole maze, small, with its magnets.
    auto& board = Child(view, "MazeBoard", kBoardAt);
    Rect(board, "Frame", {}, kBoardSize, Palette::Iron, 1);
    Rect(board, "Face", {}, {kBoardSize.x - 0.2f, kBoardSize.y - 0.2f}, Palette::StoneDark, 2);
    Caption(board, {0, -kBoardSize.y / 2 - 0.3f}, "L1R_MAGNET_MAZE");
    MazeViews views;
    Window(board, "Window", {}, {static_cast<float>(maze.width) * kBoardScale, mazeHeight * kBoardScale}, kBoardScale,
           world, ball, views.boardLit);
    const float boardBankX = static_cast<float>(maze.width) * kBoardScale / 2 + 0.35f;
    views.boardGlow[0] =
        MagnetBank(board, "LeftMagnets", {-boardBankX, 0}, BallMoveDirection::Left, mazeHeight * kBoardScale, 0.5f).FindChild("Glow");
    views.boardGlow[1] =
        MagnetBank(board, "RightMagnets", {boardBankX, 0}, BallMoveDirection::Right, mazeHeight * kBoardScale, 0.5f).FindChild("Glow");

    auto& zoom = CloseUp(view, "MagnetMazeZoom", PlayerStayLocation::MagnetMaze, board, kBoardSize);
    auto& panel = *zoom.GetGameObject().FindChild("Panel");
    Rect(panel, "WindowFrame", kWindowAt, {kWindowSize.x + 0.3f, kWindowSize.y + 0.3f}, Palette::Iron, 3);
    auto& big = Window(panel, "Maze", kWindowAt, kWindowSize, 1.0f, world, ball, views.zoomLit);
    big._camera = &cameraObject;
    const float bankX = kWindowSize.x / 2 + 0.75f;
    views.zoomGlow[0] = MagnetBank(panel, "LeftMagnets", {kWindowAt.x - bankX, kWindowAt.y}, BallMoveDirection::Left, kWindowSize.y, 1.0f).FindChild("Glow");
    views.zoomGlow[1] = MagnetBank(panel, "RightMagnets", {kWindowAt.x + bankX, kWindowAt.y}, BallMoveDirection::Right, kWindowSize.y, 1.0f).FindChild("Glow");
    Caption(panel, {0, -kWindowSize.y / 2 - 0.35f + kWindowAt.y}, "L1R_MAGNET_MAZE");
    Lift(zoom.GetGameObject(), Layers::CloseUp);

    auto& controller = logic.AddComponent<MG::MazeController>();
    controller._ball = &ball;
    controller._leftMagnets = {&SideMagnet(logic, fx, BallMoveDirection::Left, *views.boardGlow[0], *views.zoomGlow[0])};
    controller._rightMagnets = {&SideMagnet(logic, fx, BallMoveDirection::Right, *views.boardGlow[1], *views.zoomGlow[1])};
    controller._follow = &ball.GetGameObject();
    controller._cameraFollow = &follow;
    const Vec2 centre = world.GetTransform().Position();
    controller._cameraBoundingShape = Utils::BoundingShape{{centre.x, centre.y - reach}, {centre.x, centre.y + reach}};
    auto& solved = Sound(fx, "Solved", "maze_solved");
    Show(solved, *views.boardLit, true);
    Show(solved, *views.zoomLit, true);
    controller._solvedFeedback = &solved;
    const Core::Handle<MG::MazeController> handle(&controller);
    ball._onFinished = {[handle] {
                            if (auto* c = handle.Get()) c->OnFinished();
                        },
                        [] { MG::MazeController::Solved(); }};
    // Ally's camera follows the ball while the close-up is open.
    const auto opened = zoom.onOpenCallback;
    const auto closed = zoom.onCloseCallback;
    zoom.onOpenCallback = [opened, handle] {
        if (opened) opened();
        if (auto* c = handle.Get()) c->SetCamera(true);
    };
    zoom.onCloseCallback = [closed, handle] {
        if (closed) closed();
        if (auto* c = handle.Get()) c->SetCamera(false);
    };
    return zoom;
}

// --- OldDog's plug ----------------------------------------------------------

namespace {

// The plug's shape: its origin at the middle of the rubber head, the pins
// pointing up, the cord leaving at the bottom.
// The plug lies on the rail under the sockets: lifted straight to either
// one it leans about 17 degrees, and its pins still meet the socket.
constexpr Vec2 kPlugStart{3.2f, -1.9f};
constexpr Vec2 kPlugBody{0.7f, 0.9f};
constexpr Vec2 kPlugTip{0, 0.6f};
constexpr Vec2 kPlugTail{0, -0.5f};
constexpr Vec2 kSocketsAt{3.2f, 1.4f};
constexpr float kSocketSpacing = 0.85f;
// The rail of the wainscot the plug lies on (its top edge), and the floor.
constexpr float kRailY = -2.4f;
constexpr Vec2 kCableOutlet{1.0f, -0.6f};

// The plug and its rail share the wall's space with the crane's hall, which
// runs on whatever wall OldDog looks at: they meet only each other.
constexpr std::uint16_t kPlugCategory = 0x0100;

template <class C>
C& Apart(C& collider)
{
    collider.categoryBits = kPlugCategory;
    collider.maskBits = kPlugCategory;
    return collider;
}

MG::Socket& SocketArt(GameObject& plate, GameObject& fx, std::string name, Vec2 at, BallMoveDirection side)
{
    auto& object = Child(plate, std::move(name), at);
    Ellipse(object, "Face", {}, {1.0f, 1.0f}, Palette::Porcelain, 5);
    Ellipse(object, "Pin1", {-0.16f, 0}, {0.12f, 0.12f}, Palette::Ink, 6);
    Ellipse(object, "Pin2", {0.16f, 0}, {0.12f, 0.12f}, Palette::Ink, 6);
    // The side's symbol above the socket, and a lamp lit while it is plugged.
    Symbol(object, "Symbol", {0, 0.75f}, side, 0.36f, 6);
    auto& outline = Child(object, "Outline", {}, false);
    Ellipse(outline, "Ring", {}, {1.25f, 1.25f}, side == BallMoveDirection::Left ? Look::Left : Look::Right, 4);
    // Beside the symbol: the plug covers the socket's face.
    auto& lamp = Child(object, "Lamp", {0.42f, 0.72f});
    Ellipse(lamp, "Glass", {}, {0.2f, 0.2f}, Palette::EyeOff, 6);
    auto& lit = Child(lamp, "Lit", {}, false);
    Ellipse(lit, "Glow", {}, {0.2f, 0.2f}, side == BallMoveDirection::Left ? Look::Left : Look::Right, 7);
    auto& seat = Child(object, "Seat", Vec2{0, 0} - kPlugTip + Vec2{0, 0.05f});

    auto& socket = object.AddComponent<MG::Socket>();
    socket._direction = side;
    socket._plugPosition = &seat;
    socket._zoneSize = {0.9f, 0.9f};
    const std::string prefix = side == BallMoveDirection::Left ? "Left" : "Right";
    auto& in = Sound(fx, prefix + "In", "plug_in");
    Show(in, lit, true);
    socket._plugFeedback = &in;
    auto& out = Sound(fx, prefix + "Out", "plug_out");
    Show(out, lit, false);
    socket._unplugFeedback = &out;
    auto& show = Sequence(Child(fx, prefix + "ShowOutline"));
    Show(show, outline, true);
    socket._showOutlineFeedback = &show;
    auto& hide = Sequence(Child(fx, prefix + "HideOutline"));
    Show(hide, outline, false);
    socket._hideOutlineFeedback = &hide;
    return socket;
}

} // namespace

void BuildMazePlug(GameObject& view, const ChapterContext& context)
{
    GameObject* viewsObject = view.Parent();
    GameObject* room = viewsObject != nullptr ? viewsObject->Parent() : nullptr;
    if (room == nullptr) throw std::logic_error("BuildMazePlug: the view must sit under the main room's Views");
    MG::PhysicsHost::Ensure(context.scene);
    auto& logic = Child(*room, "MazePlug");
    auto& fx = Child(logic, "Feedback");
    auto& controller = logic.AddComponent<MG::MazeSteeringController>();

    auto& plate = Child(view, "Sockets", kSocketsAt);
    Rect(plate, "Plate", {0, 0.15f}, {2 * kSocketSpacing + 1.5f, 2.2f}, Palette::Iron, 3);
    Rect(plate, "Face", {0, 0.15f}, {2 * kSocketSpacing + 1.3f, 2.0f}, Palette::Stone, 4);
    Caption(plate, {0, -1.3f}, "L1R_SOCKETS");
    auto& left = SocketArt(plate, fx, "Socket1", {-kSocketSpacing, 0}, BallMoveDirection::Left);
    auto& right = SocketArt(plate, fx, "Socket2", {kSocketSpacing, 0}, BallMoveDirection::Right);

    // The rail the plug lies on, and the floor it falls to when dropped short.
    auto& rail = Child(view, "PlugRail", {1.4f, kRailY - 0.1f});
    Apart(rail.AddComponent<Physics::BoxCollider2D>()).size = {8.6f, 0.2f};
    auto& floor = Child(view, "PlugFloor", {1.4f, -5.0f});
    Apart(floor.AddComponent<Physics::BoxCollider2D>()).size = {12.0f, 0.2f};
    auto& leftTop = Child(view, "PlugLeftTop", {-2.6f, 3.2f});
    auto& rightBottom = Child(view, "PlugRightBottom", {5.4f, kRailY + kPlugBody.y / 2 - 0.05f});

    // The cable comes out of an outlet in the wall left of the plug and is
    // drawn only above the floor's edge: dropped to the floor, the plug's
    // cable runs down behind the skirting.
    auto& cableMask = Child(view, "CableMask", {0, 0.9f});
    auto& mask = cableMask.AddComponent<Render::SpriteMask>();
    mask.shape = Render::ShapeKind::Rectangle;
    mask.size = {19.2f, 9.0f};
    auto& cable = Child(cableMask, "Cable");
    cable.GetTransform().SetPosition(kCableOutlet);
    auto& cord = cable.AddComponent<Render::LineRenderer>();
    cord.width = 0.09f;
    cord.startColor = Look::Cable;
    cord.endColor = Look::Cable;
    cord.sortingOrder = 6;
    cord.mask = &mask;
    auto& outlet = Child(view, "CableOutlet", kCableOutlet);
    Ellipse(outlet, "Rim", {}, {0.4f, 0.4f}, Palette::Iron, 4);
    Ellipse(outlet, "Hole", {}, {0.2f, 0.2f}, Palette::Ink, 5);
    Caption(view, {kPlugStart.x, kRailY - 0.45f}, "L1R_PLUG", 0.26f);

    auto& plugObject = Child(view, "Plug", kPlugStart);
    auto& body = plugObject.AddComponent<Physics::Rigidbody2D>();
    body.mass = 0.3f;
    body.angularDrag = 2.0f;
    Apart(plugObject.AddComponent<Physics::BoxCollider2D>()).size = kPlugBody;
    Rect(plugObject, "Head", {}, kPlugBody, Look::Rubber, 7);
    Rect(plugObject, "Grip", {0, -0.1f}, {kPlugBody.x * 0.8f, 0.08f}, Palette::StoneDark, 8);
    Rect(plugObject, "Grip2", {0, 0.1f}, {kPlugBody.x * 0.8f, 0.08f}, Palette::StoneDark, 8);
    for (float x : {-0.16f, 0.16f}) Rect(plugObject, x < 0 ? "PinLeft" : "PinRight", {x, 0.52f}, {0.08f, 0.25f}, Palette::Brass, 6);
    Rect(plugObject, "Boot", {0, -0.5f}, {0.25f, 0.14f}, Look::Rubber, 7);
    auto& tail = Child(plugObject, "Tail", kPlugTail);
    auto& target = plugObject.AddComponent<Input::PointerTarget>();
    target.size = {1.1f, 1.4f};
    target.sortingOrder = 9;
    target.acceptsDrag = true;
    ClickableLook(plugObject);
    auto& plug = plugObject.AddComponent<MG::Plug>();
    plug._rigidbody = &body;
    plug._leftTop = &leftTop;
    plug._rightBottom = &rightBottom;
    plug._sockets = {&left, &right};
    plug._tipOffset = kPlugTip;

    // The clamp that holds the plug until the water platforms are done.
    auto& clamp = Child(view, "PlugClamp", kPlugStart);
    Rect(clamp, "Strap", {0, 0}, {1.3f, 0.22f}, Palette::Iron, 9);
    Rect(clamp, "LeftPost", {-0.62f, -0.25f}, {0.12f, 0.7f}, Palette::Iron, 9);
    Rect(clamp, "RightPost", {0.62f, -0.25f}, {0.12f, 0.7f}, Palette::Iron, 9);
    Ellipse(clamp, "Bolt", {}, {0.26f, 0.26f}, Palette::Brass, 10);
    Rect(clamp, "Slot", {}, {0.04f, 0.18f}, Palette::Ink, 11);
    auto& talk = Child(logic, "Lines");
    auto& heldLine = LineLimiter(talk, "HeldFast", OneLinerKeys::OL_A_LOCKED_1, OneLinerKeys::OL_O_LOCKED_1, 3);
    auto& held = Sound(fx, "HeldFast", "plug_clamp");
    auto& rattle = held.Add<Effects::ShakeEffect>();
    rattle.target = &clamp;
    rattle.amplitude = {0.05f, 0.02f};
    rattle.duration = 0.25f;
    Says(held, heldLine);
    plug._heldFastFeedback = &held;
    auto& freed = Sound(fx, "Freed", "clamp_open");
    auto& lift = freed.Add<Effects::PositionTween>();
    lift.target = &clamp;
    lift.relative = true;
    lift.destination = {0, 0.8f};
    lift.duration = 0.35f;
    freed.Add<Effects::WaitEffect>(0.35f);
    Show(freed, clamp, false);

    controller._plug = &plug;
    controller._leftSocket = &left;
    controller._rightSocket = &right;
    controller._cableParent = &cable;
    controller._plugTail = &tail;
    controller._cableRenderer = &cord;
    controller._clamp = &clamp;
    controller._freedFeedback = &freed;
    controller._solvedFeedback = &Sound(fx, "Solved", "maze_solved", 0.6f);
    // The keys act on the plug while its wall is in sight and nothing covers
    // it: no close-up or menu (they hide the navigation), no level cover
    // (its click blocker is on while the partner is awaited).
    controller._keysAvailable = [wall = Core::Handle<GameObject>(&view), &scene = context.scene] {
        const GameObject* w = wall.Get();
        const GameObject* navigation = scene.FindObject("Navigation");
        const GameObject* cover = scene.FindObject("Cover");
        const auto* blocker = cover != nullptr ? cover->GetComponent<Input::PointerTarget>() : nullptr;
        return w != nullptr && w->ActiveInHierarchy() && (navigation == nullptr || navigation->ActiveInHierarchy()) &&
               (blocker == nullptr || !blocker->Enabled());
    };
}

// --- Hints ------------------------------------------------------------------

PuzzleHints MagnetMazeHints(Detective local)
{
    (void)local;
    std::string order;
    for (const auto& side : Maze().solution) {
        if (!order.empty()) order += ", ";
        order += MainText(side == "Left" ? "L1_MAZE_LEFT" : "L1_MAZE_RIGHT");
    }
    PuzzleHints h;
    h.intro = MainText("L1_HINT_MAZE_INTRO");
    h.ally = {MainText("L1_HINT_MAZE_A1"), MainText("L1_HINT_MAZE_A2"), MainText("L1_HINT_MAZE_A3"),
              L10n::StringStore::Shared().Format("Main", "L1_HINT_MAZE_A4", order)};
    h.oldDog = {MainText("L1_HINT_MAZE_O1"), MainText("L1_HINT_MAZE_O2"), MainText("L1_HINT_MAZE_O3"),
                L10n::StringStore::Shared().Format("Main", "L1_HINT_MAZE_O4", order)};
    return h;
}

} // namespace Brindlecove::Content::Level1
