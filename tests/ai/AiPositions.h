// Test and benchmark support: positions for the computer opponent. A board is dealt as a new game
// is dealt (board/BoardDeal.h) and advanced by random legal turns - the stack tile pushed in from
// a random allowed slot with a random rotation, then a walk to the goal (collected, as the game
// does it) or to a random reachable field, now and then with the magic wand - so that points,
// collected goals, finished players and used wands appear as in play. Every choice is drawn from
// the game clock, so a seed gives the same position every time.
#pragma once

#include <cstdint>

#include "Ai/Graph.h"
#include "Base/Timer.h"
#include "Board/Basemap.h"
#include "board/BoardDeal.h"

namespace aipos {

struct Options {
    int players = 2;
    int level = 2;    // level of the player on turn (a computer player)
    int minTurns = 0; // random legal turns played after the deal
    int maxTurns = 8;
    bool mixedOthers = true; // the other players: random humans and computer levels
};

// Pushes the stack tile in from a random slot that is neither the stack's nor the blocked one.
inline bool RandomShift(BASEMAP& b) {
    int slot = TimerRandomRange(0, INSERT_SLOT_COUNT - 1);
    while (slot == b.GetStackSlot() || slot == b.GetBlockedSlot())
        slot = b.NextInsertSlot(slot);
    if (!b.SetStackField(InsertSlotField(slot))) return false;
    for (int r = TimerRandomRange(0, 3); r > 0; --r)
        b.RotateTile(true, -1);
    return b.ShiftMap(true);
}

// One walk of the current player after its shift.
inline void RandomWalk(BASEMAP& b, GRAPH& g) {
    const int p = b.GetCurrentPlayer();
    if (b.HasFinished(p)) return;
    if (!g.InitFromBoard(b)) return;
    const int here = b.GetPlayerField(p);
    const int goalField = b.GetCurrentGoalField(p);
    const int startId = b.GetUniqueId(here);
    int target = -1;
    int steps = 0;
    int wandDirection = 0;
    if (goalField >= 0 && g.IsReachable(startId, b.GetUniqueId(goalField)) && TimerRandomRange(0, 9) < 8) {
        g.FindPaths(startId, b.GetUniqueId(goalField));
        target = goalField;
        steps = (TimerRandomRange(0, 1) ? g.GetLongestPathLength() : g.GetShortestPathLength()) - 1;
    } else {
        for (int tries = 0; tries < 6 && target < 0; ++tries) {
            const int f = TimerRandomRange(1, 7) * BOARD_WIDTH + TimerRandomRange(1, 7);
            if (f != here && g.IsReachable(startId, b.GetUniqueId(f))) {
                g.FindPaths(startId, b.GetUniqueId(f));
                target = f;
                steps = g.GetShortestPathLength() - 1;
            }
        }
    }
    if (target >= 0) b.MovePlayer(p, target);
    if (target != goalField && b.FindMagicWandDirection(p, wandDirection) && TimerRandomRange(0, 1) == 1) {
        if (b.UseMagicWand(p, b.GetPlayerField(p), wandDirection) && b.MovePlayer(p, goalField)) {
            target = goalField;
            ++steps;
        }
    }
    if (target == goalField && goalField >= 0) {
        const int obj = b.GetCurrentGoal(p);
        b.CollectGoal(p);
        b.AddPoints(p, 38 * steps);
        // The game takes a collected object off the board.
        if (MAP_FIELD* t = b.GetMapField(goalField)) t->objectId = -1;
        if (obj >= FIRST_MOBILE_OBJECT && obj <= LAST_MOBILE_OBJECT) b.goalObjects[obj].position = -1;
    } else {
        b.AddPoints(p, -2 * steps);
    }
}

// Deals and advances a position; the player on turn is a computer player of options.level.
inline bool Make(BASEMAP& b, uint32_t seed, const Options& o) {
    GameClock().Reseed(seed);
    if (!boarddeal::Deal(b, TimerRandomRange(0, 1), o.players, true)) return false;
    for (int i = 0; i < o.players; ++i) {
        const bool human = o.mixedOthers && TimerRandomRange(0, 2) == 0;
        b.SetAIPlayer(i, !human);
        b.SetAILevel(i, human ? AI_LEVEL_NONE : (o.mixedOthers ? TimerRandomRange(0, 4) : o.level));
    }
    b.SetCurrentPlayer(TimerRandomRange(0, o.players - 1));
    b.SetFirstPlayer(b.GetCurrentPlayer());
    GRAPH g;
    const int turns = TimerRandomRange(o.minTurns, o.maxTurns);
    for (int t = 0; t < turns && b.CountActivePlayers(false, AI_LEVEL_NONE) > 1; ++t) {
        if (!RandomShift(b)) return false;
        RandomWalk(b, g);
        b.AdvanceTurn();
    }
    if (b.CountActivePlayers(false, AI_LEVEL_NONE) < 1) return false;
    // In play the computer's turn starts after the previous player pushed: the stack tile waits
    // on the slot it was pushed out to.
    if (turns == 0 && TimerRandomRange(0, 1) == 1 && !RandomShift(b)) return false;
    const int cur = b.GetCurrentPlayer();
    b.SetAIPlayer(cur, true);
    b.SetAILevel(cur, o.level);
    return true;
}

} // namespace aipos
