/*
 * Writes text files for tests and builds small graphic objects in memory. The bytes per pixel
 * select one of three picture encoders; position, anchor and stride are set on the result before
 * it is serialised, and a failed step is reported as a test failure.
 */
#include "grob/GrobTestUtil.h"
#include <fstream>

namespace grobtest {

void WriteText(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<uint8_t> MakeObject(int bpp, int width, int height, const std::vector<uint32_t>& rgb, int x,
                                int y, int anchorX, int anchorY, int stride) {
    GRO_PICTURE p;
    // Only the pointer to rgb is passed on, so it must hold width * height colours. Values other
    // than 1 and 2 take the 32-bit branch.
    if (bpp == 1) {
        EXPECT_TRUE(GRO_PICTURE::FromRGBPalette(width, height, rgb.data(), &p));
    } else if (bpp == 2) {
        p = GRO_PICTURE::FromRGB565(width, height, rgb.data());
    } else {
        p = GRO_PICTURE::FromRGB32(width, height, rgb.data());
    }
    p.x = x;
    p.y = y;
    p.anchorX = anchorX;
    p.anchorY = anchorY;
    p.stride = stride;
    std::vector<uint8_t> out;
    EXPECT_TRUE(GRO_Build(p, &out));
    return out;
}

} // namespace grobtest
