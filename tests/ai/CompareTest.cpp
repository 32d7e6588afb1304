// The optimised search against the literal reference: the same candidates with the same values,
// the same number of nodes, the same chosen move and the same random draws, on seeded positions.
#include <gtest/gtest.h>

#include <cstdio>

#include "Ai/Thinx.h"
#include "ai/AiPositions.h"
#include "ai/ThinxReference.h"

namespace {

// One parameter set: the player count, the searching player's level and how many seeds to try.
struct Case {
    int players;
    int level;
    int positions;
};

// Compares every field of the two moves, including the walk. The path holds stepCount + 1 ids
// because the start tile is in it: a walk of 5 steps compares 6 ids.
void ExpectSameMove(const thinxref::Move& r, const THINX_MOVE& t, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(r.player, t.player);
    EXPECT_EQ(r.stackField, t.stackField);
    EXPECT_EQ(r.rotations, t.rotations);
    EXPECT_EQ(r.targetField, t.targetField);
    EXPECT_EQ(r.startField, t.startField);
    EXPECT_EQ(r.stepCount, t.stepCount);
    EXPECT_EQ(r.reachesGoal, t.reachesGoal != 0);
    EXPECT_EQ(r.usesWand, t.usesWand != 0);
    EXPECT_EQ(r.wandField, t.wandField);
    EXPECT_EQ(r.wandDirection, t.wandDirection);
    EXPECT_EQ(r.lostPath, t.lostPath != 0);
    EXPECT_EQ(r.pointsGained, t.pointsGained);
    ASSERT_EQ(r.hasPath, t.path != nullptr);
    if (r.hasPath) {
        for (int i = 0; i <= t.stepCount; ++i)
            EXPECT_EQ(r.path[static_cast<size_t>(i)], t.path[i]) << i;
    }
}

class CompareTest : public ::testing::TestWithParam<Case> {};

// Runs both searches on the same position from the same random state. Candidates are compared in
// their order of creation, not as a set, so a changed visiting order fails as well.
TEST_P(CompareTest, SameChoicesAsReference) {
    const Case c = GetParam();
    int compared = 0, withMove = 0;
    for (int i = 0; i < c.positions; ++i) {
        // The seed depends only on the case and the index, so a reported seed can be replayed. For
        // 2 players, level 0 and i = 1 it is 2000 + 7919 = 9919.
        const uint32_t seed =
            1000u * static_cast<uint32_t>(c.players) + 7919u * static_cast<uint32_t>(i) + 17u * c.level;
        BASEMAP board(BOARD_WIDTH, BOARD_HEIGHT);
        aipos::Options o;
        o.players = c.players;
        o.level = c.level;
        // Every third position may run up to 40 turns, which brings in later stages of play with
        // more goals collected.
        o.maxTurns = i % 3 == 0 ? 40 : 8;
        // A seed that gives no usable position is passed over and not counted in compared.
        if (!aipos::Make(board, seed, o)) continue;
        SCOPED_TRACE(testing::Message() << "seed " << seed);

        // Both searches draw from the one game clock, so it is set to the same seed before each of
        // them.
        GameClock().Reseed(seed + 1);
        const thinxref::Result ref = thinxref::Search(board, c.level);
        // The next number after the reference search serves as a fingerprint of how many draws it
        // made, its final choice included.
        const int32_t refNext = TimerRandomRange(0, 1 << 30);
        // A truncated path enumeration makes the reference incomplete, so there is nothing
        // reliable to compare with.
        if (ref.graphTruncated) continue;

        GameClock().Reseed(seed + 1);
        BASEMAP copy(board);
        THINX_SEARCH search;
        THINX_NODE* root = search.Run(&copy, c.level);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(ref.nodes, search.NodesBuilt());
        std::vector<const THINX_NODE*> kids;
        for (const THINX_NODE* k = root->firstChild; k; k = k->next)
            kids.push_back(k);
        // Stops here on a difference in number, since the loop below indexes both lists together.
        ASSERT_EQ(ref.candidates.size(), kids.size());
        for (size_t k = 0; k < kids.size(); ++k) {
            EXPECT_EQ(ref.values[k], kids[k]->value) << k;
            EXPECT_EQ(ref.candidates[k].stackField, kids[k]->move.stackField) << k;
            EXPECT_EQ(ref.candidates[k].rotations, kids[k]->move.rotations) << k;
            EXPECT_EQ(ref.candidates[k].targetField, kids[k]->move.targetField) << k;
            EXPECT_EQ(ref.candidates[k].stepCount, kids[k]->move.stepCount) << k;
        }
        THINX_MOVE chosen;
        // FinalMove has to run before the closing draw, because the reference's Search already
        // contains its own final pick.
        const bool found = search.FinalMove(root, chosen);
        EXPECT_EQ(ref.found, found);
        if (ref.found && found) ExpectSameMove(ref.move, chosen, "chosen move");
        EXPECT_EQ(refNext, TimerRandomRange(0, 1 << 30)) << "different random draws";
        ++compared;
        withMove += found ? 1 : 0;
        // One failing position is enough; later ones would only repeat the output.
        if (HasFailure()) return;
    }
    // Keeps skipped positions from emptying the test: of 40 positions more than 36 must really
    // have been compared.
    EXPECT_GT(compared, c.positions * 9 / 10);
    std::printf("players %d level %d: %d positions compared, %d with a move\n", c.players, c.level, compared,
                withMove);
}

INSTANTIATE_TEST_SUITE_P(Positions, CompareTest,
                         ::testing::Values(Case{2, 0, 40}, Case{2, 1, 40}, Case{2, 2, 30}, Case{2, 3, 20},
                                           Case{2, 4, 30}, Case{3, 2, 30}, Case{4, 4, 30}, Case{3, 0, 30},
                                           Case{4, 1, 30}, Case{3, 3, 30}),
                         [](const testing::TestParamInfo<Case>& i) {
                             // Gives names such as p2_level0, which must differ between the cases.
                             return "p" + std::to_string(i.param.players) + "_level" +
                                    std::to_string(i.param.level);
                         });

} // namespace
