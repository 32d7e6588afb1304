// The help over the game screen on a dealt game of two people, driven pass by pass inside a whole
// program start: F1 shows the controls of the phase at hand and stops the turn's time, the key
// that closes it does nothing else, and the first-turn line goes for good once it is clicked.
#include "ScreenHarness.h"

#include "Flow/FirstGameAids.h"
#include "Input/KeyTables.h"
#include "app/AppTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace screenharness;

namespace {

namespace fs = std::filesystem;

const std::string kTwoPeople = TwoPeople(true);

class FirstGameAids : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<apptest::RunDir>();
        fs::remove(dir_->Path() / "data/player.cfg");
        dir_->Write("data/player.cfg", kTwoPeople);
    }
    // "Play", then passes until the first person may shift.
    static void StartGame(MAINMAP& screen, GLOBAL_CONTROL_BASE& control) {
        Pass(screen, control);
        Pass(screen, control);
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
    std::string Settings() const { return apptest::ReadFile(dir_->Path() / "data/settings.ini"); }
    std::unique_ptr<apptest::RunDir> dir_;
};

} // namespace

TEST_F(FirstGameAids, TheHelpShowsThePhaseStopsTheTurnsTimeAndItsClosingKeyDoesNothingElse) {
    const int rc = screenharness::Run([](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
        StartGame(screen, control);
        if (testing::Test::HasFatalFailure()) return;
        GAMEMAP& map = *screen.Map();
        flow::FirstGameAids& aids = *screen.Aids();
        const int p = map.GetCurrentPlayer();
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.movingData[p].turnTime > 0; }, 5000));

        PressKey(KEY_F1);
        ASSERT_TRUE(aids.HelpOpen());
        EXPECT_EQ(aids.Phase(), flow::HELP_PHASE::PUSH);
        EXPECT_EQ(data.paused, 1);
        const uint32_t before = map.movingData[p].turnTime;
        for (int i = 0; i < 20; ++i) {
            SleepOnGameClock(25);
            Pass(screen, control);
        }
        EXPECT_LT(map.movingData[p].turnTime - before, 60u) << "the turn's time ran under the help";

        // Return closes the help; it does not push the tile in as well.
        PressKey(KEY_RETURN);
        EXPECT_FALSE(aids.HelpOpen());
        EXPECT_EQ(data.paused, 0);
        for (int i = 0; i < 5; ++i)
            Pass(screen, control);
        EXPECT_EQ(map.turn.state, TURN_SHIFT);
        EXPECT_FALSE(map.IsAnimationRunning());

        // A click closes it too, and the help of the walk follows the push.
        PressKey(KEY_F1);
        ASSERT_TRUE(aids.HelpOpen());
        MoveTo(400, 300);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
        EXPECT_TRUE(aids.HelpOpen()) << "the press alone closed it (its release would reach the board)";
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
        EXPECT_FALSE(aids.HelpOpen());
        PressKey(KEY_RETURN);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.turn.state == TURN_MOVE && !map.IsAnimationRunning(); }, 8000));
        PressKey(KEY_F1);
        EXPECT_EQ(aids.Phase(), flow::HELP_PHASE::WALK);
        PressKey(KEY_ESCAPE); // closes the help only: no game menu
        Pass(screen, control);
        EXPECT_FALSE(aids.HelpOpen());
        EXPECT_EQ(screen.State(), SCREEN_STATE::GAME);
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(FirstGameAids, TheFirstTurnLineGoesForGoodOnceItIsClicked) {
    const int rc = screenharness::Run([this](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        StartGame(screen, control);
        if (testing::Test::HasFatalFailure()) return;
        flow::FirstGameAids& aids = *screen.Aids();
        EXPECT_TRUE(aids.FirstTurnLineShown());
        // a click beside it leaves it
        MoveTo(300, 300);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
        Pass(screen, control);
        EXPECT_TRUE(aids.FirstTurnLineShown());
        MoveTo(180, 568);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
        Pass(screen, control);
        EXPECT_FALSE(aids.FirstTurnLineShown());
        EXPECT_NE(Settings().find("first_turn_seen = true"), std::string::npos) << Settings();
    });
    EXPECT_EQ(rc, 0);
    // the next start knows it
    const int again = screenharness::Run([](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        StartGame(screen, control);
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_FALSE(screen.Aids()->FirstTurnLineShown());
    });
    EXPECT_EQ(again, 0);
}
