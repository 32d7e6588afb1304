// Fonts on a display: loading the pair written by FONT_WRITER, the character table with its error
// glyph, measuring, drawing with recoloured copies, and the font control's numbering.
#include "grob/GfxFixture.h"

#include "Font/Font.h"

#include <cstring>

namespace {

using grobtest::Logged;

constexpr uint32_t W = 0xFFFFFF;
constexpr uint32_t K = 0x000000;
constexpr uint32_t G = 0x7D7D7D; // grey 125: neither white nor black

GRO_PICTURE Glyph(int w, const std::vector<uint32_t>& px) {
    return GRO_PICTURE::FromRGB32(w, static_cast<int>(px.size()) / w, px.data());
}

// Glyphs: 0 'A' 3 wide with a black hole, 1 'B' 2 wide, 2 ' ' 2 wide all black, 3 the error glyph
// (code 127) 4 wide, 4 'G' 3 wide with a grey pixel, 5 'D' 1 wide, 6 'D' again 5 wide.
FONT_WRITER TestFont() {
    FONT_WRITER w;
    w.SetHeight(4);
    EXPECT_TRUE(w.AddGlyph('A', Glyph(3, {W, W, W, W, K, W, W, W, W, W, W, W})));
    EXPECT_TRUE(w.AddGlyph('B', Glyph(2, {W, W, W, W, W, W, W, W})));
    EXPECT_TRUE(w.AddGlyph(' ', Glyph(2, std::vector<uint32_t>(8, K))));
    EXPECT_TRUE(w.AddGlyph(127, Glyph(4, std::vector<uint32_t>(16, W))));
    EXPECT_TRUE(w.AddGlyph('G', Glyph(3, {G, W, W, W, W, W, W, W, W, W, W, W})));
    EXPECT_TRUE(w.AddGlyph('D', Glyph(1, {W, W, W, W})));
    EXPECT_TRUE(w.AddGlyph('D', Glyph(5, std::vector<uint32_t>(20, W))));
    w.SetErrorGlyph(3);
    return w;
}

class FontTest : public grobtest::GfxTest, public ::testing::WithParamInterface<int32_t> {
protected:
    void LoadTestFont(QUIFONT_BASE* f) {
        ASSERT_TRUE(TestFont().Save("t.bcf", "t.txt"));
        ASSERT_TRUE(f->ok);
        ASSERT_EQ(f->Load("t.bcf", "t.txt"), 0);
    }
};

TEST_P(FontTest, CharacterTableAndMeasuring) {
    StartDisplay(GetParam());
    QUIFONT_BASE f;
    LoadTestFont(&f);
    EXPECT_EQ(f.Height(), 4);
    ASSERT_NE(f.errorGlyph, nullptr);
    EXPECT_EQ(f.errorGlyph->width, 4);
    EXPECT_EQ(f.Glyph('A')->width, 3);
    EXPECT_EQ(f.Glyph('z'), f.errorGlyph) << "codes without glyph draw the error glyph";
    EXPECT_EQ(f.Glyph('D')->width, 5) << "a later glyph for the same code wins";
    EXPECT_EQ(f.font_color['D']->surface->width, 5);
    EXPECT_EQ(f.font_color['z'], nullptr);

    EXPECT_EQ(f.TextWidth("", 1), 0);
    EXPECT_EQ(f.TextWidth("AB", 1), 3 + 2 + 2);
    EXPECT_EQ(f.TextWidth("AzB", 0), 3 + 4 + 2);
    EXPECT_EQ(f.TextWidth("\xE9", 2), 4 + 2);
}

TEST_P(FontTest, DrawingRecoloursOnlyWhenTheColoursChange) {
    StartDisplay(GetParam());
    QUIFONT_BASE f;
    LoadTestFont(&f);
    const uint32_t blue = Rgb(0x0000FF);
    OSGFX* t = MakeSurface(40, 10, blue);
    const uint32_t red = Rgb(0xFF0000);
    const uint32_t black = Rgb(0);
    const uint32_t loaded = f.RecolourCount();

    EXPECT_EQ(f.DrawText(t, 1, 2, red, black, "AB", 1), 3 + 1 + 2 + 1);
    EXPECT_EQ(f.RecolourCount(), loaded + 2);
    EXPECT_EQ(PixelAt(t, 1, 2), red);
    EXPECT_EQ(PixelAt(t, 2, 3), blue) << "black background shows the target through";
    EXPECT_EQ(PixelAt(t, 5, 2), red) << "B after A and one pixel of spacing";
    EXPECT_EQ(PixelAt(t, 4, 2), blue) << "spacing is not drawn";

    EXPECT_EQ(f.DrawText(t, 1, 2, red, black, "BA", 1), 7);
    EXPECT_EQ(f.RecolourCount(), loaded + 2) << "same colours: nothing recoloured";

    const uint32_t green = Rgb(0x00FF00);
    f.DrawText(t, 1, 2, red, green, "ABA", 0);
    EXPECT_EQ(f.RecolourCount(), loaded + 4) << "a new background recolours each character once";
    EXPECT_EQ(PixelAt(t, 2, 3), green) << "other backgrounds are a box round the glyph";

    // The grey pixel of 'G' is neither white nor black and keeps its colour, also when the
    // foreground is the grey the recolouring could otherwise use in between.
    const uint32_t grey = Rgb(G);
    ASSERT_EQ(t->DirectFill(blue), 0);
    f.DrawText(t, 0, 0, grey, black, "G", 0);
    EXPECT_EQ(PixelAt(t, 0, 0), grey);
    EXPECT_EQ(PixelAt(t, 1, 0), grey);
    f.DrawText(t, 0, 0, red, green, "G", 0);
    EXPECT_EQ(PixelAt(t, 0, 0), grey) << "only pure white and pure black are replaced";
    EXPECT_EQ(PixelAt(t, 1, 0), red);
    delete t;
}

TEST_P(FontTest, DrawingStopsAtTheRightEdge) {
    StartDisplay(GetParam());
    QUIFONT_BASE f;
    LoadTestFont(&f);
    OSGFX* t = MakeSurface(10, 6, Rgb(0x0000FF));
    // A (3) + 1 + B (2) + 1 = 7; the second A would end at 7 + 3 = 10: still fits; a third
    // character would not.
    EXPECT_EQ(f.DrawText(t, 0, 0, Rgb(W), 0, "ABA", 1), 11);
    EXPECT_EQ(f.DrawText(t, 1, 0, Rgb(W), 0, "ABAB", 1), 7) << "the third character crosses the edge";
    EXPECT_EQ(f.DrawText(t, 0, 0, Rgb(W), 0, "", 1), 0);
    EXPECT_EQ(f.DrawText(nullptr, 0, 0, Rgb(W), 0, "A", 1), 0);
    delete t;
}

INSTANTIATE_TEST_SUITE_P(Formats, FontTest, ::testing::Values(GFX_TYPE_16, GFX_TYPE_24, GFX_TYPE_32));

class FontLoadTest : public grobtest::GfxTest {};

TEST_F(FontLoadTest, LoadFailuresLeaveAnEmptyFont) {
    StartDisplay(GFX_TYPE_16);
    ASSERT_TRUE(TestFont().Save("t.bcf", "t.txt"));
    QUIFONT_BASE f;
    EXPECT_EQ(f.Load("none.bcf", "t.txt"), -1);
    EXPECT_TRUE(Logged("QUIFONT_BASE: Cannot load font_lib 'none.bcf'."));
    EXPECT_EQ(f.Load("t.bcf", "none.txt"), -1);
    EXPECT_TRUE(Logged("QUIFONT_BASE: Cannot load font_res."));
    EXPECT_EQ(f.font_lib, nullptr);
    EXPECT_EQ(f.TextWidth("AB", 0), 0);

    // A glyph entry that does not fit its bytes fails the whole font.
    std::vector<uint8_t> bcf;
    std::string txt;
    ASSERT_TRUE(TestFont().Build(&bcf, &txt));
    // Entry 1 starts where the second word of the offset table (7 entries at the end) says.
    const size_t table = bcf.size() - 4 * 7;
    const uint32_t entry1 = static_cast<uint32_t>(bcf[table + 4] | bcf[table + 5] << 8);
    bcf[entry1 + 18] = 9; // glyph 1 claims 9 rows
    EXPECT_EQ(f.LoadFromMemory(bcf.data(), static_cast<int32_t>(bcf.size()), txt.data(),
                               static_cast<int32_t>(txt.size()), "bad"),
              -1);
    EXPECT_TRUE(Logged("GROB::Parse"));

    // The settings name codes outside 0 .. 255 and more glyphs than there are: those are left out.
    txt = "[font_header]\r\nchar_count = 9\r\nfont_height = 4\r\nerror_char = 3\r\n[character_table]\r\n"
          "obj_000 = 65\r\nobj_001 = 999\r\n";
    std::string written;
    ASSERT_TRUE(TestFont().Build(&bcf, &written));
    ASSERT_EQ(f.LoadFromMemory(bcf.data(), static_cast<int32_t>(bcf.size()), txt.data(),
                               static_cast<int32_t>(txt.size()), "odd"),
              0);
    EXPECT_EQ(f.Glyph('A')->width, 3);
    EXPECT_EQ(f.Glyph('B'), f.errorGlyph);
    EXPECT_TRUE(Logged("obj_001 = 999 is no character code"));
}

TEST_F(FontLoadTest, FontControlNumbersTheFontsThatLoad) {
    StartDisplay(GFX_TYPE_16);
    ASSERT_TRUE(TestFont().Save("a.bcf", "a.txt"));
    FONT_WRITER small;
    small.SetHeight(2);
    ASSERT_TRUE(small.AddGlyph('x', Glyph(1, {W, W})));
    ASSERT_TRUE(small.Save("c.bcf", "c.txt"));
    auto entry = [](const char* name) {
        PRGFILE e{};
        std::strncpy(e.name, name, sizeof e.name - 1);
        return e;
    };
    PRGFILE table[6] = {entry("a.bcf"), entry("a.txt"), entry("b.bcf"),
                        entry("b.txt"), entry("c.bcf"), entry("c.txt")};
    FILECTRL files;
    files.SetFileTable(table, 6);
    const int16_t fonts[] = {3, 0, 1, 2, 3, 4, 5};
    QUIFONTCTRL_BASE ctrl(8);
    ASSERT_TRUE(ctrl.ok);
    EXPECT_EQ(ctrl.LoadFonts(&files, fonts), 0);
    ASSERT_EQ(ctrl.FontCount(), 2) << "the missing font b is left out";
    EXPECT_EQ(ctrl.GetFont(0)->Height(), 4);
    EXPECT_EQ(ctrl.GetFont(1)->Height(), 2) << "c moves up to index 1";
    EXPECT_EQ(ctrl.GetFont(2), nullptr);
    EXPECT_EQ(ctrl.GetFont(-1), nullptr);
}

} // namespace
