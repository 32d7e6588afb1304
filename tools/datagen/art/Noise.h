// Deterministic procedural noise for the art textures (no global state, no random device).
#pragma once

#include "Vec.h"

#include <cstdint>

namespace art {

uint32_t Hash(int x, int y, int z, uint32_t seed);
float Hash01(int x, int y, int z, uint32_t seed);
// Value noise with quintic smoothing, in [0, 1].
float ValueNoise(Vec3 p, uint32_t seed);
// Fractal sum of `octaves` value noises, in about [0, 1].
float Fbm(Vec3 p, int octaves, uint32_t seed);
// 2-D value noise that repeats every `period` cells along x and y (for seamless tiles).
float PeriodicNoise(float x, float y, int period, uint32_t seed);
float PeriodicFbm(float x, float y, int period, int octaves, uint32_t seed);
// Cellular (Worley) noise: distance to the nearest and second-nearest feature point and the
// nearest cell's id, for flagstones and scales. `period` > 0 makes it repeat.
struct Cell {
    float d1, d2;
    uint32_t id;
};
Cell Worley(float x, float y, uint32_t seed, int period = 0);

// Small deterministic generator for choices made while building scenes.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next() {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return uint32_t(s >> 11);
    }
    float Uniform() { return (Next() & 0xFFFFFF) / float(0x1000000); }
    float Range(float a, float b) { return a + (b - a) * Uniform(); }
    int Int(int n) { return int(Next() % uint32_t(n)); }
};

} // namespace art
