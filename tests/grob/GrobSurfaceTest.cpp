// Graphic objects into surfaces of every display format: pixels, position, offsets and anchor;
// refused objects leave no surface; FCFLIB_GFX over a container of pictures; the image object.
#include "grob/GfxFixture.h"

#include "Grob/Grob.h"
#include "Res/BcfWriter.h"

#include <cstring>

namespace {

using grobtest::Logged;
using Bytes = std::vector<uint8_t>;

// Six colours for a picture of 3 x 2, given row by row: row 0 is black, white, red and row 1 is
// green, blue and a mixed tone. The checks rely on this order, with black at (0, 0) as the
// transparent pixel.
const std::vector<uint32_t> kColours = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x804020};

// The parameter is the display format. Each test hands it to StartDisplay before it makes a
// surface, because surfaces come from gfx.
class GrobSurfaceTest : public grobtest::GfxTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(GrobSurfaceTest, EveryPixelSizeBecomesTheDisplayFormat) {
    StartDisplay(GetParam());
    for (int bpp : {1, 2, 4}) {
        SCOPED_TRACE(bpp);
        // Rows padded to 3 * bpp + 3 bytes; the padding is made non-black so that drawing it would show.
        Bytes obj = grobtest::MakeObject(bpp, 3, 2, kColours, -3, 5, 1, 2, 3 * bpp + 3);
        // The stride is 6, 9 or 15 bytes for 1, 2 or 4 bytes per pixel. With 2 bytes, the padding
        // of row 1 starts 9 + 6 = 15 bytes behind the header. It is patched before the file is
        // written and parsed, so the surface and the view work from the same bytes.
        for (int row = 0; row < 2; ++row)
            std::memset(obj.data() + GRO_HEADER_SIZE + row * (3 * bpp + 3) + 3 * bpp, 0xFF, 3);
        grobtest::WriteBytes("p.gro", obj);
        GRO_VIEW view;
        ASSERT_EQ(GRO_Parse(obj.data(), static_cast<uint32_t>(obj.size()), &view), 0);

        OSGFX* s = gfx->CreateOSGFX();
        ASSERT_EQ(OSGFX_LoadGRO(s, "p.gro", 0), 0);
        EXPECT_EQ(s->width, 3);
        EXPECT_EQ(s->height, 2);
        EXPECT_EQ(s->x, -3);
        EXPECT_EQ(s->y, 5);
        EXPECT_EQ(s->offsetX, -3);
        EXPECT_EQ(s->offsetY, 5);
        EXPECT_EQ(s->anchorX, 1);
        EXPECT_EQ(s->anchorY, 2);
        EXPECT_EQ(s->flags, 0x1Cu);
        for (int i = 0; i < 6; ++i) {
            uint8_t r, g, b;
            // The view decodes the expected colour from the object itself, so precision lost when
            // the object was built does not count as an error. Pixel 4, for example, is column 1
            // of row 1, the blue one.
            view.PixelRGB(i % 3, i / 3, &r, &g, &b);
            EXPECT_EQ(PixelAt(s, i % 3, i / 3), gfx->ColorRGB(r, g, b)) << "pixel " << i;
        }
        // These three expectations do not go through the view, so a mistake shared by the parser
        // and the surface loader would still show here.
        EXPECT_EQ(PixelAt(s, 0, 0), 0u) << "black stays the transparent 0";
        EXPECT_EQ(PixelAt(s, 1, 0), Rgb(0xFFFFFF));
        EXPECT_EQ(PixelAt(s, 2, 0), Rgb(0xFF0000));

        // Placed at its own position: Copy without OSGFX_AT_ORIGIN puts it at (-3, 5).
        OSGFX* dst = MakeSurface(8, 8, Rgb(0x0000FF));
        // At the loaded x of -3 the three columns would fall on -3 to -1, outside dst. The
        // position is therefore overwritten, and the picture's first row lands on columns 0 to 2
        // of row 1.
        s->x = 0;
        s->y = 1;
        ASSERT_EQ(s->Copy(dst, OSGFX_KEYED), 0);
        EXPECT_EQ(PixelAt(dst, 0, 1), Rgb(0x0000FF)) << "black is transparent";
        EXPECT_EQ(PixelAt(dst, 1, 1), Rgb(0xFFFFFF));
        // Column 3 is the first one right of the picture; a loader that took the 0xFF padding for
        // pixels would change it.
        EXPECT_EQ(PixelAt(dst, 3, 1), Rgb(0x0000FF)) << "padding is never drawn";
        delete dst;
        delete s;
    }
}

TEST_P(GrobSurfaceTest, RefusedObjectsLeaveNoSurface) {
    StartDisplay(GetParam());
    Bytes obj = grobtest::MakeObject(4, 4, 4, std::vector<uint32_t>(16, 0xFFFFFF));
    OSGFX* s = gfx->CreateOSGFX();
    // The first call must succeed so that s holds a surface. Only then do the refusals below prove
    // that an old picture is dropped rather than kept.
    ASSERT_EQ(OSGFX_CreateFromGROBData(s, obj.data(), static_cast<uint32_t>(obj.size()), 0), 0);
    // The same bytes, one short: the last row does not fit.
    EXPECT_EQ(OSGFX_CreateFromGROBData(s, obj.data(), static_cast<uint32_t>(obj.size() - 1), 0, "short"), -1);
    EXPECT_TRUE(Logged("GROB::Parse: 'short'"));
    EXPECT_EQ(s->surface, nullptr);
    EXPECT_EQ(s->width, 0);
    // The pixels alone need 4 * 4 * 4 = 64 bytes, so a file of 40 bytes can't hold them.
    grobtest::WriteBytes("cut.gro", Bytes(obj.begin(), obj.begin() + 40));
    EXPECT_EQ(OSGFX_LoadGRO(s, "cut.gro", 0), -1);
    EXPECT_EQ(OSGFX_LoadGRO(s, "missing.gro", 0), -1);
    EXPECT_EQ(s->surface, nullptr);
    delete s;
}

INSTANTIATE_TEST_SUITE_P(Formats, GrobSurfaceTest, ::testing::Values(GFX_TYPE_16, GFX_TYPE_24, GFX_TYPE_32));

// Fixture for the tests that don't run once per format; those that draw choose their own display,
// and LoadWrapAndReset starts none.
class GrobTest : public grobtest::GfxTest {};

TEST_F(GrobTest, LoadWrapAndReset) {
    const Bytes obj = grobtest::MakeObject(2, 2, 3, std::vector<uint32_t>(6, 0xFFFFFF), 7, -8, 9, 10);
    grobtest::WriteBytes("g.gro", obj);
    GROB g;
    EXPECT_EQ(g.flags, GROB_FLAGS_RESET);
    ASSERT_EQ(g.Load("g.gro"), 0);
    EXPECT_TRUE(g.ownsData);
    EXPECT_EQ(g.flags, GROB_FLAGS_LOADED);
    EXPECT_EQ((std::vector<int>{g.x, g.y, g.width, g.height, g.anchorX, g.anchorY}),
              (std::vector<int>{7, -8, 2, 3, 9, 10}));
    // Wrap replaces the loaded data with the caller's bytes and does not copy them, as the equal
    // pointers below show. obj must outlive its use through g; it is declared first and so
    // destroyed last.
    ASSERT_EQ(g.Wrap(obj.data(), static_cast<uint32_t>(obj.size())), 0);
    EXPECT_FALSE(g.ownsData);
    EXPECT_EQ(g.data, obj.data());
    EXPECT_EQ(g.Pixels().rows, obj.data() + GRO_HEADER_SIZE);
    // A refused Wrap does not fall back to the previous object: flags and size return to the state
    // of a new GROB.
    EXPECT_EQ(g.Wrap(obj.data(), 20), -1);
    EXPECT_FALSE(g.Valid());
    EXPECT_EQ(g.flags, GROB_FLAGS_RESET);
    EXPECT_EQ(g.width, 0);
}

// A container of n pictures; picture i is (i + 1) x 1 pixels of white.
Bytes Frames(int n) {
    BCF_WRITER w;
    for (int i = 0; i < n; ++i) {
        const Bytes obj =
            grobtest::MakeObject(2, i + 1, 1, std::vector<uint32_t>(static_cast<size_t>(i + 1), 0xFFFFFF));
        // EXPECT instead of ASSERT, because the fatal macros return without a value and can't be
        // used in a function that returns one.
        EXPECT_TRUE(w.Add("f" + std::to_string(i), obj.data(), obj.size()));
    }
    Bytes image;
    EXPECT_TRUE(w.Build(&image));
    return image;
}

TEST_F(GrobTest, ContainerOfPictures) {
    StartDisplay(GFX_TYPE_16);
    grobtest::WriteBytes("frames.bcf", Frames(12));
    FCFLIB_GFX lib;
    ASSERT_EQ(lib.Load("frames.bcf", FCF_LOAD_OWNED), 0);
    ASSERT_EQ(lib.Count(), 12);
    // The width tells which picture sits at an index. With twelve entries this also proves the
    // order of adding: sorted by name, "f10" would come right after "f1" and index 2 would be 11
    // pixels wide.
    for (int i = 0; i < 12; ++i) {
        ASSERT_NE(lib.GetSurface(i), nullptr);
        EXPECT_EQ(lib.GetSurface(i)->width, i + 1);
    }
    EXPECT_EQ(lib.GetItem(12), nullptr);
    EXPECT_EQ(lib.GetItem(-1), nullptr);
    // Loading a part replaces the full set but keeps the container's numbering. Two pictures from
    // index 3 on are items 3 and 4, so item 2 is now null and item 4 is still 5 pixels wide.
    ASSERT_EQ(lib.LoadPart("frames.bcf", 3, 2, FCF_LOAD_OWNED), 0);
    EXPECT_EQ(lib.GetItem(2), nullptr);
    EXPECT_EQ(lib.GetSurface(4)->width, 5);
}

TEST_F(GrobTest, EntryThatReachesIntoTheNextEntryIsRefused) {
    StartDisplay(GFX_TYPE_16);
    // Entry 0 claims two rows but holds one; entry 1 follows directly, so reading on would stay
    // inside the file but leave the entry.
    Bytes a = grobtest::MakeObject(4, 2, 1, {0xFFFFFF, 0xFFFFFF});
    // One row takes 2 * 4 = 8 bytes, but with this byte changed from 1 to 2 the header asks for
    // 16. The missing 8 would come out of entry "b".
    a[18] = 2;
    const Bytes b = grobtest::MakeObject(4, 2, 1, {0xFFFFFF, 0xFFFFFF});
    BCF_WRITER w;
    ASSERT_TRUE(w.Add("a", a.data(), a.size()));
    ASSERT_TRUE(w.Add("b", b.data(), b.size()));
    ASSERT_TRUE(w.Save("bad.bcf"));
    FCFLIB_GFX lib;
    EXPECT_EQ(lib.Load("bad.bcf", FCF_LOAD_OWNED), -1);
    // One bad entry fails the whole container; the valid second picture is not kept either.
    EXPECT_EQ(lib.Count(), 0);
    EXPECT_TRUE(Logged("2 rows of stride 8"));
}

TEST_F(GrobTest, ImageObjectAndShowImage) {
    StartDisplay(GFX_TYPE_16, 64, 48);
    std::vector<uint32_t> px(64 * 48, 0x00FF00);
    // A single black pixel tells the two ways of drawing apart: opaque drawing writes 0 there,
    // keyed drawing leaves the target's colour.
    px[0] = 0;
    grobtest::WriteBytes("logo.gro", grobtest::MakeObject(2, 64, 48, px));
    OSGFX* front = gfx->screens[0];
    OSGFX* back = gfx->drawSurface;
    // Remembered to show that a picture that can't be loaded leaves the draw surface as it was.
    const uint32_t before = PixelAt(back, 5, 5);
    EXPECT_EQ(ShowImage("missing.gro"), -1);
    EXPECT_EQ(PixelAt(back, 5, 5), before);
    ASSERT_EQ(ShowImage("logo.gro"), 0);
    // The draw surface is fetched from gfx again instead of using back, so the check holds
    // whichever buffer is the target after ShowImage.
    EXPECT_EQ(PixelAt(gfx->drawSurface, 5, 5), Rgb(0x00FF00));
    EXPECT_EQ(PixelAt(front, 5, 5), Rgb(0x00FF00)) << "both buffers hold the picture";
    EXPECT_EQ(PixelAt(gfx->drawSurface, 0, 0), 0u) << "drawn opaque";

    GROB_IMAGE img;
    EXPECT_EQ(img.Draw(), 0) << "nothing without surface";
    ASSERT_EQ(img.Load("logo.gro"), 0);
    EXPECT_TRUE(img.ownsSurface);
    OSGFX* t = MakeSurface(80, 60, Rgb(0xFF0000));
    img.SetTarget(t);
    // The 64 x 48 picture now covers columns 10 to 73 and rows 5 to 52 and fits into the 80 x 60
    // target without clipping.
    img.SetPosition(10, 5);
    ASSERT_EQ(img.DrawTransparent(), 0);
    EXPECT_EQ(PixelAt(t, 10, 5), Rgb(0xFF0000)) << "black left out";
    EXPECT_EQ(PixelAt(t, 11, 5), Rgb(0x00FF00));
    // Drawn over the keyed result at the same place: the red that showed through at (10, 5) is now
    // overwritten with 0, while column 9, just left of the picture, stays red.
    ASSERT_EQ(img.Draw(), 0);
    EXPECT_EQ(PixelAt(t, 10, 5), 0u);
    EXPECT_EQ(PixelAt(t, 9, 5), Rgb(0xFF0000));
    delete t;
}

} // namespace
