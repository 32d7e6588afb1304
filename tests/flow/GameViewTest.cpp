// What the game view shows, read from the composed frame of the game screen inside a whole
// program start: the goal card's picture against the object on the board, riddle cards, the
// marker of a goal object under the pointer, the close-up keeping the figure in sight, and the
// ceremony's hall for two, three and four players.
#include "ScreenHarness.h"

#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Grob/Grob.h"
#include "IsoEngine.h"
#include "Isoengine/GfxSpriteLib.h"
#include "SpriteBase.h"
#include "app/AppTestUtil.h"
#include "App/PngFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using namespace screenharness;

namespace {

namespace fs = std::filesystem;

// Slots 1 and 4 play (figures Ilsene and Tavrel), both people.
constexpr const char* kTwoPeople =
    "#id_player_1 = \"0\"\n#id_player_2 = \"1\"\n#id_player_3 = \"2\"\n"
    "#id_player_4 = \"3\"\n#player_1_active = \"true\"\n"
    "#player_2_active = \"false\"\n#player_3_active = \"false\"\n"
    "#player_4_active = \"true\"\n#ai_player_1 = \"0\"\n#ai_player_4 = \"0\"\n"
    "#name_player_1 = \"Anna\"\n#name_player_4 = \"Ben\"\n#tlimit = \"false\"\n";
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

[[maybe_unused]] void DebugDump(const Pixels& p, const char* path) {
    std::vector<uint8_t> rgb(static_cast<size_t>(p.w) * p.h * 3);
    for (size_t i = 0; i < p.v.size(); ++i) {
        const uint32_t c = p.v[i];
        rgb[i * 3] = static_cast<uint8_t>(((c >> 11) & 31) << 3);
        rgb[i * 3 + 1] = static_cast<uint8_t>(((c >> 5) & 63) << 2);
        rgb[i * 3 + 2] = static_cast<uint8_t>((c & 31) << 3);
    }
    WritePngRgb(path, rgb.data(), p.w, p.h);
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
        if (apptest::DataRoot().empty()) GTEST_SKIP() << "CORV_TEST_DATA not set";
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
            screen, control, [&] { return screen.State() == flow::STATE_GAME; }, 10000));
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
            [&] { return screen.State() == flow::STATE_GAME && screen.Map()->turn.riddle != 0; }, 10000));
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
