// The frame scaled onto the window's own pixels: a band of changed rows scaled alone gives the
// pixels of the whole frame scaled again, and nothing outside the rows it names changes.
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

TEST_P(FrameScalerCases, AChangedBandScaledAloneIsTheWholeFrameScaledAgain) {
    const ScaleCase c = GetParam();
    const plat::PixelFormat f = plat::MakePixelFormat(c.bits);
    FrameScaler s;
    s.Setup(c.srcW, c.srcH, c.dstW, c.dstH, c.nearest, f);
    const Frame a = RandomFrame(c.srcW, c.srcH, f, 99);
    const std::vector<uint32_t> before = ScaleAll(s, a);
    // bands at the top, in the middle, at the bottom, and a single row
    const int bands[][2] = {{0, 3},
                            {c.srcH / 3, c.srcH / 3 + c.srcH / 5 + 1},
                            {c.srcH - 2, c.srcH},
                            {c.srcH / 2, c.srcH / 2 + 1}};
    for (const auto& band : bands) {
        SCOPED_TRACE(::testing::Message() << "rows " << band[0] << " to " << band[1]);
        Frame b = a;
        for (int y = band[0]; y < band[1]; ++y)
            for (int x = 0; x < c.srcW; ++x)
                b.px[(static_cast<size_t>(y) * c.srcW + x) * b.bpp] ^= 0x5A;
        const std::vector<uint32_t> after = ScaleAll(s, b);
        int d0 = 0, d1 = 0;
        s.DestRows(band[0], band[1], &d0, &d1);
        ASSERT_LT(d0, d1);
        // nothing outside the named rows depends on the band
        for (int y = 0; y < c.dstH; ++y) {
            if (y >= d0 && y < d1) continue;
            ASSERT_TRUE(std::equal(before.begin() + static_cast<ptrdiff_t>(y) * c.dstW,
                                   before.begin() + static_cast<ptrdiff_t>(y + 1) * c.dstW,
                                   after.begin() + static_cast<ptrdiff_t>(y) * c.dstW))
                << "window row " << y << " changed outside " << d0 << " to " << d1;
        }
        // the named rows scaled alone, into a picture that holds the old frame
        std::vector<uint32_t> partial = before;
        s.Scale(b.px.data(), b.Pitch(), d0, d1, partial.data() + static_cast<size_t>(d0) * c.dstW,
                c.dstW * 4);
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
