/*
 * Turns outline fonts into pixels through FreeType in two separate ways. RasterizeFont builds a
 * hard-edged bitmap font: it loads each character as a loose one-bit glyph, derives one common
 * baseline and height from all of them, places each glyph in a cell, then adds the error box and
 * the optional outline. TextRenderer keeps one face open and blends anti-aliased text into a
 * caller's coverage buffer. Font specs come from ParseFontList, which leaves the face as a bare
 * file name, while both renderers hand the name they get to FreeType as a path.
 */
#include "FontRaster.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "Text.h"

namespace datagen {

// Linear search; the pointer goes into glyphs, so it dies as soon as that vector grows.
const RasterGlyph* RasterFont::Find(int code) const {
    for (const auto& g : glyphs)
        if (g.code == code) return &g;
    return nullptr;
}

// Spacing is added after the last character too: widths 5 and 6 with spacing 1 give 13. If
// errorGlyph is not a valid index, a character without a glyph adds nothing.
int RasterFont::TextWidth(const std::string& text, int spacing) const {
    int w = 0;
    const RasterGlyph* err = errorGlyph >= 0 && errorGlyph < static_cast<int>(glyphs.size())
                                 ? &glyphs[static_cast<size_t>(errorGlyph)]
                                 : nullptr;
    // Must be unsigned: where char is signed, codes above 127 would turn negative and match no
    // glyph.
    for (unsigned char c : text) {
        const RasterGlyph* g = Find(c);
        if (!g) g = err;
        if (g) w += g->width + spacing;
    }
    return w;
}

// The listed directories are tried in order, so a file present in two of them resolves to the
// earlier one. Only then is the whole tree walked, where the first match wins.
std::string FindFontFile(const std::string& fileName) {
    static const char* dirs[] = {"/usr/share/fonts/truetype/dejavu",
                                 "/usr/share/fonts/opentype/linux-libertine",
                                 "/usr/share/fonts/opentype/ebgaramond",
                                 "/usr/share/fonts/opentype/cantarell",
                                 "/usr/share/fonts/truetype",
                                 "/usr/share/fonts/opentype",
                                 "/usr/share/fonts"};
    for (const char* d : dirs) {
        std::string p = std::string(d) + "/" + fileName;
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    // Anywhere below /usr/share/fonts.
    std::error_code ec;
    // The error_code forms of the constructor and increment are used so that an unreadable or
    // absent directory ends the search instead of throwing.
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().filename() == fileName) return it->path().string();
    }
    return "";
}

// Stops at the first bad line; the fonts accepted before it stay in *out, so the list counts only
// when the result is true.
bool ParseFontList(const std::string& text, std::vector<FontSpec>* out, std::string* why) {
    out->clear();
    for (const SourceLine& line : SourceLines(text)) {
        auto fail = [&](const std::string& why_) {
            if (why) *why = line.Fault(why_);
            return false;
        };
        const std::vector<std::string>& w = line.words;
        if (w.size() < 4 || w.size() > 6)
            return fail("expected: name face-file pixel-size outline [tracking] [embolden]");
        FontSpec f;
        f.name = w[0];
        if (f.name.empty() || f.name.size() > 40 ||
            f.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
            return fail("font names are [a-z0-9_]");
        f.faceFile = w[1];
        if (f.faceFile.find('/') != std::string::npos)
            return fail("the face is a file name, without directory");
        char* end = nullptr;
        long px = std::strtol(w[2].c_str(), &end, 10);
        // *end is nonzero when characters follow the number, so "14px" is refused rather than read
        // as 14.
        if (*end || px < 6 || px > 96) return fail("pixel size must be 6..96");
        f.pixelSize = static_cast<int>(px);
        // Writes *b only for an exact "yes" or "no"; anything else leaves the field alone and
        // makes the caller fail.
        auto yesNo = [&](const std::string& v, bool* b) {
            if (v == "yes")
                *b = true;
            else if (v == "no")
                *b = false;
            else
                return false;
            return true;
        };
        if (!yesNo(w[3], &f.outline)) return fail("outline must be yes or no");
        if (w.size() > 4) {
            long t = std::strtol(w[4].c_str(), &end, 10);
            if (*end || t < 0 || t > 8) return fail("tracking must be 0..8");
            f.tracking = static_cast<int>(t);
        }
        // The optional columns are positional: embolden can only be given when tracking is given
        // before it.
        if (w.size() > 5 && !yesNo(w[5], &f.embolden)) return fail("embolden must be yes or no");
        for (const auto& o : *out)
            if (o.name == f.name) return fail("font " + f.name + " listed twice");
        out->push_back(f);
    }
    return true;
}

namespace {

// Owns the FreeType instance. It has to outlive each Face opened from it, because FT_Done_FreeType
// also destroys the faces that are still open.
struct Library {
    FT_Library lib = nullptr;
    Library() {
        if (FT_Init_FreeType(&lib)) lib = nullptr;
    }
    ~Library() {
        if (lib) FT_Done_FreeType(lib);
    }
};

struct Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

// A glyph in a loose bitmap: ink bits relative to the pen position on the baseline.
struct Loose {
    int code = 0;
    int left = 0, top = 0, w = 0, h = 0; // bitmap placement (top = rows above the baseline)
    int advance = 0;
    std::vector<uint8_t> bits;
};

// False when the face has no glyph for cp (index 0 is the "missing" glyph) or when loading or
// rendering fails; the caller then simply leaves the character out of the font.
bool LoadMono(FT_Face face, unsigned cp, bool embolden, Loose* out) {
    FT_UInt gi = FT_Get_Char_Index(face, cp);
    if (gi == 0) return false;
    if (FT_Load_Glyph(face, gi, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO)) return false;
    // The outline must be thickened between loading and rendering, since afterwards the slot holds
    // a bitmap.
    if (embolden && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&face->glyph->outline, 48); // 0.75 px in 26.6
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO)) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out->left = face->glyph->bitmap_left;
    out->top = face->glyph->bitmap_top;
    out->w = static_cast<int>(bm.width);
    out->h = static_cast<int>(bm.rows);
    // Advances are in 1/64 pixel; adding 32 before the shift rounds to nearest, so 480 (7.5 px)
    // becomes 8. Emboldened glyphs get one more pixel to make room for the thicker strokes.
    out->advance = static_cast<int>((face->glyph->advance.x + 32) >> 6) + (embolden ? 1 : 0);
    out->bits.assign(static_cast<size_t>(out->w * out->h), 0);
    for (int y = 0; y < out->h; ++y) {
        // Rows are pitch bytes apart, which may be more than the width needs because of padding.
        const unsigned char* row = bm.buffer + y * bm.pitch;
        // Mono bitmaps hold eight pixels per byte, leftmost in the highest bit: x = 10 is read
        // from byte 1 with a shift of 5.
        for (int x = 0; x < out->w; ++x)
            out->bits[static_cast<size_t>(y * out->w + x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return true;
}

} // namespace

// Works in passes because the cell height depends on all glyphs: collect the loose glyphs, measure
// them, then place them. *out is filled only after the face has proved usable.
bool RasterizeFont(const FontSpec& spec, RasterFont* out, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = spec.name + ": " + w;
        return false;
    };
    // Declared before F so that it is destroyed after it; the face must be released while the
    // library still exists.
    Library L;
    if (!L.lib) return fail("FreeType cannot be initialised");
    Face F;
    if (FT_New_Face(L.lib, spec.faceFile.c_str(), 0, &F.face))
        return fail("cannot open the font file '" + spec.faceFile + "'");
    if (FT_Set_Pixel_Sizes(F.face, 0, static_cast<FT_UInt>(spec.pixelSize)))
        return fail("cannot set the pixel size");

    std::vector<Loose> loose;
    for (int code = 32; code < 256; ++code) {
        // Code 127 is kept free for the error glyph.
        if (code == 127) continue;
        unsigned cp = Cp1252ToUnicode(static_cast<unsigned char>(code));
        if (cp == 0 || cp == 0xA0 || cp == 0xAD)
            continue; // undefined codes; no-break space and soft hyphen are drawn as space / hyphen
        Loose g;
        g.code = code;
        if (LoadMono(F.face, cp, spec.embolden, &g)) loose.push_back(std::move(g));
    }
    // No-break space and soft hyphen as copies of space and hyphen.
    for (auto [code, from] : {std::pair<int, int>{0xA0, ' '}, {0xAD, '-'}}) {
        // The break below is required: push_back may move the vector's storage, which would
        // invalidate this loop's iterator and g.
        for (const auto& g : loose)
            if (g.code == from) {
                Loose c = g;
                c.code = code;
                loose.push_back(c);
                break;
            }
    }
    // The copies were appended at the end, behind the higher codes. Code order is needed again
    // below, where the place of the error glyph is searched.
    std::sort(loose.begin(), loose.end(), [](const Loose& a, const Loose& b) { return a.code < b.code; });
    // Letter A serves as a probe for a usable face; without it the whole font is refused.
    bool haveA = false;
    for (const auto& g : loose)
        haveA |= g.code == 'A';
    if (!haveA) return fail("the face has no Latin letters");

    // Vertical extent over the whole character set, so every glyph shares one baseline.
    int above = 0, below = 0;
    // A glyph with top 10 and 13 rows reaches 10 above and 3 below the baseline. If those are the
    // extremes, the baseline is row 10 and the height 13, or row 11 and height 15 with an outline.
    for (const auto& g : loose) {
        // Blank glyphs such as the space have no ink and must not affect the extent.
        if (g.w == 0 || g.h == 0) continue;
        above = std::max(above, g.top);
        below = std::max(below, g.h - g.top);
    }
    const int pad = spec.outline ? 1 : 0;
    out->name = spec.name;
    out->baseline = above + pad;
    out->height = above + below + 2 * pad;
    out->glyphs.clear();

    auto place = [&](const Loose& g) {
        RasterGlyph rg;
        rg.code = g.code;
        // The cell is the advance; ink that overhangs to the left or right widens it.
        int x0 = std::min(0, g.left);
        int x1 = std::max(g.advance, g.left + g.w);
        // Example: left -1, ink width 8, advance 6, tracking 1, outline on. x0 is -1 and x1 is 7,
        // so the cell is 8 + 1 + 2 = 11 wide. Ink fills columns 1 to 8, the outline can use 0 and
        // 9, and column 10 is the tracking.
        rg.width = x1 - x0 + spec.tracking + 2 * pad;
        rg.height = out->height;
        rg.pix.assign(static_cast<size_t>(rg.width * rg.height), kPixBack);
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
                if (g.bits[static_cast<size_t>(y * g.w + x)]) {
                    // Subtracting x0 moves ink that overhangs to the left back inside the cell;
                    // pad leaves the outline its margin.
                    int px = g.left - x0 + x + pad, py = out->baseline - g.top + y;
                    if (px >= 0 && px < rg.width && py >= 0 && py < rg.height)
                        rg.pix[static_cast<size_t>(py * rg.width + px)] = kPixInk;
                }
        return rg;
    };
    for (const auto& g : loose)
        out->glyphs.push_back(place(g));

    // Error glyph: a hollow box of the height of a capital, code 127.
    {
        // This points into out->glyphs and must not be used after the insert further down.
        const RasterGlyph* H = out->Find('H');
        // Starting at the baseline doubles as "no ink found yet": the break leaves only the inner
        // loop, and the outer condition then ends the search at the first inked row.
        int capTop = out->baseline;
        if (H)
            for (int y = 0; y < H->height && capTop == out->baseline; ++y)
                for (int x = 0; x < H->width; ++x)
                    if (H->pix[static_cast<size_t>(y * H->width + x)] == kPixInk) {
                        capTop = y;
                        break;
                    }
        RasterGlyph box;
        box.code = 127;
        // Half the pixel size, but at least 4 so that the box stays hollow. At size 14 without
        // outline or tracking bw is 7, the cell 9 wide and the box in columns 1 to 7.
        int bw = std::max(4, spec.pixelSize / 2);
        box.width = bw + 2 + spec.tracking + 2 * pad;
        box.height = out->height;
        box.pix.assign(static_cast<size_t>(box.width * box.height), kPixBack);
        int left = 1 + pad, right = left + bw - 1, top = capTop, bottom = out->baseline - 1;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (y == top || y == bottom || x == left || x == right)
                    box.pix[static_cast<size_t>(y * box.width + x)] = kPixInk;
        // Inserting before the first code above 127 keeps the list in code order; with no such
        // code the box goes to the end.
        auto pos = std::find_if(out->glyphs.begin(), out->glyphs.end(),
                                [](const RasterGlyph& g) { return g.code > 127; });
        // Taken before the insert, which invalidates pos; the index is exactly where the box will
        // land.
        out->errorGlyph = static_cast<int>(pos - out->glyphs.begin());
        out->glyphs.insert(pos, box);
    }

    // Runs last so that the error box gets an outline as well.
    if (spec.outline) {
        for (auto& g : out->glyphs) {
            std::vector<uint8_t> src = g.pix;
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    // Only background pixels can change, so the outline grows outwards and never
                    // eats into the strokes.
                    if (src[static_cast<size_t>(y * g.width + x)] != kPixBack) continue;
                    bool near = false;
                    // All eight neighbours count, diagonals included, which closes the outline at
                    // corners.
                    for (int dy = -1; dy <= 1 && !near; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            int nx = x + dx, ny = y + dy;
                            if (nx >= 0 && ny >= 0 && nx < g.width && ny < g.height &&
                                src[static_cast<size_t>(ny * g.width + nx)] == kPixInk) {
                                near = true;
                                break;
                            }
                        }
                    if (near) g.pix[static_cast<size_t>(y * g.width + x)] = kPixOutline;
                }
        }
    }
    return true;
}

// Member order matters: members are destroyed in reverse, so the face is released before its
// library.
struct TextRenderer::Impl {
    Library lib;
    Face face;
    int size = 0;
};

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete; unique_ptr cannot delete an incomplete type in the header.
TextRenderer::~TextRenderer() = default;

bool TextRenderer::Open(const std::string& faceFile, int pixelSize, std::string* why) {
    if (!impl_->lib.lib) {
        if (why) *why = "FreeType cannot be initialised";
        return false;
    }
    // The size is set only if the face opened, since || stops at the first error code. Either
    // failure gives the same message.
    if (FT_New_Face(impl_->lib.lib, faceFile.c_str(), 0, &impl_->face.face) ||
        FT_Set_Pixel_Sizes(impl_->face.face, 0, static_cast<FT_UInt>(pixelSize))) {
        if (why) *why = "cannot open the font file '" + faceFile + "'";
        return false;
    }
    impl_->size = pixelSize;
    return true;
}

// Font metrics are in 1/64 pixel, so 896 gives 14. The result is 0 as long as no face is open.
int TextRenderer::Ascender() const {
    return impl_->face.face ? static_cast<int>(impl_->face.face->size->metrics.ascender >> 6) : 0;
}

int TextRenderer::LineHeight() const {
    return impl_->face.face ? static_cast<int>(impl_->face.face->size->metrics.height >> 6) : 0;
}

// Sums the advances in 1/64 pixel and rounds once at the end, so rounding errors do not pile up
// over a long text. Characters without a glyph add nothing, just as Draw skips them without moving
// the pen.
int TextRenderer::Measure(const std::string& text) const {
    FT_Face f = impl_->face.face;
    if (!f) return 0;
    long pen = 0;
    for (unsigned char c : text) {
        FT_UInt gi = FT_Get_Char_Index(f, Cp1252ToUnicode(c));
        if (gi && !FT_Load_Glyph(f, gi, FT_LOAD_DEFAULT)) pen += f->glyph->advance.x;
    }
    return static_cast<int>((pen + 32) >> 6);
}

// cover holds w * h bytes, row after row without padding. Text may lie partly or wholly outside;
// it is clipped pixel by pixel.
void TextRenderer::Draw(const std::string& text, int x, int y, uint8_t* cover, int w, int h) const {
    FT_Face f = impl_->face.face;
    if (!f) return;
    long pen = static_cast<long>(x) << 6;
    for (unsigned char c : text) {
        FT_UInt gi = FT_Get_Char_Index(f, Cp1252ToUnicode(c));
        if (!gi || FT_Load_Glyph(f, gi, FT_LOAD_DEFAULT) || FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL))
            continue;
        const FT_Bitmap& bm = f->glyph->bitmap;
        int gx = static_cast<int>((pen + 32) >> 6) + f->glyph->bitmap_left;
        // bitmap_top counts rows upwards from the baseline while y grows downwards: baseline 20
        // and top 9 start the glyph at row 11.
        int gy = y - f->glyph->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned k = 0; k < bm.width; ++k) {
                int px = gx + static_cast<int>(k), py = gy + static_cast<int>(r);
                if (px < 0 || py < 0 || px >= w || py >= h) continue;
                uint8_t v = bm.buffer[r * static_cast<unsigned>(bm.pitch) + k];
                uint8_t& d =
                    cover[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)];
                // Keeping the larger value means overlapping glyphs neither overflow the byte nor
                // erase each other's soft edges.
                d = std::max(d, v);
            }
        pen += f->glyph->advance.x;
    }
}

} // namespace datagen
