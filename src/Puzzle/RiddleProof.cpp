/*
 * Tries each insert slot but the blocked one with each distinct rotation of the stack tile, and
 * counts the shifts after which the current player can walk to the goal. ProveRiddle makes the
 * move on a scratch copy and ShortestWalk measures the board it leaves, through one GRAPH set up
 * afresh for each board. The search is one move deep, and the given board stays unchanged.
 */
#include "Puzzle/RiddleProof.h"

#include "Ai/Graph.h"
#include "Board/Basemap.h"

namespace {

// Steps of the shortest walk from the player to the goal, -1 when it cannot be reached.
int ShortestWalk(const BASEMAP& b, GRAPH& graph) {
    const int p = b.GetCurrentPlayer();
    const int from = b.GetPlayerField(p), to = b.GetCurrentGoalField(p);
    if (from < 0 || to < 0 || !graph.InitFromBoard(b)) return -1;
    const int a = b.GetUniqueId(from), z = b.GetUniqueId(to);
    if (!graph.IsReachable(a, z)) return -1;
    if (graph.FindPaths(a, z) <= 0) return -1;
    return graph.GetShortestPathLength() - 1;
}

} // namespace

RIDDLE_PROOF ProveRiddle(const BASEMAP& board) {
    RIDDLE_PROOF r;
    const int p = board.GetCurrentPlayer();
    if (board.GetPlayerCount() < 1 || board.GetPlayerField(p) < 0 || board.GetCurrentGoalField(p) < 0 ||
        !board.GetStackTile())
        return r;
    r.valid = true;
    GRAPH graph;
    r.reachableNow = ShortestWalk(board, graph) >= 0;

    BASEMAP work(board);
    for (int slot = 0; slot < 12; ++slot) {
        if (slot == board.GetBlockedSlot()) continue;
        int seen[4];
        int seenCount = 0;
        for (int turns = 0; turns < 4; ++turns) {
            // Each try starts from the given board, since the shift and the turns of the previous
            // try are still in the copy.
            if (!work.CopyFrom(board)) return RIDDLE_PROOF{};
            if (!work.SetStackField(InsertSlotField(slot))) break;
            for (int t = 0; t < turns; ++t)
                work.RotateTile(true, work.GetStackTileId());
            const int walls = work.GetStackTile()->GetBounds();
            bool repeat = false;
            for (int i = 0; i < seenCount; ++i)
                repeat = repeat || seen[i] == walls;
            // A tile with two opposite openings looks the same after two turns, so only turns 0
            // and 1 count; otherwise one move would be counted twice.
            if (repeat) continue;
            seen[seenCount++] = walls;
            const int playerBefore = work.GetPlayerField(p), goalBefore = work.GetCurrentGoalField(p);
            if (!work.ShiftMap(true)) continue;
            ++r.legalMoves;
            const int steps = ShortestWalk(work, graph);
            if (steps <= 0) continue; // a win needs a walk of at least one step
            ++r.winningMoves;
            if (slot != board.GetStackSlot()) ++r.winsElsewhere;
            if (r.firstWinSlot < 0) {
                r.firstWinSlot = slot;
                r.firstWinTurns = turns;
            }
            // Zero can stand for no win yet, because the steps are at least 1 here.
            if (r.shortestWin == 0 || steps < r.shortestWin) r.shortestWin = steps;
            if (steps > r.longestShortestWin) r.longestShortestWin = steps;
            // A figure or object pushed off the line comes back at the other end: more than one
            // field from where it was.
            auto jumped = [](int a, int b) {
                // Splits indices of a 9 wide board: 10 to 11 gives 1, an ordinary shift, while 10
                // to 16 gives 36, a wrap.
                const int dc = a % 9 - b % 9, dr = a / 9 - b / 9;
                return dc * dc + dr * dr > 1;
            };
            if (jumped(playerBefore, work.GetPlayerField(p)) ||
                jumped(goalBefore, work.GetCurrentGoalField(p)))
                ++r.wrapWins;
        }
    }
    return r;
}
