// Module "fonts": the eight bitmap fonts of the program's font table (data\font\<name>.bcf with
// one graphic object per glyph, and <name>.txt with the character table), rasterised with
// FreeType from the faces listed in data-src/fonts/fonts.txt.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "FontMetrics.h"
#include "FontRaster.h"
#include "Files.h"
#include "Font/Format/FontFile.h"
#include "Grob/Format/GroFile.h"
#include "Module.h"
#include "Png.h"
#include "Res/Fcf.h"
#include "Text.h"

namespace datagen {
namespace {

// The outline colour of the "_w" fonts: a dark brown that is not black (black is transparent)
// and survives the 5-6-5 packing; the recolouring leaves it as it is.
constexpr uint32_t kOutlineRGB = 0x301808;

// Returns nothing, so callers write "return Fail(...), false" to report and give up in one
// statement.
void Fail(const std::string& what) {
    std::fprintf(stderr, "datagen: fonts: %s\n", what.c_str());
}

// Reads the font list and makes it ready for rasterising. On false specs may be partly filled and
// must not be used.
bool LoadList(const Context& ctx, std::vector<FontSpec>* specs) {
    auto text = ReadTextFile(ctx.Src("fonts/fonts.txt"));
    std::string why;
    if (!text) return Fail("cannot read data-src/fonts/fonts.txt"), false;
    if (!ParseFontList(*text, specs, &why)) return Fail("fonts.txt: " + why), false;
    // The eight program fonts must be present, but further fonts in the list are accepted and
    // handled like them.
    for (const char* name : kProgramFonts)
        if (std::none_of(specs->begin(), specs->end(), [&](const FontSpec& f) { return f.name == name; }))
            return Fail(std::string("fonts.txt lacks the program font ") + name), false;
    for (auto& f : *specs) {
        std::string path = FindFontFile(f.faceFile);
        if (path.empty())
            return Fail("the font face " + f.faceFile +
                        " is not installed (Debian packages fonts-dejavu-core and fonts-linuxlibertine, "
                        "listed in "
                        "scripts/packages.txt)"),
                   false;
        // From here on faceFile holds the path that was found, no longer the name written in the
        // list.
        f.faceFile = path;
    }
    return true;
}

// Builds and writes one font after the other and stops at the first failure, so the files of
// earlier fonts are already written by then.
bool Generate(const Context& ctx) {
    std::vector<FontSpec> specs;
    if (!LoadList(ctx, &specs)) return false;
    for (const auto& spec : specs) {
        RasterFont font;
        std::string why;
        if (!RasterizeFont(spec, &font, &why)) return Fail(why), false;
        FONT_WRITER w;
        w.SetHeight(font.height);
        w.SetErrorGlyph(font.errorGlyph);
        for (const auto& g : font.glyphs) {
            // One 0xRRGGBB word per pixel: ink becomes white, outline the brown above, and
            // everything else 0, the transparent black.
            std::vector<uint32_t> rgb(g.pix.size());
            for (size_t i = 0; i < g.pix.size(); ++i)
                rgb[i] = g.pix[i] == kPixInk ? 0xFFFFFFu : g.pix[i] == kPixOutline ? kOutlineRGB : 0u;
            if (!w.AddGlyph(g.code, GRO_PICTURE::FromRGB565(g.width, g.height, rgb.data())))
                return Fail(spec.name + ": glyph " + std::to_string(g.code) + " refused by the font writer"),
                       false;
        }
        std::vector<uint8_t> bcf;
        std::string settings;
        if (!w.Build(&bcf, &settings)) return Fail(spec.name + ": the font writer refused the font"), false;
        if (!ctx.Write("data\\font\\" + spec.name + ".bcf", bcf) ||
            !ctx.WriteText("data\\font\\" + spec.name + ".txt", settings))
            return false;
        Report(spec.name + ": " + std::to_string(font.glyphs.size()) + " glyphs, height " +
               std::to_string(font.height) + ", 'Mg' " + std::to_string(font.TextWidth("Mg")) + " px wide");
    }
    return true;
}

// Every defined Windows-1252 character from the space up must have a glyph.
bool CheckFont(const Context& ctx, const std::string& name, bool outline) {
    // Prints the reason with the font's name and returns false, so each test below can end the
    // check in one statement.
    auto fail = [&](const std::string& w) {
        std::fprintf(stderr, "datagen: check font %s: %s\n", name.c_str(), w.c_str());
        return false;
    };
    FontMetrics m;
    std::string why;
    if (!LoadFontMetrics(ctx.outDir, name, &m, &why)) return fail(why);
    // An errorWidth of -1 means that no glyph was marked as the error glyph.
    if (m.height <= 0 || m.errorWidth < 0) return fail("no line height or no error glyph");
    for (int c = 32; c < 256; ++c) {
        // Code 127 and the codes that Windows-1252 leaves undefined need no glyph.
        if (c == 127 || Cp1252ToUnicode(static_cast<unsigned char>(c)) == 0) continue;
        if (!m.has[c]) return fail("no glyph for character " + std::to_string(c));
    }
    // Glyph pixels: only black and white (and the outline colour in outline fonts), every glyph
    // as high as the line.
    FCF_LIBRARY lib;
    std::string path = ctx.Out("data\\font\\" + name + ".bcf");
    if (lib.Load(path.c_str(), FCF_LOAD_OWNED) != 0) return fail("the container does not load");
    for (int i = 0; i < lib.EntryCount(); ++i) {
        GRO_VIEW v;
        if (GRO_Parse(lib.GetItem(i), static_cast<uint32_t>(lib.GetEntrySize(i)), &v, path.c_str()) != 0)
            return fail("glyph " + std::to_string(i) + " is not a graphic object");
        if (v.height != m.height) return fail("glyph " + std::to_string(i) + " is not as high as the line");
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) {
                uint8_t r, g, b;
                v.PixelRGB(x, y, &r, &g, &b);
                // Both tests are exact, so white ink passes only if PixelRGB widens a full 5-6-5
                // value to 255.
                bool black = r == 0 && g == 0 && b == 0, white = r == 255 && g == 255 && b == 255;
                if (!black && !white && !outline)
                    return fail("glyph " + std::to_string(i) +
                                " has a pixel that is neither black nor white");
                // The outline colour is 48, 24, 8, well under the limit of 100, which leaves room
                // for rounding in the packing. Any other dark colour passes as well.
                if (!black && !white && outline && (r > 100 || g > 100 || b > 100))
                    return fail("glyph " + std::to_string(i) +
                                " has a pixel that is not ink, outline or background");
            }
    }
    return true;
}

bool Check(const Context& ctx) {
    // The &= does not stop at a failure, so each font is checked and reported in one run. The "_w"
    // in a name is what permits the outline colour.
    bool ok = true;
    for (const char* name : kProgramFonts)
        ok &= CheckFont(ctx, name, std::strstr(name, "_w") != nullptr);
    return ok;
}

// A sheet per font: every glyph on a grid, then sample lines, at twice the size.
bool Preview(const Context& ctx) {
    // The fonts are rasterised afresh from the list, so a preview does not need the generated
    // files.
    std::vector<FontSpec> specs;
    if (!LoadList(ctx, &specs)) return false;
    // The third sample is in Windows-1252 bytes. Its literal is split after some escapes because a
    // hex escape takes in every hex digit that follows: without the break, the b and e of "ber"
    // would become part of \xFC.
    const char* samples[] = {"The quick brown fox jumps over the lazy dog. 0123456789",
                             "Riddle 12  The Crooked Mile  -  Points  Place  Name",
                             "\xC4rger \xFC"
                             "ber \xD6l und Stra\xDF"
                             "e \x96 caf\xE9 \x80 12,50 \x85"};
    for (const auto& spec : specs) {
        RasterFont font;
        std::string why;
        if (!RasterizeFont(spec, &font, &why)) return Fail(why), false;
        int cellW = 0;
        for (const auto& g : font.glyphs)
            cellW = std::max(cellW, g.width);
        // The 4 extra pixels leave a margin of 2 on each side, matching the + 2 where the glyphs
        // are placed.
        cellW += 4;
        int cellH = font.height + 4;
        // Rounds up to full rows of 16: 191 glyphs give 206 / 16 = 12 rows.
        int cols = 16, rows = static_cast<int>((font.glyphs.size() + 15) / 16);
        int sampleW = 0;
        for (const char* s : samples)
            sampleW = std::max(sampleW, font.TextWidth(s) + 8);
        // The 3 stands for the number of sample lines and has to change with the samples array, or
        // further lines are cut off at the bottom.
        int W = std::max(cols * cellW, sampleW), H = rows * cellH + 3 * (font.height + 4) + 8;
        std::vector<uint8_t> rgb(static_cast<size_t>(W * H * 3));
        for (size_t i = 0; i < rgb.size(); i += 3)
            rgb[i] = 28, rgb[i + 1] = 44, rgb[i + 2] = 76;
        // Copies a glyph into the sheet. Background pixels are skipped so the blue shows through.
        // Only the right and bottom edges are clipped, so x0 and y0 must not be negative.
        auto blit = [&](const RasterGlyph& g, int x0, int y0) {
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    uint8_t p = g.pix[static_cast<size_t>(y * g.width + x)];
                    int px = x0 + x, py = y0 + y;
                    if (p == kPixBack || px >= W || py >= H) continue;
                    uint8_t* d = &rgb[static_cast<size_t>((py * W + px) * 3)];
                    uint32_t c = p == kPixInk ? 0xFFFFFFu : kOutlineRGB;
                    d[0] = static_cast<uint8_t>(c >> 16), d[1] = static_cast<uint8_t>(c >> 8),
                    d[2] = static_cast<uint8_t>(c);
                }
        };
        for (size_t i = 0; i < font.glyphs.size(); ++i)
            blit(font.glyphs[i], static_cast<int>(i % 16) * cellW + 2, static_cast<int>(i / 16) * cellH + 2);
        int y = rows * cellH + 6;
        for (const char* s : samples) {
            int x = 4;
            for (unsigned char c : std::string(s)) {
                const RasterGlyph* g = font.Find(c);
                // A character without a glyph is drawn with the error glyph, so errorGlyph must be
                // a valid index into the glyphs.
                if (!g) g = &font.glyphs[static_cast<size_t>(font.errorGlyph)];
                blit(*g, x, y);
                x += g->width;
            }
            y += font.height + 4;
        }
        // Twice the size, for looking at the pixels.
        std::vector<uint8_t> big(static_cast<size_t>(W * H * 12));
        // Each source pixel fills a 2 by 2 block: target (5,3) takes source (2,1). That makes four
        // pixels of 3 bytes each, the 12 in the buffer size.
        for (int yy = 0; yy < H * 2; ++yy)
            for (int xx = 0; xx < W * 2; ++xx)
                std::memcpy(&big[static_cast<size_t>((yy * W * 2 + xx) * 3)],
                            &rgb[static_cast<size_t>(((yy / 2) * W + xx / 2) * 3)], 3);
        if (!WritePng(ctx.Preview("fonts/" + spec.name + ".png"), big.data(), W * 2, H * 2)) return false;
    }
    return true;
}

// Check reads the files that Generate writes, so it needs an earlier Generate for the same output
// directory.
DatagenRegistrar reg({"fonts", 10, Generate, Check, Preview, {"fonts"}});

} // namespace
} // namespace datagen
