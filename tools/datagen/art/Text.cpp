/*
 * Turns a line of UTF-8 text into a coverage mask with FreeType and blends such masks onto images.
 * The text is decoded to code points and walked twice with the same pen movement: once to measure
 * the width, once to render the glyphs into a mask of that size. DrawText builds on this and mixes
 * the colour into the picture by coverage. Rendering holds a global lock and opens the library and
 * the face anew for each call, so no FreeType state outlives it.
 */
#include "Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace art {

namespace {

std::string FontPath(const std::string& face) {
    const std::string dir = "/usr/share/fonts/truetype/dejavu/";
    if (face == "sans-bold") return dir + "DejaVuSans-Bold.ttf";
    if (face == "serif-bold") return dir + "DejaVuSerif-Bold.ttf";
    if (face == "serif-bold-italic") return dir + "DejaVuSerif-BoldItalic.ttf";
    if (face == "serif-condensed-bold") return dir + "DejaVuSerifCondensed-Bold.ttf";
    if (face == "mono") return dir + "DejaVuSansMono.ttf";
    // Serves "sans" and also any name not listed above, so a misspelt face gives the plain font
    // and no error.
    return dir + "DejaVuSans.ttf";
}

std::mutex gFtLock; // FreeType faces are not shared across threads; one at a time is plenty

// The code points of UTF-8 text (a stray byte stands for itself).
std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // The lead byte keeps only its payload bits and each following byte adds six. For C3 A9
        // that is 3, then 3 * 64 + 41 = 233, the code point of é.
        uint32_t cp = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : extra == 1 ? c & 0x1Fu : c;
        // A sequence cut off by the end of the text falls back to its lead byte alone, which keeps
        // the loop below inside the string.
        if (i + size_t(extra) >= text.size()) extra = 0, cp = c;
        for (int k = 1; k <= extra; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3Fu);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

} // namespace

bool RenderTextMask(const std::string& text, const std::string& face, int px, TextMask& out) {
    std::lock_guard<std::mutex> lock(gFtLock);
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face f;
    if (FT_New_Face(lib, FontPath(face).c_str(), 0, &f)) {
        std::fprintf(stderr, "art: font %s not found\n", FontPath(face).c_str());
        FT_Done_FreeType(lib);
        return false;
    }
    FT_Set_Pixel_Sizes(f, 0, FT_UInt(px));
    // FreeType metrics are in 1/64 pixel. The descender is negative and the shift rounds down, so
    // -241 becomes -4 and then a depth of 4 pixels.
    int asc = int(f->size->metrics.ascender >> 6), desc = int(-(f->size->metrics.descender >> 6));
    // First pass: width.
    int pen = 0, minX = 0, maxX = 0;
    FT_UInt prev = 0;
    for (uint32_t ch : CodePoints(text)) {
        FT_UInt gi = FT_Get_Char_Index(f, ch);
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(f, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += int(k.x >> 6);
        }
        // A glyph that does not load moves neither pen nor prev. The second pass must do the same,
        // or its positions would not fit the measured width.
        if (FT_Load_Glyph(f, gi, FT_LOAD_DEFAULT)) continue;
        minX = std::min(minX, pen + int(f->glyph->metrics.horiBearingX >> 6));
        maxX = std::max(maxX, pen + int((f->glyph->metrics.horiBearingX + f->glyph->metrics.width) >> 6) + 1);
        pen += int(f->glyph->advance.x >> 6);
        prev = gi;
    }
    // Trailing spaces have an advance but no ink; taking the pen into account keeps their width.
    maxX = std::max(maxX, pen);
    out.w = maxX - minX + 2, out.h = asc + desc + 2, out.baseline = asc + 1;
    out.a.assign(size_t(out.w) * out.h, 0.f);
    // Shifts the line so that its leftmost ink lands in column 1, inside the margin. With minX =
    // -2 the pen starts at 3 and the ink at 3 - 2 = 1.
    pen = -minX + 1;
    prev = 0;
    for (uint32_t ch : CodePoints(text)) {
        FT_UInt gi = FT_Get_Char_Index(f, ch);
        if (prev && gi) {
            FT_Vector k;
            FT_Get_Kerning(f, prev, gi, FT_KERNING_DEFAULT, &k);
            pen += int(k.x >> 6);
        }
        if (FT_Load_Glyph(f, gi, FT_LOAD_RENDER)) continue;
        FT_Bitmap& bm = f->glyph->bitmap;
        int ox = pen + f->glyph->bitmap_left, oy = out.baseline - f->glyph->bitmap_top;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                int tx = ox + int(x), ty = oy + int(y);
                if (tx < 0 || ty < 0 || tx >= out.w || ty >= out.h) continue;
                float v = bm.buffer[y * unsigned(bm.pitch) + x] / 255.f;
                float& d = out.a[size_t(ty) * out.w + tx];
                // Where neighbouring glyphs overlap the stronger coverage wins; a sum could exceed
                // 1.
                d = std::max(d, v);
            }
        pen += int(f->glyph->advance.x >> 6);
        prev = gi;
    }
    FT_Done_Face(f);
    FT_Done_FreeType(lib);
    return true;
}

void DrawText(Image& img, int x, int y, const std::string& text, int px, Vec3 color,
              const std::string& face) {
    TextMask m;
    if (!RenderTextMask(text, face, px, m)) return;
    for (int j = 0; j < m.h; ++j)
        for (int i = 0; i < m.w; ++i) {
            float a = m.a[size_t(j) * m.w + i];
            int tx = x + i, ty = y + j;
            // x and y name the mask's top left corner, not the baseline. Text that reaches over
            // the image's border is clipped.
            if (a <= 0 || tx < 0 || ty < 0 || tx >= img.w || ty >= img.h) continue;
            uint8_t* p = img.At(tx, ty);
            for (int c = 0; c < 3; ++c) {
                float cc = c == 0 ? color.x : c == 1 ? color.y : color.z;
                // White at coverage 0.5 over a value of 200 gives 100 + 127.5, rounded to 228.
                p[c] = uint8_t(std::clamp(std::lround(p[c] * (1 - a) + cc * 255 * a), 0l, 255l));
            }
        }
}

} // namespace art
