/*
 * Checks the rules of a 9 by 9 board on a dealt game for two players. Fields are numbered row * 9
 * + column; tiles fill the inner 7 by 7 fields, and one more, the stack tile, waits in an insert
 * slot on the outer ring. A shift pushes the stack tile into its line, and the tile that falls out
 * at the far end becomes the new stack tile. Tiles, goal objects and players refer to each other
 * by field or id, so after a change the tests look at both sides of such a link. Many tests also
 * make refused calls and check that they change nothing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Base/Timer.h"
#include "BoardDeal.h"
#include "Board/Basemap.h"
#include "support/LogCapture.h"

namespace {

class Board : public ::testing::Test {
protected:
    // The clock is reseeded before dealing, so each test starts from the same board and can name
    // fixed fields.
    void SetUp() override {
        GameClock().Reseed(1234);
        ASSERT_TRUE(boarddeal::Deal(board, 1, 2));
    }
    // unique id on every field of the grid (-1 where there is no tile)
    std::vector<int> Ids(const BASEMAP& b) const {
        // Two such lists, taken before and after a step, show which tiles have moved.
        std::vector<int> ids;
        for (int f = 0; f < BOARD_FIELDS; ++f)
            ids.push_back(b.GetUniqueId(f));
        return ids;
    }
    BASEMAP board{9, 9};
};

} // namespace

TEST_F(Board, DealtBoardHasStackTileAtSlotZero) {
    EXPECT_TRUE(board.IsInitialized());
    // Slot 0 is field 2: row 0, column 2.
    EXPECT_EQ(board.GetStackSlot(), 0);
    EXPECT_EQ(board.GetStackField(), 2);
    // Nothing has been shifted yet, so no slot is blocked.
    EXPECT_EQ(board.GetBlockedSlot(), -1);
    EXPECT_EQ(board.GetBlockedField(), -1);
    ASSERT_NE(board.GetStackTile(), nullptr);
    EXPECT_EQ(board.GetStackTile()->position, 2);
    EXPECT_EQ(board.GetInnerWidth(), 7);
    int tiles = 0;
    for (int f = 0; f < BOARD_FIELDS; ++f)
        tiles += board.GetMapField(f) != nullptr;
    // 7 * 7 = 49 inner tiles plus the stack tile on the ring.
    EXPECT_EQ(tiles, 50);
    // -1 and 81 lie just outside the valid range 0 to 80.
    EXPECT_EQ(board.GetMapField(-1), nullptr);
    EXPECT_EQ(board.GetMapField(81), nullptr);
    EXPECT_EQ(board.FindFieldOfId(-3), -1);
    EXPECT_EQ(board.FindFieldOfId(board.GetUniqueId(40)), 40);
}

// Column 2 moves down one row, which adds 9 to a field number: the stack tile goes from 2 to 11,
// and the bottom tile from 65 to 74, where it becomes the stack tile. Field 74 is slot 8, and that
// slot is now blocked.
TEST_F(Board, ShiftFromSlotZeroBlocksSlotEightUntilTheStackMoves) {
    const std::vector<int> before = Ids(board);
    const int stackId = board.GetStackTileId();
    const int bottomId = board.GetUniqueId(65);
    ASSERT_TRUE(board.ShiftMap(true));
    EXPECT_EQ(board.GetStackSlot(), 8);
    EXPECT_EQ(board.GetBlockedSlot(), 8);
    EXPECT_EQ(board.GetStackField(), 74);
    EXPECT_EQ(board.GetUniqueId(11), stackId);
    EXPECT_EQ(board.GetStackTileId(), bottomId);
    EXPECT_EQ(board.GetMapField(2), nullptr);
    // A tile stores its own field, so a shift has to update the position inside each moved tile as
    // well as the grid.
    EXPECT_EQ(board.GetMapField(11)->position, 11);
    EXPECT_EQ(board.GetStackTile()->position, 74);
    // With true the shift respects the blocked slot, because pushing from there would just undo
    // the last move. A refused shift leaves the stack where it was.
    EXPECT_FALSE(board.ShiftMap(true));
    EXPECT_EQ(board.GetStackSlot(), 8);
    // With false the block is ignored. Column 2 moves up again, all tiles return to their fields,
    // and the block passes to slot 0, where the stack tile has come out.
    ASSERT_TRUE(board.ShiftMap(false)); // pushes column 2 back
    EXPECT_EQ(Ids(board), before);
    EXPECT_EQ(board.GetStackSlot(), 0);
    EXPECT_EQ(board.GetBlockedSlot(), 0);
}

// What stands on the pushed-out tile does not leave the board with it: the object and the figure
// change over to the tile that has just entered at the other end.
TEST_F(Board, ShiftCarriesObjectAndFigureOfThePushedOutTile) {
    // put a mobile object and player 1 on the bottom tile of column 2
    MAP_FIELD* bottom = board.GetMapField(65);
    // The link is cut on both sides, since MoveObject refuses a field that already holds an
    // object. The position of -1 also keeps the search below from choosing the object just taken
    // off.
    if (bottom->objectId >= 0) board.goalObjects[bottom->objectId].position = -1;
    bottom->objectId = -1;
    int obj = -1;
    for (int o = FIRST_MOBILE_OBJECT; o <= LAST_MOBILE_OBJECT && obj < 0; ++o)
        if (board.goalObjects[o].position >= 0) obj = o;
    ASSERT_GE(obj, 0);
    ASSERT_TRUE(board.MoveObject(obj, 65));
    ASSERT_TRUE(board.MovePlayer(1, 56)); // onto the column, then into place
    ASSERT_TRUE(board.MovePlayer(1, 65));
    const int enteringId = board.GetStackTileId();
    ASSERT_TRUE(board.ShiftMap(true));
    const MAP_FIELD* top = board.GetMapField(11);
    EXPECT_EQ(top->uniqueId, enteringId);
    EXPECT_EQ(top->objectId, obj);
    EXPECT_TRUE(top->IsPlayerPresent(1));
    EXPECT_EQ(board.goalObjects[obj].position, 11);
    EXPECT_EQ(board.GetPlayerField(1), 11);
    // The tile that was pushed out arrives in the slot empty.
    EXPECT_EQ(board.GetStackTile()->objectId, -1);
    EXPECT_FALSE(board.GetStackTile()->IsPlayerPresent(1));
}

TEST_F(Board, ShiftMovesPlayersAndObjectsWithTheirTiles) {
    // player 0 on field 56 (column 2): after the shift it stands on field 65 with its tile
    ASSERT_TRUE(board.MovePlayer(0, 56));
    const int tileId = board.GetUniqueId(56);
    const int obj = board.GetMapField(47)->objectId;
    ASSERT_TRUE(board.ShiftMap(true));
    // 56 + 9 = 65: the tile moves down one row and takes the figure along.
    EXPECT_EQ(board.GetUniqueId(65), tileId);
    EXPECT_EQ(board.GetPlayerField(0), 65);
    // Field 47 may have been dealt without an object; if it has one, it moves to 47 + 9 = 56.
    if (obj >= 0) {
        EXPECT_EQ(board.goalObjects[obj].position, 56);
    }
}

TEST_F(Board, EverySlotShiftsOnlyItsLineAndNeverFixedTiles) {
    for (int slot = 0; slot < INSERT_SLOT_COUNT; ++slot) {
        // The board is not dealt again between slots, so each round starts from the result of the
        // one before. Each shift replaces the block with its own opposite slot: the shift from
        // slot 0 blocks slot 8, but by the time slot 8 is tried the block comes from slot 7.
        ASSERT_TRUE(board.SetStackField(InsertSlotField(slot)));
        const std::vector<int> before = Ids(board);
        ASSERT_TRUE(board.ShiftMap(true)) << slot;
        const std::vector<int> after = Ids(board);
        const int s = InsertSlotField(slot), o = InsertSlotOppositeField(slot);
        // Both ends of a column have the same remainder: 2 % 9 and 74 % 9 are both 2. Otherwise
        // the line is a row, found by division: field 44 is in row 44 / 9 = 4.
        const bool column = s % 9 == o % 9;
        for (int f = 0; f < BOARD_FIELDS; ++f) {
            const bool onLine = column ? f % 9 == s % 9 : f / 9 == s / 9;
            // A fixed field must keep its tile even if it lay on the shifted line.
            if (!onLine || IsFixedField(f)) {
                EXPECT_EQ(before[f], after[f]) << "slot " << slot << " field " << f;
            }
        }
        EXPECT_EQ(board.GetStackField(), o);
        EXPECT_EQ(board.GetBlockedSlot(), InsertSlotOfField(o));
        // The position stored in each tile must match its field over the whole grid, the new stack
        // tile included.
        for (int f = 0; f < BOARD_FIELDS; ++f) {
            if (board.GetMapField(f)) {
                EXPECT_EQ(board.GetMapField(f)->position, f);
            }
        }
    }
}

TEST_F(Board, InsertSlotOrderAndStackField) {
    // The 12 slots form a ring, so 11 is followed by 0 and 0 is preceded by 11.
    EXPECT_EQ(board.NextInsertSlot(11), 0);
    EXPECT_EQ(board.PrevInsertSlot(0), 11);
    EXPECT_EQ(board.NextInsertSlot(4), 5);
    // 40 is the centre and 0 a corner of the ring. Neither is an insert slot, so the stack stays
    // on field 2.
    EXPECT_FALSE(board.SetStackField(40));
    EXPECT_FALSE(board.SetStackField(0));
    EXPECT_EQ(board.GetStackField(), 2);
    const int id = board.GetStackTileId();
    // This moves the tile itself and not just a marker: field 2 becomes empty and field 44 holds
    // the same id.
    ASSERT_TRUE(board.SetStackField(44));
    EXPECT_EQ(board.GetStackSlot(), 4);
    EXPECT_EQ(board.GetMapField(2), nullptr);
    EXPECT_EQ(board.GetUniqueId(44), id);
    EXPECT_EQ(board.GetStackTile()->position, 44);
    for (int s = 0; s < INSERT_SLOT_COUNT; ++s) {
        EXPECT_EQ(InsertSlotOfField(InsertSlotField(s)), s);
        // Going to the opposite side twice leads back to the start: slot 0 has the opposite field
        // 74, which is slot 8, whose opposite field is 2, slot 0 again.
        EXPECT_EQ(InsertSlotOfField(InsertSlotOppositeField(InsertSlotOfField(InsertSlotOppositeField(s)))),
                  s);
    }
}

TEST_F(Board, OnlyMovableTilesRotate) {
    MAP_FIELD* fixed = board.GetMapField(10);
    const int walls = fixed->bounds;
    // Field 10 holds a fixed corner; the refused rotation must leave its walls alone.
    EXPECT_FALSE(board.RotateTile(true, fixed->uniqueId));
    EXPECT_EQ(fixed->bounds, walls);
    EXPECT_FALSE(board.RotateTile(true, 999));
    const int stackWalls = board.GetStackTile()->bounds;
    // Id -1 stands for the stack tile, which can also be named by its real id as below. Turning it
    // the other way gives back the first walls.
    ASSERT_TRUE(board.RotateTile(true, -1));
    EXPECT_EQ(board.GetStackTile()->bounds, RotateBoundsCW(stackWalls));
    ASSERT_TRUE(board.RotateTile(false, board.GetStackTileId()));
    EXPECT_EQ(board.GetStackTile()->bounds, stackWalls);
}

TEST_F(Board, MagicWandRemovesAWallOnceAndUndoRestoresIt) {
    LogCapture log;
    MAP_FIELD* t = board.GetMapField(12); // fixed junction with its north wall
    // A set bit in bounds is a wall, a clear bit an open side.
    ASSERT_EQ(t->bounds, BOUND_N);
    // The east side is already open, so there is no wall to take away. A refused call does not use
    // up the player's wand.
    EXPECT_FALSE(board.UseMagicWand(0, 12, BOUND_E));
    EXPECT_TRUE(log.Contains("BASEMAP::UseMagicWand, call to GetBounds() failed!"));
    EXPECT_FALSE(board.HasUsedMagicWand(0));
    EXPECT_FALSE(board.UseMagicWand(0, 12, 0));
    EXPECT_TRUE(log.Contains("BASEMAP::UseMagicWand, invalid direction"));
    EXPECT_FALSE(board.UseMagicWand(0, 81, BOUND_N));
    EXPECT_TRUE(log.Contains("BASEMAP::UseMagicWand, tile index out of range"));
    EXPECT_FALSE(board.UseMagicWand(0, 0, BOUND_N)); // no tile there

    ASSERT_TRUE(board.UseMagicWand(0, 12, BOUND_N));
    EXPECT_EQ(t->bounds, 0);
    EXPECT_TRUE(board.HasUsedMagicWand(0));
    // Undo puts the wall back and also returns the wand to the player.
    ASSERT_TRUE(board.UndoMagicWand(0, 12, BOUND_N));
    EXPECT_EQ(t->bounds, BOUND_N);
    EXPECT_FALSE(board.HasUsedMagicWand(0));
    EXPECT_FALSE(board.UndoMagicWand(0, 12, BOUND_N)); // the wall is already there
    // A player index outside the table counts as having used the wand, so nobody can act through
    // it.
    EXPECT_TRUE(board.HasUsedMagicWand(7));
}

TEST_F(Board, ComputerWandRuleNeedsAnAdjacentGoalOpenTowardsThePlayer) {
    // player 0 on field 28 (junction open N, E, S), goal object on field 29 east of it
    MAP_FIELD* own = board.GetMapField(28);
    MAP_FIELD* goal = board.GetMapField(29);
    ASSERT_TRUE(board.MovePlayer(0, 28));
    // Whatever object was dealt onto field 29 is taken off before object 12 is entered on the tile
    // and in the object table.
    if (goal->objectId >= 0) board.goalObjects[goal->objectId].position = -1;
    goal->objectId = 12;
    board.goalObjects[12].position = 29;
    // The goal list is worked off from its end, so the entry at goalsLeft - 1 is the current goal.
    board.players[0].goals[board.players[0].goalsLeft - 1] = 12;
    own->bounds = BOUND_E; // the wall between them is on the player's side
    // Walls to the north and south leave the west side, which faces the player, open. Taking away
    // the player's own east wall is then enough.
    goal->bounds = BOUND_N | BOUND_S;
    int dir = -1;
    ASSERT_TRUE(board.FindMagicWandDirection(0, dir));
    EXPECT_EQ(dir, BOUND_E);
    // The wand opens just the player's side, so a west wall on the goal tile makes it useless
    // here. The direction is reset to 0 on failure and does not keep the earlier answer.
    goal->bounds = BOUND_W | BOUND_N; // the goal is closed towards the player
    EXPECT_FALSE(board.FindMagicWandDirection(0, dir));
    EXPECT_EQ(dir, 0);
    // The goal is open again, so the next refusal can only come from the used wand.
    goal->bounds = 0;
    board.SetMagicWandUsed(0, true);
    EXPECT_FALSE(board.FindMagicWandDirection(0, dir));
    board.SetMagicWandUsed(0, false);
    // 37 is row 4, column 1 and 29 is row 3, column 2, so they share no side. The wand has been
    // given back first, which leaves the distance as the reason for the refusal.
    ASSERT_TRUE(board.MovePlayer(0, 37)); // goal two steps away (diagonal)
    EXPECT_FALSE(board.FindMagicWandDirection(0, dir));
}

TEST_F(Board, CollectAndUncollectAreSymmetric) {
    PLAYER& p = board.players[0];
    // Both rounds use the same goal list and the same starting points, so a difference between
    // them comes from the wand alone.
    for (bool wand : {false, true}) {
        board.SetMagicWandUsed(0, wand);
        p.points = 1000;
        const int left = p.goalsLeft;
        std::vector<int> pointsAfter;
        while (p.goalsLeft > 0) {
            board.CollectGoal(0);
            pointsAfter.push_back(p.points);
        }
        // The last goal brings 100 points more if the wand has not been used. Taking the second
        // last entry needs a list of at least two goals.
        EXPECT_EQ(pointsAfter.back() - pointsAfter[pointsAfter.size() - 2], wand ? 500 : 600);
        board.CollectGoal(0); // nothing left: no change
        EXPECT_EQ(p.points, pointsAfter.back());
        EXPECT_EQ(board.GetCurrentGoal(0), -1);
        EXPECT_EQ(board.GetCurrentGoalField(0), -1);
        // The wand state is the same as while collecting, so the bonus is taken off again too and
        // the points end at exactly 1000.
        while (p.goalsLeft < left)
            board.UncollectGoal(0);
        EXPECT_EQ(p.points, 1000);
        EXPECT_EQ(p.goalsLeft, left);
    }
    const int goal = board.GetCurrentGoal(0);
    EXPECT_EQ(board.GetCurrentGoalField(0), board.goalObjects[goal].position);
}

TEST_F(Board, PointsNeverDropBelowZero) {
    board.AddPoints(0, 300);
    // 300 - 500 would be -200 and is held at 0. The next 40 points therefore give 40, with no debt
    // carried over.
    board.AddPoints(0, -500);
    EXPECT_EQ(board.GetPoints(0), 0);
    board.AddPoints(0, 40);
    EXPECT_EQ(board.GetPoints(0), 40);
    // Points for a player index outside the table are dropped.
    board.AddPoints(9, 40);
    EXPECT_EQ(board.GetPoints(9), 0);
    // Adding 100 here would overflow a 32-bit integer; the sum stops at the largest value instead.
    board.players[1].points = INT32_MAX - 5;
    board.AddPoints(1, 100);
    EXPECT_EQ(board.GetPoints(1), INT32_MAX);
}

// Two limits apply: the 28 goals divided by the number of players, and the 13 entries of a
// player's list. The call returns the number it has set, or -1 if it refuses.
TEST_F(Board, GoalsLeftLimitDependsOnPlayerCount) {
    EXPECT_EQ(board.SetGoalsLeft(0, 15), -1); // two players: more than 28 / 2
    EXPECT_EQ(board.SetGoalsLeft(0, 14), -1); // the goal list only has 13 entries
    EXPECT_EQ(board.SetGoalsLeft(0, 13), 13);
    EXPECT_EQ(board.SetGoalsLeft(0, -1), -1);
    EXPECT_EQ(board.SetGoalsLeft(5, 1), -1);
    board.SetActivePlayerCount(4);
    // With four players the share is 28 / 4 = 7, now the tighter of the two limits.
    EXPECT_EQ(board.SetGoalsLeft(0, 8), -1);
    EXPECT_EQ(board.SetGoalsLeft(0, 7), 7);
    // Without players there is no share to work out, so even one goal is refused.
    board.SetActivePlayerCount(0);
    EXPECT_EQ(board.SetGoalsLeft(0, 1), -1);
}

TEST_F(Board, TurnOrderSkipsFinishedPlayers) {
    board.SetActivePlayerCount(4);
    for (int i = 0; i < 4; ++i)
        board.players[i].goalsLeft = 3;
    board.players[1].goalsLeft = 0;
    // Player 1 has no goals left and is passed over; after player 3 the search wraps round to 0.
    EXPECT_EQ(board.NextActivePlayer(0), 2);
    EXPECT_EQ(board.NextActivePlayer(3), 0);
    EXPECT_EQ(board.CountActivePlayers(false, AI_LEVEL_NONE), 3);
    board.SetAIPlayer(2, true);
    board.SetAILevel(2, 3);
    board.SetAIPlayer(3, true);
    board.SetAILevel(3, 1);
    // True restricts the count to computer players, and a level other than AI_LEVEL_NONE narrows
    // it further: of players 2 and 3, only player 2 has level 3.
    EXPECT_EQ(board.CountActivePlayers(true, AI_LEVEL_NONE), 2);
    EXPECT_EQ(board.CountActivePlayers(true, 3), 1);
    EXPECT_EQ(board.CountAIPlayers(), 2);
    EXPECT_EQ(board.GetAILevel(2), 3);
    EXPECT_EQ(board.GetAILevel(0), 4); // human
    EXPECT_EQ(board.GetAILevel(-1), 4);

    board.SetFirstPlayer(0);
    board.SetCurrentPlayer(3);
    const int rounds = board.turn.roundCounter;
    // The round counter goes up when the turn comes back to the first player, here from 3 to 0.
    // The next step from 0 to 2 stays within the round.
    board.AdvanceTurn();
    EXPECT_EQ(board.GetCurrentPlayer(), 0);
    EXPECT_EQ(board.turn.roundCounter, rounds + 1);
    board.AdvanceTurn();
    EXPECT_EQ(board.GetCurrentPlayer(), 2);
    EXPECT_EQ(board.turn.roundCounter, rounds + 1);

    for (int i = 0; i < 4; ++i)
        board.players[i].goalsLeft = 0;
    // If everybody has finished, the search ends and returns the player it started from.
    EXPECT_EQ(board.NextActivePlayer(2), 2);
    EXPECT_EQ(board.CountActivePlayers(false, AI_LEVEL_NONE), 0);
}

TEST_F(Board, PlayerQueriesAnswerSafelyForBadIndices) {
    for (int i : {-1, 4, 100}) {
        EXPECT_EQ(board.GetPlayerId(i), -1);
        EXPECT_EQ(board.GetPlayerField(i), -1);
        EXPECT_EQ(board.GetGoalsLeft(i), -1);
        EXPECT_EQ(board.GetCurrentGoal(i), -1);
        EXPECT_EQ(board.GetPoints(i), 0);
        EXPECT_FALSE(board.IsAIPlayer(i));
        // An unknown player counts as finished.
        EXPECT_TRUE(board.HasFinished(i));
        EXPECT_FALSE(board.MovePlayer(i, 20));
        board.CollectGoal(i);
        board.UncollectGoal(i);
    }
    EXPECT_FALSE(board.MovePlayer(2, 20)); // a record that does not play
    EXPECT_EQ(board.GetObjectPoints(28), 0);
    EXPECT_EQ(board.GetObjectPoints(24), 500);
    // a corrupt goal list never indexes outside the table
    board.players[0].goals[board.players[0].goalsLeft - 1] = 99;
    // 99 is not an object number, so the goal is reported as missing and its field is not looked
    // up.
    EXPECT_EQ(board.GetCurrentGoal(0), -1);
    EXPECT_EQ(board.GetCurrentGoalField(0), -1);
    // 40 would point at entry 39 of a list with 13 entries. Reading gives -1, and collecting
    // leaves the count as it is.
    board.players[0].goalsLeft = 40;
    EXPECT_EQ(board.GetCurrentGoal(0), -1);
    board.CollectGoal(0);
    EXPECT_EQ(board.players[0].goalsLeft, 40);
}

TEST_F(Board, MovePlayerAndMoveObjectNeedTiles) {
    ASSERT_EQ(board.GetPlayerField(0), 10);
    EXPECT_FALSE(board.MovePlayer(0, 0)); // ring corner, no tile: nothing changes
    EXPECT_EQ(board.GetPlayerField(0), 10);
    EXPECT_TRUE(board.GetMapField(10)->IsPlayerPresent(0));
    // The figure is entered both in the player record and on the tile, so the old tile has to lose
    // its mark when the new one gains it.
    ASSERT_TRUE(board.MovePlayer(0, 20));
    EXPECT_FALSE(board.GetMapField(10)->IsPlayerPresent(0));
    EXPECT_TRUE(board.GetMapField(20)->IsPlayerPresent(0));

    int obj = FIRST_MOBILE_OBJECT;
    const int from = board.goalObjects[obj].position;
    // Field 0 is a corner of the ring and has no tile.
    EXPECT_FALSE(board.MoveObject(obj, 0));
    EXPECT_FALSE(board.MoveObject(3, 20));                                    // fixed object
    EXPECT_FALSE(board.MoveObject(obj, board.goalObjects[obj + 1].position)); // occupied
    int target = -1;
    // Fields 10 to 70 run from the first to the last inner field but also cross the empty ring at
    // the row ends, so the search asks for a tile before it reads the object.
    for (int f = 10; f <= 70 && target < 0; ++f)
        if (board.GetMapField(f) && board.GetMapField(f)->objectId < 0) target = f;
    ASSERT_TRUE(board.MoveObject(obj, target));
    EXPECT_EQ(board.GetMapField(from)->objectId, -1);
    EXPECT_EQ(board.GetMapField(target)->objectId, obj);
    EXPECT_EQ(board.goalObjects[obj].position, target);
}

TEST_F(Board, CopyIsIndependentOfItsOriginal) {
    // The pristine copy is the yardstick for the board after the moves made on the other copy.
    BASEMAP pristine(board);
    BASEMAP copy(board);
    EXPECT_TRUE(copy.SameState(board));
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        if (!board.GetMapField(f)) continue;
        // Equal tiles at different addresses: the copy owns its tiles and shares none.
        EXPECT_NE(copy.GetMapField(f), board.GetMapField(f));
        EXPECT_TRUE(*copy.GetMapField(f) == *board.GetMapField(f));
    }
    // The stack pointer must lead to the copy's own tile; a pointer taken over as it is would let
    // moves on the copy change the board.
    EXPECT_NE(copy.GetStackTile(), board.GetStackTile());
    EXPECT_EQ(copy.GetStackTileId(), board.GetStackTileId());

    // play a series of moves on the copy
    for (int round = 0; round < 30; ++round) {
        // Results are ignored on purpose, because random moves may be refused. What counts is that
        // none of them reaches the original.
        const int slot = TimerRandomRange(0, 11);
        copy.SetStackField(InsertSlotField(slot));
        copy.RotateTile(true, -1);
        copy.ShiftMap(false);
        copy.MovePlayer(round & 1, TimerRandomRange(10, 70));
        copy.MoveObject(TimerRandomRange(12, 23), TimerRandomRange(10, 70));
        copy.UseMagicWand(round & 1, TimerRandomRange(10, 70), 1 << TimerRandomRange(0, 3));
        copy.CollectGoal(round & 1);
        copy.AddPoints(round & 1, 77);
        copy.AdvanceTurn();
    }
    // The goal objects are compared one by one in addition to SameState.
    EXPECT_TRUE(board.SameState(pristine));
    for (int i = 0; i < GOAL_OBJECT_COUNT; ++i)
        EXPECT_TRUE(board.goalObjects[i] == pristine.goalObjects[i]);
    // Shows that the moves did change something, without which the check on the original would
    // prove little.
    EXPECT_FALSE(copy.SameState(pristine));

    // a reused copy (same size: no new storage) starts from the new original
    ASSERT_TRUE(copy.CopyFrom(board));
    for (int f = 0; f < BOARD_FIELDS; ++f)
        EXPECT_EQ(copy.GetUniqueId(f), board.GetUniqueId(f));
    for (int i = 0; i < MAX_PLAYERS; ++i)
        EXPECT_TRUE(copy.players[i] == board.players[i]);
    // Copying into a used map must also set the stack pointer again, since the moves had left the
    // stack in another slot.
    EXPECT_EQ(copy.GetStackTile(), copy.GetMapField(copy.GetStackField()));
}

// A copy takes over the players and whose turn it is, but starts with a fresh turn state: the
// round counter 7 becomes 0, the path count 4 becomes 0 and the distribution 0 becomes 1.
TEST_F(Board, CopyStartsWithClearedTurnState) {
    board.turn.state = TURN_MOVE;
    board.turn.roundCounter = 7;
    board.movingData[0].pathCount = 4;
    board.SetDistribution(0);
    BASEMAP copy(board);
    EXPECT_EQ(copy.turn.state, 0);
    EXPECT_EQ(copy.turn.roundCounter, 0);
    EXPECT_EQ(copy.movingData[0].pathCount, 0);
    EXPECT_EQ(copy.GetDistribution(), 1);
    EXPECT_EQ(copy.GetPlayerCount(), 2);
    EXPECT_EQ(copy.GetCurrentPlayer(), board.GetCurrentPlayer());
}

TEST_F(Board, TileEditingKeepsTheStackPointerValid) {
    EXPECT_EQ(board.CreateTile(20), nullptr); // occupied
    EXPECT_EQ(board.CreateTile(81), nullptr);
    ASSERT_TRUE(board.DeleteTile(2));
    // Field 2 holds the stack tile, so deleting it must clear the stack pointer as well, or it
    // would point to a tile that no longer exists.
    EXPECT_EQ(board.GetStackTile(), nullptr);
    EXPECT_EQ(board.GetStackTileId(), -1);
    EXPECT_FALSE(board.ShiftMap(false)); // nothing to push in
    EXPECT_FALSE(board.DeleteTile(2));
    MAP_FIELD* t = board.CreateTile(2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tileType, TILE_OPEN);
    // A tile made by hand has no id until one is given to it.
    EXPECT_EQ(t->uniqueId, -1);
    // Choosing the slot again looks up the tile on its field, so the stack pointer now leads to
    // the new one.
    ASSERT_TRUE(board.SetStackSlot(0));
    EXPECT_EQ(board.GetStackTile(), t);
    EXPECT_FALSE(board.SetStackSlot(12));
    // Slot -1 means no stack at all: there is no tile and no field, and SetStackField has nothing
    // to move.
    ASSERT_TRUE(board.SetStackSlot(-1));
    EXPECT_EQ(board.GetStackTile(), nullptr);
    EXPECT_EQ(board.GetStackField(), -1);
    EXPECT_FALSE(board.SetStackField(4));
}

// An id of -1 marks an unused record. The records at 1 and 3 move to 0 and 1 in the order of their
// places, not of their ids, and the places behind them become unused.
TEST_F(Board, CompactPlayersMovesActiveRecordsForward) {
    board.Reset();
    for (int i = 0; i < 4; ++i)
        board.players[i].id = -1;
    board.players[1].id = 3;
    std::strcpy(board.players[1].name, "Ada");
    board.players[3].id = 0;
    board.players[3].isAI = 1;
    board.players[3].aiLevel = 2;
    board.CompactPlayers();
    EXPECT_EQ(board.players[0].id, 3);
    EXPECT_STREQ(board.players[0].name, "Ada");
    EXPECT_EQ(board.players[1].id, 0);
    EXPECT_EQ(board.players[1].aiLevel, 2);
    EXPECT_EQ(board.players[2].id, -1);
    EXPECT_EQ(board.players[3].id, -1);
}

TEST_F(Board, GraphInputIsTheInnerSevenBySeven) {
    int w = 0, h = 0;
    GRAPH_CELL* cells = board.BuildGraphInput(w, h);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 7);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            // The ring is left out, so cell (0, 0) is field 10 and cell (6, 6) is field 70.
            const MAP_FIELD* t = board.GetMapField((r + 1) * 9 + c + 1);
            EXPECT_EQ(cells[r * 7 + c].id, t->uniqueId);
            EXPECT_EQ(cells[r * 7 + c].bounds, t->bounds);
            EXPECT_EQ(cells[r * 7 + c].present, 1);
        }
    // BuildGraphInput hands the array to the caller, who must give it back through FreeGraphInput.
    FreeGraphInput(cells);
    GRAPH_CELL small[10];
    // 49 cells do not fit into 10, so nothing is delivered and the result is 0.
    EXPECT_EQ(board.FillGraphInput(small, 10, w, h), 0);
}

TEST_F(Board, DumpsWriteTheirTitlesAndCells) {
    LogCapture log;
    board.DumpAll();
    for (const char* title : {"BASEMAP::MAP with unique ID's:", "BASEMAP::MAP with BOUNDFLAG's:",
                              "BASEMAP::MAP with Connections:", "BASEMAP::MAP with OBJECT ID's:"})
        EXPECT_TRUE(log.Contains(title)) << title;
    EXPECT_TRUE(log.Contains("=============================="));
    EXPECT_TRUE(log.Contains("stack tile has id: " + std::to_string(board.GetStackTileId())));
    EXPECT_TRUE(log.Contains("0x1001  ")); // field 10: walls N and W
    EXPECT_TRUE(log.Contains(" [000]"));
    EXPECT_TRUE(log.Contains("Position PLAYER 0 -> [010] actual GOAL position -> ["));
    log.Clear();
    board.DumpAsciiMap();
    ASSERT_GE(LogCapture::Lines().size(), 18u);
    EXPECT_NE(LogCapture::Lines()[0].find("[00/02]"), std::string::npos);
    // row 1: field 10 is the fixed corner open east, shown with its id in brackets
    const std::string& row1 = LogCapture::Lines()[3];
    EXPECT_NE(row1.find(" [000]."), std::string::npos) << row1;
    for (int i = 0; i < 2; ++i)
        board.players[i].goalsLeft = 0;
    log.Clear();
    board.DumpAsciiMap();
    EXPECT_NE(LogCapture::Lines()[0].find("GAME OVER"), std::string::npos);
}

// The tiles as text read back onto another deal give the same walls; the types follow the shapes,
// and ids, objects and figures stay where the other deal put them.
TEST_F(Board, TilesAsTextReadBackGiveTheSameWalls) {
    const std::string text = board.TilesAsText();
    // Fields are separated by one space and a middle dot stands for a field without a tile: field
    // 9 on the ring, then the corner on field 10.
    EXPECT_NE(text.find("\u00B7 \u250C "), std::string::npos)
        << "field 10: the fixed corner open east and south";
    // Another seed and other deal settings give a board whose walls do not already match the text.
    GameClock().Reseed(99);
    BASEMAP other(9, 9);
    ASSERT_TRUE(boarddeal::Deal(other, 0, 2));
    const std::vector<int> ids = Ids(other);
    std::string why;
    ASSERT_TRUE(other.SetTilesFromText(text, &why)) << why;
    EXPECT_EQ(other.TilesAsText(), text);
    EXPECT_EQ(Ids(other), ids);
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const MAP_FIELD* a = board.GetMapField(f);
        const MAP_FIELD* b = other.GetMapField(f);
        // Where this board has a tile the other must have one too, because a text whose empty
        // fields differ from the grid is refused.
        if (!a) continue;
        EXPECT_EQ(b->bounds, a->bounds) << f;
        EXPECT_EQ(b->tileType, a->tileType) << f;
    }
}

TEST_F(Board, TilesFromTextRefuseWhatDoesNotFitTheGrid) {
    std::string rows[9];
    {
        const std::string text = board.TilesAsText();
        size_t p = 0;
        // Cuts the text into its nine rows without the line breaks, so that single rows can be
        // spoiled below.
        for (std::string& r : rows) {
            const size_t q = text.find('\n', p);
            r = text.substr(p, q - p);
            p = q + 1;
        }
    }
    // Puts the rows from "from" up to but not including "to" together again, each with its line
    // break.
    auto join = [&](int from, int to) {
        std::string t;
        for (int r = from; r < to; ++r)
            t += rows[r] + "\n";
        return t;
    };
    // The cuts count UTF-8 bytes: the middle dot takes 2 and a line shape 3. In row 4 the dot of
    // column 0 fills bytes 0 and 1, a space follows, and the tile of column 1 fills bytes 3 to 5,
    // hence substr(2) and substr(6).
    const struct {
        const char* what;
        std::string text;
        const char* why;
    } cases[] = {
        {"a row short", join(0, 8), "row 8, column 0: the text ends before the grid"},
        {"a row too many", join(0, 9) + rows[8] + "\n", "row 9, column 0: more fields than the grid has"},
        {"a field short", join(0, 4) + rows[4].substr(0, rows[4].rfind(' ')) + "\n" + join(5, 9),
         "row 4, column 8: the row has 8 fields"},
        {"a shape no tile has", join(0, 4) + "x" + rows[4].substr(2) + "\n" + join(5, 9),
         "row 4, column 0: not a tile shape: 'x'"},
        {"a tile where there is none", "\u2500" + rows[0].substr(2) + "\n" + join(1, 9),
         "row 0, column 0: the field has no tile"},
        {"no tile where there is one",
         join(0, 4) + rows[4].substr(0, 3) + "\u00B7" + rows[4].substr(6) + "\n" + join(5, 9),
         "row 4, column 1: the field has a tile"},
    };
    // One board serves all cases, so each refusal must leave it untouched, even if the fault comes
    // after rows that would have fitted.
    const std::string before = board.TilesAsText();
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(board.SetTilesFromText(c.text, &why)) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
        EXPECT_EQ(board.TilesAsText(), before) << c.what << ": the board is unchanged";
    }
}
