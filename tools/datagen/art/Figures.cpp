// The four player figures: simple articulated characters with one signature colour and a
// silhouette of their own (pointed hat, horned helmet, hood and cape, wide hat and staff),
// animated procedurally for standing, idling, walking and casting the magic wand.
#include "Art.h"
#include "Noise.h"
#include "Views.h"

#include <cmath>

namespace art {

namespace {

const FigureIdentity kFigures[4] = {
    {"Ilsene", 44, 100, 214}, // azure blue
    {"Brenk", 186, 36, 40},   // crimson
    {"Sulva", 238, 172, 30},  // gold
    {"Tavrel", 236, 232, 218} // ivory white
};

struct Pose {
    float facing = kPi / 4; // direction the figure looks at (world angle; pi/4 = towards the viewer)
    float walk = -1;        // walk cycle phase in [0, 1), or < 0 standing
    float bob = 0;          // body lift
    float wand = 0;         // 0 = wand arm down, 1 = raised and pointing
    float spark = 0;        // size of the spark on the wand's tip (0 = none)
    float head = 0;         // head turn (radians)
    float lean = 0;         // forward lean of the body (radians)
    float armOut = 0;       // free arm lifted sideways (idle gestures)
};

struct Build {
    Scene s;
    Mat3 r; // figure frame -> world
    Vec3 o; // world position of the feet
    Vec3 W(Vec3 p) const { return o + r * p; }
};

// Ellipsoid in the figure frame.
Prim& Ell(Build& b, Vec3 c, Vec3 radii, int mat, const Mat3& local = {}) {
    return b.s.Sphere(b.W(c), radii, mat, b.r * local);
}
Prim& Cap(Build& b, Vec3 a, Vec3 c, float rad, int mat) {
    return b.s.Capsule(b.W(a), b.W(c), rad, mat);
}
Prim& Con(Build& b, Vec3 base, Vec3 axis, float r0, float r1, int mat, float squash = 1) {
    return b.s.Cone(b.W(base), b.r * axis, r0, r1, mat, squash);
}

Vec3 Darker(Vec3 c, float k) {
    return c * k;
}

void BuildFigure(int id, const Pose& pose, const Camera& cam, Scene& out) {
    Build b;
    b.r = RotZ(pose.facing);
    b.o = {0, 0, 0};
    Scene& s = b.s;
    const FigureIdentity& fi = kFigures[id];
    Vec3 sig = Rgb(fi.r, fi.g, fi.b);
    Vec3 sigDark = id == 3 ? Rgb(150, 160, 180) : Darker(sig, 0.62f);
    int mSig = s.AddMaterial(Mat(sig, 0.12f, 18));
    int mSigDark = s.AddMaterial(Mat(sigDark, 0.1f, 18));
    int mSkin = s.AddMaterial(Mat(Rgb(240, 196, 160), 0.1f, 12));
    int mEye = s.AddMaterial(Mat(Rgb(40, 30, 30), 0.5f, 60));
    int mBoot = s.AddMaterial(Mat(Rgb(96, 62, 38), 0.15f, 20));
    int mBelt = s.AddMaterial(Mat(Rgb(110, 72, 40), 0.2f, 20));
    int mGold = s.AddMaterial(Mat(Rgb(232, 184, 72), 0.9f, 50));
    int mWood = s.AddMaterial(Mat(Rgb(130, 86, 48), 0.1f, 16));
    int mSpark = s.AddMaterial(Mat(Rgb(255, 244, 170), 0, 1, 1.f));
    int mSteel = s.AddMaterial(Mat(Rgb(176, 184, 196), 0.9f, 60));
    int mHorn = s.AddMaterial(Mat(Rgb(236, 224, 190), 0.3f, 20));
    Vec3 hairC[4] = {Rgb(236, 214, 150), Rgb(196, 98, 40), Rgb(120, 70, 36), Rgb(200, 200, 206)};
    int mHair = s.AddMaterial(Mat(hairC[id], 0.2f, 20));
    s.materials[size_t(mEye)].ink = 0;
    s.materials[size_t(mSpark)].ink = 0;

    const bool stout = id == 1;
    const bool robe = id == 0 || id == 3;
    const float w = stout ? 1.25f : 1.f; // body width
    const float hipZ = stout ? 0.3f : 0.36f;
    const float legLen = hipZ - 0.05f;
    // Walk cycle.
    float ph = pose.walk >= 0 ? pose.walk * 2 * kPi : 0;
    float swing = pose.walk >= 0 ? 0.5f * std::sin(ph) : 0;
    float lift = pose.walk >= 0 ? 0.03f * std::fabs(std::sin(ph)) : 0;
    float up = pose.bob + lift;
    Mat3 lean = RotY(pose.lean);
    auto body = [&](Vec3 p) { return lean * p + Vec3{0, 0, up}; };

    // Legs and boots.
    for (int side = -1; side <= 1; side += 2) {
        float a = swing * float(side);
        Vec3 hip = body({0, side * 0.075f * w, hipZ});
        float footLift = pose.walk >= 0 ? std::max(0.f, std::sin(ph + (side > 0 ? 0 : kPi))) * 0.05f : 0;
        Vec3 foot{std::sin(a) * legLen, side * 0.08f * w, 0.05f + footLift};
        if (!robe) Cap(b, hip, foot + Vec3{0, 0, 0.02f}, 0.048f * w, mSigDark).group = 10;
        Ell(b, foot + Vec3{0.035f, 0, -0.01f}, {0.078f, 0.05f * w, 0.042f}, mBoot).group = 11;
    }
    // Body: robe or tunic.
    if (robe) {
        Con(b, body({0, 0, 0.04f}), {0, 0, 0.6f}, 0.21f, 0.12f, mSig).group = 20;
        Con(b, body({0, 0, 0.03f}), {0, 0, 0.05f}, 0.215f, 0.212f, mSigDark).group = 20; // hem
    } else {
        Con(b, body({0, 0, hipZ - 0.08f}), {0, 0, 0.3f}, 0.17f * w, 0.13f * w, mSig).group = 20;
    }
    Ell(b, body({0, 0, 0.58f}), {0.12f * w, 0.15f * w, 0.15f}, mSig).group = 20;
    Con(b, body({0, 0, 0.44f}), {0, 0, 0.045f}, 0.155f * w, 0.15f * w, mBelt).group = 21;
    Ell(b, body({0.14f * w, 0.0f, 0.465f}), {0.02f, 0.035f, 0.03f}, mGold).group = 21; // buckle
    if (id == 2) {
        // Sulva's cape, hanging from the shoulders down the back.
        Mat3 tilt = RotY(-0.12f);
        Ell(b, body({-0.1f, 0, 0.42f}), {0.07f, 0.2f, 0.36f}, mSigDark, tilt).group = 22;
    }

    // Arms: the right one (towards -y) holds the wand, the left one swings or gestures.
    const float upper = 0.19f, fore = 0.17f;
    for (int side = -1; side <= 1; side += 2) {
        bool wandArm = side < 0;
        Vec3 sh = body({0, side * 0.165f * w, 0.66f});
        float a = -swing * float(side) * 0.8f;
        Vec3 dir1{std::sin(a), side * 0.22f, -std::cos(a)};
        Vec3 dir2 = dir1 + Vec3{0.35f, 0, 0};
        if (wandArm && pose.wand > 0) {
            float t = pose.wand;
            Vec3 raised{0.75f, -0.25f, 0.55f};
            dir1 = Lerp(dir1, raised, t);
            dir2 = Lerp(dir2, Vec3{0.9f, -0.05f, 0.45f}, t);
        }
        if (!wandArm && pose.armOut > 0) {
            dir1 = Lerp(dir1, Vec3{0.3f, 0.8f, 0.3f}, pose.armOut);
            dir2 = Lerp(dir2, Vec3{0.3f, 0.5f, 0.9f}, pose.armOut);
        }
        dir1 = Normalize(dir1), dir2 = Normalize(dir2);
        Vec3 el = sh + dir1 * upper, hand = el + dir2 * fore;
        Cap(b, sh, el, 0.05f * w, mSig).group = 30 + side;
        Cap(b, el, hand, 0.044f * w, robe ? mSig : mSigDark).group = 30 + side;
        Ell(b, hand, {0.042f, 0.042f, 0.042f}, mSkin).group = 32 + side;
        if (wandArm) {
            Vec3 wd = Normalize(Lerp(Vec3{0.55f, -0.1f, -0.2f}, Vec3{0.7f, 0, 0.75f}, pose.wand));
            Vec3 tip = hand + wd * 0.3f;
            Cap(b, hand - wd * 0.04f, tip, 0.014f, mWood).group = 35;
            Ell(b, tip, {0.022f, 0.022f, 0.022f}, mGold).group = 35;
            if (pose.spark > 0) {
                // A star facing the viewer: two thin glowing rays along the screen axes.
                Vec3 c = b.W(tip);
                float k = pose.spark;
                Mat3 fx = AlignZ(cam.sx), fy = AlignZ(cam.sy);
                s.Sphere(c, Vec3{1, 1, 1} * 0.04f * k, mSpark).group = 36;
                s.Sphere(c, {0.012f * k, 0.012f * k, 0.13f * k}, mSpark, fx).group = 36;
                s.Sphere(c, {0.012f * k, 0.012f * k, 0.13f * k}, mSpark, fy).group = 36;
                s.Sphere(c, {0.009f * k, 0.009f * k, 0.07f * k}, mSpark, AlignZ(cam.sx + cam.sy)).group = 36;
                s.Sphere(c, {0.009f * k, 0.009f * k, 0.07f * k}, mSpark, AlignZ(cam.sx - cam.sy)).group = 36;
            }
        } else if (id == 3) {
            // Tavrel's staff in the left hand.
            Vec3 top = hand + Vec3{0.02f, 0.02f, 0.42f};
            Vec3 bottom = hand + Vec3{-0.01f, 0, -0.48f};
            bottom.z = std::max(bottom.z, 0.0f);
            Cap(b, bottom, top, 0.02f, mWood).group = 37;
            Ell(b, top + Vec3{0, 0, 0.05f}, {0.05f, 0.05f, 0.05f},
                s.AddMaterial(Mat(Rgb(140, 210, 240), 0.9f, 60, 0.3f)))
                .group = 38;
        }
    }

    // Head.
    Mat3 hr = RotZ(pose.head);
    Vec3 hc = body({0, 0, 0.86f});
    auto H = [&](Vec3 p) { return hc + hr * p; };
    Ell(b, body({0, 0, 0.75f}), {0.05f, 0.05f, 0.05f}, mSkin).group = 40; // neck
    Ell(b, hc, {0.122f, 0.118f, 0.125f}, mSkin, hr).group = 41;
    // Round dark eyes with a glint of light, a small nose and rosy cheeks.
    int mGlint = s.AddMaterial(Mat(Rgb(255, 255, 255), 0, 1, 1.f));
    int mCheek = s.AddMaterial(Mat(Rgb(236, 150, 140), 0.05f, 8));
    s.materials[size_t(mGlint)].ink = 0;
    s.materials[size_t(mCheek)].ink = 0;
    for (int side = -1; side <= 1; side += 2) {
        Ell(b, H({0.1f, side * 0.046f, 0.012f}), {0.022f, 0.021f, 0.025f}, mEye, hr).group = 42;
        Ell(b, H({0.118f, side * 0.046f - 0.006f, 0.022f}), {0.0075f, 0.0075f, 0.0075f}, mGlint, hr).group =
            42;
        Ell(b, H({0.098f, side * 0.072f, -0.035f}), {0.02f, 0.026f, 0.018f}, mCheek, hr).group = 41;
    }
    Ell(b, H({0.122f, 0, -0.022f}), {0.018f, 0.017f, 0.018f}, mSkin, hr).group = 41; // nose
    switch (id) {
    case 0: // Ilsene: long hair and a tall pointed hat with a wide brim.
        Ell(b, H({-0.05f, 0, -0.04f}), {0.1f, 0.125f, 0.15f}, mHair, hr).group = 43;
        Con(b, H({0, 0, 0.075f}), hr * Vec3{0, 0, 0.025f}, 0.21f, 0.19f, mSigDark).group = 44;
        Con(b, H({0, 0, 0.095f}), hr * Vec3{-0.08f, 0, 0.36f}, 0.13f, 0.0f, mSig).group = 45;
        Con(b, H({0, 0, 0.1f}), hr * Vec3{0, 0, 0.03f}, 0.127f, 0.12f, mGold).group = 46;
        break;
    case 1: // Brenk: a big beard and a round helmet with horns.
        Ell(b, H({0.06f, 0, -0.09f}), {0.09f, 0.11f, 0.12f}, mHair, hr).group = 43;
        Ell(b, H({0, 0, 0.03f}), {0.125f, 0.125f, 0.105f}, mSteel, hr).group = 44;
        Con(b, H({0, 0, -0.01f}), hr * Vec3{0, 0, 0.035f}, 0.13f, 0.13f, mGold).group = 44;
        for (int side = -1; side <= 1; side += 2) {
            Vec3 root = H({0, side * 0.11f, 0.05f});
            Con(b, root, hr * Vec3{0.02f, side * 0.12f, 0.13f}, 0.035f, 0.0f, mHorn).group = 45 + side;
        }
        break;
    case 2: // Sulva: a deep hood with a point at the back.
        Ell(b, H({-0.05f, 0, 0.03f}), {0.125f, 0.145f, 0.15f}, mSigDark, hr).group = 44;
        Con(b, H({-0.12f, 0, 0.05f}), hr * Vec3{-0.12f, 0, 0.03f}, 0.08f, 0.0f, mSigDark).group = 44;
        Ell(b, H({0.02f, 0, -0.1f}), {0.1f, 0.15f, 0.05f}, mSigDark, hr).group = 44; // the hood's collar
        break;
    case 3: // Tavrel: a grey beard and a wide-brimmed hat.
        Ell(b, H({0.07f, 0, -0.08f}), {0.07f, 0.095f, 0.1f}, mHair, hr).group = 43;
        Con(b, H({0, 0, 0.085f}), hr * Vec3{0, 0, 0.025f}, 0.25f, 0.24f, mSigDark).group = 44;
        Con(b, H({0, 0, 0.1f}), hr * Vec3{0, 0, 0.12f}, 0.12f, 0.1f, mSigDark).group = 45;
        Con(b, H({0, 0, 0.105f}), hr * Vec3{0, 0, 0.03f}, 0.122f, 0.119f, mSig).group = 46;
        break;
    }
    out = std::move(s);
}

struct FigFrameSpec {
    int anim;
    Pose pose;
};

// The poses of one view's ten animations, in animation order.
std::vector<FigFrameSpec> Poses(int id, std::vector<Anim>& anims, int& frameBase) {
    std::vector<FigFrameSpec> out;
    auto add = [&](int anim, int frames, int delay, bool loop, const std::function<Pose(int)>& f) {
        anims.push_back(Anim{frameBase + int(out.size()), frames, delay, loop, false});
        for (int i = 0; i < frames; ++i)
            out.push_back({anim, f(i)});
    };
    (void)id;
    add(0, 1, 1000, true, [](int) { return Pose{}; });
    add(1, 10, 110, false, [id](int i) {
        Pose p;
        float t = i / 9.f;
        p.head = 0.55f * std::sin(2 * kPi * t);
        p.bob = 0.012f * std::sin(kPi * t);
        if (id == 1 || id == 2) {
            p.armOut = std::sin(kPi * t);
        } else {
            p.wand = 0.5f * std::sin(kPi * t);
            p.spark = t > 0.3f && t < 0.8f ? 0.6f : 0.f;
        }
        return p;
    });
    static const float dirs[4] = {-kPi / 2, 0, kPi / 2,
                                  kPi}; // towards row - 1, column + 1, row + 1, column - 1
    for (int d = 0; d < 4; ++d)
        add(2 + d, 8, 125, true, [d](int i) {
            Pose p;
            p.facing = dirs[d];
            p.walk = i / 8.f;
            p.lean = 0.06f;
            p.bob = 0.015f * std::cos(4 * kPi * i / 8.f);
            return p;
        });
    for (int d = 0; d < 4; ++d)
        add(6 + d, 10, 100, false, [d](int i) {
            Pose p;
            p.facing = dirs[d];
            float t = i / 9.f;
            p.wand = Smoothstep(0.f, 0.35f, t) * (1 - Smoothstep(0.8f, 1.f, t));
            float s = std::exp(-std::pow((t - 0.55f) / 0.17f, 2.f));
            p.spark = s > 0.15f ? 0.4f + 1.1f * s : 0.f;
            p.lean = 0.08f * p.wand;
            return p;
        });
    frameBase += int(out.size());
    return out;
}

} // namespace

// A soft shadow under a standing piece: a dithered ellipse of a dark, warm colour, drawn only
// where the piece is not (the format has no translucency).
void AddShadow(Frame& f, int footX, int footY, float rx, float ry) {
    int x0 = int(std::floor(footX - rx)) - 1, x1 = int(std::ceil(footX + rx)) + 1;
    int y0 = int(std::floor(footY - ry)) - 1, y1 = int(std::ceil(footY + ry)) + 1;
    // Grow the frame to hold the ellipse (frame coordinates: foot relative to the frame's origin).
    int nx0 = std::min(0, x0), ny0 = std::min(0, y0);
    int nx1 = std::max(f.img.w, x1 + 1), ny1 = std::max(f.img.h, y1 + 1);
    Image img(nx1 - nx0, ny1 - ny0);
    Blit(img, f.img, -nx0, -ny0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float dx = (x + 0.5f - footX) / rx, dy = (y + 0.5f - footY) / ry;
            if (dx * dx + dy * dy > 1) continue;
            int ix = x - nx0, iy = y - ny0;
            if (img.Opaque(ix, iy) || ((ix + iy) & 1)) continue;
            img.Set(ix, iy, kShadowColor[0], kShadowColor[1], kShadowColor[2]);
        }
    f.img = std::move(img);
    f.x += nx0, f.y += ny0;
}

const FigureIdentity& Figure(int id) {
    return kFigures[id & 3];
}

Frame RenderFigurePortrait(int fig, float scale, float facing, bool spark) {
    Camera cam = Camera::Make(scale, kSpriteElevation);
    Pose p;
    p.facing = facing;
    p.wand = fig == 0 ? 0.35f : 0.f;
    p.spark = fig == 0 && spark ? 0.8f : 0.f;
    p.armOut = fig == 1 ? 0.4f : 0.f;
    Scene s;
    BuildFigure(fig, p, cam, s);
    RenderOptions o;
    o.ss = 2;
    o.silhouetteInk = 0.7f;
    o.innerInk = 0.55f;
    Frame f = Render(s, cam, o);
    CropFrame(f);
    return f; // offset relative to the feet
}

std::vector<SpriteArt> BuildFigures() {
    std::vector<SpriteArt> out(4);
    struct Job {
        int fig;
        View v;
        size_t index;
        Pose pose;
    };
    std::vector<Job> jobs;
    for (int fig = 0; fig < 4; ++fig) {
        SpriteArt& a = out[size_t(fig)];
        int base = 0;
        for (int v = 0; v < 2; ++v) {
            auto specs = Poses(fig, a.anims, base);
            for (size_t i = 0; i < specs.size(); ++i)
                jobs.push_back({fig, View(v), a.frames.size() + i, specs[i].pose});
            a.frames.resize(a.frames.size() + specs.size());
        }
    }
    ParallelFor(int(jobs.size()), [&](int k) {
        const Job& j = jobs[size_t(k)];
        Camera cam = SpriteCamera(j.v);
        Scene s;
        BuildFigure(j.fig, j.pose, cam, s);
        RenderOptions o;
        o.ss = j.v == kNormal ? 4 : 2;
        o.silhouetteInk = j.v == kNormal ? 0.55f : 0.7f;
        o.innerInk = j.v == kNormal ? 0.25f : 0.55f;
        o.inkDepth = 0.03f;
        o.shadowSoft = 1.f;
        Frame f = Render(s, cam, o);
        CropFrame(f);
        float k2 = j.v == kNormal ? 1.f : Geom(kZoomed).spriteScale / Geom(kNormal).spriteScale;
        AddShadow(f, -f.x + int(std::lround(2 * k2)), -f.y + int(std::lround(1 * k2)), 10.f * k2, 6.f * k2);
        const ViewGeom& g = Geom(j.v);
        f.x += g.footX, f.y += g.footY;
        out[size_t(j.fig)].frames[j.index] = std::move(f);
    });
    for (int fig = 0; fig < 4; ++fig) {
        SpriteArt& a = out[size_t(fig)];
        a.id = 50 + fig;
        a.name = kFigures[fig].name;
        a.group = "figure";
        a.type = 1;
        a.restOnBorder = true;
        a.footZoom = {Geom(kZoomed).footX, Geom(kZoomed).footY};
        a.zoomOffset = 10;
        const ViewGeom& n = Geom(kNormal);
        a.poly[0] = {n.footX, n.footY - 5}, a.poly[1] = {n.footX + 7, n.footY};
        a.poly[2] = {n.footX, n.footY + 5}, a.poly[3] = {n.footX - 7, n.footY};
        const ViewGeom& z = Geom(kZoomed);
        a.polyZoom[0] = {z.footX, z.footY - 14}, a.polyZoom[1] = {z.footX + 30, z.footY};
        a.polyZoom[2] = {z.footX, z.footY + 14}, a.polyZoom[3] = {z.footX - 30, z.footY};
        // Zoomed walking is twice as slow (a step takes 2000 ms instead of 1000 ms).
        for (int i = 12; i <= 15; ++i)
            a.anims[size_t(i)].delay = 250;
    }
    return out;
}

} // namespace art
