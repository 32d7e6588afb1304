// Plays whole games headless through the game map and its turn driver on the manual clock: the
// harness advances the virtual time frame by frame and waits for the computer's search in real
// time, so a game runs as fast as the computer opponent thinks. Used by self-play and tests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Game/GameMap.h"

struct SELFPLAY_RESULT;

struct SELFPLAY_GAME {
    int players = 2;                        // 2..4, configuration slots 1..players, figure = slot - 1
    int levels[MAX_PLAYERS] = {2, 2, 2, 2}; // computer level per slot
    uint32_t seed = 1;
    bool timeLimit = false;
    const char* saveDir = nullptr; // autosaves go here (null: a fresh directory under /tmp)
    uint32_t maxTurns = 1000;
    uint32_t frameMs = 20;
    // The game's record is written here when the game ends (null: not written).
    const char* recordPath = nullptr;
    // The presentation the game map draws through; unset: the headless set.
    std::function<corv::Presentation()> presentation;
    // Called after the harness's own check on every settled frame; notes what it finds wrong in
    // the result's presentationFaults.
    std::function<void(GAMEMAP&, SELFPLAY_RESULT&)> onSettled;
    // Called after every frame the clock moved (settled or not).
    std::function<void(GAMEMAP&)> onFrame;
};

struct SELFPLAY_RESULT {
    bool dealt = false;
    bool ended = false; // reached game over within maxTurns
    uint32_t turns = 0;
    int points[MAX_PLAYERS] = {};   // by slot
    int place[MAX_PLAYERS] = {};    // finish place 1.. by slot
    std::vector<uint64_t> thinkUs;  // every search itself, on its thread
    std::vector<uint64_t> answerUs; // start of every search until the driver took its result
    std::vector<int> thinkLevel;    // level of the player it searched for
    TURN_DRIVER_STATS stats;
    // Settled frames (no animation running) on which a field of the picture showed another tile
    // id than the board holds there, and how many such frames were checked.
    uint32_t idMismatchFrames = 0;
    uint64_t settledFrames = 0;
    bool recordWritten = false;
    // Frames on which the caller's settled-frame check found a fault, by kind.
    std::map<std::string, uint32_t> presentationFaults;
};

// One frame: the virtual clock moves by ms, then the game map runs its driver and draw step.
void HarnessFrame(GAMEMAP& map, GAME_DATA& gd, uint32_t ms);
// The player configuration text for computer players in slots 1..players at the levels given.
bool HarnessConfig(TextInfoLoader& config, int players, const int levels[MAX_PLAYERS], bool timeLimit);
// Deals and plays one game to its end (or maxTurns).
bool PlaySelfGame(const SELFPLAY_GAME& game, SELFPLAY_RESULT& result);
