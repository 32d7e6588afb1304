// The frame scaled onto the window's own pixels: a changed area scaled alone gives the pixels of
// the whole frame scaled again, and nothing outside the window area it names changes.
#include "Platform/Media/FrameScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

using plat::media::FrameScaler;

struct ScaleCase {
    int srcW, srcH, dstW, dstH;
    bool nearest;
    int bits;
};
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x" << c.dstH
        << (c.nearest ? " nearest" : " smooth") << ", " << c.bits << " bits";
}

struct Frame {
    int w = 0, h = 0, bpp = 0;
    std::vector<uint8_t> px;
    int Pitch() const { return w * bpp; }
};

Frame RandomFrame(int w, int h, const plat::PixelFormat& f, uint32_t seed) {
    Frame fr{w, h, f.bytesPerPixel, std::vector<uint8_t>(static_cast<size_t>(w) * h * f.bytesPerPixel)};
    const uint32_t mask = f.rMask | f.gMask | f.bMask;
    for (size_t i = 0; i < fr.px.size(); i += static_cast<size_t>(fr.bpp)) {
        seed = seed * 1664525u + 1013904223u;
        const uint32_t v = (seed >> 5) & mask;
        std::memcpy(&fr.px[i], &v, static_cast<size_t>(fr.bpp));
    }
    return fr;
}

std::vector<uint32_t> ScaleAll(FrameScaler& s, const Frame& f) {
    std::vector<uint32_t> out(static_cast<size_t>(s.DstWidth()) * s.DstHeight());
    s.Scale(f.px.data(), f.Pitch(), 0, s.DstHeight(), out.data(), s.DstWidth() * 4);
    return out;
}

class FrameScalerCases : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(FrameScalerCases, AChangedAreaScaledAloneIsTheWholeFrameScaledAgain) {
    const ScaleCase c = GetParam();
    const plat::PixelFormat f = plat::MakePixelFormat(c.bits);
    FrameScaler s;
    s.Setup(c.srcW, c.srcH, c.dstW, c.dstH, c.nearest, f);
    const Frame a = RandomFrame(c.srcW, c.srcH, f, 99);
    const std::vector<uint32_t> before = ScaleAll(s, a);
    // whole rows at the top, in the middle and at the bottom, a single row, small areas at the
    // edges and inside: {x0, x1, y0, y1}
    const int areas[][4] = {
        {0, c.srcW, 0, 3},
        {0, c.srcW, c.srcH / 3, c.srcH / 3 + c.srcH / 5 + 1},
        {0, c.srcW, c.srcH - 2, c.srcH},
        {0, c.srcW, c.srcH / 2, c.srcH / 2 + 1},
        {0, 1, 0, 1},
        {c.srcW - 3, c.srcW, c.srcH - 1, c.srcH},
        {c.srcW / 4, c.srcW / 4 + c.srcW / 7 + 1, c.srcH / 5, c.srcH / 5 + c.srcH / 6 + 1},
        {c.srcW / 2, c.srcW / 2 + 1, 1, c.srcH - 1}};
    for (const auto& area : areas) {
        SCOPED_TRACE(::testing::Message() << "pixels " << area[0] << " to " << area[1] << ", rows " << area[2]
                                          << " to " << area[3]);
        Frame b = a;
        for (int y = area[2]; y < area[3]; ++y)
            for (int x = area[0]; x < area[1]; ++x)
                b.px[(static_cast<size_t>(y) * c.srcW + x) * b.bpp] ^= 0x5A;
        const std::vector<uint32_t> after = ScaleAll(s, b);
        int d0 = 0, d1 = 0, c0 = 0, c1 = 0;
        s.DestRows(area[2], area[3], &d0, &d1);
        s.DestCols(area[0], area[1], &c0, &c1);
        if (d0 >= d1 || c0 >= c1) {
            // no window pixel samples the area (nearest pixels when the frame is made smaller)
            EXPECT_TRUE(c.nearest && (c.dstW < c.srcW || c.dstH < c.srcH));
            EXPECT_EQ(before, after);
            continue;
        }
        // nothing outside the named rows and columns depends on the area
        size_t outside = 0;
        for (int y = 0; y < c.dstH; ++y)
            for (int x = 0; x < c.dstW; ++x)
                if ((y < d0 || y >= d1 || x < c0 || x >= c1) &&
                    before[static_cast<size_t>(y) * c.dstW + x] != after[static_cast<size_t>(y) * c.dstW + x])
                    ++outside;
        EXPECT_EQ(outside, 0u) << "window pixels changed outside rows " << d0 << " to " << d1 << ", columns "
                               << c0 << " to " << c1;
        // the named part scaled alone, into a picture that holds the old frame
        std::vector<uint32_t> partial = before;
        s.Scale(b.px.data(), b.Pitch(), d0, d1, c0, c1,
                partial.data() + static_cast<size_t>(d0) * c.dstW + c0, c.dstW * 4);
        EXPECT_EQ(partial, after);
    }
}

TEST_P(FrameScalerCases, SmoothPixelsLieBetweenTheirNeighboursAndOneColourStaysOneColour) {
    const ScaleCase c = GetParam();
    const plat::PixelFormat f = plat::MakePixelFormat(c.bits);
    FrameScaler s;
    s.Setup(c.srcW, c.srcH, c.dstW, c.dstH, c.nearest, f);
    Frame one{c.srcW, c.srcH, f.bytesPerPixel,
              std::vector<uint8_t>(static_cast<size_t>(c.srcW) * c.srcH * f.bytesPerPixel)};
    const uint32_t colour = (f.rMask & 0x5555555) | (f.gMask & 0xAAAAAAAA) | f.bMask;
    for (size_t i = 0; i < one.px.size(); i += static_cast<size_t>(one.bpp))
        std::memcpy(&one.px[i], &colour, static_cast<size_t>(one.bpp));
    const std::vector<uint32_t> flat = ScaleAll(s, one);
    EXPECT_TRUE(std::all_of(flat.begin(), flat.end(), [&](uint32_t v) { return v == flat[0]; }));
    uint8_t r, g, b;
    plat::PixelToRgb(f, colour, &r, &g, &b);
    EXPECT_EQ(flat[0] >> 16, static_cast<uint32_t>(r | (r >> __builtin_popcount(f.rMask))));
    // every channel of every window pixel within the range of the frame's pixels it was made of
    // (a weight that went to the wrong pixel or lane leaves it)
    const Frame a = RandomFrame(c.srcW, c.srcH, f, 7);
    const std::vector<uint32_t> out = ScaleAll(s, a);
    FrameScaler id;
    id.Setup(c.srcW, c.srcH, c.srcW, c.srcH, true, f);
    const std::vector<uint32_t> wide = ScaleAll(id, a);
    for (int y = 0; y < c.dstH; ++y) {
        const int sy0 = std::clamp(static_cast<int>((y + 0.5) * c.srcH / c.dstH - 0.5), 0, c.srcH - 1);
        const int sy1 = std::min(sy0 + 1, c.srcH - 1);
        for (int x = 0; x < c.dstW; ++x) {
            const int sx0 = std::clamp(static_cast<int>((x + 0.5) * c.srcW / c.dstW - 0.5), 0, c.srcW - 1);
            const int sx1 = std::min(sx0 + 1, c.srcW - 1);
            const uint32_t v = out[static_cast<size_t>(y) * c.dstW + x];
            for (int shift : {0, 8, 16}) {
                uint32_t lo = 255, hi = 0;
                for (int sy : {sy0, sy1})
                    for (int sx : {sx0, sx1}) {
                        const uint32_t n = (wide[static_cast<size_t>(sy) * c.srcW + sx] >> shift) & 0xFF;
                        lo = std::min(lo, n);
                        hi = std::max(hi, n);
                    }
                const uint32_t ch = (v >> shift) & 0xFF;
                ASSERT_TRUE(ch >= lo && ch <= hi) << "pixel " << x << "," << y << " channel at bit " << shift
                                                  << ": " << ch << " not in " << lo << " to " << hi;
            }
            ASSERT_EQ(v >> 24, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameScalerCases,
    ::testing::Values(ScaleCase{800, 600, 1024, 768, false, 16}, ScaleCase{800, 600, 1024, 768, true, 16},
                      ScaleCase{800, 600, 933, 700, false, 24}, ScaleCase{800, 600, 1600, 1200, true, 32},
                      ScaleCase{800, 600, 640, 480, false, 16}, ScaleCase{800, 600, 800, 600, false, 32},
                      ScaleCase{31, 17, 13, 45, false, 16}, ScaleCase{31, 17, 13, 45, true, 24}));

// At the frame's own size both filters give the frame's pixels, widened as the texture path
// widens them (full intensity stays full).
TEST(FrameScaler, AtTheFramesOwnSizeThePixelsAreTheFramesWidened) {
    for (bool nearest : {false, true}) {
        const plat::PixelFormat f = plat::MakePixelFormat(16);
        FrameScaler s;
        s.Setup(800, 600, 800, 600, nearest, f);
        const Frame a = RandomFrame(800, 600, f, 3);
        const std::vector<uint32_t> out = ScaleAll(s, a);
        size_t wrong = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            uint16_t p;
            std::memcpy(&p, &a.px[i * 2], 2);
            const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            const uint32_t want = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
            wrong += out[i] != want;
        }
        EXPECT_EQ(wrong, 0u) << (nearest ? "nearest" : "smooth");
    }
}

} // namespace
