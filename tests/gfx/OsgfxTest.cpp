// Surface objects in the three pixel formats: clipping, copies, drawing, graphic-object
// conversions, colour replacement, locks, bitmap dumps and the 16-bit effect copies.
#include "GfxTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace {

class OsgfxTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        plat::SetSurfacePitchPad(12); // code that assumes pitch = width × bytes shows itself
        ASSERT_EQ(gfx.Startup(nullptr, 800, 600, TypeOfBits(GetParam()), GFX_DOUBLE_BUFFER), 1);
        screen = gfx.drawSurface;
    }
    void TearDown() override {
        objects.clear();
        EXPECT_EQ(gfx.Shutdown(), 0); // nothing left over
    }
    OSGFX* Make(int16_t x, int16_t y, int16_t w, int16_t h) {
        objects.emplace_back(gfx.CreateOSGFX());
        OSGFX* s = objects.back().get();
        EXPECT_EQ(s->Create(x, y, w, h, 0), 0);
        return s;
    }
    // Fills a surface with distinct non-black values.
    void Pattern(OSGFX* s) {
        ASSERT_EQ(s->Lock(), 0);
        for (int yy = 0; yy < s->height; ++yy)
            for (int xx = 0; xx < s->width; ++xx)
                s->SetPixel(static_cast<int16_t>(xx), static_cast<int16_t>(yy), Value(xx, yy), false);
        s->Unlock();
    }
    static uint32_t Value(int xx, int yy) { return static_cast<uint32_t>(1 + xx + yy * 64); }
    uint32_t At(OSGFX* s, int xx, int yy) {
        EXPECT_EQ(s->Lock(), 0);
        uint32_t v = s->GetPixel(static_cast<int16_t>(xx), static_cast<int16_t>(yy));
        s->Unlock();
        return v;
    }
    MediaState media;
    GfxLog log;
    GFXSYS gfx;
    OSGFX* screen = nullptr;
    std::vector<std::unique_ptr<OSGFX>> objects;
};

TEST_P(OsgfxTest, CopyClipsToTheDestination) {
    OSGFX* src = Make(-8, 4, 32, 32);
    Pattern(src);
    ASSERT_EQ(screen->DirectFill(0), 0);
    ASSERT_EQ(src->Copy(screen, 0), 0);
    // the source area (8, 0, 24, 32) lands at (0, 4)
    EXPECT_EQ(At(screen, 0, 4), Value(8, 0));
    EXPECT_EQ(At(screen, 23, 35), Value(31, 31));
    EXPECT_EQ(At(screen, 24, 4), 0u);
    EXPECT_EQ(At(screen, 0, 3), 0u);
    // with 0x04 it goes to the origin, whole
    ASSERT_EQ(src->Copy(screen, OSGFX_AT_ORIGIN), 0);
    EXPECT_EQ(At(screen, 0, 0), Value(0, 0));
    // entirely outside the clip rectangle: nothing, and success
    ASSERT_EQ(screen->DirectFill(0), 0);
    screen->SetClipRect(100, 100, 50, 50);
    EXPECT_EQ(src->Copy(screen, 0), 0);
    EXPECT_EQ(At(screen, 0, 4), 0u);
    // a smaller clip rectangle cuts on both sides
    src->x = 90;
    src->y = 90;
    ASSERT_EQ(src->Copy(screen, 0), 0);
    EXPECT_EQ(At(screen, 100, 100), Value(10, 10));
    EXPECT_EQ(At(screen, 99, 100), 0u);
    EXPECT_EQ(At(screen, 121, 121), Value(31, 31));
    EXPECT_EQ(At(screen, 122, 121), 0u);
    // unclipped outside the surface: the platform refuses it
    src->x = -8;
    EXPECT_EQ(src->Copy(screen, OSGFX_UNCLIPPED), -1);
    EXPECT_TRUE(GfxLog::Has("DirectX ERROR: Invalid rect. info:\"Copy, BltFast\""));
}

TEST_P(OsgfxTest, CopyPartSizesAndTransparency) {
    OSGFX* src = Make(0, 0, 6, 4);
    Pattern(src);
    ASSERT_EQ(src->Lock(), 0);
    src->SetPixel(1, 1, 0, false); // black: transparent when keyed
    src->Unlock();
    OSGFX* dst = Make(0, 0, 20, 20);
    ASSERT_EQ(dst->DirectFill(5), 0);
    ASSERT_EQ(src->CopyPartTo(0, 0, 0, 0, dst, 2, 3, OSGFX_KEYED), 0); // 0 × 0: the whole source
    EXPECT_EQ(At(dst, 2, 3), Value(0, 0));
    EXPECT_EQ(At(dst, 7, 6), Value(5, 3));
    EXPECT_EQ(At(dst, 3, 4), 5u); // kept under the black pixel
    ASSERT_EQ(src->CopyPartTo(0, 0, 0, 0, dst, 2, 3, 0), 0);
    EXPECT_EQ(At(dst, 3, 4), 0u); // opaque copies black
    ASSERT_EQ(dst->DirectFill(5), 0);
    EXPECT_EQ(src->CopyPartTo(0, 0, -1, 2, dst, 0, 0, 0), 0); // negative: nothing
    EXPECT_EQ(At(dst, 0, 0), 5u);
    // a part, by packed points, clipped at the destination's edge
    ASSERT_EQ(src->CopyPartTo(2u | (1u << 16), 4, 3, dst, 18u | (18u << 16), 0), 0);
    EXPECT_EQ(At(dst, 18, 18), Value(2, 1));
    EXPECT_EQ(At(dst, 19, 19), Value(3, 2));
    // unclipped past the edge fails with the no-clip text
    EXPECT_EQ(src->CopyPart(0, 0, 6, 4, dst->surface, nullptr, 18, 18, OSGFX_UNCLIPPED), -1);
    EXPECT_TRUE(GfxLog::Has("info:\"CopyPart, BltFast no clip\""));
}

TEST_P(OsgfxTest, LinesClipAndRectangles) {
    OSGFX* s = Make(0, 0, 120, 120);
    s->SetClipRect(0, 0, 100, 100);
    const uint32_t c = 0x10;
    ASSERT_EQ(s->Lock(), 0);
    s->HLine(-5, 10, 10, c);
    for (int xx = 0; xx < 5; ++xx)
        EXPECT_EQ(s->GetPixel(static_cast<int16_t>(xx), 10), c) << xx;
    EXPECT_EQ(s->GetPixel(5, 10), 0u);
    s->HLine(95, 20, 20, c); // cut at the clip rectangle, not at the surface
    EXPECT_EQ(s->GetPixel(99, 20), c);
    EXPECT_EQ(s->GetPixel(100, 20), 0u);
    s->VLine(30, 40, -3, c); // negative length draws nothing
    EXPECT_EQ(s->GetPixel(30, 40), 0u);
    s->Rectangle(50, 50, 1, 1, c); // the single pixel; no vertical parts
    EXPECT_EQ(s->GetPixel(50, 50), c);
    EXPECT_EQ(s->GetPixel(50, 51), 0u);
    EXPECT_EQ(s->GetPixel(50, 49), 0u);
    s->Rectangle(60, 60, 4, 3, c);
    EXPECT_EQ(s->GetPixel(63, 61), c);
    EXPECT_EQ(s->GetPixel(61, 61), 0u); // outline only
    s->Line(70, 70, 74, 72, c);
    EXPECT_EQ(s->GetPixel(70, 70), c);
    EXPECT_EQ(s->GetPixel(74, 72), c);
    s->Line(10, 90, 10, 80, c);
    EXPECT_EQ(s->GetPixel(10, 80), c);
    EXPECT_EQ(s->GetPixel(10, 85), c);
    s->Line(90, 90, 110, 90, c); // runs out of the clip rectangle
    EXPECT_EQ(s->GetPixel(99, 90), c);
    EXPECT_EQ(s->GetPixel(100, 90), 0u);
    s->SetPixel(-1, 0, c, false); // outside the surface: never written
    s->SetPixel(200, 5, c, false);
    EXPECT_EQ(s->GetPixel(-1, 0), 0u);
    s->FillRect(0, 0, 3, 2, c);
    EXPECT_EQ(s->GetPixel(2, 1), c);
    EXPECT_EQ(s->GetPixel(3, 1), 0u);
    s->Unlock();
    // without the lock the pixel operations do nothing
    s->SetPixel(1, 100, c, false);
    EXPECT_EQ(s->GetPixel(1, 100), 0u);
    EXPECT_EQ(At(s, 1, 100), 0u);
}

// Builds a GROB_PIXELS view over bytes owned by the test.
GROB_PIXELS View(int bpp, int w, int h, int stride, const std::vector<uint8_t>& rows,
                 const std::vector<uint8_t>& palette = {}) {
    GROB_PIXELS g;
    g.width = static_cast<int16_t>(w);
    g.height = static_cast<int16_t>(h);
    g.bytesPerPixel = bpp;
    g.stride = stride;
    g.rows = rows.data();
    g.palette = palette.empty() ? nullptr : palette.data();
    g.paletteEntries = static_cast<int32_t>(palette.size() / 3);
    return g;
}

TEST_P(OsgfxTest, GraphicObjectConversions) {
    const int bits = GetParam();
    const uint32_t white = bits == 16 ? 0xFFFF : 0xFFFFFF;
    OSGFX* s = Make(0, 0, 4, 1);
    // 5-6-5 source: white, the lowest green bit alone, black, pure green
    std::vector<uint8_t> px565 = {0xFF, 0xFF, 0x20, 0x00, 0x00, 0x00, 0xE0, 0x07};
    ASSERT_EQ(s->DirectFill(0x77), 0);
    GROB_PIXELS g = View(2, 4, 1, 8, px565);
    ASSERT_EQ(s->DrawGROB(&g, OSGFX_KEYED), 0);
    EXPECT_EQ(At(s, 0, 0), white);
    EXPECT_EQ(At(s, 1, 0), 0u);    // only a source value of 0 is skipped: 0x0020 is written, as black
    EXPECT_EQ(At(s, 2, 0), 0x77u); // skipped
    EXPECT_EQ(At(s, 3, 0), bits == 16 ? 0x07E0u : 0x00FF00u);
    // palette source, stride wider than the row (the padding is never drawn)
    std::vector<uint8_t> rows = {1, 0, 2, 9, 9, 9, 9, 9};
    std::vector<uint8_t> palette = {0, 0, 0, 255, 0, 0, 4, 0, 0};
    GROB_PIXELS p = View(1, 3, 1, 8, rows, palette);
    ASSERT_EQ(s->DirectFill(0x77), 0);
    ASSERT_EQ(s->DrawGROB(&p, OSGFX_KEYED), 0);
    EXPECT_EQ(At(s, 0, 0), bits == 16 ? 0xF800u : 0xFF0000u);
    EXPECT_EQ(At(s, 1, 0), 0x77u);                            // black entry skipped
    EXPECT_EQ(At(s, 2, 0), bits == 16 ? 0x0800u : 0x040000u); // dark red stays visible
    EXPECT_EQ(At(s, 3, 0), 0x77u);                            // beyond the object's width
    // an index without a palette entry draws black instead of reading past the palette
    std::vector<uint8_t> far = {200};
    GROB_PIXELS q = View(1, 1, 1, 1, far, palette);
    ASSERT_EQ(s->DrawGROB(&q, 0), 0);
    EXPECT_EQ(At(s, 0, 0), 0u);
    // 4-byte source (ignored, red, green, blue)
    std::vector<uint8_t> px32 = {0, 0, 0, 0, 7, 0x10, 0x20, 0x30};
    GROB_PIXELS t = View(4, 2, 1, 8, px32);
    ASSERT_EQ(s->DirectFill(0x77), 0);
    ASSERT_EQ(s->DrawGROB(&t, OSGFX_KEYED), 0);
    EXPECT_EQ(At(s, 0, 0), 0x77u);
    EXPECT_EQ(At(s, 1, 0), bits == 16 ? ((0x10u >> 3) << 11 | (0x20u >> 2) << 5 | (0x30u >> 3)) : 0x102030u);
    // an object larger than the surface draws only what fits
    std::vector<uint8_t> big(16 * 4 * 2, 0xFF);
    GROB_PIXELS b = View(2, 16, 4, 32, big);
    EXPECT_EQ(s->DrawGROB(&b, 0), 0);
    // malformed views are refused
    GROB_PIXELS bad = View(2, 4, 1, 4, px565); // stride below the row length
    EXPECT_EQ(s->DrawGROB(&bad, 0), -1);
    GROB_PIXELS nopal = View(1, 1, 1, 1, far);
    EXPECT_EQ(s->DrawGROB(&nopal, 0), -1);
}

TEST_P(OsgfxTest, SurfacesFromObjectsAndCopies) {
    std::vector<uint8_t> rows = {0xFF, 0xFF, 0x1F, 0x00, 0x00, 0xF8, 0x00, 0x00};
    GROB_PIXELS g = View(2, 2, 2, 4, rows);
    g.x = -3;
    g.y = 5;
    g.anchorX = 1;
    g.anchorY = 2;
    objects.emplace_back(gfx.CreateOSGFX());
    OSGFX* s = objects.back().get();
    ASSERT_EQ(s->CreateFromGROB(&g, 0), 0);
    EXPECT_EQ(s->x, -3);
    EXPECT_EQ(s->y, 5);
    EXPECT_EQ(s->offsetX, -3);
    EXPECT_EQ(s->offsetY, 5);
    EXPECT_EQ(s->anchorX, 1);
    EXPECT_EQ(s->anchorY, 2);
    EXPECT_NE(s->flags & OSGFX_OWNS_SURFACE, 0u);
    ASSERT_EQ(screen->DirectFill(0), 0);
    ASSERT_EQ(s->Copy(screen, 0), 0); // placed at its position: only column 1 of it is visible
    EXPECT_EQ(At(screen, 0, 5), 0u);
    EXPECT_EQ(At(screen, 0, 6), 0u);
    objects.emplace_back(gfx.CreateOSGFX());
    OSGFX* c = objects.back().get();
    ASSERT_EQ(c->CreateCopy(s, 0), 0);
    EXPECT_EQ(c->x, -3);
    EXPECT_EQ(c->anchorY, 2);
    EXPECT_EQ(c->flags, s->flags | OSGFX_FLAGS_COPY);
    EXPECT_NE(c->flags & OSGFX_OWNS_SURFACE, 0u); // the copy gives its surface back
    EXPECT_EQ(At(c, 0, 0), At(s, 0, 0));
    EXPECT_EQ(At(c, 0, 1), At(s, 0, 1));
    // CreatePlain keeps position and clip rectangle
    c->SetClipRect(1, 1, 2, 2);
    ASSERT_EQ(c->CreatePlain(7, 9), 0);
    EXPECT_EQ(c->x, -3);
    EXPECT_EQ(c->clipX, 1);
    EXPECT_EQ(c->width, 7);
    EXPECT_EQ(c->anchorY, 4);
    EXPECT_GE(c->GetPitch(), 7 * (GetParam() / 8));
}

TEST_P(OsgfxTest, ReplaceColorCheckedAndUnchecked) {
    for (bool checked : {false, true}) {
        OSGFX* s = Make(0, 0, 5, 3);
        ASSERT_EQ(s->Lock(), 0);
        s->SetPixel(2, 1, 0x42, false);
        s->Unlock();
        ASSERT_EQ(s->ReplaceColor(0, 0x99, checked), 0);
        EXPECT_EQ(At(s, 0, 0), 0x99u);
        EXPECT_EQ(At(s, 4, 2), 0x99u);
        EXPECT_EQ(At(s, 2, 1), 0x42u);
    }
    if (GetParam() == 16) {
        EXPECT_TRUE(GfxLog::Has("compare: 66 with 0"));
        EXPECT_TRUE(GfxLog::Has("set: 153"));
    }
}

TEST_P(OsgfxTest, LockedSurfacesRefuse) {
    OSGFX* s = Make(0, 0, 10, 10);
    OSGFX* d = Make(0, 0, 10, 10);
    ASSERT_EQ(s->Lock(), 0);
    EXPECT_EQ(s->Lock(), -1);
    EXPECT_EQ(s->LockPixels(), nullptr);
    EXPECT_TRUE(GfxLog::Has("DirectX ERROR: Surface busy. info:\"LockPixels\""));
    EXPECT_EQ(s->Copy(d, 0), -1);
    EXPECT_TRUE(GfxLog::Has("DirectX ERROR: Surface busy. info:\"Copy, BltFast\""));
    EXPECT_EQ(s->DirectFill(3), -1);
    EXPECT_TRUE(GfxLog::Has("DirectX ERROR: Surface busy. info:\"DirectFill: x:0 y:0 w:10 h:10\""));
    EXPECT_EQ(s->ReplaceColor(0, 1, false), -1);
    s->Unlock();
    EXPECT_EQ(s->DirectFill(3), 0);
    EXPECT_EQ(s->Copy(d, 0), 0);
    EXPECT_EQ(At(d, 9, 9), 3u);
    EXPECT_EQ(s->DirectFill(5, 5, 6, 1, 3), -1); // outside the surface
    EXPECT_TRUE(GfxLog::Has("DirectX ERROR: Invalid rect. info:\"DirectFill: x:5 y:5 w:6 h:1\""));
}

TEST_P(OsgfxTest, LostSurfaceRestore) {
    OSGFX* s = Make(0, 0, 4, 4);
    plat::TestLoseSurfaces(gfx.directDraw);
    EXPECT_EQ(s->Lock(), -1);
    plat::SetFailPoint("ddraw.restore", 1);
    EXPECT_EQ(s->Restore(), -1);
    EXPECT_EQ(s->Restore(), 0);
    EXPECT_EQ(s->Lock(), 0);
    s->Unlock();
    gfx.RestoreSurfaces();
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_P(OsgfxTest, SaveBMPNumberedAndConverted) {
    auto dir = std::filesystem::temp_directory_path() /
               ("corv_osgfx_" + std::to_string(getpid()) + "_" + std::to_string(GetParam()));
    std::filesystem::create_directories(dir);
    OSGFX* s = Make(0, 0, 3, 2);
    ASSERT_EQ(s->DirectFill(gfx.ColorRGB(255, 255, 255)), 0);
    ASSERT_EQ(s->Lock(), 0);
    s->SetPixel(0, 0, gfx.ColorRGB(255, 0, 0), false); // top left: stored last, first pixel
    s->Unlock();
    { std::ofstream((dir / "dump0000.bmp").string()) << "x"; }
    ASSERT_TRUE(s->SaveBMP((dir / "dump.bmp").c_str(), true));
    EXPECT_FALSE(std::filesystem::exists(dir / "dump0002.bmp"));
    auto f = ReadFile(dir / "dump0001.bmp");
    ASSERT_EQ(f.size(), 54u + 2 * 12);
    const uint8_t full = GetParam() == 16 ? 248 : 255;
    const uint8_t fullGreen = GetParam() == 16 ? 252 : 255;
    EXPECT_EQ(f[54], full); // bottom row, blue of white
    EXPECT_EQ(f[55], fullGreen);
    EXPECT_EQ(f[66], 0); // top row, first pixel: blue 0, green 0, red full
    EXPECT_EQ(f[67], 0);
    EXPECT_EQ(f[68], full);
    ASSERT_TRUE(s->SaveBMP((dir / "plain.bmp").c_str(), false));
    EXPECT_EQ(ReadFile(dir / "plain.bmp"), f);
    std::filesystem::remove_all(dir);
}

TEST_P(OsgfxTest, EffectCopies) {
    OSGFX* src = Make(0, 0, 2, 1);
    OSGFX* dst = Make(0, 0, 4, 2);
    const uint32_t grey = gfx.ColorRGB(100, 60, 20);
    ASSERT_EQ(src->Lock(), 0);
    src->SetPixel(0, 0, grey, false);
    src->Unlock();
    ASSERT_EQ(dst->DirectFill(7), 0);
    ASSERT_EQ(src->CopyRed(0, 0, 0, 0, dst, 0, 0, 0), 0);
    if (GetParam() != 16) { // other formats have no effect copies
        EXPECT_EQ(At(dst, 0, 0), 7u);
        return;
    }
    EXPECT_EQ(At(dst, 0, 0), (grey & 0xF800u) | 0x8000u);
    EXPECT_EQ(At(dst, 1, 0), 7u);                            // black source pixels are skipped
    ASSERT_EQ(src->CopyBright(0, 0, 0, 0, dst, 3, 1, 0), 0); // clipped at the right edge
    const uint32_t r = (grey >> 11) & 31, g = (grey >> 5) & 63, b = grey & 31;
    EXPECT_EQ(At(dst, 3, 1),
              (std::min(r * 2, 31u) << 11) | (std::min(g * 2, 63u) << 5) | std::min(b * 2, 31u));
    ASSERT_EQ(src->CopyGrey(0, 0, 0, 0, dst, 0, 1, 0), 0);
    uint32_t avg = ((r << 3) + (g << 2) + (b << 3)) / 3;
    EXPECT_EQ(At(dst, 0, 1), ((avg >> 3) << 11) | ((avg >> 2) << 5) | (avg >> 3));
    src->x = 2;
    src->y = 0;
    ASSERT_EQ(src->CopySilhouette(dst, 0x1111, 0x2222), 0);
    EXPECT_EQ(At(dst, 2, 0), 0x1111u);
    EXPECT_EQ(At(dst, 3, 0), 0x2222u);
    EXPECT_EQ(src->CopyRed(0, 0, 0, 0, src, 0, 0, 0), -1); // onto itself: the second lock fails
}

TEST_P(OsgfxTest, TextOutAndColourKey) {
    OSGFX* s = Make(0, 0, 16, 8);
    ASSERT_EQ(s->TextOut(0, 0, "A", 0x00FFFFFF, 0, 0x01), 0);
    int lit = 0;
    ASSERT_EQ(s->Lock(), 0);
    for (int yy = 0; yy < 8; ++yy)
        for (int xx = 0; xx < 8; ++xx)
            lit += s->GetPixel(static_cast<int16_t>(xx), static_cast<int16_t>(yy)) != 0 ? 1 : 0;
    EXPECT_EQ(s->TextOut(0, 0, "A", 0, 0, 0), -1); // locked
    s->Unlock();
    EXPECT_GT(lit, 5);
    EXPECT_EQ(s->SetColorKey(gfx.ColorRGB(255, 255, 255)), 0);
    OSGFX* d = Make(0, 0, 16, 8);
    ASSERT_EQ(d->DirectFill(9), 0);
    ASSERT_EQ(s->Copy(d, OSGFX_KEYED), 0); // white is now transparent, black is copied
    EXPECT_EQ(At(d, 15, 7), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, OsgfxTest, ::testing::Values(16, 24, 32),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "Bits" + std::to_string(i.param);
                         });

TEST(Osgfx555, GraphicObjectsOnAFiveFiveFiveDisplay) {
    MediaState media;
    media.Use555();
    GfxLog log;
    GFXSYS gfx;
    ASSERT_EQ(gfx.Startup(nullptr, 64, 64, GFX_TYPE_16, GFX_DOUBLE_BUFFER), 1);
    std::unique_ptr<OSGFX> s(gfx.CreateOSGFX());
    ASSERT_EQ(s->Create(0, 0, 3, 1, 0), 0);
    std::vector<uint8_t> px = {0xFF, 0xFF, 0x40, 0x00, 0x20, 0x00}; // white, green bit 6, green bit 5
    GROB_PIXELS g = View(2, 3, 1, 6, px);
    ASSERT_EQ(s->DrawGROB(&g, 0), 0);
    ASSERT_EQ(s->Lock(), 0);
    EXPECT_EQ(s->GetPixel(0, 0), 0x7FFFu);
    EXPECT_EQ(s->GetPixel(1, 0), 1u << 5); // (1 × 8) >> 3 = 1, lowest bit set
    EXPECT_EQ(s->GetPixel(2, 0), 0u);
    s->Unlock();
    s.reset();
    EXPECT_EQ(gfx.Shutdown(), 0);
}

} // namespace
