// The tutorial script run headless on the manual clock: a stand-in screen dispatches the queued
// events through the tutorial's filter into the game record, and a scripted player clicks where
// the script waits for a click.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>

#include "Base/Timer.h"
#include "Game/GameMap.h"
#include "Input/InputEvent.h"
#include "Input/KeyTables.h"
#include "Platform/Base/PlatBase.h"
#include "Puzzle/PuzzleMap.h"
#include "Puzzle/Tutorial.h"
#include "PuzzleFakes.h"
#include "SelfPlay/TurnDriverHarness.h"
#include "SelfPlay/TutorialAutoplay.h"
#include "support/DataSet.h"
#include <cstdlib>
#include <filesystem>

namespace {

// The tutorial with the stand-in screen and scripted player of TUTORIAL_AUTOPLAY (narration lines
// of 3 s); tests that click themselves switch the scripted player off.
class TutorialTest : public ::testing::Test {
protected:
    TutorialTest() : play(3000), tut(play.Tutorial()), host(play) {}
    void SetUp() override {
        ASSERT_TRUE(play.Begin(5));
        map = &play.Map();
    }
    void Frame() { play.Frame(); }
    bool RunTo(int step) { return play.RunTo(step); }
    static IOEVE Click(int x, int y, uint32_t buttons) { return TUTORIAL_AUTOPLAY::Button(x, y, buttons); }

    TUTORIAL_AUTOPLAY play;
    TUTORIAL& tut;
    TUTORIAL_AUTOPLAY& host;
    GAMEMAP* map = nullptr;
    FakeRequesters req;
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

// Steps 0 to 16 on the tutorial deal with a stand-in screen of its own: Tavrel's shown turn, the player's
// click on the goal box, and Sulva's scripted turn that collects her first goal.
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
    play.autoPlayer = false;
    const int before = play.delivered;
    host.queue.push_back(Click(100, 300, IOBTN_PRESSED | IOBTN_LEFT));
    host.queue.push_back(Click(100, 300, IOBTN_RELEASED | IOBTN_LEFT));
    Frame();
    Frame();
    EXPECT_EQ(play.delivered, before);
    EXPECT_EQ(play.Data().mouse_x, 100); // the pointer position is still taken over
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
    EXPECT_EQ(tut.QuitRequesterPass(req, host), SCREEN_STATE::TUTORIAL_QUIT);
    EXPECT_TRUE(tut.Suspended());
    EXPECT_TRUE(host.lines.back().stopped);
    const size_t before = host.lines.size();
    for (int i = 0; i < 300; ++i)
        Frame(); // suspended: nothing moves on
    EXPECT_EQ(tut.CurrentStep(), 1);
    req.Press(REQ_TUTORIAL_QUIT, REQ_ANSWER::CANCEL);
    EXPECT_EQ(tut.QuitRequesterPass(req, host), SCREEN_STATE::GAME);
    ASSERT_EQ(host.lines.size(), before + 1);
    EXPECT_EQ(host.lines.back().entry, 1); // the same line from its beginning
    EXPECT_FALSE(tut.Suspended());

    tut.QuitRequesterPass(req, host);
    req.Press(REQ_TUTORIAL_QUIT, REQ_ANSWER::OK);
    EXPECT_EQ(tut.QuitRequesterPass(req, host), SCREEN_STATE::MAIN_MENU);
    EXPECT_FALSE(tut.Active());
}

// The quit requester opened in the middle of a turn the script plays (Tavrel's shown turn, Sulva's
// two turns), just after its first stack tile move, and answered with Cancel after 3 s: the
// script's delays wait with it, so the moves, the push and the walk still follow each other and
// the turn ends as without the requester.
TEST(TutorialSuspend, ARequesterDuringAScriptedTurnLetsTheTurnGoOnAfterCancel) {
    struct Case {
        const char* what;
        int step;      // the scripted turn
        int suspendMs; // into the step: after its first stack tile move
        int checkStep; // reached once the turn is over
        int player;    // whose result is checked
        int goalsLeft, field, blockedSlot;
    };
    const Case cases[] = {
        {"Tavrel's shown turn", 6, 6700, 11, 1, 4, -1, 3},
        {"Sulva's first turn", 15, 100, 17, 0, 3, 68, -1},
        {"Sulva's second turn", 26, 3600, 28, 0, 2, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TUTORIAL_AUTOPLAY play(3000);
        ASSERT_TRUE(play.Begin(5));
        TUTORIAL& tut = play.Tutorial();
        FakeRequesters req;
        ASSERT_TRUE(play.RunTo(c.step));
        for (int ms = 0; ms < c.suspendMs; ms += 20)
            play.Frame();
        ASSERT_EQ(tut.QuitRequesterPass(req, play), SCREEN_STATE::TUTORIAL_QUIT);
        for (int ms = 0; ms < 3000; ms += 20)
            play.Frame();
        req.Press(REQ_TUTORIAL_QUIT, REQ_ANSWER::CANCEL);
        ASSERT_EQ(tut.QuitRequesterPass(req, play), SCREEN_STATE::GAME);
        ASSERT_TRUE(play.RunTo(c.checkStep)) << "stopped at step " << tut.CurrentStep();
        GAMEMAP& map = play.Map();
        // the next player's turn has begun, and the scripted one did what it shows
        EXPECT_NE(map.GetCurrentPlayer(), c.player);
        EXPECT_EQ(map.players[c.player].goalsLeft, c.goalsLeft);
        if (c.field >= 0) {
            EXPECT_EQ(map.GetPlayerField(c.player), c.field);
        }
        if (c.blockedSlot >= 0) {
            EXPECT_EQ(map.GetBlockedSlot(), c.blockedSlot);
        }
    }
}

// Passes of 70 ms instead of 20: a stack tile move due while the one before still slides (300 ms
// each, 300 ms apart in Sulva's first turn) waits for it instead of being refused, and the turns
// the script plays still end where they should.
TEST(TutorialSlowPasses, ScriptedMovesWaitForTheSlidingTileInsteadOfBeingLost) {
    TUTORIAL_AUTOPLAY play(3000);
    ASSERT_TRUE(play.Begin(5));
    play.frameMs = 70;
    GAMEMAP& map = play.Map();
    ASSERT_TRUE(play.RunTo(11)) << "stopped at step " << play.Tutorial().CurrentStep();
    EXPECT_EQ(map.GetBlockedSlot(), 3) << "Tavrel's shown turn pushed in at field 18";
    ASSERT_TRUE(play.RunTo(17)) << "stopped at step " << play.Tutorial().CurrentStep();
    EXPECT_EQ(map.GetStackField(), 6) << "Sulva pushed the column in at field 78";
    EXPECT_EQ(map.players[0].goalsLeft, 3);
    EXPECT_EQ(map.GetPlayerField(0), 68);
}

TEST_F(TutorialTest, LoadRunsFirstInItsStepAndAFailureEndsTheTutorial) {
    // a position to load: the tutorial deal itself
    const std::string dir = (std::filesystem::temp_directory_path() / "corv_tutorial_load_test").string();
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(map->Save((dir + "/tut_undo.sav").c_str()));
    play.positionDir = dir;
    play.autoPlayer = false;
    for (int s = 0; s < 43; ++s)
        for (TUTORIAL_ACTION& a : tut.MutableStep(s).actions)
            a.done = 1;
    const size_t lines = host.lines.size();
    while (tut.CurrentStep() < 43)
        Frame();
    EXPECT_EQ(host.loads, 1);
    ASSERT_EQ(host.lines.size(), lines + 1);
    EXPECT_EQ(host.lines.back().entry, 39); // the narration starts after the load, in the same pass
    EXPECT_FALSE(tut.LoadFailed());

    TUTORIAL t2;
    t2.Build();
    t2.Start();
    for (int s = 0; s < 43; ++s)
        for (TUTORIAL_ACTION& a : t2.MutableStep(s).actions)
            a.done = 1;
    std::filesystem::remove_all(dir); // now the position is missing
    const size_t before = host.lines.size();
    for (int i = 0; i < 50 && t2.CurrentStep() < 43; ++i)
        t2.Advance(*map, play.Data(), host);
    t2.Advance(*map, play.Data(), host);
    EXPECT_TRUE(t2.LoadFailed());
    EXPECT_EQ(host.lines.size(), before); // nothing of the step ran on the wrong board
    EXPECT_EQ(t2.FailurePass(req, host), SCREEN_STATE::GAME);
    EXPECT_TRUE(req.IsOpen(REQ_TUTORIAL_LOAD_FAILED));
    req.Press(REQ_TUTORIAL_LOAD_FAILED, REQ_ANSWER::OK);
    EXPECT_EQ(t2.FailurePass(req, host), SCREEN_STATE::MAIN_MENU);
    EXPECT_FALSE(t2.Active());
}

// The whole script from step 0 to its end with the positions the data set of this build holds:
// every goal the script collects is collected, the wait-for-turn steps end at a turn start, and
// Sulva gets home only with the wand.
TEST(TutorialRun, WholeScriptRunsToItsEnd) {
    ASSERT_TRUE(corvtest::DataSetHas("data/tutorial/tut_25.sav"));
    const std::string dir = corvtest::DataRoot() + "/data/tutorial";
    TUTORIAL_AUTOPLAY a;
    a.positionDir = dir;
    ASSERT_TRUE(a.Begin(5));
    GAMEMAP& m = a.Map();
    std::vector<int> atTurnStart;
    int sulvaGoals15 = -1, tavrelGoals22 = -1, sulvaGoals43 = -1;
    a.onStep = [&](int step) {
        if (step == 25 || step == 28 || step == 40) atTurnStart.push_back(m.turn.state);
        if (step == 17) sulvaGoals15 = m.players[0].goalsLeft;
        if (step == 24) tavrelGoals22 = m.players[1].goalsLeft;
        if (step == 43) sulvaGoals43 = m.players[0].goalsLeft;
    };
    ASSERT_TRUE(a.RunToEnd()) << "stopped at step " << a.Tutorial().CurrentStep();
    EXPECT_EQ(a.loads, 2);
    EXPECT_EQ(a.narrations.size(), 49u);
    EXPECT_EQ(sulvaGoals15, 3);
    EXPECT_EQ(tavrelGoals22, 3);
    EXPECT_EQ(m.players[1].goalsLeft, 2); // and the goal caught with the arrow keys in step 38
    EXPECT_EQ(sulvaGoals43, 2);           // her second goal was collected in step 26
    EXPECT_EQ(m.players[0].goalsLeft, 0); // home with the wand
    EXPECT_TRUE(m.HasUsedMagicWand(0));
    for (int s : atTurnStart)
        EXPECT_EQ(s, TURN_START);
}

} // namespace
