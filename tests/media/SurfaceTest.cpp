// Display surfaces without a window: copies, keys, fills, locks, loss, references, the bitmap rule.
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatDisplay.h"
#include "Platform/Media/PlatWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

// Drives display surfaces, pixel formats, the bitmap writer and text drawing with no window behind
// them. The fixture opens a display at the depth under test and keeps its pixel size, which Get
// and Set need to find a pixel inside a locked surface. Its tests build small surfaces, write
// known pixels, run a copy or fill, and read the result back. Surfaces must be released before
// TearDown, because releasing the display returns the number left over and zero is expected. Fail
// points, pitch padding, refused depths, vector level and media settings outlive a test, so they
// are put back after use.
class Surfaces : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // A test that stopped at a failed assertion may have left a fail point armed, and it would
        // then hit the calls below instead of its own target.
        plat::ClearFailPoints();
        plat::SetSurfacePitchPad(6); // rows longer than their pixels: code must go by the pitch
        ASSERT_EQ(plat::DisplayOpen(nullptr, &d), plat::RESULT_OK);
        ASSERT_EQ(plat::DisplaySetMode(d, 64, 48, GetParam()), plat::RESULT_OK);
        // Read after the mode is set, because the depth decides it: 2 bytes at 16 bits and 3 at
        // 24.
        bpp = plat::DisplayFormat(d).bytesPerPixel;
    }
    void TearDown() override {
        plat::ClearFailPoints();
        plat::SetSurfacePitchPad(0);
        EXPECT_EQ(plat::DisplayRelease(d), 0);
    }
    // The caller owns the surface and must release it. The check is not a fatal one because
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    plat::Surface* Make(int w, int h) {
        plat::Surface* s = nullptr;
        EXPECT_EQ(plat::SurfaceCreate(d, w, h, 0, &s), plat::RESULT_OK);
        return s;
    }
    // Locks the surface, joins the pixel's bytes with the lowest first, and unlocks again so that
    // a copy may follow. At 24 bits the bytes 56 34 12 in memory read as 0x123456. The surface
    // must be neither locked nor lost when this is called.
    uint32_t Get(plat::Surface* s, int x, int y) {
        void* p = nullptr;
        int pitch = 0;
        EXPECT_EQ(plat::SurfaceLock(s, &p, &pitch), plat::RESULT_OK);
        // Works in bytes, with the pitch for rows and the pixel size for columns. At 24 bits pixel
        // (3, 1) lies at pitch + 9, whatever padding the row has.
        const uint8_t* px = static_cast<uint8_t*>(p) + y * pitch + x * bpp;
        uint32_t v = 0;
        for (int i = 0; i < bpp; ++i)
            v |= static_cast<uint32_t>(px[i]) << (8 * i);
        plat::SurfaceUnlock(s);
        return v;
    }
    // The inverse of Get: stores the low bytes of v, lowest first, and drops bits above the depth.
    // A failed lock ends this helper but not the test that called it.
    void Set(plat::Surface* s, int x, int y, uint32_t v) {
        void* p = nullptr;
        int pitch = 0;
        ASSERT_EQ(plat::SurfaceLock(s, &p, &pitch), plat::RESULT_OK);
        uint8_t* px = static_cast<uint8_t*>(p) + y * pitch + x * bpp;
        for (int i = 0; i < bpp; ++i)
            px[i] = static_cast<uint8_t>(v >> (8 * i));
        plat::SurfaceUnlock(s);
    }
    plat::Display* d = nullptr;
    int bpp = 0;
};

// A new surface is expected to start out black, so the source pixels that are not set here are the
// ones the default key skips.
TEST_P(Surfaces, OpaqueAndKeyedCopy) {
    plat::Surface* src = Make(4, 2);
    plat::Surface* dst = Make(8, 8);
    const uint32_t white = GetParam() == 16 ? 0xFFFF : 0xFFFFFF;
    // The fill value fits in 16 bits, so the same number can be read back at all three depths.
    ASSERT_EQ(plat::ColorFill(dst, nullptr, 0x1234), plat::RESULT_OK);
    Set(src, 0, 0, white);
    Set(src, 3, 1, 0x0001); // not black: copied even when keyed
    // keyed: black (the default key) leaves the destination as it was
    plat::Rect all{0, 0, 4, 2};
    ASSERT_EQ(plat::BltFast(dst, 2, 3, src, &all, true), plat::RESULT_OK);
    // The copy lands at (2, 3), so source (0, 0) is found here, black source (1, 0) falls on (3,
    // 3), and source (3, 1) on (5, 4).
    EXPECT_EQ(Get(dst, 2, 3), white);
    EXPECT_EQ(Get(dst, 3, 3), 0x1234u);
    EXPECT_EQ(Get(dst, 5, 4), 0x0001u);
    // opaque: black is copied
    ASSERT_EQ(plat::BltFast(dst, 2, 3, src, nullptr, false), plat::RESULT_OK);
    EXPECT_EQ(Get(dst, 3, 3), 0u);
    // The copy covers columns 2 to 5, so columns 1 and 6 are the nearest neighbours and would show
    // a write that is one pixel off.
    EXPECT_EQ(Get(dst, 1, 3), 0x1234u); // outside the copy
    EXPECT_EQ(Get(dst, 6, 3), 0x1234u);
    // a key range
    ASSERT_EQ(plat::SetColorKey(src, 0, 1), plat::RESULT_OK);
    ASSERT_EQ(plat::ColorFill(dst, nullptr, 0x1234), plat::RESULT_OK);
    ASSERT_EQ(plat::BltFast(dst, 0, 0, src, nullptr, true), plat::RESULT_OK);
    // Source (3, 1) holds 1, the upper end of the key range. It was copied under the default key
    // and is skipped now, so the range includes both ends.
    EXPECT_EQ(Get(dst, 3, 1), 0x1234u);
    plat::SurfaceRelease(src);
    plat::SurfaceRelease(dst);
}

TEST_P(Surfaces, WideKeyedRowsMatchThePixelRule) {
    // rows long enough for the vector paths, with tails of every length, on every instruction set
    const int best = plat::TestSetVectorLevel(9);
    // The upper limit is what the layer answered to a request for level 9. Each level up to it
    // must then be accepted exactly, or a slower path would be tested under the wrong label.
    for (int level = 0; level <= best; ++level) {
        ASSERT_EQ(plat::TestSetVectorLevel(level), level);
        // The widths sit on and around 8, 16, 32 and 64 pixels, so a row ends just before, at or
        // just after a block, and a width of 1 is all tail.
        for (int w : {1, 7, 8, 9, 15, 16, 17, 31, 33, 63}) {
            plat::Surface* src = Make(w, 3);
            plat::Surface* dst = Make(w, 3);
            // Inside this loop d is the vector of expected destination pixels and hides the
            // fixture's display of the same name. Make still uses the member.
            std::vector<uint32_t> s(static_cast<size_t>(w) * 3), d(s.size());
            uint32_t seed = 12345u + static_cast<uint32_t>(w);
            const uint32_t mask = bpp == 2 ? 0xFFFF : 0xFFFFFF;
            for (size_t i = 0; i < s.size(); ++i) {
                seed = seed * 1103515245u + 12345u;
                // About a third of the source pixels are forced to the key colour so that skipped
                // and copied pixels mix within a block. The mask removes bits the depth cannot
                // store, which would make the later comparison fail.
                s[i] = (seed >> 9) % 3 == 0 ? 0 : (seed >> 4) & mask;
                seed = seed * 1103515245u + 12345u;
                d[i] = (seed >> 4) & mask;
                // The index runs row by row: with a width of 7, index 16 is column 2 of row 2.
                Set(src, static_cast<int>(i) % w, static_cast<int>(i) / w, s[i]);
                Set(dst, static_cast<int>(i) % w, static_cast<int>(i) / w, d[i]);
            }
            ASSERT_EQ(plat::BltFast(dst, 0, 0, src, nullptr, true), plat::RESULT_OK);
            for (size_t i = 0; i < s.size(); ++i)
                ASSERT_EQ(Get(dst, static_cast<int>(i) % w, static_cast<int>(i) / w), s[i] != 0 ? s[i] : d[i])
                    << "level " << level << " width " << w << " pixel " << i;
            plat::SurfaceRelease(src);
            plat::SurfaceRelease(dst);
        }
    }
    // The level stays in force after this test, so the best one is put back for the tests that
    // follow.
    plat::TestSetVectorLevel(best);
}

TEST_P(Surfaces, RectanglesOutsideAreRefused) {
    plat::Surface* src = Make(4, 4);
    plat::Surface* dst = Make(8, 8);
    // The first rectangle starts left of the 4 × 4 source, the third reaches a fifth column, and
    // the last has a negative extent. A copy is refused as a whole in such cases, not clipped.
    const plat::Rect bad[] = {{-1, 0, 2, 2}, {3, 3, 2, 2}, {0, 0, 5, 1}, {0, 0, -1, 1}};
    for (const plat::Rect& r : bad)
        EXPECT_EQ(plat::BltFast(dst, 0, 0, src, &r, false), plat::DDERR_INVALIDRECT);
    // A null rectangle means the whole source: 4 columns from x = 5 would end at 9 in a surface 8
    // wide. From x = 4 they end at exactly 8, which is allowed below.
    EXPECT_EQ(plat::BltFast(dst, 5, 0, src, nullptr, false), plat::DDERR_INVALIDRECT);
    EXPECT_EQ(plat::BltFast(dst, 0, -1, src, nullptr, false), plat::DDERR_INVALIDRECT);
    EXPECT_EQ(plat::BltFast(dst, 4, 4, src, nullptr, false), plat::RESULT_OK); // touches the corner
    plat::Rect fill{6, 6, 3, 1};
    EXPECT_EQ(plat::ColorFill(dst, &fill, 1), plat::DDERR_INVALIDRECT);
    plat::SurfaceRelease(src);
    plat::SurfaceRelease(dst);
}

TEST_P(Surfaces, OverlappingCopyWithinOneSurface) {
    plat::Surface* s = Make(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            Set(s, x, y, static_cast<uint32_t>(y * 8 + x + 1));
    // The pixels now hold 1 to 64, all different and none zero, so a misplaced pixel can be
    // recognised and the keyed copy further down skips nothing.
    plat::Rect r{0, 0, 6, 6};
    ASSERT_EQ(plat::BltFast(s, 1, 1, s, &r, false), plat::RESULT_OK); // down and right by one
    // Source and destination share most of their area, so copying from the top left would read
    // pixels already overwritten. Each target must hold the old value of its upper left neighbour:
    // (1, 1) holds 1 and (6, 6) holds 46.
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 7; ++x)
            ASSERT_EQ(Get(s, x, y), static_cast<uint32_t>((y - 1) * 8 + (x - 1) + 1)) << x << "," << y;
    // The first copy began at row 1, so row 0 still holds 1 to 8. Moved right by two, the 1 lands
    // at column 2 and the 6 at column 7.
    plat::Rect row{0, 0, 6, 1};
    ASSERT_EQ(plat::BltFast(s, 2, 0, s, &row, true), plat::RESULT_OK); // right by two in one row
    EXPECT_EQ(Get(s, 2, 0), 1u);
    EXPECT_EQ(Get(s, 7, 0), 6u);
    plat::SurfaceRelease(s);
}

TEST_P(Surfaces, LockedSurfacesAreRefused) {
    plat::Surface* a = Make(4, 4);
    plat::Surface* b = Make(4, 4);
    void* p = nullptr;
    int pitch = 0;
    ASSERT_EQ(plat::SurfaceLock(a, &p, &pitch), plat::RESULT_OK);
    EXPECT_GE(pitch, 4 * bpp);
    EXPECT_EQ(plat::SurfaceLock(a, &p, &pitch), plat::DDERR_SURFACEBUSY);
    // The refused lock also clears the pointer that the first lock had filled in. Unlocking takes
    // the surface, so losing the address does no harm here.
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(plat::BltFast(b, 0, 0, a, nullptr, false), plat::DDERR_SURFACEBUSY);
    EXPECT_EQ(plat::BltFast(a, 0, 0, b, nullptr, false), plat::DDERR_SURFACEBUSY);
    EXPECT_EQ(plat::ColorFill(a, nullptr, 0), plat::DDERR_SURFACEBUSY);
    EXPECT_EQ(plat::TextOut(a, 0, 0, "x", 0xFFFFFF, 0, true), plat::DDERR_SURFACEBUSY);
    EXPECT_EQ(plat::SurfaceUnlock(a), plat::RESULT_OK);
    // The refused second lock did not nest: one unlock frees the surface and another has nothing
    // to undo.
    EXPECT_EQ(plat::SurfaceUnlock(a), plat::DDERR_NOTLOCKED);
    plat::SurfaceRelease(a);
    plat::SurfaceRelease(b);
}

TEST_P(Surfaces, LostSurfacesRefuseUntilRestored) {
    plat::Surface* s = Make(4, 4);
    plat::Surface* t = Make(4, 4);
    ASSERT_EQ(plat::ColorFill(s, nullptr, 7), plat::RESULT_OK);
    plat::TestLoseSurfaces(d);
    EXPECT_EQ(plat::SurfaceIsLost(s), plat::DDERR_SURFACELOST);
    void* p = nullptr;
    EXPECT_EQ(plat::SurfaceLock(s, &p, nullptr), plat::DDERR_SURFACELOST);
    EXPECT_EQ(plat::BltFast(t, 0, 0, s, nullptr, false), plat::DDERR_SURFACELOST);
    // The count of 1 makes just the next restore fail. The surface stays restorable, and the
    // second attempt succeeds.
    plat::SetFailPoint("ddraw.restore", 1);
    EXPECT_EQ(plat::SurfaceRestore(s), plat::DDERR_GENERIC);
    EXPECT_EQ(plat::SurfaceRestore(s), plat::RESULT_OK);
    EXPECT_EQ(plat::SurfaceIsLost(s), plat::RESULT_OK);
    EXPECT_EQ(Get(s, 1, 1), 0u); // the memory came back empty
    plat::SurfaceRelease(s);
    // This surface is released while still lost, and the display's count at TearDown must still
    // come out as zero.
    plat::SurfaceRelease(t);
}

INSTANTIATE_TEST_SUITE_P(Depths, Surfaces, ::testing::Values(16, 24, 32));

TEST(Display, ReferencesAndLeftoversAtRelease) {
    plat::Display* d = nullptr;
    ASSERT_EQ(plat::DisplayOpen(nullptr, &d), plat::RESULT_OK);
    plat::Surface* front = nullptr;
    ASSERT_EQ(plat::DisplayCreatePrimary(d, true, 0, &front), plat::RESULT_OK);
    plat::Surface* back = nullptr;
    // The attached back buffer belongs to the front surface. The test never releases it, and it
    // does not show up in the count of leftovers below.
    ASSERT_EQ(plat::SurfaceGetAttached(front, &back), plat::RESULT_OK);
    plat::Surface* other = nullptr;
    EXPECT_EQ(plat::DisplayCreatePrimary(d, false, 0, &other), plat::DDERR_PRIMARYSURFACEALREADYEXISTS);
    plat::Surface* a = nullptr;
    ASSERT_EQ(plat::SurfaceCreate(d, 10, 10, 0, &a), plat::RESULT_OK);
    // Creation gives the first reference, so adding one makes two. Both calls return the count
    // after the change.
    EXPECT_EQ(plat::SurfaceAddRef(front), 2u);
    EXPECT_EQ(plat::SurfaceRelease(front), 1u);
    EXPECT_EQ(plat::SurfaceRelease(front), 0u); // the back buffer goes with it
    // one surface never released: reported, and still usable afterwards
    EXPECT_EQ(plat::DisplayRelease(d), 1);
    // The surface left over outlives its display: it can still be locked, and its owner still has
    // to release it.
    void* p = nullptr;
    EXPECT_EQ(plat::SurfaceLock(a, &p, nullptr), plat::RESULT_OK);
    EXPECT_EQ(plat::SurfaceUnlock(a), plat::RESULT_OK);
    EXPECT_EQ(plat::SurfaceRelease(a), 0u);
}

TEST(Display, ModesFormatsAndRefusals) {
    plat::Display* d = nullptr;
    ASSERT_EQ(plat::DisplayOpen(nullptr, &d), plat::RESULT_OK);
    const int refuse[] = {32, 24};
    plat::SetRefusedDepths(refuse, 2);
    EXPECT_EQ(plat::DisplaySetMode(d, 800, 600, 32), plat::DDERR_INVALIDMODE);
    EXPECT_EQ(plat::DisplaySetMode(d, 800, 600, 24), plat::DDERR_INVALIDMODE);
    // A depth of 8 is not in the refused list and fails all the same, so it is not a mode the
    // layer offers.
    EXPECT_EQ(plat::DisplaySetMode(d, 800, 600, 8), plat::DDERR_INVALIDMODE);
    ASSERT_EQ(plat::DisplaySetMode(d, 800, 600, 16), plat::RESULT_OK);
    plat::PixelFormat f = plat::DisplayFormat(d);
    EXPECT_EQ(f.rMask, 0xF800u);
    EXPECT_EQ(f.gMask, 0x07E0u);
    EXPECT_EQ(f.bMask, 0x001Fu);
    plat::SetRefusedDepths(nullptr, 0);
    plat::MediaSettings s = plat::GetMediaSettings();
    plat::MediaSettings old = s;
    s.pixelFormat = 555;
    plat::SetMediaSettings(s);
    // The mode is set again before the format is read. With 5-5-5 chosen, green shrinks from the
    // six bits 0x07E0 to the five bits 0x03E0.
    ASSERT_EQ(plat::DisplaySetMode(d, 800, 600, 16), plat::RESULT_OK);
    EXPECT_EQ(plat::DisplayFormat(d).gMask, 0x03E0u);
    ASSERT_EQ(plat::DisplaySetMode(d, 320, 200, 24), plat::RESULT_OK);
    plat::Surface* s24 = nullptr;
    ASSERT_EQ(plat::SurfaceCreate(d, 5, 3, 0, &s24), plat::RESULT_OK);
    plat::SurfaceDesc desc;
    ASSERT_EQ(plat::SurfaceGetDesc(s24, &desc), plat::RESULT_OK);
    EXPECT_EQ(desc.format.bits, 24);
    EXPECT_EQ(desc.format.rMask, 0xFF0000u);
    // Five pixels of 3 bytes need at least 15 bytes a row; the layer may pad beyond that.
    EXPECT_GE(desc.pitch, 15);
    plat::SurfaceRelease(s24);
    plat::SetMediaSettings(old);
    EXPECT_EQ(plat::DisplayRelease(d), 0);
}

TEST(Display, FailPoints) {
    plat::Display* d = nullptr;
    plat::SetFailPoint("ddraw.create", 1);
    EXPECT_EQ(plat::DisplayOpen(nullptr, &d), plat::DDERR_GENERIC);
    // A failed open must leave the pointer null, and the spent fail point lets the next open
    // succeed.
    EXPECT_EQ(d, nullptr);
    ASSERT_EQ(plat::DisplayOpen(nullptr, &d), plat::RESULT_OK);
    plat::Surface* s = nullptr;
    plat::SetFailPoint("ddraw.surface", 1);
    EXPECT_EQ(plat::SurfaceCreate(d, 4, 4, 0, &s), plat::DDERR_OUTOFMEMORY);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(plat::SurfaceCreate(d, 0, 4, 0, &s), plat::DDERR_INVALIDPARAMS);
    ASSERT_EQ(plat::SurfaceCreate(d, 4, 4, 0, &s), plat::RESULT_OK);
    plat::SetFailPoint("ddraw.blt", 1);
    EXPECT_EQ(plat::BltFast(s, 0, 0, s, nullptr, false), plat::DDERR_GENERIC);
    plat::SetFailPoint("ddraw.lock", 1);
    void* p = nullptr;
    EXPECT_EQ(plat::SurfaceLock(s, &p, nullptr), plat::DDERR_GENERIC);
    // A lock that fails must not leave the surface marked as locked, or later copies would be
    // refused as busy.
    EXPECT_FALSE(plat::SurfaceLocked(s));
    plat::SetFailPoint("ddraw.probe", 1);
    EXPECT_FALSE(plat::DisplayAvailable());
    plat::ClearFailPoints();
    plat::SurfaceRelease(s);
    plat::DisplayRelease(d);
}

TEST(PixelRule, ChannelsAreShiftedAndCut) {
    struct Case {
        int bits;
        bool r555;
        uint32_t pixel;
        uint8_t r, g, b;
    };
    // Channels are shifted up to 8 bits and the low bits stay zero, so full 5-bit red is 31 << 3 =
    // 248 and full 6-bit green 63 << 2 = 252. Bits outside the masks are ignored, such as the top
    // bit in 5-5-5 and 0xAB in the 32-bit case.
    const Case cases[] = {
        {16, false, 0xFFFF, 248, 252, 248},
        {16, false, 0xF800, 248, 0, 0},
        {16, false, 0x0020, 0, 4, 0},
        {16, false, 0x001F, 0, 0, 248},
        {16, true, 0x7FFF, 248, 248, 248},
        {16, true, 0xFFFF, 248, 248, 248},
        {16, true, 0x03E0, 0, 248, 0},
        {24, false, 0x123456, 0x12, 0x34, 0x56},
        {32, false, 0xAB123456, 0x12, 0x34, 0x56},
    };
    for (const Case& c : cases) {
        uint8_t r, g, b;
        plat::PixelToRgb(plat::MakePixelFormat(c.bits, c.r555), c.pixel, &r, &g, &b);
        EXPECT_EQ(r, c.r) << std::hex << c.pixel;
        EXPECT_EQ(g, c.g) << std::hex << c.pixel;
        EXPECT_EQ(b, c.b) << std::hex << c.pixel;
    }
}

TEST(PixelRule, BitmapFileLayout) {
    // 3 × 2 pixels, 5-6-5: rows stored bottom-up, blue-green-red, each row padded to 12 bytes
    const uint16_t px[6] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x0821};
    auto path = std::filesystem::temp_directory_path() / ("corv_bmp_" + std::to_string(::getpid()) + ".bmp");
    // The 6 is the source pitch in bytes, three pixels of 2 bytes, followed by width and height.
    ASSERT_TRUE(plat::WriteBitmap24(path.c_str(), px, 6, 3, 2, plat::MakePixelFormat(16)));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    // The headers take 14 + 40 bytes. A row of three pixels needs 9 bytes and is padded to 12, so
    // two rows make 24 and the file 78.
    ASSERT_EQ(f.size(), 54u + 24u);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(f[2], 78);  // file size
    EXPECT_EQ(f[10], 54); // data offset
    EXPECT_EQ(f[14], 40);
    EXPECT_EQ(f[18], 3);
    EXPECT_EQ(f[22], 2);
    EXPECT_EQ(f[28], 24);
    EXPECT_EQ(f[34], 24); // image size
    EXPECT_EQ(f[38] | (f[39] << 8), 2925);
    // The second source row comes first in the file: white, black, then 0x0821, which has 1 in
    // each channel and gives 8, 4, 8. The last three bytes are padding.
    const uint8_t bottom[12] = {248, 252, 248, 0, 0, 0, 8, 4, 8, 0, 0, 0};
    const uint8_t top[12] = {0, 0, 248, 0, 252, 0, 248, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(f.data() + 54, bottom, 12), 0);
    EXPECT_EQ(std::memcmp(f.data() + 66, top, 12), 0);
}

TEST(TextOut, DrawsGlyphsClippedWithBackground) {
    plat::Display* d = nullptr;
    // No mode is set, so the checks below rely on a newly opened display using 16-bit 5-6-5
    // pixels.
    ASSERT_EQ(plat::DisplayOpen(nullptr, &d), plat::RESULT_OK);
    plat::Surface* s = nullptr;
    ASSERT_EQ(plat::SurfaceCreate(d, 20, 10, 0, &s), plat::RESULT_OK);
    // Colours here have red in the lowest byte. The two 8 × 8 cells cover columns -4 to 3 and 4 to
    // 11 and rows 1 to 8; the final false asks for the background to be painted too.
    ASSERT_EQ(plat::TextOut(s, -4, 1, "HI", 0x0000FF /* red */, 0xFF0000 /* blue */, false), plat::RESULT_OK);
    void* p = nullptr;
    int pitch = 0;
    ASSERT_EQ(plat::SurfaceLock(s, &p, &pitch), plat::RESULT_OK);
    int red = 0, blue = 0, other = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            uint16_t v;
            std::memcpy(&v, static_cast<uint8_t*>(p) + y * pitch + x * 2, 2);
            if (v == 0xF800)
                ++red;
            else if (v == 0x001F)
                ++blue;
            else if (v != 0)
                ++other;
            if (x >= 12 || y == 0 || y == 9) {
                EXPECT_EQ(v, 0) << x << "," << y; // outside the two cells
            }
        }
    }
    plat::SurfaceUnlock(s);
    EXPECT_GT(red, 8);
    EXPECT_GT(blue, 8);
    EXPECT_EQ(other, 0);
    // Every visible cell pixel must be either text or background, which adds up to 96 with no
    // blended colours.
    EXPECT_EQ(red + blue, 12 * 8); // the visible 4 + 8 columns, 8 rows
    plat::SurfaceRelease(s);
    plat::DisplayRelease(d);
}

} // namespace
