// Test and benchmark support: deals a board the way a new game is dealt (fixed tiles, the movable
// tiles of a distribution with random rotations on random fields, the stack tile at slot 0, the
// goal objects, players with their goals), drawing every choice from the game clock's random
// source so that a seed gives the same board every time.
#pragma once

#include <cstdio>
#include <vector>

#include "Base/Timer.h"
#include "Board/Basemap.h"

namespace boarddeal {

// The movable fields in dealing order: rows 2, 4, 6 at columns 1..7, then rows 1, 3, 5, 7 at
// columns 2, 4, 6.
inline std::vector<int> MovableFields() {
    std::vector<int> f;
    for (int r : {2, 4, 6})
        for (int c = 1; c <= 7; ++c)
            f.push_back(r * BOARD_WIDTH + c);
    for (int r : {1, 3, 5, 7})
        for (int c : {2, 4, 6})
            f.push_back(r * BOARD_WIDTH + c);
    return f;
}

// Deals tiles and goal objects; with players > 0 also that many players (figures 0..players-1)
// with their goals, human unless ai. Returns false when anything is refused.
inline bool Deal(BASEMAP& board, int distribution, int playerCount = 0, bool ai = false) {
    board.Reset();
    board.SetDistribution(distribution);
    int id = 0;
    for (const FIXED_TILE& ft : kFixedTiles) {
        MAP_FIELD* t = board.CreateTile(ft.field);
        if (!t) return false;
        t->Create(id++, ft.tileType, ft.field, false, ft.rotations);
    }
    std::vector<MAP_FIELD> pile;
    for (int type = TILE_CORNER; type <= TILE_JUNCTION; ++type) {
        for (int n = 0; n < DistributionCount(distribution, type); ++n) {
            MAP_FIELD t;
            t.Create(id++, type, -1, true, TimerRandomRange(0, 3));
            pile.push_back(t);
        }
    }
    for (int field : MovableFields()) {
        const int k = TimerRandomRange(0, static_cast<int>(pile.size()) - 1);
        MAP_FIELD* t = board.CreateTile(field);
        if (!t) return false;
        t->CopyFrom(pile[k]);
        t->position = field;
        pile.erase(pile.begin() + k);
    }
    if (pile.size() != 1) return false;
    MAP_FIELD* stack = board.CreateTile(InsertSlotField(0));
    stack->CopyFrom(pile[0]);
    stack->position = InsertSlotField(0);
    board.SetStackSlot(0);
    board.SetBlockedSlot(-1);

    for (int obj = 0; obj < FIRST_MOBILE_OBJECT; ++obj)
        if (!board.GetMapField(board.goalObjects[obj].position)->SetObject(obj)) return false;
    for (int obj = FIRST_HOME_OBJECT; obj < GOAL_OBJECT_COUNT; ++obj)
        if (!board.GetMapField(board.goalObjects[obj].position)->SetObject(obj)) return false;
    std::vector<int> free;
    for (int field : MovableFields())
        free.push_back(field);
    for (int obj = FIRST_MOBILE_OBJECT; obj <= LAST_MOBILE_OBJECT; ++obj) {
        const int k = TimerRandomRange(0, static_cast<int>(free.size()) - 1);
        if (!board.GetMapField(free[k])->SetObject(obj)) return false;
        board.goalObjects[obj].position = free[k];
        free.erase(free.begin() + k);
    }

    if (playerCount < 2) return true;
    std::vector<int> pool;
    for (int obj = 0; obj <= LAST_MOBILE_OBJECT; ++obj)
        pool.push_back(obj);
    for (int fig = 0; fig < 4; ++fig) { // home objects leave the board, players bring theirs back
        MAP_FIELD* home = board.GetMapField(FigureStartField(fig));
        home->objectId = -1;
        board.goalObjects[FigureHomeObject(fig)].position = -1;
    }
    board.SetActivePlayerCount(playerCount);
    for (int i = 0; i < playerCount; ++i) {
        PLAYER& p = board.players[i];
        p.id = i;
        std::snprintf(p.name, sizeof p.name, "PLAYER %d", i + 1);
        p.position = FigureStartField(i);
        p.isAI = ai ? 1 : 0;
        p.aiLevel = ai ? 2 : AI_LEVEL_NONE;
        p.goalsLeft = 24 / playerCount + 1;
        p.goals[0] = FigureHomeObject(i);
        for (int g = 1; g < p.goalsLeft; ++g) {
            const int k = TimerRandomRange(0, static_cast<int>(pool.size()) - 1);
            p.goals[g] = pool[k];
            pool.erase(pool.begin() + k);
        }
        MAP_FIELD* start = board.GetMapField(p.position);
        start->SetPlayerPresent(i, true);
        board.goalObjects[FigureHomeObject(i)].position = p.position;
        start->SetObject(FigureHomeObject(i));
    }
    board.SetCurrentPlayer(0);
    board.SetFirstPlayer(0);
    return true;
}

} // namespace boarddeal
