#include "Art.h"
#include "Check.h"
#include "Render.h"
#include "Views.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace art;

namespace {

bool Black16(const uint8_t* p) {
    return (p[0] >> 3) == 0 && (p[1] >> 3) == 0 && (p[2] >> 3) == 0;
}

// Opaque bounding box of an image, in frame offset coordinates.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
};
Box OpaqueBox(const Frame& f, bool skipShadow = false) {
    Box b;
    for (int y = 0; y < f.img.h; ++y)
        for (int x = 0; x < f.img.w; ++x) {
            if (!f.img.Opaque(x, y)) continue;
            const uint8_t* p = f.img.At(x, y);
            if (skipShadow && p[0] == kShadowColor[0] && p[1] == kShadowColor[1] && p[2] == kShadowColor[2])
                continue;
            b.x0 = std::min(b.x0, f.x + x), b.x1 = std::max(b.x1, f.x + x);
            b.y0 = std::min(b.y0, f.y + y), b.y1 = std::max(b.y1, f.y + y);
        }
    return b;
}

// The sprite sets are expensive: made once for all tests.
const std::vector<SpriteArt>& Figures() {
    static std::vector<SpriteArt> v = BuildFigures();
    return v;
}
const std::vector<SpriteArt>& Goals() {
    static std::vector<SpriteArt> v = BuildGoalObjects();
    return v;
}
const std::vector<SpriteArt>& Grounds() {
    static std::vector<SpriteArt> v = BuildGrounds();
    return v;
}

} // namespace

TEST(ArtColour, EveryOpaqueColourSurvives16Bit) {
    // Near-black colours, dithered or not, never collapse to transparent black in 5-6-5 or 5-5-5.
    for (float dither : {0.f, 1.f}) {
        Image img(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                img.Set(x, y, uint8_t(x & 3), uint8_t(y & 7), uint8_t(1 + (x + y) % 5));
        img.Set(0, 0, 0, 0, 0); // stays transparent
        Quantise(img, dither);
        EXPECT_FALSE(img.Opaque(0, 0));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (x == 0 && y == 0) continue;
                const uint8_t* p = img.At(x, y);
                ASSERT_TRUE(img.Opaque(x, y)) << x << "," << y;
                EXPECT_FALSE(Black16(p)) << x << "," << y;
                uint16_t v = To565(p[0], p[1], p[2]);
                EXPECT_NE(v & ~0x0020, 0) << "a 5-5-5 display would show black at " << x << "," << y;
            }
    }
    // 0x0020 (the lowest green bit alone) is never written for an opaque colour.
    EXPECT_NE(To565(0, 4, 0), 0x0020);
    EXPECT_NE(To565(1, 1, 1), 0);
}

TEST(ArtRender, EdgesResolvedByCoverageNotBlendedTowardsBlack) {
    Scene s;
    int m = s.AddMaterial(Mat(Rgb(200, 180, 60)));
    s.Sphere({0, 0, 0}, {1, 1, 1}, m);
    RenderOptions o;
    o.ss = 4;
    o.silhouetteInk = 0;
    o.innerInk = 0;
    o.shadows = false;
    Camera cam = Camera::Make(20, 0.6f);
    Frame f = Render(s, cam, o);
    int opaque = 0, minEdgeLuma = 255;
    for (int y = 0; y < f.img.h; ++y)
        for (int x = 0; x < f.img.w; ++x) {
            if (!f.img.Opaque(x, y)) continue;
            ++opaque;
            bool edge = !f.img.Opaque(x - 1, y) || !f.img.Opaque(x + 1, y) || !f.img.Opaque(x, y - 1) ||
                        !f.img.Opaque(x, y + 1);
            const uint8_t* p = f.img.At(x, y);
            if (edge) minEdgeLuma = std::min(minEdgeLuma, (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000);
        }
    // A disc of radius 20 px: the 50 % coverage threshold keeps the area within a pixel ring.
    EXPECT_NEAR(opaque, kPi * 400, 2 * kPi * 20);
    EXPECT_GE(minEdgeLuma, kFringeLuma);
    std::vector<std::string> problems;
    CheckPicture(f.img, "sphere", false, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(ArtRender, NearerSolidWinsAndShadowFallsAwayFromTheLight) {
    Scene s;
    int red = s.AddMaterial(Mat(Rgb(220, 40, 40)));
    int grey = s.AddMaterial(Mat(Rgb(180, 180, 180)));
    s.Box({0, 0, -0.05f}, {2, 2, 0.05f}, grey);
    s.Box({0, 0, 0.5f}, {0.2f, 0.2f, 0.5f}, red);
    RenderOptions o;
    o.ss = 2;
    o.silhouetteInk = o.innerInk = 0;
    o.dither = 0;
    Camera cam = Camera::Board(45, 41);
    Frame f = Render(s, cam, o);
    auto at = [&](Vec3 w) {
        int x = int(std::floor(cam.ScreenX(w))) - f.x, y = int(std::floor(cam.ScreenY(w))) - f.y;
        return f.img.At(x, y);
    };
    // The pillar's top is in front of the floor below it.
    EXPECT_GT(at({0, 0, 1.0f})[0], 2 * at({0, 0, 1.0f})[1]);
    // The light comes from the upper left (west): the floor east of the pillar is darker than
    // the floor west of it.
    EXPECT_LT(at({0.6f, 0, 0})[1] + 20, at({-0.6f, 0, 0})[1]);
}

TEST(ArtCheck, FindsEachBrokenRule) {
    auto base = [] {
        Image img(8, 8);
        for (int y = 1; y < 7; ++y)
            for (int x = 1; x < 7; ++x)
                img.Set(x, y, 120, 140, 90);
        return img;
    };
    struct Case {
        const char* what;
        std::function<void(Image&)> spoil;
        bool opaque;
        const char* expect; // part of the problem text, or null for none
    };
    const Case cases[] = {
        {"clean sprite", [](Image&) {}, false, nullptr},
        {"near-black that 16-bit colour turns black", [](Image& i) { i.Set(3, 3, 4, 6, 7); }, false,
         "turn black"},
        {"dark fringe at the edge", [](Image& i) { i.Set(1, 3, 20, 20, 20); }, false, "fringe"},
        {"dark pixel inside is fine", [](Image& i) { i.Set(3, 3, 20, 20, 20); }, false, nullptr},
        {"hole inside", [](Image& i) { i.Set(3, 3, 0, 0, 0); }, false, "hole"},
        {"gaps of a dithered shadow are no holes",
         [](Image& i) {
             i.Set(3, 2, kShadowColor[0], kShadowColor[1], kShadowColor[2]);
             i.Set(3, 3, 0, 0, 0);
         },
         false, nullptr},
        {"transparent pixel in a full-screen picture", [](Image&) {}, true, "must cover"},
    };
    for (const Case& c : cases) {
        Image img = base();
        c.spoil(img);
        std::vector<std::string> problems;
        CheckPicture(img, "t", c.opaque, problems);
        if (!c.expect) {
            EXPECT_TRUE(problems.empty()) << c.what << ": " << problems.front();
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.what;
            EXPECT_NE(problems[0].find(c.expect), std::string::npos) << c.what << ": " << problems[0];
        }
    }
}

TEST(ArtGeometry, BoardCameraMatchesTheEngineSteps) {
    for (View v : {kNormal, kZoomed}) {
        Camera cam = BoardCamera(v);
        const ViewGeom& g = Geom(v);
        // One field along a column moves (stepX, stepY), along a row (-stepX, stepY).
        EXPECT_NEAR(cam.ScreenX({1, 0, 0}), g.stepX, 1e-3);
        EXPECT_NEAR(cam.ScreenY({1, 0, 0}), g.stepY, 1e-3);
        EXPECT_NEAR(cam.ScreenX({0, 1, 0}), -g.stepX, 1e-3);
        EXPECT_NEAR(cam.ScreenY({0, 1, 0}), g.stepY, 1e-3);
    }
    int x, y;
    FieldAnchor(kNormal, 4, 4, x, y);
    EXPECT_EQ(x, 355);
    EXPECT_EQ(y, 252);
    FieldAnchor(kNormal, 0, 0, x, y);
    EXPECT_EQ(x, 355);
    EXPECT_EQ(y, -76);
}

TEST(ArtSprites, GroundsCoverTheTopFaceAroundTheTileCentre) {
    const auto& g = Grounds();
    ASSERT_EQ(g.size(), 12u);
    for (const SpriteArt& s : g) {
        ASSERT_EQ(s.frames.size(), 2u) << s.name;
        EXPECT_EQ(s.zoomOffset, 1);
        for (int v = 0; v < 2; ++v) {
            const ViewGeom& gm = Geom(View(v));
            Box b = OpaqueBox(s.frames[size_t(v)]);
            // Symmetric about the centre horizontally; the top vertex a tile half-height above it.
            EXPECT_NEAR((b.x0 + b.x1) / 2.0, gm.centreX, 2) << s.name << " view " << v;
            float half = kTileHalf * 2 * gm.stepY;
            EXPECT_NEAR(b.y0, gm.centreY - half, 3) << s.name << " view " << v;
            EXPECT_NEAR(b.x1 - b.x0 + 1, kTileSize * 2 * gm.stepX, 3) << s.name << " view " << v;
        }
        std::vector<std::string> problems;
        for (const Frame& f : s.frames)
            CheckPicture(f.img, s.name, false, problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
    // Decoration lists: walls by side, posts where walls end.
    EXPECT_EQ(GroundDecorations(0), (std::vector<int>{10, 12, 22, 23, 24, 25}));
    EXPECT_EQ(GroundDecorations(6), (std::vector<int>{11, 23, 24}));
    EXPECT_TRUE(GroundDecorations(10).empty());
}

// What the sprite library and the figure logic rely on: 20 animations (10 per view, the zoomed
// ones at ZoomOffset 10), every range inside the frames, one-shots for idle and the wand, frame
// 0 the standing picture of the overview.
void ExpectAnimationTable(const SpriteArt& s) {
    ASSERT_EQ(s.anims.size(), 20u) << s.name;
    EXPECT_EQ(s.zoomOffset, 10);
    EXPECT_EQ(s.anims[0].start, 0) << s.name;
    for (size_t i = 0; i < s.anims.size(); ++i) {
        const Anim& a = s.anims[i];
        EXPECT_GE(a.frames, 1) << s.name << " " << i;
        EXPECT_LE(a.start + a.frames, int(s.frames.size())) << s.name << " " << i;
        bool oneShot = (i % 10) == 1 || ((i % 10) >= 6 && a.frames > 1);
        if (oneShot) {
            EXPECT_FALSE(a.loop) << s.name << " " << i;
        }
    }
}

TEST(ArtSprites, FiguresStandOnTheirFootPoints) {
    const auto& f = Figures();
    ASSERT_EQ(f.size(), 4u);
    for (const SpriteArt& s : f) {
        ExpectAnimationTable(s);
        EXPECT_EQ(s.type, 1);
        EXPECT_EQ(s.footZoom.x, 89);
        EXPECT_EQ(s.footZoom.y, 95);
        for (int v = 0; v < 2; ++v) {
            const ViewGeom& g = Geom(View(v));
            const Frame& stand = s.frames[size_t(s.anims[size_t(v * 10)].start)];
            Box b = OpaqueBox(stand, true);
            float k = v ? g.spriteScale / Geom(kNormal).spriteScale : 1.f;
            // The foot point is the centre of the figure's base: the lowest pixel (a boot's toe or
            // the robe's front hem) lies at most a base radius in front of it, and the figure
            // stands about 45 px (overview) tall above it.
            EXPECT_GE(b.y1, g.footY - 1 * k) << s.name;
            EXPECT_LE(b.y1, g.footY + 9 * k) << s.name;
            EXPECT_NEAR((b.x0 + b.x1) / 2.0, g.footX, 6 * k) << s.name;
            EXPECT_GT(b.y1 - b.y0, 36 * k) << s.name;
            EXPECT_LT(b.y1 - b.y0, 70 * k) << s.name;
        }
        std::vector<std::string> problems;
        for (const Frame& fr : s.frames)
            CheckPicture(fr.img, s.name, false, problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
    // Four different signature colours.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_GT(std::abs(Figure(a).r - Figure(b).r) + std::abs(Figure(a).g - Figure(b).g) +
                          std::abs(Figure(a).b - Figure(b).b),
                      120);
}

TEST(ArtSprites, GoalObjectsHaveAllIdsAndWalkOnlyWhenMobile) {
    const auto& g = Goals();
    ASSERT_EQ(g.size(), 28u);
    std::vector<int> ids;
    for (const SpriteArt& s : g) {
        ExpectAnimationTable(s);
        ids.push_back(s.id);
        bool mobile = s.group == "creature";
        EXPECT_EQ(s.type, mobile ? 1 : 0) << s.name;
        // Walking animations 2..5 have frames of their own only for the creatures.
        EXPECT_EQ(s.anims[2].frames > 1, mobile) << s.name;
        const Frame& icon = s.frames[0];
        Box b = OpaqueBox(icon);
        EXPECT_LE(b.x1 - b.x0, 48) << s.name; // an overview-sized icon
        std::vector<std::string> problems;
        for (const Frame& fr : s.frames)
            CheckPicture(fr.img, s.name, false, problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(ids[size_t(i)], 60 + i);
}

TEST(ArtPictures, FullScreenPicturesPointersAndCloseUpGround) {
    std::vector<std::string> problems;
    Frame back = BuildBackground();
    EXPECT_EQ(back.img.w, 800);
    EXPECT_EQ(back.img.h, 600);
    CheckPicture(back.img, "back", true, problems);
    for (int c = 1; c <= 2; ++c) {
        Frame cur = BuildCursor(c);
        EXPECT_EQ(cur.x, 0);
        EXPECT_EQ(cur.y, 0);
        EXPECT_TRUE(cur.img.Opaque(0, 0) || c == 2); // the pointer's tip is its hot spot
        CheckPicture(cur.img, "cursor", false, problems);
    }
    // The close-up ground tiles the plane: copies at the field lattice leave no gap.
    Frame gz = BuildGroundZ();
    CheckPicture(gz.img, "groundz", false, problems);
    const ViewGeom& g = Geom(kZoomed);
    Image plane(3 * g.stepX * 2, 3 * g.stepY * 2);
    for (int r = -3; r <= 6; ++r)
        for (int c = -3; c <= 6; ++c) {
            int ax = (c - r) * g.stepX + plane.w / 2, ay = (c + r) * g.stepY;
            Blit(plane, gz.img, ax + gz.x, ay + gz.y);
        }
    int gaps = 0;
    for (int y = plane.h / 4; y < plane.h * 3 / 4; ++y)
        for (int x = plane.w / 4; x < plane.w * 3 / 4; ++x)
            gaps += !plane.Opaque(x, y);
    EXPECT_EQ(gaps, 0);
    EXPECT_TRUE(problems.empty()) << problems.front();
}
