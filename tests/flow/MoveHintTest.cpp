// The hint on the game screen, driven pass by pass inside a whole program start on a dealt game
// of two people: H brings the spare tile to the suggested place and side without pushing it and
// costs the seat its points once a turn; after the push the suggested walk is marked until the
// figure sets off; none in a riddle until the riddle is lost, none for a computer. The frames of
// the preview and of the marked walk are written as PNG pictures (CORV_FRAME_DIR).
#include "ScreenHarness.h"

#include "Flow/MainMapHint.h"
#include "Flow/ScreenTexts.h"
#include "Game/Hint.h"
#include "Gfx/GfxSys.h"
#include "Input/KeyTables.h"
#include "Menu/MenuScreen.h"
#include "Platform/Media/PlatDisplay.h"
#include "Png/PngWriter.h"
#include "app/AppTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace screenharness;

namespace {

namespace fs = std::filesystem;

const std::string kTwoPeople = TwoPeople(true);

// H as a keyboard delivers it: the key has no code of its own, its character comes as text.
void TypeH() {
    IOEVE e{};
    e.type = IOEVE_CHAR;
    e.character = 'h';
    MAINMAP::InputCallback(&e);
}

void DumpFrame(const fs::path& runDir, const std::string& name) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (gfxsys == nullptr || !plat::CopyPresentedFrame(gfxsys->directDraw, &rgb, &w, &h)) return;
    const char* dir = std::getenv("CORV_FRAME_DIR");
    const fs::path path = (dir != nullptr && *dir != '\0' ? fs::path(dir) : runDir) / name;
    png::WriteFile(path.string(), rgb.data(), w, h, png::Channels::kRgb);
}

class MoveHintScreen : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<apptest::RunDir>();
        fs::remove(dir_->Path() / "data/player.cfg");
        dir_->Write("data/player.cfg", kTwoPeople);
    }
    // "Play" on a fixed deal, then passes until the first person may shift.
    static void StartGame(MAINMAP& screen, GLOBAL_CONTROL_BASE& control) {
        Pass(screen, control);
        Pass(screen, control);
        GameClock().Reseed(31);
        Click(289, 170);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return screen.State() == SCREEN_STATE::GAME; }, 10000));
        ASSERT_TRUE(PassUntil(screen, control, [&] { return screen.Map()->turn.state == TURN_START; }));
        Pass(screen, control);
        MoveTo(740, 70);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
        Pass(screen, control);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return screen.Map()->turn.state == TURN_SHIFT; }, 5000));
        MoveTo(400, 300);
        Pass(screen, control);
    }
    std::unique_ptr<apptest::RunDir> dir_;
};

} // namespace

TEST_F(MoveHintScreen, HBringsTheSpareTileToTheHintCostsOnceAndMarksTheWalkAfterThePush) {
    const fs::path runDir = dir_->Path();
    const int rc = screenharness::Run([&runDir](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        StartGame(screen, control);
        if (testing::Test::HasFatalFailure()) return;
        GAMEMAP& map = *screen.Map();
        flow::MoveHint& hint = *screen.Hint();
        const int p = map.GetCurrentPlayer();
        map.players[p].points = 230;
        // the answer the game must show: the hint of the board as it stands
        corv::HintMove expected;
        ASSERT_TRUE(corv::ComputeHint(map, expected, nullptr));

        TypeH();
        ASSERT_TRUE(PassUntil(
            screen, control,
            [&] {
                return hint.Shown() && map.GetStackField() == expected.insertField &&
                       !map.IsAnimationRunning() && map.GetStackTile()->bounds == expected.spareBounds;
            },
            8000))
            << "the spare tile did not reach the suggested place and side";
        for (int i = 0; i < 5; ++i)
            Pass(screen, control);
        EXPECT_EQ(map.turn.state, TURN_SHIFT) << "the preview pushed the tile in";
        EXPECT_EQ(map.GetPoints(p), 230 - corv::kHintCost);
        EXPECT_EQ(hint.HintsGiven(), 1);
        EXPECT_EQ(hint.Current().path, expected.path);
        EXPECT_NE(hint.Line().find(std::to_string(corv::kHintCost)), std::string::npos) << hint.Line();
        DumpFrame(runDir, "hint_preview.png");

        // asking again in the same turn shows the same hint and costs nothing more
        TypeH();
        for (int i = 0; i < 10; ++i)
            Pass(screen, control);
        EXPECT_EQ(map.GetPoints(p), 230 - corv::kHintCost);
        EXPECT_EQ(hint.HintsGiven(), 1);

        // the push, then the marks of the suggested walk
        PressKey(KEY_RETURN);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.turn.state == TURN_MOVE && !map.IsAnimationRunning(); }, 8000));
        Pass(screen, control);
        if (expected.path.size() > 1) {
            EXPECT_TRUE(hint.WalkMarked());
            DumpFrame(runDir, "hint_walk.png");
        }
        // pressing H now is refused: the hint is given while the spare tile waits
        TypeH();
        EXPECT_EQ(hint.LastRefusal(), corv::HintRefusal::NotPushing);
        EXPECT_EQ(map.GetPoints(p), 230 - corv::kHintCost);
        EXPECT_EQ(hint.Line(), MENU_Text(flow::kTextHintNotNow));
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(MoveHintScreen, NoHintInARiddleUntilItIsLostNorForAComputer) {
    const int rc = screenharness::Run([](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        StartGame(screen, control);
        if (testing::Test::HasFatalFailure()) return;
        GAMEMAP& map = *screen.Map();
        flow::MoveHint& hint = *screen.Hint();
        const int p = map.GetCurrentPlayer();
        map.players[p].points = 200;

        // the board played as a riddle: refused, nothing paid, nothing moves
        map.turn.riddle = 1;
        const int spare = map.GetStackField();
        TypeH();
        EXPECT_EQ(hint.LastRefusal(), corv::HintRefusal::Riddle);
        for (int i = 0; i < 20; ++i)
            Pass(screen, control);
        EXPECT_FALSE(hint.Shown());
        EXPECT_FALSE(hint.Thinking());
        EXPECT_EQ(map.GetStackField(), spare);
        EXPECT_EQ(map.GetPoints(p), 200);
        EXPECT_EQ(hint.Line(), MENU_Text(flow::kTextHintRiddle));
        map.turn.riddle = 0;

        // a computer on turn: no lamp and no hint
        map.SetAIPlayer(p, true);
        TypeH();
        Pass(screen, control);
        EXPECT_FALSE(hint.Thinking());
        EXPECT_FALSE(hint.Shown());
        EXPECT_EQ(map.GetPoints(p), 200);
        EXPECT_EQ(corv::HintRefused(map, p, false, false), corv::HintRefusal::Computer);
        map.SetAIPlayer(p, false);
    });
    EXPECT_EQ(rc, 0);
}
