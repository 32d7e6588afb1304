// Game clock and random source.
#include "Base/Timer.h"

#include "Platform/Base/PlatBase.h"

#include <cmath>

TIMER::TIMER() {
    base_ = plat::Ticks();
    FillRing(base_);
    Update();
}

void TIMER::FillRing(uint32_t seed) {
    int values[257];
    plat::SrandAndDraw(seed, values, 257);
    for (int i = 0; i < 257; ++i)
        ring_[i] = static_cast<uint32_t>(values[i]);
    ring_pos_ = 0;
}

// Clock time at system time sys: offset + (sys - base) x speed. With speed 1.0 this is exactly
// sys + offset - base; other speeds scale the time elapsed since base (truncated, modulo 2^32).
uint32_t TIMER::ClockAt(uint32_t sys) const {
    const uint32_t elapsed = sys - base_;
    if (speed_ == 1.0f) return elapsed + static_cast<uint32_t>(offset_);
    const double scaled = std::trunc(static_cast<double>(elapsed) * static_cast<double>(speed_));
    const uint32_t step = static_cast<uint32_t>(static_cast<uint64_t>(std::fmod(scaled, 4294967296.0)));
    return step + static_cast<uint32_t>(offset_);
}

void TIMER::Update() {
    std::lock_guard<std::mutex> lk(lock_);
    if (running_.load(std::memory_order_relaxed) == 0) return;
    now_.store(static_cast<int32_t>(ClockAt(plat::Ticks())), std::memory_order_relaxed);
    ring_[ring_pos_] = static_cast<uint32_t>(plat::Rand());
}

void TIMER::Pause() {
    std::lock_guard<std::mutex> lk(lock_);
    if (running_.load(std::memory_order_relaxed) == 0) return;
    paused_at_ = plat::Ticks();
    running_.store(0, std::memory_order_release);
}

uint32_t TIMER::Resume() {
    std::lock_guard<std::mutex> lk(lock_);
    if (running_.load(std::memory_order_relaxed) != 0) return 0;
    const uint32_t paused = plat::Ticks() - paused_at_;
    base_ += paused;
    paused_at_ = 0;
    running_.store(1, std::memory_order_release);
    return paused;
}

int32_t TIMER::Random() {
    std::lock_guard<std::mutex> lk(lock_);
    draws_.fetch_add(1, std::memory_order_relaxed);
    ring_[ring_pos_] += ring_[ring_pos_ + 1];
    ring_pos_ = static_cast<uint8_t>(ring_pos_ + 1); // wraps at 256
    return static_cast<int32_t>(ring_[ring_pos_] & 0x7FFFFFFFu);
}

int32_t TIMER::RandomRange(int32_t a, int32_t b) {
    const int32_t lo = a < b ? a : b;
    const int32_t hi = a < b ? b : a;
    const int64_t n = static_cast<int64_t>(hi) - lo + 1;
    if (n == (int64_t(1) << 32))
        return 0; // the whole 32-bit range: the count wraps to 0, which is returned as such
    if (n > 0x7FFFFFFF) {
        // More values than one draw covers: lo plus one draw stays inside the range.
        return static_cast<int32_t>(lo + static_cast<int64_t>(Random()));
    }
    return static_cast<int32_t>(lo + Random() % static_cast<int32_t>(n));
}

int32_t TIMER::Now() const {
    return now_.load(std::memory_order_relaxed);
}

bool TIMER::Running() const {
    return running_.load(std::memory_order_acquire) != 0;
}

void TIMER::SetSpeed(float speed) {
    if (!std::isfinite(speed) || speed < 0.0f) return; // a clock does not run backwards or without bound
    std::lock_guard<std::mutex> lk(lock_);
    // Re-anchor at the present moment so the clock continues from its current value at the
    // new rate (while paused, from the moment of the pause).
    const uint32_t sys = running_.load(std::memory_order_relaxed) != 0 ? plat::Ticks() : paused_at_;
    offset_ = static_cast<int32_t>(ClockAt(sys));
    base_ = sys;
    speed_ = speed;
}

float TIMER::Speed() const {
    std::lock_guard<std::mutex> lk(lock_);
    return speed_;
}

void TIMER::Reseed(uint32_t seed) {
    std::lock_guard<std::mutex> lk(lock_);
    FillRing(seed);
}

void TIMER::SkipDraws(uint64_t n) {
    for (uint64_t k = 0; k < n; ++k)
        Random();
}

RANDOM_STATE TIMER::GetRandomState() const {
    std::lock_guard<std::mutex> lk(lock_);
    RANDOM_STATE s;
    for (int i = 0; i < 257; ++i)
        s.ring[i] = ring_[i];
    s.pos = ring_pos_;
    s.generator = plat::RandState();
    s.draws = draws_.load(std::memory_order_relaxed);
    return s;
}

void TIMER::SetRandomState(const RANDOM_STATE& s) {
    std::lock_guard<std::mutex> lk(lock_);
    for (int i = 0; i < 257; ++i)
        ring_[i] = s.ring[i];
    ring_pos_ = s.pos;
    plat::SetRandState(s.generator);
    draws_.store(s.draws, std::memory_order_relaxed);
}

TIMER& GameClock() {
    static TIMER clock;
    return clock;
}

namespace {
// Constructs the game clock during static initialisation, before main runs.
[[maybe_unused]] const bool gGameClockBuilt = (GameClock(), true);
} // namespace

int32_t TimerRandomRange(int32_t a, int32_t b) {
    return GameClock().RandomRange(a, b);
}
