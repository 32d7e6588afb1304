// Game clock with pause and speed, and the game's random source.
#pragma once

#include <cstdint>

class TIMER {
public:
    TIMER();  // TimerCreate
    void Update();
    void Pause();
    uint32_t Resume();  // ms spent paused
    int32_t Random();   // non-negative 31-bit
    int32_t RandomRange(int32_t a, int32_t b);
    int32_t Now() const;
    bool Running() const;
    // Tests and tools: refill the ring from the 15-bit generator seeded with seed.
    void Reseed(uint32_t seed);

    // fields as documented; guarded by an internal lock because the search thread draws
    // while the main thread updates
    ...
};

// The process-wide game clock (constructed before main).
extern TIMER gTimer;
int32_t TimerRandomRange(int32_t a, int32_t b);
