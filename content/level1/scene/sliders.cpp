// SPDX-License-Identifier: MIT
// The sliding-brick board of the final room: OldDog's board on his doors
// wall, Ally's drawing of its goal on her far wall. Sizes are world units
// (a unit is 100 reference pixels): cells 0.8 apart (80 px), bricks inset
// 0.06 (6 px) inside their cells, as the level data says.
#include "content/level1/scene/sliders.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "content/level1/scene/layout.hpp"
#include "content/level1/scene/room_kit.hpp"
#include "content/level1/scene/rooms.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/one_liners/one_liner_limiter.hpp"
#include "game/level1/sliders/brick.hpp"
#include "game/level1/sliders/brick_button.hpp"
#include "game/level1/sliders/manager.hpp"
#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Content::Level1 {

namespace SL = Brindlecove::Level1::Sliders;
using Core::GameObject;
using Core::Vec2;
using OneLiners::OneLinerKeys;
using Schema::Data::SliderData;
using namespace RoomKit;

namespace {

// The violet the UV light makes things glow in.
constexpr Render::Color kUvGlow{0.78f, 0.55f, 1.0f, 1};
constexpr Render::Color kBoardBack{0.16f, 0.14f, 0.13f, 1};

// Board, goal drawing and hints all read this one record, so a change to the level data reaches
// the three together.
const SliderData& Data() { return Schema::Data::DefaultPuzzleData().slider; }

std::string MainText(std::string_view key) { return L10n::StringStore::Shared().GetText("Main", key); }
// A key alone goes to the plain overload above, because a non-template wins over a template with
// an empty pack. The text is looked up at the moment of the call, so a caller that must follow a
// language change has to ask again.
template <class... Args>
std::string MainText(std::string_view key, const Args&... args)
{
    return L10n::StringStore::Shared().Format("Main", key, args...);
}

Render::Color ToColor(const std::array<float, 4>& c) { return {c[0], c[1], c[2], c[3]}; }
// The three colour channels drop to 60% and alpha stays as it was: 0.5 becomes 0.3.
Render::Color Darker(Render::Color c) { return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a}; }

// The match is exact: a record with another orientation text is laid out as vertical.
bool Horizontal(const Schema::Data::BrickData& b) { return b.orientation == "Horizontal"; }

// Bricks are named by letters in the data's order: A is brick 0.
std::string Letter(int id) { return std::string(1, static_cast<char>('A' + id)); }

// A brick's anchor is its top or left cell; its art is centred on all its cells.
Vec2 ArtOffset(bool horizontal, int length)
{
    // y grows upwards, so a vertical brick reaches down from its anchor. With cells 0.8 apart, a
    // horizontal brick of length 3 gives half = 1 and an offset of {0.8, 0}; a vertical one of
    // length 2 gives half = 0.5 and {0, -0.4}.
    const auto& d = Data();
    const float half = static_cast<float>(length - 1) / 2.0f;
    return horizontal ? Vec2{half * static_cast<float>(d.columnSpacing), 0}
                      : Vec2{0, -half * static_cast<float>(d.rowSpacing)};
}

Vec2 BrickSize(bool horizontal, int length, double inset)
{
    // The inset comes off both sides, hence twice in the gap. With 0.8 cells and a 0.06 inset, a
    // horizontal brick of length 2 is 1.6 - 0.12 = 1.48 long and 0.8 - 0.12 = 0.68 high.
    const auto& d = Data();
    const auto across = static_cast<float>(horizontal ? d.rowSpacing : d.columnSpacing);
    const auto along = static_cast<float>(horizontal ? d.columnSpacing : d.rowSpacing) * static_cast<float>(length);
    const auto gap = static_cast<float>(2 * inset);
    return horizontal ? Vec2{along - gap, across - gap} : Vec2{across - gap, along - gap};
}

Effects::EffectSequence& Sequence(GameObject& owner) { return owner.AddComponent<Effects::EffectSequence>(); }

void Show(Effects::EffectSequence& sequence, GameObject& target, bool active)
{
    // This queues a step and changes nothing yet; the target switches when the sequence runs it.
    // With `active` false the step hides the target.
    auto& entry = sequence.Add<Effects::SetActiveEffect>();
    entry.target = &target;
    entry.active = active;
}

// One kind of brick as the board's manager asks for it.
SL::BrickTemplate MakeTemplate(bool horizontal, int length, const Schema::Data::BrickTemplateData& look)
{
    // `look` is captured by copy, so the template stays usable after MakeTemplate returns. The
    // return type is spelled out because the lambda would otherwise deduce a Brick by value and
    // hand back a copy instead of the component on the object.
    return [horizontal, length, look](GameObject& parent, int id) -> SL::Brick& {
        const auto& d = Data();
        // The id is the brick's index in the level data. The key brick differs in colour and stud;
        // its size still comes from the template of its shape.
        const bool key = id == d.keyBrick;
        const Render::Color fill = key ? ToColor(d.keyBrickColor) : ToColor(look.color);
        const Vec2 size = BrickSize(horizontal, length, look.inset);
        // The object's origin stays at the anchor cell and the art is pushed off it, so placing a
        // brick means placing its anchor, whatever its length.
        const Vec2 centre = ArtOffset(horizontal, length);
        auto& object = Child(parent, "Brick" + std::to_string(id));
        auto& art = Child(object, "Art", centre);
        Rect(art, "Edge", {}, size, Darker(fill), 6);
        // The face is 0.1 smaller than the edge and sits 0.03 higher, which leaves a dark rim 0.02
        // thick at the top and 0.08 at the bottom.
        Rect(art, "Face", {0, 0.03f}, {size.x - 0.1f, size.y - 0.1f}, fill, 7);
        // Grooves across the face: a brick reads by its shape, not its colour alone.
        for (int k = 1; k < length; ++k) {
            // Length 2 gives one groove at t = 0, the middle; length 3 gives t = -1/6 and 1/6.
            // Without the casts the integer division would yield 0 and put each groove on the
            // brick's end.
            const float t = (static_cast<float>(k) / static_cast<float>(length) - 0.5f);
            const Vec2 a = horizontal ? Vec2{t * size.x, -size.y * 0.3f} : Vec2{-size.x * 0.3f, t * size.y};
            const Vec2 b = horizontal ? Vec2{t * size.x, size.y * 0.3f} : Vec2{size.x * 0.3f, t * size.y};
            Line(art, "Groove" + std::to_string(k), {a, b}, 0.03f, Darker(fill), 8);
        }
        if (key) Ellipse(art, "Stud", {}, {0.22f, 0.22f}, Palette::Brass, 8);
        auto& selected = Child(art, "Selected", {}, false);
        // The outline runs 0.05 outside the brick. Its first corner is repeated to close it, and
        // order 9 keeps it above brick art at 6 to 8, neighbours included.
        const float hx = size.x / 2 + 0.05f, hy = size.y / 2 + 0.05f;
        Line(selected, "Outline", {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}, {-hx, -hy}}, 0.05f, Palette::Ui, 9);

        auto& target = object.AddComponent<Input::PointerTarget>();
        target.size = size;
        // The target sits on the object, whose origin is the anchor cell, so it needs the art's
        // offset; without it the press area would be centred on the first cell.
        target.offset = centre;
        ClickableLook(object);
        object.AddComponent<SL::BrickButton>();
        auto& brick = object.AddComponent<SL::Brick>();
        // The brick gets the whole object as its position, with art, press area and outline under
        // it. The feedbacks below work on the art alone, so they leave the object's place on the
        // grid untouched.
        brick.pos = &object;
        brick._selectedMark = &selected;
        auto& moved = Sequence(Child(object, "Moved"));
        moved.Add<Effects::SoundEffect>().SetClip("brick_slide");
        auto& settle = moved.Add<Effects::ScaleTween>();
        settle.target = &art;
        settle.from = Vec2{1.04f, 1.04f};
        settle.duration = 0.15f;
        brick._moveBrickFeedback = &moved;
        // The refusal: the brick wiggles where it lies and knocks dully.
        auto& refused = Sequence(Child(object, "Refused"));
        refused.Add<Effects::SoundEffect>().SetClip("brick_blocked");
        auto& wiggle = refused.Add<Effects::ShakeEffect>();
        wiggle.target = &art;
        // The shake follows the axis the brick slides along, so a refused brick still shows which
        // way it goes.
        wiggle.amplitude = horizontal ? Vec2{0.06f, 0.0f} : Vec2{0.0f, 0.06f};
        wiggle.duration = 0.3f;
        brick._cantMoveBrickFeedback = &refused;
        return brick;
    };
}

// A text of the rooms' table that follows the language, with `{0}` filled in.
void RoomNote(Render::TextRenderer& text, std::string_view key, std::string value)
{
    auto& translated = text.GetGameObject().AddComponent<L10n::LocalizedText>();
    translated.SetTable(std::string(RoomsTable));
    // The setter outlives this call, so it keeps a handle to the text and its own copy of the
    // value; if the text is gone, it does nothing.
    translated.SetTextSetter([h = Core::Handle<Render::TextRenderer>(&text), value](const std::string& raw) {
        std::string out = raw;
        // Each call starts from the raw text, so the value is filled in afresh after a language
        // change. The first {0} alone is replaced, and a text without one is shown as it is.
        if (const auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value);
        if (auto* t = h.Get()) t->SetText(out);
    });
    (void)RoomText(key); // loads the rooms' table into the store
    // The key comes last, so that a lookup it starts finds the table loaded and the setter in
    // place.
    translated.SetKey(std::string(key));
}

std::string Seconds(double s)
{
    // 3.0 truncates to 3, compares equal and reads "3"; 2.5 truncates to 2, differs, and keeps its
    // decimals.
    const auto whole = static_cast<long long>(s);
    return static_cast<double>(whole) == s ? std::to_string(whole) : std::to_string(s);
}

// The note behind the board: stuck until the board is solved, then read in
// front of the wall and left pinned beside the board.
void Note(GameObject& board, Vec2 boardAt, SL::Manager& manager, Vec2 corner, GameObject& fx)
{
    // Wedged in the frame's lower edge, clear of the cells: a press on a brick never takes it.
    auto& stuck = Child(board, "Note", {corner.x - 0.45f, corner.y - 0.32f});
    // The paper has its own object so that the wiggle and the tug below move it while the press
    // area on `stuck` holds still.
    auto& strip = Child(stuck, "Strip");
    Rect(strip, "Paper", {}, {0.7f, 0.32f}, Palette::Paper, 10);
    Line(strip, "Fold", {{-0.2f, -0.1f}, {0.2f, 0.1f}}, 0.02f, Palette::Ink, 11);
    // The press carries no decision of its own: it goes to the manager, which holds the fail and
    // success feedbacks set below.
    const auto take = [h = Core::Handle<SL::Manager>(&manager)] {
        if (auto* m = h.Get()) m->TakeNote();
    };
    // The press area is a little larger than the paper. Centred 0.32 below the cells and 0.45
    // high, its top edge still stays 0.095 clear of them.
    Button(stuck, {0.8f, 0.45f}).onClick = take;

    // Read: the paper held up in front of the wall; a click puts it away.
    auto& read = Child(board, "NoteRead", {-boardAt.x, -boardAt.y}, false);
    // `read` sits at minus boardAt, which cancels the board's offset, so this shade of 1920 by
    // 1080 reference pixels is centred on the view and not on the board.
    Rect(read, "Shade", {}, {19.2f, 10.8f}, {0, 0, 0, 0.45f}, 30);
    Rect(read, "Paper", {0, 0.3f}, {7.4f, 4.2f}, Palette::Paper, 31);
    auto& text = Text(read, "Text", {0, 0.3f}, "", 0.36f, Palette::Ink, 32);
    text.boxSize = {6.6f, 3.6f};
    // The number is the UV light's hold time from the same data field the UV hints use, so note
    // and hints agree.
    RoomNote(text, "L1R_SLIDER_NOTE_TEXT", Seconds(Schema::Data::DefaultPuzzleData().uvHoldSeconds));
    auto& close = Button(read, {19.2f, 10.8f});
    close.onClick = [r = read.GetHandle()] {
        if (auto* o = r.Get()) o->SetActive(false);
    };
    // Lift reaches what is already under `read`, so it follows the last shape and button; one
    // added later would stay on its old layer.
    Lift(read, Layers::CloseUp);

    auto& pinned = Child(board, "NotePinned", {corner.x + 0.6f, corner.y + 0.9f}, false);
    Rect(pinned, "Paper", {}, {0.8f, 1.0f}, Palette::Paper, 10);
    Ellipse(pinned, "Pin", {0, 0.4f}, {0.12f, 0.12f}, {0.7f, 0.2f, 0.15f, 1}, 11);
    for (int i = 0; i < 3; ++i)
        Line(pinned, "Line" + std::to_string(i), {{-0.28f, 0.15f - i * 0.2f}, {0.28f, 0.15f - i * 0.2f}}, 0.02f,
             Palette::Ink, 11);
    // Reopening the paper bypasses the manager: reading it again is not another attempt to take
    // it.
    Button(pinned, {0.8f, 1.0f}).onClick = [r = read.GetHandle()] {
        if (auto* o = r.Get()) o->SetActive(true);
    };

    // Until its first try the strip wiggles now and then: something is there.
    auto& wiggle = Sequence(Child(fx, "NoteWiggle"));
    // Each turn is followed by a wait of its own length, so the next one starts when it has
    // finished; the last turn brings the strip back to 0.
    for (const float angle : {8.0f, -8.0f, 0.0f}) {
        auto& turn = wiggle.Add<Effects::RotationTween>();
        turn.target = &strip;
        turn.toAngle = angle;
        turn.duration = 0.12f;
        wiggle.Add<Effects::WaitEffect>(0.12f);
    }
    wiggle.Add<Effects::WaitEffect>(1.6f);
    // The wiggle repeats by replaying itself on completion, and ends once the manager reports a
    // try or the sequence is no longer active. It is not started here, just handed to the manager
    // below.
    wiggle.OnComplete().SubscribeForever([w = Core::Handle<Effects::EffectSequence>(&wiggle),
                                          m = Core::Handle<SL::Manager>(&manager)] {
        auto* sequence = w.Get();
        auto* board = m.Get();
        if (sequence != nullptr && board != nullptr && !board->TriedToTakeNote() && sequence->IsActiveAndEnabled())
            sequence->Play();
    });
    manager._noteWiggleFeedback = &wiggle;

    // Too early: stuck fast, and the detective says so.
    auto& talk = Child(fx, "Lines");
    // The 3 limits how often the line is spoken. The tug belongs to the sequence, not to the
    // limiter, so later refusals still shake the strip.
    auto& paperLine = LineLimiter(talk, "SliderPaper", OneLinerKeys::OL_A_SLIDER_PAPER, OneLinerKeys::OL_O_SLIDER_PAPER, 3);
    auto& fail = EventSequence(Child(fx, "NoteFail"), [l = Core::Handle<OneLiners::OneLinerLimiter>(&paperLine)] {
        if (auto* line = l.Get()) line->Play();
    });
    auto& tug = fail.Add<Effects::ShakeEffect>();
    tug.target = &strip;
    tug.amplitude = {0.05f, 0.0f};
    tug.duration = 0.25f;
    manager._noteFailFeedback = &fail;

    auto& success = Sequence(Child(fx, "NoteSuccess"));
    success.Add<Effects::SoundEffect>().SetClip("note_paper");
    // The pinned copy appears together with the opened paper, so it is already in place when the
    // reader closes.
    Show(success, stuck, false);
    Show(success, pinned, true);
    Show(success, read, true);
    manager._noteSuccesFeedback = &success;
    // This reaches the same end state as success, without the sound and without opening the paper.
    auto& again = Sequence(Child(fx, "NoteContinue"));
    Show(again, stuck, false);
    Show(again, pinned, true);
    manager._noteContinueFeedback = &again;
}

// The bricks' letters where only the UV light shows them: a horizontal
// brick's at the left end of its row, a vertical one's over its column
// (each slides only along its own line, so the letter always names it).
void LaneLetters(GameObject& board, Vec2 start)
{
    const auto& d = Data();
    // The UV light finds these marks by the name "UvMarks" when BuildUvLight walks the room, so
    // the name must stay and the board must be built before that call.
    auto& marks = Child(board, "UvMarks", {}, false);
    for (std::size_t i = 0; i < d.bricks.size(); ++i) {
        const auto& b = d.bricks[i];
        // `start` is the centre of the top left cell. With cells 0.8 apart, a horizontal brick in
        // row 2 gets its letter 1.6 below `start` and 0.75 to the left, which is 0.35 outside the
        // cells.
        const Vec2 at = Horizontal(b)
                            ? Vec2{start.x - 0.75f, start.y - static_cast<float>(b.row * d.rowSpacing)}
                            : Vec2{start.x + static_cast<float>(b.column * d.columnSpacing), start.y + 0.75f};
        Text(marks, "Letter" + Letter(static_cast<int>(i)), at, Letter(static_cast<int>(i)), 0.42f, kUvGlow, 12);
    }
}

} // namespace

std::string SliderPushes()
{
    std::string out;
    const auto& solution = Data().solution;
    // The loop has no step of its own: i jumps to the end of each run. Pushes 3, 3, 3, 1, 1 give
    // "D ×3, B ×2". A brick that returns later starts a new entry, since the order of pushes
    // matters; an empty solution gives an empty text.
    for (std::size_t i = 0; i < solution.size();) {
        std::size_t j = i;
        while (j < solution.size() && solution[j] == solution[i]) ++j;
        if (!out.empty()) out += ", ";
        out += Letter(solution[i]) + " \u00d7" + std::to_string(j - i);
        i = j;
    }
    return out;
}

void BuildSliderBoard(GameObject& view, Vec2 at)
{
    // The room is found two levels up, past its Views object. The check comes before anything is
    // created, so a wrongly placed view leaves no half-built board.
    GameObject* viewsObject = view.Parent();
    GameObject* room = viewsObject != nullptr ? viewsObject->Parent() : nullptr;
    if (room == nullptr) throw std::logic_error("BuildSliderBoard: the view must sit under the final room's Views");
    const auto& d = Data();
    const float w = static_cast<float>(d.width * d.columnSpacing), h = static_cast<float>(d.height * d.rowSpacing);

    auto& board = Child(view, "Sliders", at);
    Rect(board, "Frame", {}, {w + 0.5f, h + 0.5f}, Palette::WoodDark, 2);
    Rect(board, "Back", {}, {w, h}, kBoardBack, 3);
    // Counting from 1 to width - 1 draws the inner lines alone; the frame marks the outer edges.
    for (int c = 1; c < d.width; ++c) {
        const float x = -w / 2 + static_cast<float>(c * d.columnSpacing);
        Line(board, "Column" + std::to_string(c), {{x, -h / 2}, {x, h / 2}}, 0.02f, Palette::StoneDark, 4);
    }
    for (int r = 1; r < d.height; ++r) {
        const float y = h / 2 - static_cast<float>(r * d.rowSpacing);
        Line(board, "Row" + std::to_string(r), {{-w / 2, y}, {w / 2, y}}, 0.02f, Palette::StoneDark, 4);
    }
    Caption(board, {0, -h / 2 - 0.6f}, "L1R_SLIDERS");
    // The board's origin is its centre, so the first cell's centre lies half a cell in from the
    // top left corner. Both the start marker and the UV letters are placed from it.
    const Vec2 start{-w / 2 + static_cast<float>(d.columnSpacing) / 2, h / 2 - static_cast<float>(d.rowSpacing) / 2};
    auto& cells = Child(board, "Cells");
    auto& startMarker = Child(cells, "Start", start);
    // Bricks and cells both sit at the board's origin, so a position under one means the same
    // under the other.
    auto& bricks = Child(board, "Bricks");

    // The board's logic sits outside the views: it follows the room while
    // OldDog looks at the device.
    auto& logic = Child(*room, "SliderBoard");
    auto& fx = Child(logic, "Feedback");
    auto& manager = logic.AddComponent<SL::Manager>();
    // Row spacing comes before column spacing. Both are floats, so swapping them would still
    // compile.
    manager._gridPositionsSettings = {&cells, &startMarker, static_cast<float>(d.rowSpacing),
                                      static_cast<float>(d.columnSpacing)};
    // The order is by position: horizontal 2 and 3, then vertical 2 and 3. Each flag and length
    // has to match the look beside it. No brick is made here; the manager calls these templates.
    manager._brickTypesToSpawn = {&bricks, MakeTemplate(true, 2, d.brick1x2Green), MakeTemplate(true, 3, d.brick1x3Green),
                                  MakeTemplate(false, 2, d.brick2x1Blue), MakeTemplate(false, 3, d.brick3x1Blue)};
    // The logic stays active when another wall is shown, so the keys are tied to the board's own
    // view being on screen.
    manager._keysAvailable = [v = view.GetHandle()] {
        const GameObject* shown = v.Get();
        return shown != nullptr && shown->ActiveInHierarchy();
    };
    auto& solved = Sequence(Child(fx, "Solved"));
    solved.Add<Effects::SoundEffect>().SetClip("slider_solved");
    auto& rattle = solved.Add<Effects::ShakeEffect>();
    rattle.target = &board;
    rattle.amplitude = {0.05f, 0.03f};
    rattle.duration = 0.4f;
    manager._solvedFeedback = &solved;
    // The note needs the finished manager, since it hangs its feedbacks on it. The corner passed
    // is the lower right one of the cells.
    Note(board, at, manager, {w / 2, -h / 2}, fx);
    LaneLetters(board, start);
}

void BuildSliderGoal(GameObject& view, Vec2 at)
{
    const auto& d = Data();
    // The drawing is the board at half its size, on paper.
    const float cw = static_cast<float>(d.columnSpacing) * 0.5f, rh = static_cast<float>(d.rowSpacing) * 0.5f;
    const float w = cw * static_cast<float>(d.width), h = rh * static_cast<float>(d.height);
    auto& goal = Child(view, "SliderGoal", at);
    Rect(goal, "Frame", {}, {w + 0.6f, h + 1.0f}, Palette::WoodDark, 2);
    Rect(goal, "Paper", {0, -0.1f}, {w + 0.4f, h + 0.8f}, Palette::Paper, 3);
    // Despite its name this is the grid's centre, raised by 0.1. It leaves 0.6 of paper below the
    // grid for the line of pushes and 0.2 above.
    const Vec2 top{0, 0.1f};
    // Unlike on the board, the outer edges are drawn too, hence <= and one line more than there
    // are columns.
    for (int c = 0; c <= d.width; ++c) {
        const float x = -w / 2 + static_cast<float>(c) * cw;
        Line(goal, "Column" + std::to_string(c), {{x, top.y - h / 2}, {x, top.y + h / 2}}, 0.015f, Palette::Ink, 4);
    }
    for (int r = 0; r <= d.height; ++r) {
        const float y = top.y + h / 2 - static_cast<float>(r) * rh;
        Line(goal, "Row" + std::to_string(r), {{-w / 2, y}, {w / 2, y}}, 0.015f, Palette::Ink, 4);
    }
    const auto& key = d.bricks[static_cast<std::size_t>(d.keyBrick)];
    const bool horizontal = Horizontal(key);
    const float len = static_cast<float>(key.length);
    // The half cell moves from a cell's corner to its centre: goal row 2 with rows 0.4 high lies
    // 2.5 * 0.4 = 1.0 below the grid's top.
    const Vec2 anchor{-w / 2 + (static_cast<float>(d.goalColumn) + 0.5f) * cw,
                      top.y + h / 2 - (static_cast<float>(d.goalRow) + 0.5f) * rh};
    // This is ArtOffset at half scale: a horizontal key brick of length 2 in 0.4 cells is centred
    // 0.2 right of its anchor.
    const Vec2 centre = horizontal ? Vec2{anchor.x + (len - 1) * cw / 2, anchor.y} : Vec2{anchor.x, anchor.y - (len - 1) * rh / 2};
    const Vec2 size = horizontal ? Vec2{len * cw - 0.06f, rh - 0.06f} : Vec2{cw - 0.06f, len * rh - 0.06f};
    Rect(goal, "Goal", centre, size, ToColor(d.keyBrickColor), 5);
    Ellipse(goal, "Stud", centre, {0.12f, 0.12f}, Palette::Brass, 6);
    Caption(goal, {0, -h / 2 - 0.95f}, "L1R_SLIDER_GOAL", 0.26f);

    // On paper the glow shows deeper than on OldDog's dark board.
    auto& marks = Child(goal, "UvMarks", {}, false);
    // The line is letters and numbers, so it needs no translation. It comes from the same function
    // as the hints, which keeps drawing and hints in step.
    auto& pushes = Text(marks, "Pushes", {0, top.y - h / 2 - 0.32f}, SliderPushes(), 0.28f, {0.5f, 0.15f, 0.85f, 1}, 7);
    pushes.boxSize = {w + 1.0f, 0.5f};
}

PuzzleHints SliderHints()
{
    const auto& d = Data();
    PuzzleHints h;
    h.intro = RoomText("L1R_HINT_SLIDERS_INTRO");
    std::string describe;
    std::vector<int> seen;
    for (const int id : d.solution) {
        // A brick pushed in several runs is described once, at its first appearance in the
        // solution.
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        const auto& b = d.bricks[static_cast<std::size_t>(id)];
        // The colour words follow the brick's role and orientation, not the colour values in the
        // data, so recolouring a brick there means revisiting this choice.
        const std::string colour = MainText(id == d.keyBrick ? "L1_SLIDER_RED" : Horizontal(b) ? "L1_SLIDER_GREEN" : "L1_SLIDER_BLUE");
        if (!describe.empty()) describe += "; ";
        // Rows and columns count from 0 in the data and from 1 for the player. The starting lane
        // is enough, as a brick does not leave it.
        describe += Horizontal(b) ? MainText("L1_SLIDER_IN_ROW", Letter(id), colour, std::to_string(b.row + 1))
                                  : MainText("L1_SLIDER_IN_COLUMN", Letter(id), colour, std::to_string(b.column + 1));
    }
    const std::string solution = MainText("L1_HINT_SLIDERS_3", SliderPushes(), describe);
    // Ally's first hint names the goal cell, because the drawing of the goal hangs on her side;
    // the other two hints are the same for both.
    h.ally = {MainText("L1_HINT_SLIDERS_1_ALLY", std::to_string(d.goalRow + 1), std::to_string(d.goalColumn + 1)),
              MainText("L1_HINT_SLIDERS_2"), solution};
    h.oldDog = {MainText("L1_HINT_SLIDERS_1_OLDDOG"), MainText("L1_HINT_SLIDERS_2"), solution};
    return h;
}

} // namespace Brindlecove::Content::Level1
