// The tutorial script run headless on the manual clock: a stand-in screen dispatches the queued
// events through the tutorial's filter into the game record, and a scripted player clicks where
// the script waits for a click.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>

#include "Base/Timer.h"
#include "GameMap.h"
#include "Input/InputEvent.h"
#include "Input/KeyTables.h"
#include "Platform/Base/PlatBase.h"
#include "Puzzle/PuzzleMap.h"
#include "Puzzle/Tutorial.h"
#include "PuzzleFakes.h"
#include "TurnDriverHarness.h"

namespace {

constexpr uint32_t kNarrationMs = 3000;

struct FakeTutorialHost : TUTORIAL_HOST {
    GAMEMAP* map = nullptr;
    GAME_DATA* gd = nullptr;
    std::deque<IOEVE> queue;
    std::string picture;
    uint32_t nextHandle = 1;
    struct Line {
        uint32_t handle, end;
        int entry;
        bool stopped;
    };
    std::vector<Line> lines;
    int loads = 0;
    bool loadOk = true;
    bool arrowVisible[12] = {true, true, true, true, true, true, true, true, true, true, true, true};
    bool goalVisible = true;

    bool ShowPicture(const char* path) override {
        picture = path ? path : "";
        return true;
    }
    void BlinkField(int, int, uint32_t) override {}
    void BlinkSprite(int, uint32_t) override {}
    void SetArrowVisible(int arrow, bool v) override { arrowVisible[arrow] = v; }
    void SetGoalDisplayVisible(bool v) override { goalVisible = v; }
    uint32_t PlayNarration(int entry) override {
        lines.push_back({nextHandle, static_cast<uint32_t>(GameClock().Now()) + kNarrationMs, entry, false});
        return nextHandle++;
    }
    const Line* Find(uint32_t h) const {
        for (const Line& l : lines)
            if (l.handle == h) return &l;
        return nullptr;
    }
    bool IsNarrationPlaying(uint32_t h) const override {
        const Line* l = Find(h);
        return l && !l->stopped &&
               static_cast<int32_t>(static_cast<uint32_t>(GameClock().Now()) - l->end) < 0;
    }
    void StopNarration(uint32_t h) override {
        for (Line& l : lines)
            if (l.handle == h) l.stopped = true;
    }
    void MovePointer(int x, int y) override {
        gd->mouse_x = static_cast<int16_t>(x);
        gd->mouse_y = static_cast<int16_t>(y);
    }
    void PushEvent(const IOEVE& e) override { queue.push_back(e); }
    bool LoadPosition(const char*) override {
        ++loads;
        return loadOk;
    }
};

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetManualClock(true);
        GameClock().Reseed(5);
        GameClock().Update();
        map = MakePuzzleGameMap();
        ASSERT_TRUE(map);
        gd.InitLevel();
        host.map = map.get();
        host.gd = &gd;
        ASSERT_TRUE(map->NewTutorialGame(1, gd));
        tut.Build();
        tut.Start();
    }
    // The game screen's input callback for the events the tutorial lets through.
    void Apply(const IOEVE& e) {
        if (!tut.FilterInput(e, *map, gd)) return;
        if (e.type & IOEVE_POSITION) {
            // The headless engine picks fields on its own projection: move the point from the
            // game's projection (origin 15, 5; steps 45, 41; field pictures 90 x 82) onto it.
            const int u = e.x - 15 - 340 - 45, v = e.y - 5 + 41 + 40 - 41;
            const int c = static_cast<int>(std::lround((u / 45.0 + v / 41.0) / 2.0));
            const int r = static_cast<int>(std::lround((v / 41.0 - u / 45.0) / 2.0));
            if (c >= 0 && c < 9 && r >= 0 && r < 9 && !(e.x >= 705 && e.y < 125)) {
                int x = 0, y = 0;
                map->FieldToScreen(r * 9 + c, x, y);
                gd.mouse_x = static_cast<int16_t>(x);
                gd.mouse_y = static_cast<int16_t>(y);
            } else {
                gd.mouse_x = e.x;
                gd.mouse_y = e.y;
            }
        }
        if (e.type & IOEVE_MOUSE) {
            if (e.buttons & IOBTN_LEFT) {
                if (e.buttons & IOBTN_DOUBLE) {
                    gd.left_double = 1;
                    gd.left_click = 0;
                } else if (e.buttons & IOBTN_PRESSED) {
                    gd.left_down = 1;
                    gd.left_click = 0;
                } else if (e.buttons & IOBTN_RELEASED) {
                    gd.left_click = gd.left_down;
                    gd.left_down = 0;
                }
            }
        }
        ++delivered;
    }
    void Frame(uint32_t ms = 20) {
        // one button event per pass, as a person presses and releases on different frames
        while (!host.queue.empty()) {
            const IOEVE e = host.queue.front();
            host.queue.pop_front();
            Apply(e);
            if (e.buttons & (IOBTN_PRESSED | IOBTN_RELEASED | IOBTN_DOUBLE)) break;
        }
        tut.Advance(*map, gd, host);
        HarnessFrame(*map, gd, ms);
        gd.left_click = 0;
    }
    static IOEVE Click(int x, int y, uint32_t buttons) {
        IOEVE e{};
        e.type = IOEVE_MOUSE | IOEVE_POSITION;
        e.buttons = buttons;
        e.x = static_cast<int16_t>(x);
        e.y = static_cast<int16_t>(y);
        return e;
    }
    // The scripted player: clicks (or double-clicks) the middle of an area the step waits on.
    bool ClickWhereAsked() {
        if (!tut.Active() || tut.CurrentStep() < 0) return false;
        for (const TUTORIAL_ACTION& a : tut.Step(tut.CurrentStep()).actions) {
            if (a.done || !(a.waitClick || a.waitDouble) || map->IsAnimationRunning()) continue;
            const int x = a.area.x + a.area.w / 2, y = a.area.y + a.area.h / 2;
            if (a.waitDouble) {
                host.queue.push_back(Click(x, y, IOBTN_DOUBLE | IOBTN_LEFT));
            } else {
                host.queue.push_back(Click(x, y, IOBTN_PRESSED | IOBTN_LEFT));
                host.queue.push_back(Click(x, y, IOBTN_RELEASED | IOBTN_LEFT));
            }
            return true;
        }
        return false;
    }
    // Runs until the step is reached (false after the limit).
    bool RunTo(int step, int frames = 20000) {
        for (int i = 0; i < frames && tut.Active() && tut.CurrentStep() < step; ++i) {
            if (i % 25 == 0) ClickWhereAsked();
            Frame();
        }
        return tut.CurrentStep() >= step;
    }

    std::unique_ptr<GAMEMAP> map;
    GAME_DATA gd;
    FakeTutorialHost host;
    FakeRequesters req;
    TUTORIAL tut;
    int delivered = 0;
};

TEST_F(TutorialTest, ScriptHasItsStepsAndStartsBeforeTheFirst) {
    EXPECT_EQ(tut.StepCount(), 54);
    EXPECT_EQ(tut.CurrentStep(), -1);
    EXPECT_TRUE(tut.Active());
    EXPECT_EQ(tut.Step(7).actions.size(), 17u);  // narration + the sixteen fixed tiles
    EXPECT_EQ(tut.Step(8).actions.size(), 13u);  // narration + twelve arrows
    EXPECT_EQ(tut.Step(43).actions.size(), 20u); // load, narration, six pushes, twelve blinks
    EXPECT_STREQ(tut.Step(43).actions[0].load, "tut_undo.sav");
    EXPECT_STREQ(tut.Step(46).actions[0].load, "tut_25.sav");
}

// Steps 0 to 16 on the tutorial deal: Tavrel's shown turn, the player's click on the goal box,
// and Sulva's scripted turn that collects her first goal.
TEST_F(TutorialTest, RunsTheFirstTurnsAndCollectsTheGoals) {
    ASSERT_TRUE(RunTo(2));
    EXPECT_EQ(host.picture, "data\\gfx\\tut00.gro");
    ASSERT_TRUE(RunTo(7));
    EXPECT_EQ(host.picture, "");         // step 6 hides it
    EXPECT_EQ(map->GetBlockedSlot(), 3); // Tavrel pushed in at field 18 (slot 11), out at 26
    ASSERT_TRUE(RunTo(11));
    EXPECT_EQ(map->GetCurrentPlayer(), 0); // his shown turn has ended: Sulva's turn
    ASSERT_TRUE(RunTo(15));
    // Sulva's push and forced walk of step 15 take her to object 7 on field 68
    for (int i = 0; i < 2000 && map->players[0].goalsLeft == 4; ++i)
        Frame();
    EXPECT_EQ(map->players[0].goalsLeft, 3) << "step 15: Sulva collects object 7";
    EXPECT_EQ(map->GetPlayerField(0), 68);
}

TEST_F(TutorialTest, ClickOutsideTheAreaIsSwallowedInsideEndsTheStepWhileTheLinePlays) {
    ASSERT_TRUE(RunTo(11));
    const int before = delivered;
    host.queue.push_back(Click(100, 300, IOBTN_PRESSED | IOBTN_LEFT));
    host.queue.push_back(Click(100, 300, IOBTN_RELEASED | IOBTN_LEFT));
    Frame();
    EXPECT_EQ(delivered, before);
    EXPECT_EQ(gd.mouse_x, 100); // the pointer position is still taken over
    EXPECT_EQ(tut.CurrentStep(), 11);
    host.queue.push_back(Click(740, 70, IOBTN_PRESSED | IOBTN_LEFT));
    host.queue.push_back(Click(740, 70, IOBTN_RELEASED | IOBTN_LEFT));
    for (int i = 0; i < 6; ++i)
        Frame(); // one button event per pass
    EXPECT_EQ(tut.CurrentStep(), 12);
    EXPECT_TRUE(host.goalVisible);
    const auto& line11 = host.lines[host.lines.size() - 2];
    EXPECT_EQ(line11.entry, 11);
    EXPECT_FALSE(line11.stopped); // the line plays on
}

TEST_F(TutorialTest, EscapeSilencesTheNarrationAndCancelRestartsIt) {
    ASSERT_TRUE(RunTo(1));
    Frame();
    ASSERT_FALSE(host.lines.empty());
    EXPECT_EQ(tut.QuitRequesterPass(req, host), SCREEN_TUTORIAL_QUIT);
    EXPECT_TRUE(tut.Suspended());
    EXPECT_TRUE(host.lines.back().stopped);
    const size_t before = host.lines.size();
    for (int i = 0; i < 300; ++i)
        Frame(); // suspended: nothing moves on
    EXPECT_EQ(tut.CurrentStep(), 1);
    req.Press(REQ_TUTORIAL_QUIT, REQ_ANSWER::CANCEL);
    EXPECT_EQ(tut.QuitRequesterPass(req, host), SCREEN_GAME);
    ASSERT_EQ(host.lines.size(), before + 1);
    EXPECT_EQ(host.lines.back().entry, 1); // the same line from its beginning
    EXPECT_FALSE(tut.Suspended());

    tut.QuitRequesterPass(req, host);
    req.Press(REQ_TUTORIAL_QUIT, REQ_ANSWER::OK);
    EXPECT_EQ(tut.QuitRequesterPass(req, host), SCREEN_MAIN_MENU);
    EXPECT_FALSE(tut.Active());
}

TEST_F(TutorialTest, LoadRunsFirstInItsStepAndAFailureEndsTheTutorial) {
    // jump to step 43 with everything before it done
    for (int s = 0; s < 43; ++s)
        for (TUTORIAL_ACTION& a : tut.MutableStep(s).actions)
            a.done = 1;
    Frame();
    ASSERT_EQ(tut.CurrentStep(), 0);
    while (tut.CurrentStep() < 43)
        Frame();
    EXPECT_EQ(host.loads, 1);
    EXPECT_EQ(host.lines.back().entry, 39); // the narration starts after the load, same pass

    TUTORIAL t2;
    t2.Build();
    t2.Start();
    for (int s = 0; s < 43; ++s)
        for (TUTORIAL_ACTION& a : t2.MutableStep(s).actions)
            a.done = 1;
    host.loadOk = false;
    const size_t lines = host.lines.size();
    for (int i = 0; i < 50 && t2.CurrentStep() < 43; ++i)
        t2.Advance(*map, gd, host);
    t2.Advance(*map, gd, host);
    EXPECT_TRUE(t2.LoadFailed());
    EXPECT_EQ(host.lines.size(), lines); // nothing of the step ran on the wrong board
    EXPECT_EQ(t2.FailurePass(req, host), SCREEN_GAME);
    EXPECT_TRUE(req.IsOpen(REQ_TUTORIAL_LOAD_FAILED));
    req.Press(REQ_TUTORIAL_LOAD_FAILED, REQ_ANSWER::OK);
    EXPECT_EQ(t2.FailurePass(req, host), SCREEN_MAIN_MENU);
    EXPECT_FALSE(t2.Active());
}

} // namespace
