// Tile grounds, walls, corner posts and the close-up ground.
#include "Art.h"
#include "Noise.h"
#include "Textures.h"
#include "Views.h"

#include <cmath>

namespace art {

namespace {

const int kRawWalls[12] = {5, 10, 3, 6, 12, 9, 2, 4, 8, 1, 0, 15};

// Distance (world units, < 0 inside) to the sand path of a tile whose open sides are `open`.
float PathDistance(float x, float y, int open) {
    float d = std::sqrt(x * x + y * y) - 0.16f;
    static const float dir[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int s = 0; s < 4; ++s) {
        if (!(open & (1 << s))) continue;
        // Segment from the centre out past the edge.
        float ex = dir[s][0] * 0.6f, ey = dir[s][1] * 0.6f;
        float t = std::clamp((x * ex + y * ey) / (ex * ex + ey * ey), 0.f, 1.f);
        float dx = x - ex * t, dy = y - ey * t;
        d = std::min(d, std::sqrt(dx * dx + dy * dy) - 0.125f);
    }
    return d;
}

const float kPostInset = 0.075f;

struct DecoMaterials {
    int hedge, stone, cap, brass, trunk;
};

DecoMaterials AddDecoMaterials(Scene& s) {
    DecoMaterials m;
    m.hedge = s.AddMaterial(
        Mat(Rgb(70, 120, 45), [](const Hit& h, Vec3& a, Vec3& n, float& sp) { HedgeLeaves(h, a, n, sp); }));
    auto stoneTex = [](Vec3 base, uint32_t seed) {
        return [base, seed](const Hit& h, Vec3& a, Vec3& n, float&) {
            // Project the blocks onto the face the normal points at.
            Vec3 an{std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
            if (an.z > 0.7f) {
                StoneBlocks(h.p.x + h.p.y * 0.5f, h.p.y - h.p.x * 0.3f, seed + 9, base * 1.06f, a, n,
                            {1, 0, 0}, {0, 1, 0});
            } else if (an.x > an.y) {
                StoneBlocks(h.p.y, h.p.z + 1.f, seed, base, a, n, {0, 1, 0}, {0, 0, 1});
            } else {
                StoneBlocks(h.p.x, h.p.z + 1.f, seed, base, a, n, {1, 0, 0}, {0, 0, 1});
            }
        };
    };
    m.stone = s.AddMaterial(Mat(Rgb(150, 140, 124), stoneTex(Rgb(150, 140, 124), 70), 0.05f));
    m.cap = s.AddMaterial(Mat(Rgb(176, 166, 146), [](const Hit& h, Vec3& a, Vec3& n, float&) {
        a = a * (0.9f + 0.18f * Fbm(h.p * 50.f, 3, 71));
        n = Normalize(n +
                      Vec3{ValueNoise(h.p * 70.f, 72) - 0.5f, ValueNoise(h.p * 70.f, 73) - 0.5f, 0} * 0.2f);
    }));
    m.brass = s.AddMaterial(Mat(Rgb(214, 164, 60), 0.9f, 40));
    m.trunk = s.AddMaterial(Mat(Rgb(110, 76, 46)));
    return m;
}

// A wall on side `side` (0 N, 1 E, 2 S, 3 W) of the tile centred at the origin.
void AddWall(Scene& s, const DecoMaterials& m, int side, bool fixedLook, bool visible) {
    Mat3 r = RotZ(side * kPi / 2);
    const float len = 2 * kTileHalf - 2 * kPostInset;
    if (!fixedLook) {
        const float th = kWallThick * 1.15f, hgt = kWallHeight * 0.74f;
        Vec3 c = r * Vec3{0, -kTileHalf + th / 2 + 0.012f, hgt / 2};
        Prim& p = s.Box(c, {len / 2, th / 2, hgt / 2}, m.hedge, r, 0.045f);
        p.visible = visible;
        p.group = 1;
    } else {
        const float th = kWallThick, hgt = kWallHeight * 0.9f;
        Vec3 c = r * Vec3{0, -kTileHalf + th / 2 + 0.01f, hgt / 2};
        Prim& p = s.Box(c, {len / 2, th / 2, hgt / 2}, m.stone, r, 0.012f);
        p.visible = visible;
        p.group = 2;
        Vec3 cc = r * Vec3{0, -kTileHalf + th / 2 + 0.01f, hgt + 0.018f};
        Prim& cap = s.Box(cc, {len / 2 + 0.01f, th / 2 + 0.018f, 0.02f}, m.cap, r, 0.01f);
        cap.visible = visible;
        cap.group = 3;
    }
}

// A post on corner `corner` (0 top = north-west, 1 right, 2 bottom, 3 left).
void AddPost(Scene& s, const DecoMaterials& m, int corner, bool fixedLook, bool visible) {
    static const float cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
    Vec3 c{cx[corner] * (kTileHalf - kPostInset), cy[corner] * (kTileHalf - kPostInset), 0};
    if (!fixedLook) {
        Prim& base = s.Box(c + Vec3{0, 0, 0.18f}, {0.066f, 0.066f, 0.18f}, m.hedge, {}, 0.05f);
        base.visible = visible;
        base.group = 4;
        Prim& ball = s.Sphere(c + Vec3{0, 0, 0.42f}, {0.068f, 0.068f, 0.068f}, m.hedge);
        ball.visible = visible;
        ball.group = 5;
    } else {
        Prim& pil = s.Box(c + Vec3{0, 0, 0.27f}, {0.075f, 0.075f, 0.27f}, m.stone, {}, 0.01f);
        pil.visible = visible;
        pil.group = 6;
        Prim& cap = s.Box(c + Vec3{0, 0, 0.56f}, {0.092f, 0.092f, 0.025f}, m.cap, {}, 0.01f);
        cap.visible = visible;
        cap.group = 7;
        Prim& knob = s.Sphere(c + Vec3{0, 0, 0.625f}, {0.045f, 0.045f, 0.045f}, m.brass);
        knob.visible = visible;
        knob.group = 8;
    }
}

Frame RenderGround(int raw, View v) {
    Scene s;
    int walls = kRawWalls[raw];
    int open = ~walls & 15;
    int slab = s.AddMaterial(Mat(Rgb(100, 130, 60), [open](const Hit& h, Vec3& a, Vec3& n, float&) {
        if (h.lp.z > 0.999f) {
            GrassPath(h, PathDistance(h.p.x, h.p.y, open), a, n);
        } else {
            SlabSide(h, a, n);
        }
    }));
    s.Box({0, 0, -kSlabDepth / 2}, {kTileHalf, kTileHalf, kSlabDepth / 2}, slab, {}, 0.018f);
    // The tile's own walls and posts cast their shadows onto the grass.
    DecoMaterials m = AddDecoMaterials(s);
    for (int side = 0; side < 4; ++side)
        if (walls & (1 << side)) AddWall(s, m, side, false, false);
    for (int c = 0; c < 4; ++c)
        if (walls & ((1 << c) | (1 << ((c + 3) & 3)))) AddPost(s, m, c, false, false);
    RenderOptions o;
    o.shadowFloor = 0.3f;
    o.ss = v == kNormal ? 4 : 2;
    o.silhouetteInk = 0.25f;
    o.innerInk = 0;
    o.shadowSoft = v == kNormal ? 1.2f : 2.5f;
    Camera cam = BoardCamera(v);
    Frame f = Render(s, cam, o);
    CropFrame(f);
    f.x += Geom(v).centreX, f.y += Geom(v).centreY;
    return f;
}

Frame RenderDeco(bool post, int index, bool fixedLook, View v) {
    Scene s;
    DecoMaterials m = AddDecoMaterials(s);
    if (post) {
        AddPost(s, m, index, fixedLook, true);
    } else {
        AddWall(s, m, index, fixedLook, true);
    }
    RenderOptions o;
    o.ss = v == kNormal ? 4 : 2;
    o.silhouetteInk = 0.35f;
    o.innerInk = 0.3f;
    o.inkDepth = 0.02f;
    Frame f = Render(s, BoardCamera(v), o);
    CropFrame(f);
    f.x += Geom(v).centreX, f.y += Geom(v).centreY;
    return f;
}

// Screen position (relative to the field anchor) of a world point on the tile's top face.
Point ToScreen(View v, float x, float y) {
    const ViewGeom& g = Geom(v);
    return {int(std::lround(g.centreX + (x - y) * g.stepX)), int(std::lround(g.centreY + (x + y) * g.stepY))};
}

void Diamond(View v, float x, float y, int hw, int hh, Point out[4]) {
    Point c = ToScreen(v, x, y);
    out[0] = {c.x, c.y - hh}, out[1] = {c.x + hw, c.y}, out[2] = {c.x, c.y + hh}, out[3] = {c.x - hw, c.y};
}

} // namespace

Point StandPoint(int k) {
    static const float mid[5][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, 0}};
    const float f = kTileHalf * 0.45f;
    return ToScreen(kZoomed, mid[k % 5][0] * f, mid[k % 5][1] * f);
}

int RawFieldWalls(int raw) {
    return raw >= 0 && raw < 12 ? kRawWalls[raw] : -1;
}

std::vector<int> GroundDecorations(int raw) {
    std::vector<int> ids;
    int w = RawFieldWalls(raw);
    for (int side = 0; side < 4; ++side)
        if (w >= 0 && (w & (1 << side))) ids.push_back(10 + side);
    // A corner post stands where a wall ends: corner k lies between sides k - 1 and k.
    for (int c = 0; c < 4; ++c)
        if (w > 0 && (w & ((1 << c) | (1 << ((c + 3) & 3))))) ids.push_back(22 + c);
    return ids;
}

std::vector<SpriteArt> BuildGrounds() {
    std::vector<SpriteArt> out(12);
    // Both views of a ground are rendered on different threads: their frame slots exist before.
    for (SpriteArt& a : out)
        a.frames.resize(2);
    ParallelFor(24, [&](int job) {
        int raw = job / 2;
        View v = View(job % 2);
        out[raw].frames[v] = RenderGround(raw, v);
    });
    for (int raw = 0; raw < 12; ++raw) {
        SpriteArt& a = out[raw];
        a.id = 200 + raw;
        a.name = "ground" + std::to_string(raw);
        a.group = "ground";
        a.zoomOffset = 1;
        a.anims = {Anim{0, 1, 1000, true, false}, Anim{1, 1, 1000, true, false}};
        // Footprint = the top face.
        for (int v = 0; v < 2; ++v) {
            Point* poly = v ? a.polyZoom : a.poly;
            poly[0] = ToScreen(View(v), -kTileHalf, -kTileHalf);
            poly[1] = ToScreen(View(v), kTileHalf, -kTileHalf);
            poly[2] = ToScreen(View(v), kTileHalf, kTileHalf);
            poly[3] = ToScreen(View(v), -kTileHalf, kTileHalf);
        }
    }
    return out;
}

std::vector<SpriteArt> BuildDecorations() {
    // Order: walls 10..13, posts 22..25, walls 26..29, posts 30..33.
    struct Job {
        int id;
        bool post;
        int index;
        bool fixedLook;
    };
    std::vector<Job> jobs;
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < 4; ++i)
            jobs.push_back({(f ? 26 : 10) + i, false, i, f == 1});
        for (int i = 0; i < 4; ++i)
            jobs.push_back({(f ? 30 : 22) + i, true, i, f == 1});
    }
    std::vector<SpriteArt> out(jobs.size());
    // Both views of a piece are rendered on different threads: their frame slots exist before.
    for (SpriteArt& a : out)
        a.frames.resize(2);
    ParallelFor(int(jobs.size()) * 2, [&](int k) {
        const Job& j = jobs[size_t(k / 2)];
        View v = View(k % 2);
        out[size_t(k / 2)].frames[v] = RenderDeco(j.post, j.index, j.fixedLook, v);
    });
    static const char* sides[4] = {"n", "e", "s", "w"};
    static const char* corners[4] = {"top", "right", "bottom", "left"};
    static const float mid[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    static const float cor[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (size_t k = 0; k < jobs.size(); ++k) {
        const Job& j = jobs[k];
        SpriteArt& a = out[k];
        a.id = j.id;
        a.name = std::string(j.fixedLook ? "stone" : "hedge") + (j.post ? "_post_" : "_wall_") +
                 (j.post ? corners[j.index] : sides[j.index]);
        a.group = j.post ? "post" : "wall";
        a.zoomOffset = 1;
        a.anims = {Anim{0, 1, 1000, true, false}, Anim{1, 1, 1000, true, false}};
        // Footprints: a flat diamond on the edge's midpoint (walls) or around the post, so that
        // back walls sort behind a figure in the middle and front walls before it; the close-up
        // wall footprint is what the magic wand is aimed at, so it is generous.
        if (j.post) {
            float x = cor[j.index][0] * (kTileHalf - kPostInset),
                  y = cor[j.index][1] * (kTileHalf - kPostInset);
            Diamond(kNormal, x, y, 5, 3, a.poly);
            Diamond(kZoomed, x, y, 30, 14, a.polyZoom);
        } else {
            float x = mid[j.index][0] * (kTileHalf - 0.05f), y = mid[j.index][1] * (kTileHalf - 0.05f);
            Diamond(kNormal, x, y, 14, 6, a.poly);
            Diamond(kZoomed, x, y, 100, 44, a.polyZoom);
        }
    }
    return out;
}

Frame BuildGroundZ() {
    Scene s;
    int wood = s.AddMaterial(
        Mat(Rgb(80, 50, 30), [](const Hit& h, Vec3& a, Vec3&, float&) { a = BoardWood(h.p.x, h.p.y, 1); }));
    // Slightly more than one pitch so that neighbouring copies overlap instead of leaving seams.
    s.Box({0, 0, -kSlabDepth - 0.0005f}, {0.503f, 0.503f, 0.0005f}, wood);
    RenderOptions o;
    o.ss = 2;
    o.shadows = false;
    o.silhouetteInk = 0;
    o.innerInk = 0;
    Camera cam = BoardCamera(kZoomed);
    // Only the top face: clip the window to the top diamond.
    Window w;
    const ViewGeom& g = Geom(kZoomed);
    float dz = (kSlabDepth)*cam.scale * std::cos(cam.elevation);
    w.x = -g.stepX - 2, w.w = 2 * g.stepX + 4;
    w.y = int(std::floor(-g.stepY + dz)) - 2, w.h = 2 * g.stepY + 4;
    Frame f = Render(s, cam, w, o);
    // Keep only the diamond of the top face (the box's sides would show below it).
    int cx = -w.x, cy = int(std::lround(dz)) - w.y;
    for (int y = 0; y < f.img.h; ++y)
        for (int x = 0; x < f.img.w; ++x) {
            float u = std::fabs(float(x - cx) + 0.5f) / (g.stepX + 1.5f) +
                      std::fabs(float(y - cy) + 0.5f) / (g.stepY + 1.5f);
            if (u > 1.f) f.img.Set(x, y, 0, 0, 0);
        }
    CropFrame(f);
    // Frames of effects are placed from the effect point, 10 pixels below the field anchor.
    f.x += g.centreX, f.y += g.centreY - 10;
    return f;
}

} // namespace art
