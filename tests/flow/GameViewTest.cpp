// What the game view shows, read from the composed frame of the game screen inside a whole
// program start: the goal card's picture against the object on the board, riddle cards, the
// marker of a goal object under the pointer, the close-up keeping the figure in sight, and the
// ceremony's hall for two, three and four players.
#include "ScreenHarness.h"

#include "Ai/Graph.h"
#include "Gfx/GfxSys.h"
#include "Model/IsoProjection.h"
#include "Gfx/Osgfx.h"
#include "Grob/Anim.h"
#include "Grob/Grob.h"
#include "Input/KeyTables.h"
#include "Font/Font.h"
#include "Res/Fcf.h"
#include "Model/IsoEngine.h"
#include "Drawn/GfxSpriteLib.h"
#include "Model/SpriteBase.h"
#include "app/AppTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

using namespace screenharness;

namespace {

namespace fs = std::filesystem;

const std::string kTwoPeople = TwoPeople(false);
// All four figures play (so every home object is on the board), all people.
constexpr const char* kFourPeople =
    "#id_player_1 = \"0\"\n#id_player_2 = \"1\"\n#id_player_3 = \"2\"\n"
    "#id_player_4 = \"3\"\n#player_1_active = \"true\"\n"
    "#player_2_active = \"true\"\n#player_3_active = \"true\"\n"
    "#player_4_active = \"true\"\n#ai_player_1 = \"0\"\n#ai_player_2 = \"0\"\n"
    "#ai_player_3 = \"0\"\n#ai_player_4 = \"0\"\n#name_player_1 = \"Anna\"\n"
    "#name_player_2 = \"Ben\"\n#name_player_3 = \"Cleo\"\n#name_player_4 = \"Dan\"\n"
    "#tlimit = \"false\"\n";
constexpr int kMenuPlayX = 289, kMenuPlayY = 170;
constexpr int kMenuRiddlesX = 536, kMenuRiddlesY = 218;
constexpr int kListItemX = 420, kListFirstItemY = 166, kListItemStep = 17;
constexpr int kListOkX = 256, kListOkY = 423;
// The goal box's frame sits here; the goal object's picture is centred in it.
constexpr int kGoalFrameX = 709, kGoalFrameY = 23;

// The pixels of a surface (display values), row by row.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint32_t> v;
    uint32_t At(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }
};
Pixels Read(OSGFX* s) {
    Pixels p;
    if (s == nullptr || s->Lock() != 0) return p;
    p.w = s->width;
    p.h = s->height;
    p.v.resize(static_cast<size_t>(p.w) * p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            p.v[static_cast<size_t>(y) * p.w + x] =
                s->GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
    s->Unlock();
    return p;
}

// How many opaque pixels of picture, laid with its top-left corner at (x, y) on frame, differ
// from the frame; -1 when the picture is missing.
int Mismatches(const Pixels& frame, OSGFX* picture, int x, int y) {
    const Pixels pic = Read(picture);
    if (pic.w == 0) return -1;
    int wrong = 0;
    for (int py = 0; py < pic.h; ++py)
        for (int px = 0; px < pic.w; ++px) {
            const uint32_t c = pic.At(px, py);
            if (c == 0) continue;
            const int fx = x + px, fy = y + py;
            if (fx < 0 || fy < 0 || fx >= frame.w || fy >= frame.h || frame.At(fx, fy) != c) ++wrong;
        }
    return wrong;
}

const corv::GFXSPRITELIB* DrawnSprites(const GAMEMAP& map) {
    return dynamic_cast<const corv::GFXSPRITELIB*>(map.Sprites());
}

// The sprite instance the board shows for a goal object, found on the object's field.
corv::SPRITEBASE* BoardObject(const GAMEMAP& map, int object) {
    const int field = map.goalObjects[object].position;
    const corv::ISOFIELD* f = map.Iso()->GetFieldByIndex(field);
    if (f == nullptr) return nullptr;
    for (const auto& o : f->objects)
        if (o->kind == corv::ISOKIND_GOAL && o->user != nullptr) return o->user;
    return nullptr;
}

// The standing picture of a board instance: the first frame of its standing animation.
OSGFX* StandingFrame(const GAMEMAP& map, const corv::SPRITEBASE& s) {
    const corv::SPRITEDEF& def = s.Definition();
    const int first = def.animations.empty() ? 0 : def.animations[0].start;
    return DrawnSprites(map)->GetFrame(def.id, first);
}

// The goal box of the current player opened and drawn: the frame.
Pixels DrawGoalBox(MAINMAP& screen) {
    screen.Data()->goal_box_open = 1;
    screen.Draw();
    return Read(screen.Frame());
}

// Where the goal box centres a picture.
void CentredInGoalBox(const GAMEMAP& map, OSGFX* picture, int& x, int& y) {
    OSGFX* frame = DrawnSprites(map)->GetFrame(101, 0);
    x = kGoalFrameX + (frame->width - picture->width) / 2;
    y = kGoalFrameY + (frame->height - picture->height) / 2;
}

// The pointer moved there, as the screen sees it.
void PointTo(int x, int y) {
    MoveTo(x, y);
    Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_MOUSEMOVE);
}

class GameView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(apptest::DataRoot().empty()) << "the data set of this build is missing";
        dir_ = std::make_unique<apptest::RunDir>();
        Replace("data/player.cfg", kTwoPeople);
    }
    void Replace(const std::string& rel, const std::string& text) const {
        fs::remove(dir_->Path() / rel);
        dir_->Write(rel, text);
    }
    // A press on the goal card starts a person's turn.
    static void PressGoalCard(MAINMAP& screen, GLOBAL_CONTROL_BASE& control) {
        ASSERT_TRUE(PassUntil(screen, control, [&] { return screen.Map()->turn.state == TURN_START; }));
        Pass(screen, control);
        MoveTo(740, 70);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
        Pass(screen, control);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return screen.Map()->turn.state == TURN_SHIFT; }, 5000));
        PointTo(20, 300); // beside the board, away from the goal box
        ASSERT_TRUE(PassUntil(screen, control, [&] { return !screen.Map()->GoalBarRunning(); }));
    }
    // "Play" in the main menu, then passes until the first person may shift.
    static void StartGame(MAINMAP& screen, GLOBAL_CONTROL_BASE& control) {
        Pass(screen, control); // the main menu appears
        Pass(screen, control);
        Click(kMenuPlayX, kMenuPlayY);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return screen.State() == SCREEN_STATE::GAME; }, 10000));
        PressGoalCard(screen, control);
    }
    // Riddle `index` (0 = the first) from the riddle list, its turn started.
    static void StartRiddle(MAINMAP& screen, GLOBAL_CONTROL_BASE& control, int index) {
        Pass(screen, control);
        Pass(screen, control);
        Click(kMenuRiddlesX, kMenuRiddlesY);
        for (int i = 0; i < 5; ++i)
            Pass(screen, control);
        Click(kListItemX, kListFirstItemY + kListItemStep * index);
        Pass(screen, control);
        Click(kListOkX, kListOkY);
        ASSERT_TRUE(PassUntil(
            screen, control,
            [&] { return screen.State() == SCREEN_STATE::GAME && screen.Map()->turn.riddle != 0; }, 10000));
        PressGoalCard(screen, control);
    }
    std::unique_ptr<apptest::RunDir> dir_;
};

} // namespace

TEST_F(GameView, TheGoalCardShowsTheBoardPictureOfEveryGoalObject) {
    Replace("data/player.cfg", kFourPeople);
    const int rc = screenharness::Run([](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        StartGame(screen, control);
        if (testing::Test::HasFatalFailure()) return;
        GAMEMAP& map = *screen.Map();
        const int p = map.GetCurrentPlayer();
        ASSERT_GE(p, 0);
        ASSERT_GT(map.players[p].goalsLeft, 0);
        std::set<const OSGFX*> pictures;
        for (int object = 0; object < GOAL_OBJECT_COUNT; ++object) {
            map.players[p].goals[map.players[p].goalsLeft - 1] = object;
            const corv::SPRITEBASE* onBoard = BoardObject(map, object);
            ASSERT_NE(onBoard, nullptr) << "object " << object << " is not on the board";
            OSGFX* standing = StandingFrame(map, *onBoard);
            ASSERT_NE(standing, nullptr) << "object " << object;
            pictures.insert(standing);
            const Pixels frame = DrawGoalBox(screen);
            int x = 0, y = 0;
            CentredInGoalBox(map, standing, x, y);
            EXPECT_EQ(Mismatches(frame, standing, x, y), 0)
                << "the goal card of object " << object << " is not the picture of the object on field "
                << map.goalObjects[object].position;
        }
        EXPECT_EQ(pictures.size(), static_cast<size_t>(GOAL_OBJECT_COUNT)) << "two objects share a picture";
    });
    EXPECT_EQ(rc, 0);
}

// The card of a riddle shows the object standing on the field the game counts as the riddle's
// goal: of all the objects on the board, exactly that one matches the card.
TEST_F(GameView, ARiddlesCardShowsTheObjectWhoseFieldSolvesIt) {
    for (int riddle = 1; riddle <= 2; ++riddle) {
        SCOPED_TRACE("riddle " + std::to_string(riddle));
        Replace("data/riddles/riddle.cfg", "#dle = \"" + std::to_string(riddle) + "\"\n#set = \"50\"\n");
        const int rc =
            screenharness::Run([riddle](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
                StartRiddle(screen, control, riddle - 1);
                if (testing::Test::HasFatalFailure()) return;
                GAMEMAP& map = *screen.Map();
                const int p = map.GetCurrentPlayer();
                ASSERT_GE(p, 0);
                const int goalField = map.GetCurrentGoalField(p);
                ASSERT_GT(goalField, 0);
                const Pixels frame = DrawGoalBox(screen);
                std::vector<int> matching;
                for (int object = 0; object < GOAL_OBJECT_COUNT; ++object) {
                    const corv::SPRITEBASE* onBoard = BoardObject(map, object);
                    if (onBoard == nullptr) continue;
                    OSGFX* standing = StandingFrame(map, *onBoard);
                    int x = 0, y = 0;
                    CentredInGoalBox(map, standing, x, y);
                    if (Mismatches(frame, standing, x, y) == 0)
                        matching.push_back(map.goalObjects[object].position);
                }
                ASSERT_EQ(matching.size(), 1u) << "riddle " << riddle << ": objects matching the card";
                EXPECT_EQ(matching[0], goalField) << "riddle " << riddle;
            });
        EXPECT_EQ(rc, 0);
    }
}

namespace {

struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // x1, y1 exclusive
};
std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "(" << r.x0 << ", " << r.y0 << ") - (" << r.x1 << ", " << r.y1 << ")";
}

// Where the current player's figure was drawn in the last frame: its frame's rectangle.
Rect FigureOnScreen(const GAMEMAP& map) {
    Rect r;
    corv::SPRITEBASE* s = map.Sprites()->FindInstanceByDefID(SPRITE_FIGURE_BASE + map.GetCurrentPlayerId());
    auto* anim = s != nullptr ? dynamic_cast<corv::FrameAnimation*>(s->Data().anim.get()) : nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    if (anim == nullptr || !anim->DrawnRect(x, y, w, h)) return r;
    return {x, y, x + w, y + h};
}

// Where the figure on turn shows in the first frame that draws it from now on. At the start of
// a turn the figure blinks, and a frame in which it is hidden leaves its last picture (the
// overview's, before a switch of the view) as the drawn one.
Rect FigureShownOnScreen(MAINMAP& screen, GLOBAL_CONTROL_BASE& control) {
    GAMEMAP& map = *screen.Map();
    const corv::SPRITEBASE* s =
        map.Sprites()->FindInstanceByDefID(SPRITE_FIGURE_BASE + map.GetCurrentPlayerId());
    if (s == nullptr) return {};
    Pass(screen, control);
    // visible as the pass drew it; the blink hides the figure for 100 ms at a time
    if (!PassUntil(
            screen, control, [&] { return s->visible; }, 1000))
        return {};
    return FigureOnScreen(map);
}

// The close-up's view left free by the time display on the right and the score panel at the top
// left.
bool InFreeView(const Rect& r) {
    constexpr int kTimeDisplayX = 677, kScorePanelRight = 170, kScorePanelBottom = 60;
    if (r.x0 < 0 || r.y0 < 0 || r.x1 > kTimeDisplayX || r.y1 > 600) return false;
    return !(r.x0 < kScorePanelRight && r.y0 < kScorePanelBottom);
}

// A field other than `from` that a click in the close-up walks to (one or two steps), -1 if none.
int WalkableNear(const GAMEMAP& map, int from) {
    GRAPH g;
    if (!g.InitFromBoard(map)) return -1;
    const int own = map.GetUniqueId(from);
    for (int d : {1, -1, 9, -9, 2, -2, 18, -18, 10, -10, 8, -8}) {
        const int to = from + d, target = map.GetUniqueId(to);
        if (target < 0 || to % 9 == 0 || to % 9 == 8 || to / 9 == 0 || to / 9 == 8) continue;
        if (g.IsReachable(own, target) && g.FindPaths(own, target) > 0 && g.GetShortestPathLength() < 3)
            return to;
    }
    return -1;
}

} // namespace

// In the close-up the figure of the player on turn stays whole on the screen: right after the
// switch at each of the four start corners, and after it has walked.
TEST_F(GameView, TheCloseUpKeepsTheFigureInSightAtEveryCornerAndAfterAWalk) {
    Replace("data/player.cfg", kFourPeople);
    const int rc = screenharness::Run([](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        StartGame(screen, control);
        if (testing::Test::HasFatalFailure()) return;
        GAMEMAP& map = *screen.Map();
        std::set<int> corners;
        bool walked = false;
        for (int turn = 0; turn < 4; ++turn) {
            if (turn > 0) PressGoalCard(screen, control);
            if (testing::Test::HasFatalFailure()) return;
            const int p = map.GetCurrentPlayer();
            corners.insert(map.players[p].position);
            // the stack tile lies where the last push left it, the slot no tile may go back in
            if (turn > 0) {
                const int blocked = map.GetStackField();
                KeyDown(KEY_RIGHT);
                ASSERT_TRUE(PassUntil(screen, control, [&] { return map.GetStackField() != blocked; }));
                ASSERT_TRUE(PassUntil(screen, control, [&] { return !map.IsAnimationRunning(); }));
            }
            KeyUp(KEY_RETURN);
            ASSERT_TRUE(PassUntil(screen, control, [&] { return map.turn.state == TURN_MOVE; }))
                << "turn " << turn << " state " << map.turn.state;
            KeyUp(KEY_F12);
            Pass(screen, control); // the switch is the person's intent: the pass's frame carries it out
            ASSERT_EQ(map.Iso()->GetZoom(), 1);
            const Rect atOnce = FigureShownOnScreen(screen, control);
            EXPECT_TRUE(InFreeView(atOnce)) << "figure " << map.players[p].id << " on field "
                                            << map.players[p].position << " drawn at " << atOnce;
            // a walk in the close-up: a click on a field one or two steps away
            const int from = map.players[p].position;
            const int to = WalkableNear(map, from);
            if (!walked && to >= 0) {
                // the switch came while the pushed line still slides; a click then goes with the
                // frame's input, untaken, as in play, so the click waits for the board to rest
                ASSERT_TRUE(PassUntil(screen, control, [&] { return !map.IsAnimationRunning(); }));
                const corv::iso::Point c = corv::iso::FieldCentre(map.Iso()->Geometry(), to % 9, to / 9);
                PointTo(c.x, c.y);
                Post(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
                Post(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
                ASSERT_TRUE(PassUntil(screen, control, [&] { return map.players[p].position != from; }));
                ASSERT_TRUE(PassUntil(screen, control, [&] { return map.movingData[p].movingState != 1; }));
                for (int i = 0; i < 20; ++i)
                    Pass(screen, control);
                const Rect after = FigureShownOnScreen(screen, control);
                EXPECT_TRUE(InFreeView(after)) << "after the walk from field " << from << " to "
                                               << map.players[p].position << " drawn at " << after;
                walked = true;
                PointTo(20, 300);
            }
            KeyUp(KEY_F12);
            Pass(screen, control);
            ASSERT_EQ(map.Iso()->GetZoom(), 0);
            // the move ends with Return; the next person's turn waits for the goal card
            const int next = (p + 1) % map.GetPlayerCount();
            KeyUp(KEY_RETURN);
            ASSERT_TRUE(PassUntil(screen, control, [&] { return map.GetCurrentPlayer() == next; }));
        }
        EXPECT_EQ(corners.size(), 4u) << "not every start corner seen";
        EXPECT_TRUE(walked) << "no figure could walk";
    });
    EXPECT_EQ(rc, 0);
}

namespace {

// The rectangle of the pixels that differ between two frames, empty (x1 <= x0) when none do.
Rect Differing(const Pixels& a, const Pixels& b) {
    Rect r{a.w, a.h, 0, 0};
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                r.x0 = std::min(r.x0, x), r.y0 = std::min(r.y0, y);
                r.x1 = std::max(r.x1, x + 1), r.y1 = std::max(r.y1, y + 1);
            }
    return r;
}

} // namespace

// The marker of a goal object under the resting pointer shows it a little larger with a rim of
// light, drawn over the board: it stays close to the object's own size, so that it covers neither
// the neighbouring tiles nor a figure beside it.
TEST_F(GameView, AMarkedGoalObjectStaysCloseToItsOwnSize) {
    const int rc = screenharness::Run([](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        StartGame(screen, control);
        if (testing::Test::HasFatalFailure()) return;
        GAMEMAP& map = *screen.Map();
        for (int object : {0, 5, 11}) { // treasures stay on their fixed tiles
            const int field = map.goalObjects[object].position;
            ASSERT_GT(field, 0);
            corv::SPRITEBASE* onBoard = BoardObject(map, object);
            ASSERT_NE(onBoard, nullptr);
            auto* frames = dynamic_cast<corv::FrameAnimation*>(onBoard->Data().anim.get());
            ASSERT_NE(frames, nullptr);
            const OSGFX* standing = StandingFrame(map, *onBoard);
            ASSERT_NE(standing, nullptr);
            // the pointer rests on the object's footprint until the marker shows
            const corv::iso::Point c = corv::iso::FieldCentre(map.Iso()->Geometry(), field % 9, field / 9);
            PointTo(c.x + 1, c.y + 8);
            ASSERT_TRUE(PassUntil(
                screen, control, [&] { return frames->Variant(); }, 5000))
                << "no marker for object " << object << " on field " << field;
            // the same moment drawn with the marker and without it
            screen.Draw();
            const Pixels marked = Read(screen.Frame());
            map.Iso()->ClearMarkers();
            screen.Draw();
            const Pixels plain = Read(screen.Frame());
            const Rect d = Differing(marked, plain);
            ASSERT_GT(d.x1, d.x0) << "the marker of object " << object << " shows nothing";
            const int w = d.x1 - d.x0, h = d.y1 - d.y0;
            EXPECT_LE(w, standing->width * 2) << "object " << object << " marked over " << d;
            EXPECT_LE(h, standing->height * 2) << "object " << object << " marked over " << d;
            // and it stands on the object's own field
            EXPECT_TRUE(d.x0 <= c.x && c.x < d.x1) << "object " << object << " marked over " << d;
            PointTo(20, 300);
            for (int i = 0; i < 3; ++i)
                Pass(screen, control);
        }
    });
    EXPECT_EQ(rc, 0);
}

namespace {

// The ceremony's hall, as the screen lays it out: the top-left of each place's figure frame, the
// name's shadow position (the points 20 pixels below), and the plinth each place's figure stands
// on: its top an ellipse round the point where the feet belong.
constexpr int kPlaceFigureAt[4][2] = {{297, 25}, {514, 182}, {121, 218}, {367, 292}};
constexpr int kPlaceNameAt[4][2] = {{399, 256}, {617, 405}, {220, 450}, {468, 518}};
constexpr int kFeetInFrameX = 102, kFeetInFrameY = 186;
constexpr double kPlinthTopRx = 74, kPlinthTopRy = 22;
// Entries of the ceremony's container: the figures' animations, the unused place's plate and the
// statues of the figures no player took.
constexpr int kFirstFigureFrame = 4, kFigureFrames = 163;
constexpr int kFigureAnimationFirst[4] = {4, 51, 92, 138}, kFigureAnimationFrames[4] = {47, 41, 46, 29};
constexpr int kUnusedPlate = 179, kFirstStatue = 180;
// Room a name may take: eight characters (as many as the set-up menu takes) of the hall's font,
// wide ones ("Mmmmmmmm" is 104 pixels wide).
constexpr int kNameHalfWidth = 52;

bool OnPlinthTop(int place, int x, int y) {
    const double u = (x - kPlaceFigureAt[place][0] - kFeetInFrameX) / kPlinthTopRx;
    const double v = (y - kPlaceFigureAt[place][1] - kFeetInFrameY) / kPlinthTopRy;
    return u * u + v * v <= 1.0;
}

// The rectangle of place p's name and points lines (shadow and text) for a text of half width hw.
Rect NameLines(int place, int hw, int fontHeight) {
    const int x = kPlaceNameAt[place][0], y = kPlaceNameAt[place][1];
    return {x - hw - 2, y - 2, x + hw + 1, y + 20 + fontHeight};
}

// The lowest opaque pixel of a picture laid with its top-left corner at (x, y): the one nearest
// the picture's middle column among those of its bottom row.
bool LowestPixel(const Pixels& pic, int x, int y, int& lx, int& ly) {
    for (int py = pic.h - 1; py >= 0; --py) {
        int best = -1;
        for (int px = 0; px < pic.w; ++px)
            if (pic.At(px, py) != 0 && (best < 0 || std::abs(px - pic.w / 2) < std::abs(best - pic.w / 2)))
                best = px;
        if (best >= 0) {
            lx = x + best, ly = y + py;
            return true;
        }
    }
    return false;
}

// Players of the set-up for n people (the first n slots).
std::string People(int n) {
    static const char* const kNames[4] = {"Anna", "Ben", "Cleo", "Dan"};
    std::string s;
    for (int i = 1; i <= 4; ++i) {
        s += "#id_player_" + std::to_string(i) + " = \"" + std::to_string(i - 1) + "\"\n";
        s += "#player_" + std::to_string(i) + "_active = \"" + (i <= n ? "true" : "false") + "\"\n";
        s += "#ai_player_" + std::to_string(i) + " = \"0\"\n";
        s += "#name_player_" + std::to_string(i) + " = \"" + kNames[i - 1] + "\"\n";
    }
    return s + "#tlimit = \"false\"\n";
}

} // namespace

// Every picture of a figure in the hall, at every place: it stands on the plinth's top (nothing
// of it hangs in front of the plinth, and at rest its feet are on the top, not above it), and
// it covers no place's name or points.
TEST_F(GameView, TheHallsFiguresStandOnThePlinthsAndLeaveTheNamesFree) {
    const int rc = screenharness::Run([](MAINMAP&, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        FCFLIB_GFX hall;
        ASSERT_EQ(hall.Load(control.FileNameById(28), 9), 0);
        QUIFONT_BASE* font = control.font_ctrl->GetFont(3);
        ASSERT_NE(font, nullptr);
        std::vector<int> pictures;
        for (int i = 0; i < kFigureFrames; ++i)
            pictures.push_back(kFirstFigureFrame + i);
        for (int figure = 0; figure < 4; ++figure)
            pictures.push_back(kFirstStatue + figure);
        std::set<int> resting;
        for (int figure = 0; figure < 4; ++figure) {
            resting.insert(kFigureAnimationFirst[figure]);
            resting.insert(kFigureAnimationFirst[figure] + kFigureAnimationFrames[figure] - 1);
            resting.insert(kFirstStatue + figure);
        }
        for (int entry : pictures) {
            OSGFX* s = hall.GetSurface(entry);
            ASSERT_NE(s, nullptr) << "entry " << entry;
            const Pixels pic = Read(s);
            for (int place = 0; place < 4; ++place) {
                const int x = kPlaceFigureAt[place][0] + s->offsetX,
                          y = kPlaceFigureAt[place][1] + s->offsetY;
                int lx = 0, ly = 0;
                ASSERT_TRUE(LowestPixel(pic, x, y, lx, ly));
                EXPECT_TRUE(OnPlinthTop(place, lx, ly) || ly < kPlaceFigureAt[place][1] + kFeetInFrameY)
                    << "entry " << entry << " at place " << place + 1 << " hangs over the plinth's front at ("
                    << lx << ", " << ly << ")";
                if (resting.count(entry)) {
                    EXPECT_TRUE(OnPlinthTop(place, lx, ly))
                        << "entry " << entry << " at rest on place " << place + 1 << ": its lowest point ("
                        << lx << ", " << ly << ") is not on the plinth's top";
                }
                for (int named = 0; named < 4; ++named) {
                    const Rect r = NameLines(named, kNameHalfWidth, font->Height());
                    int covered = 0;
                    for (int py = std::max(r.y0, y); py < std::min(r.y1, y + pic.h); ++py)
                        for (int px = std::max(r.x0, x); px < std::min(r.x1, x + pic.w); ++px)
                            covered += pic.At(px - x, py - y) != 0;
                    EXPECT_EQ(covered, 0) << "entry " << entry << " at place " << place + 1
                                          << " covers the name of place " << named + 1;
                }
            }
        }
    });
    EXPECT_EQ(rc, 0);
}

// The hall of two, three and four players: each player's name and points are drawn whole, no
// figure over them while the figures cheer; a place no player took holds the figure left over as a
// statue over a plate that names nobody, and is not the blank plate of the hall.
TEST_F(GameView, TheHallOfTwoThreeAndFourPlayersLooksFinished) {
    for (int n = 2; n <= 4; ++n) {
        Replace("data/player.cfg", People(n));
        fs::remove(dir_->Path() / "data/highscore.dat");
        const int rc = screenharness::Run([n](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
            StartGame(screen, control);
            if (testing::Test::HasFatalFailure()) return;
            GAMEMAP& map = *screen.Map();
            for (int p = 0; p < n; ++p)
                map.players[p].points = 1000 - 100 * p;
            map.turn.state = TURN_GAME_OVER;
            ASSERT_TRUE(PassUntil(screen, control,
                                  [&] {
                                      if (screen.State() == SCREEN_STATE::GAME_OVER)
                                          Click(388, 332); // the winner requester's OK
                                      return screen.State() == SCREEN_STATE::CEREMONY;
                                  }))
                << n << " players";
            PointTo(790, 590);
            FCFLIB_GFX hall;
            ASSERT_EQ(hall.Load(control.FileNameById(28), 9), 0);
            const Pixels back = Read(hall.GetSurface(0));
            QUIFONT_BASE* font = control.font_ctrl->GetFont(3);
            const uint32_t shadow = gfxsys->ColorRGB(1, 1, 1), yellow = gfxsys->ColorRGB(251, 248, 98);
            Pixels frame;
            for (int pass = 0; pass < 150; ++pass) { // three seconds of the cheer
                Pass(screen, control);
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
                frame = Read(screen.Frame());
                for (int rank = 0; rank < n; ++rank) {
                    const int p = rank; // points fall with the seat
                    char points[16];
                    std::snprintf(points, sizeof points, "%d", map.GetPoints(p));
                    const int hw =
                        std::max(font->TextWidth(map.players[p].name, 0), font->TextWidth(points, 0)) / 2;
                    const Rect r = NameLines(rank, hw, font->Height());
                    int foreign = 0;
                    for (int y = r.y0; y < r.y1; ++y)
                        for (int x = r.x0; x < r.x1; ++x) {
                            const uint32_t c = frame.At(x, y);
                            foreign += c != back.At(x, y) && c != shadow && c != yellow;
                        }
                    ASSERT_EQ(foreign, 0) << n << " players: something covers the name of place " << rank + 1
                                          << " (pass " << pass << ")";
                }
            }
            OSGFX* plate = hall.GetSurface(kUnusedPlate);
            ASSERT_NE(plate, nullptr) << "the hall has no plate for a place no player took";
            for (int place = n; place < 4; ++place) {
                EXPECT_EQ(Mismatches(frame, plate, kPlaceNameAt[place][0] + plate->offsetX,
                                     kPlaceNameAt[place][1] + plate->offsetY),
                          0)
                    << n << " players: place " << place + 1 << " has no plate that names nobody";
                int lit = 0;
                for (int figure = 0; figure < 4; ++figure) {
                    OSGFX* statue = hall.GetSurface(kFirstStatue + figure);
                    ASSERT_NE(statue, nullptr);
                    if (Mismatches(frame, statue, kPlaceFigureAt[place][0] + statue->offsetX,
                                   kPlaceFigureAt[place][1] + statue->offsetY) == 0)
                        ++lit;
                }
                EXPECT_EQ(lit, 1) << n << " players: place " << place + 1 << " holds no statue";
            }
        });
        EXPECT_EQ(rc, 0);
    }
}
