// Riddle progress, the list, loading, the unsolvable check and the end of a riddle, on a small
// riddle directory made from a dealt game.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Ai/Thinx.h"
#include "Base/Timer.h"
#include "Game/GameMap.h"
#include "Platform/Base/PlatBase.h"
#include "Puzzle/PuzzleMap.h"
#include "Puzzle/RiddleProof.h"
#include "Puzzle/Riddles.h"
#include "PuzzleFakes.h"
#include "Res/TextInfoLoader.h"
#include "SelfPlay/TurnDriverHarness.h"
#include "support/DataSet.h"

namespace fs = std::filesystem;

namespace {

class RiddlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetManualClock(true);
        GameClock().Reseed(3);
        GameClock().Update();
        char tmpl[] = "/tmp/corv_riddles_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        map = MakePuzzleGameMap();
        ASSERT_TRUE(map);
        gd.InitLevel();
    }
    void TearDown() override { fs::remove_all(dir); }

    void WriteCfg(const std::string& text) { std::ofstream(dir + "/riddle.cfg") << text; }
    std::string Cfg() {
        std::ifstream f(dir + "/riddle.cfg");
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // A one-player riddle board made from a dealt game: player 0 alone, one goal (object 3),
    // riddle mode, between turns.
    void WriteRiddle(int n) {
        TextInfoLoader cfg;
        const int levels[4] = {0, 0, 0, 0};
        ASSERT_TRUE(HarnessConfig(cfg, 2, levels, false));
        GameClock().Reseed(11);
        ASSERT_TRUE(map->NewGame(1, gd, &cfg));
        BASEMAP& b = *map;
        b.SetActivePlayerCount(1);
        b.players[0].goals[0] = 3;
        b.players[0].goalsLeft = 1;
        b.players[0].points = 0;
        b.players[0].isAI = 0;
        b.players[0].magicWandUsed = 1;
        b.turn.riddle = 1;
        b.turn.state = TURN_BETWEEN;
        char name[64];
        std::snprintf(name, sizeof name, "%s/rid%04d.dle", dir.c_str(), n);
        ASSERT_TRUE(b.Save(name));
        std::snprintf(name, sizeof name, "%s/rid%04d.txt", dir.c_str(), n);
        std::ofstream(name) << "#TEXT(0){-}\r\n#TEXT(1){a hint}\r\n#TEXT(2){" << 99 + n << "}\r\n";
    }
    // The riddle ends: the game map reports game over with the player's points.
    void EndWith(int points) {
        map->turn.riddle = 1;
        map->turn.state = TURN_GAME_OVER;
        map->players[0].points = points;
    }

    // A fresh view of the riddle directory (reading the file only).
    RIDDLES r() const { return RIDDLES(dir.c_str()); }

    std::string dir;
    std::unique_ptr<GAMEMAP> map;
    GAME_DATA gd;
    FakeRequesters req;
};

TEST_F(RiddlesTest, ProgressFileIsReadCreatedAndWrittenSafely) {
    RIDDLES r(dir.c_str());
    EXPECT_EQ(r.ReadUnlocked(), 0); // no file
    EXPECT_EQ(r.ReadRiddleCount(), 50);
    EXPECT_EQ(r.ReadUnlocked(), 1); // created with 1 / 50
    EXPECT_NE(Cfg().find("#dle = \"1\""), std::string::npos);
    EXPECT_NE(Cfg().find("#set = \"50\""), std::string::npos);

    struct {
        const char* text;
        int unlocked;
    } cases[] = {{"#dle = \"0\"\r\n#set = \"50\"\r\n", 1},
                 {"#dle = \"-4\"\r\n", 1},
                 {"#set = \"50\"\r\n", 1},
                 {"#dle = \"17\"\r\n#set = \"20\"\r\n", 17}};
    for (const auto& c : cases) {
        WriteCfg(c.text);
        EXPECT_EQ(r.ReadUnlocked(), c.unlocked) << c.text;
    }
    EXPECT_EQ(r.ReadRiddleCount(), 20);

    WriteCfg("; progress\r\n#dle = \"3\"\r\n#set = \"50\"\r\n");
    ASSERT_TRUE(r.WriteUnlocked(4));
    EXPECT_EQ(Cfg(), "; progress\r\n#dle = \"4\"\r\n#set = \"50\"\r\n"); // other lines kept
    EXPECT_FALSE(fs::exists(dir + "/riddle.cfg.tmp"));
    fs::remove(dir + "/riddle.cfg");
    EXPECT_FALSE(r.WriteUnlocked(5)); // nothing to update: no file is made
    EXPECT_FALSE(fs::exists(dir + "/riddle.cfg"));
}

TEST_F(RiddlesTest, ListShowsTheUnlockedRiddlesAndIgnoresNoSelection) {
    WriteCfg("#dle = \"3\"\r\n#set = \"50\"\r\n");
    for (int n = 1; n <= 2; ++n)
        WriteRiddle(n);
    RIDDLES r(dir.c_str());
    const auto lines = r.ListLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(lines[2].size() - 4), " 3  "); // riddle 3 has no title file
    EXPECT_FALSE(r.ChooseLine(-1));
    EXPECT_FALSE(r.ChooseLine(3));
    EXPECT_EQ(r.Current(), 1);
    EXPECT_TRUE(r.ChooseLine(1));
    EXPECT_EQ(r.Current(), 2);
}

TEST_F(RiddlesTest, LoadingResetsTheSaveNameAndAFailureGoesBackToTheList) {
    WriteCfg("#dle = \"2\"\r\n#set = \"50\"\r\n");
    WriteRiddle(1);
    RIDDLES r(dir.c_str());
    r.Init();
    r.SetCurrent(1);
    EXPECT_EQ(r.LoadPass(*map, gd, req), SCREEN_STATE::GAME);
    EXPECT_EQ(map->turn.riddle, 1);
    EXPECT_STREQ(gd.save_dir, "SaveGame");
    EXPECT_STREQ(gd.save_name, "corvellan.sav");

    r.SetCurrent(2); // no such file
    EXPECT_EQ(r.LoadPass(*map, gd, req), SCREEN_STATE::LOAD_RIDDLE);
    EXPECT_TRUE(req.IsOpen(REQ_RIDDLE_LOAD_FAILED));
    EXPECT_EQ(r.LoadPass(*map, gd, req), SCREEN_STATE::LOAD_RIDDLE); // waits, no second load
    EXPECT_EQ(req.slot[REQ_RIDDLE_LOAD_FAILED].opened, 1);
    req.Press(REQ_RIDDLE_LOAD_FAILED, REQ_ANSWER::OK);
    EXPECT_EQ(r.LoadPass(*map, gd, req), SCREEN_STATE::RIDDLE_LIST);
    EXPECT_FALSE(req.IsOpen(REQ_RIDDLE_LOAD_FAILED));
    EXPECT_STREQ(gd.save_dir, "SaveGame");
}

// The unlock table: which state follows the end of a riddle and what riddle.cfg holds after it.
TEST_F(RiddlesTest, RiddleEndUnlocksOnlyFromTheHighestRiddle) {
    struct {
        int unlocked, current, points;
        REQ_ANSWER answer;
        SCREEN_STATE state;
        int dleAfter, currentAfter;
    } cases[] = {
        {3, 2, 120, REQ_ANSWER::OK, SCREEN_STATE::RIDDLE_LIST, 3, 2},   // an older riddle: the list
        {3, 3, 120, REQ_ANSWER::OK, SCREEN_STATE::LOAD_RIDDLE, 4, 4},   // the highest: the next one
        {3, 3, 0, REQ_ANSWER::OK, SCREEN_STATE::LOAD_RIDDLE, 3, 3},     // not solved: the same again
        {3, 3, 0, REQ_ANSWER::CANCEL, SCREEN_STATE::MAIN_MENU, 3, 3},   // not solved: the menu
        {3, 3, 120, REQ_ANSWER::CANCEL, SCREEN_STATE::MAIN_MENU, 4, 4}, // solved: unlocked all the same
    };
    for (const auto& c : cases) {
        WriteCfg("#dle = \"" + std::to_string(c.unlocked) + "\"\r\n#set = \"50\"\r\n");
        RIDDLES r(dir.c_str());
        r.Init();
        r.SetCurrent(c.current);
        EndWith(c.points);
        EXPECT_EQ(r.GamePass(*map, gd, req), SCREEN_STATE::GAME);
        ASSERT_TRUE(req.IsOpen(REQ_RIDDLE_END));
        EXPECT_EQ(r.GamePass(*map, gd, req), SCREEN_STATE::GAME); // waits for the player
        req.Press(REQ_RIDDLE_END, c.answer);
        EXPECT_EQ(r.GamePass(*map, gd, req), c.state) << c.current << " " << c.points;
        EXPECT_FALSE(req.IsOpen(REQ_RIDDLE_END));
        EXPECT_EQ(r.ReadUnlocked(), c.dleAfter);
        EXPECT_EQ(r.Current(), c.currentAfter);
    }
}

TEST_F(RiddlesTest, TheLastRiddleShowsTheFinalMessageAndUnlocksNothing) {
    WriteCfg("#dle = \"50\"\r\n#set = \"50\"\r\n");
    RIDDLES r(dir.c_str());
    r.Init();
    r.SetCurrent(50);
    EndWith(300);
    EXPECT_EQ(r.GamePass(*map, gd, req), SCREEN_STATE::GAME);
    EXPECT_TRUE(req.IsOpen(REQ_RIDDLE_LAST));
    EXPECT_TRUE(req.slot[REQ_RIDDLE_LAST].okOnly);
    EXPECT_FALSE(req.IsOpen(REQ_RIDDLE_END));
    req.Press(REQ_RIDDLE_LAST, REQ_ANSWER::OK);
    EXPECT_EQ(r.GamePass(*map, gd, req), SCREEN_STATE::MAIN_MENU);
    EXPECT_EQ(r.ReadUnlocked(), 50);
}

TEST_F(RiddlesTest, UnsolvableCheckRunsOncePerMovePhase) {
    WriteCfg("#dle = \"1\"\r\n#set = \"50\"\r\n");
    WriteRiddle(1);
    RIDDLES r(dir.c_str());
    r.Init();
    ASSERT_EQ(r.LoadPass(*map, gd, req), SCREEN_STATE::GAME);
    // wall the goal in: every side of its tile closed, its neighbours' sides too
    const int goalField = map->GetCurrentGoalField(0);
    ASSERT_GE(goalField, 0);
    map->GetMapField(goalField)->SetBounds(BOUND_ALL);
    map->turn.state = TURN_MOVE;
    ASSERT_FALSE(RiddleGoalReachable(*map));
    EXPECT_EQ(r.GamePass(*map, gd, req), SCREEN_STATE::GAME);
    ASSERT_TRUE(req.IsOpen(REQ_RIDDLE_UNSOLVABLE));
    EXPECT_EQ(gd.paused, 1);
    req.Press(REQ_RIDDLE_UNSOLVABLE, REQ_ANSWER::OK);
    EXPECT_EQ(r.GamePass(*map, gd, req), SCREEN_STATE::LOAD_RIDDLE);
    EXPECT_EQ(gd.paused, 0);
    // the same move phase is not checked again; the next one is
    EXPECT_EQ(r.GamePass(*map, gd, req), SCREEN_STATE::GAME);
    EXPECT_EQ(req.slot[REQ_RIDDLE_UNSOLVABLE].opened, 1);
    map->turn.state = TURN_SHIFT;
    r.GamePass(*map, gd, req);
    map->turn.state = TURN_MOVE;
    r.GamePass(*map, gd, req);
    EXPECT_EQ(req.slot[REQ_RIDDLE_UNSOLVABLE].opened, 2);
    req.Press(REQ_RIDDLE_UNSOLVABLE, REQ_ANSWER::CANCEL);
    bool stop = false;
    EXPECT_EQ(r.GamePass(*map, gd, req, &stop), SCREEN_STATE::MAIN_MENU);
    EXPECT_TRUE(stop);
}

// The progress file as the game writes it, cut at every byte: the riddles that can still be read
// stay unlocked, the file is replaced by a whole one that never holds fewer, the damaged one is
// kept beside it byte for byte, and the player is told once.
TEST_F(RiddlesTest, AProgressFileCutAnywhereKeepsTheRiddlesThatCanBeRead) {
    const std::string whole =
        "; Riddle progress: dle = the highest riddle unlocked.\r\n#dle = \"12\"\r\n#set = \"50\"\r\n";
    const size_t digits = whole.find("12\"");
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        fs::remove(dir + "/riddle.cfg");
        fs::remove(dir + "/riddle.cfg.damaged");
        const std::string bytes = whole.substr(0, cut);
        WriteCfg(bytes);
        const int readable = cut >= digits + 2 ? 12 : 1;
        const RIDDLE_PROGRESS before = r().ReadProgress();
        RIDDLES riddles(dir.c_str());
        riddles.Init();
        EXPECT_EQ(riddles.Unlocked(), readable);
        EXPECT_EQ(riddles.ListLines().size(), static_cast<size_t>(readable));
        const std::vector<RIDDLE_NOTE> notes = riddles.TakeNotes();
        const RIDDLE_PROGRESS after = riddles.ReadProgress();
        EXPECT_FALSE(after.damaged);
        EXPECT_GE(after.unlocked, readable) << "the file never goes back to fewer riddles";
        if (before.damaged) {
            EXPECT_EQ(notes, std::vector<RIDDLE_NOTE>{RIDDLE_NOTE::PROGRESS_DAMAGED});
            ASSERT_TRUE(fs::exists(dir + "/riddle.cfg.damaged"));
            std::ifstream kept(dir + "/riddle.cfg.damaged", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bytes);
        } else {
            EXPECT_TRUE(notes.empty());
            EXPECT_FALSE(fs::exists(dir + "/riddle.cfg.damaged"));
            EXPECT_EQ(Cfg(), bytes) << "a whole file is left as it is";
        }
        // solving the highest riddle goes on from there
        riddles.SetCurrent(readable);
        EndWith(100);
        riddles.GamePass(*map, gd, req);
        req.Press(REQ_RIDDLE_END, REQ_ANSWER::OK);
        EXPECT_EQ(riddles.GamePass(*map, gd, req), SCREEN_STATE::LOAD_RIDDLE);
        EXPECT_EQ(riddles.ReadUnlocked(), readable + 1);
    }
}

// Values out of bounds and values cut short: dle is bounded by the number of riddles, set by the
// four-digit riddle files; a value without its closing quotation mark (the rest of the line
// intact) still counts, and the file is mended without going lower.
TEST_F(RiddlesTest, ProgressValuesAreBoundedAndAMissingQuoteKeepsTheProgress) {
    struct Case {
        const char* what;
        const char* text;
        int unlocked, count;
        bool damaged;
    } cases[] = {
        {"dle far beyond the set", "#dle = \"400000\"\r\n#set = \"50\"\r\n", 50, 50, false},
        {"dle beyond a small set", "#dle = \"30\"\r\n#set = \"20\"\r\n", 20, 20, false},
        {"a set beyond the file names", "#dle = \"5\"\r\n#set = \"400000\"\r\n", 5, RIDDLE_SET_MAX, false},
        {"a set of none", "#dle = \"5\"\r\n#set = \"0\"\r\n", 5, 50, false},
        {"the closing quote of dle missing", "#dle = \"3\r\n#set = \"50\"\r\n", 3, 50, true},
        {"the closing quote of set missing", "#dle = \"7\"\r\n#set = \"5\r\n", 7, 50, true},
        {"no dle", "; progress\r\n#set = \"50\"\r\n", 1, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir + "/riddle.cfg.damaged");
        WriteCfg(c.text);
        const RIDDLE_PROGRESS p = r().ReadProgress();
        EXPECT_EQ(p.unlocked, c.unlocked);
        EXPECT_EQ(p.count, c.count);
        EXPECT_EQ(p.damaged, c.damaged);
        RIDDLES riddles(dir.c_str());
        riddles.Init();
        EXPECT_EQ(riddles.Count(), c.count);
        EXPECT_EQ(riddles.ListLines().size(), static_cast<size_t>(c.unlocked));
        EXPECT_EQ(fs::exists(dir + "/riddle.cfg.damaged"), c.damaged);
        EXPECT_EQ(riddles.ReadUnlocked(), c.unlocked);
        // a lower riddle written later leaves the higher progress in the file
        EXPECT_TRUE(riddles.WriteUnlocked(1));
        EXPECT_EQ(riddles.ReadUnlocked(), c.unlocked);
    }
}

// A progress file that cannot be read at all is put aside whole and a new one started; a
// progress that cannot be written keeps the solved riddle open for the run and says so.
TEST_F(RiddlesTest, AnUnreadableProgressIsKeptAsideAndAnUnwrittenOneStaysOpenForTheRun) {
    WriteCfg("#dle = \"4\"\r\n#set = \"50\"\r\n");
    plat::SetFailPoint("file.read");
    RIDDLES unreadable(dir.c_str());
    unreadable.Init();
    plat::ClearFailPoint("file.read");
    EXPECT_EQ(unreadable.TakeNotes(), std::vector<RIDDLE_NOTE>{RIDDLE_NOTE::PROGRESS_DAMAGED});
    ASSERT_TRUE(fs::exists(dir + "/riddle.cfg.damaged"));
    EXPECT_EQ(r().ReadProgress().unlocked, 1) << "nothing could be read of it";
    fs::rename(dir + "/riddle.cfg.damaged", dir + "/riddle.cfg");

    RIDDLES riddles(dir.c_str());
    riddles.Init();
    EXPECT_TRUE(riddles.TakeNotes().empty());
    riddles.SetCurrent(4);
    EndWith(100);
    riddles.GamePass(*map, gd, req);
    req.Press(REQ_RIDDLE_END, REQ_ANSWER::CANCEL);
    plat::SetFailPoint("file.write");
    EXPECT_EQ(riddles.GamePass(*map, gd, req), SCREEN_STATE::MAIN_MENU);
    plat::ClearFailPoint("file.write");
    EXPECT_EQ(riddles.TakeNotes(), std::vector<RIDDLE_NOTE>{RIDDLE_NOTE::PROGRESS_NOT_WRITTEN});
    EXPECT_EQ(riddles.ReadUnlocked(), 4) << "the old file is intact";
    EXPECT_EQ(riddles.Unlocked(), 5) << "riddle 5 is open for this run";
    EXPECT_EQ(riddles.ListLines().size(), 5u);
}

// The riddles of the data set of this build: each loads as a riddle and is proven again (no win
// without a shift, at least one winning move), and a computer player of level 4 finds a move that
// reaches the goal.
TEST(RiddleData, EveryGeneratedRiddleIsSound) {
    ASSERT_TRUE(corvtest::DataSetHas("data/riddles/rid0050.dle"));
    const std::string root = corvtest::DataRoot();
    const char* data = root.c_str();
    for (int n = 1; n <= 50; ++n) {
        char path[600];
        std::snprintf(path, sizeof path, "%s/data/riddles/rid%04d.dle", data, n);
        BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
        ASSERT_TRUE(b.Load(path)) << path;
        const RIDDLE_PROOF r = ProveRiddle(b);
        EXPECT_TRUE(r.Sound()) << path;
        EXPECT_EQ(b.turn.riddle, 1);
        b.SetAIPlayer(0, true);
        b.SetAILevel(0, 4);
        THINX thinx(4, &b);
        ASSERT_TRUE(thinx.Prepare(&b));
        const THINX_MOVE* m = thinx.Compute();
        ASSERT_NE(m, nullptr) << path;
        EXPECT_TRUE(m->reachesGoal) << path;
    }
}

} // namespace
