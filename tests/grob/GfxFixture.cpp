/*
 * Starts and ends the display for surface tests and hands them surfaces and single pixels.
 * StartDisplay comes first, once per test, since the other helpers need gfx; surfaces from
 * MakeSurface belong to the test and must be deleted before TearDown.
 */
#include "grob/GfxFixture.h"

namespace grobtest {

void GfxTest::StartDisplay(int32_t type, int16_t width, int16_t height) {
    ASSERT_EQ(gfxsys, nullptr);
    gfx = std::make_unique<GFXSYS>();
    ASSERT_EQ(gfx->Startup(nullptr, width, height, type, GFX_DOUBLE_BUFFER, false), 1);
    ASSERT_EQ(gfxsys, gfx.get());
}

void GfxTest::TearDown() {
    gfx.reset();
    ScratchTest::TearDown();
}

uint32_t GfxTest::PixelAt(OSGFX* s, int x, int y) {
    // A surface that cannot be locked yields this value, which no 16-bit or 24-bit pixel value
    // equals.
    if (s->Lock() != 0) return 0xDEADBEEF;
    const uint32_t v = s->GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
    s->Unlock();
    return v;
}

OSGFX* GfxTest::MakeSurface(int w, int h, uint32_t colour) {
    OSGFX* s = gfx->CreateOSGFX();
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(s->Create(0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h), 0), 0);
    EXPECT_EQ(s->DirectFill(colour), 0);
    return s;
}

} // namespace grobtest
