// What a seat sees of a game, both ways: the server builds the State message for one receiver from
// its board (the board, the spare tile, the players' figures, points and goal counts, and only the
// receiver's own current goal - never a goal card of another seat, nor the order of the receiver's
// later goals), and a client rebuilds a board from such a message for its own path questions (the
// bot, the game screen). A rebuilt board knows no goal of another seat.
#pragma once

#include "Board/Basemap.h"
#include "Netplay/Protocol.h"

namespace netplay {

// The view for the seat viewerSeat (kSpectator: no goal at all). seq and turn are the caller's.
StateMsg ViewOf(const BASEMAP& board, int viewerSeat);
// The player index of a room seat on board (the figure), -1 when it does not play.
int PlayerOfSeat(const BASEMAP& board, int seat);
// A board holding what the state shows. The receiver's goal is its player's current goal, the
// goals of the others are unknown (-1). False when the message does not make a board (a tile
// missing where the board needs one, a figure off the board).
bool BoardFromState(const StateMsg& state, BASEMAP& board);
// The field the object lies on in the state, -1 when it is not on the board.
int ObjectField(const StateMsg& state, int object);

} // namespace netplay
