// Plain-record stand-ins for the game screen's requesters, used by the riddle and tutorial tests.
#pragma once

#include <string>

#include "Puzzle/PuzzleHost.h"

// Open clears the old answer, a test calls Press, the code under test reads Answer and then calls
// Close.
struct FakeRequesters : PUZZLE_REQUESTERS {
    struct Slot {
        bool open = false;
        bool okOnly = false;
        REQ_ANSWER answer = REQ_ANSWER::NONE;
        std::string line1;
        // Close leaves this count alone, so a test can tell a second opening from one still open.
        int opened = 0;
    } slot[REQ_COUNT];
    void Open(PUZZLE_REQUESTER w, const char* l1, const char*, const char*, const char* cancel) override {
        slot[w].open = true;
        // A null cancel text means the requester offers OK only.
        slot[w].okOnly = cancel == nullptr;
        slot[w].answer = REQ_ANSWER::NONE;
        slot[w].line1 = l1 ? l1 : "";
        ++slot[w].opened;
    }
    bool IsOpen(PUZZLE_REQUESTER w) const override { return slot[w].open; }
    REQ_ANSWER Answer(PUZZLE_REQUESTER w) const override { return slot[w].answer; }
    void Close(PUZZLE_REQUESTER w) override {
        slot[w].open = false;
        slot[w].answer = REQ_ANSWER::NONE;
    }
    // Only stores the answer; the requester stays open until Close.
    void Press(PUZZLE_REQUESTER w, REQ_ANSWER a) { slot[w].answer = a; }
};
