// Two whole games with the search thread running beside the turn driver (run under TSan).
#include <gtest/gtest.h>

#include "SelfPlay/TurnDriverHarness.h"

TEST(SelfPlayThreads, TwoGamesEnd) {
    for (uint32_t seed : {11u, 12u}) {
        SELFPLAY_GAME game;
        game.players = seed == 11u ? 2 : 3;
        game.levels[0] = 0;
        game.levels[1] = 1;
        game.levels[2] = 2;
        game.seed = seed;
        SELFPLAY_RESULT r;
        ASSERT_TRUE(PlaySelfGame(game, r));
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.stats.nullMoves, 0u);
    }
}
