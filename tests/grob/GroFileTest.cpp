// Graphic object layout: the writer's objects read back exactly through the checked reader, and
// the reader refuses every header whose rows, stride or palette do not fit the bytes it came in.
#include "grob/GrobTestUtil.h"

#include "Grob/Format/GroFile.h"

#include <cstring>
#include <functional>

namespace {

using grobtest::Logged;
using Bytes = std::vector<uint8_t>;

// Stores the low byte first, in place. The buffer must already reach past the field, as nothing
// here grows it.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The scratch directory takes the file that SavedFileReadsBack writes, and the captured log is
// what Logged searches.
class GroFileTest : public grobtest::ScratchTest {};

TEST_F(GroFileTest, RoundTripInEveryPixelSize) {
    // Colours that survive 5-6-5 exactly when widened back (v * 8 + 7).
    const std::vector<uint32_t> rgb = {0x000000, 0xFFFFFF, 0xF80000, 0x07C000, 0x00001F, 0x7F3F1F};
    for (int bpp : {1, 2, 4}) {
        SCOPED_TRACE(bpp);
        // Stride 0 leaves the choice to the writer, which packs the rows at 3 * bpp bytes. The
        // other value adds 5 bytes of padding to each row, giving odd strides such as 11 for
        // 2-byte pixels.
        for (int stride : {0, 3 * bpp + 5}) {
            // The offsets and anchors include negative values and 300, which does not fit a byte,
            // so a field read without its sign or at the wrong width shows up.
            const Bytes obj = grobtest::MakeObject(bpp, 3, 2, rgb, -3, 5, -7, 300, stride);
            GRO_VIEW v;
            ASSERT_EQ(GRO_Parse(obj.data(), static_cast<uint32_t>(obj.size()), &v, "rt"), 0);
            EXPECT_EQ(v.bytesPerPixel, bpp);
            EXPECT_EQ(v.width, 3);
            EXPECT_EQ(v.height, 2);
            EXPECT_EQ(v.stride, stride ? stride : 3 * bpp);
            EXPECT_EQ(v.x, -3);
            EXPECT_EQ(v.y, 5);
            EXPECT_EQ(v.anchorX, -7);
            EXPECT_EQ(v.anchorY, 300);
            EXPECT_EQ(v.dataOffset, GRO_HEADER_SIZE);
            for (int i = 0; i < 6; ++i) {
                uint8_t r, g, b;
                v.PixelRGB(i % 3, i / 3, &r, &g, &b);
                uint32_t want = rgb[i];
                if (bpp == 2) { // widened: v * 8 + 7 for every non-zero channel
                    // Each channel keeps its top five bits, green too: 0xF8 gives 31 * 8 + 7 = 255
                    // and 0x3F gives 7 * 8 + 7 = 63. Zero stays zero, because adding 7 would turn
                    // black into a dark grey.
                    auto w = [](uint32_t c) { return (c >> 3) ? (c >> 3) * 8 + 7 : 0; };
                    want = w(rgb[i] >> 16 & 0xFF) << 16 | w(rgb[i] >> 8 & 0xFF) << 8 | w(rgb[i] & 0xFF);
                }
                EXPECT_EQ(static_cast<uint32_t>(r << 16 | g << 8 | b), want) << "pixel " << i;
                // The original colour can decide this for all pixel sizes, since none of the
                // non-black colours in the list loses all its bits in the reduction.
                EXPECT_EQ(v.PixelIsBlack(i % 3, i / 3), rgb[i] == 0);
            }
            if (stride) { // padding is zero and lies between the rows
                EXPECT_EQ(obj[GRO_HEADER_SIZE + 3 * bpp], 0);
            }
        }
    }
}

TEST_F(GroFileTest, SavedFileReadsBack) {
    const GRO_PICTURE p = GRO_PICTURE::FromRGB32(2, 2, std::vector<uint32_t>{1, 2, 3, 4}.data());
    ASSERT_TRUE(GRO_Save(p, "pic.gro"));
    Bytes built;
    ASSERT_TRUE(GRO_Build(p, &built));
    std::FILE* f = std::fopen("pic.gro", "rb");
    ASSERT_NE(f, nullptr);
    // The spare byte lets fread return more than built.size() if the file is longer than the built
    // object. Without it, trailing bytes would go unnoticed.
    Bytes read(built.size() + 1);
    EXPECT_EQ(std::fread(read.data(), 1, read.size(), f), built.size());
    std::fclose(f);
    read.resize(built.size());
    EXPECT_EQ(read, built);
}

TEST_F(GroFileTest, LowestGreenBitAloneReadsAsBlack) {
    GRO_PICTURE p;
    p.bytesPerPixel = 2;
    p.width = 2;
    p.height = 1;
    // Low byte first, the pixels are 0x0020 and 0x0040. Green takes bits 5 to 10, but the reader
    // drops the lowest of them: the first pixel is left with 0, the second with 1, which widens to
    // 1 * 8 + 7 = 15.
    p.pixels = {0x20, 0x00, 0x40, 0x00}; // green bit 5 only; green bit 6 only
    Bytes obj;
    ASSERT_TRUE(GRO_Build(p, &obj));
    GRO_VIEW v;
    ASSERT_EQ(GRO_Parse(obj.data(), static_cast<uint32_t>(obj.size()), &v), 0);
    uint8_t r, g, b;
    v.PixelRGB(0, 0, &r, &g, &b);
    EXPECT_EQ(r | g | b, 0);
    EXPECT_TRUE(v.PixelIsBlack(0, 0));
    v.PixelRGB(1, 0, &r, &g, &b);
    EXPECT_EQ(g, 15);
    EXPECT_FALSE(v.PixelIsBlack(1, 0));
}

// The 2 x 1 palette object with data offset 36 and palette offset 38, laid out by hand.
TEST_F(GroFileTest, PaletteIndexesSelectThreeByteEntries) {
    Bytes b(38 + 6, 0);
    // The fields set here are the data offset at 0, the bytes per pixel at 5, the width at 16, the
    // height at 18, the stride at 20 and the palette offset at 24.
    Put32(b, 0, 36);
    b[5] = 1;
    Put16(b, 16, 2);
    Put16(b, 18, 1);
    Put16(b, 20, 2);
    Put32(b, 24, 38);
    // The indexes run against the order of the palette, so a reader that ignored them would return
    // the colours swapped. Index 1 selects the three bytes at 38 + 3 = 41.
    b[36] = 1;
    b[37] = 0;
    const uint8_t pal[6] = {10, 20, 30, 40, 50, 60};
    std::memcpy(b.data() + 38, pal, 6);
    GRO_VIEW v;
    ASSERT_EQ(GRO_Parse(b.data(), static_cast<uint32_t>(b.size()), &v), 0);
    // No entry count is stored in the object; it follows from the bytes after the palette offset,
    // (44 - 38) / 3 = 2.
    EXPECT_EQ(v.paletteEntries, 2);
    uint8_t r, g, bl;
    v.PixelRGB(0, 0, &r, &g, &bl);
    EXPECT_EQ((std::vector<int>{r, g, bl}), (std::vector<int>{40, 50, 60}));
    v.PixelRGB(1, 0, &r, &g, &bl);
    EXPECT_EQ((std::vector<int>{r, g, bl}), (std::vector<int>{10, 20, 30}));
}

// A valid 3 x 2 object of 4 bytes per pixel with stride 16 (4 bytes of padding), rows at 36,
// exactly as long as its last row needs (36 + 16 + 12 = 64 bytes).
Bytes Tight() {
    Bytes b(64, 0);
    // Each refusal case below changes one thing in this object, so the refusal can be traced to
    // that change. The palette offset stays 0, which is accepted for 4-byte pixels.
    Put32(b, 0, 36);
    b[5] = 4;
    Put16(b, 16, 3);
    Put16(b, 18, 2);
    Put16(b, 20, 16);
    return b;
}

TEST_F(GroFileTest, RefusesHeadersThatDoNotFitTheirBytes) {
    {
        Bytes ok = Tight();
        GRO_VIEW v;
        EXPECT_EQ(GRO_Parse(ok.data(), 64, &v), 0) << "the last row needs no padding";
    }
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        // A size below the buffer length stands for a truncated object: the bytes are there, but
        // the reader is told of fewer.
        uint32_t size; // 0: the whole buffer
        const char* message;
    };
    // The size needed is data offset + (height - 1) * stride + row length. With 32767 rows that is
    // 36 + 32766 * 16 + 12 = 524304 bytes. With the huge data offset, a 32-bit sum would wrap
    // round to 12 and seem to fit into 64, so the case needs a wider calculation. The values
    // 0xFFFF and 0x8000 are read as signed, giving -1 and -32768.
    const std::vector<Case> cases = {
        {"short header", [](Bytes&) {}, 35, "cannot hold the 36-byte header"},
        {"one byte short", [](Bytes&) {}, 63, "need 64 bytes, the object has 63"},
        {"pixel size 3", [](Bytes& b) { b[5] = 3; }, 0, "unknown pixel size 3"},
        {"pixel size 0", [](Bytes& b) { b[5] = 0; }, 0, "unknown pixel size 0"},
        {"width 0", [](Bytes& b) { Put16(b, 16, 0); }, 0, "empty or negative size"},
        {"negative height", [](Bytes& b) { Put16(b, 18, 0xFFFF); }, 0, "empty or negative size"},
        {"stride below row", [](Bytes& b) { Put16(b, 20, 11); }, 0, "stride 11 is less than a row of 12"},
        {"negative stride", [](Bytes& b) { Put16(b, 20, 0x8000); }, 0, "stride -32768"},
        {"data in header", [](Bytes& b) { Put32(b, 0, 35); }, 0, "data offset 35 lies inside the header"},
        {"data offset huge", [](Bytes& b) { Put32(b, 0, 0xFFFFFFF0u); }, 0, "need"},
        {"too many rows", [](Bytes& b) { Put16(b, 18, 32767); }, 0, "need"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a message left by an earlier case could satisfy the check; both "need"
        // cases, for example, look for the same text.
        grobtest::LogLines().clear();
        Bytes b = Tight();
        c.change(b);
        GRO_VIEW v;
        // A non-zero start value makes the check for 0 below prove that the reader resets the view
        // and does not merely leave it alone.
        v.width = 99;
        EXPECT_EQ(GRO_Parse(b.data(), c.size ? c.size : static_cast<uint32_t>(b.size()), &v, "bad.gro"), -1);
        EXPECT_EQ(v.width, 0) << "a refused object leaves an empty view";
        EXPECT_TRUE(Logged(c.message));
        EXPECT_TRUE(Logged("GROB::Parse: 'bad.gro'"));
    }
}

TEST_F(GroFileTest, RefusesPalettesOutsideTheObject) {
    // 2 x 1 palette object: pixels at 36, 37; two entries from 38.
    Bytes base(44, 0);
    Put32(base, 0, 36);
    base[5] = 1;
    Put16(base, 16, 2);
    Put16(base, 18, 1);
    Put16(base, 20, 2);
    Put32(base, 24, 38);
    base[36] = 1;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        uint32_t size;
        const char* message;
    };
    // Entries are counted from the whole three-byte groups that remain. Offset 42 leaves 2 bytes
    // and so none, and a size of 43 leaves 5 bytes and so one, which makes index 1 of the first
    // pixel invalid. Valid indexes end at entries - 1, so 2 of 2 is refused.
    const std::vector<Case> cases = {
        {"palette offset beyond", [](Bytes& b) { Put32(b, 24, 44); }, 44, "leaves no palette entry"},
        {"partial entry only", [](Bytes& b) { Put32(b, 24, 42); }, 44, "leaves no palette entry"},
        {"palette in header", [](Bytes& b) { Put32(b, 24, 4); }, 44, "leaves no palette entry"},
        {"index without entry", [](Bytes& b) { b[37] = 2; }, 44, "pixel (1, 0) uses palette entry 2 of 2"},
        {"entry cut by size", [](Bytes&) {}, 43, "pixel (0, 0) uses palette entry 1 of 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grobtest::LogLines().clear();
        Bytes b = base;
        c.change(b);
        GRO_VIEW v;
        EXPECT_EQ(GRO_Parse(b.data(), c.size, &v), -1);
        EXPECT_TRUE(Logged(c.message));
    }
    // A full 256-entry palette needs no index check; entries beyond 256 are ignored.
    Bytes full(38 + 3 * 300, 0);
    // This copies the header and both index bytes; the palette after them stays all zero. There is
    // room for 300 entries, but a one-byte index reaches no further than 255, so the count is held
    // at 256 and index 255 is valid.
    std::memcpy(full.data(), base.data(), 38);
    full[36] = 255;
    GRO_VIEW v;
    ASSERT_EQ(GRO_Parse(full.data(), static_cast<uint32_t>(full.size()), &v), 0);
    EXPECT_EQ(v.paletteEntries, 256);
}

TEST_F(GroFileTest, WriterRefusesWhatCannotBeReadBack) {
    // Builds a picture that is consistent for the given sizes, with exactly w * h * bpp pixel
    // bytes and a single black entry for palette pixels. Each case then spoils one property. A
    // width or height of 0 gives an empty pixel buffer.
    auto pic = [](int bpp, int w, int h) {
        GRO_PICTURE p;
        p.bytesPerPixel = bpp;
        p.width = w;
        p.height = h;
        p.pixels.assign(static_cast<size_t>(w > 0 && h > 0 ? w * h * bpp : 0), 0);
        if (bpp == 1) p.palette = {0, 0, 0};
        return p;
    };
    struct Case {
        const char* what;
        GRO_PICTURE p;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"pixel size 3", pic(3, 1, 1), "unknown pixel size"});
    cases.push_back({"width 0", pic(4, 0, 1), "outside 1 .. 32767"});
    // The row takes 8192 * 4 = 32768 bytes, one more than the signed 16-bit stride field can hold,
    // although the width itself is allowed.
    cases.push_back({"row too long for the stride field", pic(4, 8192, 1), "at most 32767"});
    {
        GRO_PICTURE p = pic(2, 4, 1);
        // Four pixels of 2 bytes need 8 bytes per row, so 7 is the largest stride that is too
        // small.
        p.stride = 7;
        cases.push_back({"stride below row", p, "stride 7"});
    }
    {
        GRO_PICTURE p = pic(2, 4, 1);
        p.pixels.pop_back();
        cases.push_back({"short pixels", p, "7 pixel bytes"});
    }
    {
        GRO_PICTURE p = pic(1, 2, 1);
        p.pixels[1] = 1;
        cases.push_back({"index without entry", p, "uses palette entry 1 of 1"});
    }
    {
        GRO_PICTURE p = pic(1, 2, 1);
        // 257 entries are 771 bytes, one entry more than a one-byte index can select.
        p.palette.assign(3 * 257, 0);
        cases.push_back({"257 entries", p, "palette of 771 bytes"});
    }
    {
        GRO_PICTURE p = pic(4, 1, 1);
        p.palette = {1, 2, 3};
        cases.push_back({"palette without indexes", p, "needs 1 byte per pixel"});
    }
    {
        GRO_PICTURE p = pic(4, 1, 1);
        p.anchorX = 40000;
        cases.push_back({"anchor beyond 16 bits", p, "outside 16 bits"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grobtest::LogLines().clear();
        Bytes out;
        EXPECT_FALSE(GRO_Build(c.p, &out));
        EXPECT_TRUE(Logged(c.message));
    }
    // All 257 values differ, so each pixel needs a palette entry of its own. At width 257 that is
    // one too many for a one-byte index; at width 256 only the first 256 values are read and they
    // fill the palette exactly.
    std::vector<uint32_t> many(257);
    for (uint32_t i = 0; i < many.size(); ++i)
        many[i] = i;
    GRO_PICTURE p;
    EXPECT_FALSE(GRO_PICTURE::FromRGBPalette(257, 1, many.data(), &p));
    EXPECT_TRUE(GRO_PICTURE::FromRGBPalette(256, 1, many.data(), &p));
    EXPECT_EQ(p.palette.size(), 3u * 256);
}

} // namespace
