/*
 * Holds the state of a board game: a grid of tiles, twelve slots on the border where a spare tile
 * is pushed in, and the players, goal objects and turn data on top. The grid is an array of
 * pointers into a tile pool of the same block, so moving a tile means moving a pointer. A figure's
 * or object's place is stored twice, in its own record and on the tile under it, and the methods
 * that move things update both sides. Reset must have produced the storage before tiles can be
 * created; copying, shifting and the path graph export all build on that grid.
 */
#include "Board/Basemap.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Base/BlMem.h"
#include "Base/LogSys.h"

namespace {

// Slot numbers run clockwise around a grid 9 fields wide: 2, 4, 6 on the top row, 26, 44, 62 down
// the right side, 78, 76, 74 along the bottom from right to left, 54, 36, 18 up the left side.
// Field 26, for example, is row 2, column 8.
const int kSlotField[INSERT_SLOT_COUNT] = {2, 4, 6, 26, 44, 62, 78, 76, 74, 54, 36, 18};
// The field at the other end of the same row or column, by slot: slot 0 is field 2 (row 0, column
// 2) and faces field 74 (row 8, column 2). Each entry is itself a slot's field, which lets
// ShiftMap turn the exit field back into a slot number.
const int kSlotOpposite[INSERT_SLOT_COUNT] = {74, 76, 78, 18, 36, 54, 6, 4, 2, 62, 44, 26};

constexpr int kMaxSide = 255;

// Clamps a sum made in 64 bits to the 32-bit range, so that scores stop at the limit instead of
// overflowing.
int32_t Saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace

// The range check also serves callers that pass -1 for "no slot": they get field -1, which the
// grid checks then reject.
int InsertSlotField(int slot) {
    return (slot >= 0 && slot < INSERT_SLOT_COUNT) ? kSlotField[slot] : -1;
}

int InsertSlotOppositeField(int slot) {
    return (slot >= 0 && slot < INSERT_SLOT_COUNT) ? kSlotOpposite[slot] : -1;
}

// Reverse lookup in kSlotField; -1 for a field that is no slot, such as a corner or an inner
// field.
int InsertSlotOfField(int field) {
    for (int s = 0; s < INSERT_SLOT_COUNT; ++s)
        if (kSlotField[s] == field) return s;
    return -1;
}

// Counterpart of BuildGraphInput, whose array comes from CORV_GETMEM and so must go back through
// CORV_FREEMEM.
void FreeGraphInput(GRAPH_CELL* cells) {
    if (cells) CORV_FREEMEM(cells);
}

// Names are compared as strings, so bytes behind the terminator do not matter. The goals are
// compared over the whole list, including entries already collected.
bool operator==(const PLAYER& a, const PLAYER& b) {
    if (a.id != b.id || std::strncmp(a.name, b.name, PLAYER_NAME_SIZE) != 0 || a.position != b.position ||
        a.goalsLeft != b.goalsLeft || a.points != b.points || a.isAI != b.isAI || a.aiLevel != b.aiLevel ||
        a.magicWandUsed != b.magicWandUsed)
        return false;
    for (int g = 0; g < MAX_GOALS; ++g)
        if (a.goals[g] != b.goals[g]) return false;
    return true;
}

// Both path arrays are compared in full, so entries beyond pathCount or movedCount also make two
// records differ.
bool operator==(const PLAYER_MOVING_DATA& a, const PLAYER_MOVING_DATA& b) {
    return a.movingState == b.movingState && std::memcmp(a.path, b.path, sizeof a.path) == 0 &&
           a.pathCount == b.pathCount && a.step == b.step && a.reachedGoal == b.reachedGoal &&
           a.reserved == b.reserved && std::memcmp(a.moved_path, b.moved_path, sizeof a.moved_path) == 0 &&
           a.movedCount == b.movedCount && a.turnTime == b.turnTime;
}

bool operator==(const TURN_STATE& a, const TURN_STATE& b) {
    return a.state == b.state && a.timer == b.timer && a.aiStep == b.aiStep &&
           a.aiStackField == b.aiStackField && a.aiRotations == b.aiRotations &&
           a.rotationsDone == b.rotationsDone && a.slotDirection == b.slotDirection &&
           a.distribution == b.distribution && a.runtimeRef == b.runtimeRef &&
           a.roundCounter == b.roundCounter && a.riddle == b.riddle && a.timeLimit == b.timeLimit &&
           a.closeUp == b.closeUp && a.zoomCounter == b.zoomCounter && a.turnOver == b.turnOver &&
           a.betweenTurns == b.betweenTurns &&
           std::memcmp(a.finishOrder, b.finishOrder, sizeof a.finishOrder) == 0;
}

bool operator==(const AI_MOVE& a, const AI_MOVE& b) {
    return a.reachesGoal == b.reachesGoal && a.usesWand == b.usesWand && a.wandDirection == b.wandDirection &&
           a.wandField == b.wandField && a.lostPath == b.lostPath;
}

bool operator==(const GAME_OPTIONS& a, const GAME_OPTIONS& b) {
    return a.aiToHighscore == b.aiToHighscore && a.showAiGoals == b.showAiGoals &&
           std::memcmp(a.itsMagic, b.itsMagic, sizeof a.itsMagic) == 0;
}

// ---- construction and storage ----------------------------------------------------------------

BASEMAP::BASEMAP(int w, int h) {
    // A size outside 1 .. 255 is not taken over; width and height then keep their initial member
    // values.
    if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide) {
        width = w;
        height = h;
    }
    Reset();
}

BASEMAP::BASEMAP(const BASEMAP& other) {
    CopyFrom(other);
}

BASEMAP::~BASEMAP() {
    ReleaseStorage();
}

// Makes one block for three arrays: n field pointers, n tiles, n in-use bytes. A 9x9 board gets 81
// of each. The bytes come last because they need no alignment. On failure the members are left
// untouched and false is returned.
bool BASEMAP::AllocateStorage(int w, int h) {
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    const size_t bytes = n * sizeof(MAP_FIELD*) + n * sizeof(MAP_FIELD) + n;
    void* block = CORV_GETMEM(static_cast<uint32_t>(bytes));
    if (!block) {
        LogError("BASEMAP::AllocateStorage: no memory for %dx%d fields.", w, h);
        return false;
    }
    _storage = block;
    _map_fields = static_cast<MAP_FIELD**>(block);
    _pool = reinterpret_cast<MAP_FIELD*>(static_cast<char*>(block) + n * sizeof(MAP_FIELD*));
    _poolUsed = reinterpret_cast<uint8_t*>(_pool + n);
    for (size_t i = 0; i < n; ++i) {
        _map_fields[i] = nullptr;
        // The block is raw memory, so each tile has to be constructed in place before it can be
        // assigned to.
        new (&_pool[i]) MAP_FIELD();
        _poolUsed[i] = 0;
    }
    return true;
}

// One free returns all three arrays, so every pointer into the block is cleared with it, stackTile
// included. The size stays, which lets a later Reset allocate again.
void BASEMAP::ReleaseStorage() {
    if (_storage) CORV_FREEMEM(_storage);
    _storage = nullptr;
    _map_fields = nullptr;
    _pool = nullptr;
    _poolUsed = nullptr;
    stackTile = nullptr;
    initialized = false;
}

// Takes the first unused pool entry. There are as many entries as fields, and the entry is set
// back to a default tile because FreeTile leaves the old contents in place. Null when all are in
// use.
MAP_FIELD* BASEMAP::AllocTile() {
    const int n = width * height;
    for (int i = 0; i < n; ++i) {
        if (!_poolUsed[i]) {
            _poolUsed[i] = 1;
            _pool[i] = MAP_FIELD();
            return &_pool[i];
        }
    }
    return nullptr;
}

void BASEMAP::FreeTile(MAP_FIELD* tile) {
    if (!tile) return;
    // The distance from the start of the pool is the tile's index, and the same index addresses
    // its in-use byte.
    const ptrdiff_t i = tile - _pool;
    if (i >= 0 && i < width * height) _poolUsed[i] = 0;
}

// Gives seat i its defaults: name "PLAYER 1" for index 0, its start field, an empty goal list (-1
// entries) and no movement. Only the record is written; no tile is marked as carrying the figure.
void BASEMAP::ResetPlayerRecord(int i) {
    PLAYER& p = players[i];
    p.id = i;
    std::memset(p.name, 0, sizeof p.name);
    std::snprintf(p.name, sizeof p.name, "PLAYER %d", i + 1);
    p.position = FigureStartField(i);
    for (int32_t& g : p.goals)
        g = -1;
    p.goalsLeft = 0;
    p.points = 0;
    p.isAI = 0;
    p.aiLevel = AI_LEVEL_NONE;
    p.magicWandUsed = 0;
    std::memset(&movingData[i], 0, sizeof movingData[i]);
}

// Returns the board to an empty state without giving up its storage. The grid holds no tiles
// afterwards, so stackTile is null although stackSlot is 0; CreateTile and SetStackSlot, or
// CopyFrom, fill it again.
void BASEMAP::Reset() {
    for (int i = 0; i < MAX_PLAYERS; ++i)
        ResetPlayerRecord(i);
    playerCount = 0;
    currentPlayer = 0;
    firstPlayer = 0;
    stackSlot = 0;
    blockedSlot = -1;
    stackTile = nullptr;
    // Storage is made on the first call and reused later. If it cannot be had, initialized stays
    // false and the grid methods refuse to work, while the player, goal and turn data below are
    // still set up.
    if (width * height > 1) {
        if (!_storage && !AllocateStorage(width, height)) {
            initialized = false;
        } else {
            const int n = width * height;
            for (int f = 0; f < n; ++f)
                _map_fields[f] = nullptr;
            std::memset(_poolUsed, 0, static_cast<size_t>(n));
            initialized = true;
        }
    }
    ResetGoalObjects(goalObjects);
    std::memset(&turn, 0, sizeof turn);
    turn.aiStackField = -1;
    turn.distribution = 1;
    for (int32_t& f : turn.finishOrder)
        f = -1;
    std::memset(&aiMove, 0, sizeof aiMove);
    aiMove.wandField = -1;
    std::memset(&options, 0, sizeof options);
}

// Copies the grid, slots, players and goal objects. The turn state, AI move, options and movement
// records are not taken over: they keep what Reset gives them. False means that the source has a
// grid but no memory was found for this one; the board is then reset and has the new size.
bool BASEMAP::CopyFrom(const BASEMAP& other) {
    // Without this test the Reset below would wipe the source before it is read.
    if (&other == this) return true;
    // Storage of the right size is kept and reused; otherwise it is dropped here, and Reset
    // allocates it for the new width and height.
    if (width != other.width || height != other.height || !_storage) {
        ReleaseStorage();
        width = other.width;
        height = other.height;
    }
    Reset();
    if (other.initialized && !initialized) return false;
    stackSlot = other.stackSlot;
    blockedSlot = other.blockedSlot;
    playerCount = other.playerCount;
    currentPlayer = other.currentPlayer;
    firstPlayer = other.firstPlayer;
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        PLAYER& p = players[i];
        const PLAYER& o = other.players[i];
        p.id = o.id;
        std::memcpy(p.name, o.name, sizeof p.name);
        p.points = o.points;
        p.position = o.position;
        p.isAI = o.isAI;
        p.aiLevel = o.aiLevel;
        p.goalsLeft = o.goalsLeft;
        p.magicWandUsed = o.magicWandUsed;
        std::memcpy(p.goals, o.goals, sizeof p.goals);
    }
    if (initialized && other.initialized) {
        const int n = width * height;
        for (int f = 0; f < n; ++f) {
            const MAP_FIELD* src = other._map_fields[f];
            if (!src) continue;
            // Pointers of the other board are translated by pool index: a tile at entry 7 there
            // goes to entry 7 here. Marking the entry as used keeps AllocTile from handing it out
            // again.
            MAP_FIELD* t = &_pool[src - other._pool];
            _poolUsed[src - other._pool] = 1;
            t->CopyFrom(*src);
            _map_fields[f] = t;
        }
        // The source's stackTile points into the source's pool, so the tile is looked up anew by
        // its slot.
        stackTile = GetMapField(InsertSlotField(stackSlot));
    }
    std::memcpy(goalObjects, other.goalObjects, sizeof goalObjects);
    return true;
}

// ---- editing ---------------------------------------------------------------------------------

MAP_FIELD* BASEMAP::CreateTile(int field) {
    // A field that already has a tile is refused, since overwriting its pointer would leave the
    // old tile marked as used with nothing referring to it.
    if (!initialized || !IsInsideGrid(field) || _map_fields[field]) return nullptr;
    MAP_FIELD* t = AllocTile();
    if (!t) return nullptr;
    t->Create(-1, TILE_OPEN, field, false, 0);
    _map_fields[field] = t;
    return t;
}

bool BASEMAP::DeleteTile(int field) {
    if (!initialized || !IsInsideGrid(field) || !_map_fields[field]) return false;
    MAP_FIELD* t = _map_fields[field];
    // Cleared before the pool entry is released, so that stackTile cannot refer to an entry that
    // AllocTile may give to another field.
    if (t == stackTile) stackTile = nullptr;
    _map_fields[field] = nullptr;
    FreeTile(t);
    return true;
}

// Selects a slot and takes whatever tile lies on its field, possibly none; no tile is moved,
// unlike in SetStackField. -1 means no slot and no stack tile.
bool BASEMAP::SetStackSlot(int slot) {
    if (slot < -1 || slot >= INSERT_SLOT_COUNT) return false;
    stackSlot = slot;
    stackTile = slot < 0 ? nullptr : GetMapField(InsertSlotField(slot));
    return true;
}

bool BASEMAP::SetBlockedSlot(int slot) {
    if (slot < -1 || slot >= INSERT_SLOT_COUNT) return false;
    blockedSlot = slot;
    return true;
}

// Accepts 0 .. MAX_PLAYERS. A current or first player beyond the new count falls back to index 0.
bool BASEMAP::SetActivePlayerCount(int n) {
    if (n < 0 || n > MAX_PLAYERS) return false;
    playerCount = n;
    if (currentPlayer >= n) currentPlayer = 0;
    if (firstPlayer >= n) firstPlayer = 0;
    return true;
}

bool BASEMAP::SetCurrentPlayer(int i) {
    // While playerCount is 0, only the array bound applies, so the index can be set before the
    // count.
    if (i < 0 || i >= MAX_PLAYERS || (playerCount > 0 && i >= playerCount)) return false;
    currentPlayer = i;
    return true;
}

bool BASEMAP::SetFirstPlayer(int i) {
    if (i < 0 || i >= MAX_PLAYERS || (playerCount > 0 && i >= playerCount)) return false;
    firstPlayer = i;
    return true;
}

// Closes gaps left by records with a negative id and keeps the order. With seats 0 and 2 taken and
// 1 empty, record 2 moves to index 1, still with its own id. The write index never passes the read
// index, so no record is overwritten before it has been read.
void BASEMAP::CompactPlayers() {
    int next = 0;
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        if (players[i].id < 0) continue;
        if (i != next) {
            players[next] = players[i];
            movingData[next] = movingData[i];
        }
        ++next;
    }
    // The seats left over get default records, then id and position -1, which mark them as empty.
    for (int i = next; i < MAX_PLAYERS; ++i) {
        ResetPlayerRecord(i);
        players[i].id = -1;
        players[i].position = -1;
    }
}

// ---- slots, stack tile and shifting ----------------------------------------------------------

int BASEMAP::GetDistribution() const {
    return turn.distribution;
}

void BASEMAP::SetDistribution(int d) {
    if (d == 0 || d == 1) turn.distribution = d;
}

int BASEMAP::GetStackSlot() const {
    return stackSlot;
}

// Wraps from 11 to 0; the "no slot" value -1 also leads to 0.
int BASEMAP::NextInsertSlot(int slot) const {
    return slot >= INSERT_SLOT_COUNT - 1 ? 0 : slot + 1;
}

// Wraps from 0 to 11, and -1 leads to 11 as well.
int BASEMAP::PrevInsertSlot(int slot) const {
    return slot <= 0 ? INSERT_SLOT_COUNT - 1 : slot - 1;
}

int BASEMAP::GetStackField() const {
    return InsertSlotField(stackSlot);
}

int BASEMAP::GetBlockedField() const {
    return InsertSlotField(blockedSlot);
}

int BASEMAP::GetStackTileId() const {
    return stackTile ? stackTile->uniqueId : -1;
}

MAP_FIELD* BASEMAP::GetStackTile() const {
    return stackTile;
}

// Carries the stack tile along the border to the slot of the given field. The tile object stays
// the same, so stackTile remains valid; only its position and the two grid pointers change. Fields
// that are no slot are refused.
bool BASEMAP::SetStackField(int field) {
    if (!initialized || stackSlot < 0 || stackSlot >= INSERT_SLOT_COUNT) return false;
    const int slot = InsertSlotOfField(field);
    if (slot < 0 || !IsInsideGrid(field)) return false;
    const int old = InsertSlotField(stackSlot);
    MAP_FIELD* tile = stackTile;
    // Must come before the test for an occupied field, because the current slot's field is
    // occupied by the stack tile itself.
    if (slot == stackSlot) return true;
    if (_map_fields[field]) return false; // another tile is in the way (never in play)
    if (IsInsideGrid(old) && _map_fields[old] == tile) _map_fields[old] = nullptr;
    stackSlot = slot;
    if (tile) {
        tile->position = field;
        _map_fields[field] = tile;
    }
    return true;
}

// A negative id stands for the stack tile; other ids are searched for on the grid. Tiles that are
// not movable are refused.
bool BASEMAP::RotateTile(bool clockwise, int uniqueId) {
    MAP_FIELD* tile = uniqueId < 0 ? stackTile : GetMapFieldById(uniqueId);
    if (!tile || !tile->IsMovable()) return false;
    if (clockwise)
        tile->RotateCW(1);
    else
        tile->RotateCCW(1);
    return true;
}

// Pushes the stack tile in at its slot and moves the line one field towards the opposite side,
// whose end field must be empty. The tile arriving there becomes the new stack tile. From slot 0
// on a board 9 wide, s is 2 and o is 74: the tiles on 65, 56 .. 2 go to 74, 65 .. 11, and the
// stack slot becomes 8. With checkBlocked set, a push from blockedSlot is refused.
bool BASEMAP::ShiftMap(bool checkBlocked) {
    if (!initialized || stackSlot < 0 || stackSlot >= INSERT_SLOT_COUNT) return false;
    if (checkBlocked && stackSlot == blockedSlot) return false;
    const int s = InsertSlotField(stackSlot);
    const int o = InsertSlotOppositeField(stackSlot);
    if (!IsInsideGrid(s) || !IsInsideGrid(o)) return false;
    const int sr = s / width, sc = s % width;
    const int orow = o / width, oc = o % width;
    int step; // from o towards s
    // Fields in the same column are a full row width apart, fields in the same row are 1 apart;
    // the sign leads from o to s. For s = 2 and o = 74 the step is -9.
    if (sc == oc)
        step = (orow <= sr ? 1 : -1) * width;
    else if (sr == orow)
        step = oc <= sc ? 1 : -1;
    else
        return false;

    // The loop starts at the empty end and pulls each tile into the gap before it, so no tile is
    // overwritten and the gap ends up at s.
    for (int d = o; d != s; d += step) {
        const int src = d + step;
        MAP_FIELD* t = _map_fields[src];
        if (_map_fields[d] || !t) return false; // a partly shifted line stays as it is
        t->position = d;
        // Goal objects and figures ride along with their tile, so their own position records have
        // to follow.
        if (t->objectId >= 0 && t->objectId < GOAL_OBJECT_COUNT) goalObjects[t->objectId].position = d;
        for (int i = 0; i < MAX_PLAYERS; ++i)
            if (t->players[i]) players[i].position = d;
        _map_fields[d] = t;
        _map_fields[src] = nullptr;
    }

    // The first field inside the border next to s, where the former stack tile now lies: 2 + 9 =
    // 11 for slot 0.
    const int f1 = s + (o > s ? 1 : -1) * (sc == oc ? width : 1);
    MAP_FIELD* out = _map_fields[o];
    if (!_map_fields[s] && out) {
        stackTile = out;
        stackSlot = InsertSlotOfField(o);
    }
    MAP_FIELD* in = _map_fields[f1];
    // Whatever stood on the tile pushed out re-enters at the other end, on the tile just pushed
    // in. The loop above had set those positions to o, so they are set again to f1.
    if (out && in && out != in) {
        const int obj = out->objectId;
        // The object leaves the old tile only if the new one accepts it.
        if (obj >= 0 && in->SetObject(obj)) {
            out->objectId = -1;
            if (obj < GOAL_OBJECT_COUNT) goalObjects[obj].position = f1;
        }
        for (int i = 0; i < playerCount && i < MAX_PLAYERS; ++i) {
            if (!out->players[i]) continue;
            out->players[i] = 0;
            in->players[i] = 1;
            players[i].position = f1;
        }
    }
    // stackSlot is by now the exit side, so the next checked push cannot simply reverse this one.
    // After a push from slot 0, slot 8 is blocked.
    blockedSlot = stackSlot;
    return true;
}

// ---- tiles -----------------------------------------------------------------------------------

int BASEMAP::GetInnerWidth() const {
    return width > 2 ? width - 2 : 0;
}

int BASEMAP::GetInnerHeight() const {
    return height > 2 ? height - 2 : 0;
}

// The checked way to a tile: null when the grid is missing, the field is outside it, or the field
// is empty.
MAP_FIELD* BASEMAP::GetMapField(int field) const {
    if (!initialized || !IsInsideGrid(field)) return nullptr;
    return _map_fields[field];
}

MAP_FIELD* BASEMAP::GetMapFieldById(int uniqueId) const {
    const int f = FindFieldOfId(uniqueId);
    return f < 0 ? nullptr : _map_fields[f];
}

int BASEMAP::GetUniqueId(int field) const {
    const MAP_FIELD* t = GetMapField(field);
    return t ? t->uniqueId : -1;
}

// Searches the grid field by field. Negative ids are rejected first, because -1 is used for "no
// tile" and must not match a tile whose id is still -1.
int BASEMAP::FindFieldOfId(int uniqueId) const {
    if (!initialized || uniqueId < 0) return -1;
    const int n = width * height;
    for (int f = 0; f < n; ++f)
        if (_map_fields[f] && _map_fields[f]->uniqueId == uniqueId) return f;
    return -1;
}

bool BASEMAP::IsNeighbourField(int a, int b) const {
    const int d = a - b;
    return d == 1 || d == -1 || d == width || d == -width;
}

// ---- magic wand ------------------------------------------------------------------------------

bool BASEMAP::UseMagicWand(int player, int field, int direction) {
    if (direction <= 0) {
        LogError("BASEMAP::UseMagicWand, invalid direction");
        return false;
    }
    if (!IsInsideGrid(field)) {
        LogError("BASEMAP::UseMagicWand, tile index out of range");
        return false;
    }
    MAP_FIELD* t = GetMapField(field);
    // direction is a mask of BOUND_ bits, and all of its walls must be present. That makes the
    // toggle below a pure removal; a missing wall would otherwise be put up.
    if (!t || direction > BOUND_ALL || (t->bounds & direction) != direction) {
        LogError("BASEMAP::UseMagicWand, call to GetBounds() failed!");
        return false;
    }
    t->ToggleBounds(direction);
    if (ValidPlayer(player)) players[player].magicWandUsed = 1;
    return true;
}

// Reverses UseMagicWand when given the same player, field and direction: the walls must be gone,
// are put back, and the player has the wand again.
bool BASEMAP::UndoMagicWand(int player, int field, int direction) {
    MAP_FIELD* t = GetMapField(field);
    if (!t || direction <= 0 || direction > BOUND_ALL || (t->bounds & direction) != 0) return false;
    t->AddBounds(direction);
    if (ValidPlayer(player)) players[player].magicWandUsed = 0;
    return true;
}

// Finds the one wall that separates player i from a current goal on a directly adjacent field.
// direction is 0 whenever the result is false, as it is for a player who has used the wand or has
// finished.
bool BASEMAP::FindMagicWandDirection(int i, int& direction) const {
    direction = 0;
    if (!ActivePlayer(i) || players[i].magicWandUsed || HasFinished(i)) return false;
    const int p = players[i].position;
    const int g = GetCurrentGoalField(i);
    const MAP_FIELD* own = GetMapField(p);
    const MAP_FIELD* goal = GetMapField(g);
    if (!own || !goal) return false;
    int dir = 0, facing = 0; // side of the player's tile towards the goal, and the goal's side back
    // The row test keeps a step over the edge from counting as adjacent: on a board 9 wide, fields
    // 44 and 45 differ by 1 but lie in rows 4 and 5.
    if (g == p + 1 && g / width == p / width) {
        dir = BOUND_E;
        facing = BOUND_W;
    } else if (g == p + width) {
        dir = BOUND_S;
        facing = BOUND_N;
    } else if (g == p - 1 && g / width == p / width) {
        dir = BOUND_W;
        facing = BOUND_E;
    } else if (g == p - width) {
        dir = BOUND_N;
        facing = BOUND_S;
    } else {
        return false;
    }
    // The goal must be open towards the player, and the wall to remove must be there.
    if ((goal->bounds & facing) || !(own->bounds & dir)) return false;
    direction = dir;
    return true;
}

// ---- goal objects ----------------------------------------------------------------------------

const GOAL_OBJECT* BASEMAP::GoalObject(int objectId) const {
    if (objectId < 0 || objectId >= GOAL_OBJECT_COUNT) return nullptr;
    return &goalObjects[objectId];
}

int BASEMAP::GetObjectPoints(int objectId) const {
    const GOAL_OBJECT* g = GoalObject(objectId);
    return g ? g->points : 0;
}

// Moves a mobile object to a tile that carries none. Both the old and the new field must have a
// tile; otherwise nothing changes.
bool BASEMAP::MoveObject(int objectId, int field) {
    if (objectId < FIRST_MOBILE_OBJECT || objectId > LAST_MOBILE_OBJECT) return false;
    GOAL_OBJECT& obj = goalObjects[objectId];
    if (!obj.IsMobile()) return false;
    MAP_FIELD* to = GetMapField(field);
    MAP_FIELD* from = GetMapField(obj.position);
    if (!to || to->objectId >= 0 || !from) return false;
    if (from->objectId == objectId) from->objectId = -1;
    obj.position = field;
    to->objectId = objectId;
    return true;
}

// ---- players ---------------------------------------------------------------------------------

void BASEMAP::SetPlayerCount(int n) {
    if (n == 2 || n == 3) playerCount = n;
}

int BASEMAP::GetCurrentPlayer() const {
    return currentPlayer;
}

int BASEMAP::GetCurrentPlayerId() const {
    return GetPlayerId(currentPlayer);
}

int BASEMAP::GetPlayerId(int i) const {
    return ValidPlayer(i) ? players[i].id : -1;
}

int BASEMAP::GetPlayerCount() const {
    return playerCount;
}

// Counts players with goals left. level matters only together with onlyAI, and AI_LEVEL_NONE then
// stands for all levels.
int BASEMAP::CountActivePlayers(bool onlyAI, int level) const {
    int n = 0;
    for (int i = 0; i < playerCount && i < MAX_PLAYERS; ++i) {
        if (HasFinished(i)) continue;
        if (onlyAI && (!players[i].isAI || (level != AI_LEVEL_NONE && players[i].aiLevel != level))) continue;
        ++n;
    }
    return n;
}

int BASEMAP::CountAIPlayers() const {
    int n = 0;
    for (int i = 0; i < playerCount && i < MAX_PLAYERS; ++i)
        if (players[i].isAI) ++n;
    return n;
}

int BASEMAP::GetPlayerField(int i) const {
    return ValidPlayer(i) ? players[i].position : -1;
}

bool BASEMAP::MovePlayer(int i, int field) {
    if (!ActivePlayer(i) || !IsInsideGrid(field)) return false;
    MAP_FIELD* from = GetMapField(players[i].position);
    MAP_FIELD* to = GetMapField(field);
    if (!from || !to) return false;
    // The old mark is cleared before the new one is set, so that a move to the figure's own field
    // leaves it marked.
    from->players[i] = 0;
    players[i].position = field;
    to->players[i] = 1;
    return true;
}

int BASEMAP::GetGoalsLeft(int i) const {
    return ValidPlayer(i) ? players[i].goalsLeft : -1;
}

// The goal list is used up from its end: with goalsLeft 5 the current goal is goals[4], then
// goals[3]. Collected entries stay in the list, which is what allows UncollectGoal to step back.
int BASEMAP::GetCurrentGoal(int i) const {
    if (!ValidPlayer(i)) return -1;
    const int left = players[i].goalsLeft;
    if (left < 1 || left > MAX_GOALS) return -1;
    const int g = players[i].goals[left - 1];
    return (g >= 0 && g < GOAL_OBJECT_COUNT) ? g : -1;
}

int BASEMAP::GetCurrentGoalField(int i) const {
    const GOAL_OBJECT* g = GoalObject(GetCurrentGoal(i));
    return g ? g->position : -1;
}

int BASEMAP::SetGoalsLeft(int i, int n) {
    if (!ValidPlayer(i) || playerCount <= 0) return -1;
    // The goal objects are shared out evenly, so the limit depends on the player count; the test
    // above rules out a division by zero.
    int limit = GOAL_OBJECT_COUNT / playerCount;
    if (limit > MAX_GOALS) limit = MAX_GOALS; // the goal list holds 13 entries
    if (n < 0 || n > limit) return -1;
    players[i].goalsLeft = n;
    return n;
}

int BASEMAP::GetPoints(int i) const {
    return ValidPlayer(i) ? players[i].points : 0;
}

void BASEMAP::AddPoints(int i, int delta) {
    if (!ValidPlayer(i)) return;
    // Added in 64 bits so that the sum cannot overflow. A negative total becomes 0: 30 points and
    // a delta of -50 give 0.
    const int64_t sum = static_cast<int64_t>(players[i].points) + delta;
    players[i].points = sum > 0 ? Saturate(sum) : 0;
}

// Credits the current goal and moves on to the next. The last goal brings 100 extra if the wand
// was never used: 50 points, one goal worth 20 left and an unused wand give 170.
void BASEMAP::CollectGoal(int i) {
    if (!ValidPlayer(i)) return;
    PLAYER& p = players[i];
    if (p.goalsLeft < 1 || p.goalsLeft > MAX_GOALS) return;
    const int bonus = (p.goalsLeft == 1 && !p.magicWandUsed) ? 100 : 0;
    p.points = Saturate(static_cast<int64_t>(p.points) + GetObjectPoints(GetCurrentGoal(i)) + bonus);
    // Has to follow the scoring, because both the bonus and GetCurrentGoal depend on the old
    // goalsLeft.
    --p.goalsLeft;
}

void BASEMAP::UncollectGoal(int i) {
    if (!ValidPlayer(i)) return;
    PLAYER& p = players[i];
    if (p.goalsLeft < 0 || p.goalsLeft >= MAX_GOALS) return;
    // Raised first, so that the bonus test and GetCurrentGoal see the same values as in
    // CollectGoal: 170 - 20 - 100 gives 50 again. This holds only if magicWandUsed is the same as
    // it was when the goal was collected.
    ++p.goalsLeft;
    const int bonus = (p.goalsLeft == 1 && !p.magicWandUsed) ? 100 : 0;
    p.points = Saturate(static_cast<int64_t>(p.points) - GetObjectPoints(GetCurrentGoal(i)) - bonus);
}

void BASEMAP::SetAILevel(int i, int level) {
    if (ValidPlayer(i) && level >= 0 && level <= AI_LEVEL_NONE) players[i].aiLevel = level;
}

int BASEMAP::GetAILevel(int i) const {
    // The stored level counts only while the player is an AI; a human or an invalid index gives 4.
    if (!ValidPlayer(i) || !players[i].isAI) return 4;
    return players[i].aiLevel;
}

bool BASEMAP::IsAIPlayer(int i) const {
    return ValidPlayer(i) && players[i].isAI;
}

void BASEMAP::SetAIPlayer(int i, bool isAI) {
    if (ValidPlayer(i)) players[i].isAI = isAI ? 1 : 0;
}

void BASEMAP::SetMagicWandUsed(int i, bool used) {
    if (ValidPlayer(i)) players[i].magicWandUsed = used ? 1 : 0;
}

bool BASEMAP::HasUsedMagicWand(int i) const {
    // An invalid index counts as having used the wand, so no wand move is offered for it.
    // HasFinished treats such an index as finished in the same way.
    return !ValidPlayer(i) || players[i].magicWandUsed;
}

bool BASEMAP::HasFinished(int i) const {
    return !ValidPlayer(i) || players[i].goalsLeft < 1;
}

// Searches onward from i with wrap-around and skips finished players: with three players, i = 2
// and player 0 finished, the result is 1. If only i is still playing, i comes back; if nobody is,
// i is returned unchanged.
int BASEMAP::NextActivePlayer(int i) const {
    if (CountActivePlayers(false, AI_LEVEL_NONE) == 0) return i;
    int j = i;
    for (int n = 0; n <= playerCount; ++n) {
        j = (j + 1 >= playerCount || j + 1 < 0) ? 0 : j + 1;
        if (!HasFinished(j)) return j;
    }
    return i;
}

void BASEMAP::AdvanceTurn() {
    currentPlayer = NextActivePlayer(currentPlayer);
    // A round is counted when the turn arrives at firstPlayer, and no longer once the game is
    // over.
    if (currentPlayer == firstPlayer && turn.state != TURN_GAME_OVER) ++turn.roundCounter;
}

// ---- path graph input ------------------------------------------------------------------------

int BASEMAP::FillGraphInput(GRAPH_CELL* cells, int capacity, int& w, int& h) const {
    w = GetInnerWidth();
    h = GetInnerHeight();
    const int n = w * h;
    if (!cells || n <= 0 || capacity < n || !initialized) return 0;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            // The offsets of 1 skip the border: on a board 9 wide, cell 0 is field 10 and cell 48
            // is field 70.
            const MAP_FIELD* t = _map_fields[(r + 1) * width + c + 1];
            GRAPH_CELL& cell = cells[r * w + c];
            cell.present = t ? 1 : 0;
            cell.id = t ? t->uniqueId : -1;
            cell.bounds = t ? t->bounds : 0;
        }
    }
    return n;
}

// Allocates an array of the right size and has FillGraphInput fill it. The caller owns the result
// and releases it with FreeGraphInput; null when there is no inner area, no grid or no memory.
GRAPH_CELL* BASEMAP::BuildGraphInput(int& w, int& h) const {
    w = GetInnerWidth();
    h = GetInnerHeight();
    const int n = w * h;
    if (n <= 0 || !initialized) return nullptr;
    auto* cells = static_cast<GRAPH_CELL*>(CORV_GETMEM(static_cast<uint32_t>(n * sizeof(GRAPH_CELL))));
    if (!cells) {
        LogError("BASEMAP::BuildGraphInput: no memory.");
        return nullptr;
    }
    FillGraphInput(cells, n, w, h);
    return cells;
}

// Replaces field numbers in the movement lists by the ids of the tiles lying there now, which stay
// valid when tiles shift. It works in place, so a second call would read ids as field numbers.
// Fields without a tile become -1.
void BASEMAP::MovingListsToIds() {
    for (PLAYER_MOVING_DATA& m : movingData) {
        // The counts are limited only for the loops, to stay inside the arrays; the stored values
        // are not changed.
        const int pc = m.pathCount > MAX_PATH_LEN ? MAX_PATH_LEN : m.pathCount;
        const int mc =
            m.movedCount > MAX_POSSIBLE_MOVED_PATH_LEN ? MAX_POSSIBLE_MOVED_PATH_LEN : m.movedCount;
        for (int k = 0; k < pc; ++k)
            m.path[k] = GetUniqueId(m.path[k]);
        for (int k = 0; k < mc; ++k)
            m.moved_path[k] = GetUniqueId(m.moved_path[k]);
        // An empty list is marked by -1 in its first entry.
        if (pc <= 0) m.path[0] = -1;
        if (mc <= 0) m.moved_path[0] = -1;
    }
}

// ---- comparison ------------------------------------------------------------------------------

bool BASEMAP::SameState(const BASEMAP& other) const {
    if (width != other.width || height != other.height || initialized != other.initialized) return false;
    if (stackSlot != other.stackSlot || blockedSlot != other.blockedSlot ||
        playerCount != other.playerCount || currentPlayer != other.currentPlayer)
        return false;
    if (GetStackField() != other.GetStackField() || (stackTile == nullptr) != (other.stackTile == nullptr))
        return false;
    const int n = initialized ? width * height : 0;
    for (int f = 0; f < n; ++f) {
        const MAP_FIELD* a = _map_fields[f];
        const MAP_FIELD* b = other._map_fields[f];
        if ((a == nullptr) != (b == nullptr)) return false;
        // Tiles are compared by value, because each board's pointers lead into its own pool.
        if (a && !(*a == *b)) return false;
    }
    for (int i = 0; i < MAX_PLAYERS; ++i)
        if (!(players[i] == other.players[i]) || !(movingData[i] == other.movingData[i])) return false;
    for (int i = 0; i < GOAL_OBJECT_COUNT; ++i)
        if (!(goalObjects[i] == other.goalObjects[i])) return false;
    return turn == other.turn && aiMove == other.aiMove && options == other.options;
}
