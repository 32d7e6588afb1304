// The game screen on a dealt game of two people, driven pass by pass inside a whole program
// start: what keys, clicks and the window's control flags do on the board.
#include "ScreenHarness.h"

#include "Input/KeyTables.h"
#include "app/AppTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace screenharness;

namespace {

namespace fs = std::filesystem;

// Slots 1 and 4 play (figures Ilsene and Tavrel), both people, with the time limit on.
constexpr const char* kTwoPeople =
    "#id_player_1 = \"0\"\n#id_player_2 = \"1\"\n#id_player_3 = \"2\"\n"
    "#id_player_4 = \"3\"\n#player_1_active = \"true\"\n"
    "#player_2_active = \"false\"\n#player_3_active = \"false\"\n"
    "#player_4_active = \"true\"\n#ai_player_1 = \"0\"\n#ai_player_4 = \"0\"\n"
    "#name_player_1 = \"Anna\"\n#name_player_4 = \"Ben\"\n#tlimit = \"true\"\n";
constexpr int kMenuPlayX = 289, kMenuPlayY = 170;

std::string Board(const GAMEMAP& map) {
    std::string s;
    map.FormatAsciiMap(
        false, [](void* ctx, const char* line) { *static_cast<std::string*>(ctx) += line; }, &s);
    return s;
}

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    GameClock().Update();
}

class GameScreen : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::make_unique<apptest::RunDir>();
        fs::remove(dir_->Path() / "data/player.cfg");
        dir_->Write("data/player.cfg", kTwoPeople);
    }
    // "Play" in the main menu, then passes until the first person may shift.
    static void StartGame(MAINMAP& screen, GLOBAL_CONTROL_BASE& control) {
        Pass(screen, control); // the main menu appears
        Pass(screen, control);
        Click(kMenuPlayX, kMenuPlayY);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return screen.State() == flow::STATE_GAME; }, 10000));
        // a person's turn begins with a press on the goal card
        ASSERT_TRUE(PassUntil(screen, control, [&] { return screen.Map()->turn.state == TURN_START; }));
        Pass(screen, control);
        MoveTo(740, 70);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
        Pass(screen, control);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return screen.Map()->turn.state == TURN_SHIFT; }, 5000));
        MoveTo(400, 300);
    }
    std::string Log() const { return apptest::ReadFile(dir_->Path() / "LOGFILE.TXT"); }
    std::unique_ptr<apptest::RunDir> dir_;
};

} // namespace

TEST_F(GameScreen, KeysRotateAtMostEvery250MsOfGameTimeAndEscapeOpensAndClosesTheGameMenu) {
    const int rc = screenharness::Run([](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
        StartGame(screen, control);
        if (testing::Test::HasFatalFailure()) return;
        GAMEMAP& map = *screen.Map();
        struct Press {
            const char* what;
            uint32_t key;
            int waitMs;
            bool pauseClock, pauseGame;
            bool acts;
        };
        // Each press follows the previous one after waitMs of real time; the guard is shared by
        // rotating (Left/Right) and turning (Down).
        const Press presses[] = {
            {"first Left", KEY_LEFT, 0, false, false, true},
            {"Right at once", KEY_RIGHT, 0, false, false, false},
            {"Down at once", KEY_DOWN, 0, false, false, false},
            {"Right 300 ms later", KEY_RIGHT, 300, false, false, true},
            {"Left with the game clock stopped", KEY_LEFT, 300, true, false, false},
            {"Left again, 300 ms of game time later", KEY_LEFT, 300, false, false, true},
            {"Down while the game is paused", KEY_DOWN, 300, false, true, false},
            {"Down after the pause", KEY_DOWN, 300, false, false, true},
        };
        for (const Press& p : presses) {
            data.ClearInputFlags();
            if (p.pauseClock) GameClock().Pause();
            data.paused = p.pauseGame ? 1 : 0;
            Sleep(p.waitMs);
            KeyDown(p.key);
            const bool acted = p.key == KEY_DOWN ? data.push_pressed != 0 : data.rotate_pressed != 0;
            EXPECT_EQ(acted, p.acts) << p.what;
            if (acted && p.key != KEY_DOWN) {
                EXPECT_EQ(data.rotate_right != 0, p.key == KEY_RIGHT) << p.what;
            }
            if (p.pauseClock) {
                GameClock().Resume();
                GameClock().Update();
            }
            data.paused = 0;
        }
        data.ClearInputFlags();

        // F12 in the shift phase does not zoom.
        KeyUp(KEY_F12);
        EXPECT_EQ(map.Iso()->GetZoom(), 0);

        // Escape: the game menu opens (the game pauses) and closes again; while the computer
        // thinks, Escape does nothing.
        KeyUp(KEY_ESCAPE);
        EXPECT_EQ(screen.State(), flow::STATE_INGAME_MENU);
        EXPECT_EQ(data.paused, 1);
        Pass(screen, control);
        Pass(screen, control);
        KeyUp(KEY_ESCAPE);
        EXPECT_EQ(screen.State(), flow::STATE_GAME);
        EXPECT_EQ(data.paused, 0);
        const int32_t turnState = map.turn.state;
        map.turn.state = TURN_WAIT_AI;
        KeyUp(KEY_ESCAPE);
        EXPECT_EQ(screen.State(), flow::STATE_GAME) << "Escape while the computer thinks";
        map.turn.state = turnState;
        Pass(screen, control);

        // Return pushes the tile in; while it slides Escape does nothing.
        KeyUp(KEY_RETURN);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.IsAnimationRunning(); }, 5000));
        KeyUp(KEY_ESCAPE);
        EXPECT_EQ(screen.State(), flow::STATE_GAME) << "Escape during the slide";
        EXPECT_EQ(data.paused, 0);
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(GameScreen, ZoomAndWandFollowTheMovePhaseAndAUsedWandOnlyLogs) {
    const int rc = screenharness::Run([this](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
        StartGame(screen, control);
        if (testing::Test::HasFatalFailure()) return;
        GAMEMAP& map = *screen.Map();
        KeyUp(KEY_RETURN);
        ASSERT_TRUE(PassUntil(screen, control, [&] { return map.turn.state == TURN_MOVE; }));
        const int p = map.GetCurrentPlayer();
        ASSERT_GE(p, 0);

        // In the overview a right click does nothing, not even a log line.
        const std::string boardBefore = Board(map);
        Click(400, 300, true);
        Pass(screen, control);
        EXPECT_EQ(Occurrences(Log(), "UseMagicWand"), 0);

        // F12 zooms in and out, each switch counted; not while paused or in a riddle.
        const int16_t toggles = data.zoom_toggles;
        data.paused = 1;
        KeyUp(KEY_F12);
        data.paused = 0;
        EXPECT_EQ(map.Iso()->GetZoom(), 0) << "paused";
        map.turn.riddle = 1;
        KeyUp(KEY_F12);
        map.turn.riddle = 0;
        EXPECT_EQ(map.Iso()->GetZoom(), 0) << "riddle";
        EXPECT_EQ(data.zoom_toggles, toggles);
        KeyUp(KEY_F12);
        EXPECT_EQ(map.Iso()->GetZoom(), 1);
        EXPECT_EQ(data.zoom_toggles, toggles + 1);
        Pass(screen, control);

        // A used wand: a right click on the board only logs, and nothing changes.
        map.players[p].magicWandUsed = 1;
        for (int i = 0; i < 10; ++i)
            Pass(screen, control);
        Click(400, 300, true);
        for (int i = 0; i < 10; ++i)
            Pass(screen, control);
        EXPECT_EQ(Occurrences(Log(), "MAINMAP::UseMagicWand, wand alread used!"), 1);
        EXPECT_EQ(Board(map), boardBefore);
        EXPECT_EQ(map.players[p].magicWandUsed, 1);

        KeyUp(KEY_F12);
        EXPECT_EQ(map.Iso()->GetZoom(), 0);
        EXPECT_EQ(data.zoom_toggles, toggles + 2);
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(GameScreen, AnInactiveWindowPausesTheGameAndItsTurnTimeAndARedrawResumesIt) {
    const int rc = screenharness::Run([](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
        StartGame(screen, control);
        if (testing::Test::HasFatalFailure()) return;
        GAMEMAP& map = *screen.Map();
        const int p = map.GetCurrentPlayer();
        ASSERT_GE(p, 0);
        // let the turn's time start counting
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.movingData[p].turnTime > 0; }, 5000));

        // The window loses the focus: the loop skips its passes and the game is paused.
        control.control_flags.Set(CONTROL_INACTIVE);
        const uint32_t before = map.movingData[p].turnTime;
        for (int i = 0; i < 40; ++i) {
            EXPECT_FALSE(screen.FollowControlFlags());
            Sleep(20);
        }
        EXPECT_EQ(data.paused, 1);
        // Back in front: the paint request restores and resumes; the time spent in the background
        // is not the player's.
        control.control_flags.Set(CONTROL_REDRAW);
        EXPECT_TRUE(screen.FollowControlFlags());
        EXPECT_EQ(data.paused, 0);
        EXPECT_FALSE(control.control_flags.Test(CONTROL_INACTIVE | CONTROL_REDRAW));
        Pass(screen, control);
        Pass(screen, control);
        EXPECT_LT(map.movingData[p].turnTime - before, 400u)
            << "the turn counted the " << 40 * 20 << " ms the window was inactive";
        // and the game goes on counting
        Sleep(300);
        Pass(screen, control);
        EXPECT_GT(map.movingData[p].turnTime - before, 250u);
    });
    EXPECT_EQ(rc, 0);
}
