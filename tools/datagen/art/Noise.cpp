/*
 * Produces repeatable noise by hashing integer lattice coordinates with a seed, so equal inputs
 * give equal textures. Lattice values are blended smoothly into value noise, octaves of that are
 * summed into fractal noise, and the cellular noise places one hashed point in each cell. The
 * periodic variants wrap the lattice coordinates before hashing, which makes opposite edges of a
 * tile meet.
 */
#include "Noise.h"

#include <cmath>

namespace art {

// The rotations between the coordinates make their order count, so (1, 2) and (2, 1) are mixed
// differently.
uint32_t Hash(int x, int y, int z, uint32_t seed) {
    uint32_t h = seed * 0x27d4eb2du;
    h ^= uint32_t(x) * 0x85ebca6bu;
    h = (h << 13) | (h >> 19);
    h ^= uint32_t(y) * 0xc2b2ae35u;
    h = (h << 17) | (h >> 15);
    h ^= uint32_t(z) * 0x165667b1u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float Hash01(int x, int y, int z, uint32_t seed) {
    // A float holds 24 bits exactly, so the result never rounds up to 1.
    return (Hash(x, y, z, seed) & 0xFFFFFF) / float(0x1000000);
}

namespace {
inline float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}
inline int Wrap(int v, int p) {
    // The second modulo handles negative cells: with p = 4, v = -1 gives (-1 + 4) % 4 = 3. A
    // period of 0 or less turns wrapping off.
    return p > 0 ? ((v % p) + p) % p : v;
}
} // namespace

float ValueNoise(Vec3 p, uint32_t seed) {
    float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    int ix = int(fx), iy = int(fy), iz = int(fz);
    float tx = Fade(p.x - fx), ty = Fade(p.y - fy), tz = Fade(p.z - fz);
    float c[2][2][2];
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                c[k][j][i] = Hash01(ix + i, iy + j, iz + k, seed);
    float a = Mix(Mix(c[0][0][0], c[0][0][1], tx), Mix(c[0][1][0], c[0][1][1], tx), ty);
    float b = Mix(Mix(c[1][0][0], c[1][0][1], tx), Mix(c[1][1][0], c[1][1][1], tx), ty);
    return Mix(a, b, tz);
}

float Fbm(Vec3 p, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * ValueNoise(p, seed + uint32_t(o) * 101u);
        norm += amp;
        p = p * 2.03f + Vec3{17.1f, 5.3f, 9.7f};
        amp *= 0.5f;
    }
    // Dividing by the summed weights keeps the range of one octave; `octaves` must be at least 1,
    // or this is 0 / 0.
    return sum / norm;
}

float PeriodicNoise(float x, float y, int period, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = Fade(x - fx), ty = Fade(y - fy);
    auto h = [&](int i, int j) { return Hash01(Wrap(ix + i, period), Wrap(iy + j, period), 0, seed); };
    return Mix(Mix(h(0, 0), h(1, 0), tx), Mix(h(0, 1), h(1, 1), tx), ty);
}

float PeriodicFbm(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * PeriodicNoise(x, y, period, seed + uint32_t(o) * 101u);
        norm += amp;
        // The period doubles with the coordinates, so every octave repeats over the same input
        // distance.
        x *= 2, y *= 2, period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

Cell Worley(float x, float y, uint32_t seed, int period) {
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    Cell c{1e9f, 1e9f, 0};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            int cx = ix + i, cy = iy + j;
            // Wrapped cells feed the hash only. The point's position uses the unwrapped cell, so
            // distances stay right across the seam.
            int hx = Wrap(cx, period), hy = Wrap(cy, period);
            float px = cx + 0.15f + 0.7f * Hash01(hx, hy, 1, seed);
            float py = cy + 0.15f + 0.7f * Hash01(hx, hy, 2, seed);
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < c.d1) {
                // The old nearest distance becomes the second nearest before it is replaced.
                c.d2 = c.d1;
                c.d1 = d;
                c.id = Hash(hx, hy, 3, seed);
            } else if (d < c.d2) {
                c.d2 = d;
            }
        }
    return c;
}

} // namespace art
