// Plays a game record again headless on the manual clock, frame by frame as the game was played
// (its frame step, each frame landing on the time of the next intent), and reports how the game
// ended. Used by `corvtool replay`, `corvtool render --record` and the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Game/GameMap.h"
#include "Game/GameRecord.h"

struct REPLAY_OPTIONS {
    // Stop once this many intents were carried out and the board has settled (all: play to the end).
    size_t stopAfter = SIZE_MAX;
    uint64_t maxFrames = 4000000;
    // The presentation the game map draws through; unset: the headless set.
    std::function<corv::Presentation()> presentation;
    // Called with the game map when the replay stops (before it is destroyed).
    std::function<void(GAMEMAP&, GAME_DATA&)> atEnd;
};

struct REPLAY_RESULT {
    bool ok = false;    // every intent was carried out as recorded (up to stopAfter)
    bool ended = false; // the game reached game over
    std::string error;  // why not ok
    size_t intents = 0; // intents in the record
    size_t taken = 0;   // intents carried out
    uint32_t turns = 0;
    corv::RecordEnd end; // the board when the replay stopped
};

bool ReplayRecord(const corv::GameRecord& record, const REPLAY_OPTIONS& options, REPLAY_RESULT& result);
