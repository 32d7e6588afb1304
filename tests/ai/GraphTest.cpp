/*
 * Builds small graphs from hand-written wall masks and checks the answers of GRAPH against results
 * worked out by hand, then compares its enumeration on dealt boards with a separate recursive
 * search. In most tests a Grid fills a cell array, Init passes it to the graph, FindPaths runs one
 * query, and the getters read what that last query left behind, so they must come after it. Id
 * arrays handed out by the graph go through Take, which copies and releases them. Dealt boards and
 * random walks come after a reseed of GameClock so that a run can be repeated.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "Ai/Graph.h"
#include "Base/Timer.h"
#include "board/BoardDeal.h"
#include "support/LogCapture.h"

namespace {

using Ids = std::vector<int>;

// A small graph from a wall matrix; node ids are 100 + cell index.
struct Grid {
    int w, h;
    std::vector<GRAPH_CELL> cells;
    // Needs width * height masks in row order, because walls[i] is read unchecked. Cell i lies in
    // row i / w and column i % w: in a 3x3 grid id 104 is index 4, the centre.
    Grid(int width, int height, std::vector<int> walls) : w(width), h(height) {
        for (int i = 0; i < w * h; ++i)
            cells.push_back(GRAPH_CELL{100 + i, walls[i], 1});
    }
    // The graph gets a pointer into cells, so edits to cells must be made before this call. A
    // value of 4 for possible links side neighbours, 8 adds the diagonals.
    bool Init(GRAPH& g, int possible = 4) { return g.Init(w, h, cells.data(), possible, false); }
};

// The reference matters: callers write Take(g.GetShortestPath(n), n), and the order in which
// arguments are evaluated is unspecified, so a count passed by value could be copied before the
// getter sets it.
Ids Take(int* ids, const int& count) { // count is read after the call filled it
    // A null array gives an empty result whatever count holds. The copy has to be finished before
    // FreeIds releases the source.
    Ids v(ids, ids + (ids ? count : 0));
    GRAPH::FreeIds(ids);
    return v;
}

// Copies path i out of the list so that it can be compared as a vector. Unlike in Take, the
// pointer still belongs to the list and is not freed.
Ids PathAt(const GRAPH_PATHLIST& list, int i) {
    int n = 0;
    const int32_t* p = list.Path(i, n);
    return Ids(p, p + n);
}

// Independent reference: all simple paths between two cells by plain recursion in N, E, S, W order.
std::vector<Ids> ReferencePaths(const BASEMAP& b, int startField, int targetField) {
    // The order of this list is part of the result, since the enumeration test compares it with
    // the graph's paths index by index.
    std::vector<Ids> out;
    std::vector<int> path;
    std::vector<bool> used(BOARD_FIELDS, false);
    // The board is 9 fields wide, so -9 is one row up. The three arrays share the index d: wall is
    // the side left through, back the facing side of the field entered.
    const int step[4] = {-9, 1, 9, -1};
    const int wall[4] = {BOUND_N, BOUND_E, BOUND_S, BOUND_W};
    const int back[4] = {BOUND_S, BOUND_W, BOUND_N, BOUND_E};
    // Accepts the inner 7x7 fields, 10 to 70. A step east from column 7 lands in column 8 and is
    // refused, so a walk cannot wrap into the next row.
    auto inner = [](int f) { return f / 9 >= 1 && f / 9 <= 7 && f % 9 >= 1 && f % 9 <= 7; };
    std::function<void(int)> walk = [&](int f) {
        path.push_back(b.GetUniqueId(f));
        used[f] = true;
        // A path ends at the target and is never extended beyond it.
        if (f == targetField) {
            out.push_back(path);
        } else {
            for (int d = 0; d < 4; ++d) {
                const int n = f + step[d];
                // The range test comes first so that used is indexed only with inner fields.
                if (!inner(n) || used[n]) continue;
                // A wall on either side closes the passage, even if the other tile is open there.
                if ((b.GetMapField(f)->bounds & wall[d]) || (b.GetMapField(n)->bounds & back[d])) continue;
                walk(n);
            }
        }
        // Unmarking on the way back lets later branches use this field again; without it most
        // alternative paths would be lost.
        used[f] = false;
        path.pop_back();
    };
    walk(startField);
    return out;
}

} // namespace

TEST(Graph, TwoAdjacentOpenTilesGiveOnePathOfLengthTwo) {
    Grid grid(2, 1, {0, 0});
    GRAPH g;
    ASSERT_TRUE(grid.Init(g));
    EXPECT_TRUE(g.IsReachable(100, 101));
    EXPECT_EQ(g.FindPaths(100, 101), 1);
    EXPECT_TRUE(g.IsFound());
    int n = 0;
    EXPECT_EQ(Take(g.GetShortestPath(n), n), (Ids{100, 101}));
    // Lengths count nodes, not steps: one step between two cells is a path of length 2.
    EXPECT_EQ(g.GetShortestPathLength(), 2);
    EXPECT_EQ(g.GetLongestPathLength(), 2);
}

TEST(Graph, RingOfFourGivesTwoEqualPaths) {
    // 2x2 cells, outer walls only: a ring
    Grid grid(2, 2, {BOUND_N | BOUND_W, BOUND_N | BOUND_E, BOUND_S | BOUND_W, BOUND_S | BOUND_E});
    GRAPH g;
    ASSERT_TRUE(grid.Init(g));
    ASSERT_EQ(g.FindPaths(100, 103), 2);
    EXPECT_EQ(PathAt(g.Paths(), 0), (Ids{100, 101, 103})); // east first, then south
    EXPECT_EQ(PathAt(g.Paths(), 1), (Ids{100, 102, 103}));
    // Both paths have three nodes, so this is a tie, and the first index wins for the shortest as
    // well as the longest.
    EXPECT_EQ(g.ShortestIndex(), 0);
    EXPECT_EQ(g.LongestIndex(), 0);
    EXPECT_EQ(g.GetLongestPathLength(), 3);
    // The temporary vector lives until the end of the full expression, so its data stays valid
    // during the call.
    EXPECT_TRUE(g.IsKnownPath(Ids{100, 102, 103}.data(), 3));
    EXPECT_FALSE(g.IsKnownPath(Ids{100, 103}.data(), 2));
    EXPECT_FALSE(g.IsKnownPath(Ids{100}.data(), 1));
}

TEST(Graph, PathLengthsAreFetchedInAscendingOrder) {
    // 3x3 open grid (outer walls irrelevant): many paths of several lengths between corners
    Grid grid(3, 3, std::vector<int>(9, 0));
    GRAPH g;
    ASSERT_TRUE(grid.Init(g));
    const int count = g.FindPaths(100, 108);
    // Opposite corners are four steps apart and every detour adds an even number of steps, so only
    // 5, 7 and 9 nodes occur: 6, 4 and 2 paths.
    ASSERT_EQ(count, 12);
    EXPECT_EQ(g.GetShortestPathLength(), 5);
    EXPECT_EQ(g.GetLongestPathLength(), 9);
    EXPECT_EQ(g.GetNextPathLength(0), 5);
    EXPECT_EQ(g.GetNextPathLength(5), 7);
    EXPECT_EQ(g.GetNextPathLength(7), 9);
    EXPECT_EQ(g.GetNextPathLength(9), -1);
    for (int want : {5, 7, 9}) {
        // len goes in as an exclusive lower bound and comes back as the length found: 4 gives 5, 6
        // gives 7, 8 gives 9.
        int len = want - 1;
        Ids p = Take(g.GetNextLongerPath(len), len);
        EXPECT_EQ(len, want);
        ASSERT_EQ(static_cast<int>(p.size()), want);
        EXPECT_EQ(p.front(), 100);
        EXPECT_EQ(p.back(), 108);
    }
    int len = 9;
    // With nothing longer than 9 the result is null and len keeps its value.
    EXPECT_EQ(g.GetNextLongerPath(len), nullptr);
    EXPECT_EQ(len, 9);
}

TEST(Graph, EnclosedTargetYieldsNearestPaths) {
    // 3x3: the centre (104) is walled in; from the corner 100 the nearest walkable cells are
    // its four grid neighbours 101, 103, 105, 107 (distance 1)
    std::vector<int> walls(9, 0);
    walls[4] = BOUND_ALL;
    Grid grid(3, 3, walls);
    GRAPH g;
    ASSERT_TRUE(grid.Init(g));
    EXPECT_FALSE(g.IsReachable(100, 104));
    const int count = g.FindPaths(100, 104);
    EXPECT_FALSE(g.IsFound());
    EXPECT_TRUE(g.HasPaths());
    ASSERT_GT(count, 0);
    // When the target cannot be reached, FindPaths returns the number of nearest paths instead.
    EXPECT_EQ(count, g.NearestPaths().Count());
    for (int i = 0; i < count; ++i) {
        const Ids p = PathAt(g.NearestPaths(), i);
        EXPECT_EQ(p.front(), 100);
        EXPECT_TRUE(p.back() == 101 || p.back() == 103 || p.back() == 105 || p.back() == 107) << p.back();
    }
    int n = 0;
    const Ids ends = Take(g.GetNearestEndNodes(n), n);
    // Several paths end at the same cell, but each end node is listed once.
    EXPECT_EQ(ends.size(), 4u);
    // the first nearest path of the smallest length above 1 ending at 101 is 100 -> 101
    int len = 1;
    EXPECT_EQ(Take(g.GetNextNearestPath(len, 101), len), (Ids{100, 101}));
    EXPECT_EQ(g.GetShortestNearestLength(101), 2);
    // The long way is 100, 103, 106, 107, 108, 105, 102, 101, which makes 8 nodes.
    EXPECT_EQ(g.GetLongestNearestLength(101), 8); // round the ring the long way
    // An end id of -1 accepts every end node, while an id at which no nearest path ends gives -1.
    EXPECT_EQ(g.GetShortestNearestLength(-1), 2);
    EXPECT_EQ(g.GetShortestNearestLength(999), -1);
    EXPECT_EQ(g.GetShortestPathLength(), -1);

    // from a cell that is itself nearest there is nothing nearer
    EXPECT_EQ(g.FindPaths(101, 104), 0);
    // The new query has replaced the nearest paths of the one before.
    EXPECT_FALSE(g.HasPaths());
}

TEST(Graph, NearestPathsKeepOnlyTheSmallestDistance) {
    // 4x1 corridor 100-101-102 | 103 (wall between 102 and 103): from 100 to 103 the nearest is 102
    Grid grid(4, 1, {0, 0, BOUND_E, BOUND_W});
    GRAPH g;
    ASSERT_TRUE(grid.Init(g));
    // The walk to 101 also ends short of the target, but at distance 2, so it is dropped in favour
    // of 102 at distance 1.
    ASSERT_EQ(g.FindPaths(100, 103), 1);
    EXPECT_EQ(PathAt(g.NearestPaths(), 0), (Ids{100, 101, 102}));
}

TEST(Graph, RandomWalkLeadsAwayAndStopsAtDeadEnds) {
    GameClock().Reseed(5);
    // corridor 100-101-102-103, dead end at 100
    Grid grid(4, 1, {BOUND_W, 0, 0, BOUND_E});
    GRAPH g;
    ASSERT_TRUE(grid.Init(g));
    // The corridor leaves no choice, so every random draw must give the same walk. It ends after
    // three steps although five are allowed.
    for (int i = 0; i < 20; ++i) {
        int n = 0;
        const Ids walk = Take(g.RandomWalk(100, 5, n), n);
        EXPECT_EQ(walk, (Ids{100, 101, 102, 103}));
    }
    int n = 0;
    // The second argument limits steps, so 2 yields three ids.
    EXPECT_EQ(Take(g.RandomWalk(100, 2, n), n), (Ids{100, 101, 102}));
    Grid closed(2, 1, {BOUND_E, BOUND_W});
    ASSERT_TRUE(closed.Init(g));
    EXPECT_EQ(g.RandomWalk(100, 5, n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(g.RandomWalk(999, 5, n), nullptr);
    Grid open(3, 3, std::vector<int>(9, 0));
    ASSERT_TRUE(open.Init(g));
    for (int i = 0; i < 50; ++i) {
        const Ids walk = Take(g.RandomWalk(104, 5, n), n);
        ASSERT_GE(walk.size(), 2u);
        EXPECT_LE(walk.size(), 6u);
        for (size_t k = 1; k < walk.size(); ++k) { // every step goes to a grid neighbour
            const int a = walk[k - 1] - 100, b = walk[k] - 100;
            // The row comparison keeps cells 2 and 3 from passing as neighbours: they differ by 1
            // but lie in different rows.
            EXPECT_TRUE((a / 3 == b / 3 && std::abs(a - b) == 1) || std::abs(a - b) == 3);
        }
    }
}

TEST(Graph, ValidPathLengthRatesTheBestMatchingSimplePath) {
    Grid grid(3, 1, {0, 0, 0});
    GRAPH g;
    ASSERT_TRUE(grid.Init(g));
    LogCapture log;
    const Ids walk = {100, 101, 100, 101, 102};
    // The walk visits 100 and 101 twice. The only simple path from 100 to 102 has three nodes,
    // hence 3 and not 5.
    EXPECT_EQ(g.ValidPathLength(walk.data(), 5), 3);
    EXPECT_TRUE(log.Contains("Inserted PATH with length = 5:"));
    EXPECT_TRUE(log.Contains("PATH: 100->101->100->101->102"));
    EXPECT_TRUE(log.Contains("Calculated valid path length: 3"));
    EXPECT_EQ(g.ValidPathLength(nullptr, 0), 0);
    EXPECT_TRUE(log.Contains("PATH: IS EMPTY"));
    const Ids single = {101};
    EXPECT_EQ(g.ValidPathLength(single.data(), 1), 1);

    // a detour through the ring scores the simple path it matches best within its length
    Grid ring(2, 2, {BOUND_N | BOUND_W, BOUND_N | BOUND_E, BOUND_S | BOUND_W, BOUND_S | BOUND_E});
    ASSERT_TRUE(ring.Init(g));
    const Ids around = {100, 101, 100, 102, 103};
    // Both simple paths from 100 to 103 have three nodes, so the rating is 3 whichever of them
    // matches better.
    EXPECT_EQ(g.ValidPathLength(around.data(), 5), 3);
}

TEST(Graph, NullEntryLeavesTheGraphUnusable) {
    LogCapture log;
    Grid grid(2, 1, {0, 0});
    grid.cells[1].present = 0;
    GRAPH g;
    EXPECT_FALSE(grid.Init(g));
    EXPECT_TRUE(log.Contains("GRAPH: Init() NULL-Pointer in MAP_FIELD array!"));
    EXPECT_TRUE(log.Contains("GRAPH:Init() -> ConnectNodes() failed!"));
    // After a failed Init the queries must still be callable and answer as if there were no paths.
    EXPECT_EQ(g.FindPaths(100, 101), 0);
    EXPECT_FALSE(g.IsReachable(100, 101));
    EXPECT_FALSE(g.HasPaths());
    EXPECT_FALSE(g.Init(2, 1, nullptr, 4, false));
    EXPECT_FALSE(g.Init(2, 1, grid.cells.data(), 6, false));
}

TEST(Graph, EightNeighboursConnectDiagonally) {
    // 2x2, each cell only open towards the centre: walls everywhere except the two sides facing in
    Grid grid(2, 2, {BOUND_N | BOUND_W, BOUND_N | BOUND_E, BOUND_S | BOUND_W, BOUND_S | BOUND_E});
    GRAPH g;
    ASSERT_TRUE(grid.Init(g, 8));
    ASSERT_TRUE(g.IsReachable(100, 103));
    g.FindPaths(100, 103);
    EXPECT_EQ(g.GetShortestPathLength(), 2); // the diagonal step
    // Node takes the cell index, not the id. Cell 0 is linked to 101, 102 and, diagonally, 103.
    EXPECT_EQ(g.Node(0)->count, 3);
    EXPECT_EQ(GRAPHNODE::SlotOf(BOUND_N | BOUND_E, 4), 0);
    EXPECT_EQ(GRAPHNODE::SlotOf(BOUND_S | BOUND_W, 4), 2);
    EXPECT_EQ(GRAPHNODE::SlotOf(BOUND_S | BOUND_W, 8), 5);
    EXPECT_EQ(GRAPHNODE::SlotOf(16, 4), -1);
    EXPECT_EQ(GRAPHNODE::Opposite(BOUND_N | BOUND_E), BOUND_S | BOUND_W);
}

TEST(Graph, DetourLeavesThePathAfterItsIndex) {
    // corridor 100..104 along row 0 with a branch 102 -> 107 -> 112 down column 2
    std::vector<int> walls(15, BOUND_ALL);
    walls[0] = BOUND_N | BOUND_S | BOUND_W;
    walls[1] = BOUND_N | BOUND_S;
    walls[2] = BOUND_N;
    walls[3] = BOUND_N | BOUND_S;
    walls[4] = BOUND_N | BOUND_S | BOUND_E;
    walls[7] = BOUND_E | BOUND_W;
    walls[12] = BOUND_E | BOUND_W | BOUND_S;
    Grid grid(5, 3, walls);
    GRAPH g;
    ASSERT_TRUE(grid.Init(g));
    int ids[5] = {100, 101, 102, 103, 104};
    int count = 5;
    // With count 5 the limit is 5 - 3 = 2, so index 2 is refused and index 1 is the last one
    // accepted.
    EXPECT_FALSE(g.DetourFrom(ids, 2, count)); // index >= count - 3
    EXPECT_FALSE(g.DetourFrom(nullptr, 0, count));
    ASSERT_TRUE(g.DetourFrom(ids, 1, count));
    // from 101 the walk goes on to 102 and then away from the path into the branch
    EXPECT_EQ(count, 5);
    // The array is rewritten in place: entries up to index 1 stay, 103 is avoided as part of the
    // old path, and the walk stops at the dead end 112.
    EXPECT_EQ((Ids{ids[0], ids[1], ids[2], ids[3], ids[4]}), (Ids{100, 101, 102, 107, 112}));
}

TEST(Graph, EnumerationMatchesAReferenceOnDealtBoards) {
    GameClock().Reseed(77);
    BASEMAP board(9, 9);
    GRAPH g; // one graph re-initialised for every board
    int compared = 0;
    for (int deal = 0; deal < 40; ++deal) {
        ASSERT_TRUE(boarddeal::Deal(board, deal & 1));
        // The wand changes walls, so it must be used before InitFromBoard reads the board.
        for (int w = 0; w < (deal % 4); ++w)
            board.UseMagicWand(0, TimerRandomRange(10, 70), 1 << TimerRandomRange(0, 3));
        ASSERT_TRUE(g.InitFromBoard(board));
        for (int q = 0; q < 10; ++q) {
            // Draws an inner field, the same area that ReferencePaths walks: row 3, column 5 gives
            // 32.
            const int a = (TimerRandomRange(1, 7)) * 9 + TimerRandomRange(1, 7);
            const int b = (TimerRandomRange(1, 7)) * 9 + TimerRandomRange(1, 7);
            if (a == b) continue;
            const std::vector<Ids> ref = ReferencePaths(board, a, b);
            const int n = g.FindPaths(board.GetUniqueId(a), board.GetUniqueId(b));
            ASSERT_EQ(g.IsFound(), !ref.empty());
            // Without a path, n counts nearest paths, for which the reference has no counterpart.
            if (ref.empty()) continue;
            ASSERT_EQ(n, static_cast<int>(ref.size()));
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(PathAt(g.Paths(), i), ref[i]);
            size_t shortest = 0, longest = 0;
            for (size_t i = 0; i < ref.size(); ++i) {
                // Strict comparisons keep the first index on a tie, the rule ShortestIndex and
                // LongestIndex follow.
                if (ref[i].size() < ref[shortest].size()) shortest = i;
                if (ref[i].size() > ref[longest].size()) longest = i;
            }
            EXPECT_EQ(g.ShortestIndex(), static_cast<int>(shortest));
            EXPECT_EQ(g.LongestIndex(), static_cast<int>(longest));
            EXPECT_TRUE(g.IsKnownPath(ref.back().data(), static_cast<int>(ref.back().size())));
            ++compared;
        }
    }
    // Pairs are skipped when equal or unreachable, so this makes sure that enough of the 400 draws
    // were really compared.
    EXPECT_GT(compared, 50);
}

TEST(Graph, ReinitialisedGraphAnswersLikeAFreshOne) {
    GameClock().Reseed(99);
    BASEMAP a(9, 9), b(9, 9);
    ASSERT_TRUE(boarddeal::Deal(a, 1));
    ASSERT_TRUE(boarddeal::Deal(b, 0));
    GRAPH reused;
    ASSERT_TRUE(reused.InitFromBoard(a));
    // Leaves results of board a in the graph, which the next InitFromBoard must not let through.
    reused.FindPaths(a.GetUniqueId(10), a.GetUniqueId(70));
    ASSERT_TRUE(reused.InitFromBoard(b));
    int w = 0, h = 0;
    GRAPH fresh(7, 7, b.BuildGraphInput(w, h), 4, true);
    ASSERT_TRUE(fresh.IsInitialized());
    // The target 80 - s mirrors s through the centre field 40: 10 pairs with 70, 16 with 64. At s
    // = 40 both are the same field and the pair is skipped.
    for (int s = 10; s <= 70; s += 6) {
        const int start = b.GetUniqueId(s), target = b.GetUniqueId(80 - s);
        if (start < 0 || target < 0 || start == target) continue;
        EXPECT_EQ(reused.FindPaths(start, target), fresh.FindPaths(start, target));
        EXPECT_EQ(reused.IsFound(), fresh.IsFound());
        EXPECT_EQ(reused.GetShortestPathLength(), fresh.GetShortestPathLength());
        EXPECT_EQ(reused.GetLongestNearestLength(-1), fresh.GetLongestNearestLength(-1));
    }
}

TEST(Graph, DumpsNameTheirContents) {
    Grid grid(3, 1, {0, 0, 0});
    GRAPH g;
    ASSERT_TRUE(grid.Init(g));
    g.FindPaths(100, 102);
    // Capturing starts after the query, so the lines checked below come from the dumps.
    LogCapture log;
    g.DumpPathsByLength();
    g.DumpAllPaths();
    g.DumpPathLengths();
    g.DumpConnectionsById();
    g.DumpConnectionsByCost();
    g.DumpConnectionsByDistance();
    EXPECT_TRUE(log.Contains("GRAPH::ONE PATH FOR EACH POSSIBLE LENGTH AND NODE (ASCENDING):"));
    EXPECT_TRUE(log.Contains("PATH [03]: 100->101->102"));
    EXPECT_TRUE(log.Contains("GRAPH::ALL CALCULATED PATHES (UNSORTED):"));
    EXPECT_TRUE(log.Contains("GRAPH::POSSIBLE PATH LENGTH VALUES (ASCENDING):"));
    EXPECT_TRUE(log.Contains("[100]-[101]-[102]"));
    EXPECT_TRUE(log.Contains("GRAPH::GRAPH-CONNECTIONS (by COST's):"));
    // Target 102 is numbered 1, then 101 gets 2 and 100 gets 3.
    EXPECT_TRUE(log.Contains("[003]-[002]-[001]")); // depth-first numbering from the target
    EXPECT_TRUE(log.Contains("[002]-[001]-[000]")); // grid distance to the target
}

TEST(Graph, OpenBoardEnumerationStopsAtItsBounds) {
    // a 7x7 board without inner walls (only a hand-edited save can make one) has hundreds of
    // millions of simple paths between opposite corners: the search stops and says so
    Grid grid(7, 7, std::vector<int>(49, 0));
    GRAPH g;
    ASSERT_TRUE(grid.Init(g));
    LogCapture log;
    const int n = g.FindPaths(100, 148);
    EXPECT_TRUE(g.WasTruncated());
    EXPECT_GT(n, 0);
    EXPECT_LE(n, GRAPH::kMaxStoredPaths);
    EXPECT_TRUE(log.Contains("GRAPH::FindPaths( 100 -> 148 ): stopped after"));
    // A direct path takes 12 steps, or 13 nodes. Only a lower bound is checked, because a stopped
    // search may not have stored a path that short.
    EXPECT_GE(g.GetShortestPathLength(), 13);
    int len = 0;
    Ids p = Take(g.GetLongestPath(len), len);
    EXPECT_EQ(p.front(), 100);
    EXPECT_EQ(p.back(), 148);
    // a board of ordinary size afterwards is answered in full again
    Grid small(2, 1, {0, 0});
    ASSERT_TRUE(small.Init(g));
    EXPECT_EQ(g.FindPaths(100, 101), 1);
    // The truncation flag belongs to the last query and must not carry over from the large board.
    EXPECT_FALSE(g.WasTruncated());
}
