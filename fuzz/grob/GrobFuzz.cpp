// Graphic objects: a refused object makes no surface; an accepted one has every pixel inside its
// bytes, converts into a surface of its size whose black pixels (and only those) are transparent,
// and written again by the writer reads back the same.
#include "FuzzGfx.h"

#include "Grob/Grob.h"

#include <cstring>
#include <memory>

namespace {
GFXSYS* gGfx = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gGfx = fuzzgfx::StartDisplay(GFX_TYPE_16);
    return 0;
}

// Reads the same bytes twice, through a parsed view and through the surface maker, and requires
// both to agree on acceptance, size, offset and black pixels. The picture for the writer is
// gathered in the same pass over the rows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    const uint32_t n = static_cast<uint32_t>(size);
    GRO_VIEW view;
    const bool parsed = GRO_Parse(data, n, &view, "fuzz") == 0;
    // The pointer owns the surface, so the early return and the normal end both free it.
    std::unique_ptr<OSGFX> s(GROB_MakeSurface(data, n, 0, "fuzz"));
    if (!parsed) {
        FUZZ_CHECK(s == nullptr);
        return 0;
    }
    FUZZ_CHECK(s != nullptr);
    FUZZ_CHECK(s->width == view.width && s->height == view.height);
    FUZZ_CHECK(s->offsetX == view.x && s->offsetY == view.y);

    GRO_PICTURE pic;
    pic.bytesPerPixel = view.bytesPerPixel;
    pic.width = view.width;
    pic.height = view.height;
    pic.x = view.x;
    pic.y = view.y;
    pic.anchorX = view.anchorX;
    pic.anchorY = view.anchorY;
    const size_t rowBytes = static_cast<size_t>(view.width) * view.bytesPerPixel;
    // The surface stays locked for the whole pixel loop, because GetPixel reads it there.
    FUZZ_CHECK(s->Lock() == 0);
    for (int32_t y = 0; y < view.height; ++y) {
        const uint8_t* row = view.Row(y);
        pic.pixels.insert(pic.pixels.end(), row, row + rowBytes);
        for (int32_t x = 0; x < view.width; ++x) {
            uint8_t r, g, b;
            view.PixelRGB(x, y, &r, &g, &b);
            const uint32_t px = s->GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
            // A raw value of 0 must mean exactly black. A colour such as (1, 0, 0) therefore may
            // not collapse to 0 when reduced to 16 bits.
            FUZZ_CHECK((px == 0) == ((r | g | b) == 0));
            FUZZ_CHECK(view.PixelIsBlack(x, y) == ((r | g | b) == 0));
        }
    }
    s->Unlock();
    // Only one-byte pixels carry a palette, at three bytes an entry: 256 entries copy 768 bytes.
    if (view.bytesPerPixel == 1)
        pic.palette.assign(view.Palette(), view.Palette() + 3 * static_cast<size_t>(view.paletteEntries));
    std::vector<uint8_t> again;
    FUZZ_CHECK(GRO_Build(pic, &again));
    GRO_VIEW back;
    FUZZ_CHECK(GRO_Parse(again.data(), static_cast<uint32_t>(again.size()), &back) == 0);
    FUZZ_CHECK(back.width == view.width && back.height == view.height && back.anchorX == view.anchorX &&
               back.anchorY == view.anchorY && back.bytesPerPixel == view.bytesPerPixel);
    // Rows are compared as stored bytes, so palette indices themselves must survive, not just the
    // colours they select.
    for (int32_t y = 0; y < view.height; ++y)
        FUZZ_CHECK(std::memcmp(back.Row(y), view.Row(y), rowBytes) == 0);
    return 0;
}
