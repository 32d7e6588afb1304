/*
 * Checks the save and deal commands against the game's own classes, used in this process on the
 * same data. The fixture deals a board from a fixed seed, changes a few values and saves it; the
 * dump and path tests run the program on that file and build the expected text from the board
 * still in memory. The deal test goes the other way: the program writes the file and the test
 * loads it into a fresh board.
 */
#include <gtest/gtest.h>

#include "support/CorvtoolScratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "Ai/Graph.h"
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/Timer.h"
#include "board/BoardDeal.h"

namespace {

namespace fs = std::filesystem;

class CorvtoolSave : public CorvtoolScratch {
protected:
    // Runs once, before the first fixture object and its board member are built.
    static void SetUpTestSuite() {
        InitBLMEM(nullptr, 0);
        InitBL();
    }
    void SetUp() override {
        CorvtoolScratch::SetUp();
        if (HasFatalFailure()) return;
        // The seed must be set before the deal, or the board would not be the same in each run.
        GameClock().Reseed(31);
        ASSERT_TRUE(boarddeal::Deal(board, 1, 3, true));
        // Values that are easy to recognise, set before saving so that the dump test can look for
        // them in the output.
        board.players[1].points = 321;
        board.options.showAiGoals = 1;
        ASSERT_TRUE(board.Save((dir + "/game.sav").c_str()));
    }
    // The fields of the inner tiles of a path of unique ids.
    std::string Fields(const int32_t* ids, int n) const {
        // Ids are turned into field numbers through the board, since the program prints fields. A
        // path of length 0 gives "[]".
        std::string s = "[";
        for (int i = 0; i < n; ++i)
            s += (i ? "," : "") + std::to_string(board.FindFieldOfId(ids[i]));
        return s + "]";
    }
    // Nine by nine with a rim around the 7 by 7 playing area. A field is row * 9 + column, so the
    // corners of the playing area are 10, 16, 64 and 70.
    BASEMAP board{9, 9};
};

} // namespace

TEST_F(CorvtoolSave, DumpShowsEveryRecord) {
    ASSERT_EQ(Run("save dump game.sav"), 0) << err;
    const MAP_FIELD* t = board.GetMapField(10);
    // The unique id is read from the board, the rest is spelled out. Field 10 is the corner at row
    // 1, column 1, where the first player stands.
    const std::string tile = "{\"field\":10,\"uniqueId\":" + std::to_string(t->uniqueId) +
                             ",\"position\":10,\"movable\":false,\"bounds\":9,\"tileType\":0,\"objectId\":24,"
                             "\"players\":[1,0,0,0]}";
    EXPECT_NE(out.find(tile), std::string::npos) << out.substr(0, 400);
    EXPECT_NE(out.find("\"complete\":true"), std::string::npos);
    EXPECT_NE(out.find("\"stackSlot\":0,\"blockedSlot\":-1"), std::string::npos);
    EXPECT_NE(out.find("\"playerCount\":3,\"currentPlayer\":0"), std::string::npos);
    // Field 16 is row 1, column 7, the next corner along the same row.
    EXPECT_NE(out.find("\"name\":\"PLAYER 2\",\"position\":16"), std::string::npos);
    EXPECT_NE(out.find("\"points\":321"), std::string::npos);
    EXPECT_NE(
        out.find("{\"id\":12,\"mobile\":1,\"position\":" + std::to_string(board.goalObjects[12].position)),
        std::string::npos);
    // The option is stored as 1 but printed as a JSON boolean.
    EXPECT_NE(out.find("\"showAiGoals\":true"), std::string::npos);
    EXPECT_NE(out.find("\"turn\":{\"state\":0"), std::string::npos);
    EXPECT_EQ(out.back(), '\n');
}

TEST_F(CorvtoolSave, AsciiMapIsTheBoardsMap) {
    ASSERT_EQ(Run("save dump game.sav --ascii"), 0) << err;
    std::string expected;
    // The board hands out its map line by line without line ends. The lambda captures nothing and
    // reaches the string through ctx.
    board.FormatAsciiMap(
        false,
        [](void* ctx, const char* line) { *static_cast<std::string*>(ctx) += std::string(line) + "\n"; },
        &expected);
    EXPECT_EQ(out, expected);
}

TEST_F(CorvtoolSave, PathsMatchTheGraph) {
    GRAPH g;
    ASSERT_TRUE(g.InitFromBoard(board));
    int checked = 0;
    // Six pairs are enough. With a tile on each inner field, from = 10 supplies them all: to runs
    // through 70, 56, 49, 42, 28 and 21, while 63 and 35 are skipped as columns 0 and 8.
    for (int from = 10; from <= 70 && checked < 6; from += 5) {
        for (int to = 70; to > from && checked < 6; to -= 7) {
            if (!board.GetMapField(from) || !board.GetMapField(to) || from % 9 == 0 || from % 9 == 8 ||
                to % 9 == 0 || to % 9 == 8)
                continue;
            g.FindPaths(board.GetUniqueId(from), board.GetUniqueId(to));
            // If the target cannot be reached, the paths to the nearest tiles are expected
            // instead, under another key. The reference points into g, so the list is used up
            // before the next FindPaths.
            const GRAPH_PATHLIST& list = g.IsFound() ? g.Paths() : g.NearestPaths();
            std::string expected = "{\"from\":" + std::to_string(from) + ",\"to\":" + std::to_string(to) +
                                   ",\"reachable\":" + (g.IsFound() ? "true" : "false") + ",\"" +
                                   (g.IsFound() ? "paths" : "nearest") + "\":[";
            int shortest = -1, longest = -1;
            for (int i = 0; i < list.Count(); ++i) {
                int n = 0;
                const int32_t* p = list.Path(i, n);
                expected += (i ? "," : "") + Fields(p, n);
                // Strict comparison keeps the first of equally long paths: lengths 4, 3, 3, 4 give
                // shortest 1 and longest 0. The program has to break ties in the same way.
                if (shortest < 0 || n < list.Length(shortest)) shortest = i;
                if (longest < 0 || n > list.Length(longest)) longest = i;
            }
            // For an empty list the index is still -1, and a null pointer from Path is written as
            // null.
            auto one = [&](int i) {
                int n = 0;
                const int32_t* p = list.Path(i, n);
                return p ? Fields(p, n) : std::string("null");
            };
            expected += "],\"shortest\":" + one(shortest) + ",\"longest\":" + one(longest) +
                        ",\"truncated\":false}\n";
            ASSERT_EQ(Run("save paths game.sav " + std::to_string(from) + " " + std::to_string(to)), 0)
                << err;
            EXPECT_EQ(out, expected);
            ++checked;
        }
    }
    // Without this the test would pass even if the loops had skipped every pair.
    EXPECT_EQ(checked, 6);
}

TEST_F(CorvtoolSave, BadArgumentsAndFiles) {
    EXPECT_EQ(Run("save paths game.sav 10"), 2);
    // A word in place of a number is a wrong command line and gives 2. Field 0 further down is a
    // proper number but lies on the rim, so the request itself fails with 1.
    EXPECT_EQ(Run("save paths game.sav ten 12"), 2);
    EXPECT_EQ(Run("save dump"), 2);
    EXPECT_EQ(Run("save paths game.sav 0 12"), 1);
    EXPECT_NE(err.find("field 0 is no tile of the playing area"), std::string::npos) << err;
    EXPECT_EQ(Run("save dump missing.sav"), 1);
    EXPECT_NE(err.find("missing.sav"), std::string::npos);
    std::ofstream(dir + "/bad.sav", std::ios::binary) << std::string(30, '\x07');
    EXPECT_EQ(Run("save dump bad.sav"), 1);
    EXPECT_NE(err.find("not a valid saved game"), std::string::npos) << err;
}

// `corvtool deal` deals as the game does from the seats given as options or a configuration file.
TEST_F(CorvtoolSave, DealWritesANewGameFromTheGivenPlayers) {
    // One human and two computer players. The human is looked for below by isAI, not by index, so
    // the test does not depend on the seating order.
    ASSERT_EQ(Run("deal --levels h,3,0 --names Ann,Bob --time-limit --seed 5 new.sav"), 0) << err;
    BASEMAP dealt(9, 9);
    ASSERT_TRUE(dealt.Load((dir + "/new.sav").c_str()));
    ASSERT_EQ(dealt.GetPlayerCount(), 3);
    int humans = 0, movable = 0;
    for (int p = 0; p < 3; ++p) {
        const PLAYER& pl = dealt.players[p];
        EXPECT_EQ(pl.goalsLeft, 9);
        EXPECT_EQ(pl.goals[0], FigureHomeObject(pl.id));
        if (!pl.isAI) {
            ++humans;
            EXPECT_STREQ(pl.name, "Ann");
        }
    }
    EXPECT_EQ(humans, 1);
    // Runs over the rim too, where most fields have no tile, hence the null check.
    for (int f = 0; f < BOARD_FIELDS; ++f)
        if (dealt.GetMapField(f) && dealt.GetMapField(f)->IsMovable()) ++movable;
    EXPECT_EQ(movable, MOVABLE_TILE_COUNT);
    // Field 2 is row 0, column 2, so the stack tile waits on the rim.
    EXPECT_EQ(dealt.GetStackField(), 2);
    EXPECT_EQ(dealt.turn.state, 5);
    EXPECT_EQ(dealt.turn.timeLimit, 1);
    EXPECT_NE(out.find("\"players\":3"), std::string::npos) << out;

    // the same seed deals the same game, another seed another one
    ASSERT_EQ(Run("deal --levels h,3,0 --names Ann,Bob --time-limit --seed 5 again.sav"), 0);
    // Compared byte for byte: the saved file must hold nothing that changes from run to run, such
    // as the time.
    EXPECT_EQ(Read("new.sav"), Read("again.sav"));
    ASSERT_EQ(Run("deal --levels h,3,0 --names Ann,Bob --time-limit --seed 6 other.sav"), 0);
    EXPECT_NE(Read("new.sav"), Read("other.sav"));

    // a player configuration as the game writes it: slots 2 and 4 play
    std::ofstream(dir + "/players.ini", std::ios::binary)
        << "#id_player_2 = \"1\"\r\n#player_2_active = \"true\"\r\n#ai_player_2 = \"0\"\r\n"
           "#name_player_2 = \"Mira\"\r\n#id_player_4 = \"3\"\r\n#player_4_active = \"true\"\r\n"
           "#ai_player_4 = \"1\"\r\n#ai_level_4 = \"4\"\r\n#tlimit = \"false\"\r\n";
    ASSERT_EQ(Run("deal --config players.ini --seed 2 cfg.sav"), 0) << err;
    BASEMAP fromConfig(9, 9);
    ASSERT_TRUE(fromConfig.Load((dir + "/cfg.sav").c_str()));
    ASSERT_EQ(fromConfig.GetPlayerCount(), 2);
    // Two players get 13 goals each, where the three above had 9.
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(fromConfig.players[p].goalsLeft, 13);

    struct Bad {
        const char* args;
        const char* message;
    } const bad[] = {
        {"deal --players 5 --seed 1 x.sav", "2 to 4"},
        {"deal --levels 2,7 --seed 1 x.sav", "bad --levels"},
        {"deal --players 3 --levels 2,2 --seed 1 x.sav", "one level per player"},
        {"deal --config players.ini --players 2 --seed 1 x.sav", "--config"},
        {"deal --config missing.ini --seed 1 x.sav", "player configuration"},
        {"deal --seed 1", "no output file"},
    };
    for (const Bad& b : bad) {
        // Any code but 0 will do here; the message shows that the deal was refused for the
        // intended reason.
        EXPECT_NE(Run(b.args), 0) << b.args;
        EXPECT_NE(err.find(b.message), std::string::npos) << b.args << ": " << err;
    }
    // A single active slot: the file can be read, but the game needs at least two players.
    std::ofstream(dir + "/alone.ini", std::ios::binary)
        << "#id_player_1 = \"0\"\r\n#player_1_active = \"true\"\r\n";
    EXPECT_EQ(Run("deal --config alone.ini --seed 1 x.sav"), 1);
    EXPECT_NE(err.find("fewer than two"), std::string::npos) << err;
    // The refused deals that name an output file all name x.sav, so this one check at the end
    // covers them together.
    EXPECT_FALSE(fs::exists(dir + "/x.sav")) << "nothing is written for a refused deal";
}
