// Letterboxing and pointer mapping of the scaled presentation.
#include "Platform/Media/PlatWindow.h"

#include <gtest/gtest.h>

namespace {

struct BoxCase {
    int outW, outH;
    plat::ViewRect expect;
};

TEST(Letterbox, KeepsAspectAndCentres) {
    const BoxCase cases[] = {
        {800, 600, {0, 0, 800, 600}},       // same size
        {1920, 1080, {240, 0, 1440, 1080}}, // wide screen: bars left and right
        {1280, 720, {160, 0, 960, 720}},    {1280, 1024, {0, 32, 1280, 960}}, // 5:4: bars top and bottom
        {1000, 500, {166, 0, 667, 500}},                                      // resized window, odd scale
        {640, 480, {0, 0, 640, 480}},                                         // smaller than the frame
        {800, 1000, {0, 200, 800, 600}},
    };
    for (const BoxCase& c : cases) {
        plat::ViewRect r = plat::LetterboxRect(c.outW, c.outH, 800, 600);
        EXPECT_EQ(r.x, c.expect.x) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.y, c.expect.y) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.w, c.expect.w) << c.outW << "x" << c.outH;
        EXPECT_EQ(r.h, c.expect.h) << c.outW << "x" << c.outH;
    }
}

struct MapCase {
    const char* what;
    int winW, winH, outW, outH;
    int x, y;
    int fx, fy;
    bool inside;
};

TEST(MapPointer, ScaledFullScreenAndResizedWindow) {
    const MapCase cases[] = {
        // scaled full screen 1920 × 1080: frame at (240, 0) size 1440 × 1080, 1.8 output pixels per frame
        // pixel
        {"full screen centre", 1920, 1080, 1920, 1080, 960, 540, 400, 300, true},
        {"full screen first pixel", 1920, 1080, 1920, 1080, 240, 0, 0, 0, true},
        {"full screen last pixel", 1920, 1080, 1920, 1080, 1679, 1079, 799, 599, true},
        {"left bar clamps", 1920, 1080, 1920, 1080, 100, 500, 0, 278, false},
        {"right bar clamps", 1920, 1080, 1920, 1080, 1800, 10, 799, 5, false},
        // resized window 1000 × 500: frame at (166, 0) size 667 × 500
        {"window centre", 1000, 500, 1000, 500, 500, 250, 401, 300, true},
        {"window top left of frame", 1000, 500, 1000, 500, 166, 0, 0, 0, true},
        {"window bottom right", 1000, 500, 1000, 500, 832, 499, 799, 599, true},
        {"right of the frame", 1000, 500, 1000, 500, 833, 499, 799, 599, false},
        // high-density output: window coordinates are half the output pixels
        {"high density centre", 800, 600, 1600, 1200, 400, 300, 400, 300, true},
        {"high density corner", 800, 600, 1600, 1200, 799, 599, 799, 599, true},
        // window taller than the frame: bars top and bottom
        {"top bar clamps", 800, 1000, 800, 1000, 400, 100, 400, 0, false},
        {"tall window inside", 800, 1000, 800, 1000, 10, 210, 10, 10, true},
    };
    for (const MapCase& c : cases) {
        int fx = -1, fy = -1;
        bool inside = plat::MapPointer(c.x, c.y, c.winW, c.winH, c.outW, c.outH, 800, 600, &fx, &fy);
        EXPECT_EQ(fx, c.fx) << c.what;
        EXPECT_EQ(fy, c.fy) << c.what;
        EXPECT_EQ(inside, c.inside) << c.what;
    }
}

TEST(MapPointer, EveryFramePixelIsReachableAtScale) {
    // At a scale above 1 every frame column has a window column that maps onto it.
    std::vector<bool> hit(800, false);
    for (int x = 0; x < 1920; ++x) {
        int fx = 0, fy = 0;
        if (plat::MapPointer(x, 540, 1920, 1080, 1920, 1080, 800, 600, &fx, &fy)) hit[fx] = true;
    }
    for (int i = 0; i < 800; ++i)
        ASSERT_TRUE(hit[i]) << i;
}

TEST(MapPointer, DegenerateSizesGiveOrigin) {
    int fx = 5, fy = 5;
    EXPECT_FALSE(plat::MapPointer(10, 10, 0, 0, 0, 0, 800, 600, &fx, &fy));
    EXPECT_EQ(fx, 0);
    EXPECT_EQ(fy, 0);
}

} // namespace
