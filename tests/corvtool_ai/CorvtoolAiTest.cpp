// corvtool ai: the move of the player on turn in a saved game, as the search finds it in process.
#include <gtest/gtest.h>

#include "support/CorvtoolScratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "Ai/Thinx.h"
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/Timer.h"
#include "ai/AiPositions.h"

namespace {

namespace fs = std::filesystem;

// Holds the program against the search run in this process. SetUp saves one position, Expected
// works out the move from the same board in memory, and the test looks for that text in the
// output. Level and seed must be the same on both sides.
class CorvtoolAi : public CorvtoolScratch {
protected:
    static void SetUpTestSuite() {
        InitBLMEM(nullptr, 0);
        InitBL();
    }
    void SetUp() override {
        CorvtoolScratch::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // board would be saved although the scratch directory may not be ready.
        if (HasFatalFailure()) return;
        aipos::Options o;
        o.level = 1;
        o.maxTurns = 12;
        ASSERT_TRUE(aipos::Make(board, 2024, o));
        ASSERT_TRUE(board.Save((dir + "/game.sav").c_str()));
    }
    // What corvtool should print for the move the search finds in process.
    std::string Expected(int level, uint32_t seed) {
        // A copy, so that each level starts from the position that was saved.
        BASEMAP b(board);
        b.SetAIPlayer(b.GetCurrentPlayer(), true);
        b.SetAILevel(b.GetCurrentPlayer(), level);
        THINX t(level, &b);
        EXPECT_TRUE(t.Prepare(&b));
        // Reseeded directly before Compute, so that the search starts from the given seed whatever
        // ran before it.
        GameClock().Reseed(seed);
        const THINX_MOVE* m = t.Compute();
        EXPECT_NE(m, nullptr);
        // ASSERT cannot be used in a function that returns a value. The empty string would be
        // found in any output, but the failure is already recorded above.
        if (!m) return "";
        nodes = t.NodesBuilt();
        // The move is played on a second copy, because the path must be given in fields as they
        // are after the shift. The search returns unique ids, and a shifted tile keeps its id but
        // changes its field.
        BASEMAP after(b);
        after.SetStackField(m->stackField);
        for (int r = 0; r < m->rotations; ++r)
            after.RotateTile(true, -1);
        after.ShiftMap(false);
        std::string path = "[" + std::to_string(after.GetPlayerField(b.GetCurrentPlayer()));
        for (int i = 0; i < t.ResultCount(); ++i)
            path += "," + std::to_string(after.FindFieldOfId(t.ResultPath()[i]));
        path += "]";
        auto flag = [](bool v) { return v ? std::string("true") : std::string("false"); };
        return "\"stackField\":" + std::to_string(m->stackField) +
               ",\"rotations\":" + std::to_string(m->rotations) + ",\"path\":" + path +
               ",\"reachesGoal\":" + flag(m->reachesGoal) + ",\"usesWand\":" + flag(m->usesWand) +
               ",\"wandField\":" + std::to_string(m->wandField) +
               ",\"wandDirection\":" + std::to_string(m->wandDirection) +
               ",\"lostPath\":" + flag(m->lostPath);
    }
    BASEMAP board{BOARD_WIDTH, BOARD_HEIGHT};
    int nodes = 0;
};

TEST_F(CorvtoolAi, PrintsTheMoveOfThePlayerOnTurn) {
    for (int level = 0; level < THINX_LEVEL_COUNT; ++level) {
        // Must come before the check of the node count below, as it also sets nodes.
        const std::string expected = Expected(level, 77);
        ASSERT_EQ(Run("ai game.sav --seed 77 --level " + std::to_string(level)), 0) << err;
        EXPECT_NE(out.find(expected), std::string::npos) << out << "\nexpected " << expected;
        EXPECT_NE(out.find("\"level\":" + std::to_string(level)), std::string::npos) << out;
        EXPECT_NE(out.find("\"found\":true"), std::string::npos);
        // The closing brace ends the number, so 12 cannot match the start of 120.
        EXPECT_NE(out.find("\"nodes\":" + std::to_string(nodes) + "}"), std::string::npos) << out;
        EXPECT_NE(out.find("\"ms\":"), std::string::npos);
        EXPECT_TRUE(err.empty()) << err;
    }
}

TEST_F(CorvtoolAi, DumpGoesToStderr) {
    ASSERT_EQ(Run("ai game.sav --seed 1 --level 0 --dump"), 0) << err;
    EXPECT_NE(err.find("THINX::DECISION-TREE:"), std::string::npos);
    EXPECT_NE(err.find("  |"), std::string::npos) << "children are indented";
    EXPECT_EQ(out.find("DECISION-TREE"), std::string::npos);
    // The tree must not get into stdout, which has to stay plain JSON.
    EXPECT_EQ(out.front(), '{');
}

TEST_F(CorvtoolAi, RefusesBadArgumentsAndFiles) {
    EXPECT_EQ(Run("ai"), 2);
    // A bad option value gives 2 even though game.sav exists; a missing or unreadable save gives
    // 1.
    EXPECT_EQ(Run("ai game.sav --level 5"), 2);
    EXPECT_EQ(Run("ai game.sav --seed -1"), 2);
    EXPECT_EQ(Run("ai game.sav --bogus"), 2);
    EXPECT_EQ(Run("ai missing.sav"), 1);
    EXPECT_NE(err.find("missing.sav"), std::string::npos);
    std::ofstream(dir + "/junk.sav") << "not a saved game";
    EXPECT_EQ(Run("ai junk.sav"), 1);
}

} // namespace
