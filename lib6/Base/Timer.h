// Game clock with pause and speed, and the game's own random source (a ring of 257 words fed by
// the 15-bit generator).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// Everything the random source's next draws depend on: the ring, its position, the 15-bit
// generator that refreshes it, and how many draws were taken so far.
struct RANDOM_STATE {
    uint32_t ring[257] = {};
    uint8_t pos = 0;
    uint32_t generator = 0;
    uint64_t draws = 0;
};

class TIMER {
public:
    // TimerCreate: running, speed 1.0, base = system time; the 15-bit generator is seeded with
    // the system time and fills the ring; then one Update.
    TIMER();
    TIMER(const TIMER&) = delete;
    TIMER& operator=(const TIMER&) = delete;

    // Brings `now` up to date (nothing while paused) and refreshes one ring entry from the
    // 15-bit generator (only while running).
    void Update();
    void Pause();
    uint32_t Resume(); // ms spent paused; 0 when the clock was not paused
    int32_t Random();  // non-negative 31-bit; advances the ring, paused or not
    // A number in the closed range between a and b (either order). The full 32-bit range
    // (-2^31, 2^31-1) gives 0 without drawing.
    int32_t RandomRange(int32_t a, int32_t b);
    int32_t Now() const; // the time of the last Update
    bool Running() const;
    // The rate of the clock against system time from now on (1.0 at creation); finite and >= 0,
    // other values are ignored. The clock continues from its present value.
    void SetSpeed(float speed);
    float Speed() const;

    // Tests and tools: the 15-bit generator is seeded with seed and refills the ring; the ring
    // position returns to 0. Results drawn afterwards are reproducible.
    void Reseed(uint32_t seed);
    // The number of draws taken since the clock was made (from any thread).
    uint64_t Draws() const { return draws_.load(std::memory_order_relaxed); }
    // Takes n draws and forgets them: a replay takes the draws a player's own thinking took.
    void SkipDraws(uint64_t n);
    RANDOM_STATE GetRandomState() const;
    void SetRandomState(const RANDOM_STATE& state);

private:
    void FillRing(uint32_t seed);
    uint32_t ClockAt(uint32_t sys) const;

    mutable std::mutex lock_; // guards everything below except the two atomics
    std::atomic<int32_t> now_{0};
    uint32_t base_ = 0;
    int32_t offset_ = 0;
    uint32_t paused_at_ = 0;
    std::atomic<uint8_t> running_{1};
    float speed_ = 1.0f;
    uint32_t ring_[257] = {};
    uint8_t ring_pos_ = 0;
    std::atomic<uint64_t> draws_{0};
};

// The process-wide game clock: built on first use and forced to exist before main, so it can be
// used from static initialisers of any translation unit.
TIMER& GameClock();
// TimerRandomRange on the game clock: every random choice of the game is drawn here.
int32_t TimerRandomRange(int32_t a, int32_t b);

// Whether the wrapping millisecond time `now` has reached `due`: a signed difference, so the
// comparison survives the 32-bit wrap of the clock.
inline bool TimeReached(uint32_t now, uint32_t due) {
    return static_cast<int32_t>(now - due) >= 0;
}
