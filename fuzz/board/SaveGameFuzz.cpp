// Fuzz target: BASEMAP::LoadFromMemory on arbitrary bytes.
//
// Whatever the bytes, the board afterwards is consistent: every tile lies where its position
// says, the stack pointer is the tile of the stack field (or none), every query stays in bounds,
// and shifting from every slot works or refuses without harm. A file that is accepted is written
// again and must read back to the same board, holding the same deal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Ai/Graph.h"
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Board/Basemap.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckConsistent(const BASEMAP& b) {
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const MAP_FIELD* t = b.GetMapField(f);
        if (t) Check(t->position == f);
    }
    const MAP_FIELD* stack = b.GetStackTile();
    Check(stack == nullptr || stack == b.GetMapField(b.GetStackField()));
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        const int goal = b.GetCurrentGoal(i);
        Check(goal >= -1 && goal < GOAL_OBJECT_COUNT);
        b.GetCurrentGoalField(i);
        int dir = 0;
        b.FindMagicWandDirection(i, dir);
    }
    Check(b.GetCurrentPlayer() >= 0 && b.GetCurrentPlayer() < MAX_PLAYERS);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitBLMEM(nullptr, 0);
        InitBL();
        return true;
    }();
    (void)ready;
    static BASEMAP board(9, 9);
    static BASEMAP again(9, 9);
    static GRAPH graph;
    board.Reset();
    const bool ok = board.LoadFromMemory(data, size);
    CheckConsistent(board);
    if (ok) {
        board.MovingListsToIds();
        uint8_t* bytes = nullptr;
        size_t length = 0;
        Check(board.SaveToMemory(&bytes, &length));
        again.Reset();
        Check(again.LoadFromMemory(bytes, length));
        again.MovingListsToIds();
        Check(again.SameState(board));
        // the question before saving over a file: the same deal as itself, read back
        Check(again.IsSameDeal(board) && board.IsSameDeal(again));
        FreeMem(bytes);
    }
    // play on the loaded board: reachability on the graph, pushes from every slot, the turn order
    if (graph.InitFromBoard(board)) graph.IsReachable(board.GetUniqueId(10), board.GetUniqueId(70));
    for (int slot = 0; slot < INSERT_SLOT_COUNT; ++slot) {
        board.SetStackField(InsertSlotField(slot));
        board.RotateTile(true, -1);
        board.ShiftMap(true);
        CheckConsistent(board);
    }
    board.AdvanceTurn();
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        board.CollectGoal(i);
        board.UncollectGoal(i);
        board.MovePlayer(i, board.GetCurrentGoalField(i));
    }
    CheckConsistent(board);
    return 0;
}
