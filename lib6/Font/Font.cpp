/*
 * Loads bitmap fonts and draws text with them in a chosen foreground and background colour. A font
 * keeps the loaded glyphs untouched and, for each mapped character, a private copy that carries
 * the colours last asked for. Both load routes end in Build, which fills the two tables indexed by
 * character code; DrawText then recolours a copy only when its recorded colours differ from the
 * request. Text is measured from the original glyphs, whose sizes equal those of the copies. The
 * controller owns a fixed-capacity list of fonts and admits only those that loaded.
 */
#include "Font/Font.h"

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Gfx/GfxSys.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// Frees the settings table on every way out of a load, including after Build has returned.
struct IniHolder {
    INIFILE* table = nullptr;
    ~IniHolder() { INIFILE_Free(table); }
};

// Writes one pixel value of bpp bytes.
inline void PutPixel(uint8_t* p, int bpp, uint32_t v) {
    // Values of 2 and 4 bytes go through memcpy because p need not be aligned for them. Three-byte
    // pixels are stored low byte first: 0x112233 becomes 33 22 11.
    switch (bpp) {
    case 2: {
        const uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(p, &w, 2);
        break;
    }
    case 3:
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        break;
    default:
        std::memcpy(p, &v, 4);
        break;
    }
}

// Must mirror PutPixel's byte order, or the colour comparison in Recolour would fail.
inline uint32_t GetPixelValue(const uint8_t* p, int bpp) {
    switch (bpp) {
    case 2: {
        uint16_t w;
        std::memcpy(&w, p, 2);
        return w;
    }
    case 3:
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    default: {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    }
    }
}

} // namespace

// ---- QUIFONT_BASE -------------------------------------------------------------------------------

QUIFONT_BASE::QUIFONT_BASE()
    : ok(false), font_lib(nullptr), errorGlyph(nullptr), fontHeight(0), transparent(true), font_data(nullptr),
      font_color(nullptr) {
    font_data = static_cast<OSGFX**>(CORV_GETMEM(FONT_CODES * sizeof(OSGFX*)));
    if (!font_data) {
        LogError("QUIFONT_BASE: Cannot alloc font_data.");
        return;
    }
    font_color = static_cast<QUIFONT_COLOR**>(CORV_GETMEM(FONT_CODES * sizeof(QUIFONT_COLOR*)));
    if (!font_color) {
        LogError("QUIFONT_BASE: Cannot alloc font_color.");
        return;
    }
    std::memset(font_data, 0, FONT_CODES * sizeof(OSGFX*));
    std::memset(font_color, 0, FONT_CODES * sizeof(QUIFONT_COLOR*));
    ok = true;
}

QUIFONT_BASE::~QUIFONT_BASE() {
    Unload();
    if (font_data) CORV_FREEMEM(font_data);
    if (font_color) CORV_FREEMEM(font_color);
}

// The coloured copies and their records belong to the font and are freed one by one. The font_data
// entries and errorGlyph only borrow surfaces from font_lib, so they are cleared, not deleted. The
// two tables themselves stay allocated, which lets the object load again.
void QUIFONT_BASE::Unload() {
    if (font_color) {
        for (int32_t c = 0; c < FONT_CODES; ++c) {
            if (QUIFONT_COLOR* r = font_color[c]) {
                delete r->surface;
                CORV_FREEMEM(r);
                font_color[c] = nullptr;
            }
        }
    }
    if (font_data) std::memset(font_data, 0, FONT_CODES * sizeof(OSGFX*));
    delete font_lib;
    font_lib = nullptr;
    errorGlyph = nullptr;
    fontHeight = 0;
}

int16_t QUIFONT_BASE::Load(const char* bcfPath, const char* txtPath) {
    if (!ok) return -1;
    // The old font goes first, so a failed load leaves the object empty rather than with its
    // former glyphs.
    Unload();
    if (!gfxsys) {
        LogError("QUIFONT_BASE: no graphics system.");
        return -1;
    }
    font_lib = new (std::nothrow) FCFLIB_GFX(FCFLIB_GFX_TEXTURE);
    if (!font_lib) {
        LogError("QUIFONT_BASE: Cannot alloc font_lib.");
        return -1;
    }
    if (font_lib->Load(bcfPath, FCF_LOAD_OWNED) != 0) {
        LogError("QUIFONT_BASE: Cannot load font_lib '%s'.", bcfPath ? bcfPath : "");
        Unload();
        return -1;
    }
    IniHolder ini;
    // A null path takes the same failure route as a table that could not be loaded.
    ini.table = txtPath ? INIFILE_Load(txtPath) : nullptr;
    if (!ini.table) {
        LogError("QUIFONT_BASE: Cannot load font_res.");
        Unload();
        return -1;
    }
    return Build(ini.table, txtPath);
}

int16_t QUIFONT_BASE::LoadFromMemory(const void* bcf, int32_t bcfLength, const char* txt, int32_t txtLength,
                                     const char* name) {
    if (!ok) return -1;
    Unload();
    if (!gfxsys) {
        LogError("QUIFONT_BASE: no graphics system.");
        return -1;
    }
    font_lib = new (std::nothrow) FCFLIB_GFX(FCFLIB_GFX_TEXTURE);
    if (!font_lib) {
        LogError("QUIFONT_BASE: Cannot alloc font_lib.");
        return -1;
    }
    if (font_lib->LoadFromMemory(bcf, bcfLength, FCF_LOAD_OWNED) != 0) {
        LogError("QUIFONT_BASE: Cannot load font_lib '%s'.", name ? name : "<memory>");
        Unload();
        return -1;
    }
    IniHolder ini;
    ini.table = INIFILE_LoadFromMemory(txt, txtLength);
    if (!ini.table) {
        LogError("QUIFONT_BASE: Cannot load font_res.");
        Unload();
        return -1;
    }
    return Build(ini.table, name);
}

int16_t QUIFONT_BASE::Build(const INIFILE* settings, const char* name) {
    FONT_SETTINGS s;
    if (FONT_ReadSettings(settings, font_lib->Count(), &s, name) != 0) {
        Unload();
        return -1;
    }
    fontHeight = s.fontHeight;
    errorGlyph = font_lib->GetSurface(s.errorChar);
    // Each code starts on the error glyph, so TextWidth counts an unmapped character with the same
    // glyph that DrawText shows for it.
    for (int32_t c = 0; c < FONT_CODES; ++c)
        font_data[c] = errorGlyph;
    const uint32_t white = gfxsys->ColorRGB(255, 255, 255);
    const uint32_t black = gfxsys->ColorRGB(0, 0, 0);
    int16_t result = 0;
    for (int32_t i = 0; i < s.glyphs; ++i) {
        const int32_t code = s.codes[i];
        OSGFX* glyph = font_lib->GetSurface(i);
        // A negative code marks a glyph without a character. Skipping it leaves the table entries
        // as they were.
        if (code < 0 || !glyph) continue;
        font_data[code] = glyph;
        // A later glyph for the same code replaces the earlier one, copy included, so that the
        // copy always has the size and pixels of the glyph drawn.
        QUIFONT_COLOR* rec = font_color[code];
        if (!rec) {
            rec = static_cast<QUIFONT_COLOR*>(CORV_GETMEM(sizeof(QUIFONT_COLOR)));
            if (!rec) {
                LogError("QUIFONT_BASE: no memory for character %d.", code);
                result = -1;
                break;
            }
            // The null must be set before the delete below reads it. Entering the record in the
            // table before the copy is made lets Unload free it if the copy fails.
            rec->surface = nullptr;
            font_color[code] = rec;
        }
        delete rec->surface;
        rec->surface = gfxsys->CreateOSGFX();
        if (!rec->surface || rec->surface->CreateCopy(glyph, 0) != 0) {
            LogError("QUIFONT_BASE: cannot copy glyph %d of '%s'.", i, name ? name : "<memory>");
            result = -1;
            break;
        }
        // Records white on black as the copy's colours, which gives DrawText a defined state to
        // compare with.
        Recolour(code, white, black);
    }
    FONT_FreeSettings(&s);
    // A font is kept whole or not at all: one glyph that fails discards those already built.
    if (result != 0) Unload();
    return result;
}

// Starts again from the original glyph each time, because a recoloured copy no longer shows which
// pixels were black or white. After a draw in red on blue, for instance, neither marker colour is
// left in it.
void QUIFONT_BASE::Recolour(int32_t code, uint32_t foreground, uint32_t background) {
    QUIFONT_COLOR* rec = font_color[code];
    if (!rec || !rec->surface) return;
    OSGFX* glyph = font_data[code] ? font_data[code] : errorGlyph;
    OSGFX* s = rec->surface;
    rec->foreground = foreground;
    rec->background = background;
    ++recolourCount;
    if (!glyph) return;
    glyph->Copy(s, OSGFX_AT_ORIGIN);
    const int bpp = s->BytesPerPixel();
    // The colour values need at least two bytes per pixel; a surface with fewer keeps the glyph's
    // own pixels.
    if (bpp < 2) return;
    const uint32_t white = gfxsys->ColorRGB(255, 255, 255);
    uint8_t* px = s->LockPixels();
    if (!px) return;
    // One pass: pure black becomes the background, pure white the foreground, every other colour
    // stays (also one that equals a colour asked for).
    const int32_t pitch = s->GetPitch();
    for (int32_t row = 0; row < s->height; ++row) {
        // Rows are found through the pitch, since a row in memory may be longer than width times
        // bpp.
        uint8_t* p = px + static_cast<size_t>(row) * pitch;
        for (int32_t col = 0; col < s->width; ++col, p += bpp) {
            const uint32_t v = GetPixelValue(p, bpp);
            // Each pixel is judged once by its original value. For black on white, replacing black
            // first and white second over the whole glyph would turn everything black.
            if (v == 0) {
                PutPixel(p, bpp, background);
            } else if (v == white) {
                PutPixel(p, bpp, foreground);
            }
        }
    }
    s->UnlockPixels();
}

// Returns the horizontal advance in pixels, not the number of characters drawn. A missing target
// or text gives 0.
int16_t QUIFONT_BASE::DrawText(OSGFX* target, int16_t x, int16_t y, uint32_t foreground, uint32_t background,
                               const char* text, int16_t spacing) {
    if (!target || !text || !font_data) return 0;
    int32_t px = x;
    int32_t drawn = 0;
    // Read as unsigned, so characters from 128 up index the tables instead of going negative.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        OSGFX* g;
        if (QUIFONT_COLOR* rec = font_color[*c]) {
            if (rec->foreground != foreground || rec->background != background)
                Recolour(*c, foreground, background);
            g = rec->surface;
        } else {
            // A character without a copy gets the error glyph in its own colours; the requested
            // ones do not apply to it.
            g = errorGlyph;
        }
        if (!g) continue;
        // Drawing ends at the first glyph that would cross the right edge, and none is cut there.
        // With x 90, a target width of 100 and glyphs 6 wide without spacing, one is drawn: the
        // second would end at 102.
        if (px + g->width > target->width) break;
        g->x = static_cast<int16_t>(px);
        g->y = y;
        g->Copy(target, transparent ? OSGFX_KEYED : 0);
        // Spacing is added after the last glyph too: widths 5 and 7 with spacing 1 advance by 14.
        px += g->width + spacing;
        drawn += g->width + spacing;
    }
    return static_cast<int16_t>(drawn);
}

// Adds up as DrawText does but knows no target, so the two agree only when the whole text fits.
int16_t QUIFONT_BASE::TextWidth(const char* text, int16_t spacing) const {
    if (!text || !font_data) return 0;
    int32_t w = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        const OSGFX* g = font_data[*c];
        if (g) w += g->width + spacing;
    }
    return static_cast<int16_t>(w);
}

// ---- QUIFONTCTRL_BASE -----------------------------------------------------------------------------

QUIFONTCTRL_BASE::QUIFONTCTRL_BASE(int32_t cap) : ok(false), font_list(nullptr), capacity(0), count(0) {
    if (cap < 0) cap = 0;
    font_list = static_cast<QUIFONT_BASE**>(CORV_GETMEM(static_cast<uint32_t>(cap) * sizeof(QUIFONT_BASE*)));
    if (!font_list) {
        LogError("QUIFONTCTRL_BASE: Cannot alloc font_list.");
        return;
    }
    capacity = cap;
    ok = true;
}

QUIFONTCTRL_BASE::~QUIFONTCTRL_BASE() {
    for (int32_t i = 0; i < count; ++i)
        delete font_list[i];
    if (font_list) CORV_FREEMEM(font_list);
}

int16_t QUIFONTCTRL_BASE::AddFont(const char* bcfPath, const char* txtPath) {
    // The list is never enlarged, so a full controller refuses further fonts.
    if (!ok || count >= capacity) return -1;
    QUIFONT_BASE* f = new (std::nothrow) QUIFONT_BASE;
    if (!f) return -1;
    if (!f->ok || f->Load(bcfPath, txtPath) != 0) {
        delete f;
        return -1;
    }
    font_list[count++] = f;
    return 0;
}

int16_t QUIFONTCTRL_BASE::LoadFonts(FILECTRL* files, const int16_t* table) {
    if (!table || !files) return -1;
    LogInfo("FONT MANAGER: loading %d fonts.", table[0]);
    // The table starts with the number of fonts, followed by a pair of file ids for each. For i =
    // 1 the glyph file is table[3] and the settings file table[4].
    for (int32_t i = 0; i < table[0]; ++i) {
        const char* bcf = files->FileNameById(table[1 + 2 * i]);
        // Copied before the second name lookup, so the path does not depend on the first returned
        // pointer staying valid.
        const std::string bcfPath = bcf ? bcf : "";
        const char* txt = files->FileNameById(table[2 + 2 * i]);
        if (!bcf || !txt) continue;
        // A font that fails to load is left out and the loop goes on. GetFont's index therefore
        // counts loaded fonts, not table pairs: if the first pair fails, the second becomes index
        // 0.
        AddFont(bcfPath.c_str(), txt);
    }
    return 0;
}

// The controller keeps ownership, so the returned font lives only as long as the controller does.
QUIFONT_BASE* QUIFONTCTRL_BASE::GetFont(int32_t index) const {
    return index >= 0 && index < count ? font_list[index] : nullptr;
}
