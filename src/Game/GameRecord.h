// The game record: how a game began and every intent that was carried out in it, with the time of
// the game clock and the place in the frame, so that the game can be played again exactly; and,
// once the game is over, how it ended. A record is a small text file beside the saved game
// ("<name>.rec", "autosave.rec"); docs/record-format.md describes it line by line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Base/Timer.h"
#include "Board/MapField.h"
#include "Game/Seat.h"

class GAMEMAP;

namespace corv {

constexpr int kRecordVersion = 1;
constexpr const char* kRecordMagic = "corvellan-record";

// One seat as the game began: its kind and, for the computer, its level.
struct RecordSeat {
    SeatKind kind = SeatKind::Person;
    int level = -1;
};

// How a game ended (or stands): the walls of every field, where the goal objects and the figures
// are, the points, the goals still to find and the finish order.
struct RecordEnd {
    bool present = false;
    std::string walls; // 81 characters: the open/closed sides of each field in hex, '.' without a tile
    int objects[GOAL_OBJECT_COUNT] = {};
    int players = 0;
    int points[MAX_PLAYERS] = {};
    int positions[MAX_PLAYERS] = {-1, -1, -1, -1};
    int goalsLeft[MAX_PLAYERS] = {};
    int finish[MAX_PLAYERS] = {-1, -1, -1, -1};
};

struct GameRecord {
    int version = kRecordVersion;
    uint32_t seed = 0;    // the seed a harness dealt with; 0 when the game was not seeded
    uint32_t frameMs = 0; // the frame step it was played with; 0 when its frames came as they came
    bool timePaused = true;
    uint32_t aiStepDelay = 500;
    int16_t zoomToggles = 0;
    uint8_t noPathYet = 1;
    std::vector<RecordSeat> seats;
    RANDOM_STATE random;           // the random source when the record began
    std::vector<uint8_t> position; // the board when the record began, in the saved-game format
    std::vector<RecordedIntent> intents;
    RecordEnd end;
};

// The end state of the board as it stands.
RecordEnd EndStateOf(const GAMEMAP& map);
// The first difference of two end states in words ("points of player 1: 120 / 140"); empty when
// they are the same.
std::string CompareEnds(const RecordEnd& a, const RecordEnd& b);

std::string RecordText(const GameRecord& record);
// Reads a record. False with "line N: reason" in why for anything it does not understand: a
// missing or unknown header, a version it does not know, a value out of range, an intent that does
// not read, times that go backwards, a position that is not base64.
bool ParseRecord(std::string_view text, GameRecord& record, std::string* why);
bool WriteRecordFile(const char* path, const GameRecord& record);
bool ReadRecordFile(const char* path, GameRecord& record, std::string* why);

std::string Base64(const std::vector<uint8_t>& bytes);
bool FromBase64(std::string_view text, std::vector<uint8_t>& bytes);

} // namespace corv
