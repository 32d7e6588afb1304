/*
 * Checks a single board tile and the fixed tables around it. A tile's walls are a four-bit
 * pattern, set from its type and rotations by Create and changed by later turns; the graphic is
 * looked up from that pattern. The movable flag given to Create also decides whether an object on
 * the tile can be replaced. Bad indices and ids must leave a tile unchanged, and the lookups
 * answer them with -1 or 0.
 */
#include <gtest/gtest.h>

#include "Board/MapField.h"

// A clockwise turn moves each wall bit one place up, with 8 wrapping to 1: the corner's 12 (8 + 4)
// becomes 1 + 8 = 9. Four turns equal none, and a negative count means no turn at all, not a turn
// backwards.
TEST(MapField, CreateRotatesTheTypeWallsClockwise) {
    struct Case {
        int type, rotations, walls;
    } cases[] = {
        {TILE_CORNER, 0, 12},  {TILE_CORNER, 1, 9},    {TILE_CORNER, 2, 3},   {TILE_CORNER, 3, 6},
        {TILE_CORNER, 4, 12},  {TILE_STRAIGHT, 0, 10}, {TILE_STRAIGHT, 1, 5}, {TILE_STRAIGHT, 2, 10},
        {TILE_JUNCTION, 0, 8}, {TILE_JUNCTION, 1, 1},  {TILE_JUNCTION, 2, 2}, {TILE_JUNCTION, 3, 4},
        {TILE_OPEN, 2, 0},     {TILE_CORNER, -1, 12},
    };
    for (const Case& c : cases) {
        MAP_FIELD t;
        t.Create(7, c.type, 30, true, c.rotations);
        EXPECT_EQ(t.bounds, c.walls) << "type " << c.type << " rotations " << c.rotations;
        EXPECT_EQ(t.objectId, -1);
        EXPECT_EQ(t.position, 30);
        EXPECT_EQ(t.uniqueId, 7);
    }
}

TEST(MapField, FixedTilesHaveTheirListedWalls) {
    // In the order of kFixedTiles: the first four are corners with two walls each, the rest have
    // one wall.
    const int expected[FIXED_TILE_COUNT] = {9, 3, 12, 6, 1, 1, 8, 8, 1, 2, 8, 4, 2, 2, 4, 4};
    for (int i = 0; i < FIXED_TILE_COUNT; ++i) {
        MAP_FIELD t;
        t.Create(i, kFixedTiles[i].tileType, kFixedTiles[i].field, false, kFixedTiles[i].rotations);
        EXPECT_EQ(t.bounds, expected[i]) << "fixed tile " << i;
        EXPECT_TRUE(IsFixedField(kFixedTiles[i].field));
    }
    // Counting over the whole board catches a field that is wrongly taken for fixed, which the
    // loop above would not see.
    int fixedFields = 0;
    for (int f = 0; f < BOARD_FIELDS; ++f)
        fixedFields += IsFixedField(f);
    EXPECT_EQ(fixedFields, FIXED_TILE_COUNT);
}

TEST(MapField, RotationIsAQuarterTurnAndReversible) {
    EXPECT_EQ(RotateBoundsCW(BOUND_N), BOUND_E);
    EXPECT_EQ(RotateBoundsCW(BOUND_E), BOUND_S);
    EXPECT_EQ(RotateBoundsCW(BOUND_S), BOUND_W);
    EXPECT_EQ(RotateBoundsCW(BOUND_W), BOUND_N);
    for (int b = 0; b < 16; ++b) {
        EXPECT_EQ(RotateBoundsCCW(RotateBoundsCW(b)), b);
        EXPECT_EQ(RotateBoundsCW(RotateBoundsCW(RotateBoundsCW(RotateBoundsCW(b)))), b);
    }
    // With no walls or all four, a turn has nothing to move, so both directions must leave the
    // pattern alone.
    for (int b : {0, 15}) {
        EXPECT_EQ(RotateBoundsCW(b), b);
        EXPECT_EQ(RotateBoundsCCW(b), b);
    }
    MAP_FIELD t;
    t.Create(1, TILE_CORNER, 11, true, 0);
    t.RotateCW(0);
    // Counts of zero and below do nothing. Were -3 taken as three turns the other way, the walls
    // would be 6 here instead of 12.
    t.RotateCCW(-3);
    EXPECT_EQ(t.bounds, 12);
    t.RotateCCW(1);
    EXPECT_EQ(t.bounds, 6);
}

TEST(MapField, FixedObjectsAreNeverReplaced) {
    MAP_FIELD t;
    // The tile is created as not movable, so its first object stays for good: neither another
    // object nor -1 for clearing is accepted.
    t.Create(1, TILE_JUNCTION, 12, false, 1);
    ASSERT_TRUE(t.SetObject(3));
    EXPECT_FALSE(t.SetObject(5));
    EXPECT_FALSE(t.SetObject(-1));
    EXPECT_EQ(t.objectId, 3);

    MAP_FIELD m;
    m.Create(2, TILE_CORNER, 11, true, 0);
    ASSERT_TRUE(m.SetObject(20));
    EXPECT_TRUE(m.SetObject(14));
    EXPECT_EQ(m.objectId, 14);
    EXPECT_TRUE(m.SetObject(-1));
    EXPECT_EQ(m.objectId, -1);
    // 27 is the last object id. A refused id must not disturb the empty state either.
    EXPECT_FALSE(m.SetObject(28));
    EXPECT_FALSE(m.SetObject(1000));
    EXPECT_EQ(m.objectId, -1);
}

TEST(MapField, PlayerPresenceIgnoresBadIndices) {
    MAP_FIELD t;
    t.SetPlayerPresent(2, true);
    t.SetPlayerPresent(4, true);
    t.SetPlayerPresent(-1, true);
    EXPECT_TRUE(t.IsPlayerPresent(2));
    EXPECT_FALSE(t.IsPlayerPresent(4));
    EXPECT_FALSE(t.IsPlayerPresent(-1));
    // Shows that the indices 4 and -1 did not end up in another player's slot.
    EXPECT_EQ(t.players[0] + t.players[1] + t.players[3], 0);
}

TEST(MapField, WallPatternsMapToTileGraphics) {
    // Indexed by wall pattern. The eleven patterns with at most two walls use the graphics 0 to 10
    // once each; three or four walls have no graphic and give -1.
    const int graphic[16] = {10, 9, 6, 2, 7, 0, 3, -1, 8, 5, 1, -1, 4, -1, -1, -1};
    for (int b = 0; b < 16; ++b)
        EXPECT_EQ(BoundsToGraphic(b), graphic[b]) << b;
    EXPECT_EQ(BoundsToGraphic(7), -1);
    EXPECT_EQ(BoundsToGraphic(16), -1);
    EXPECT_EQ(BoundsToGraphic(-1), -1);
}

TEST(MapField, GoalObjectTableAndLookups) {
    EXPECT_EQ(GoalObjectSprite(0), 82);
    EXPECT_EQ(GoalObjectSprite(27), 87);
    EXPECT_EQ(GoalObjectSprite(28), -1);
    EXPECT_EQ(GoalObjectSprite(-1), -1);
    EXPECT_EQ(GoalObjectPoints(11), 250);
    EXPECT_EQ(GoalObjectPoints(24), 500);
    EXPECT_EQ(GoalObjectPoints(28), 0);
    EXPECT_EQ(GoalObjectPoints(-1), 0);
    // The inner corners of a board nine fields wide, as row * 9 + column: 10 is row 1, column 1,
    // and 70 is row 7, column 7. The figures go round clockwise from the top left.
    const int start[4] = {10, 16, 70, 64};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(FigureStartField(f), start[f]);
        EXPECT_EQ(FigureHomeObject(f), 24 + f);
    }
    EXPECT_EQ(FigureStartField(4), -1);
    EXPECT_EQ(FigureHomeObject(-1), -1);
    // fixed objects lie on the fixed tiles that are not corners
    for (int id = 0; id < FIRST_MOBILE_OBJECT; ++id) {
        const int f = kGoalObjectReference[id].position;
        EXPECT_TRUE(IsFixedField(f)) << id;
        EXPECT_FALSE(f == 10 || f == 16 || f == 64 || f == 70) << id;
    }
    for (int id = FIRST_MOBILE_OBJECT; id <= LAST_MOBILE_OBJECT; ++id) {
        EXPECT_TRUE(kGoalObjectReference[id].IsMobile());
        // Movable objects have no field of their own in the table; they get one only when a board
        // is dealt.
        EXPECT_EQ(kGoalObjectReference[id].position, -1);
    }
}

TEST(MapField, DistributionsDealThirtyFourTiles) {
    // Dealing fills 3 * 7 + 4 * 3 = 33 movable fields and needs one more tile for the stack, so
    // each distribution must add up to 34.
    for (int d = 0; d < 2; ++d) {
        int total = 0;
        for (int type = 0; type < 3; ++type)
            total += DistributionCount(d, type);
        EXPECT_EQ(total, MOVABLE_TILE_COUNT);
    }
    EXPECT_EQ(DistributionCount(0, TILE_JUNCTION), 6);
    EXPECT_EQ(DistributionCount(1, TILE_JUNCTION), 8);
    // An unknown distribution has no tiles instead of falling back to a known one.
    EXPECT_EQ(DistributionCount(2, TILE_CORNER), 0);
    EXPECT_EQ(TileTypeBounds(TILE_OPEN), 0);
}
