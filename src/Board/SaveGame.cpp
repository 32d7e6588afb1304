// Saving and loading the board as a block file (see SaveGame.h for the layout).
//
// Load decodes and checks every block it is going to use before it changes anything: a file
// that is truncated, has a block of the wrong size, or holds a field index, object id, slot,
// player or count the board cannot hold is refused as a whole with a logged reason, and the
// board stays as it was. A well-formed file with blocks missing is taken over block by block
// and answers false; a file without tiles answers true after clearing the options.
//
// Save writes the new file next to the old one and renames it over it only once it is on disk,
// so a failed or interrupted save never loses the previous game.
#include "Board/SaveGame.h"

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/SafeFile.h"
#include "Platform/Base/PlatBase.h"
#include "Res/BlockLoader.h"
#include "Res/FileLoad.h"

namespace savegame {
namespace {

// The cast to unsigned keeps the bit pattern, so -1 goes out as 0xFFFFFFFF and Get32 turns it back
// into -1. The field indices and ids below rely on that, because -1 is one of their valid values.
void Put32(uint8_t* p, int32_t v) {
    FILE_PutU32(p, static_cast<uint32_t>(v));
}
void PutU32(uint8_t* p, uint32_t v) {
    FILE_PutU32(p, v);
}
void Put16(uint8_t* p, int16_t v) {
    // Same round trip in two bytes: -1 is written as 0xFFFF and comes back from Get16 as -1. Used
    // for the int16_t members of the moving data and the turn state.
    FILE_PutU16(p, static_cast<uint16_t>(v));
}
int32_t Get32(const uint8_t* p) {
    return static_cast<int32_t>(FILE_GetU32(p));
}
uint32_t GetU32(const uint8_t* p) {
    return FILE_GetU32(p);
}
int16_t Get16(const uint8_t* p) {
    return static_cast<int16_t>(FILE_GetU16(p));
}

// Both ends are included, so callers pass COUNT - 1 as the upper bound for an index, but the plain
// maximum for a count.
bool InRange(int32_t v, int32_t lo, int32_t hi) {
    return v >= lo && v <= hi;
}
// The byte is unsigned, so one comparison covers the range: 0 and 1 pass, 2 to 255 are refused.
bool Flag(uint8_t v) {
    return v <= 1;
}

// Returns false in each case, so a decoder can store its reason and leave in a single return
// statement. A null why is allowed and drops the reason.
bool Fail(const char** why, const char* reason) {
    if (why) *why = reason;
    return false;
}

// A field index or -1.
bool FieldOrNone(int32_t v, int fields) {
    // With 49 fields this accepts -1 to 48. The value -1 has to pass because members without a
    // field are stored that way.
    return v >= -1 && v < fields;
}

} // namespace

// Writes the tile as a fixed record of kTileSize bytes, with offsets spelled out instead of
// copying the struct, so the file does not depend on the compiler's padding. The offsets must stay
// in step with DecodeTile.
void EncodeTile(const MAP_FIELD& t, uint8_t* out) {
    // The gaps between members, such as bytes 13 to 15 after the movable flag, are not written
    // below. Clearing them first keeps stray stack contents out of the file.
    std::memset(out, 0, kTileSize);
    out[0] = 0;
    Put32(out + 4, t.uniqueId);
    Put32(out + 8, t.position);
    out[12] = t.movable;
    Put32(out + 16, t.bounds);
    Put32(out + 20, t.tileType);
    Put32(out + 24, t.objectId);
    for (int i = 0; i < MAX_PLAYERS; ++i)
        out[28 + i] = t.players[i];
}

// The record must hold kTileSize bytes; LoadSavedGame checks that before calling. Values go into
// the local d first and reach t only after the last check, so a refused record leaves t untouched.
// The other struct decoders below work the same way, except DecodeOptions, which checks before it
// writes.
bool DecodeTile(const uint8_t* in, int field, int fields, MAP_FIELD& t, const char** why) {
    (void)fields;
    MAP_FIELD d;
    d.reserved = 0;
    d.uniqueId = Get32(in + 4);
    d.position = Get32(in + 8);
    d.movable = in[12];
    d.bounds = Get32(in + 16);
    d.tileType = Get32(in + 20);
    d.objectId = Get32(in + 24);
    for (int i = 0; i < MAX_PLAYERS; ++i)
        d.players[i] = in[28 + i];
    if (d.uniqueId < -1) return Fail(why, "tile unique id out of range");
    // The field is stored twice, as the child id of the tile block and inside the record. Both
    // must agree: a record under child 5 that says position 6 is refused.
    if (d.position != field) return Fail(why, "tile position differs from its field");
    if (!Flag(d.movable)) return Fail(why, "tile movable flag out of range");
    if (!InRange(d.bounds, 0, BOUND_ALL)) return Fail(why, "tile walls out of range");
    if (!InRange(d.tileType, 0, TILE_TYPE_COUNT - 1)) return Fail(why, "tile type out of range");
    if (!InRange(d.objectId, -1, GOAL_OBJECT_COUNT - 1)) return Fail(why, "tile object id out of range");
    for (int i = 0; i < MAX_PLAYERS; ++i)
        if (!Flag(d.players[i])) return Fail(why, "tile player flag out of range");
    t = d;
    return true;
}

// Layout: figure id at 0, name from 4, position at 260, goals from 264 in steps of 4, goalsLeft at
// 316. The goals therefore have room for (316 - 264) / 4 = 13 entries; a larger MAX_GOALS would
// run into goalsLeft and needs a new layout here and in DecodePlayer.
void EncodePlayer(const PLAYER& p, uint8_t* out) {
    std::memset(out, 0, kPlayerSize);
    Put32(out + 0, p.id);
    std::memcpy(out + 4, p.name, PLAYER_NAME_SIZE);
    // Forces a terminator into the last byte of the stored name, even when the array in memory is
    // filled to the end.
    out[4 + PLAYER_NAME_SIZE - 1] = 0;
    Put32(out + 260, p.position);
    for (int g = 0; g < MAX_GOALS; ++g)
        Put32(out + 264 + 4 * g, p.goals[g]);
    Put32(out + 316, p.goalsLeft);
    Put32(out + 320, p.points);
    out[324] = p.isAI;
    Put32(out + 328, p.aiLevel);
    out[332] = p.magicWandUsed;
}

bool DecodePlayer(const uint8_t* in, int fields, PLAYER& p, const char** why) {
    PLAYER d;
    d.id = Get32(in + 0);
    std::memcpy(d.name, in + 4, PLAYER_NAME_SIZE);
    // The name bytes come from the file and may lack a terminator. Setting the last one bounds
    // later string calls such as the strncmp in IsSameDeal; a name that fills the whole array
    // loses its last character.
    d.name[PLAYER_NAME_SIZE - 1] = '\0';
    d.position = Get32(in + 260);
    for (int g = 0; g < MAX_GOALS; ++g)
        d.goals[g] = Get32(in + 264 + 4 * g);
    d.goalsLeft = Get32(in + 316);
    d.points = Get32(in + 320);
    d.isAI = in[324];
    d.aiLevel = Get32(in + 328);
    d.magicWandUsed = in[332];
    // A figure id of -1 passes here because an unused record may have none. LoadSavedGame refuses
    // it later for the players who take part, since only there the player count is known.
    if (!InRange(d.id, -1, MAX_PLAYERS - 1)) return Fail(why, "player figure id out of range");
    if (!FieldOrNone(d.position, fields)) return Fail(why, "player field index out of range");
    for (int g = 0; g < MAX_GOALS; ++g)
        if (!InRange(d.goals[g], -1, GOAL_OBJECT_COUNT - 1))
            return Fail(why, "player goal object id out of range");
    if (!InRange(d.goalsLeft, 0, MAX_GOALS)) return Fail(why, "player goal count out of range");
    if (!Flag(d.isAI) || !Flag(d.magicWandUsed)) return Fail(why, "player flag out of range");
    // AI_LEVEL_NONE itself is accepted as the top of the range, next to the real levels below it.
    if (!InRange(d.aiLevel, 0, AI_LEVEL_NONE)) return Fail(why, "player computer level out of range");
    p = d;
    return true;
}

// No memset is needed: the four values fill bytes 0 to 15 without a gap.
void EncodeGoalObject(const GOAL_OBJECT& g, uint8_t* out) {
    Put32(out + 0, g.id);
    Put32(out + 4, g.mobile);
    Put32(out + 8, g.position);
    Put32(out + 12, g.points);
}

bool DecodeGoalObject(const uint8_t* in, int id, int fields, GOAL_OBJECT& g, const char** why) {
    GOAL_OBJECT d{Get32(in + 0), Get32(in + 4), Get32(in + 8), Get32(in + 12)};
    // The table is addressed by object id, so entry i must carry id i. A table in another order
    // would attach positions and points to the wrong objects.
    if (d.id != id) return Fail(why, "goal object id out of order");
    if (!FieldOrNone(d.position, fields)) return Fail(why, "goal object field index out of range");
    g = d;
    return true;
}

// Layout: state at 0, path from 4, pathCount at 328, step at 332, two single bytes at 334 and 335,
// walked path from 336, movedCount at 1356, turnTime at 1360. That leaves room for 81 path entries
// and 255 walked entries of 4 bytes. Raising either array limit past that overlaps the next
// member. The caller must already have replaced the tile ids in both lists by field indices.
void EncodeMovingData(const PLAYER_MOVING_DATA& m, uint8_t* out) {
    std::memset(out, 0, kMovingDataSize);
    Put32(out + 0, m.movingState);
    for (int i = 0; i < MAX_PATH_LEN; ++i)
        Put32(out + 4 + 4 * i, m.path[i]);
    Put32(out + 328, m.pathCount);
    Put16(out + 332, m.step);
    out[334] = m.reachedGoal;
    out[335] = m.reserved;
    for (int i = 0; i < MAX_POSSIBLE_MOVED_PATH_LEN; ++i)
        Put32(out + 336 + 4 * i, m.moved_path[i]);
    Put32(out + 1356, m.movedCount);
    PutU32(out + 1360, m.turnTime);
}

bool DecodeMovingData(const uint8_t* in, int fields, PLAYER_MOVING_DATA& m, const char** why) {
    PLAYER_MOVING_DATA d;
    d.movingState = Get32(in + 0);
    for (int i = 0; i < MAX_PATH_LEN; ++i)
        d.path[i] = Get32(in + 4 + 4 * i);
    d.pathCount = Get32(in + 328);
    d.step = Get16(in + 332);
    d.reachedGoal = in[334];
    d.reserved = in[335];
    for (int i = 0; i < MAX_POSSIBLE_MOVED_PATH_LEN; ++i)
        d.moved_path[i] = Get32(in + 336 + 4 * i);
    d.movedCount = Get32(in + 1356);
    d.turnTime = GetU32(in + 1360);
    if (!InRange(d.movingState, 0, 2)) return Fail(why, "moving state out of range");
    // The counts are checked before the two loops below use them as bounds for d.path and
    // d.moved_path. Moving the loops up would let a count from the file index past the arrays.
    if (!InRange(d.pathCount, 0, MAX_PATH_LEN)) return Fail(why, "path count out of range");
    // The step may equal MAX_PATH_LEN, one past the last index, so it can stand behind a full
    // path.
    if (!InRange(d.step, 0, MAX_PATH_LEN)) return Fail(why, "path step out of range");
    if (!InRange(d.movedCount, 0, MAX_POSSIBLE_MOVED_PATH_LEN))
        return Fail(why, "walked path count out of range");
    if (!Flag(d.reachedGoal)) return Fail(why, "reached-goal flag out of range");
    // Checks just the entries the count covers. Entries behind it are read into the struct as they
    // are, because SaveToMemory does not convert them to field indices either.
    for (int i = 0; i < d.pathCount; ++i)
        if (!FieldOrNone(d.path[i], fields)) return Fail(why, "path field index out of range");
    for (int i = 0; i < d.movedCount; ++i)
        if (!FieldOrNone(d.moved_path[i], fields)) return Fail(why, "walked path field index out of range");
    m = d;
    return true;
}

// The member t.state is not part of this record; SaveToMemory stores it as a child block of its
// own, so that it can be present or missing independently of the rest.
void EncodeTurnState(const TURN_STATE& t, uint8_t* out) {
    std::memset(out, 0, kTurnStateSize);
    Put32(out + 0, t.aiStep);
    Put16(out + 4, t.aiStackField);
    Put16(out + 6, t.aiRotations);
    Put16(out + 8, t.rotationsDone);
    out[10] = t.slotDirection;
    Put32(out + 12, t.distribution);
    PutU32(out + 16, 0); // the timer and the run-time reference are never saved
    PutU32(out + 20, 0);
    Put32(out + 24, t.roundCounter);
    Put32(out + 28, t.riddle);
    Put32(out + 32, t.timeLimit);
    Put32(out + 36, t.closeUp);
    Put32(out + 40, t.zoomCounter);
    Put32(out + 44, t.turnOver);
    Put32(out + 48, t.betweenTurns);
    for (int i = 0; i < MAX_PLAYERS; ++i)
        Put32(out + 52 + 4 * i, t.finishOrder[i]);
}

// The turn-driver state itself lives in its own block; it is left unchanged here.
bool DecodeTurnState(const uint8_t* in, int fields, TURN_STATE& t, const char** why) {
    // Starts from the caller's current value rather than an empty struct, so that members the
    // record does not carry, such as state, survive the final assignment to t.
    TURN_STATE d = t;
    d.aiStep = Get32(in + 0);
    d.aiStackField = Get16(in + 4);
    d.aiRotations = Get16(in + 6);
    d.rotationsDone = Get16(in + 8);
    d.slotDirection = in[10];
    d.distribution = Get32(in + 12);
    // Both are set to 0 whatever bytes 16 to 23 hold, since a time reference from an earlier run
    // means nothing in this one.
    d.timer = 0;
    d.runtimeRef = 0;
    d.roundCounter = Get32(in + 24);
    d.riddle = Get32(in + 28);
    d.timeLimit = Get32(in + 32);
    d.closeUp = Get32(in + 36);
    d.zoomCounter = Get32(in + 40);
    d.turnOver = Get32(in + 44);
    d.betweenTurns = Get32(in + 48);
    for (int i = 0; i < MAX_PLAYERS; ++i)
        d.finishOrder[i] = Get32(in + 52 + 4 * i);
    if (!InRange(d.aiStep, 0, 8)) return Fail(why, "computer step out of range");
    if (!FieldOrNone(d.aiStackField, fields)) return Fail(why, "computer stack field out of range");
    if (!InRange(d.aiRotations, 0, 3) || !InRange(d.rotationsDone, 0, 3))
        return Fail(why, "computer rotations out of range");
    if (!Flag(d.slotDirection)) return Fail(why, "slot direction out of range");
    if (!InRange(d.distribution, 0, 1)) return Fail(why, "tile distribution out of range");
    if (!InRange(d.riddle, 0, 1) || !InRange(d.timeLimit, 0, 1) || !InRange(d.closeUp, 0, 1) ||
        !InRange(d.turnOver, 0, 1) || !InRange(d.betweenTurns, 0, 1))
        return Fail(why, "turn flag out of range");
    for (int i = 0; i < MAX_PLAYERS; ++i)
        if (!InRange(d.finishOrder[i], -1, MAX_PLAYERS - 1)) return Fail(why, "finish order out of range");
    t = d;
    return true;
}

void EncodeAiMove(const AI_MOVE& m, uint8_t* out) {
    std::memset(out, 0, kAiMoveSize);
    out[0] = m.reachesGoal;
    out[1] = m.usesWand;
    Put32(out + 4, m.wandDirection);
    Put32(out + 8, m.wandField);
    out[12] = m.lostPath;
}

bool DecodeAiMove(const uint8_t* in, int fields, AI_MOVE& m, const char** why) {
    AI_MOVE d;
    d.reachesGoal = in[0];
    d.usesWand = in[1];
    d.wandDirection = Get32(in + 4);
    d.wandField = Get32(in + 8);
    d.lostPath = in[12];
    if (!Flag(d.reachesGoal) || !Flag(d.usesWand) || !Flag(d.lostPath))
        return Fail(why, "computer move flag out of range");
    if (!InRange(d.wandDirection, 0, BOUND_ALL)) return Fail(why, "wand direction out of range");
    if (!FieldOrNone(d.wandField, fields)) return Fail(why, "wand field index out of range");
    m = d;
    return true;
}

void EncodeOptions(const GAME_OPTIONS& o, uint8_t* out) {
    out[0] = o.aiToHighscore;
    for (int i = 0; i < MAX_PLAYERS; ++i)
        out[1 + i] = o.itsMagic[i];
    out[5] = o.showAiGoals;
}

// Checks all bytes before the first write to o, so no local copy is needed to leave o unchanged on
// failure. Byte 0 is aiToHighscore, 1 to 4 are itsMagic, 5 is showAiGoals.
bool DecodeOptions(const uint8_t* in, GAME_OPTIONS& o, const char** why) {
    for (uint32_t i = 0; i < kOptionsSize; ++i)
        if (!Flag(in[i])) return Fail(why, "option flag out of range");
    o.aiToHighscore = in[0];
    for (int i = 0; i < MAX_PLAYERS; ++i)
        o.itsMagic[i] = in[1 + i];
    o.showAiGoals = in[5];
    return true;
}

} // namespace savegame

// ---- BASEMAP::Save / Load --------------------------------------------------------------------

using namespace savegame;

namespace {

// Adds a child and its data in one step; null means either part failed. Callers pass buffers that
// they overwrite or free before Serialise runs, so the record must not depend on the buffer after
// this returns.
BLOCK_RECORD* AddData(BLOCKLOADER& bl, BLOCK_RECORD* parent, uint16_t id, const uint8_t* data,
                      uint32_t length) {
    BLOCK_RECORD* r = bl.AddChild(parent, id);
    if (!r || !BLOCKLOADER::SetData(r, data, length)) return nullptr;
    return r;
}

BLOCK_RECORD* AddInt(BLOCKLOADER& bl, BLOCK_RECORD* parent, uint16_t id, int32_t v) {
    uint8_t b[4];
    Put32(b, v);
    return AddData(bl, parent, id, b, 4);
}

// The data of a child block when it has exactly `size` bytes; `bad` is set for a wrong size.
const uint8_t* ChildData(const BLOCKLOADER& bl, const BLOCK_RECORD* parent, uint16_t id, uint32_t size,
                         bool& bad, const char*& why) {
    // A null parent counts as a missing child, so callers can pass the result of FindBlock
    // unchecked. If block 3 is absent, for example, children 7 and 8 are simply reported missing.
    const BLOCK_RECORD* r = parent ? bl.FindChild(parent, id) : nullptr;
    if (!r) return nullptr;
    // Missing and malformed are kept apart: a missing child returns null with bad untouched and
    // makes the load incomplete, while a wrong size sets bad and refuses the file. The flag is
    // never cleared here, so an earlier error stays in force.
    if (r->dataLength != size || (size > 0 && !r->data)) {
        bad = true;
        why = "block of the wrong size";
        return nullptr;
    }
    return r->data;
}

} // namespace

// Builds the block tree in memory and serialises it. On success the caller owns the buffer and
// releases it with CORV_FREEMEM; on failure data is null and length 0. Once complete turns false,
// the remaining blocks are skipped and the error is logged in one place.
bool BASEMAP::SaveToMemory(uint8_t** data, size_t* length) const {
    *data = nullptr;
    *length = 0;
    BLOCKLOADER bl;
    bool complete = true;
    // A board without fields counts as 0 tiles, so the field pointers are not touched. The tile
    // container is still written, only empty.
    const int n = initialized ? width * height : 0;
    // Block 0: tiles and slots.
    BLOCK_RECORD* b0 = bl.AddBlock(0);
    BLOCK_RECORD* tiles = b0 ? bl.AddChild(b0, 0) : nullptr;
    if (tiles) {
        uint8_t rec[kTileSize];
        for (int f = 0; f < n && complete; ++f) {
            // Empty fields get no child at all. LoadSavedGame reads that absence as "no tile here"
            // and deletes what stands on the field.
            if (!_map_fields[f]) continue;
            EncodeTile(*_map_fields[f], rec);
            // The child id is the field index, which is how the loader finds the tile again.
            complete = AddData(bl, tiles, static_cast<uint16_t>(f), rec, kTileSize) != nullptr;
        }
    }
    // The test of tiles also covers b0, since tiles is null whenever b0 is. Child ids continue
    // across the blocks: 0 to 2 in block 0, 3 to 5 in block 1, 6 in block 2, 7 and 8 in block 3, 9
    // in block 4, 10 in block 5. ChildData looks them up by these numbers.
    complete = complete && tiles && AddInt(bl, b0, 1, stackSlot) && AddInt(bl, b0, 2, blockedSlot);
    // Block 1: players.
    if (complete) {
        uint8_t rec[kPlayersSize];
        for (int i = 0; i < MAX_PLAYERS; ++i)
            EncodePlayer(players[i], rec + i * kPlayerSize);
        BLOCK_RECORD* b1 = bl.AddBlock(1);
        complete = b1 && AddData(bl, b1, 3, rec, kPlayersSize) && AddInt(bl, b1, 4, playerCount) &&
                   AddInt(bl, b1, 5, currentPlayer);
    }
    // Block 2: the goal object table.
    if (complete) {
        uint8_t rec[kGoalTableSize];
        for (int i = 0; i < GOAL_OBJECT_COUNT; ++i)
            EncodeGoalObject(goalObjects[i], rec + i * kGoalObjectSize);
        BLOCK_RECORD* b2 = bl.AddBlock(2);
        complete = b2 && AddData(bl, b2, 6, rec, kGoalTableSize);
    }
    // Block 3: moving data with the walk lists as field indices, and the turn state.
    if (complete) {
        auto* rec = static_cast<uint8_t*>(CORV_GETMEM(kMovingBlockSize));
        complete = rec != nullptr;
        if (rec) {
            for (int i = 0; i < MAX_PLAYERS; ++i) {
                // Works on a copy because the lists are rewritten below and the live board must
                // keep its tile ids; the method is const.
                PLAYER_MOVING_DATA m = movingData[i];
                // The limits keep the two loops inside the arrays even if a count in memory is out
                // of range.
                const int pc = m.pathCount < 0 ? 0 : m.pathCount > MAX_PATH_LEN ? MAX_PATH_LEN : m.pathCount;
                const int mc = m.movedCount < 0                             ? 0
                               : m.movedCount > MAX_POSSIBLE_MOVED_PATH_LEN ? MAX_POSSIBLE_MOVED_PATH_LEN
                                                                            : m.movedCount;
                for (int k = 0; k < pc; ++k)
                    m.path[k] = FindFieldOfId(m.path[k]);
                for (int k = 0; k < mc; ++k)
                    m.moved_path[k] = FindFieldOfId(m.moved_path[k]);
                EncodeMovingData(m, rec + i * kMovingDataSize);
            }
            // The turn state shares child 7 with the moving data and follows the player records at
            // kTurnStateOffset. The state number goes into child 8.
            EncodeTurnState(turn, rec + kTurnStateOffset);
            BLOCK_RECORD* b3 = bl.AddBlock(3);
            complete = b3 && AddData(bl, b3, 7, rec, kMovingBlockSize) && AddInt(bl, b3, 8, turn.state);
            CORV_FREEMEM(rec);
        }
    }
    // Block 4: the computer move; block 5: the options.
    if (complete) {
        uint8_t rec[kAiMoveSize];
        EncodeAiMove(aiMove, rec);
        BLOCK_RECORD* b4 = bl.AddBlock(4);
        complete = b4 && AddData(bl, b4, 9, rec, kAiMoveSize);
    }
    if (complete) {
        uint8_t rec[kOptionsSize];
        EncodeOptions(options, rec);
        BLOCK_RECORD* b5 = bl.AddBlock(5);
        complete = b5 && AddData(bl, b5, 10, rec, kOptionsSize);
    }
    if (!complete) {
        LogError("BASEMAP::Save: cannot build the blocks (no memory).");
        return false;
    }
    uint32_t len = 0;
    uint8_t* bytes = bl.Serialise(&len);
    if (!bytes) {
        LogError("BASEMAP::Save: cannot serialise the blocks.");
        return false;
    }
    *data = bytes;
    *length = len;
    return true;
}

bool BASEMAP::Save(const char* path) const {
    return SaveReporting(path, nullptr);
}

// Builds the whole image in memory before the file is touched, so a failed build leaves the old
// save alone. The error pointer may be null; otherwise it is 0 on entry, ENOMEM for a null path or
// a failed build, and after that whatever WriteFileSafely reports.
bool BASEMAP::SaveReporting(const char* path, int* error) const {
    if (error) *error = 0;
    uint8_t* data = nullptr;
    size_t length = 0;
    if (!path || !SaveToMemory(&data, &length)) {
        if (error) *error = ENOMEM;
        return false;
    }
    const bool ok = WriteFileSafely("BASEMAP::Save", path, data, static_cast<uint32_t>(length), error);
    CORV_FREEMEM(data);
    return ok;
}

// Tells whether two boards come from the same dealing of players and goals. It compares player
// count, figure, human or computer, name and goal list in player order; positions, points and
// goalsLeft are ignored, so progress in the game does not matter. Two boards with 0 players match,
// while a count outside 0 to MAX_PLAYERS never does.
bool BASEMAP::IsSameDeal(const BASEMAP& other) const {
    if (playerCount != other.playerCount || playerCount < 0 || playerCount > MAX_PLAYERS) return false;
    for (int i = 0; i < playerCount; ++i) {
        const PLAYER& a = players[i];
        const PLAYER& b = other.players[i];
        // The computer flag is compared as yes or no, so 1 and another nonzero value count as
        // equal.
        if (a.id != b.id || (a.isAI != 0) != (b.isAI != 0) ||
            std::strncmp(a.name, b.name, sizeof a.name) != 0 ||
            std::memcmp(a.goals, b.goals, sizeof a.goals) != 0)
            return false;
    }
    return true;
}

// False covers two cases: a refused file, with the board unchanged, and an incomplete one, whose
// blocks have already been taken over. Call LoadSavedGame directly where the difference matters.
bool BASEMAP::Load(const char* path) {
    if (!path) return false;
    if (!initialized) {
        LogError("BASEMAP::Load: '%s': the board has no fields.", path);
        return false;
    }
    int32_t size = 0;
    auto* data = static_cast<uint8_t*>(FILE_Load(path, nullptr, &size));
    if (!data) {
        LogError("BASEMAP::Load: cannot read '%s'.", path);
        return false;
    }
    const bool ok = LoadFromMemory(data, static_cast<size_t>(size));
    if (!ok) LogError("BASEMAP::Load: '%s' not loaded.", path);
    CORV_FREEMEM(data);
    return ok;
}

bool BASEMAP::LoadFromMemory(const uint8_t* data, size_t length) {
    return LoadSavedGame(data, length) == LOAD_RESULT::COMPLETE;
}

// Works in two phases. The first decodes into local copies and collects errors in bad and why; the
// second copies them to the board and has no way back. A new check therefore belongs before the
// line that tests bad. The result is REFUSED with the board unchanged, INCOMPLETE when a block was
// missing, or COMPLETE.
LOAD_RESULT BASEMAP::LoadSavedGame(const uint8_t* data, size_t length) {
    constexpr LOAD_RESULT REFUSED = LOAD_RESULT::REFUSED;
    if (!initialized) {
        LogError("BASEMAP::Load: the board has no fields.");
        return REFUSED;
    }
    // The upper limit is the largest int32_t, because the length is cast to that type for the
    // block loader.
    if (!data || length == 0 || length > 0x7FFFFFFF) {
        LogError("BASEMAP::Load: empty saved game.");
        return REFUSED;
    }
    // The records found below belong to this loader, so it has to live until the last of them is
    // decoded.
    BLOCKLOADER bl;
    if (!bl.LoadFromMemory(data, static_cast<int32_t>(length))) {
        LogError("BASEMAP::Load: not a block file.");
        return REFUSED;
    }
    const int n = width * height;
    const BLOCK_RECORD* b0 = bl.FindBlock(0);
    const BLOCK_RECORD* tiles = b0 ? bl.FindChild(b0, 0) : nullptr;
    // A missing container differs from an empty one: without it the tiles stay as they are, while
    // an empty container goes on and clears every field of the board.
    if (!tiles) { // nothing else is read
        std::memset(&options, 0, sizeof options);
        return LOAD_RESULT::COMPLETE;
    }

    // ---- decode and check everything first ----
    bool bad = false;
    const char* why = "";
    // tiles: every child must be a tile of a field of this board
    if (tiles->children) {
        DLLIST_ITER it = nullptr;
        for (void* p = tiles->children->IterFirst(&it); p && !bad; p = tiles->children->IterNext(&it)) {
            const auto* r = static_cast<const BLOCK_RECORD*>(p);
            // This pass runs over the children themselves, whereas the decoding loop asks for
            // fields 0 to n - 1. Without it, a tile stored under an index beyond the board would
            // go unnoticed. It also guarantees the size that DecodeTile relies on.
            if (r->id >= n) {
                bad = true;
                why = "tile on a field index out of range";
            } else if (r->dataLength != kTileSize || !r->data) {
                bad = true;
                why = "tile block of the wrong size";
            }
        }
    }
    auto* decoded = static_cast<MAP_FIELD*>(CORV_GETMEM(static_cast<uint32_t>(n * sizeof(MAP_FIELD))));
    auto* present = static_cast<uint8_t*>(CORV_GETMEM(static_cast<uint32_t>(n)));
    if (!decoded || !present) {
        if (decoded) CORV_FREEMEM(decoded);
        if (present) CORV_FREEMEM(present);
        LogError("BASEMAP::Load: no memory.");
        return REFUSED;
    }
    for (int f = 0; f < n && !bad; ++f) {
        const BLOCK_RECORD* r = bl.FindChild(tiles, static_cast<uint16_t>(f));
        present[f] = r != nullptr;
        // CORV_GETMEM returns raw memory, so the object is constructed in place before DecodeTile
        // assigns to it.
        new (&decoded[f]) MAP_FIELD();
        if (r && !DecodeTile(r->data, f, n, decoded[f], &why)) bad = true;
    }

    // These defaults pass the range checks below when a child is missing. They never reach the
    // board, because the takeover asks the has flags first.
    int32_t slot = -1, blocked = -1, count = 0, current = 0, state = 0;
    const uint8_t* p;
    const bool hasSlot = (p = ChildData(bl, b0, 1, kIntSize, bad, why)) != nullptr;
    if (hasSlot) slot = Get32(p);
    const bool hasBlocked = (p = ChildData(bl, b0, 2, kIntSize, bad, why)) != nullptr;
    if (hasBlocked) blocked = Get32(p);
    if (!bad && (!InRange(slot, -1, INSERT_SLOT_COUNT - 1) || !InRange(blocked, -1, INSERT_SLOT_COUNT - 1))) {
        bad = true;
        why = "insert slot out of range";
    }

    const BLOCK_RECORD* b1 = bl.FindBlock(1);
    PLAYER newPlayers[MAX_PLAYERS];
    const bool hasPlayers = (p = ChildData(bl, b1, 3, kPlayersSize, bad, why)) != nullptr;
    for (int i = 0; hasPlayers && i < MAX_PLAYERS && !bad; ++i)
        if (!DecodePlayer(p + i * kPlayerSize, n, newPlayers[i], &why)) bad = true;
    const bool hasCount = (p = ChildData(bl, b1, 4, kIntSize, bad, why)) != nullptr;
    if (hasCount) count = Get32(p);
    const bool hasCurrent = (p = ChildData(bl, b1, 5, kIntSize, bad, why)) != nullptr;
    if (hasCurrent) current = Get32(p);
    if (!bad && !InRange(count, 0, MAX_PLAYERS)) {
        bad = true;
        why = "player count out of range";
    }
    // The comparison with count applies only if the file has one above 0. With 2 players, current
    // 2 is refused; with 0 players, current 0 is fine.
    if (!bad && (!InRange(current, 0, MAX_PLAYERS - 1) || (hasCount && count > 0 && current >= count))) {
        bad = true;
        why = "current player out of range";
    }
    if (!bad && hasPlayers && hasCount) { // the players taking part have distinct figures
        for (int i = 0; i < count && !bad; ++i) {
            if (newPlayers[i].id < 0) {
                bad = true;
                why = "active player without a figure";
            }
            // Compares each player with the earlier ones: figures 0, 2, 0 fail at the third player
            // against the first. Records from count on are not compared, so unused ones may repeat
            // a figure or have none.
            for (int k = 0; k < i && !bad; ++k)
                if (newPlayers[k].id == newPlayers[i].id) {
                    bad = true;
                    why = "two players with the same figure";
                }
        }
    }

    const BLOCK_RECORD* b2 = bl.FindBlock(2);
    GOAL_OBJECT newGoals[GOAL_OBJECT_COUNT];
    const bool hasGoals = (p = ChildData(bl, b2, 6, kGoalTableSize, bad, why)) != nullptr;
    for (int i = 0; hasGoals && i < GOAL_OBJECT_COUNT && !bad; ++i)
        if (!DecodeGoalObject(p + i * kGoalObjectSize, i, n, newGoals[i], &why)) bad = true;

    const BLOCK_RECORD* b3 = bl.FindBlock(3);
    auto* newMoving = static_cast<PLAYER_MOVING_DATA*>(CORV_GETMEM(MAX_PLAYERS * sizeof(PLAYER_MOVING_DATA)));
    // Starts as a copy of the board's turn state, because DecodeTurnState keeps the members it
    // does not read.
    TURN_STATE newTurn = turn;
    bool hasMoving = false;
    if (!newMoving) {
        // Reported through bad instead of an early return, so that the common exit below also
        // frees decoded and present.
        bad = true;
        why = "no memory";
    } else {
        hasMoving = (p = ChildData(bl, b3, 7, kMovingBlockSize, bad, why)) != nullptr;
        for (int i = 0; hasMoving && i < MAX_PLAYERS && !bad; ++i)
            if (!DecodeMovingData(p + i * kMovingDataSize, n, newMoving[i], &why)) bad = true;
        // Here p still points at child 7; the next ChildData call replaces it, so the turn state
        // has to be decoded first.
        if (hasMoving && !bad && !DecodeTurnState(p + kTurnStateOffset, n, newTurn, &why)) bad = true;
    }
    const bool hasState = (p = ChildData(bl, b3, 8, kIntSize, bad, why)) != nullptr;
    if (hasState) state = Get32(p);
    if (!bad && !InRange(state, TURN_START, TURN_BETWEEN)) {
        bad = true;
        why = "turn-driver state out of range";
    }

    const BLOCK_RECORD* b4 = bl.FindBlock(4);
    AI_MOVE newAiMove = aiMove;
    const bool hasAiMove = (p = ChildData(bl, b4, 9, kAiMoveSize, bad, why)) != nullptr;
    if (hasAiMove && !bad && !DecodeAiMove(p, n, newAiMove, &why)) bad = true;

    const BLOCK_RECORD* b5 = bl.FindBlock(5);
    GAME_OPTIONS newOptions{};
    const bool hasOptions = (p = ChildData(bl, b5, 10, kOptionsSize, bad, why)) != nullptr;
    if (hasOptions && !bad && !DecodeOptions(p, newOptions, &why)) bad = true;

    if (bad) {
        LogError("BASEMAP::Load: bad saved game: %s.", why);
        CORV_FREEMEM(decoded);
        CORV_FREEMEM(present);
        if (newMoving) CORV_FREEMEM(newMoving);
        return REFUSED;
    }

    // ---- take the blocks over ----
    bool result = true;
    // Options are the exception among missing blocks: they end up all zero, while players, goals
    // or the computer move keep the board's previous values.
    std::memset(&options, 0, sizeof options);
    for (int f = 0; f < n; ++f) {
        if (!present[f]) {
            DeleteTile(f);
            continue;
        }
        // An existing tile object is reused and overwritten in place; a new one is created only
        // for a field that was empty.
        MAP_FIELD* t = _map_fields[f] ? _map_fields[f] : CreateTile(f);
        if (t) *t = decoded[f];
    }
    CORV_FREEMEM(decoded);
    CORV_FREEMEM(present);
    if (hasSlot) {
        // Has to come after the tiles are in place, since the stack pointer refers to the tile
        // that lies there now. The blocked slot is taken over only together with a stack slot;
        // without one it keeps its old value.
        SetStackSlot(slot);
        if (hasBlocked)
            blockedSlot = blocked;
        else
            result = false;
    } else {
        SetStackSlot(stackSlot); // keep the stack pointer on whatever tile is there now
        result = false;
    }
    if (hasPlayers)
        std::memcpy(players, newPlayers, sizeof players);
    else
        result = false;
    if (hasCount)
        playerCount = count;
    else
        result = false;
    if (hasCurrent)
        currentPlayer = current;
    else
        result = false;
    // The count and the current player may come from different sources when one child is missing.
    // With 2 players from the file and an old current player 3, the turn goes to player 0.
    if (playerCount > 0 && currentPlayer >= playerCount) currentPlayer = 0;
    // The first player is not stored in the file, so the old value stays unless it no longer fits
    // the new count.
    if (firstPlayer >= playerCount) firstPlayer = 0;
    if (hasGoals)
        std::memcpy(goalObjects, newGoals, sizeof goalObjects);
    else
        result = false;
    if (hasMoving) {
        std::memcpy(movingData, newMoving, sizeof movingData);
        turn = newTurn;
    } else {
        result = false;
    }
    CORV_FREEMEM(newMoving);
    // Cleared here as well, for the case where the moving block was missing and the board's old
    // turn state stayed in use.
    turn.timer = 0;
    turn.runtimeRef = 0;
    if (hasState)
        turn.state = state;
    else
        result = false;
    if (hasAiMove)
        aiMove = newAiMove;
    else
        result = false;
    if (hasOptions)
        options = newOptions;
    else
        result = false;
    return result ? LOAD_RESULT::COMPLETE : LOAD_RESULT::INCOMPLETE;
}
