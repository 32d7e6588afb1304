/*
 * Computes the colours of the scene's surfaces from noise instead of from image files. Most
 * functions take a surface position, blend a few fixed colours by noise at several scales and
 * write the albedo, some also bending the normal so that the light shows relief. The wood
 * functions return only a colour for a point on a plane. The numbers passed last to the noise
 * calls are seeds that keep the patterns independent of each other, so changing one changes the
 * look of that layer.
 */
#include "Textures.h"

#include "Noise.h"
#include "Views.h"

#include <cmath>

namespace art {

namespace {
Vec3 Tilt(Vec3 n, float dx, float dy) {
    return Normalize(n + Vec3{dx, dy, 0});
}
} // namespace

void GrassPath(const Hit& h, float pathDist, Vec3& albedo, Vec3& normal) {
    const Vec3 p = h.p;
    float g = Fbm(p * 9.f, 4, 11);
    Vec3 grass = Lerp(Rgb(84, 124, 44), Rgb(136, 164, 62), Smoothstep(0.3f, 0.72f, g));
    float moss = Fbm(p * 4.f + Vec3{3, 1, 0}, 3, 12);
    grass = Lerp(grass, Rgb(104, 124, 48), 0.5f * Smoothstep(0.55f, 0.75f, moss));
    float blades = ValueNoise(p * 110.f, 13);
    grass = grass * (0.88f + 0.24f * blades);
    // Tiny flowers scattered in the grass.
    Cell fl = Worley(p.x * 34.f, p.y * 34.f, 14);
    // Only cells whose id divides by nine carry a flower, and only close to the cell's point. The
    // petal colour uses higher bits of the id.
    if (fl.d1 < 0.13f && fl.id % 9 == 0) {
        static const Vec3 petals[4] = {Rgb(245, 240, 225), Rgb(250, 214, 90), Rgb(236, 150, 170),
                                       Rgb(190, 170, 240)};
        grass = Lerp(grass, petals[(fl.id >> 8) % 4], Smoothstep(0.13f, 0.06f, fl.d1));
    }
    // The grass darkens a little towards the slab's edge.
    float border = kTileHalf - std::max(std::fabs(p.x), std::fabs(p.y));
    grass = grass * (0.86f + 0.14f * Smoothstep(0.f, 0.045f, border));
    normal =
        Tilt(normal, 0.35f * (ValueNoise(p * 60.f, 15) - 0.5f), 0.35f * (ValueNoise(p * 60.f, 16) - 0.5f));

    // Sand with flagstones set into it.
    float jitter = (Fbm(p * 16.f, 3, 17) - 0.5f) * 0.05f;
    // The noise shifts the distance a little, so the path's border wavers. Smaller values lie
    // further into the path.
    float d = pathDist + jitter;
    if (d < 0.012f) {
        float grain = ValueNoise(p * 140.f, 18);
        Vec3 sand =
            Lerp(Rgb(186, 148, 92), Rgb(214, 182, 122), Fbm(p * 12.f, 3, 19)) * (0.92f + 0.14f * grain);
        Cell c = Worley(p.x * 10.5f, p.y * 10.5f, 20);
        // The distances to the nearest and second nearest cell point are almost equal along a cell
        // border. A small gap is therefore a sandy joint, a large one the inside of a flagstone.
        float gap = c.d2 - c.d1;
        Vec3 surf = sand;
        if (gap > 0.1f) {
            float tone = (c.id & 0xFF) / 255.f;
            Vec3 stone = Lerp(Rgb(150, 138, 118), Rgb(196, 182, 156), tone);
            stone = Lerp(stone, Rgb(170, 150, 120), 0.3f * ((c.id >> 8) & 1));
            stone = stone * (0.9f + 0.16f * Fbm(p * 40.f, 2, 21));
            // Worn, rounded edges: darker towards the joint.
            float edge = Smoothstep(0.1f, 0.32f, gap);
            surf = stone * (0.72f + 0.28f * edge);
            normal = Tilt(normal, (ValueNoise(p * 30.f, 22) - 0.5f) * 0.2f,
                          (ValueNoise(p * 30.f, 23) - 0.5f) * 0.2f);
        } else {
            surf = sand * 0.86f;
        }
        // Grass creeps over the path's edge; the edge lies a little lower (darker).
        float t = Smoothstep(0.012f, -0.01f, d);
        float rimShade = 1.f - 0.18f * Smoothstep(-0.03f, 0.f, d);
        // From -0.004 outwards the path shows only where the blade noise is above 0.35; elsewhere
        // the grass stays. This breaks up the soft blend given by t.
        albedo = Lerp(grass, surf * rimShade, t * (blades > 0.35f || d < -0.004f ? 1.f : 0.f));
        return;
    }
    // Grass next to the path is a little trodden.
    albedo = grass * (1.f - 0.12f * Smoothstep(0.05f, 0.012f, d));
}

void SlabSide(const Hit& h, Vec3& albedo, Vec3& normal) {
    const Vec3 p = h.p;
    float z = p.z;
    // The turf hangs over the side to an uneven depth: with noise 0.5 it ends at z = -0.033. This
    // part leaves the normal as it was.
    if (z > -0.028f - 0.01f * ValueNoise(p * 80.f, 30)) {
        albedo = Lerp(Rgb(62, 96, 36), Rgb(96, 130, 50), ValueNoise(p * 90.f, 31));
        return;
    }
    // z is stretched far more than x and y, so the noise changes quickly with depth and slowly
    // along the side, which gives flat layers of earth.
    float strata = ValueNoise(Vec3{p.x * 6.f, p.y * 6.f, z * 70.f}, 32);
    Vec3 earth = Lerp(Rgb(112, 88, 62), Rgb(150, 122, 88), strata);
    float stones = Fbm(p * 30.f, 3, 33);
    earth = Lerp(earth, Rgb(140, 134, 120), Smoothstep(0.58f, 0.7f, stones));
    albedo = earth * (0.9f + 0.1f * ValueNoise(p * 150.f, 34));
    normal = Normalize(normal + Vec3{0, 0, 0.15f * (strata - 0.5f)});
}

void HedgeLeaves(const Hit& h, Vec3& albedo, Vec3& normal, float& spec) {
    const Vec3 p = h.p;
    float n = Fbm(p * 34.f, 3, 40);
    albedo = Lerp(Rgb(52, 92, 36), Rgb(96, 146, 54), Smoothstep(0.2f, 0.8f, n));
    float leaf = ValueNoise(p * 150.f, 41);
    if (leaf > 0.72f) albedo = Lerp(albedo, Rgb(138, 176, 72), (leaf - 0.72f) * 2.5f);
    const float e = 0.012f;
    // Forward differences of the leaf noise along the three axes. Scale, octaves and seed must
    // equal those of n, or the difference would not be the slope of the pattern seen in the
    // colour.
    float gx = Fbm(p * 34.f + Vec3{e * 34.f, 0, 0}, 3, 40) - n;
    float gy = Fbm(p * 34.f + Vec3{0, e * 34.f, 0}, 3, 40) - n;
    float gz = Fbm(p * 34.f + Vec3{0, 0, e * 34.f}, 3, 40) - n;
    normal = Normalize(normal - Vec3{gx, gy, gz} * 6.f);
    spec = 0.05f;
}

// Lays rows of blocks over a face with coordinates u and v. Shift and block length are hashed from
// the row, so joints do not line up from row to row, and the tone is hashed from row and column.
// faceU and faceV are the directions of u and v in space, needed to tilt the normal.
void StoneBlocks(float u, float v, uint32_t seed, Vec3 base, Vec3& albedo, Vec3& normal, const Vec3& faceU,
                 const Vec3& faceV) {
    const float course = 0.085f, mortar = 0.007f;
    // Floor, not a cast alone, keeps the rows even below zero: v = -0.01 gives row -1 and fv =
    // 0.075.
    int row = int(std::floor(v / course));
    float fv = v - row * course;
    float shift = Hash01(row, 0, 0, seed) * 0.12f;
    float uu = u + shift;
    float len = 0.13f + 0.06f * Hash01(row, 1, 0, seed);
    int col = int(std::floor(uu / len));
    float fu = uu - col * len;
    float du = std::min(fu, len - fu), dv = std::min(fv, course - fv);
    float tone = Hash01(col, row, 2, seed);
    Vec3 stone = base * (0.82f + 0.3f * tone);
    stone = Lerp(stone, Rgb(150, 140, 110), 0.2f * Hash01(col, row, 3, seed));
    Vec3 q{u * 60.f, v * 60.f, float(seed)};
    stone = stone * (0.88f + 0.2f * Fbm(q, 3, seed + 5));
    float m = std::min(du, dv);
    // Mortar takes 0.007 on each side of a joint, so a joint is 0.014 wide. It returns early and
    // keeps the flat normal.
    if (m < mortar) {
        albedo = Rgb(88, 80, 68) * (0.9f + 0.2f * ValueNoise(q * 2.f, seed + 6));
        return;
    }
    float bevel = Smoothstep(mortar, mortar + 0.018f, m);
    albedo = stone * (0.78f + 0.22f * bevel);
    // Rounded block faces: tilt the normal towards the nearest joint.
    float tu = fu < len / 2 ? -1.f : 1.f, tv = fv < course / 2 ? -1.f : 1.f;
    // The tilt is strongest next to the mortar and gone 0.018 further in, so the middle of a block
    // stays flat.
    float k = (1 - bevel) * 0.6f;
    normal = Normalize(normal + (du < dv ? faceU * (tu * k) : faceV * (tv * k)));
}

Vec3 BoardWood(float x, float y, int period) {
    const float tau = 2 * kPi;
    float warp =
        period > 0 ? PeriodicFbm(x * 4.f, y * 4.f, 4 * period, 3, 50) : Fbm(Vec3{x * 4.f, y * 4.f, 0}, 3, 50);
    float fine =
        period > 0 ? PeriodicNoise(x * 60.f, y * 3.f, 0, 51) : ValueNoise(Vec3{x * 60.f, y * 3.f, 0}, 51);
    (void)fine;
    // 18 is a whole number, so the sine itself repeats with each whole step in y; a fraction would
    // leave a seam where the pattern is tiled.
    float rings = 0.5f + 0.5f * std::sin(tau * (18.f * y + 1.6f * warp));
    float streak = period > 0 ? PeriodicFbm(x * 2.f, y * 24.f, 2 * period, 2, 52)
                              : Fbm(Vec3{x * 2.f, y * 24.f, 0}, 2, 52);
    Vec3 c = Lerp(Rgb(70, 42, 24), Rgb(104, 66, 38), rings * 0.6f + streak * 0.4f);
    return c;
}

Vec3 TableWood(float x, float y) {
    const float tau = 2 * kPi;
    const float plank = 0.62f;
    int row = int(std::floor(y / plank));
    float fy = y - row * plank;
    // Each plank gets its own offset along the grain, so the pattern does not run on across the
    // joint to the next plank.
    float off = Hash01(row, 7, 0, 60) * 3.f;
    float warp = Fbm(Vec3{(x + off) * 1.5f, y * 9.f, 0}, 3, 61);
    float grain = 0.5f + 0.5f * std::sin(tau * (7.f * y + 2.2f * warp + off));
    float streak = Fbm(Vec3{(x + off) * 0.8f, y * 40.f, 1}, 3, 62);
    Vec3 c = Lerp(Rgb(138, 94, 58), Rgb(176, 126, 80), 0.55f * grain + 0.45f * streak);
    c = c * (0.88f + 0.2f * Hash01(row, 3, 0, 63));
    // Board joints and end cuts.
    float seam = std::min(fy, plank - fy);
    // The joint is darkest in its middle, at 0.45, and rises to 0.45 + 30 * 0.012 = 0.81 at its
    // rim.
    if (seam < 0.012f) c = c * (0.45f + 30.f * seam);
    // End cuts come every 3.1 units, shifted per plank. fmod keeps the sign of its first argument,
    // so the added 100 keeps moderately negative x from counting as a cut everywhere.
    float cut = std::fmod(x + off * 2.f + 100.f, 3.1f);
    if (cut < 0.012f) c = c * 0.55f;
    return c;
}

} // namespace art
