// Path tiles: the tile record, wall flags and their rotation, the tile shapes and distributions,
// the sixteen fixed tiles and the table of the 28 goal objects.
#pragma once

#include <cstdint>

// Wall flags of a tile; the same values name directions everywhere.
enum : int {
    BOUND_N = 1,
    BOUND_E = 2,
    BOUND_S = 4,
    BOUND_W = 8,
    BOUND_ALL = 15,
};

// Tile shapes. `TILE_OPEN` only exists as a blank record that a loaded board overwrites.
enum : int {
    TILE_CORNER = 0,
    TILE_STRAIGHT = 1,
    TILE_JUNCTION = 2,
    TILE_OPEN = 3,
    TILE_TYPE_COUNT = 4,
};

constexpr int BOARD_WIDTH = 9;
constexpr int BOARD_HEIGHT = 9;
constexpr int BOARD_FIELDS = BOARD_WIDTH * BOARD_HEIGHT;
constexpr int MAX_PLAYERS = 4;
constexpr int GOAL_OBJECT_COUNT = 28;
constexpr int FIRST_MOBILE_OBJECT = 12;
constexpr int LAST_MOBILE_OBJECT = 23;
constexpr int FIRST_HOME_OBJECT = 24;
constexpr int MOVABLE_TILE_COUNT = 34;
constexpr int FIXED_TILE_COUNT = 16;

// The tile data block `CORVTILE`: tile counts of distribution 0 (corners, straights, junctions),
// of distribution 1, then the rotation-0 walls of the types 0 to 3.
extern const int kCorvTile[10];

// Rotation-0 walls of a tile type (0 for a type outside 0..3).
int TileTypeBounds(int tileType);
// Movable tiles of a type dealt by a distribution (0 or 1); 0 for anything else.
int DistributionCount(int distribution, int tileType);

// One clockwise / counter-clockwise quarter turn of a wall set (only the low four bits take part).
int RotateBoundsCW(int bounds);
int RotateBoundsCCW(int bounds);
// The tile graphic (0..10) that draws a wall pattern, -1 for three or four walls.
int BoundsToGraphic(int bounds);

struct FIXED_TILE {
    int field;
    int tileType;
    int rotations;
};
// The sixteen fixed tiles in dealing order (their unique ids are 0..15 in this order).
extern const FIXED_TILE kFixedTiles[FIXED_TILE_COUNT];

// True for the fields whose row and column are both odd inside the playing area.
bool IsFixedField(int field);

// One tile. Plain value type: copying a record copies the tile.
struct MAP_FIELD {
    uint8_t reserved = 0;
    int32_t uniqueId = -1;
    int32_t position = -1;
    uint8_t movable = 0;
    int32_t bounds = 0;
    int32_t tileType = TILE_OPEN;
    int32_t objectId = -1;
    uint8_t players[MAX_PLAYERS] = {0, 0, 0, 0};

    // Sets every field: no object, no players, the type's walls turned clockwise `rotations` times.
    void Create(int uniqueId, int tileType, int position, bool movable, int rotations);
    // Copies the tile (everything but `reserved`, which stays 0).
    void CopyFrom(const MAP_FIELD& other);

    int GetPosition() const { return position; }
    void SetPosition(int field) { position = field; }
    int GetBounds() const { return bounds; }
    void SetBounds(int b) { bounds = b; }
    void AddBounds(int b) { bounds |= b; }
    void ToggleBounds(int b) { bounds ^= b; }
    bool IsMovable() const { return movable != 0; }
    int GetObject() const { return objectId; }

    void RotateCW(int n);
    void RotateCCW(int n);

    // Refused for an id of 28 or more and while the tile holds a fixed object; -1 clears.
    bool SetObject(int objectId);

    void SetPlayerPresent(int index, bool present);
    bool IsPlayerPresent(int index) const;
};

bool operator==(const MAP_FIELD& a, const MAP_FIELD& b);

struct GOAL_OBJECT {
    int32_t id;
    int32_t mobile; // only the low byte counts
    int32_t position;
    int32_t points;

    bool IsMobile() const { return (mobile & 0xFF) != 0; }
};

bool operator==(const GOAL_OBJECT& a, const GOAL_OBJECT& b);

// The reference table (`CORVTYPES`); it never changes.
extern const GOAL_OBJECT kGoalObjectReference[GOAL_OBJECT_COUNT];

// Points of an object id from the reference table, 0 outside 0..27.
int GoalObjectPoints(int objectId);
// Copies the reference positions into a working table (ids, flags and points as well).
void ResetGoalObjects(GOAL_OBJECT table[GOAL_OBJECT_COUNT]);
// Sprite that shows an object on the board; -1 outside 0..27.
int16_t GoalObjectSprite(int objectId);

// Start field of a figure (the home field of its home object); -1 outside 0..3.
int FigureStartField(int figureId);
// The home object of a figure: 24 + figure id; -1 outside 0..3.
int FigureHomeObject(int figureId);
