// The game's main thread: created waiting in the start-up, it runs the main program once the
// window thread has posted the start signal, and reports its end through its signal box. All
// drawing, sound, input polling and game logic happen on it.
#pragma once

#include "Base/Thread.h"

#include <atomic>
#include <cstdint>

class GLOBAL_CONTROL_BASE;

// The main program: runs on the main thread with the global control object and returns 0 after
// an orderly end, -1 after a failure. It ends when the player quits or when the control flag
// CONTROL_EXIT is set.
using MAIN_PROGRAM = int16_t (*)(GLOBAL_CONTROL_BASE* control);

struct MAIN_THREAD {
    THREAD thread;
    MAIN_PROGRAM program;
    GLOBAL_CONTROL_BASE* control;
    std::atomic<int16_t> result; // the main program's result; 1 while it has not returned
};

// Starts the thread waiting for its start signal (0x10 in its inbox, looked at every 100 ms). A
// stop request (0x20) that comes before the start signal ends the wait without running the
// program, so that a failed start-up can stop the thread before it frees what the thread holds.
// Null on failure (logged); fail point "app.thread".
MAIN_THREAD* MainThreadCreate(MAIN_PROGRAM program, GLOBAL_CONTROL_BASE* control);
// Releases the thread object (null is accepted). The thread must have reported its end, or be
// given up for good: its signal box then stays until it ends.
void MainThreadFree(MAIN_THREAD* mainThread);
