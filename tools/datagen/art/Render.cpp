/*
 * Ray-casts scenes of simple solids into small pixel-art frames with an orthographic camera.
 * Render first fills a depth buffer that records the nearest solid for each sub-pixel sample, then
 * builds a shadow map with the same intersection code, shades the samples, and finally reduces
 * them to pixels with outlines and 16-bit colours. Each solid is prepared once, and both casting
 * passes share that data by its index in the scene. Intersection runs in a solid's unscaled local
 * frame, except for capsules, which are cast in world space.
 */
#include "Render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace art {

// sx and sy are the world directions of screen right and screen down. World z enters sy with a
// negative sign, so higher points appear further up.
Camera Camera::Make(float scale, float elevation) {
    Camera c;
    c.scale = scale;
    c.elevation = elevation;
    const float r = 1.f / std::sqrt(2.f);
    c.sx = {r, -r, 0};
    float s = std::sin(elevation), co = std::cos(elevation);
    c.sy = {s * r, s * r, -co};
    Vec3 d = Normalize(Cross(c.sx, c.sy));
    // The view direction must point down into the scene; for an elevation above 0 the cross
    // product points up and is turned round.
    if (d.z > 0) d = -d;
    c.dir = d;
    return c;
}

// Picks scale and tilt so that one world unit along x moves stepX pixels right and stepY down. For
// 60 and 30 the sine is 0.5, so the elevation is 30 degrees and the scale about 84.9.
Camera Camera::Board(float stepX, float stepY) {
    return Make(stepX * std::sqrt(2.f), std::asin(std::clamp(stepY / stepX, 0.f, 1.f)));
}

// Stored as a unit sphere with a scale for each axis, so unequal radii give an ellipsoid.
Prim& Scene::Sphere(Vec3 c, Vec3 radii, int mat, const Mat3& rot) {
    Prim p;
    p.shape = Shape::Sphere;
    p.pos = c, p.scale = radii, p.rot = rot, p.material = mat;
    return Add(p);
}

Prim& Scene::Box(Vec3 c, Vec3 half, int mat, const Mat3& rot, float bevel) {
    Prim p;
    p.shape = Shape::Box;
    p.pos = c, p.scale = half, p.rot = rot, p.material = mat, p.bevel = bevel;
    return Add(p);
}

// The local cone has height 1 and a larger radius of 1, with the real size moved into the scale:
// radii 2 and 1 become scale 2 with r0 = 1 and r1 = 0.5. `squash` flattens the section along the
// local y axis.
Prim& Scene::Cone(Vec3 base, Vec3 axis, float r0, float r1, int mat, float squash) {
    Prim p;
    p.shape = Shape::Cone;
    float len = Length(axis);
    p.rot = AlignZ(axis);
    p.pos = base;
    float rm = std::max(r0, r1);
    // Avoids dividing by zero when both radii are 0.
    if (rm <= 0) rm = 1e-4f;
    p.scale = {rm, rm * squash, len};
    p.r0 = r0 / rm, p.r1 = r1 / rm;
    p.material = mat;
    return Add(p);
}

// Keeps its end points in world coordinates and sets neither position, rotation nor scale, so code
// that applies a local frame has to treat capsules apart.
Prim& Scene::Capsule(Vec3 a, Vec3 b, float r, int mat) {
    Prim p;
    p.shape = Shape::Capsule;
    p.a = a, p.b = b, p.radius = r, p.material = mat;
    return Add(p);
}

Prim& Scene::Convex(const std::vector<Plane>& planes, Vec3 bmin, Vec3 bmax, Vec3 pos, int mat,
                    const Mat3& rot, Vec3 scale) {
    Prim p;
    p.shape = Shape::Convex;
    p.planes = planes, p.bmin = bmin, p.bmax = bmax, p.pos = pos, p.material = mat, p.rot = rot,
    p.scale = scale;
    return Add(p);
}

// The distance function and its bounds are in local coordinates. The bounds must enclose the
// surface, since HitSdf never looks outside them.
Prim& Scene::Sdf(std::function<float(Vec3)> f, Vec3 bmin, Vec3 bmax, Vec3 pos, int mat, const Mat3& rot) {
    Prim p;
    p.shape = Shape::Sdf;
    p.sdf = std::move(f), p.bmin = bmin, p.bmax = bmax, p.pos = pos, p.material = mat, p.rot = rot;
    return Add(p);
}

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kFar = 50.f; // ray origins start this far in front of the scene

// Local bounds of a solid in its unscaled local frame.
void LocalBounds(const Prim& p, Vec3& lo, Vec3& hi) {
    switch (p.shape) {
    case Shape::Cylinder:
    case Shape::Cone: {
        float r = std::max(p.r0, p.r1);
        lo = {-r, -r, 0}, hi = {r, r, 1};
        break;
    }
    case Shape::Convex:
    case Shape::Sdf:
        lo = p.bmin, hi = p.bmax;
        break;
    // Spheres and boxes fill the cube from -1 to 1 before scaling.
    default:
        lo = {-1, -1, -1}, hi = {1, 1, 1};
    }
}

// World-space corners of a solid's bounds.
void WorldCorners(const Prim& p, Vec3 out[8]) {
    if (p.shape == Shape::Capsule) {
        Vec3 lo = Min(p.a, p.b) - Vec3{p.radius, p.radius, p.radius};
        Vec3 hi = Max(p.a, p.b) + Vec3{p.radius, p.radius, p.radius};
        // The three bits of i choose low or high for x, y and z: i = 5 is high x, low y, high z.
        for (int i = 0; i < 8; ++i)
            out[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        return;
    }
    Vec3 lo, hi;
    LocalBounds(p, lo, hi);
    for (int i = 0; i < 8; ++i) {
        Vec3 c{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        // Scale, then rotate, then move. Intersect undoes the same steps in reverse order, so the
        // two must be changed together.
        out[i] = p.pos + p.rot * (c * p.scale);
    }
}

struct LocalHit {
    float t;
    Vec3 n; // local (unscaled-frame) normal, not normalised
};

// Solves a*t*t + 2*b*t + c = 0 for the unit sphere, with b as half the usual middle term, so no
// factors of 4 and 2 appear. The near root is tried first, and the far one serves rays that start
// inside.
bool HitSphere(Vec3 o, Vec3 d, LocalHit& h) {
    float a = Dot(d, d), b = Dot(o, d), c = Dot(o, o) - 1;
    float disc = b * b - a * c;
    if (disc < 0) return false;
    float s = std::sqrt(disc);
    float t = (-b - s) / a;
    if (t < 0) t = (-b + s) / a;
    if (t < 0) return false;
    h.t = t;
    h.n = o + d * t;
    return true;
}

// The radius at height z is r0 + k * z for z from 0 to 1, and k = 0 gives a cylinder. The side and
// the two end discs are tested one after the other, and the nearest hit wins.
bool HitCone(Vec3 o, Vec3 d, float r0, float r1, LocalHit& h) {
    float k = r1 - r0;
    float best = kInf;
    Vec3 bn;
    float A = d.x * d.x + d.y * d.y - k * k * d.z * d.z;
    float rz = r0 + k * o.z;
    float B = o.x * d.x + o.y * d.y - k * d.z * rz;
    float C = o.x * o.x + o.y * o.y - rz * rz;
    if (std::fabs(A) > 1e-12f) {
        float disc = B * B - A * C;
        if (disc >= 0) {
            float s = std::sqrt(disc);
            for (float t : {(-B - s) / A, (-B + s) / A}) {
                if (t < 0 || t >= best) continue;
                Vec3 p = o + d * t;
                // The equation also describes the cone's mirror image beyond its tip, where the
                // radius is negative; those hits are dropped along with those above or below the
                // ends.
                if (p.z < 0 || p.z > 1 || r0 + k * p.z < 0) continue;
                best = t;
                // The gradient of x*x + y*y - radius*radius, halved. It tilts up or down as the
                // side widens or narrows.
                bn = {p.x, p.y, -k * (r0 + k * p.z)};
            }
        }
    }
    if (std::fabs(d.z) > 1e-12f) {
        for (int cap = 0; cap < 2; ++cap) {
            float t = (cap - o.z) / d.z;
            if (t < 0 || t >= best) continue;
            Vec3 p = o + d * t;
            float r = cap ? r1 : r0;
            if (p.x * p.x + p.y * p.y <= r * r) {
                best = t;
                bn = {0, 0, cap ? 1.f : -1.f};
            }
        }
    }
    if (best == kInf) return false;
    h.t = best, h.n = bn;
    return true;
}

// Slab test: the ray is inside the box between the latest entry and the earliest exit over the
// three axes.
bool HitBox(Vec3 o, Vec3 d, LocalHit& h) {
    float tn = -kInf, tf = kInf;
    int axis = 0;
    float sign = 1;
    const float oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a pair of faces either misses outright or is not limited by them;
        // dividing would give infinities.
        if (std::fabs(dd[i]) < 1e-12f) {
            if (oo[i] < -1 || oo[i] > 1) return false;
            continue;
        }
        float t1 = (-1 - oo[i]) / dd[i], t2 = (1 - oo[i]) / dd[i];
        // Without a swap the ray enters through the -1 face, so the normal is negative; a swap
        // means it came from the +1 side.
        float s = -1;
        if (t1 > t2) std::swap(t1, t2), s = 1;
        if (t1 > tn) tn = t1, axis = i, sign = s;
        tf = std::min(tf, t2);
    }
    if (tn > tf || tf < 0) return false;
    h.t = tn < 0 ? tf : tn;
    h.n = {axis == 0 ? sign : 0.f, axis == 1 ? sign : 0.f, axis == 2 ? sign : 0.f};
    return true;
}

// The solid is the set of points with Dot(n, x) <= d for every plane. Planes facing the ray move
// the entry later, the others move the exit earlier, and the ray misses once entry passes exit.
bool HitConvex(const std::vector<Plane>& planes, Vec3 o, Vec3 d, LocalHit& h) {
    float tn = -kInf, tf = kInf;
    Vec3 n;
    for (const Plane& pl : planes) {
        float den = Dot(pl.n, d), num = pl.d - Dot(pl.n, o);
        if (std::fabs(den) < 1e-12f) {
            // The ray runs along the plane, so a start on its outer side can never get in.
            if (num < 0) return false;
            continue;
        }
        float t = num / den;
        if (den < 0) {
            if (t > tn) tn = t, n = pl.n;
        } else {
            tf = std::min(tf, t);
        }
        if (tn > tf) return false;
    }
    // An entry still at minus infinity means that no plane faced the ray, which also covers an
    // empty plane list.
    if (tf < 0 || tn == -kInf) return false;
    h.t = tn < 0 ? tf : tn;
    h.n = n;
    return true;
}

// Works in world space and needs rd to have length 1, as the terms leave out Dot(rd, rd). The
// cylinder side is tried first, then the two end spheres.
bool HitCapsule(const Prim& p, Vec3 ro, Vec3 rd, LocalHit& h) {
    Vec3 ba = p.b - p.a, oa = ro - p.a;
    float r = p.radius;
    float baba = Dot(ba, ba), bard = Dot(ba, rd), baoa = Dot(ba, oa), rdoa = Dot(rd, oa), oaoa = Dot(oa, oa);
    float a = baba - bard * bard, b = baba * rdoa - baoa * bard, c = baba * oaoa - baoa * baoa - r * r * baba;
    float disc = b * b - a * c;
    if (a > 1e-12f && disc >= 0) {
        float t = (-b - std::sqrt(disc)) / a;
        float y = baoa + t * bard;
        // y is the position along the axis times its squared length, so 0 to baba is the stretch
        // between the end points. Outside it only the round ends can be hit.
        if (y > 0 && y < baba && t >= 0) {
            Vec3 q = ro + rd * t;
            h.t = t;
            // The normal runs from the nearest point on the axis to the hit.
            h.n = q - (p.a + ba * (y / baba));
            return true;
        }
    }
    // Also reached when the ray runs along the axis or both ends coincide, as `a` is then about 0.
    // Two equal end points therefore still draw as a sphere.
    float best = kInf;
    for (const Vec3& e : {p.a, p.b}) {
        Vec3 oc = ro - e;
        float bb = Dot(rd, oc), cc = Dot(oc, oc) - r * r, hh = bb * bb - cc;
        if (hh < 0) continue;
        float t = -bb - std::sqrt(hh);
        if (t >= 0 && t < best) {
            best = t;
            h.n = ro + rd * t - e;
        }
    }
    if (best == kInf) return false;
    h.t = best;
    return true;
}

bool HitSdf(const Prim& p, Vec3 o, Vec3 d, LocalHit& h) {
    // Clip the ray to the bounds, then sphere-trace.
    float tn = 0, tf = kInf;
    const float oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z};
    const float lo[3] = {p.bmin.x, p.bmin.y, p.bmin.z}, hi[3] = {p.bmax.x, p.bmax.y, p.bmax.z};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(dd[i]) < 1e-12f) {
            if (oo[i] < lo[i] || oo[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - oo[i]) / dd[i], t2 = (hi[i] - oo[i]) / dd[i];
        if (t1 > t2) std::swap(t1, t2);
        tn = std::max(tn, t1), tf = std::min(tf, t2);
    }
    if (tn > tf) return false;
    float size = Length(p.bmax - p.bmin);
    // The tolerance follows the size of the bounds, so small and large shapes get the same
    // relative precision: a diagonal of 2 gives 0.0004.
    float eps = size * 2e-4f;
    float t = tn;
    // The step limit bounds the cost of rays that graze the surface; when it runs out, the ray
    // counts as a miss.
    for (int i = 0; i < 160 && t <= tf; ++i) {
        Vec3 q = o + d * t;
        float dist = p.sdf(q);
        if (dist < eps) {
            const float e = size * 1e-3f;
            // Six more samples give the gradient by central differences. It is left unnormalised,
            // as WorldNormal does that.
            h.n = {p.sdf(q + Vec3{e, 0, 0}) - p.sdf(q - Vec3{e, 0, 0}),
                   p.sdf(q + Vec3{0, e, 0}) - p.sdf(q - Vec3{0, e, 0}),
                   p.sdf(q + Vec3{0, 0, e}) - p.sdf(q - Vec3{0, 0, e})};
            h.t = t;
            return true;
        }
        // Steps stop a little short of the reported distance, which helps with functions that
        // overstate it slightly. The lower limit keeps the ray moving.
        t += std::max(dist * 0.9f, eps);
    }
    return false;
}

// A solid prepared for casting: the ray is moved into the local frame once per solid.
struct Prepared {
    const Prim* p;
    // One over the scale, used to bring rays into the local frame and normals out of it.
    Vec3 invScale;
    int x0, y0, x1, y1; // sample bounds (inclusive-exclusive), or light-map texel bounds
    // A screen-space capsule (sample units) that holds the solid: samples outside it are skipped
    // without casting (limbs and cones are thin and diagonal, their boxes mostly empty).
    bool useCap = false;
    float ax = 0, ay = 0, bx = 0, by = 0, r2 = 0;
    float minDepth = 0; // nearest possible depth of the solid along the view
};

// Axis segment (world) and radius of a solid's bounding capsule, when it has a useful one.
bool AxisCapsule(const Prim& p, Vec3& a, Vec3& b, float& r) {
    switch (p.shape) {
    case Shape::Capsule:
        a = p.a, b = p.b, r = p.radius;
        return true;
    case Shape::Sphere:
        // The largest of the three radii, so the circle on screen also holds a stretched
        // ellipsoid.
        a = b = p.pos, r = std::max(p.scale.x, std::max(p.scale.y, p.scale.z));
        return true;
    case Shape::Cylinder:
    case Shape::Cone: {
        a = p.pos, b = p.pos + p.rot * Vec3{0, 0, p.scale.z};
        // The larger end radius is used for the full length, so the capsule holds the whole cone
        // with its flat ends.
        r = std::max(p.r0, p.r1) * std::max(p.scale.x, p.scale.y);
        return true;
    }
    default:
        // Boxes, convex solids and distance functions are limited by their screen rectangle alone.
        return false;
    }
}

inline bool InCap(const Prepared& pp, float x, float y) {
    float dx = pp.bx - pp.ax, dy = pp.by - pp.ay;
    float l2 = dx * dx + dy * dy;
    // Nearest point on the segment as a fraction of its length. Spheres have both ends in one
    // place, and the test for l2 avoids a division by zero there.
    float t = l2 > 0 ? std::clamp(((x - pp.ax) * dx + (y - pp.ay) * dy) / l2, 0.f, 1.f) : 0.f;
    float ex = x - pp.ax - dx * t, ey = y - pp.ay - dy * t;
    return ex * ex + ey * ey <= pp.r2;
}

// Gives the hit distance, a local normal that is not normalised, and the local hit position that
// textures and bevels use. A capsule's position is measured from its first end point and is not
// rotated.
bool Intersect(const Prim& p, const Prepared& pp, Vec3 ro, Vec3 rd, LocalHit& h, Vec3& localPos) {
    if (p.shape == Shape::Capsule) {
        if (!HitCapsule(p, ro, rd, h)) return false;
        localPos = ro + rd * h.t - p.a;
        return true;
    }
    Vec3 o = p.rot.TransposeMul(ro - p.pos) * pp.invScale;
    // The direction is deliberately not normalised after scaling. That way t means the same along
    // the local ray and the world ray, and hits on different solids can be compared directly.
    Vec3 d = p.rot.TransposeMul(rd) * pp.invScale;
    bool ok = false;
    switch (p.shape) {
    case Shape::Sphere:
        ok = HitSphere(o, d, h);
        break;
    case Shape::Cylinder:
        // A cylinder is cast as a cone with both radii 1; its size lies in the scale alone.
        ok = HitCone(o, d, 1, 1, h);
        break;
    case Shape::Cone:
        ok = HitCone(o, d, p.r0, p.r1, h);
        break;
    case Shape::Box:
        ok = HitBox(o, d, h);
        break;
    case Shape::Convex:
        ok = HitConvex(p.planes, o, d, h);
        break;
    case Shape::Sdf:
        ok = HitSdf(p, o, d, h);
        break;
    case Shape::Capsule:
        break;
    }
    if (ok) localPos = o + d * h.t;
    return ok;
}

// Normals are multiplied by the inverse scale, not the scale, to stay at right angles to a
// stretched surface: with scale (2, 1, 1), a local (1, 1, 0) becomes (0.5, 1, 0) before
// normalising.
Vec3 WorldNormal(const Prim& p, const Prepared& pp, const LocalHit& h, Vec3 lp) {
    if (p.shape == Shape::Capsule) return Normalize(h.n);
    Vec3 n = h.n;
    if (p.shape == Shape::Box && p.bevel > 0) {
        // Round the edges: tilt the normal towards each axis near its faces.
        const float l[3] = {lp.x, lp.y, lp.z}, s[3] = {p.scale.x, p.scale.y, p.scale.z};
        float nn[3] = {n.x, n.y, n.z};
        for (int i = 0; i < 3; ++i) {
            // Skips the axis of the face that was hit; only the other two can add tilt.
            if (nn[i] != 0) continue;
            // The bevel starts at this fraction of the half size. With bevel 0.1 on a half size of
            // 1 it starts at 0.9, and at 0.95 the added tilt is 0.5 to the power 1.5, times 1.2,
            // or about 0.42.
            float e = 1 - std::min(0.9f, p.bevel / s[i]);
            float a = std::fabs(l[i]);
            if (a > e) nn[i] = (l[i] > 0 ? 1.f : -1.f) * std::pow((a - e) / (1 - e), 1.5f) * 1.2f;
        }
        n = {nn[0], nn[1], nn[2]};
    }
    return Normalize(p.rot * (n * pp.invScale));
}

// Projects the eight corners of the bounds, so the rectangle may be larger than the solid's
// outline but does not cut into it.
void ScreenBounds(const Prim& p, const Camera& cam, float& x0, float& y0, float& x1, float& y1) {
    Vec3 c[8];
    WorldCorners(p, c);
    x0 = y0 = kInf, x1 = y1 = -kInf;
    for (const Vec3& v : c) {
        float sx = cam.ScreenX(v), sy = cam.ScreenY(v);
        x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
    }
}

// Orthographic depth map seen from the light.
struct ShadowMap {
    // lz points towards the light, while lx and ly span the map.
    Vec3 lx, ly, lz;
    float texel = 0.01f;
    float u0 = 0, v0 = 0;
    int w = 0, h = 0;
    std::vector<float> depth; // distance from the light plane; kInf = lit

    float Sample(int i, int j) const {
        // Points outside the map have no caster between them and the light.
        if (i < 0 || j < 0 || i >= w || j >= h) return kInf;
        return depth[size_t(j) * w + i];
    }
    // Fraction of light reaching world point p (1 = fully lit).
    float Lit(Vec3 p, float soft) const {
        // Without casters the map stays empty and everything is lit.
        if (w == 0) return 1;
        // Taking off half a texel makes whole numbers fall on texel centres, where BuildShadowMap
        // cast its rays.
        float u = (Dot(p, lx) - u0) / texel - 0.5f, v = (Dot(p, ly) - v0) / texel - 0.5f;
        // Distance from the plane at kFar along the light, the same measure as the stored hit
        // distances.
        float dp = kFar - Dot(p, lz);
        // The tolerance grows with the texel size; without it, surfaces would shade themselves in
        // spots where one texel spans a slope.
        float bias = texel * 2.5f;
        float lit = 0;
        int n = 0;
        // Nine taps, `soft` texels apart, each blend four lit-or-not answers. Comparing before
        // blending gives a soft edge, whereas blending the depths would invent surfaces between
        // near and far ones.
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di) {
                float su = u + di * soft, sv = v + dj * soft;
                int iu = int(std::floor(su)), iv = int(std::floor(sv));
                float fu = su - iu, fv = sv - iv;
                float s00 = dp > Sample(iu, iv) + bias ? 0.f : 1.f;
                float s10 = dp > Sample(iu + 1, iv) + bias ? 0.f : 1.f;
                float s01 = dp > Sample(iu, iv + 1) + bias ? 0.f : 1.f;
                float s11 = dp > Sample(iu + 1, iv + 1) + bias ? 0.f : 1.f;
                lit += Mix(Mix(s00, s10, fu), Mix(s01, s11, fu), fv);
                ++n;
            }
        return lit / n;
    }
};

// Needs `prep` filled for every solid, in scene order. It measures the casters across the light
// direction, sizes the map to hold them, and keeps the smallest hit distance in each texel.
ShadowMap BuildShadowMap(const Scene& scene, float texel, std::vector<Prepared>& prep) {
    ShadowMap sm;
    Mat3 f = AlignZ(scene.light.dir);
    sm.lx = f.c0, sm.ly = f.c1, sm.lz = f.c2;
    float u0 = kInf, v0 = kInf, u1 = -kInf, v1 = -kInf;
    std::vector<int> casters;
    for (size_t i = 0; i < scene.prims.size(); ++i) {
        const Prim& p = scene.prims[i];
        // Visibility is not checked here, so a hidden solid with this flag set still throws a
        // shadow.
        if (!p.castShadow) continue;
        casters.push_back(int(i));
        Vec3 c[8];
        WorldCorners(p, c);
        for (const Vec3& v : c) {
            u0 = std::min(u0, Dot(v, sm.lx)), u1 = std::max(u1, Dot(v, sm.lx));
            v0 = std::min(v0, Dot(v, sm.ly)), v1 = std::max(v1, Dot(v, sm.ly));
        }
    }
    if (casters.empty()) return sm;
    float extent = std::max(u1 - u0, v1 - v0);
    // Limits the map to roughly 900 texels a side by making them coarser: an extent of 18 needs
    // texels of at least 0.02.
    sm.texel = std::max(texel, extent / 900.f);
    // Two spare texels at the low side, matched by the extra ones in the width and height below.
    sm.u0 = u0 - sm.texel * 2, sm.v0 = v0 - sm.texel * 2;
    sm.w = int((u1 - sm.u0) / sm.texel) + 3, sm.h = int((v1 - sm.v0) / sm.texel) + 3;
    sm.depth.assign(size_t(sm.w) * sm.h, kInf);
    for (int idx : casters) {
        const Prim& p = scene.prims[idx];
        Prepared& pp = prep[idx];
        Vec3 c[8];
        WorldCorners(p, c);
        float a0 = kInf, b0 = kInf, a1 = -kInf, b1 = -kInf;
        for (const Vec3& v : c) {
            a0 = std::min(a0, Dot(v, sm.lx)), a1 = std::max(a1, Dot(v, sm.lx));
            b0 = std::min(b0, Dot(v, sm.ly)), b1 = std::max(b1, Dot(v, sm.ly));
        }
        // Casts only into the texels under this solid's own bounds, with a margin for rounding,
        // clipped to the map.
        int i0 = std::max(0, int((a0 - sm.u0) / sm.texel) - 1),
            i1 = std::min(sm.w, int((a1 - sm.u0) / sm.texel) + 2);
        int j0 = std::max(0, int((b0 - sm.v0) / sm.texel) - 1),
            j1 = std::min(sm.h, int((b1 - sm.v0) / sm.texel) + 2);
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) {
                Vec3 ro = sm.lx * (sm.u0 + (i + 0.5f) * sm.texel) + sm.ly * (sm.v0 + (j + 0.5f) * sm.texel) +
                          sm.lz * kFar;
                LocalHit h;
                Vec3 lp;
                if (Intersect(p, pp, ro, -sm.lz, h, lp)) {
                    float& d = sm.depth[size_t(j) * sm.w + i];
                    d = std::min(d, h.t);
                }
            }
    }
    return sm;
}

float Luma(const Vec3& c) {
    return 0.299f * c.x + 0.587f * c.y + 0.114f * c.z;
}

} // namespace

// Covers the visible solids with a margin of one pixel: screen x from 2.3 to 7.6 gives x = 1 and a
// width of 8, pixels 1 to 8.
Window Bounds(const Scene& scene, const Camera& cam) {
    float x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    for (const Prim& p : scene.prims) {
        if (!p.visible) continue;
        float a, b, c, d;
        ScreenBounds(p, cam, a, b, c, d);
        x0 = std::min(x0, a), y0 = std::min(y0, b), x1 = std::max(x1, c), y1 = std::max(y1, d);
    }
    // Nothing visible still yields a 1 x 1 window, so the caller gets a valid picture.
    if (x0 == kInf) return {0, 0, 1, 1};
    Window w;
    w.x = int(std::floor(x0)) - 1, w.y = int(std::floor(y0)) - 1;
    w.w = int(std::ceil(x1)) + 1 - w.x, w.h = int(std::ceil(y1)) + 1 - w.y;
    return w;
}

Frame Render(const Scene& scene, const Camera& cam, const RenderOptions& opt) {
    return Render(scene, cam, Bounds(scene, cam), opt);
}

// Solids are prepared and cast one by one rather than sample by sample, which lets bounds and
// depth reject most of the work early. Everything in `prep`, `depth` and `primOf` is in samples,
// ss per pixel along each axis.
Frame Render(const Scene& scene, const Camera& cam, const Window& win, const RenderOptions& opt) {
    const int ss = std::max(1, opt.ss);
    const int W = win.w * ss, H = win.h * ss;
    const size_t N = size_t(W) * H;
    std::vector<float> depth(N, kInf);
    std::vector<int> primOf(N, -1);

    std::vector<Prepared> prep(scene.prims.size());
    for (size_t i = 0; i < scene.prims.size(); ++i) {
        const Prim& p = scene.prims[i];
        Prepared& pp = prep[i];
        pp.p = &p;
        // No component of a solid's scale may be 0.
        pp.invScale = {1 / p.scale.x, 1 / p.scale.y, 1 / p.scale.z};
        float a, b, c, d;
        ScreenBounds(p, cam, a, b, c, d);
        pp.x0 = std::max(0, int(std::floor((a - win.x) * ss)) - 1);
        pp.y0 = std::max(0, int(std::floor((b - win.y) * ss)) - 1);
        pp.x1 = std::min(W, int(std::ceil((c - win.x) * ss)) + 1);
        pp.y1 = std::min(H, int(std::ceil((d - win.y) * ss)) + 1);
        Vec3 ca, cb;
        float cr;
        if (AxisCapsule(p, ca, cb, cr)) {
            pp.useCap = true;
            // Sample i lies at i + 0.5 on the screen, so the half is taken off once here and InCap
            // can use plain indices.
            pp.ax = (cam.ScreenX(ca) - win.x) * ss - 0.5f, pp.ay = (cam.ScreenY(ca) - win.y) * ss - 0.5f;
            pp.bx = (cam.ScreenX(cb) - win.x) * ss - 0.5f, pp.by = (cam.ScreenY(cb) - win.y) * ss - 0.5f;
            // The extra 1.5 samples make up for rounding, so that outline samples are not lost.
            float rr = cr * cam.scale * ss + 1.5f;
            pp.r2 = rr * rr;
        }
        Vec3 corners[8];
        WorldCorners(p, corners);
        // The nearest corner of the bounds is at least as near as any point of the solid, which
        // makes it usable for early rejection.
        pp.minDepth = kInf;
        for (const Vec3& v : corners)
            pp.minDepth = std::min(pp.minDepth, Dot(v, cam.dir));
    }

    // Ray origin of sample (i, j): a point on the screen plane pulled back along the view.
    const float inv = 1.f / (cam.scale * ss);
    // Origin for sample (0, 0): its centre on the screen plane, moved back by kFar so that solids
    // lie ahead of it. Other samples add whole steps along sx and sy.
    const Vec3 base = (cam.sx * (win.x * ss + 0.5f) + cam.sy * (win.y * ss + 0.5f)) * inv - cam.dir * kFar;
    const Vec3 stepI = cam.sx * inv, stepJ = cam.sy * inv;

    for (size_t pi = 0; pi < scene.prims.size(); ++pi) {
        const Prim& p = scene.prims[pi];
        if (!p.visible) continue;
        const Prepared& pp = prep[pi];
        // Depth of the solid's nearest point, measured like the samples' hit distances.
        const float nearT = pp.minDepth - Dot(base, cam.dir) - 1e-3f;
        for (int j = pp.y0; j < pp.y1; ++j)
            for (int i = pp.x0; i < pp.x1; ++i) {
                size_t k0 = size_t(j) * W + i;
                // Whatever is already stored here is nearer than this solid can get, so the cast
                // is skipped.
                if (depth[k0] < nearT) continue;
                if (pp.useCap && !InCap(pp, float(i), float(j))) continue;
                Vec3 ro = base + stepI * float(i) + stepJ * float(j);
                LocalHit h;
                Vec3 lp;
                if (!Intersect(p, pp, ro, cam.dir, h, lp)) continue;
                size_t k = size_t(j) * W + i;
                // The strict comparison leaves the earlier solid in place when two surfaces
                // coincide, so scene order decides.
                if (h.t < depth[k]) depth[k] = h.t, primOf[k] = int(pi);
            }
    }

    ShadowMap sm;
    // ss * inv is 1 / cam.scale, so the option is given in output pixels: 0.5 at a scale of 50 is
    // 0.01 world units.
    if (opt.shadows) sm = BuildShadowMap(scene, opt.shadowTexel * ss * inv, prep);

    const Light& L = scene.light;
    const Vec3 view = -cam.dir;
    const Vec3 half = Normalize(L.dir + view);
    // Casts the ray once more for a single solid, because the depth pass keeps only distance and
    // index, not normal or local position. The sample must hold a solid, as primOf is used as an
    // index without a test.
    auto shade = [&](int i, int j) -> Vec3 {
        size_t k = size_t(j) * W + i;
        int pi = primOf[k];
        const Prim& p = scene.prims[size_t(pi)];
        Vec3 ro = base + stepI * float(i) + stepJ * float(j);
        LocalHit h;
        Vec3 lp;
        if (!Intersect(p, prep[size_t(pi)], ro, cam.dir, h, lp)) h.t = depth[k], h.n = Vec3{0, 0, 1}, lp = {};
        Hit hit;
        hit.p = ro + cam.dir * h.t;
        hit.n = WorldNormal(p, prep[size_t(pi)], h, lp);
        hit.lp = lp;
        hit.prim = pi;
        const Material& m = scene.materials[size_t(p.material)];
        Vec3 albedo = m.color, n = hit.n;
        float spec = m.spec;
        // The texture may change colour, normal and gloss, so the normal has to be normalised
        // again afterwards.
        if (m.tex) m.tex(hit, albedo, n, spec);
        n = Normalize(n);
        // Starting 1.5 samples off the surface, along its normal, helps to keep it from shadowing
        // itself.
        float lit = opt.shadows ? sm.Lit(hit.p + n * (1.5f * inv), opt.shadowSoft) : 1.f;
        // Full shadow still gets the floor value: with a floor of 0.3, lit 0 gives 0.3, 0.5 gives
        // 0.65 and 1 stays 1.
        lit = opt.shadowFloor + (1 - opt.shadowFloor) * lit;
        // Wraps light slightly round the form: it reaches 0 at a cosine of -0.2 rather than 0,
        // where it is still 0.17.
        float ndl = std::max(0.f, (Dot(n, L.dir) + 0.2f) / 1.2f);
        float up = 0.5f + 0.5f * n.z;
        // Ambient light blends from ground colour for faces pointing down to sky colour for those
        // pointing up.
        Vec3 amb = Lerp(L.ground, L.sky, up) * L.ambient;
        float rim = std::pow(1 - std::clamp(Dot(n, view), 0.f, 1.f), 3.f) * L.rim;
        float sp = spec * std::pow(std::max(0.f, Dot(n, half)), m.shininess) * lit;
        Vec3 c = albedo * (amb + L.color * (ndl * lit * L.diffuse)) + L.color * sp + L.sky * rim;
        // Fades towards the plain surface colour; at 1 neither light nor shadow shows.
        if (m.emissive > 0) c = Lerp(c, albedo, m.emissive);
        return c;
    };
    // Ink: this sample lies behind a neighbouring sample of another part.
    auto inkAt = [&](int i, int j) -> float {
        size_t k = size_t(j) * W + i;
        int pi = primOf[k];
        const Prim& p = scene.prims[size_t(pi)];
        const Material& m = scene.materials[size_t(p.material)];
        if (opt.innerInk <= 0 || m.ink <= 0) return 0.f;
        // A solid without a group counts as a part of its own. Real group numbers must stay below
        // 1000000 to keep clear of these.
        int g = p.group >= 0 ? p.group : 1000000 + pi;
        static const int off[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 0}, {-2, 0}, {0, 2}, {0, -2}};
        // The search distance grows with the sampling: 1 sample at ss = 4, 2 at ss = 6, and up to
        // twice that for the outer offsets.
        const int reach = std::max(1, ss / 3);
        for (const auto& o : off) {
            int ni = i + o[0] * reach, nj = j + o[1] * reach;
            if (ni < 0 || nj < 0 || ni >= W || nj >= H) continue;
            size_t nk = size_t(nj) * W + ni;
            int q = primOf[nk];
            // Gaps next to the background get no inner line; the silhouette is darkened later, per
            // pixel.
            if (q < 0) continue;
            const Prim& pq = scene.prims[size_t(q)];
            int gq = pq.group >= 0 ? pq.group : 1000000 + q;
            // The ink falls on the part behind, and only where the depth gap exceeds inkDepth, so
            // parts that merely touch stay unlined.
            if (gq != g && depth[nk] + opt.inkDepth < depth[k]) return m.ink;
        }
        return 0.f;
    };

    Frame f;
    f.x = win.x, f.y = win.y;
    f.img = Image(win.w, win.h);
    // Samples a pixel needs to be opaque: ss = 4 with coverage 0.5 needs 8 of 16. The small
    // subtraction keeps float error from pushing that up to 9.
    const int need = std::max(1, int(std::ceil(opt.coverage * ss * ss - 1e-4f)));
    std::vector<Vec3> pix(size_t(win.w) * win.h);
    std::vector<uint8_t> on(size_t(win.w) * win.h, 0);
    for (int y = 0; y < win.h; ++y)
        for (int x = 0; x < win.w; ++x) {
            // -2 means that no solid has been seen yet, as primOf uses -1 for background.
            int cnt = 0, first = -2;
            bool uniform = true;
            for (int j = y * ss; j < y * ss + ss; ++j)
                for (int i = x * ss; i < x * ss + ss; ++i) {
                    int q = primOf[size_t(j) * W + i];
                    if (q < 0) {
                        uniform = false;
                        continue;
                    }
                    if (first == -2) first = q;
                    uniform = uniform && q == first;
                    ++cnt;
                }
            if (cnt < need) continue;
            Vec3 sum;
            float ink = 0;
            if (uniform && opt.shadeOncePerPixel) {
                // One solid covers the whole pixel: its texture is smooth enough for one sample.
                sum = shade(x * ss + ss / 2, y * ss + ss / 2) * float(cnt);
            }
            // Ink is gathered from every covered sample even when colour came from one, since
            // lines are thinner than a pixel. The single colour was multiplied by cnt, so the
            // division below fits both cases.
            for (int j = y * ss; j < y * ss + ss; ++j)
                for (int i = x * ss; i < x * ss + ss; ++i) {
                    if (primOf[size_t(j) * W + i] < 0) continue;
                    if (!(uniform && opt.shadeOncePerPixel)) sum += shade(i, j);
                    ink += inkAt(i, j);
                }
            Vec3 c = sum / float(cnt);
            // Line strength rises faster than its share of the pixel: half the samples with ink 1
            // give 0.8, and the value stops at 1.
            c = c * (1 - opt.innerInk * std::min(1.f, 1.6f * ink / cnt));
            pix[size_t(y) * win.w + x] = c;
            on[size_t(y) * win.w + x] = 1;
        }
    // Close pinholes: a pixel that misses the coverage threshold but whose four neighbours are
    // opaque would show the background through a single dot; it takes its neighbours' colour.
    for (int y = 1; y + 1 < win.h; ++y)
        for (int x = 1; x + 1 < win.w; ++x) {
            size_t k = size_t(y) * win.w + x;
            // Filled pixels cannot set off further filling: all four neighbours of a filled pixel
            // were opaque already, so none of them is a candidate.
            if (on[k] || !on[k - 1] || !on[k + 1] || !on[k - win.w] || !on[k + win.w]) continue;
            pix[k] = (pix[k - 1] + pix[k + 1] + pix[k - win.w] + pix[k + win.w]) * 0.25f;
            on[k] = 2;
        }
    for (int y = 0; y < win.h; ++y)
        for (int x = 0; x < win.w; ++x) {
            size_t k = size_t(y) * win.w + x;
            if (!on[k]) continue;
            Vec3 c = pix[k];
            // The border tests come first so that the neighbour lookups stay inside the array.
            // Pixels on the window's border count as outline.
            bool edge = x == 0 || y == 0 || x == win.w - 1 || y == win.h - 1 || !on[k - 1] || !on[k + 1] ||
                        !on[k - win.w] || !on[k + win.w];
            if (edge && opt.silhouetteInk > 0) c = c * (1 - 0.7f * opt.silhouetteInk);
            c = Clamp01(c);
            // Keep outlines and dark parts well clear of black.
            float floorL = edge ? 0.17f : 0.05f;
            float l = Luma(c);
            if (l < floorL) c = c + Vec3{1, 1, 1} * (floorL - l);
            f.img.Set(x, y, uint8_t(std::lround(c.x * 255)), uint8_t(std::lround(c.y * 255)),
                      uint8_t(std::lround(c.z * 255)));
            if (!f.img.Opaque(x, y)) f.img.Set(x, y, 8, 8, 8);
        }
    // Dithering comes last, once ink and brightness are final; it skips the pixels left black as
    // transparent.
    Quantise(f.img, opt.dither);
    return f;
}

// Calls fn once for each index from 0 to n - 1 and returns when all are done. The order is not
// fixed and calls may overlap, so fn must not write to shared data without protection. An
// exception leaving fn on a worker thread ends the program.
void ParallelFor(int n, const std::function<void(int)>& fn) {
    // hardware_concurrency may return 0 when it cannot tell, hence the lower limit of 1.
    int threads = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    threads = std::min(threads, n);
    if (threads <= 1) {
        for (int i = 0; i < n; ++i)
            fn(i);
        return;
    }
    // Each worker takes the next free index from this counter, so slow items do not hold up a
    // fixed share of the others. The workers refer to it and to fn, so they must be joined before
    // returning.
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i; (i = next.fetch_add(1)) < n;)
                fn(i);
        });
    for (auto& th : pool)
        th.join();
}

} // namespace art
