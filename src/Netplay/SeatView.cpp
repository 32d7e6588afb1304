/*
 * Translates between a live board and the State message. ViewOf reads the board into a message for
 * one viewer, turning player indices into seat numbers and out-of-range values into -1 or 0.
 * BoardFromState goes the other way on a board the caller supplies, using ObjectField to find
 * where each object lies. Players keep their order both ways, so index i in the message is index i
 * on the rebuilt board.
 */
#include "Netplay/SeatView.h"

#include <cstdio>

namespace netplay {

// Seats and player indices differ when some seats do not play: with seats 0 and 2 playing, seat 2
// can be player 1.
int PlayerOfSeat(const BASEMAP& board, int seat) {
    for (int i = 0; i < board.GetPlayerCount() && i < MAX_PLAYERS; ++i)
        if (board.players[i].id == seat) return i;
    return -1;
}

StateMsg ViewOf(const BASEMAP& board, int viewerSeat) {
    StateMsg s;
    s.turnState = static_cast<uint8_t>(board.turn.state);
    const int cp = board.GetCurrentPlayer();
    s.currentSeat = static_cast<int8_t>(cp >= 0 && cp < board.GetPlayerCount() ? board.players[cp].id : -1);
    s.stackSlot = static_cast<int8_t>(board.GetStackSlot());
    s.blockedSlot = static_cast<int8_t>(board.GetBlockedSlot());
    s.turnOver = board.turn.turnOver ? 1 : 0;
    s.timeLimit = board.turn.timeLimit ? 1 : 0;
    if (cp >= 0 && cp < MAX_PLAYERS) {
        s.walking = board.movingData[cp].movingState == 1 ? 1 : 0;
        // Whole seconds, rounded down: a turnTime of 12500 is sent as 12.
        s.turnSeconds = static_cast<uint16_t>(board.movingData[cp].turnTime / 1000);
    }
    for (int k = 0; k < kSeats; ++k) {
        const int p = board.turn.finishOrder[k];
        s.finishOrder[k] = static_cast<int8_t>(p >= 0 && p < MAX_PLAYERS ? board.players[p].id : -1);
    }
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const MAP_FIELD* t = board.GetMapField(f);
        // A field without a tile keeps the TileView defaults; readers of the message take a
        // negative id as no tile.
        if (!t) continue;
        TileView& v = s.tiles[f];
        v.id = static_cast<int16_t>(t->uniqueId);
        v.type = static_cast<uint8_t>(t->tileType & 3);
        v.bounds = static_cast<uint8_t>(t->bounds & BOUND_ALL);
        v.object =
            static_cast<int8_t>(t->objectId >= 0 && t->objectId < GOAL_OBJECT_COUNT ? t->objectId : -1);
    }
    for (int i = 0; i < board.GetPlayerCount() && i < MAX_PLAYERS; ++i) {
        const PLAYER& p = board.players[i];
        PlayerView pv;
        pv.seat = static_cast<int8_t>(p.id);
        pv.name = p.name;
        pv.position = static_cast<uint8_t>(p.position >= 0 && p.position < BOARD_FIELDS ? p.position : 0);
        pv.goalsLeft = static_cast<uint8_t>(p.goalsLeft >= 0 && p.goalsLeft <= MAX_GOALS ? p.goalsLeft : 0);
        pv.points = p.points;
        pv.computer = p.isAI ? 1 : 0;
        pv.finished = board.HasFinished(i) ? 1 : 0;
        pv.wandUsed = p.magicWandUsed ? 1 : 0;
        s.players.push_back(pv);
        // The only place a goal enters the message. The test for viewerSeat >= 0 keeps a negative
        // viewer from matching a player whose id is negative.
        if (p.id == viewerSeat && viewerSeat >= 0) {
            s.yourSeat = static_cast<int8_t>(viewerSeat);
            const int goal = board.GetCurrentGoal(i);
            s.yourGoal = static_cast<int8_t>(goal >= 0 && goal < GOAL_OBJECT_COUNT ? goal : -1);
        }
    }
    return s;
}

int ObjectField(const StateMsg& state, int object) {
    // Tiles without an object carry -1, so a search for -1 would otherwise find the first of them.
    if (object < 0) return -1;
    for (int f = 0; f < BOARD_FIELDS; ++f)
        if (state.tiles[f].id >= 0 && state.tiles[f].object == object) return f;
    return -1;
}

// Works in place and stops at the first refusal, so after false the board is partly filled. The
// walking flag, the turn's seconds and the finish order are not carried over.
bool BoardFromState(const StateMsg& state, BASEMAP& board) {
    if (board.GetWidth() != BOARD_WIDTH || board.GetHeight() != BOARD_HEIGHT) return false;
    board.Reset();
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const TileView& v = state.tiles[f];
        if (v.id < 0) continue;
        MAP_FIELD* t = board.CreateTile(f);
        if (!t) return false;
        t->uniqueId = v.id;
        t->position = f;
        t->tileType = v.type;
        t->bounds = v.bounds;
        // The message does not say whether a tile can move; that follows from its field.
        t->movable = IsFixedField(f) ? 0 : 1;
        t->objectId = v.object;
    }
    // Object positions are derived from the tiles, so the two cannot disagree; an object on no
    // tile gets -1.
    for (int obj = 0; obj < GOAL_OBJECT_COUNT; ++obj)
        board.goalObjects[obj].position = ObjectField(state, obj);
    if (!board.SetStackSlot(state.stackSlot) || !board.SetBlockedSlot(state.blockedSlot)) return false;
    const int n = static_cast<int>(state.players.size());
    if (!board.SetActivePlayerCount(n)) return false;
    int current = 0;
    for (int i = 0; i < n; ++i) {
        const PlayerView& pv = state.players[static_cast<size_t>(i)];
        PLAYER& p = board.players[i];
        p.id = pv.seat;
        std::snprintf(p.name, sizeof p.name, "%s", pv.name.c_str());
        p.points = pv.points;
        p.isAI = pv.computer;
        p.magicWandUsed = pv.wandUsed;
        for (int32_t& g : p.goals)
            g = -1;
        p.goalsLeft = pv.goalsLeft;
        // The current goal sits at goalsLeft - 1: with 3 goals left it goes into goals[2], and the
        // other entries stay -1.
        if (pv.seat == state.yourSeat && pv.goalsLeft > 0) p.goals[pv.goalsLeft - 1] = state.yourGoal;
        if (!board.MovePlayer(i, pv.position)) return false;
        if (pv.seat == state.currentSeat) current = i;
    }
    // Player 0 stands in as the current player when no player has the state's current seat.
    board.SetCurrentPlayer(current);
    board.turn.state = state.turnState;
    return true;
}

} // namespace netplay
