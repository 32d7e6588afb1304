// The proof of a riddle board: every legal move (insert slot other than the blocked one, every
// distinct turn of the stack tile) is played on a copy of the board with the board's own shift,
// and the path graph says whether the player can then walk to the current goal. A riddle is
// sound when no walk reaches the goal without a shift and at least one move makes it reachable.
#pragma once

#include <cstdint>

class BASEMAP;

struct RIDDLE_PROOF {
    bool valid = false;         // a board with a player, a goal on the board and a stack tile
    bool reachableNow = false;  // the goal can be walked to without any shift
    int legalMoves = 0;         // distinct (slot, stack tile walls) pairs
    int winningMoves = 0;       // of them, those after which the goal can be reached
    int shortestWin = 0;        // fewest steps of a winning walk (over all winning moves)
    int longestShortestWin = 0; // the largest of the winning moves' shortest walks
    int wrapWins = 0;           // winning moves that push the player or the goal round the edge
    int winsElsewhere = 0;      // winning moves at a slot other than the one the stack tile waits at
    int firstWinSlot = -1;      // one winning move: slot and clockwise turns
    int firstWinTurns = 0;
    bool Sound() const { return valid && !reachableNow && winningMoves > 0; }
};

// Proves the board for its current player (the board is not changed).
RIDDLE_PROOF ProveRiddle(const BASEMAP& board);
