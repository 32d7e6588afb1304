// The game screen on a dealt game of two people, driven pass by pass inside a whole program
// start: what keys, clicks and the window's control flags do on the board.
#include "ScreenHarness.h"

#include "Ai/Graph.h"
#include "Gfx/Osgfx.h"
#include "Input/KeyTables.h"
#include "Drawn/GfxSpriteLib.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatWindow.h"
#include "Puzzle/Tutorial.h"
#include "SelfPlay/TutorialAutoplay.h"
#include "Sound/QuiSnd.h"
#include "app/AppTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace screenharness;

namespace {

namespace fs = std::filesystem;

const std::string kTwoPeople = TwoPeople(true);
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
            screen, control, [&] { return screen.State() == SCREEN_STATE::GAME; }, 10000));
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
            SleepOnGameClock(p.waitMs);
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
        EXPECT_EQ(screen.State(), SCREEN_STATE::INGAME_MENU);
        EXPECT_EQ(data.paused, 1);
        Pass(screen, control);
        Pass(screen, control);
        KeyUp(KEY_ESCAPE);
        EXPECT_EQ(screen.State(), SCREEN_STATE::GAME);
        EXPECT_EQ(data.paused, 0);
        const int32_t turnState = map.turn.state;
        map.turn.state = TURN_WAIT_AI;
        KeyUp(KEY_ESCAPE);
        EXPECT_EQ(screen.State(), SCREEN_STATE::GAME) << "Escape while the computer thinks";
        map.turn.state = turnState;
        Pass(screen, control);

        // Return pushes the tile in; while it slides Escape does nothing.
        KeyUp(KEY_RETURN);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.IsAnimationRunning(); }, 5000));
        KeyUp(KEY_ESCAPE);
        EXPECT_EQ(screen.State(), SCREEN_STATE::GAME) << "Escape during the slide";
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
        Pass(screen, control); // the switch is the person's intent: the pass's frame carries it out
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
        Pass(screen, control);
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
            SleepOnGameClock(20);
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
        SleepOnGameClock(300);
        Pass(screen, control);
        EXPECT_GT(map.movingData[p].turnTime - before, 250u);
    });
    EXPECT_EQ(rc, 0);
}

namespace {

// The hint plate's rectangle of the composed frame.
std::vector<uint32_t> PlateArea(OSGFX* frame) {
    std::vector<uint32_t> out;
    if (frame == nullptr || frame->Lock() != 0) return out;
    for (int y = 65; y < 107; ++y)
        for (int x = 12; x < 234; ++x)
            out.push_back(frame->GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    frame->Unlock();
    return out;
}
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

} // namespace

TEST_F(GameScreen, APersonsTurnShowsWhatItWaitsForAndATimedOutTurnPassesToTheNextPlayer) {
    const int rc = screenharness::Run([](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
        Pass(screen, control);
        Pass(screen, control);
        Click(kMenuPlayX, kMenuPlayY);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return screen.State() == SCREEN_STATE::GAME; }, 10000));
        GAMEMAP& map = *screen.Map();
        ASSERT_TRUE(PassUntil(screen, control, [&] { return map.turn.state == TURN_START; }));
        const int p = map.GetCurrentPlayer();
        // the turn waits for the card: the line says so
        MoveTo(400, 300);
        Pass(screen, control);
        EXPECT_EQ(screen.TurnHint(), flow::TURN_HINT::OPEN_GOAL_CARD);
        // a computer on turn gets none
        map.players[p].isAI = 1;
        EXPECT_EQ(screen.TurnHint(), flow::TURN_HINT::NONE);
        map.players[p].isAI = 0;

        // the card pressed: the line goes
        MoveTo(740, 70);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
        Pass(screen, control);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.turn.state == TURN_SHIFT; }, 5000));
        EXPECT_EQ(screen.TurnHint(), flow::TURN_HINT::NONE);
        KeyUp(KEY_RETURN);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.turn.state == TURN_MOVE && !map.IsAnimationRunning(); }, 5000));

        // a walk to a field that is not the goal: afterwards Return ends the move
        const int own = map.GetUniqueId(map.GetPlayerField(p));
        GRAPH g;
        ASSERT_TRUE(g.InitFromBoard(map));
        int target = -1;
        for (int f = 0; f < BOARD_FIELDS && target < 0; ++f) {
            const int id = map.GetUniqueId(f);
            if (id >= 0 && id != own && f != map.GetCurrentGoalField(p) && g.IsReachable(own, id) &&
                g.FindPaths(own, id) > 0 && g.GetShortestPathLength() == 2)
                target = f;
        }
        // no neighbour open: any field the figure can reach that is not its goal
        for (int f = 0; f < BOARD_FIELDS && target < 0; ++f) {
            const int id = map.GetUniqueId(f);
            if (id >= 0 && id != own && f != map.GetCurrentGoalField(p) && g.IsReachable(own, id) &&
                g.FindPaths(own, id) > 0)
                target = f;
        }
        if (target < 0) GTEST_SKIP() << "the figure is walled in on this deal";
        int x = 0, y = 0;
        map.FieldToScreen(target, x, y);
        // the click on the board counts for the pass that dispatches it
        MoveTo(x, y);
        Post(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
        Post(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.movingData[p].movingState == 1; }, 5000));
        EXPECT_EQ(screen.TurnHint(), flow::TURN_HINT::NONE) << "while walking";
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return screen.TurnHint() == flow::TURN_HINT::END_MOVE; }, 10000));
        MoveTo(400, 300);
        Pass(screen, control);
        const std::vector<uint32_t> shown = PlateArea(screen.Frame());
        data.score_panel_open = 1; // the open panel takes the plate's place
        EXPECT_EQ(screen.TurnHint(), flow::TURN_HINT::NONE);
        data.score_panel_open = 0;

        // The time runs out before the next person pushes: the tile goes in, the turn passes.
        KeyUp(KEY_RETURN);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.GetCurrentPlayer() != p; }, 15000));
        EXPECT_EQ(screen.TurnHint(), flow::TURN_HINT::NONE) << "between turns";
        const int q = map.GetCurrentPlayer();
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.turn.state == TURN_START; }, 10000));
        Pass(screen, control);
        EXPECT_EQ(screen.TurnHint(), flow::TURN_HINT::OPEN_GOAL_CARD);
        MoveTo(740, 70);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
        Pass(screen, control);
        Send(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.turn.state == TURN_SHIFT; }, 5000));
        MoveTo(400, 300);
        map.movingData[q].turnTime = TURN_TIME_LIMIT; // as if the game clock had run on 100 s
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.turn.state == TURN_MOVE; }, 5000))
            << "the tile was not pushed";
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return map.GetCurrentPlayer() != q; }, 15000))
            << "the turn did not pass";
        // between turns the plate is gone from the frame
        Pass(screen, control);
        EXPECT_GT(Differing(shown, PlateArea(screen.Frame())), 4000) << "the plate was not drawn";
    });
    EXPECT_EQ(rc, 0);
}

// The tutorial's "click on your own figure" step, on the board the script has reached there: a
// press of 100 ms on Tavrel's hat, through the platform's mouse and the game's input poll as a
// person's click goes, ends the step's wait and the close-up follows.
TEST_F(GameScreen, TheTutorialsFigureStepTakesAShortClickOnTheFiguresPicture) {
    constexpr int kFigureStep = 34;
    // the board at that step, from the script played headless
    const std::string position = (dir_->Path() / "step34.sav").string();
    {
        TUTORIAL_AUTOPLAY play;
        play.positionDir = apptest::DataRoot() + "/data/tutorial";
        ASSERT_TRUE(play.Begin(5));
        ASSERT_TRUE(play.RunTo(kFigureStep));
        ASSERT_TRUE(play.Map().Save(position.c_str()));
    }
    plat::SetManualClock(false);
    const int rc = screenharness::Run([&](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
        auto pass = [&] { // a pass of the screen's own loop, input poll and sound included
            GameClock().Update();
            screen.PollInput();
            control.PrgframeDispatchEvents();
            if (control.gsnd != nullptr) control.gsnd->Update();
            screen.Update();
            screen.Draw();
        };
        auto passFor = [&](int ms) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < end) {
                pass();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        Pass(screen, control);
        Pass(screen, control);
        Click(538, 367); // "Tutorial"
        ASSERT_TRUE(PassUntil(
            screen, control,
            [&] { return screen.State() == SCREEN_STATE::GAME && screen.Tutorial().Active(); }, 10000));
        // straight to the step, on its board
        TUTORIAL& tutorial = screen.Tutorial();
        for (int i = 0; i < kFigureStep; ++i)
            for (TUTORIAL_ACTION& a : tutorial.MutableStep(i).actions)
                a.done = 1;
        GAMEMAP& map = *screen.Map();
        std::snprintf(data.save_name, sizeof data.save_name, "%s", position.c_str());
        ASSERT_TRUE(map.LoadGame(data, true, false));
        ASSERT_TRUE(PassUntil(screen, control, [&] { return tutorial.CurrentStep() == kFigureStep; }));
        ASSERT_EQ(map.turn.state, TURN_MOVE);
        ASSERT_EQ(map.players[map.GetCurrentPlayer()].id, 3) << "Tavrel's turn";
        ASSERT_EQ(map.Iso()->GetZoom(), 0);
        passFor(300);

        // the top of the figure's picture: above its field, outside the step's field area
        const corv::SPRITEBASE* s = map.Sprites()->FindInstanceByDefID(SPRITE_FIGURE_BASE + 3);
        ASSERT_NE(s, nullptr);
        const auto* drawn = dynamic_cast<const corv::FrameAnimation*>(s->Data().anim.get());
        int rx = 0, ry = 0, rw = 0, rh = 0;
        ASSERT_TRUE(drawn != nullptr && drawn->DrawnRect(rx, ry, rw, rh));
        int hx = -1, hy = -1;
        for (int y = ry + rh / 5; y < ry + rh / 2 && hx < 0; ++y)
            for (int x = rx; x < rx + rw && hx < 0; ++x)
                if (drawn->Covers(x, y, 0)) hx = x + 2, hy = y + 2;
        ASSERT_GE(hx, 0) << "no picture drawn";
        const TUTORIAL_ACTION& wait = tutorial.Step(kFigureStep).actions[1];
        ASSERT_TRUE(wait.waitClick);
        ASSERT_FALSE(wait.area.Contains(hx, hy)) << "the point lies on the field, not above it";

        MoveTo(hx, hy);
        passFor(100);
        plat::TestPushMouseButton(1, true, hx, hy);
        passFor(100);
        plat::TestPushMouseButton(1, false, hx, hy);
        passFor(600);
        EXPECT_EQ(wait.done, 1) << "the click on the figure was not taken";
        // once the line has been said, the next step shows the close-up
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (tutorial.CurrentStep() <= kFigureStep && std::chrono::steady_clock::now() < end)
            passFor(20);
        EXPECT_GT(tutorial.CurrentStep(), kFigureStep);
        EXPECT_EQ(map.Iso()->GetZoom(), 1);
    });
    EXPECT_EQ(rc, 0);
}
