// SPDX-License-Identifier: MIT
#include "content/level1/scene/cat_mouse.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/level1/scene/cat_mouse_screens.hpp"
#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/interaction/hints/hints.hpp"
#include "game/level1/cat_mouse/levels.hpp"
#include "game/level1/cat_mouse/manager.hpp"
#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Content::Level1 {

using Core::GameObject;
using Core::Vec2;
namespace CM = Brindlecove::Level1::CatMouse;
using namespace RoomKit;

namespace {

// Builds the computer with the cat and mouse puzzle: the object in the room, its close-up, the
// board on the screen and the hint texts. CatMouseComputer gives a Manager the shipped levels and
// pairs it with a BoardView. When the manager reports a loaded level the view draws it anew, and
// from then on each frame it copies positions and states from the model without changing them. The
// view's lists run parallel to the model's, so the two must stay in the same order. CatMouseHints
// finds the manager through a static handle.
std::string MainText(std::string_view key) { return L10n::StringStore::Shared().GetText("Main", key); }
template <class... Args>
std::string MainText(std::string_view key, const Args&... args)
{
    return L10n::StringStore::Shared().Format("Main", key, args...);
}

// The screen's own palette: a green phosphor board. Every kind also has its
// own shape, so no element is told by colour alone.
namespace Phosphor {
inline constexpr Render::Color Back{0.05f, 0.1f, 0.06f, 1};
inline constexpr Render::Color Tile{0.16f, 0.32f, 0.2f, 1};
inline constexpr Render::Color Goal{0.95f, 0.82f, 0.3f, 1};
inline constexpr Render::Color Hole{0.02f, 0.02f, 0.02f, 1};
inline constexpr Render::Color Opener{0.4f, 0.75f, 0.95f, 1};
inline constexpr Render::Color Wall{0.85f, 0.9f, 0.85f, 1};
// The same colour as the opener, which ties the switch to what it moves.
inline constexpr Render::Color Door{0.4f, 0.75f, 0.95f, 1};
inline constexpr Render::Color Mouse{0.78f, 0.78f, 0.8f, 1};
inline constexpr Render::Color ArrowAlly{0.95f, 0.45f, 0.45f, 1};
inline constexpr Render::Color ArrowOldDog{0.95f, 0.7f, 0.35f, 1};
inline constexpr Render::Color Grey{0.4f, 0.45f, 0.42f, 1};
inline constexpr Render::Color Text{0.7f, 1.0f, 0.75f, 1};
} // namespace Phosphor

// Draw orders of the board start above the screen's glass.
constexpr int kOver = 2;
// The board's area in the close-up's panel.
constexpr Vec2 kBoardCentre{0, 0.5f};
// Smaller than the screen's glass, which leaves room for the waiting arrows at the sides and the
// status line below.
constexpr Vec2 kBoardArea{7.0f, 4.6f};

// Draws the loaded level and follows its model each frame.
class BoardView final : public Core::Component {
public:
    // Not owned. It is set right after the component is added, and both Rebuild and Follow accept
    // null.
    CM::Manager* manager = nullptr;

    void Rebuild();

protected:
    void LateUpdate(float) override { Follow(); }

private:
    // Template units to panel units. _origin is the centre of cell (0, 0), and y needs no flip
    // because it grows upwards in both.
    [[nodiscard]] Vec2 Screen(CM::Vec2 p) const { return {_origin.x + p.x * _scale, _origin.y + p.y * _scale}; }
    [[nodiscard]] Vec2 Home(const CM::Arrow& arrow, int rank) const;
    void Follow();

    GameObject* _drawing = nullptr;
    Vec2 _origin{};
    float _scale = 1.0f; // screen units per template unit
    float _tile = 1.0f;  // a tile's size on screen
    float _boardHalfWidth = 0.0f;
    // Each list is indexed like its list in the model. _doors and _holeMice hold null where there
    // is nothing to switch, because leaving an entry out would shift all later ones.
    std::vector<GameObject*> _arrows, _greyArrows, _mice, _doors, _holeMice, _cursors;
    Render::TextRenderer* _status = nullptr;
};

// Seven corners around the middle of the tile, as fractions of its size: 0.7 high and 0.6 wide.
std::vector<Vec2> ArrowShape(float s)
{
    // Points up; the object's rotation turns it.
    return {{0, 0.36f * s}, {-0.3f * s, -0.05f * s}, {-0.12f * s, -0.05f * s}, {-0.12f * s, -0.34f * s},
            {0.12f * s, -0.34f * s}, {0.12f * s, -0.05f * s}, {0.3f * s, -0.05f * s}};
}

// The arrow's waiting place beside the board; rank is its place among its owner's arrows. The
// limit of 3.9 keeps it on the glass, which ends at 4.4. On a 5 by 5 board a tile is 0.92, so x is
// 2.3 + 1.47 = 3.77; a board 7 wide with the same tiles would give 4.69 and is held at 3.9.
Vec2 BoardView::Home(const CM::Arrow& arrow, int rank) const
{
    // Ally's arrows wait left of the board, OldDog's right of it.
    const float x = (arrow.owner == Detective::Ally ? -1.0f : 1.0f) * std::min(_boardHalfWidth + 1.6f * _tile, 3.9f);
    // Ranks 0, 1 and 2 wait at y 1.5, 0.4 and -0.7.
    return {x, kBoardCentre.y + 1.0f - static_cast<float>(rank) * 1.1f};
}

void BoardView::Rebuild()
{
    if (_drawing != nullptr) _drawing->Destroy();
    // These pointers lead into the drawing that is being destroyed, so they are dropped before the
    // early return below.
    _arrows.clear();
    _greyArrows.clear();
    _mice.clear();
    _doors.clear();
    _holeMice.clear();
    _cursors.clear();
    const CM::Level* level = manager != nullptr ? manager->CurrentLevel() : nullptr;
    const CM::LevelFile* file = manager != nullptr ? manager->LoadedFile() : nullptr;
    if (level == nullptr || file == nullptr) return;
    _drawing = &GetGameObject().CreateChild("Drawing");
    auto& root = *_drawing;
    const float ts = level->GetBoard().TileSize();
    // At least 1, so that an empty size in the file cannot cause a division by zero.
    const int w = std::max(file->width, 1);
    const int h = std::max(file->height, 1);
    // The largest square tile that fits both ways, but no more than 1.1. A 10 by 5 board gets
    // min(0.7, 0.92, 1.1) = 0.7, a 5 by 4 board min(1.4, 1.15, 1.1) = 1.1.
    _tile = std::min({kBoardArea.x / static_cast<float>(w), kBoardArea.y / static_cast<float>(h), 1.1f});
    _scale = _tile / ts;
    // Home reads this, so it has to be set before the arrows are placed.
    _boardHalfWidth = _tile * static_cast<float>(w) / 2;
    // Cell (0, 0) top left; template y grows up as rows go down.
    _origin = {kBoardCentre.x - _tile * static_cast<float>(w - 1) / 2, kBoardCentre.y + _tile * static_cast<float>(h - 1) / 2};
    using E = CM::Element;
    // Asks whether this player's screen may show a kind of element. A special tile that it may not
    // show is drawn as plain floor, so the player has to learn of it from the partner.
    const auto sees = [&](E e) { return manager->Sees(e); };

    auto& tiles = Child(root, "Tiles");
    for (const auto& tile : level->GetBoard().Tiles()) {
        auto& t = Child(tiles, "Tile" + std::to_string(tile.index), Screen(tile.position));
        Rect(t, "Floor", {}, {_tile * 0.92f, _tile * 0.92f}, Phosphor::Tile, kOver + 1);
        if (tile.kind == CM::TileKind::Goal && sees(E::Goal)) {
            // A target: rings.
            Ellipse(t, "Goal", {}, {_tile * 0.7f, _tile * 0.7f}, Phosphor::Goal, kOver + 2);
            Ellipse(t, "GoalRing", {}, {_tile * 0.46f, _tile * 0.46f}, Phosphor::Tile, kOver + 3);
            Ellipse(t, "GoalCentre", {}, {_tile * 0.22f, _tile * 0.22f}, Phosphor::Goal, kOver + 4);
        } else if (tile.kind == CM::TileKind::Hole && sees(E::Hole)) {
            // A pit with a rim.
            Ellipse(t, "Rim", {}, {_tile * 0.74f, _tile * 0.74f}, Phosphor::Grey, kOver + 2);
            Ellipse(t, "Hole", {}, {_tile * 0.62f, _tile * 0.62f}, Phosphor::Hole, kOver + 3);
            // Starts hidden; Follow shows it while the tile has a mouse inside.
            auto& inside = Child(t, "MouseInside", {}, false);
            Ellipse(inside, "Mouse", {}, {_tile * 0.3f, _tile * 0.22f}, Phosphor::Mouse, kOver + 4);
            _holeMice.push_back(&inside);
        } else if (tile.kind == CM::TileKind::DoorOpener && sees(E::DoorOpener)) {
            // A diamond switch.
            const float d = _tile * 0.32f;
            Polygon(t, "Opener", {{0, d}, {d, 0}, {0, -d}, {-d, 0}}, Phosphor::Opener, kOver + 2);
        }
        // The exact opposite of the hole branch's condition, so each tile adds one entry and
        // _holeMice[i] belongs to tile i.
        if (tile.kind != CM::TileKind::Hole || !sees(E::Hole)) _holeMice.push_back(nullptr);
    }
    auto& walls = Child(root, "Walls");
    for (std::size_t i = 0; i < level->GetBoard().Walls().size(); ++i) {
        const auto& wall = level->GetBoard().Walls()[i];
        // Half a tile off a centre across x: it stands between columns.
        const float across = wall.position.x / ts;
        // An x of 1.5 tiles is 0.5 from the nearest whole number, so the wall is vertical; an x of
        // 2.0 tiles is 0 away, so it is horizontal. The 0.25 lies midway and absorbs rounding
        // errors.
        const bool vertical = std::fabs(across - std::round(across)) > 0.25f;
        const Vec2 size = vertical ? Vec2{_tile * 0.1f, _tile} : Vec2{_tile, _tile * 0.1f};
        const bool shown = wall.isDoor ? sees(E::Door) : sees(E::Wall);
        // A wall that this player may not see is still created, but inactive.
        auto& w2 = Child(walls, (wall.isDoor ? "Door" : "Wall") + std::to_string(i), Screen(wall.position), shown);
        if (wall.isDoor) {
            // A door is a barred bar: two strokes with a gap.
            Rect(w2, "Leaf", {}, size, Phosphor::Door, kOver + 5);
            Rect(w2, "Bar", {}, vertical ? Vec2{_tile * 0.3f, _tile * 0.06f} : Vec2{_tile * 0.06f, _tile * 0.3f}, Phosphor::Door, kOver + 5);
        } else {
            Rect(w2, "Stone", {}, size, Phosphor::Wall, kOver + 5);
        }
        // A hidden door is stored as null. Follow switches on every door it has a pointer for
        // while the door blocks, and would otherwise reveal this one.
        _doors.push_back(wall.isDoor && shown ? &w2 : nullptr);
    }
    auto& arrows = Child(root, "Arrows");
    int ranks[2] = {0, 0};
    for (const auto& arrow : level->Arrows()) {
        // Counted for each owner in the model's order. Follow counts the same way, so an arrow
        // taken back returns to the place it started from.
        const int rank = ranks[arrow.owner == Detective::Ally ? 0 : 1]++;
        const Render::Color colour = arrow.owner == Detective::Ally ? Phosphor::ArrowAlly : Phosphor::ArrowOldDog;
        // The grey copy marks the empty waiting place while the real arrow is on the board, so it
        // starts hidden.
        auto& grey = Child(arrows, "Grey" + std::to_string(arrow.index), Home(arrow, rank), false);
        Polygon(grey, "Shape", ArrowShape(_tile), Phosphor::Grey, kOver + 6);
        grey.GetTransform().SetLocalRotation(CM::AngleOf(arrow.direction));
        _greyArrows.push_back(&grey);
        auto& a = Child(arrows, "Arrow" + std::to_string(arrow.index), Home(arrow, rank));
        // Only this inner object is turned. The symbol hangs on the outer one and stays upright.
        auto& shape = Child(a, "Turned");
        Polygon(shape, "Shape", ArrowShape(_tile), colour, kOver + 7);
        shape.GetTransform().SetLocalRotation(CM::AngleOf(arrow.direction));
        // The key that moves it, on the arrow itself.
        Text(a, "Symbol", {_tile * 0.3f, _tile * 0.3f}, std::string(CM::ToName(arrow.symbol)), _tile * 0.3f, Phosphor::Text, kOver + 8);
        _arrows.push_back(&a);
    }
    auto& mice = Child(root, "Mice");
    for (const auto& mouse : level->Mice()) {
        auto& m = Child(mice, mouse.Name(), Screen(mouse.Position()));
        // Follow looks this child up by name to turn the mouse and uses the result without a
        // check, so the name must match there.
        auto& body = Child(m, "Turned");
        Ellipse(body, "Body", {}, {_tile * 0.34f, _tile * 0.46f}, Phosphor::Mouse, kOver + 9);
        Ellipse(body, "Nose", {0, _tile * 0.24f}, {_tile * 0.12f, _tile * 0.12f}, Phosphor::Mouse, kOver + 9);
        Ellipse(body, "EarLeft", {-_tile * 0.12f, _tile * 0.12f}, {_tile * 0.12f, _tile * 0.12f}, Phosphor::Grey, kOver + 10);
        Ellipse(body, "EarRight", {_tile * 0.12f, _tile * 0.12f}, {_tile * 0.12f, _tile * 0.12f}, Phosphor::Grey, kOver + 10);
        Line(body, "Tail", {{0, -_tile * 0.22f}, {_tile * 0.08f, -_tile * 0.4f}}, 0.03f, Phosphor::Grey, kOver + 9);
        _mice.push_back(&m);
    }
    auto& cursors = Child(root, "Cursors");
    // Ally first: Follow takes cursor 0 as Ally's and cursor 1 as OldDog's.
    for (const Detective d : {Detective::Ally, Detective::OldDog}) {
        auto& c = Child(cursors, d == Detective::Ally ? "CursorAlly" : "CursorOldDog");
        // Different half sizes, so that both cursors can be told apart on the same tile.
        const float hx = _tile * (d == Detective::Ally ? 0.47f : 0.4f);
        const Render::Color colour = d == Detective::Ally ? Phosphor::ArrowAlly : Phosphor::ArrowOldDog;
        // Ally's is a full frame, OldDog's a smaller corner-marked one.
        if (d == Detective::Ally) {
            Line(c, "Frame", {{-hx, -hx}, {hx, -hx}, {hx, hx}, {-hx, hx}, {-hx, -hx}}, 0.06f, colour, kOver + 11);
        } else {
            // The length of a corner's arms. With a tile of 1, hx is 0.4 and k is 0.18, so the
            // upper right corner runs from (0.4, 0.22) to (0.4, 0.4) to (0.22, 0.4).
            const float k = hx * 0.45f;
            for (const Vec2 corner : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}})
                Line(c, "Corner", {{corner.x * hx, corner.y * (hx - k)}, {corner.x * hx, corner.y * hx}, {corner.x * (hx - k), corner.y * hx}},
                     0.06f, colour, kOver + 11);
        }
        _cursors.push_back(&c);
    }
    _status = &Text(root, "Status", {0, kBoardCentre.y - kBoardArea.y / 2 - 0.35f}, "", 0.26f, Phosphor::Text, kOver + 8);
    _status->boxSize = {8.0f, 0.5f};
    // Comes after the last piece is made, so that the whole drawing is there to be lifted.
    Lift(root, Layers::CloseUp);
    // Places the cursors and fills in the status line at once, instead of leaving them at their
    // defaults until the next LateUpdate.
    Follow();
}

// Copies the model's current state onto the objects Rebuild made. It creates nothing, and each
// loop stops at the shorter of the two lists.
void BoardView::Follow()
{
    const CM::Level* level = manager != nullptr ? manager->CurrentLevel() : nullptr;
    // A level can only come from a manager, so past this line the manager is known not to be null.
    if (level == nullptr || _drawing == nullptr) return;
    const auto& tiles = level->GetBoard().Tiles();
    int ranks[2] = {0, 0};
    for (std::size_t i = 0; i < level->Arrows().size() && i < _arrows.size(); ++i) {
        const auto& arrow = level->Arrows()[i];
        const int rank = ranks[arrow.owner == Detective::Ally ? 0 : 1]++;
        // A negative tile means that the arrow has not been placed and waits at its home.
        _arrows[i]->GetTransform().SetLocalPosition(arrow.tile >= 0 ? Screen(tiles[static_cast<std::size_t>(arrow.tile)].position)
                                                                    : Home(arrow, rank));
        _greyArrows[i]->SetActive(arrow.tile >= 0);
    }
    for (std::size_t i = 0; i < level->Mice().size() && i < _mice.size(); ++i) {
        const auto& mouse = level->Mice()[i];
        // A mouse in a hole is hidden here; if the hole can be seen, the small mouse drawn inside
        // it appears instead.
        _mice[i]->SetActive(mouse.GetPhase() != CM::Mouse::Phase::InHole);
        _mice[i]->GetTransform().SetLocalPosition(Screen(mouse.Position()));
        _mice[i]->FindChild("Turned")->GetTransform().SetLocalRotation(mouse.Angle());
    }
    // A door is drawn only while it blocks, so an open one vanishes.
    for (std::size_t i = 0; i < _doors.size() && i < level->GetBoard().Walls().size(); ++i)
        if (_doors[i] != nullptr) _doors[i]->SetActive(level->GetBoard().Walls()[i].IsBlocking());
    for (std::size_t i = 0; i < _holeMice.size() && i < tiles.size(); ++i)
        if (_holeMice[i] != nullptr) _holeMice[i]->SetActive(tiles[i].mouseInside);
    for (std::size_t i = 0; i < _cursors.size(); ++i) {
        const CM::Cursor& cursor = level->CursorOf(i == 0 ? Detective::Ally : Detective::OldDog);
        _cursors[i]->SetActive(cursor.shown && cursor.activeTile >= 0);
        // The tile number is used as an index, so a cursor without a tile keeps its old position
        // and is merely hidden above.
        if (cursor.activeTile >= 0)
            _cursors[i]->GetTransform().SetLocalPosition(Screen(tiles[static_cast<std::size_t>(cursor.activeTile)].position));
    }
    std::string status;
    // The first state that holds decides the text, from the bonus level down to the ordinary level
    // number. The order matters, as a later state may hold as well. Levels count from 0 in the
    // model and from 1 on the screen.
    if (manager->BonusCleared()) status = RoomText("L1R_CAT_MOUSE_SECRET_CLEARED");
    else if (manager->SecretFound())
        status = RoomText("L1R_CAT_MOUSE_BONUS") + (manager->LevelStarted() ? "  " + RoomText("L1R_CAT_MOUSE_RUNNING") : "");
    else if (manager->AllCleared()) status = RoomText("L1R_CAT_MOUSE_ALL_CLEARED");
    else if (manager->OnLevelCleared() || level->Finished()) status = RoomText("L1R_CAT_MOUSE_CLEARED");
    else status = RoomText("L1R_CAT_MOUSE_LEVEL") + " " + std::to_string(manager->LoadedLevelIndex() + 1) + "  " +
                  RoomText(manager->LevelStarted() ? "L1R_CAT_MOUSE_RUNNING" : "L1R_CAT_MOUSE_KEYS");
    // The text is put together every frame but handed to the renderer only when it has changed.
    if (_status->GetText() != status) _status->SetText(status);
}

// The manager of the computer built last. CatMouseHints gets no scene to search, so it finds the
// manager here and must expect null.
Core::Handle<CM::Manager>& LiveManager()
{
    static Core::Handle<CM::Manager> live;
    return live;
}

// Lists, with commas, the kinds of element that `who` sees and the partner does not. If Ally alone
// sees the goals and both see the walls, Ally's list names just the goals. An empty list becomes
// the text for nothing.
std::string ElementNames(const CM::Visibility& seen, Detective who)
{
    // Holds keys, not texts, so each call looks the names up in the language of the moment. The
    // order here is the order in the sentence.
    static constexpr std::pair<CM::Element, std::string_view> kNames[] = {
        {CM::Element::Goal, "L1_CATMOUSE_GOALS"},      {CM::Element::Hole, "L1_CATMOUSE_HOLES"},
        {CM::Element::DoorOpener, "L1_CATMOUSE_OPENERS"}, {CM::Element::Wall, "L1_CATMOUSE_WALLS"},
        {CM::Element::Door, "L1_CATMOUSE_DOORS"}};
    std::string out;
    for (const auto& [element, key] : kNames) {
        // What both see is no news to tell each other.
        if (seen.Of(element) == CM::Viewer::Both || !seen.Sees(who, element)) continue;
        if (!out.empty()) out += ", ";
        out += MainText(key);
    }
    return out.empty() ? MainText("L1_CATMOUSE_NOTHING") : out;
}

// solo: the bonus level, whose arrows are all the local detective's on one screen.
std::string Solution(const CM::LevelFile& file, Detective local, bool solo)
{
    std::string steps;
    for (const auto& step : file.solution) {
        const CM::ArrowTemplate* arrow = nullptr;
        for (const auto& a : file.level.arrows)
            if (a.index == step.arrowIndex) arrow = &a;
        // A step whose arrow is not in the level is left out of the text.
        if (arrow == nullptr) continue;
        const std::string symbol(CM::ToName(arrow->symbol));
        // Cells count from 0 in the file and from 1 for the player: column 0, row 2 reads as 1 and
        // 3.
        const std::string col = std::to_string(step.cell.col + 1);
        const std::string row = std::to_string(step.cell.row + 1);
        if (!steps.empty()) steps += "; ";
        // On the bonus level each step is worded as the player's own, whoever owns the arrow in
        // the file.
        steps += solo || arrow->owner == local
                     ? MainText("L1_HINT_CATMOUSE_YOURS", symbol, col, row)
                     : MainText("L1_HINT_CATMOUSE_PARTNERS", MainText(local == Detective::Ally ? "L1_CATMOUSE_OLDDOG" : "L1_CATMOUSE_ALLY"),
                                symbol, col, row);
    }
    return steps;
}

} // namespace

// Writes the hints for the level in play, from the local player's point of view. They depend on
// the manager's state at the time of the call, so they have to be asked for again when a level
// loads.
PuzzleHints CatMouseHints(Detective local)
{
    const CM::LevelFile* file = nullptr;
    bool allCleared = false;
    bool solo = false;
    if (auto* manager = LiveManager().Get()) {
        file = manager->LoadedFile();
        allCleared = manager->AllCleared();
        solo = manager->SecretFound();
    }
    // With no manager or no loaded level, the hints describe the first shipped level.
    if (file == nullptr) file = &CM::ShippedLevels().levels.front();
    const Detective other = local == Detective::Ally ? Detective::OldDog : Detective::Ally;
    // The bonus level counts as one past the ordinary ones: after five levels it is number 6. An
    // ordinary level with index 0 is number 1.
    const std::string level = std::to_string(file->bonus ? CM::ShippedLevels().levels.size() + 1 : static_cast<std::size_t>(file->index) + 1);
    const std::string partner = MainText(local == Detective::Ally ? "L1_CATMOUSE_OLDDOG" : "L1_CATMOUSE_ALLY");
    PuzzleHints h;
    h.intro = MainText("L1_HINT_CATMOUSE_INTRO");
    // The panel keeps its three hints: after the last level the secret takes
    // the first one's place, and on the bonus level the board is all in sight.
    const std::string first = MainText(allCleared ? "L1_HINT_CATMOUSE_CODE" : "L1_HINT_CATMOUSE_1");
    // Names what each of the two sees alone, so the player knows what to tell and what to ask. The
    // bonus level has nothing to exchange and gets its own text.
    const std::string told = solo ? MainText("L1_HINT_CATMOUSE_BONUS")
                                  : MainText("L1_HINT_CATMOUSE_2", level, ElementNames(file->visibility, local), partner,
                                             ElementNames(file->visibility, other));
    const std::string solution = MainText("L1_HINT_CATMOUSE_3", level, Solution(*file, local, solo));
    auto& mine = local == Detective::Ally ? h.ally : h.oldDog;
    // Both lists get the same hints, worded for the local player, so it makes no difference which
    // of them is shown.
    mine = {first, told, solution};
    (local == Detective::Ally ? h.oldDog : h.ally) = mine;
    return h;
}

ZoomHandler& CatMouseComputer(GameObject& view, Vec2 at, Detective local)
{
    auto& computer = Child(view, "Computer", at);
    Rect(computer, "Case", {}, {2.8f, 2.2f}, {0.62f, 0.6f, 0.52f, 1}, 2);
    Rect(computer, "Screen", {0, 0.15f}, {2.2f, 1.5f}, Phosphor::Back, 3);
    Rect(computer, "Glow", {0, 0.15f}, {1.2f, 0.2f}, Phosphor::Tile, 4);
    Rect(computer, "Keyboard", {0, -1.3f}, {2.6f, 0.4f}, {0.5f, 0.48f, 0.42f, 1}, 2);
    Caption(computer, {0, -1.85f}, "L1R_COMPUTER");
    auto& zoom = CloseUp(view, "CatMouseZoom", PlayerStayLocation::CatMouse, computer, {2.8f, 2.6f});
    // The close-up has to bring a child named Panel; the result is used without a check.
    auto& panel = *zoom.GetGameObject().FindChild("Panel");
    auto& screen = Child(panel, "Board", {0, 0.3f});
    Rect(screen, "Bezel", {0, 0.3f}, {9.4f, 6.4f}, {0.62f, 0.6f, 0.52f, 1}, 1);
    Rect(screen, "Glass", {0, 0.3f}, {8.8f, 5.8f}, Phosphor::Back, 2);
    Caption(screen, {0, -3.3f}, "L1R_CAT_MOUSE");

    // Inactive until the last step below, so that the manager does not run before it has its
    // levels, callbacks and screens.
    auto& game = Child(screen, "Game", {}, false);
    auto& manager = game.AddComponent<CM::Manager>();
    const auto& levels = CM::ShippedLevels();
    manager._levels = levels.levels;
    manager._bonus = levels.bonus;
    // The same parsed code goes to the manager and to the note on the screen, so the clue always
    // matches what is accepted.
    manager._secretCode = CM::ParseCode(Schema::Data::DefaultPuzzleData().catMouse.secretCode);
    auto& board = game.AddComponent<BoardView>();
    board.manager = &manager;
    // Holds a handle instead of a pointer, so a call that comes after the view is gone does
    // nothing.
    manager._levelLoaded = [b = Core::Handle<BoardView>(&board)] {
        auto* v = b.Get();
        if (v == nullptr) return;
        v->Rebuild();
        // The hints speak of the level in play: the panel is written again.
        if (auto* hud = v->GetGameObject().GetScene().FindObject("Hud"))
            if (auto* panel = hud->FindChild("CatMouseHints"))
                if (auto* hints = panel->GetComponent<Brindlecove::UI::Hints>()) hints->Retranslate();
    };
    // Keys count only while the close-up is open, so typing elsewhere in the level does not move
    // arrows.
    manager._keysAvailable = [z = zoom.GetGameObject().GetHandle()] {
        const GameObject* open = z.Get();
        return open != nullptr && open->ActiveInHierarchy();
    };
    CatMouseParts::Screens(game, manager);
    CatMouseParts::Pad(panel, manager);
    // The code's clue, in one room only: the other detective must be told it.
    if (local == Detective::Ally) CatMouseParts::CodeNote(screen, {2.9f, -2.85f}, 1.0f, manager._secretCode);
    // Set before the game is switched on, so that hints asked for while the first level loads
    // already find this manager.
    LiveManager() = Core::Handle<CM::Manager>(&manager);
    game.SetActive(true);
    return zoom;
}

} // namespace Brindlecove::Content::Level1
