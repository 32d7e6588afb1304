/*
 * Holds the constant tables of the tiles and goal objects and the functions that look them up with
 * range checks. A tile's walls are a four-bit set: Create takes the unturned set of the tile type
 * from kCorvTile and turns it bit by bit, and BoundsToGraphic maps the result to a picture. Object
 * ids serve directly as indexes into the object tables, so the order of those rows must not
 * change.
 */
#include "Board/MapField.h"

// Each distribution adds up to the 34 movable tiles: 15 + 13 + 6 and 14 + 12 + 8. The walls follow
// from index 6: 12 is south and west, 10 is east and west, 8 is west alone.
const int kCorvTile[10] = {15, 13, 6, 14, 12, 8, 12, 10, 8, 0};

// The turns make the corner tiles close off the outside: field 10 (row 1, column 1) starts with
// walls 12 and one clockwise turn gives 9, north and west.
const FIXED_TILE kFixedTiles[FIXED_TILE_COUNT] = {
    {10, TILE_CORNER, 1},   {16, TILE_CORNER, 2},   {64, TILE_CORNER, 0},   {70, TILE_CORNER, 3},
    {12, TILE_JUNCTION, 1}, {14, TILE_JUNCTION, 1}, {28, TILE_JUNCTION, 0}, {30, TILE_JUNCTION, 0},
    {32, TILE_JUNCTION, 1}, {34, TILE_JUNCTION, 2}, {46, TILE_JUNCTION, 0}, {48, TILE_JUNCTION, 3},
    {50, TILE_JUNCTION, 2}, {52, TILE_JUNCTION, 2}, {66, TILE_JUNCTION, 3}, {68, TILE_JUNCTION, 3},
};

namespace {

constexpr GOAL_OBJECT Fixed(int id, int field) {
    return GOAL_OBJECT{id, 0, field, 250};
}
// Position -1 means the object lies on no field yet.
constexpr GOAL_OBJECT Mobile(int id) {
    return GOAL_OBJECT{id, 1, -1, 250};
}
constexpr GOAL_OBJECT Home(int id, int field) {
    return GOAL_OBJECT{id, 0, field, 500};
}

// Indexed by object id, in the same order as kGoalObjectReference.
const int16_t kObjectSprites[GOAL_OBJECT_COUNT] = {82, 73, 70, 71, 69, 75, 81, 76, 74, 78, 77, 68, 62, 72,
                                                   65, 83, 61, 67, 79, 80, 63, 66, 64, 60, 84, 85, 86, 87};

// Graphic index by wall pattern 0..15; -1 where three or four walls leave no graphic.
const int kBoundsGraphic[16] = {10, 9, 6, 2, 7, 0, 3, -1, 8, 5, 1, -1, 4, -1, -1, -1};

} // namespace

// The fixed objects 0 to 11 stand on the twelve junction fields of kFixedTiles, the home objects
// on its four corner fields.
const GOAL_OBJECT kGoalObjectReference[GOAL_OBJECT_COUNT] = {
    Fixed(0, 50), Fixed(1, 48), Fixed(2, 34), Fixed(3, 12),  Fixed(4, 52),  Fixed(5, 28), Fixed(6, 32),
    Fixed(7, 68), Fixed(8, 30), Fixed(9, 46), Fixed(10, 66), Fixed(11, 14), Mobile(12),   Mobile(13),
    Mobile(14),   Mobile(15),   Mobile(16),   Mobile(17),    Mobile(18),    Mobile(19),   Mobile(20),
    Mobile(21),   Mobile(22),   Mobile(23),   Home(24, 10),  Home(25, 16),  Home(26, 70), Home(27, 64),
};

int TileTypeBounds(int tileType) {
    if (tileType < 0 || tileType >= TILE_TYPE_COUNT) return 0;
    return kCorvTile[6 + tileType];
}

int DistributionCount(int distribution, int tileType) {
    // Type 3 must be refused here: with distribution 0 it would give index 3, which is the corner
    // count of distribution 1.
    if (distribution < 0 || distribution > 1 || tileType < 0 || tileType > TILE_JUNCTION) return 0;
    return kCorvTile[distribution * 3 + tileType];
}

int RotateBoundsCW(int bounds) {
    // Each flag moves up one bit and west wraps round to north: 12 (south, west) becomes 8 | 1 = 9
    // (west, north).
    return ((bounds & 7) << 1) | ((bounds & BOUND_W) ? BOUND_N : 0);
}

int RotateBoundsCCW(int bounds) {
    // The inverse turn: 9 becomes 4 | 8 = 12 again.
    return ((bounds >> 1) & 15) | ((bounds & BOUND_N) ? BOUND_W : 0);
}

int BoundsToGraphic(int bounds) {
    if (bounds < 0 || bounds > 15) return -1;
    return kBoundsGraphic[bounds];
}

bool IsFixedField(int field) {
    if (field < 0 || field >= BOARD_FIELDS) return false;
    const int row = field / BOARD_WIDTH;
    const int col = field % BOARD_WIDTH;
    // Rows and columns 1, 3, 5 and 7 give sixteen fields, the ones listed in kFixedTiles. Field 11
    // is row 1, column 2, and so not fixed.
    return row >= 1 && row <= 7 && col >= 1 && col <= 7 && (row & 1) && (col & 1);
}

void MAP_FIELD::Create(int id, int type, int field, bool isMovable, int rotations) {
    reserved = 0;
    uniqueId = id;
    tileType = type;
    position = field;
    movable = isMovable ? 1 : 0;
    objectId = -1;
    for (uint8_t& p : players)
        p = 0;
    bounds = TileTypeBounds(type);
    // Turns the walls set just above, so it has to come after them.
    RotateCW(rotations);
}

void MAP_FIELD::CopyFrom(const MAP_FIELD& other) {
    reserved = 0;
    uniqueId = other.uniqueId;
    position = other.position;
    movable = other.movable;
    tileType = other.tileType;
    objectId = other.objectId;
    bounds = other.bounds;
    for (int i = 0; i < MAX_PLAYERS; ++i)
        players[i] = other.players[i];
}

void MAP_FIELD::RotateCW(int n) {
    // Four turns change nothing, so n is reduced to 0..3: 5 turns once. Zero or a negative n
    // leaves the walls alone.
    for (int i = 0; i < (n & 3) && n > 0; ++i)
        bounds = RotateBoundsCW(bounds);
}

void MAP_FIELD::RotateCCW(int n) {
    for (int i = 0; i < (n & 3) && n > 0; ++i)
        bounds = RotateBoundsCCW(bounds);
}

bool MAP_FIELD::SetObject(int id) {
    if (id >= GOAL_OBJECT_COUNT) return false;
    // A fixed or home object stays for good; even -1 cannot clear it. A mobile one may be replaced
    // or removed.
    if (objectId >= 0 && objectId < GOAL_OBJECT_COUNT && !kGoalObjectReference[objectId].IsMobile())
        return false;
    objectId = id < 0 ? -1 : id;
    return true;
}

void MAP_FIELD::SetPlayerPresent(int index, bool present) {
    if (index < 0 || index >= MAX_PLAYERS) return;
    players[index] = present ? 1 : 0;
}

bool MAP_FIELD::IsPlayerPresent(int index) const {
    if (index < 0 || index >= MAX_PLAYERS) return false;
    return players[index] != 0;
}

bool operator==(const MAP_FIELD& a, const MAP_FIELD& b) {
    if (a.reserved != b.reserved || a.uniqueId != b.uniqueId || a.position != b.position ||
        a.movable != b.movable || a.bounds != b.bounds || a.tileType != b.tileType ||
        a.objectId != b.objectId)
        return false;
    for (int i = 0; i < MAX_PLAYERS; ++i)
        if (a.players[i] != b.players[i]) return false;
    return true;
}

bool operator==(const GOAL_OBJECT& a, const GOAL_OBJECT& b) {
    // Compares the whole mobile value, although IsMobile looks at its low byte alone.
    return a.id == b.id && a.mobile == b.mobile && a.position == b.position && a.points == b.points;
}

int GoalObjectPoints(int objectId) {
    if (objectId < 0 || objectId >= GOAL_OBJECT_COUNT) return 0;
    return kGoalObjectReference[objectId].points;
}

void ResetGoalObjects(GOAL_OBJECT table[GOAL_OBJECT_COUNT]) {
    for (int i = 0; i < GOAL_OBJECT_COUNT; ++i)
        table[i] = kGoalObjectReference[i];
}

int16_t GoalObjectSprite(int objectId) {
    if (objectId < 0 || objectId >= GOAL_OBJECT_COUNT) return -1;
    return kObjectSprites[objectId];
}

int FigureStartField(int figureId) {
    if (figureId < 0 || figureId > 3) return -1;
    // Figure 2, for example, reads row 26 and starts on field 70.
    return kGoalObjectReference[FIRST_HOME_OBJECT + figureId].position;
}

int FigureHomeObject(int figureId) {
    if (figureId < 0 || figureId > 3) return -1;
    return FIRST_HOME_OBJECT + figureId;
}
