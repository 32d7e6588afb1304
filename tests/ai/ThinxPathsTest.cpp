// The bit-board path answers against the path graph's enumeration, and the pushed boards derived
// from a node's board against the board after the real push.
#include <gtest/gtest.h>

#include "Ai/Graph.h"
#include "Ai/ThinxPaths.h"
#include "ai/AiPositions.h"

namespace {

// Boards met in play, some with walls knocked out to give many paths.
bool MakeBoard(BASEMAP& b, uint32_t seed) {
    // The player count cycles through 2, 3 and 4 with the seed.
    aipos::Options o;
    o.players = 2 + static_cast<int>(seed % 3);
    o.maxTurns = 30;
    if (!aipos::Make(b, seed, o)) return false;
    // Up to nine picks (0, 3, 6 or 9 by seed) lose walls. The mask can only clear bits of bounds,
    // so no wall is ever added. The draws continue from the clock that Make seeded, which keeps
    // the board repeatable.
    for (int k = static_cast<int>(seed % 4) * 3; k > 0; --k)
        b.GetMapField(TimerRandomRange(1, 7) * BOARD_WIDTH + TimerRandomRange(1, 7))->bounds &=
            TimerRandomRange(0, 15);
    return true;
}

// Translates node indices into tile ids, the form in which the graph reports its paths, so that
// both can be compared directly.
std::vector<int> Ids(const BASEMAP& b, const int32_t* nodes, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(b.GetUniqueId(THINX_PATHS::FieldOfIndex(nodes[i])));
    return v;
}

// Takes the graph's full enumeration as the truth and asks THINX_PATHS the same questions for 12
// random pairs on each board. A pair is either connected, which checks lengths and paths, or not,
// which checks the nearest end nodes instead.
TEST(ThinxPaths, AnswersAsTheGraphEnumeration) {
    int reachable = 0, nearest = 0;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
        if (!MakeBoard(b, seed)) continue;
        THINX_PATHS p;
        ASSERT_TRUE(p.Load(b));
        GRAPH g;
        ASSERT_TRUE(g.InitFromBoard(b));
        for (int q = 0; q < 12; ++q) {
            const int s = TimerRandomRange(0, THINX_PATHS::kNodes - 1);
            const int t = TimerRandomRange(0, THINX_PATHS::kNodes - 1);
            const int sid = b.GetUniqueId(THINX_PATHS::FieldOfIndex(s));
            const int tid = b.GetUniqueId(THINX_PATHS::FieldOfIndex(t));
            // The index must survive the way through the tile id and back.
            EXPECT_EQ(p.IndexOfId(sid), s);
            g.FindPaths(sid, tid);
            // A cut enumeration may lack the longest path, so it cannot serve as the truth.
            if (g.WasTruncated()) continue;
            SCOPED_TRACE(testing::Message() << "seed " << seed << " " << s << " -> " << t);
            int32_t path[THINX_PATHS::kNodes];
            if (g.IsFound()) {
                ++reachable;
                const int shortest = g.GetShortestPathLength(), longest = g.GetLongestPathLength();
                ASSERT_EQ(p.ShortestLength(s, t), shortest);
                ASSERT_EQ(p.LongestLength(s, t), longest);
                // with a cap: the exact length up to it, something longer above it
                EXPECT_EQ(p.LongestLength(s, t, 16) > 16, longest > 16);
                if (longest <= 16) {
                    EXPECT_EQ(p.LongestLength(s, t, 16), longest);
                }
                // Checks the shortest, the longest and a middle length. With 5 and 12 the middle
                // is 8.
                for (int want : {shortest, longest, (shortest + longest) / 2}) {
                    // The graph looks for a path longer than len and writes back the length it
                    // found, so asking for 8 passes 7. If no path has exactly 8 nodes, len comes
                    // back larger, and FirstPath is asked for that length.
                    int len = want - 1;
                    int* ids = g.GetNextLongerPath(len);
                    ASSERT_NE(ids, nullptr);
                    const int n = p.FirstPath(s, t, len, path);
                    ASSERT_EQ(n, len);
                    EXPECT_EQ(Ids(b, path, n), std::vector<int>(ids, ids + len));
                    GRAPH::FreeIds(ids);
                }
            } else {
                // Length 0 is the answer for an unreachable target.
                EXPECT_EQ(p.ShortestLength(s, t), 0);
                EXPECT_EQ(p.LongestLength(s, t), 0);
                int count = 0;
                int* ends = g.GetNearestEndNodes(count);
                int mine[THINX_PATHS::kNodes];
                const int n = p.NearestEnds(s, t, mine);
                // The number and the order of the end nodes must agree, because the loop compares
                // them position by position.
                ASSERT_EQ(n, count);
                nearest += n > 0;
                for (int e = 0; e < n; ++e) {
                    ASSERT_EQ(b.GetUniqueId(THINX_PATHS::FieldOfIndex(mine[e])), ends[e]);
                    EXPECT_EQ(p.ShortestLength(s, mine[e]), g.GetShortestNearestLength(ends[e]));
                    const int longest = g.GetLongestNearestLength(ends[e]);
                    EXPECT_EQ(p.LongestLength(s, mine[e]), longest);
                    int len = longest - 1;
                    // As above, one less than the wanted length is passed in, and len returns the
                    // length of the path found.
                    int* ids = g.GetNextNearestPath(len, ends[e]);
                    ASSERT_NE(ids, nullptr);
                    ASSERT_EQ(p.FirstPath(s, mine[e], len, path), len);
                    EXPECT_EQ(Ids(b, path, len), std::vector<int>(ids, ids + len));
                    GRAPH::FreeIds(ids);
                }
                GRAPH::FreeIds(ends);
            }
        }
    }
    // At most 150 * 12 = 1800 pairs are asked; these floors make sure that both branches were
    // really exercised.
    EXPECT_GT(reachable, 300);
    EXPECT_GT(nearest, 100);
}

// Checks that LoadShifted, given only the old board, the slot and the walls of the entering tile,
// arrives at the same walls as a full Load after the real push.
TEST(ThinxPaths, PushedBoardEqualsTheBoardAfterThePush) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
        if (!MakeBoard(b, seed)) continue;
        THINX_PATHS base;
        ASSERT_TRUE(base.Load(b));
        for (int slot = 0; slot < INSERT_SLOT_COUNT; ++slot) {
            // The slot where the stack tile already waits is left out. The blocked slot is not, as
            // the push below runs without that check.
            if (slot == b.GetStackSlot()) continue;
            for (int r = 0; r < 4; ++r) {
                // Each push works on a fresh copy, so base stays valid for every slot and
                // rotation.
                BASEMAP pushed(b);
                ASSERT_TRUE(pushed.SetStackField(InsertSlotField(slot)));
                for (int k = 0; k < r; ++k)
                    pushed.RotateTile(true, -1);
                ASSERT_TRUE(pushed.ShiftMap(false));
                // The entering tile is read after the push, when its walls already include the
                // rotation.
                const MAP_FIELD* in =
                    pushed.GetMapField(THINX_PATHS::FieldOfIndex(THINX_PATHS::EntryIndex(slot)));
                ASSERT_NE(in, nullptr);
                THINX_PATHS derived, loaded;
                derived.LoadShifted(base, slot, in->bounds);
                ASSERT_TRUE(loaded.Load(pushed));
                for (int side : {BOUND_N, BOUND_E, BOUND_S, BOUND_W})
                    EXPECT_EQ(derived.WallMask(side), loaded.WallMask(side))
                        << "slot " << slot << " side " << side;
                // Besides the masks, one path answer is compared, so the derived board is also
                // used for a search.
                EXPECT_EQ(derived.ShortestLength(0, 48), loaded.ShortestLength(0, 48));
            }
        }
    }
}

} // namespace
