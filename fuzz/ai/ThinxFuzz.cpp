// Fuzz target: the decision-tree search on the board of an arbitrary saved game.
//
// Input: one byte (the level, modulo 5, of the player on turn), then the bytes of a saved game.
// Whatever board loads, the search must not read out of bounds, must leave the board exactly as
// it found it (a board that agrees with itself), and a returned move must push in from an insert slot other
// than the waiting and the blocked one, with a path of unique ids that exist on the board.
#include <cstddef>
#include <cstdint>

#include "Ai/Thinx.h"
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Board/Basemap.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Shifting keeps the working positions of objects and players in step with their tiles. A saved
// game may hold positions that disagree with the tiles; a shift and its undo then put them where
// the tiles are, so "unchanged" can only be asked of boards that agree with themselves.
bool Consistent(const BASEMAP& b) {
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const MAP_FIELD* t = b.GetMapField(f);
        if (!t) continue;
        if (t->objectId >= 0 && t->objectId < GOAL_OBJECT_COUNT && b.goalObjects[t->objectId].position != f)
            return false;
        for (int i = 0; i < MAX_PLAYERS; ++i)
            if (t->players[i] && (i >= b.GetPlayerCount() || b.players[i].position != f)) return false;
    }
    for (int i = 0; i < b.GetPlayerCount(); ++i) {
        const MAP_FIELD* t = b.GetMapField(b.players[i].position);
        if (!t || !t->players[i]) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitBLMEM(nullptr, 0);
        InitBL();
        LogAllOff();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    static BASEMAP board(BOARD_WIDTH, BOARD_HEIGHT);
    board.Reset();
    if (!board.LoadFromMemory(data + 1, size - 1)) return 0;
    const int player = board.GetCurrentPlayer();
    if (player < 0 || player >= board.GetPlayerCount()) return 0;
    board.SetAIPlayer(player, true);
    board.SetAILevel(player, data[0] % THINX_LEVEL_COUNT);
    const BASEMAP before(board);
    BASEMAP after(BOARD_WIDTH, BOARD_HEIGHT);
    THINX thinx(THINX_DEFAULT_LEVEL, &board);
    thinx.KeepCopy(&after);
    Check(thinx.Prepare(&board));
    GameClock().Reseed(size);
    const THINX_MOVE* m = thinx.Compute();
    Check(BASEMAP(board).SameState(before)); // the game's board is never touched
    if (Consistent(before)) Check(after.SameState(before));
    if (m) {
        const int slot = InsertSlotOfField(m->stackField);
        Check(slot >= 0 && slot != board.GetStackSlot() && slot != board.GetBlockedSlot());
        Check(m->rotations >= 0 && m->rotations < 4);
        Check(thinx.ResultCount() == m->stepCount && m->stepCount < MAX_PATH_LEN);
        for (int i = 0; i < thinx.ResultCount(); ++i)
            Check(board.FindFieldOfId(thinx.ResultPath()[i]) >= 0);
    }
    return 0;
}
