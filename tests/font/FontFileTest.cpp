// Font file pair: the writer's container and settings read back through the container library,
// the settings reader and the graphic object reader; the settings reader's limits.
#include "grob/GrobTestUtil.h"

#include "Font/Format/FontFile.h"
#include "Res/Fcf.h"

#include <memory>

namespace {

using grobtest::Logged;
using Bytes = std::vector<uint8_t>;

// Checks that the two files of a font agree with each other: FONT_WRITER puts the glyph pictures
// into a container and the codes, height and error glyph number into a settings text. The
// container is read through FCF_LIBRARY and its pictures through GRO_Parse, while the text goes
// through INIFILE into FONT_ReadSettings, which takes the container's entry count to bound its
// code table. The other tests feed the writer, the settings reader and the number parser values at
// and beyond their limits.
class FontFileTest : public grobtest::ScratchTest {};

struct IniDeleter {
    void operator()(INIFILE* t) const { INIFILE_Free(t); }
};
using IniPtr = std::unique_ptr<INIFILE, IniDeleter>;

// The length comes from the string, and the returned pointer frees the INIFILE when it leaves the
// test's scope.
IniPtr ParseText(const std::string& text) {
    return IniPtr(INIFILE_LoadFromMemory(text.data(), static_cast<int32_t>(text.size())));
}

TEST_F(FontFileTest, WrittenPairReadsBack) {
    FONT_WRITER w;
    w.SetHeight(14);
    const int codes[] = {65, 66, 32, 127};
    // Glyph i is i + 1 wide and black except for one white pixel at the end of row 0, so swapped
    // glyphs are noticed: glyph 2 is 3 wide with its white pixel at (2, 0).
    for (int i = 0; i < 4; ++i) {
        std::vector<uint32_t> px(static_cast<size_t>((i + 1) * 14), 0);
        px[static_cast<size_t>(i)] = 0xFFFFFF;
        ASSERT_TRUE(w.AddGlyph(codes[i], GRO_PICTURE::FromRGB565(i + 1, 14, px.data())));
    }
    w.SetErrorGlyph(3);
    ASSERT_TRUE(w.Save("f.bcf", "f.txt"));

    FCF_LIBRARY lib;
    ASSERT_EQ(lib.Load("f.bcf", FCF_LOAD_OWNED), 0);
    ASSERT_EQ(lib.EntryCount(), 4);
    IniPtr ini(INIFILE_Load("f.txt"));
    ASSERT_TRUE(ini);
    FONT_SETTINGS s;
    ASSERT_EQ(FONT_ReadSettings(ini.get(), lib.EntryCount(), &s, "f.txt"), 0);
    EXPECT_EQ(s.charCount, 4);
    EXPECT_EQ(s.fontHeight, 14);
    EXPECT_EQ(s.errorChar, 3);
    ASSERT_EQ(s.glyphs, 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.codes[i], codes[i]);
        GRO_VIEW v;
        ASSERT_EQ(GRO_Parse(lib.GetItem(i), static_cast<uint32_t>(lib.GetEntrySize(i)), &v), 0);
        EXPECT_EQ(v.width, i + 1);
        EXPECT_EQ(v.height, 14);
        EXPECT_FALSE(v.PixelIsBlack(i, 0));
        // The code is stored twice, in the settings text and as attr1 of the container entry; both
        // must name the same character.
        EXPECT_EQ(lib.GetEntryInfo(i)->attr1, codes[i]);
    }
    FONT_FreeSettings(&s);
    EXPECT_EQ(s.codes, nullptr);
}

TEST_F(FontFileTest, WriterRefusesIncompleteFonts) {
    const GRO_PICTURE glyph = GRO_PICTURE::FromRGB32(1, 1, std::vector<uint32_t>{0xFFFFFF}.data());
    Bytes bcf;
    std::string txt;
    {
        FONT_WRITER w;
        w.SetHeight(12);
        EXPECT_FALSE(w.Build(&bcf, &txt));
        EXPECT_TRUE(Logged("0 glyphs"));
        // Codes run from 0 to 255, so 256 and -1 are the nearest values outside. A refused glyph
        // must not be counted, which the Count of 0 below confirms.
        EXPECT_FALSE(w.AddGlyph(256, glyph));
        EXPECT_FALSE(w.AddGlyph(-1, glyph));
        EXPECT_FALSE(w.AddGlyphObject(65, Bytes(20, 0)));
        EXPECT_EQ(w.Count(), 0);
        ASSERT_TRUE(w.AddGlyph(65, glyph));
        // The error glyph is a glyph number, not a character code, and is checked only in Build:
        // with one glyph, 0 is the only valid number.
        w.SetErrorGlyph(1);
        EXPECT_FALSE(w.Build(&bcf, &txt));
        EXPECT_TRUE(Logged("error glyph 1 is not one of the 1 glyphs"));
        w.SetErrorGlyph(0);
        w.SetHeight(0);
        EXPECT_FALSE(w.Build(&bcf, &txt));
        w.SetHeight(12);
        EXPECT_TRUE(w.Build(&bcf, &txt));
    }
}

TEST_F(FontFileTest, SettingsReaderLimits) {
    // The text leaves out error_char and obj_003, and describes glyph 4 although the reader is
    // told of 4 glyphs, numbers 0 to 3.
    const std::string text = "[font_header]\r\nchar_count = 5\r\nfont_height = 12\r\n"
                             "[character_table]\r\nobj_000 = 65\r\nobj_001 = 300\r\nobj_002 = -1\r\n"
                             "obj_004 = 66\r\n";
    IniPtr ini = ParseText(text);
    ASSERT_TRUE(ini);
    FONT_SETTINGS s;
    ASSERT_EQ(FONT_ReadSettings(ini.get(), 4, &s, "t.txt"), 0);
    EXPECT_EQ(s.charCount, 5);
    EXPECT_EQ(s.errorChar, 0) << "a missing key reads as 0";
    ASSERT_EQ(s.glyphs, 4) << "glyph numbers beyond the container are not described";
    EXPECT_TRUE(Logged("char_count 5, but only 4 glyphs exist"));
    EXPECT_EQ(s.codes[0], 65);
    EXPECT_EQ(s.codes[1], -1);
    EXPECT_TRUE(Logged("obj_001 = 300 is no character code"));
    EXPECT_EQ(s.codes[2], -1);
    EXPECT_EQ(s.codes[3], 0) << "missing obj_003 reads as code 0";
    FONT_FreeSettings(&s);

    IniPtr neg = ParseText("[font_header]\r\nchar_count = -3\r\nfont_height = -1\r\n");
    EXPECT_EQ(FONT_ReadSettings(neg.get(), 10, &s, "n.txt"), -1);
    EXPECT_TRUE(Logged("font_height -1 outside 0 .. 32767"));
    // Without font_height the height reads as 0, which is in range, so the load succeeds; the
    // negative count gives no glyphs and no code array to free.
    IniPtr none = ParseText("[font_header]\r\nchar_count = -3\r\n");
    ASSERT_EQ(FONT_ReadSettings(none.get(), 10, &s, "z.txt"), 0);
    EXPECT_EQ(s.glyphs, 0);
    EXPECT_EQ(s.codes, nullptr);
}

TEST_F(FontFileTest, NumbersAndKeys) {
    // Leading blanks and a sign are accepted, and reading stops at the first other character.
    // Values too large for 32 bits stop at the nearest limit, and both exact limits must come
    // through unchanged.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{nullptr, 0},
                 {"", 0},
                 {"12", 12},
                 {"  -7", -7},
                 {"+5x", 5},
                 {"x5", 0},
                 {"99999999999", INT32_MAX},
                 {"-99999999999", INT32_MIN},
                 {"2147483647", INT32_MAX},
                 {"-2147483648", INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(FONT_ParseNumber(c.text), c.value) << (c.text ? c.text : "null");
    // The number is padded to at least three digits but never cut, so 1234 makes a longer key.
    char key[16];
    FONT_GlyphKey(7, key, sizeof key);
    EXPECT_STREQ(key, "obj_007");
    FONT_GlyphKey(1234, key, sizeof key);
    EXPECT_STREQ(key, "obj_1234");
}

} // namespace
