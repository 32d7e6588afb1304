// The 28 goal objects: twelve treasures on the fixed tiles, twelve small creatures that walk
// about the board, and the four figures' homes in their signature colours.
#include "Art.h"
#include "Noise.h"
#include "Views.h"

#include <cmath>

namespace art {

namespace {

// Sprite id of each goal object id.
const int kGoalSprite[28] = {82, 73, 70, 71, 69, 75, 81, 76, 74, 78, 77, 68, 62, 72,
                             65, 83, 61, 67, 79, 80, 63, 66, 64, 60, 84, 85, 86, 87};
// Parallel to kGoalSprite, both indexed by goal object id. The order is fixed by the case labels
// below: ids 0 to 11 are built by BuildTreasure, 12 to 23 by BuildCreature and 24 to 27 by
// BuildHome, so a new entry in the middle would shift all three ranges.
const char* const kGoalName[28] = {
    "crown",  "key",        "chalice",   "book",        "ring",       "gem",        "sword",
    "scroll", "potion",     "lantern",   "shield",      "chest",      "mouse",      "frog",
    "owl",    "bat",        "snail",     "beetle",      "rabbit",     "hedgehog",   "ghost",
    "spider", "dragonling", "toadstool", "home_ilsene", "home_brenk", "home_sulva", "home_tavrel"};

// What varies between the frames of one object. The defaults describe the standing frame, so an
// animation sets just the fields it moves.
struct GoalPose {
    float facing = kPi / 4; // towards the viewer
    // Phase 0 is a real walking frame, so the builders test hop >= 0 and standing needs a negative
    // value.
    float hop = -1;         // walk phase [0, 1) or < 0
    float spin = 0;         // extra turn (treasure idle)
    float glint = 0;        // sparkle size
    float wave = 0;         // flag / wing / head motion in [-1, 1]
};

// A scene under construction together with the figure's frame: r turns and o shifts local
// coordinates into the scene. The helpers take local positions and hand back the new primitive, so
// that the caller can set its group in the same statement.
struct G {
    Scene s;
    Mat3 r;
    Vec3 o;
    const Camera* cam;
    Vec3 W(Vec3 p) const { return o + r * p; }
    // The local turn l is applied first and the figure's turn r after it, so a part keeps its tilt
    // relative to the body whichever way the figure faces.
    Prim& Ell(Vec3 c, Vec3 rad, int m, const Mat3& l = {}) { return s.Sphere(W(c), rad, m, r * l); }
    Prim& Cap(Vec3 a, Vec3 b, float rad, int m) { return s.Capsule(W(a), W(b), rad, m); }
    // The base is a point and goes through W, but the axis is a direction whose length is the
    // height, so it is rotated and not shifted. A base at z = 0.1 with axis {0, 0, 0.11} ends at z
    // = 0.21.
    Prim& Con(Vec3 base, Vec3 axis, float r0, float r1, int m, float squash = 1) {
        return s.Cone(W(base), r * axis, r0, r1, m, squash);
    }
    Prim& Box(Vec3 c, Vec3 h, int m, const Mat3& l = {}, float bevel = 0) {
        return s.Box(W(c), h, m, r * l, bevel);
    }
    // Returns an index into s.materials. Properties without a parameter here, such as ink and tex,
    // are set afterwards through that index.
    int M(Vec3 c, float spec = 0.1f, float shin = 20, float em = 0) {
        return s.AddMaterial(Mat(c, spec, shin, em));
    }
    // A star facing the viewer.
    void Star(Vec3 c, float k, int m) {
        // The position turns with the figure but the two long spikes do not: they are aligned with
        // the camera's sx and sy axes, which keeps the cross flat in the picture at any spin. That
        // is why this calls s.Sphere directly and not Ell, which would add r. All sizes grow with
        // k.
        Vec3 w = W(c);
        s.Sphere(w, Vec3{1, 1, 1} * 0.025f * k, m).group = 90;
        s.Sphere(w, {0.008f * k, 0.008f * k, 0.09f * k}, m, AlignZ(cam->sx)).group = 90;
        s.Sphere(w, {0.008f * k, 0.008f * k, 0.09f * k}, m, AlignZ(cam->sy)).group = 90;
    }
};

// Signed distance to a ring around the z axis: first the distance from the circle of radius R in
// the x-y plane, then minus the tube radius rr. With R = 0.11 and rr = 0.03 the point (0.14, 0, 0)
// gives q = 0.03 and a result of 0, which is on the surface.
float TorusSdf(Vec3 p, float R, float rr) {
    float q = std::sqrt(p.x * p.x + p.y * p.y) - R;
    return std::sqrt(q * q + p.z * p.z) - rr;
}

// A torus standing upright in the figure frame's x-z plane... placed with its axis along `axis`.
Prim& Torus(G& g, Vec3 c, Vec3 axis, float R, float rr, int m) {
    // The axis is turned by g.r before the alignment, so f is already complete and must not be
    // multiplied by g.r again. The bounds are given in the ring's own frame, where it reaches R +
    // rr across and rr along z.
    Mat3 f = AlignZ(g.r * axis);
    return g.s.Sdf([R, rr](Vec3 p) { return TorusSdf(p, R, rr); }, {-R - rr, -R - rr, -rr},
                   {R + rr, R + rr, rr}, g.W(c), m, f);
}

// A brilliant-like cut: eight facets above the girdle up to a table, eight below to a point.
// The girdle (radius w) lies at z = 0, the lower point at z = -h.
std::vector<Plane> GemPlanes(float h, float w) {
    // Each plane is a unit normal and its distance from the origin. Before scaling, a facet
    // satisfies x cos a + y sin a + z w / up = w, which gives radius w at z = 0 and radius 0 at z
    // = up; the lower facets do the same with -h. Normal and distance are divided by the same
    // length, so the plane stays where it was.
    std::vector<Plane> pl;
    const float up = 0.55f * h;
    for (int k = 0; k < 8; ++k) {
        float a = k * kPi / 4;
        Vec3 nu{std::cos(a), std::sin(a), w / up};
        float lu = Length(nu);
        pl.push_back({nu / lu, w / lu});
        Vec3 nd{std::cos(a), std::sin(a), -w / h};
        float ld = Length(nd);
        pl.push_back({nd / ld, w / ld});
    }
    // The table cuts the upper cone short at 0.55 of its height. For h = 0.2, up is 0.11 and the
    // table lies at z = 0.0605.
    pl.push_back({{0, 0, 1}, up * 0.55f});
    return pl;
}

// Adds one treasure to g's scene. The common materials are created before the switch whether or
// not the case uses them, and the sparkle is added after it, so the cases share both.
void BuildTreasure(int id, const GoalPose& pose, G& g) {
    int gold = g.M(Rgb(236, 186, 70), 0.9f, 50);
    int goldDark = g.M(Rgb(186, 132, 44), 0.8f, 40);
    int ruby = g.M(Rgb(210, 40, 60), 0.9f, 80, 0.15f);
    int sapph = g.M(Rgb(60, 110, 230), 0.9f, 80, 0.15f);
    int emer = g.M(Rgb(40, 190, 110), 0.9f, 80, 0.2f);
    int steel = g.M(Rgb(196, 204, 214), 0.9f, 70);
    int wood = g.M(Rgb(134, 86, 48), 0.15f, 20);
    int leather = g.M(Rgb(120, 44, 40), 0.2f, 20);
    int paper = g.M(Rgb(238, 224, 186), 0.05f, 10);
    int velvet = g.M(Rgb(150, 40, 70), 0.1f, 10);
    int spark = g.M(Rgb(255, 250, 200), 0, 1, 1);
    // The sparkle glows by itself, with emission 1 and no highlight, and has its ink switched off
    // through the index, since M has no parameter for it.
    g.s.materials[size_t(spark)].ink = 0;
    switch (id) {
    case 0: { // crown on a cushion
        g.Ell({0, 0, 0.06f}, {0.2f, 0.2f, 0.06f}, velvet).group = 1;
        for (int k = 0; k < 4; ++k) {
            float a = k * kPi / 2 + kPi / 4;
            g.Ell({0.19f * std::cos(a), 0.19f * std::sin(a), 0.055f}, {0.025f, 0.025f, 0.03f}, gold).group =
                1;
        }
        // The band ends at z = 0.21 while the six points start at 0.2, so they are sunk 0.01 into
        // it and no gap shows.
        g.Con({0, 0, 0.1f}, {0, 0, 0.11f}, 0.13f, 0.145f, gold).group = 2;
        for (int k = 0; k < 6; ++k) {
            float a = k * kPi / 3;
            Vec3 c{0.135f * std::cos(a), 0.135f * std::sin(a), 0.2f};
            g.Con(c, {0, 0, 0.09f}, 0.035f, 0.005f, gold).group = 3;
            g.Ell(c + Vec3{0, 0, 0.1f}, {0.02f, 0.02f, 0.02f}, g.M(Rgb(250, 246, 236), 0.6f, 40)).group = 3;
            // The stones sit half a step, 30 degrees, away from the points, so they fall between
            // them. Odd k gives a sapphire and even k a ruby; six places let the colours alternate
            // all the way round.
            g.Ell({0.145f * std::cos(a + kPi / 6), 0.145f * std::sin(a + kPi / 6), 0.155f},
                  {0.022f, 0.022f, 0.026f}, k & 1 ? sapph : ruby)
                .group = 4;
        }
        break;
    }
    case 1: { // key, standing upright and facing the viewer
        Mat3 face = RotZ(-kPi / 4);
        (void)face;
        Torus(g, {0, 0, 0.4f}, {1, 1, 0}, 0.075f, 0.028f, gold).group = 1;
        g.Ell({0, 0, 0.4f}, {0.03f, 0.03f, 0.03f}, ruby).group = 2;
        g.Cap({0, 0, 0.32f}, {0, 0, 0.06f}, 0.027f, gold).group = 1;
        g.Con({0, 0, 0.3f}, {0, 0, 0.03f}, 0.045f, 0.045f, goldDark).group = 1;
        // At right angles to the bow's axis {1, 1, 0}, so the two bits lie in the plane of the
        // ring. RotZ(-kPi / 4) turns the boxes' long side along the same direction.
        Vec3 side = Normalize(Vec3{1, -1, 0});
        g.Box(Vec3{0, 0, 0.1f} + side * 0.06f, {0.045f, 0.045f, 0.022f}, goldDark, RotZ(-kPi / 4)).group = 3;
        g.Box(Vec3{0, 0, 0.17f} + side * 0.05f, {0.035f, 0.035f, 0.02f}, goldDark, RotZ(-kPi / 4)).group = 3;
        g.Ell({0, 0, 0.035f}, {0.06f, 0.06f, 0.03f}, goldDark).group = 4;
        break;
    }
    case 2: { // chalice
        g.Con({0, 0, 0}, {0, 0, 0.05f}, 0.12f, 0.04f, gold).group = 1;
        g.Con({0, 0, 0.04f}, {0, 0, 0.16f}, 0.028f, 0.028f, gold).group = 1;
        g.Ell({0, 0, 0.13f}, {0.045f, 0.045f, 0.03f}, goldDark).group = 1;
        g.Con({0, 0, 0.19f}, {0, 0, 0.16f}, 0.05f, 0.14f, gold).group = 2;
        // The bowl is a solid cone ending at z = 0.35. The wine is a thin disc from 0.348 to
        // 0.352, so 0.002 of it stands above the rim; lowered by that much it would vanish inside
        // the gold.
        g.Con({0, 0, 0.348f}, {0, 0, 0.004f}, 0.125f, 0.125f, g.M(Rgb(150, 30, 50), 0.6f, 40)).group =
            3; // wine
        for (int k = 0; k < 4; ++k) {
            float a = k * kPi / 2 + kPi / 4;
            // At z = 0.29 the bowl's radius is 0.05 + 0.09 * 0.1 / 0.16, about 0.106, so jewels
            // centred at radius 0.105 are set roughly half into the gold.
            g.Ell({0.105f * std::cos(a), 0.105f * std::sin(a), 0.29f}, {0.022f, 0.022f, 0.022f},
                  k & 1 ? emer : ruby)
                .group = 4;
        }
        break;
    }
    case 3: { // a thick book with a clasp, lying a little open
        // The turn t acts on each box about its own centre; the offsets of the centres stay in the
        // figure's frame.
        Mat3 t = RotZ(0.3f);
        g.Box({0, 0, 0.05f}, {0.15f, 0.19f, 0.05f}, leather, t, 0.015f).group = 1;
        // The pages are thinner than the cover, 0.04 against 0.05 in half height, and shifted by
        // 0.012, so their edge comes out about 0.006 beyond the cover on the +x side.
        g.Box({0.012f, 0, 0.05f}, {0.145f, 0.182f, 0.04f}, paper, t).group = 2;
        g.Box({0, 0, 0.102f}, {0.06f, 0.07f, 0.004f}, gold, t).group = 3;
        g.Ell({0, 0, 0.108f}, {0.03f, 0.03f, 0.012f}, ruby, t).group = 3;
        g.Box(Vec3{0.15f, 0, 0.05f}, {0.012f, 0.03f, 0.052f}, gold, t).group = 4;
        break;
    }
    case 4: { // a ring with a large stone, standing
        Torus(g, {0, 0, 0.14f}, {1, 1, 0}, 0.11f, 0.03f, gold).group = 1;
        // The stone's lower point reaches 0.3 - 0.07 = 0.23, inside the setting and the band. The
        // box must enclose the cut stone: the corners of an eight-sided girdle lie at w / cos(22.5
        // degrees), here about 0.0704, which fits in 0.08.
        g.s.Convex(GemPlanes(0.07f, 0.065f), {-0.08f, -0.08f, -0.08f}, {0.08f, 0.08f, 0.08f},
                   g.W({0, 0, 0.3f}), sapph, g.r)
            .group = 2;
        g.Con({0, 0, 0.235f}, {0, 0, 0.04f}, 0.04f, 0.06f, gold).group = 1;
        break;
    }
    case 5: { // a large cut emerald on a little gold stand
        g.Con({0, 0, 0}, {0, 0, 0.05f}, 0.1f, 0.07f, gold).group = 1;
        // The bounds follow from the cut: the girdle corners lie at 0.16 / cos(22.5 degrees),
        // about 0.173, the point at -0.2 and the table at 0.0605. Enlarging the stone means
        // enlarging the box too. The point ends at z = 0.04, just inside the stand.
        g.s.Convex(GemPlanes(0.2f, 0.16f), {-0.18f, -0.18f, -0.21f}, {0.18f, 0.18f, 0.1f}, g.W({0, 0, 0.24f}),
                   emer, g.r * RotZ(pose.spin))
            .group = 2;
        break;
    }
    case 6: { // a sword in a stone
        int rock = g.M(Rgb(150, 144, 132), 0.05f, 10);
        // Noise darkens and lightens the rock and tilts its normals. Subtracting 0.5 lets the
        // bumps lean both ways, the two seeds keep x and y independent, and the normal is brought
        // back to unit length after the sum.
        g.s.materials[size_t(rock)].tex = [](const Hit& h, Vec3& a, Vec3& n, float&) {
            a = a * (0.8f + 0.35f * Fbm(h.p * 30.f, 3, 200));
            n = Normalize(
                n + Vec3{ValueNoise(h.p * 25.f, 201) - 0.5f, ValueNoise(h.p * 25.f, 202) - 0.5f, 0} * 0.6f);
        };
        g.Ell({0, 0, 0.05f}, {0.2f, 0.17f, 0.11f}, rock).group = 1;
        Mat3 bl = RotZ(-kPi / 4);
        // The blade spans z = 0.1 to 0.38 and the rock rises to 0.16, so the lowest 0.06 is hidden
        // and the sword seems to be stuck in it.
        g.Box({0, 0, 0.24f}, {0.028f, 0.008f, 0.14f}, steel, bl).group = 2;
        g.Box({0, 0, 0.39f}, {0.09f, 0.02f, 0.018f}, gold, bl, 0.008f).group = 3;
        g.Cap({0, 0, 0.41f}, {0, 0, 0.5f}, 0.018f, leather).group = 4;
        g.Ell({0, 0, 0.52f}, {0.03f, 0.03f, 0.03f}, gold).group = 5;
        break;
    }
    case 7: { // a rolled map with a red ribbon and seal
        Mat3 lie = RotZ(0.5f) * RotY(kPi / 2);
        g.Con({-0.2f, 0, 0.07f}, RotZ(0.5f) * Vec3{0.4f, 0, 0}, 0.065f, 0.065f, paper).group = 1;
        g.Con({-0.02f, 0, 0.07f}, RotZ(0.5f) * Vec3{0.04f, 0, 0}, 0.07f, 0.07f, velvet).group = 2;
        g.Ell(Vec3{0, 0, 0.07f} + RotZ(0.5f) * Vec3{0, -0.08f, 0}, {0.035f, 0.035f, 0.012f}, ruby, lie)
            .group = 3;
        g.Box(Vec3{0.02f, 0, 0.005f} + RotZ(0.5f) * Vec3{0, 0.13f, 0}, {0.2f, 0.1f, 0.005f}, paper,
              RotZ(0.5f))
            .group = 4;
        break;
    }
    case 8: { // a potion flask
        int glass = g.M(Rgb(200, 60, 190), 0.9f, 80, 0.25f);
        g.Ell({0, 0, 0.14f}, {0.13f, 0.13f, 0.13f}, glass).group = 1;
        // The neck starts at z = 0.24, inside the bulb that reaches 0.27, and the stopper starts
        // 0.01 below the neck's end. These overlaps close the joints.
        g.Con({0, 0, 0.24f}, {0, 0, 0.12f}, 0.045f, 0.04f, g.M(Rgb(210, 190, 230), 0.9f, 80)).group = 2;
        g.Con({0, 0, 0.35f}, {0, 0, 0.05f}, 0.045f, 0.05f, wood).group = 3;
        g.Ell({-0.05f, 0.04f, 0.2f}, {0.03f, 0.03f, 0.03f}, g.M(Rgb(255, 240, 255), 0, 1, 0.9f)).group = 4;
        break;
    }
    case 9: { // a lantern with a warm light
        int iron = g.M(Rgb(70, 64, 60), 0.5f, 30);
        int light = g.M(Rgb(255, 210, 110), 0, 1, 0.85f);
        g.Box({0, 0, 0.03f}, {0.09f, 0.09f, 0.03f}, iron, {}, 0.01f).group = 1;
        g.Box({0, 0, 0.16f}, {0.07f, 0.07f, 0.1f}, light).group = 2;
        for (int k = 0; k < 4; ++k) {
            // Bit 0 of k picks the side in x and bit 1 the side in y, which gives the four
            // corners; k = 2 is (-0.075, 0.075). The posts reach 0.01 into the base and the roof.
            float x = (k & 1) ? 0.075f : -0.075f, y = (k & 2) ? 0.075f : -0.075f;
            g.Cap({x, y, 0.05f}, {x, y, 0.27f}, 0.014f, iron).group = 3;
        }
        g.Con({0, 0, 0.26f}, {0, 0, 0.1f}, 0.11f, 0.02f, iron).group = 4;
        Torus(g, {0, 0, 0.4f}, {1, -1, 0}, 0.045f, 0.012f, iron).group = 5;
        break;
    }
    case 10: { // a round shield with a boss, leaning up
        // Tips the z axis over to the shield's face direction. The 0.35 lifts it about 14 degrees
        // above the horizontal, so the disc of radius 0.2 leans back and its lower edge stays just
        // above the ground.
        Mat3 up = AlignZ(Vec3{1, 1, 0.35f});
        Vec3 c{0, 0, 0.2f};
        g.s.Cone(g.W(c - Vec3{0.025f, 0.025f, 0}), g.r * (up * Vec3{0, 0, 0.04f}), 0.2f, 0.2f,
                 g.M(Rgb(60, 90, 150), 0.2f, 20))
            .group = 1;
        Torus(g, c + Vec3{0.012f, 0.012f, 0.005f}, {1, 1, 0.35f}, 0.19f, 0.018f, steel).group = 2;
        g.Ell(c + Vec3{0.03f, 0.03f, 0.01f}, {0.06f, 0.06f, 0.06f}, gold).group = 3;
        g.Box(c + Vec3{0.016f, 0.016f, 0.005f}, {0.02f, 0.02f, 0.16f}, gold, RotZ(-kPi / 4) * RotX(0.0f))
            .group = 4;
        break;
    }
    case 11: { // a treasure chest
        g.Box({0, 0, 0.09f}, {0.19f, 0.13f, 0.09f}, wood, {}, 0.012f).group = 1;
        // The lid is a flattened cylinder lying along x with its axis at the top of the box, z =
        // 0.18, so its lower half disappears in the wood. The metal bands below repeat box and lid
        // slightly larger, radius 0.135 against 0.13, to stand out from the surface.
        g.s.Cone(g.W({-0.19f, 0, 0.18f}), g.r * Vec3{0.38f, 0, 0}, 0.13f, 0.13f, wood, 0.75f).group = 2;
        for (float x : {-0.14f, 0.14f}) {
            g.Box({x, 0, 0.09f}, {0.018f, 0.135f, 0.092f}, goldDark).group = 3;
            g.s.Cone(g.W({x - 0.018f, 0, 0.18f}), g.r * Vec3{0.036f, 0, 0}, 0.135f, 0.135f, goldDark, 0.78f)
                .group = 3;
        }
        g.Box({0, 0.13f, 0.16f}, {0.03f, 0.012f, 0.035f}, gold).group = 4;
        g.Ell({0.04f, 0.04f, 0.3f}, {0.03f, 0.03f, 0.03f}, gold).group = 5; // a coin on top
        break;
    }
    }
    if (pose.glint > 0) g.Star({-0.05f, 0.05f, 0.32f}, pose.glint, spark);
}

// Adds one creature to g's scene, with its head towards local +x and its sides mirrored by s = -1
// and 1 in y. Feet on the ground are mostly placed without the hop height, so the body rises above
// them while walking.
void BuildCreature(int id, const GoalPose& pose, G& g) {
    int eye = g.M(Rgb(30, 24, 28), 0.6f, 60);
    int white = g.M(Rgb(246, 244, 236), 0.3f, 30);
    int pink = g.M(Rgb(236, 150, 160), 0.2f, 20);
    g.s.materials[size_t(eye)].ink = 0;
    // One walk cycle is one full turn of ph. The absolute sine lifts the body twice in that cycle,
    // by up to 0.05, while the legs swing forward and back once. At phase 1/4 hop is 0.05 and leg
    // is 1; at 1/2 both are back near 0. Standing gives 0 for all three.
    float ph = pose.hop >= 0 ? pose.hop * 2 * kPi : 0;
    float hop = pose.hop >= 0 ? 0.05f * std::fabs(std::sin(ph)) : 0;
    float leg = pose.hop >= 0 ? std::sin(ph) : 0;
    // Adds a mirrored pair of eyes. With an iris material, a ball of 1.3 r is placed first and the
    // pupil is pushed forward by half r; it then reaches 1.5 r, so 0.2 r of it shows in front of
    // the iris. Without one, the dark ball sits at the centre itself.
    auto eyes = [&](Vec3 c, float sep, float r, int irisMat = -1) {
        for (int s = -1; s <= 1; s += 2) {
            if (irisMat >= 0)
                g.Ell(c + Vec3{0, s * sep, 0}, {r * 1.3f, r * 1.3f, r * 1.3f}, irisMat).group = 80;
            g.Ell(c + Vec3{irisMat >= 0 ? r * 0.5f : 0, s * sep, 0}, {r, r, r}, eye).group = 81;
        }
    };
    switch (id) {
    case 12: { // mouse
        int fur = g.M(Rgb(150, 140, 136), 0.1f, 16);
        g.Ell({0, 0, 0.09f + hop}, {0.15f, 0.1f, 0.09f}, fur).group = 1;
        g.Ell({0.14f, 0, 0.13f + hop}, {0.075f, 0.07f, 0.068f}, fur).group = 2;
        g.Ell({0.21f, 0, 0.12f + hop}, {0.018f, 0.018f, 0.018f}, pink).group = 3;
        for (int s = -1; s <= 1; s += 2) {
            g.Ell({0.12f, s * 0.065f, 0.21f + hop}, {0.015f, 0.05f, 0.05f}, fur, RotZ(s * 0.3f)).group = 4;
            g.Ell({0.125f, s * 0.067f, 0.21f + hop}, {0.01f, 0.036f, 0.036f}, pink, RotZ(s * 0.3f)).group = 5;
            // The sign s makes the two feet step in opposite directions.
            g.Ell({0.06f + s * 0.03f * leg, s * 0.06f, 0.02f}, {0.035f, 0.02f, 0.018f}, pink).group = 6;
        }
        eyes({0.185f, 0, 0.155f + hop}, 0.033f, 0.015f);
        // The tail's root rises with the body but its bend stays at a fixed point, where the
        // second piece begins, so the two remain joined during a hop. The wave lifts or lowers the
        // tip alone.
        g.Cap({-0.14f, 0, 0.06f + hop}, {-0.26f, 0.05f, 0.04f}, 0.012f, pink).group = 7;
        g.Cap({-0.26f, 0.05f, 0.04f}, {-0.32f, 0.02f, 0.1f + 0.03f * pose.wave}, 0.01f, pink).group = 7;
        break;
    }
    case 13: { // frog
        int skin = g.M(Rgb(90, 170, 60), 0.4f, 30);
        int belly = g.M(Rgb(220, 220, 120), 0.2f, 20);
        g.Ell({0, 0, 0.09f + hop * 2}, {0.14f, 0.15f, 0.085f}, skin, RotY(-0.25f)).group = 1;
        g.Ell({0.05f, 0, 0.06f + hop * 2}, {0.1f, 0.12f, 0.05f}, belly).group = 2;
        for (int s = -1; s <= 1; s += 2) {
            g.Ell({0.08f, s * 0.07f, 0.17f + hop * 2}, {0.045f, 0.045f, 0.045f}, skin).group = 3;
            g.Ell({0.11f, s * 0.075f, 0.18f + hop * 2}, {0.022f, 0.022f, 0.026f}, eye).group = 4;
            g.Ell({-0.07f - 0.04f * leg, s * 0.13f, 0.035f}, {0.09f, 0.04f, 0.035f}, skin).group = 5;
            g.Ell({0.1f, s * 0.1f, 0.02f}, {0.04f, 0.03f, 0.02f}, skin).group = 6;
        }
        break;
    }
    case 14: { // owl
        int feath = g.M(Rgb(150, 106, 64), 0.1f, 16);
        int face = g.M(Rgb(226, 200, 150), 0.1f, 16);
        int iris = g.M(Rgb(250, 196, 40), 0.6f, 50);
        g.Ell({0, 0, 0.17f + hop}, {0.12f, 0.12f, 0.17f}, feath).group = 1;
        g.Ell({0.07f, 0, 0.22f + hop}, {0.06f, 0.1f, 0.08f}, face).group = 2;
        eyes({0.12f, 0, 0.235f + hop}, 0.045f, 0.018f, iris);
        g.Con({0.12f, 0, 0.2f + hop}, {0.05f, 0, -0.02f}, 0.018f, 0, g.M(Rgb(230, 150, 40))).group = 3;
        for (int s = -1; s <= 1; s += 2) {
            g.Con({0.02f, s * 0.07f, 0.3f + hop}, {0, s * 0.03f, 0.08f}, 0.03f, 0.0f, feath).group = 4;
            // The absolute value opens the wings, from 0.2 to 0.6 radians, on both halves of the
            // wave, so one idle swing gives two beats.
            g.Ell({-0.01f, s * 0.11f, 0.15f + hop}, {0.07f, 0.03f, 0.11f}, g.M(Rgb(120, 84, 50)),
                  RotX(s * (0.2f + 0.4f * std::fabs(pose.wave))))
                .group = 5;
            g.Ell({0.05f, s * 0.04f, 0.01f}, {0.035f, 0.02f, 0.015f}, g.M(Rgb(230, 150, 40))).group = 6;
        }
        break;
    }
    case 15: { // bat, flapping and floating
        int fur = g.M(Rgb(104, 74, 120), 0.15f, 20);
        int wing = g.M(Rgb(140, 96, 150), 0.2f, 20);
        // Two wing beats per walk cycle; outside the walk the idle wave drives the wings.
        float flap = pose.hop >= 0 ? std::sin(ph * 2) : pose.wave;
        float z = 0.26f + hop;
        g.Ell({0, 0, z}, {0.07f, 0.065f, 0.08f}, fur).group = 1;
        g.Ell({0.05f, 0, z + 0.07f}, {0.055f, 0.055f, 0.05f}, fur).group = 2;
        eyes({0.1f, 0, z + 0.08f}, 0.022f, 0.012f, g.M(Rgb(250, 220, 80), 0.5f, 40));
        for (int s = -1; s <= 1; s += 2) {
            g.Con({0.04f, s * 0.03f, z + 0.1f}, {0, s * 0.02f, 0.06f}, 0.025f, 0.0f, fur).group = 3;
            Mat3 wr = RotX(s * (0.35f + 0.5f * flap));
            // The wing's two pieces rise with the beat as well as tilt, the outer one more, 0.1
            // against 0.06, so the wing seems to swing from the shoulder.
            g.Ell({0, s * 0.17f, z + 0.02f + 0.06f * flap}, {0.09f, 0.15f, 0.012f}, wing, wr).group = 4;
            g.Ell({-0.02f, s * 0.27f, z + 0.03f + 0.1f * flap}, {0.06f, 0.06f, 0.01f}, wing, wr).group = 4;
        }
        break;
    }
    case 16: { // snail with a striped shell
        int body = g.M(Rgb(176, 170, 120), 0.5f, 40);
        int shell = g.M(Rgb(210, 120, 50), 0.4f, 30);
        // A spiral stripe: adding the radius to the angle shifts the stripe as it goes outwards.
        // The angle jumps by a full turn where atan2 wraps, which the sine does not notice as long
        // as the factor on ang is a whole number; any other factor would leave a seam.
        g.s.materials[size_t(shell)].tex = [](const Hit& h, Vec3& a, Vec3& n, float&) {
            float ang = std::atan2(h.lp.z, h.lp.x);
            float rr = std::sqrt(h.lp.x * h.lp.x + h.lp.z * h.lp.z);
            float spiral = std::sin(ang * 1.f + rr * 18.f);
            a = Lerp(a, Rgb(130, 70, 36), Smoothstep(0.3f, 0.8f, spiral));
            (void)n;
        };
        // The snail creeps and does not hop. Centre and half length both grow by s1, so the tail
        // end stays at 0.02 - 0.2 = -0.18 while the head end moves by 2 * s1, up to 0.04.
        float s1 = pose.hop >= 0 ? 0.02f * std::sin(ph) : 0;
        g.Ell({0.02f + s1, 0, 0.04f}, {0.2f + s1, 0.07f, 0.045f}, body).group = 1;
        g.Ell({-0.03f, 0, 0.15f}, {0.12f, 0.08f, 0.12f}, shell, RotX(kPi / 2)).group = 2;
        for (int s = -1; s <= 1; s += 2) {
            g.Cap({0.17f + s1, s * 0.02f, 0.07f}, {0.22f + s1, s * 0.04f, 0.17f}, 0.01f, body).group = 3;
            g.Ell({0.22f + s1, s * 0.04f, 0.175f}, {0.02f, 0.02f, 0.02f}, eye).group = 4;
        }
        break;
    }
    case 17: { // beetle with a shining shell
        int shell = g.M(Rgb(40, 150, 140), 1.f, 80);
        int dark = g.M(Rgb(40, 50, 60), 0.6f, 40);
        g.Ell({0, 0, 0.08f + hop}, {0.15f, 0.12f, 0.08f}, shell).group = 1;
        g.Box({0, 0, 0.12f + hop}, {0.15f, 0.004f, 0.05f}, dark).group = 2;
        g.Ell({0.15f, 0, 0.07f + hop}, {0.05f, 0.055f, 0.045f}, dark).group = 3;
        for (int s = -1; s <= 1; s += 2) {
            for (int k = 0; k < 3; ++k) {
                // The legs move in threes: the front and hind leg of one side go with the middle
                // leg of the other, and the remaining three swing the opposite way.
                float x = 0.07f - k * 0.07f + 0.02f * leg * (k & 1 ? s : -s);
                g.Cap({x, s * 0.09f, 0.06f + hop}, {x + 0.02f, s * 0.17f, 0.005f}, 0.011f, dark).group = 4;
            }
            g.Cap({0.19f, s * 0.02f, 0.09f + hop}, {0.26f, s * 0.07f, 0.15f + hop}, 0.008f, dark).group = 5;
        }
        break;
    }
    case 18: { // rabbit
        int fur = g.M(Rgb(210, 186, 156), 0.1f, 16);
        float z = hop * 1.6f;
        g.Ell({0, 0, 0.11f + z}, {0.13f, 0.1f, 0.1f}, fur).group = 1;
        g.Ell({0.12f, 0, 0.18f + z}, {0.075f, 0.07f, 0.07f}, fur).group = 2;
        g.Ell({0.19f, 0, 0.17f + z}, {0.016f, 0.016f, 0.016f}, pink).group = 3;
        eyes({0.17f, 0, 0.2f + z}, 0.038f, 0.014f);
        for (int s = -1; s <= 1; s += 2) {
            Mat3 er = RotX(s * (0.15f + 0.1f * pose.wave)) * RotY(-0.25f);
            g.Ell({0.09f, s * 0.035f, 0.32f + z}, {0.025f, 0.028f, 0.1f}, fur, er).group = 4;
            g.Ell({0.095f, s * 0.035f, 0.32f + z}, {0.015f, 0.018f, 0.08f}, pink, er).group = 5;
            // The feet rise by half the body's height, so the rabbit leaves the ground while its
            // legs appear to stretch.
            g.Ell({-0.06f - 0.04f * leg, s * 0.07f, 0.03f + z * 0.5f}, {0.07f, 0.03f, 0.03f}, fur).group = 6;
        }
        g.Ell({-0.13f, 0, 0.13f + z}, {0.04f, 0.04f, 0.04f}, white).group = 7;
        break;
    }
    case 19: { // hedgehog
        int spine = g.M(Rgb(110, 80, 56), 0.2f, 20);
        int face = g.M(Rgb(214, 180, 140), 0.1f, 16);
        g.Ell({0, 0, 0.08f + hop}, {0.15f, 0.12f, 0.09f}, spine).group = 1;
        for (int k = 0; k < 22; ++k) {
            // The spines are scattered by a hash of k with a fixed seed, so they stay in the same
            // places in all frames and do not flicker. The second value gives an elevation between
            // 0.2 and 1.3 radians.
            float a = Hash01(k, 0, 0, 300) * 2 * kPi, e = 0.2f + Hash01(k, 1, 0, 300) * 1.1f;
            Vec3 d{std::cos(a) * std::cos(e) * 0.9f - 0.2f, std::sin(a) * std::cos(e), std::sin(e)};
            // Leaves out the spines that point forwards, which keeps the face free. The shift by
            // -0.2 above also slants the others to the back.
            if (d.x > 0.5f) continue;
            Vec3 base{d.x * 0.12f, d.y * 0.1f, 0.08f + hop + d.z * 0.07f};
            g.Con(base, d * 0.09f, 0.02f, 0.0f, spine).group = 1;
        }
        g.Con({0.1f, 0, 0.07f + hop}, {0.12f, 0, -0.02f}, 0.065f, 0.015f, face).group = 2;
        g.Ell({0.22f, 0, 0.05f + hop}, {0.018f, 0.018f, 0.018f}, eye).group = 3;
        eyes({0.14f, 0, 0.11f + hop}, 0.04f, 0.013f);
        break;
    }
    case 20: { // ghost, floating
        int sheet = g.M(Rgb(226, 240, 250), 0.3f, 30, 0.25f);
        // The walk bobs by 0.03 and the idle wave by 0.02 around 0.08. At the lowest point of the
        // walk the hem balls, 0.05 high, just reach z = 0.
        float z = 0.08f + 0.03f * std::sin(ph) + 0.02f * pose.wave;
        g.Con({0, 0, z}, {0, 0, 0.22f}, 0.15f, 0.11f, sheet).group = 1;
        g.Ell({0, 0, z + 0.25f}, {0.13f, 0.13f, 0.12f}, sheet).group = 1;
        for (int k = 0; k < 6; ++k) {
            float a = k * kPi / 3 + ph;
            g.Ell({0.14f * std::cos(a), 0.14f * std::sin(a), z}, {0.04f, 0.04f, 0.05f}, sheet).group = 1;
        }
        for (int s = -1; s <= 1; s += 2)
            g.Ell({0.115f, s * 0.045f, z + 0.28f}, {0.018f, 0.024f, 0.035f}, eye).group = 2;
        g.Ell({0.125f, 0, z + 0.2f}, {0.015f, 0.025f, 0.02f}, eye).group = 2;
        for (int s = -1; s <= 1; s += 2)
            g.Ell({0.02f, s * 0.14f, z + 0.15f + 0.03f * pose.wave * s}, {0.04f, 0.06f, 0.03f}, sheet,
                  RotX(s * 0.6f))
                .group = 3;
        break;
    }
    case 21: { // spider
        int body = g.M(Rgb(84, 60, 96), 0.5f, 40);
        int mark = g.M(Rgb(230, 60, 50), 0.3f, 30);
        float z = 0.1f + hop * 0.6f;
        g.Ell({-0.06f, 0, z + 0.03f}, {0.11f, 0.1f, 0.09f}, body).group = 1;
        g.Ell({0.07f, 0, z}, {0.065f, 0.06f, 0.05f}, body).group = 2;
        g.Ell({-0.06f, 0, z + 0.115f}, {0.04f, 0.03f, 0.01f}, mark).group = 3;
        eyes({0.125f, 0, z + 0.02f}, 0.02f, 0.014f, g.M(Rgb(240, 230, 100), 0.5f, 40));
        for (int s = -1; s <= 1; s += 2)
            for (int k = 0; k < 4; ++k) {
                // The four legs of a side fan out at -0.75, -0.25, 0.25 and 0.75 radians, and
                // neighbours as well as opposite legs swing against each other.
                float a = (k - 1.5f) * 0.5f + 0.15f * leg * ((k & 1) ? 1 : -1) * s;
                Vec3 root{0.06f, s * 0.04f, z};
                Vec3 knee = root + Vec3{std::sin(a) * 0.12f, s * std::cos(a) * 0.12f, 0.08f};
                // Subtracting z cancels the root's height, so the foot stays at 0.005 above the
                // ground however high the body is.
                Vec3 foot = root + Vec3{std::sin(a) * 0.2f, s * std::cos(a) * 0.2f, -z + 0.005f};
                g.Cap(root, knee, 0.012f, body).group = 4;
                g.Cap(knee, foot, 0.01f, body).group = 4;
            }
        break;
    }
    case 22: { // a small dragon
        int scale = g.M(Rgb(60, 150, 150), 0.5f, 40);
        int belly = g.M(Rgb(236, 210, 130), 0.2f, 20);
        int wing = g.M(Rgb(236, 140, 60), 0.3f, 20);
        int horn = g.M(Rgb(240, 230, 200), 0.3f, 20);
        float z = hop;
        g.Ell({0, 0, 0.12f + z}, {0.13f, 0.1f, 0.1f}, scale).group = 1;
        g.Ell({0.05f, 0, 0.1f + z}, {0.09f, 0.07f, 0.07f}, belly).group = 2;
        g.Ell({0.14f, 0, 0.24f + z}, {0.08f, 0.07f, 0.07f}, scale).group = 3;
        g.Ell({0.21f, 0, 0.22f + z}, {0.05f, 0.045f, 0.035f}, scale).group = 3;
        eyes({0.18f, 0, 0.27f + z}, 0.04f, 0.016f, g.M(Rgb(250, 230, 90), 0.5f, 40));
        for (int s = -1; s <= 1; s += 2) {
            g.Con({0.11f, s * 0.04f, 0.3f + z}, {-0.05f, s * 0.02f, 0.07f}, 0.02f, 0.0f, horn).group = 4;
            // The wings beat between 0.25 and 0.95 radians, twice per walk cycle, or with the idle
            // wave when standing.
            Mat3 wr = RotX(s * (0.6f + 0.35f * (pose.hop >= 0 ? std::sin(ph * 2) : pose.wave)));
            g.Ell({-0.03f, s * 0.13f, 0.22f + z}, {0.08f, 0.12f, 0.012f}, wing, wr).group = 5;
            g.Ell({0.03f - 0.04f * leg * s, s * 0.07f, 0.035f}, {0.05f, 0.03f, 0.035f}, scale).group = 6;
        }
        g.Cap({-0.12f, 0, 0.1f + z}, {-0.25f, 0.03f, 0.04f}, 0.03f, scale).group = 7;
        g.Con({-0.25f, 0.03f, 0.04f}, {-0.07f, 0.01f, 0.03f}, 0.03f, 0.0f, scale).group = 7;
        break;
    }
    case 23: { // a walking toadstool
        int cap = g.M(Rgb(214, 50, 40), 0.4f, 30);
        // Paints pale spots where the nearest cell point is closer than 0.22, with a hard edge.
        // The pattern uses the hit's lp coordinates, like the snail's shell.
        g.s.materials[size_t(cap)].tex = [](const Hit& h, Vec3& a, Vec3& n, float&) {
            Cell c = Worley(h.lp.x * 3.2f + h.lp.z, h.lp.y * 3.2f - h.lp.z, 310);
            if (c.d1 < 0.22f) a = Rgb(248, 244, 230);
            (void)n;
        };
        int stem = g.M(Rgb(240, 230, 210), 0.1f, 16);
        float z = hop;
        g.Con({0, 0, 0.05f + z}, {0, 0, 0.16f}, 0.08f, 0.065f, stem).group = 1;
        g.Ell({0, 0, 0.22f + z}, {0.17f, 0.17f, 0.11f}, cap).group = 2;
        g.Con({0, 0, 0.2f + z}, {0, 0, 0.02f}, 0.16f, 0.12f, g.M(Rgb(230, 210, 180))).group = 3;
        eyes({0.075f, 0, 0.13f + z}, 0.03f, 0.013f);
        g.Ell({0.08f, 0, 0.1f + z}, {0.01f, 0.02f, 0.008f}, eye).group = 4;
        for (int s = -1; s <= 1; s += 2)
            g.Ell({0.02f + 0.04f * leg * s, s * 0.05f, 0.025f}, {0.045f, 0.03f, 0.025f}, stem).group = 5;
        break;
    }
    }
}

// Adds the home of figure fig, 0 to 3, with the last one handled by the default case. Roof and
// pennant take the figure's signature colour, the roof of figure 3 a little darker.
void BuildHome(int fig, const GoalPose& pose, G& g) {
    const FigureIdentity& fi = Figure(fig);
    Vec3 sig = Rgb(fi.r, fi.g, fi.b);
    int roof = g.M(sig * (fig == 3 ? 0.85f : 1.f), 0.2f, 20);
    int wall = g.M(Rgb(232, 218, 190), 0.05f, 10);
    int stone = g.M(Rgb(160, 150, 134), 0.05f, 10);
    int wood = g.M(Rgb(110, 70, 40), 0.1f, 16);
    int win = g.M(Rgb(255, 214, 120), 0, 1, 0.8f);
    int flag = g.M(sig, 0.1f, 10);
    g.Con({0, 0, 0}, {0, 0, 0.04f}, 0.24f, 0.23f, stone).group = 1; // round base plate
    // The roof's highest point, where the pennant's pole is planted. Each case must set it to
    // match its own roof, for instance 0.3 + 0.26 = 0.56 for the tower.
    Vec3 top;
    switch (fig) {
    case 0: // a round tower with a tall pointed roof (like Ilsene's hat)
        g.Con({0, 0, 0.04f}, {0, 0, 0.26f}, 0.12f, 0.11f, wall).group = 2;
        g.Con({0, 0, 0.3f}, {0, 0, 0.26f}, 0.16f, 0.0f, roof).group = 3;
        top = {0, 0, 0.56f};
        break;
    case 1: // a stout stone house with a low pyramid roof
        g.Box({0, 0, 0.15f}, {0.15f, 0.15f, 0.11f}, stone, {}, 0.01f).group = 2;
        // Each side plane reduces to x + z = 0.17 (or its mirror image), so the roof is 0.17 wide
        // at the eaves, 0.02 beyond the walls, and 0.17 high. From its base at z = 0.26 the tip
        // comes to 0.43, the value of top.
        g.s.Convex({{Normalize({1, 0, 1}), 0.17f * 0.7071f},
                    {Normalize({-1, 0, 1}), 0.17f * 0.7071f},
                    {Normalize({0, 1, 1}), 0.17f * 0.7071f},
                    {Normalize({0, -1, 1}), 0.17f * 0.7071f},
                    {{0, 0, -1}, 0}},
                   {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0.2f}, g.W({0, 0, 0.26f}), roof, g.r)
            .group = 3;
        top = {0, 0, 0.43f};
        break;
    case 2: // a round hut with a dome roof (a hood)
        g.Con({0, 0, 0.04f}, {0, 0, 0.14f}, 0.16f, 0.15f, wall).group = 2;
        g.Ell({0, 0, 0.18f}, {0.19f, 0.19f, 0.16f}, roof).group = 3;
        top = {0, 0, 0.34f};
        break;
    default: // a cottage with a wide gable roof (as wide as Tavrel's hat)
        g.Box({0, 0, 0.13f}, {0.15f, 0.12f, 0.09f}, wall, {}, 0.01f).group = 2;
        // The slopes satisfy y + 1.2 z = 0.15 * 1.562, about 0.234: that is the reach of the
        // eaves, and the ridge is 0.195 high. The ridge lies at about z = 0.415, so top is
        // slightly below it.
        g.s.Convex({{Normalize({0, 1, 1.2f}), 0.15f},
                    {Normalize({0, -1, 1.2f}), 0.15f},
                    {{1, 0, 0}, 0.2f},
                    {{-1, 0, 0}, 0.2f},
                    {{0, 0, -1}, 0}},
                   {-0.2f, -0.25f, 0}, {0.2f, 0.25f, 0.25f}, g.W({0, 0, 0.22f}), roof, g.r)
            .group = 3;
        top = {0, 0, 0.4f};
        break;
    }
    // Door and a lit window towards the viewer.
    float wr = fig == 0 ? 0.115f : fig == 2 ? 0.155f : 0.15f;
    // wr is close to the wall's distance from the centre at door height, so the thin door is half
    // sunk into the wall and half in front of it.
    g.Box({wr, 0, 0.1f}, {0.01f, 0.035f, 0.055f}, wood).group = 4;
    g.Box({0, wr, 0.17f}, {0.025f, 0.01f, 0.025f}, win).group = 5;
    // A pennant in the signature colour.
    g.Cap(top - Vec3{0, 0, 0.03f}, top + Vec3{0, 0, 0.2f}, 0.01f, wood).group = 6;
    float w = 0.25f * pose.wave;
    // The flag's centre is half its length from the pole, so its edge meets it. The wave turns it
    // by up to 0.25 radians.
    g.Box(top + Vec3{0, 0.06f, 0.16f}, {0.006f, 0.06f, 0.035f}, flag, RotX(0.05f) * RotZ(w)).group = 7;
}

// Builds one object in one pose and replaces the contents of out. The camera and the rotation must
// be set before a builder runs, since the helpers use them at once; the camera serves just the
// sparkle and must outlive this call.
void BuildGoal(int obj, const GoalPose& pose, const Camera& cam, Scene& out) {
    G g;
    g.cam = &cam;
    g.r = RotZ(pose.facing + pose.spin);
    if (obj < 12) {
        BuildTreasure(obj, pose, g);
    } else if (obj < 24) {
        BuildCreature(obj, pose, g);
    } else {
        BuildHome(obj - 24, pose, g);
    }
    out = std::move(g.s);
}

} // namespace

// Works in three passes: lay out the animations and reserve their frames, render those frames in
// parallel, then fill in names, ids and outlines. Each object gets ten animations per view:
// standing, idle, four walking directions and four that repeat the standing frame.
std::vector<SpriteArt> BuildGoalObjects() {
    std::vector<SpriteArt> out(28);
    struct Job {
        int obj;
        View v;
        // A position in the object's frame list and not a pointer, because the list still grows
        // while jobs are collected.
        size_t index;
        GoalPose pose;
    };
    std::vector<Job> jobs;
    static const float dirs[4] = {-kPi / 2, 0, kPi / 2, kPi};
    for (int obj = 0; obj < 28; ++obj) {
        SpriteArt& a = out[size_t(obj)];
        bool mobile = obj >= 12 && obj < 24;
        for (int v = 0; v < 2; ++v) {
            // Appends an animation and reserves its frames. The Anim must come first, because its
            // start is the number of frames before any are added; the empty frames keep that
            // numbering until the jobs fill them.
            auto add = [&](int frames, int delay, bool loop, const std::function<GoalPose(int)>& f) {
                a.anims.push_back(Anim{int(a.frames.size()), frames, delay, loop, false});
                for (int i = 0; i < frames; ++i) {
                    jobs.push_back({obj, View(v), a.frames.size(), f(i)});
                    a.frames.emplace_back();
                }
            };
            int stand = int(a.frames.size());
            add(1, 1000, true, [](int) { return GoalPose{}; });
            add(8, 120, false, [obj](int i) {
                GoalPose p;
                // Stops at 7/8, so a full turn does not show its starting pose twice.
                float t = i / 8.f;
                if (obj < 12) {
                    p.spin = 2 * kPi * t;
                    // The sparkle grows and fades around the middle of the turn: 0.4, 0.8, 0.8 and
                    // 0.4 for frames 2 to 5, and none otherwise.
                    p.glint = i >= 2 && i <= 5 ? 1.f - std::fabs(i - 3.5f) / 2.5f : 0.f;
                } else if (obj < 24) {
                    p.facing = kPi / 4 + 0.7f * std::sin(2 * kPi * t);
                    p.wave = std::sin(2 * kPi * t);
                } else {
                    p.wave = std::sin(2 * kPi * t);
                }
                return p;
            });
            for (int d = 0; d < 4; ++d) {
                if (mobile) {
                    // A field takes 2000 ms (4000 ms zoomed): two hops of 6 frames each.
                    add(6, v ? 333 : 167, true, [d](int i) {
                        GoalPose p;
                        p.facing = dirs[d];
                        p.hop = i / 6.f;
                        return p;
                    });
                } else {
                    // Objects that do not walk still get the four entries, pointing at the
                    // standing frame, so animation numbers mean the same for all goals.
                    a.anims.push_back(Anim{stand, 1, 1000, true, false});
                }
            }
            for (int d = 0; d < 4; ++d)
                a.anims.push_back(Anim{stand, 1, 1000, true, false});
        }
    }
    // Jobs can run side by side because each has its own scene and camera and writes to a
    // different frame, and no list changes size here.
    ParallelFor(int(jobs.size()), [&](int k) {
        const Job& j = jobs[size_t(k)];
        Camera cam = SpriteCamera(j.v);
        Scene s;
        BuildGoal(j.obj, j.pose, cam, s);
        RenderOptions o;
        o.ss = j.v == kNormal ? 4 : 2;
        o.silhouetteInk = j.v == kNormal ? 0.5f : 0.65f;
        o.innerInk = j.v == kNormal ? 0.2f : 0.45f;
        o.inkDepth = 0.02f;
        o.shadowSoft = 1.f;
        Frame f = Render(s, cam, o);
        CropFrame(f);
        float k2 = j.v == kNormal ? 1.f : Geom(kZoomed).spriteScale / Geom(kNormal).spriteScale;
        // Cropping moves the frame's origin, so -f.x and -f.y locate the foot point inside the
        // cropped image: with f.x = -20 it is column 20, and the normal view's shadow is centred
        // at 22. This must come before the foot offset is added to f below.
        AddShadow(f, -f.x + int(std::lround(2 * k2)), -f.y + int(std::lround(1 * k2)), 9.f * k2, 5.5f * k2);
        const ViewGeom& g = Geom(j.v);
        f.x += g.goalFootX, f.y += g.goalFootY;
        out[size_t(j.obj)].frames[j.index] = std::move(f);
    });
    for (int obj = 0; obj < 28; ++obj) {
        SpriteArt& a = out[size_t(obj)];
        a.id = kGoalSprite[obj];
        a.name = kGoalName[obj];
        a.group = obj < 12 ? "treasure" : obj < 24 ? "creature" : "home";
        a.type = obj >= 12 && obj < 24 ? 1 : 0;
        a.restOnBorder = true;
        // Equals the number of animations per view laid out above, so adding this to a normal
        // animation's number gives the zoomed one. Change both together.
        a.zoomOffset = 10;
        const ViewGeom& n = Geom(kNormal);
        const ViewGeom& z = Geom(kZoomed);
        a.footZoom = {z.goalFootX, z.goalFootY};
        // A diamond around the foot point, 16 by 10 pixels in the normal view and 72 by 32 in the
        // zoomed one.
        a.poly[0] = {n.goalFootX, n.goalFootY - 5}, a.poly[1] = {n.goalFootX + 8, n.goalFootY};
        a.poly[2] = {n.goalFootX, n.goalFootY + 5}, a.poly[3] = {n.goalFootX - 8, n.goalFootY};
        a.polyZoom[0] = {z.goalFootX, z.goalFootY - 16}, a.polyZoom[1] = {z.goalFootX + 36, z.goalFootY};
        a.polyZoom[2] = {z.goalFootX, z.goalFootY + 16}, a.polyZoom[3] = {z.goalFootX - 36, z.goalFootY};
    }
    return out;
}

} // namespace art
