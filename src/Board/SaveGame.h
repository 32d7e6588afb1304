// The saved-game format: a block file whose payloads are the board's records in a fixed
// little-endian byte layout. The records are encoded field by field, never copied as structs.
//
//   block 0 / child 0: container of the tiles, child id = field index, 32 bytes each
//   block 0 / child 1: stackSlot (4)          block 0 / child 2: blockedSlot (4)
//   block 1 / child 3: four player records (4 x 336)
//   block 1 / child 4: playerCount (4)        block 1 / child 5: currentPlayer (4)
//   block 2 / child 6: the working goal object table (28 x 16)
//   block 3 / child 7: four moving-data records (4 x 1364) and the turn state (68)
//   block 3 / child 8: turn-driver state (4)
//   block 4 / child 9: the computer move (16)
//   block 5 / child 10: the options (6)
#pragma once

#include <cstddef>
#include <cstdint>

#include "Board/Basemap.h"

namespace savegame {

constexpr uint32_t kTileSize = 32;
constexpr uint32_t kPlayerSize = 336;
constexpr uint32_t kPlayersSize = 4 * kPlayerSize;
constexpr uint32_t kGoalObjectSize = 16;
constexpr uint32_t kGoalTableSize = GOAL_OBJECT_COUNT * kGoalObjectSize;
constexpr uint32_t kMovingDataSize = 1364;
constexpr uint32_t kTurnStateOffset = 4 * kMovingDataSize; // 5456
constexpr uint32_t kTurnStateSize = 68;
constexpr uint32_t kMovingBlockSize = kTurnStateOffset + kTurnStateSize; // 5524
constexpr uint32_t kAiMoveSize = 16;
constexpr uint32_t kOptionsSize = 6;
constexpr uint32_t kIntSize = 4;

// Encoders write exactly the record's size; decoders read it and check every field against
// what a board of `fields` fields can hold, naming the first bad field in `why`.
void EncodeTile(const MAP_FIELD& t, uint8_t* out);
bool DecodeTile(const uint8_t* in, int field, int fields, MAP_FIELD& t, const char** why);
void EncodePlayer(const PLAYER& p, uint8_t* out);
bool DecodePlayer(const uint8_t* in, int fields, PLAYER& p, const char** why);
void EncodeGoalObject(const GOAL_OBJECT& g, uint8_t* out);
bool DecodeGoalObject(const uint8_t* in, int id, int fields, GOAL_OBJECT& g, const char** why);
void EncodeMovingData(const PLAYER_MOVING_DATA& m, uint8_t* out);
bool DecodeMovingData(const uint8_t* in, int fields, PLAYER_MOVING_DATA& m, const char** why);
void EncodeTurnState(const TURN_STATE& t, uint8_t* out);
bool DecodeTurnState(const uint8_t* in, int fields, TURN_STATE& t, const char** why);
void EncodeAiMove(const AI_MOVE& m, uint8_t* out);
bool DecodeAiMove(const uint8_t* in, int fields, AI_MOVE& m, const char** why);
void EncodeOptions(const GAME_OPTIONS& o, uint8_t* out);
bool DecodeOptions(const uint8_t* in, GAME_OPTIONS& o, const char** why);

} // namespace savegame
