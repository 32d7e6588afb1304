// corvtool gro png / bcf sheet / font sheet: picture previews. Pictures go through the graphics
// library exactly as the game loads them (into surfaces of a display format, 16 bits by default)
// and are written as PNG with libpng; pixels that are transparent on the surface (black, 0) are
// transparent in the PNG of a single picture.
#include "Command.h"
#include "Picture.h"

#include "Font/Font.h"
#include "Gfx/GfxSys.h"
#include "Grob/Grob.h"
#include "Res/Fcf.h"
#include "Res/FileLoad.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace corvtool {
namespace {

// Reads "--name VALUE" options out of args; the rest stays in order.
bool TakeOption(Args* args, const std::string& name, std::string* value) {
    // Only the first occurrence is taken. A repeated option stays in args, so the callers' check
    // for exactly two remaining arguments rejects it with a usage message.
    for (size_t i = 0; i < args->size(); ++i) {
        if ((*args)[i] != name) continue;
        // The name is the last argument and has no value after it: false, with args and *value
        // left as they were.
        if (i + 1 >= args->size()) return false;
        *value = (*args)[i + 1];
        // Name and value go together, so that only positional arguments remain: {"a.gro",
        // "--depth", "24", "b.png"} becomes {"a.gro", "b.png"}.
        args->erase(args->begin() + static_cast<long>(i), args->begin() + static_cast<long>(i) + 2);
        return true;
    }
    // An absent option counts as success too. *value then keeps what the caller put there, which
    // is how TakeDepth gets its default of 16.
    return true;
}

// On failure *rc holds the result of Usage, which the caller returns at once; on success *rc is
// not touched and *depth is 16, 24 or 32.
bool TakeDepth(Args* args, int* depth, const std::string& command, int* rc) {
    std::string text = "16";
    long long v = 0;
    // The tests run left to right, so v is compared only after text has parsed as a number.
    if (!TakeOption(args, "--depth", &text) || !ParseInt(text, &v) || (v != 16 && v != 24 && v != 32)) {
        *rc = Usage(command, "--depth takes 16, 24 or 32");
        return false;
    }
    *depth = static_cast<int>(v);
    return true;
}

int GroPng(const Args& in) {
    Args a = in;
    int depth = 16, rc = 0;
    if (!TakeDepth(&a, &depth, "gro png", &rc)) return rc;
    if (a.size() != 2) return Usage("gro png", "expects FILE OUT.png");
    Display d;
    if (!d.Start(depth)) return Fail(a[0], "no display for the surfaces");
    // s is declared after d and is therefore destroyed before it, so the surface never outlives
    // the display whose graphics system created it.
    std::unique_ptr<OSGFX> s(d.gfx.CreateOSGFX());
    if (!s || OSGFX_LoadGRO(s.get(), a[0].c_str(), 0) != 0)
        return Fail(a[0], "cannot read the graphic object");
    // The file is read a second time as a raw object because the surface already has the display's
    // depth; bytesPerPixel in the output is the one stored in the file.
    GROB g;
    g.Load(a[0].c_str());
    Rgba img;
    img.Init(s->width, s->height, 0);
    d.Put(s.get(), &img, 0, 0, true);
    if (!WritePng(a[1], img)) return Fail(a[1], "cannot write the PNG file");
    int transparent = 0;
    // Pixels are four bytes with alpha last, so the alphas sit at 3, 7, 11 and so on. An alpha of
    // 0 marks a pixel that was transparent on the surface.
    for (size_t i = 3; i < img.px.size(); i += 4)
        transparent += img.px[i] == 0;
    Json j;
    j.BeginObject()
        .Field("file", a[1])
        .Field("width", s->width)
        .Field("height", s->height)
        .Field("bytesPerPixel", g.View().bytesPerPixel)
        .Field("x", s->offsetX)
        .Field("y", s->offsetY);
    j.Key("anchor").BeginArray().Int(s->anchorX).Int(s->anchorY).EndArray();
    j.Field("transparentPixels", transparent).Field("depth", depth).EndObject();
    return Emit(j);
}

// Works in two passes: the first turns the entries into surfaces and finds the largest width and
// height, the second draws them into a grid of equal cells. The sheet's size is known only after
// the first pass, so all surfaces are held in memory until then.
int BcfSheet(const Args& in) {
    Args a = in;
    int depth = 16, rc = 0;
    if (!TakeDepth(&a, &depth, "bcf sheet", &rc)) return rc;
    std::string colsText;
    if (!TakeOption(&a, "--cols", &colsText)) return Usage("bcf sheet", "--cols needs a number");
    if (a.size() != 2) return Usage("bcf sheet", "expects FILE OUT.png");
    FCF_LIBRARY raw;
    if (raw.Load(a[0].c_str(), FCF_BLOCKMEM) != 0) return Fail(a[0], "cannot read the BCF container");
    Display d;
    if (!d.Start(depth)) return Fail(a[0], "no display for the surfaces");

    struct Cell {
        int index;
        std::unique_ptr<OSGFX> surface;
    };
    std::vector<Cell> cells;
    std::vector<int> skipped;
    // These are lower bounds for the cell size; each picture can only raise them.
    int cellW = 8, cellH = 1;
    for (int32_t i = 0; i < raw.EntryCount(); ++i) {
        const uint32_t size = static_cast<uint32_t>(raw.GetEntrySize(i));
        GRO_VIEW v;
        OSGFX* s = nullptr;
        // Entries that are no graphic objects (sprite definitions, sounds) are skipped quietly.
        if (GRO_PeekHeader(raw.GetItem(i), size, &v) == 0) {
            s = GROB_MakeSurface(raw.GetItem(i), size, 0, "entry");
        }
        // This catches both an entry whose header is not that of a graphic object and one whose
        // header passes but whose surface cannot be made.
        if (!s) {
            skipped.push_back(i);
            continue;
        }
        cellW = std::max<int>(cellW, s->width);
        cellH = std::max<int>(cellH, s->height);
        // The cell takes ownership of the surface. It also keeps the container index, because
        // skipped entries make the position in cells differ from it.
        cells.push_back(Cell{i, std::unique_ptr<OSGFX>(s)});
    }
    // Entries that fail are a normal outcome here and are reported by index, so whatever was
    // logged while trying them is dropped.
    LoggedReasons().clear();
    if (cells.empty()) return Fail(a[0], "holds no picture entries");
    // The default is a nearly square grid: 10 pictures give a root of 3.16 and so 4 columns.
    long long cols = static_cast<long long>(std::ceil(std::sqrt(static_cast<double>(cells.size()))));
    if (!colsText.empty() && (!ParseInt(colsText, &cols) || cols < 1))
        return Usage("bcf sheet", "--cols takes a number of at least 1");
    // More columns than pictures would only add empty space: --cols 50 with 10 pictures gives one
    // row of 10.
    cols = std::min<long long>(cols, static_cast<long long>(cells.size()));
    const int pad = 4, label = 10;
    // Indices were collected in ascending order, so the last one has the most digits. At 8 pixels
    // a digit, index 120 needs 24 pixels, and cells of narrower pictures are widened to that.
    const int labelW = 8 * static_cast<int>(std::to_string(cells.back().index).size());
    cellW = std::max(cellW, labelW);
    // Division rounded up, so that a partly filled last row counts: 10 pictures in 4 columns give
    // 13 / 4 = 3 rows.
    const long long rows = (static_cast<long long>(cells.size()) + cols - 1) / cols;
    // With 60 x 40 cells, 4 columns and 3 rows the sheet is 4 * 64 + 4 = 260 wide and 3 * 54 + 4 =
    // 166 high.
    const long long sheetW = cols * (cellW + pad) + pad, sheetH = rows * (cellH + label + pad) + pad;
    // The limit of 200 million pixels is tested in 64 bits, before the sizes are narrowed to int
    // and the image is set up.
    if (sheetW * sheetH > 200LL * 1000 * 1000) return Fail(a[1], "the sheet would be too large; try --cols");
    Rgba img;
    img.Init(static_cast<int>(sheetW), static_cast<int>(sheetH), 0x202020FF);
    for (size_t k = 0; k < cells.size(); ++k) {
        // Cells fill row by row. In the same example k = 5 is column 1, row 1, at cx = 68 and cy =
        // 58.
        const int cx = pad + static_cast<int>(k % cols) * (cellW + pad);
        const int cy = pad + static_cast<int>(k / cols) * (cellH + label + pad);
        // A checkerboard behind each picture shows its transparent pixels.
        OSGFX* s = cells[k].surface.get();
        // The checkerboard must be drawn before Put, or it would cover the picture. It spans the
        // picture's own size, not the whole cell, so the picture's edges can be seen.
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) {
                uint8_t* p = img.At(cx + x, cy + label + y);
                const uint8_t c = ((x / 4 + y / 4) & 1) ? 0x99 : 0x66;
                p[0] = p[1] = p[2] = c;
            }
        d.Label(std::to_string(cells[k].index), &img, cx, cy);
        d.Put(s, &img, cx, cy + label, false);
    }
    if (!WritePng(a[1], img)) return Fail(a[1], "cannot write the PNG file");
    Json j;
    j.BeginObject().Field("file", a[1]).Field("pictures", static_cast<int64_t>(cells.size()));
    j.Key("skipped").BeginArray();
    for (int i : skipped)
        j.Int(i);
    j.EndArray().Field("columns", cols).Field("width", sheetW).Field("height", sheetH).EndObject();
    return Emit(j);
}

int FontSheet(const Args& in) {
    Args a = in;
    int depth = 16, rc = 0;
    if (!TakeDepth(&a, &depth, "font sheet", &rc)) return rc;
    if (a.size() != 2) return Usage("font sheet", "expects FONTNAME OUT.png");
    // FONTNAME: a path without extension, or the name of a font in data\font.
    std::string base = a[0];
    // A path that exists wins over a font of the same name in the data directory.
    if (!FILE_Exists((base + ".bcf").c_str())) base = "data\\font\\" + a[0];
    const std::string bcf = base + ".bcf", txt = base + ".txt";
    Display d;
    if (!d.Start(depth)) return Fail(a[0], "no display for the surfaces");
    QUIFONT_BASE font;
    if (!font.ok || font.Load(bcf.c_str(), txt.c_str()) != 0) return Fail(bcf, "cannot load the font");

    std::vector<int> codes;
    int glyphW = 1;
    // Code 0 is left out because it ends the C strings that the glyphs are drawn from. Codes
    // without a glyph get no cell, so the grid has no gaps.
    for (int c = 1; c < FONT_CODES; ++c) {
        if (!font.font_color[c]) continue;
        codes.push_back(c);
        glyphW = std::max<int>(glyphW, font.font_color[c]->surface->width);
    }
    const int cols = 16, pad = 4, label = 10;
    // At least 16 pixels even for a narrow font, since a two-digit code stands above each glyph.
    const int cellW = std::max(glyphW, 16) + pad;
    const int cellH = font.Height() + label + pad;
    const int rows = (static_cast<int>(codes.size()) + cols - 1) / cols;
    const char* samples[] = {"The quick brown fox jumps over the lazy dog.", "0123456789 !?.,:;()+-*/=\"'",
                             "\xC4\xD6\xDC \xE4\xF6\xFC \xDF \xE9\xE8\xEA \xE7"};
    int sampleW = 0;
    for (const char* s : samples)
        sampleW = std::max<int>(sampleW, font.TextWidth(s, 1));
    // The wider of the glyph grid and the longest sample line decides. The cap of 16000 keeps the
    // size within the int16_t that Create takes.
    const int width = std::min(16000, std::max(cols * cellW, sampleW) + 2 * pad);
    const int height = std::min(16000, pad + rows * cellH + 3 * (font.Height() + pad) + pad);
    std::unique_ptr<OSGFX> sheet(d.gfx.CreateOSGFX());
    if (!sheet || sheet->Create(0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height), 0) != 0)
        return Fail(a[1], "cannot make the sheet surface");
    const uint32_t back = d.gfx.ColorRGB(24, 32, 72);
    sheet->DirectFill(back);
    const uint32_t white = d.gfx.ColorRGB(255, 255, 255);
    for (size_t k = 0; k < codes.size(); ++k) {
        const int x = pad + static_cast<int>(k % cols) * cellW;
        const int y = pad + static_cast<int>(k / cols) * cellH;
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", codes[k]);
        sheet->TextOut(static_cast<int16_t>(x), static_cast<int16_t>(y), hex, 0x0080C0FF, 0, 0x01);
        // DrawText takes a string, so each glyph is drawn as a text of one character.
        const char text[2] = {static_cast<char>(codes[k]), 0};
        font.DrawText(sheet.get(), static_cast<int16_t>(x), static_cast<int16_t>(y + label), white, 0, text,
                      0);
    }
    int y = pad + rows * cellH;
    // fg, bg and samples are read with the same index and must stay in step: the third line is
    // dark text on a light background.
    const uint32_t fg[] = {white, d.gfx.ColorRGB(255, 220, 64), d.gfx.ColorRGB(40, 40, 40)};
    const uint32_t bg[] = {0, 0, d.gfx.ColorRGB(230, 230, 210)};
    for (int i = 0; i < 3; ++i) {
        font.DrawText(sheet.get(), pad, static_cast<int16_t>(y), fg[i], bg[i], samples[i], 1);
        // Three such steps use up the 3 * (Height + pad) reserved in the sheet's height.
        y += font.Height() + pad;
    }
    Rgba img;
    img.Init(width, height, 0x000000FF);
    d.Put(sheet.get(), &img, 0, 0, false);
    if (!WritePng(a[1], img)) return Fail(a[1], "cannot write the PNG file");
    Json j;
    j.BeginObject()
        .Field("file", a[1])
        .Field("font", bcf)
        .Field("height", font.Height())
        .Field("glyphs", static_cast<int64_t>(codes.size()))
        .Field("errorGlyphWidth", font.errorGlyph ? font.errorGlyph->width : 0)
        .Field("sampleWidth", font.TextWidth(samples[0], 1))
        .EndObject();
    return Emit(j);
}

const Registrar
    groPng({"gro png", "FILE OUT.png [--depth 16|24|32]",
            "one graphic object as PNG, converted as the game does (display depth 16 by default);\n"
            "transparent where the surface is transparent (black)",
            GroPng});
const Registrar bcfSheet({"bcf sheet", "FILE OUT.png [--cols N] [--depth 16|24|32]",
                          "every picture entry of a container on one contact sheet, labelled with its index\n"
                          "(entries that are no pictures are listed as skipped)",
                          BcfSheet});
const Registrar
    fontSheet({"font sheet", "FONTNAME OUT.png [--depth 16|24|32]",
               "the glyphs of a font (FONTNAME: a path without extension or a name in data\\font),\n"
               "each labelled with its code in hex, and sample lines in three colourings",
               FontSheet});

} // namespace
} // namespace corvtool
