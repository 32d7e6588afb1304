// The graphics system: start-up with its fall-backs, pixel formats, colours, flip, restore, the
// error table and shutdown with its leftover report.
#include "GfxTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Takes the graphics system through start, drawing, flip, restore and shutdown, and judges it by
// its public fields, by pixels read back from the screens and by the lines it logs. A test starts
// gfx itself with the pixel type and buffer flags it needs, because the fixture only constructs
// it. Failures are provoked through plat calls that refuse depths, set fail points or lose
// surfaces, and these have to come before the call they are meant to disturb. Clearing the log
// between steps keeps earlier lines from satisfying a later check.
class GfxSysTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so gfx goes first, while the log and the media state
    // still exist.
    MediaState media;
    GfxLog log;
    GFXSYS gfx;
};

// Returns the raw pixel in the display's own format, so full red reads 0xF800 in 565 mode. The
// surface is unlocked again before returning, which leaves it free for the next lock or flip.
uint32_t PixelAt(OSGFX* s, int x, int y) {
    EXPECT_EQ(s->Lock(), 0);
    uint32_t v = s->GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
    s->Unlock();
    return v;
}

TEST_F(GfxSysTest, DoubleBufferStartAndShutdown) {
    // The global pointer is already set by construction, before any Startup.
    EXPECT_EQ(gfxsys, &gfx);
    ASSERT_EQ(gfx.Startup(nullptr, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER), 1);
    EXPECT_TRUE(gfx.started);
    const char* lines[] = {"GFXSYS::InitGfx()",
                           "GFXSYS: DirectDraw7 object created.",
                           "GFXSYS: Cooperative level set.",
                           "GFXSYS: Display mode set to: 800x600",
                           "GFXSYS: Using Texture Format RGB:565",
                           "GFXSYS: Screens initialised.",
                           "GFXSYS: Primary surface created.",
                           "GFXSYS: Attached surfaces created.",
                           "GFXSYS: Double buffer system ready.",
                           "GFXSYS: GfxSystem 16Bit HighColor is initialized.  Found 565 color mode."};
    // Each line is looked up by itself, so their order in the log is not checked.
    for (const char* l : lines)
        EXPECT_TRUE(GfxLog::Has(l)) << l;
    EXPECT_EQ(gfx.displayType, GFX_TYPE_16);
    EXPECT_EQ(gfx.stateFlags, GFX_STATE_DOUBLE);
    // With two buffers, drawing goes to the back screen, index 1. With a single buffer it goes to
    // index 0.
    EXPECT_EQ(gfx.drawSurface, gfx.screens[1]);
    EXPECT_EQ(gfx.bitDepth, 16);
    EXPECT_EQ(gfx.colorMode16, 2);
    // The values down to blueReduce follow from the masks. Red 0xF800 covers bits 11 to 15, which
    // gives 5 bits, shift 11, maximum 31 and 8 - 5 = 3 bits dropped from an 8-bit intensity. Green
    // 0x07E0 has 6 bits, so its maximum is 63 and only 2 bits are dropped.
    EXPECT_EQ(gfx.redMask, 0xF800u);
    EXPECT_EQ(gfx.greenMask, 0x07E0u);
    EXPECT_EQ(gfx.blueMask, 0x001Fu);
    EXPECT_EQ(gfx.redBits, 5);
    EXPECT_EQ(gfx.greenBits, 6);
    EXPECT_EQ(gfx.blueBits, 5);
    EXPECT_EQ(gfx.redShift, 11);
    EXPECT_EQ(gfx.greenShift, 5);
    EXPECT_EQ(gfx.blueShift, 0);
    EXPECT_EQ(gfx.redMax, 31);
    EXPECT_EQ(gfx.greenMax, 63);
    EXPECT_EQ(gfx.blueMax, 31);
    EXPECT_EQ(gfx.redReduce, 3);
    EXPECT_EQ(gfx.greenReduce, 2);
    EXPECT_EQ(gfx.blueReduce, 3);
    // both buffers were cleared to white
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(PixelAt(gfx.screens[i], 0, 0), 0xFFFFu);
        EXPECT_EQ(PixelAt(gfx.screens[i], 799, 599), 0xFFFFu);
    }
    GfxLog::Clear();
    EXPECT_EQ(gfx.Shutdown(), 0);
    EXPECT_FALSE(gfx.started);
    EXPECT_EQ(gfx.directDraw, nullptr);
    EXPECT_TRUE(GfxLog::Has("GFXSYS: Front screen released."));
    EXPECT_FALSE(GfxLog::Has("GFXSYS: Back screen released.")); // part of the flip chain
    EXPECT_TRUE(GfxLog::Has("GFXSYS: DirectDraw object released."));
    EXPECT_TRUE(GfxLog::Has("GFXSYS: GfxSystem removed."));
}

TEST_F(GfxSysTest, SecondStartupOnlyWarns) {
    ASSERT_EQ(gfx.Startup(nullptr, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER), 1);
    plat::Display* d = gfx.directDraw;
    GfxLog::Clear();
    // The call reports success although it asks for another size and depth. The running display is
    // kept, as the unchanged pointer and the 16 bits show.
    EXPECT_EQ(gfx.Startup(nullptr, 640, 480, GFX_TYPE_32, GFX_DOUBLE_BUFFER), 1);
    EXPECT_TRUE(GfxLog::Has("Warning!  GFXSYS:Startup() called twice!"));
    EXPECT_FALSE(GfxLog::Has("GFXSYS::InitGfx()"));
    EXPECT_EQ(gfx.directDraw, d);
    EXPECT_EQ(gfx.bitDepth, 16);
}

// One start with some depths refused. The messages are those that must appear in the log, not a
// full list of it.
struct ChainCase {
    int type;
    std::vector<int> refused;
    int16_t result;
    // Compared only when the start succeeds, so failing cases leave it at 0.
    int endType;
    std::vector<std::string> messages;
};

TEST_F(GfxSysTest, DepthFallBackChain) {
    // The chain depends on the first depth asked for. From 32 it goes to 24 and then to 16, from
    // 24 it goes up to 32, and from 16 there is nowhere to go. When no depth is left the result is
    // -2.
    const ChainCase cases[] = {
        {GFX_TYPE_32,
         {32, 24},
         1,
         GFX_TYPE_16,
         {"GFXSYS::InitGfx failed to init 32BIT mode, falling back to 24BIT mode.",
          "GFXSYS::InitGfx failed to init 24BIT mode, falling back to 16BIT mode."}},
        {GFX_TYPE_24,
         {24},
         1,
         GFX_TYPE_32,
         {"GFXSYS::InitGfx failed to init 24BIT mode, falling back to 32BIT mode."}},
        {GFX_TYPE_32,
         {32},
         1,
         GFX_TYPE_24,
         {"GFXSYS::InitGfx failed to init 32BIT mode, falling back to 24BIT mode."}},
        {GFX_TYPE_32,
         {32, 24, 16},
         -2,
         0,
         {"GFXSYS::InitGfx failed to init 24BIT mode, falling back to 16BIT mode.",
          "DirectX ERROR: Unknown error."}},
        {GFX_TYPE_16, {16}, -2, 0, {"DirectX ERROR: Unknown error."}},
    };
    for (const ChainCase& c : cases) {
        GfxLog::Clear();
        plat::SetRefusedDepths(c.refused.data(), static_cast<int>(c.refused.size()));
        EXPECT_EQ(gfx.Startup(nullptr, 800, 600, c.type, GFX_DOUBLE_BUFFER), c.result) << c.type;
        for (const std::string& m : c.messages)
            EXPECT_TRUE(GfxLog::Has(m)) << m;
        if (c.result == 1) {
            EXPECT_EQ(gfx.displayType, c.endType);
            // Without this shutdown the next Startup would only warn and return 1, and its refused
            // depths would never be tried.
            EXPECT_EQ(gfx.Shutdown(), 0);
        } else {
            // a failed start leaves nothing behind
            EXPECT_FALSE(gfx.started);
            EXPECT_EQ(gfx.directDraw, nullptr);
            EXPECT_EQ(gfx.screens[0], nullptr);
            // A start at 16 bits has no fall-back to announce. For the 32-bit case that runs out
            // of depths the same message is expected, hence the test on the type.
            EXPECT_FALSE(GfxLog::Has("falling back to 16BIT mode.") && c.type == GFX_TYPE_16);
        }
    }
}

TEST_F(GfxSysTest, FiveFiveFiveDetection) {
    // Must come before Startup, which detects the pixel format.
    media.Use555();
    ASSERT_EQ(gfx.Startup(nullptr, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER), 1);
    // Here red covers bits 10 to 14 and the top bit is unused, so white is 0x7FFF and not 0xFFFF.
    EXPECT_EQ(gfx.redMask, 0x7C00u);
    EXPECT_EQ(gfx.greenMask, 0x03E0u);
    EXPECT_EQ(gfx.redBits, 5);
    EXPECT_EQ(gfx.greenBits, 5);
    EXPECT_EQ(gfx.blueBits, 5);
    EXPECT_EQ(gfx.redShift, 10);
    EXPECT_EQ(gfx.greenShift, 5);
    EXPECT_EQ(gfx.greenMax, 31);
    EXPECT_EQ(gfx.colorMode16, 1);
    EXPECT_TRUE(GfxLog::Has("RGB:555"));
    EXPECT_TRUE(GfxLog::Has("Found 555 color mode."));
    EXPECT_EQ(gfx.ColorRGB(255, 255, 255), 0x7FFFu);
    EXPECT_EQ(PixelAt(gfx.screens[1], 5, 5), 0x7FFFu);
}

TEST_F(GfxSysTest, ColorRGBKeepsEveryColourButBlackVisible) {
    struct Case {
        int type;
        uint8_t r, g, b;
        uint32_t pixel;
    };
    // Plain reduction would turn some dark colours into black: red 4 >> 3 is 0. Such a colour gets
    // the lowest step instead, 1 << 11 = 0x0800 for red and 1 << 5 = 0x0020 for green 3. The
    // colour 8, 4, 8 is exactly one step in each channel and gives 0x0821.
    const Case cases[] = {
        {GFX_TYPE_16, 255, 255, 255, 0xFFFF},
        {GFX_TYPE_16, 4, 0, 0, 0x0800},
        {GFX_TYPE_16, 0, 0, 0, 0},
        {GFX_TYPE_16, 0, 3, 0, 0x0020},
        {GFX_TYPE_16, 0, 0, 7, 0x0001},
        {GFX_TYPE_16, 8, 4, 8, 0x0821},
        {GFX_TYPE_32, 1, 2, 3, 0x010203},
        {GFX_TYPE_24, 255, 0, 128, 0xFF0080},
    };
    for (const Case& c : cases) {
        // Screens-only start sets up the pixel format without creating a primary surface, which is
        // all the colour conversion needs.
        ASSERT_EQ(gfx.Startup(nullptr, 64, 64, c.type, GFX_SCREENS_ONLY), 1);
        EXPECT_EQ(gfx.ColorRGB(c.r, c.g, c.b), c.pixel) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        gfx.Shutdown();
    }
}

TEST_F(GfxSysTest, PixelRGBReadsBackTheIntensitiesOfEveryFormat) {
    struct Case {
        int type;
        bool five55;
        uint32_t pixel;
        uint8_t r, g, b;
    };
    // Channels are scaled to the full 0 to 255 range, not just shifted back. Pixel 0x8410 holds
    // red 16 of 31 and green 32 of 63, which give 132 and 130 where a shift would give 128 for
    // both.
    const Case cases[] = {
        {GFX_TYPE_16, false, 0xFFFF, 255, 255, 255}, {GFX_TYPE_16, false, 0x0821, 8, 4, 8},
        {GFX_TYPE_16, false, 0xF800, 255, 0, 0},     {GFX_TYPE_16, false, 0x8410, 132, 130, 132},
        {GFX_TYPE_16, true, 0x7FFF, 255, 255, 255},  {GFX_TYPE_16, true, 0x03E0, 0, 255, 0},
        {GFX_TYPE_32, false, 0x010203, 1, 2, 3},     {GFX_TYPE_24, false, 0xFF0080, 255, 0, 128},
    };
    for (const Case& c : cases) {
        // The loop never switches back to 565, so cases that need 565 have to stand before the
        // first 555 case.
        if (c.five55) media.Use555();
        ASSERT_EQ(gfx.Startup(nullptr, 64, 64, c.type, GFX_SCREENS_ONLY), 1);
        uint8_t r = 0, g = 0, b = 0;
        gfx.PixelRGB(c.pixel, r, g, b);
        EXPECT_EQ(r, c.r) << std::hex << c.pixel;
        EXPECT_EQ(g, c.g) << std::hex << c.pixel;
        EXPECT_EQ(b, c.b) << std::hex << c.pixel;
        // and back: every display value survives the trip
        EXPECT_EQ(gfx.ColorRGB(r, g, b), c.pixel) << std::hex << c.pixel;
        gfx.Shutdown();
    }
}

TEST_F(GfxSysTest, ErrorTable) {
    // The return value tells whether the code is in the table. An unknown code is still logged,
    // with a general text.
    EXPECT_FALSE(gfx.DirectXError(0x12345678, nullptr));
    EXPECT_TRUE(GfxLog::Has("DirectX ERROR: Unknown error."));
    EXPECT_TRUE(gfx.DirectXError(plat::DDERR_SURFACEBUSY, "Copy, BltFast"));
    EXPECT_TRUE(GfxLog::Has("DirectX ERROR: Surface busy. info:\"Copy, BltFast\""));
    EXPECT_STREQ(GFXSYS::ErrorText(0x887601C2), "Surface Lost.");
    EXPECT_STREQ(GFXSYS::ErrorText(0x80004005), "Generic (however).");
    EXPECT_STREQ(GFXSYS::ErrorText(0x8876021C), "Was still drawing.");
}

TEST_F(GfxSysTest, StartFailuresLeaveNothingBehind) {
    struct Case {
        const char* point;
        int nth;
        int16_t result;
        const char* message; // null: nothing is logged
    };
    const Case cases[] = {
        {"ddraw.probe", 1, -1, nullptr},
        {"ddraw.load", 2, -1, "GFXSYS: Could not access 'DDRAW.DLL' - DirectX is not properly installed."},
        {"ddraw.create", 0, -1, "DirectX ERROR: Generic (however)."},
        {"ddraw.coop", 0, -1, "DirectX ERROR: Generic (however)."},
        {"ddraw.primary", 0, -1, "DirectX ERROR: Out of memory."},
    };
    gfx.Debug_SetDebugEnable(true);
    for (const Case& c : cases) {
        plat::ClearFailPoints();
        // This also drops the line logged when debug mode was switched on, which matters for the
        // probe case, since it expects an empty log.
        GfxLog::Clear();
        plat::SetFailPoint(c.point, c.nth);
        EXPECT_EQ(gfx.Startup(nullptr, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER), c.result) << c.point;
        if (c.message != nullptr) {
            EXPECT_TRUE(GfxLog::Has(c.message)) << c.point;
        } else {
            // No message in the table means that not a single line may be logged.
            EXPECT_TRUE(GfxLog::Lines().empty()) << c.point;
        }
        EXPECT_FALSE(gfx.started);
        EXPECT_EQ(gfx.directDraw, nullptr);
        EXPECT_EQ(gfx.liveSurfaces, nullptr); // the screen objects went with the failed start
        EXPECT_FALSE(GfxLog::Has("surfaces left")) << c.point;
    }
}

TEST_F(GfxSysTest, LeftoverSurfacesAreReported) {
    ASSERT_EQ(gfx.Startup(nullptr, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER), 1);
    OSGFX* kept = gfx.CreateOSGFX();
    ASSERT_NE(kept, nullptr);
    // Create gives the object a display surface, and that surface is what Shutdown counts as left
    // over.
    ASSERT_EQ(kept->Create(0, 0, 10, 10, 0), 0);
    GfxLog::Clear();
    EXPECT_EQ(gfx.Shutdown(), 255);
    EXPECT_TRUE(GfxLog::Has("GFXSYS:Shutdown, DirectDraw has 1 surfaces left!"));
    EXPECT_TRUE(
        GfxLog::Has("Use gfxsys->Debug_SetDebugEnable(true) to log OSGFX objects and to receive BMP dump of "
                    "all leftovers"));
    delete kept; // still safe after the display is gone
}

TEST_F(GfxSysTest, LeftoversAreDumpedInDebugMode) {
    // The dumps are written to the current directory, so the test moves into one of its own. The
    // process id keeps parallel runs apart.
    auto dir = std::filesystem::temp_directory_path() / ("corv_gfx_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    gfx.Debug_SetDebugEnable(true);
    EXPECT_TRUE(GfxLog::Has("****** GFXSYS, DEBUG MODE HAS BEEN ACTIVATED! ******"));
    ASSERT_EQ(gfx.Startup(nullptr, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER), 1);
    OSGFX* a = gfx.CreateOSGFX();
    OSGFX* b = gfx.CreateOSGFX();
    OSGFX* gone = gfx.CreateOSGFX();
    ASSERT_EQ(a->Create(0, 0, 4, 4, 0), 0);
    ASSERT_EQ(b->Create(0, 0, 5, 3, 0), 0);
    delete gone; // leaves the list
    // Only a and b are still listed, so two surfaces are reported and two files are written,
    // numbered from 0000.
    EXPECT_EQ(gfx.Shutdown(), 255);
    EXPECT_TRUE(GfxLog::Has("GFXSYS:Shutdown, DirectDraw has 2 surfaces left!"));
    EXPECT_TRUE(GfxLog::Has("All surfaces have been sabed to disk!"));
    EXPECT_TRUE(std::filesystem::exists(dir / "lostsurface0000.bmp"));
    EXPECT_TRUE(std::filesystem::exists(dir / "lostsurface0001.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "lostsurface0002.bmp"));
    delete a;
    delete b;
    EXPECT_EQ(gfx.liveSurfaces, nullptr);
    // Step back before deleting the directory, so that later tests in this process do not run in
    // one that no longer exists.
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

TEST_F(GfxSysTest, FrontStillReferencedIsReported) {
    ASSERT_EQ(gfx.Startup(nullptr, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER), 1);
    plat::Surface* front = gfx.screens[0]->surface;
    // The extra reference keeps the front surface alive through Shutdown, whose own release then
    // leaves a count of 1.
    plat::SurfaceAddRef(front);
    // 254 is noted first; the display then still holds that surface, which makes it 255
    EXPECT_EQ(gfx.Shutdown(), 255);
    EXPECT_TRUE(GfxLog::Has("GFXSYS:Shutdown, FrontSurface release error: 1"));
    EXPECT_TRUE(GfxLog::Has("GFXSYS:Shutdown, DirectDraw has 1 surfaces left!"));
    // The test held the last reference, so giving it back brings the count to 0.
    EXPECT_EQ(plat::SurfaceRelease(front), 0u);
}

TEST_F(GfxSysTest, FlipShowsTheDrawnFrame) {
    ASSERT_EQ(gfx.Startup(nullptr, 320, 200, GFX_TYPE_16, GFX_DOUBLE_BUFFER), 1);
    // The pointer stays the same over the flip while the contents change places: red, 31 << 11 =
    // 0xF800, moves to the front, and the white from Startup comes to the back.
    OSGFX* draw = gfx.drawSurface;
    ASSERT_EQ(draw->Lock(), 0);
    draw->FillRect(0, 0, 320, 200, gfx.ColorRGB(255, 0, 0));
    draw->Unlock();
    gfx.Flip(GFX_FLIP_WAIT);
    EXPECT_EQ(PixelAt(gfx.screens[0], 10, 10), 0xF800u); // the front shows it
    EXPECT_EQ(PixelAt(gfx.screens[1], 10, 10), 0xFFFFu); // the back holds the previous frame
}

TEST_F(GfxSysTest, SingleBufferFlipChangesNothing) {
    ASSERT_EQ(gfx.Startup(nullptr, 320, 200, GFX_TYPE_16, 0), 1);
    EXPECT_TRUE(GfxLog::Has("GFXSYS: Single buffer system ready."));
    EXPECT_EQ(gfx.stateFlags, GFX_STATE_SINGLE);
    EXPECT_EQ(gfx.drawSurface, gfx.screens[0]);
    // A single buffer starts out black, while the double buffer start clears to white.
    EXPECT_EQ(PixelAt(gfx.screens[0], 3, 3), 0u); // cleared to black
    ASSERT_EQ(gfx.drawSurface->Lock(), 0);
    gfx.drawSurface->SetPixel(3, 3, 0x1234, false);
    gfx.drawSurface->Unlock();
    // The pixel was drawn straight onto the visible screen, so the flip has nothing to bring
    // forward and must leave it alone.
    gfx.Flip(GFX_FLIP_WAIT);
    EXPECT_EQ(PixelAt(gfx.screens[0], 3, 3), 0x1234u);
    EXPECT_EQ(gfx.Shutdown(), 0);
}

TEST_F(GfxSysTest, WindowedFlipPlacesTheBackBuffer) {
    // The last two arguments place the 200 x 100 picture at 10, 20 on the primary. It covers x 10
    // to 209 and y 20 to 119, so back buffer pixel 0, 0 lands on 10, 20, and 300, 300 lies
    // outside.
    ASSERT_EQ(gfx.Startup(nullptr, 200, 100, GFX_TYPE_16, GFX_DOUBLE_BUFFER, true, 10, 20), 1);
    EXPECT_TRUE(GfxLog::Has("GFXSYS: Back surface created."));
    EXPECT_FALSE(GfxLog::Has("Display mode set to"));
    OSGFX* draw = gfx.drawSurface;
    ASSERT_EQ(draw->Lock(), 0);
    draw->SetPixel(0, 0, 0x07E0, false);
    draw->Unlock();
    gfx.Flip(GFX_FLIP_WAIT);
    EXPECT_EQ(PixelAt(gfx.screens[0], 10, 20), 0x07E0u);
    EXPECT_EQ(PixelAt(gfx.screens[0], 11, 20), 0xFFFFu); // the rest of the white back buffer
    EXPECT_EQ(PixelAt(gfx.screens[0], 300, 300), 0u);    // the primary beyond it is untouched
    GfxLog::Clear();
    EXPECT_EQ(gfx.Shutdown(), 0);
    // In a window the back buffer is a surface of its own and is released separately, unlike the
    // one attached to a flip chain.
    EXPECT_TRUE(GfxLog::Has("GFXSYS: Back screen released."));
}

TEST_F(GfxSysTest, RestoreLostScreens) {
    ASSERT_EQ(gfx.Startup(nullptr, 320, 200, GFX_TYPE_16, GFX_DOUBLE_BUFFER), 1);
    plat::TestLoseSurfaces(gfx.directDraw);
    // Locking a lost surface fails with -1 until the surfaces have been restored.
    EXPECT_EQ(gfx.drawSurface->Lock(), -1);
    plat::SetFailPoint("ddraw.restore");
    EXPECT_EQ(gfx.RestoreSurfaces(), plat::DDERR_GENERIC);
    EXPECT_TRUE(GfxLog::Has("DirectX ERROR: Generic (however)."));
    // The fail point has to go before the second try, which shows that a failed restore can simply
    // be repeated.
    plat::ClearFailPoints();
    EXPECT_EQ(gfx.RestoreSurfaces(), plat::RESULT_OK);
    EXPECT_EQ(gfx.drawSurface->Lock(), 0);
    gfx.drawSurface->Unlock();
}

TEST_F(GfxSysTest, ScreensOnlyRestartAndTheEmptyFormat) {
    ASSERT_EQ(gfx.Startup(nullptr, 800, 600, GFX_TYPE_16, GFX_SCREENS_ONLY), 1);
    EXPECT_NE(gfx.screens[2], nullptr);
    // The screen objects exist after a screens-only start, but they have no surface behind them.
    EXPECT_EQ(gfx.screens[0]->surface, nullptr);
    EXPECT_FALSE(GfxLog::Has("Primary surface created."));
    ASSERT_EQ(gfx.Restart(640, 480, GFX_TYPE_NONE, GFX_DOUBLE_BUFFER), 1);
    int w = 0, h = 0;
    plat::DisplaySize(gfx.directDraw, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(gfx.displayType, GFX_TYPE_NONE);
    OSGFX* s = gfx.CreateOSGFX();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->BytesPerPixel(), 0);
    // Even with 0 bytes per pixel, creating and locking succeed. Only the pixel operations do
    // nothing.
    ASSERT_EQ(s->Create(0, 0, 8, 8, 0), 0);
    ASSERT_EQ(s->Lock(), 0);
    s->FillRect(0, 0, 8, 8, 0x1234); // no pixel operations in this class
    EXPECT_EQ(s->GetPixel(1, 1), 0u);
    s->Unlock();
    // A complete 1 x 1 picture with 2 bytes per pixel, so the -1 comes from the empty format and
    // not from bad input. Its rows point at the local px, which has to live until the draw call
    // returns.
    GROB_PIXELS g;
    uint16_t px = 0xFFFF;
    g.width = g.height = 1;
    g.bytesPerPixel = 2;
    g.stride = 2;
    g.rows = reinterpret_cast<const uint8_t*>(&px);
    EXPECT_EQ(s->DrawGROB(&g, 0), -1);
    delete s;
}

} // namespace
