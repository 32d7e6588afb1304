/*
 * Turns a font's settings text into checked numbers and character codes, and builds the container
 * and settings pair from glyphs held in memory. Reader and writer both take their keys from
 * FONT_GlyphKey, so glyph i has the same key on both sides. The reader cuts a glyph count that is
 * too large and marks bad codes, while the writer refuses such input: glyphs are checked as they
 * are added, the totals in Build, and Save opens no file unless Build succeeded.
 */
#include "Font/Format/FontFile.h"

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Res/BcfWriter.h"

#include <cstdio>
#include <utility>

namespace {
const char* NameOf(const char* name) {
    return name ? name : "<memory>";
}

// A missing section or key relies on FONT_ParseNumber turning a null text into 0.
int32_t ReadNumber(const INIFILE* table, const char* section, const char* key) {
    return FONT_ParseNumber(INIFILE_Get(table, section, key));
}
} // namespace

void FONT_GlyphKey(int32_t glyph, char* key, size_t capacity) {
    std::snprintf(key, capacity, "obj_%03d", glyph);
}

int32_t FONT_ParseNumber(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    int64_t v = 0;
    while (*text >= '0' && *text <= '9') {
        // The bound keeps the 64-bit value from overflowing however many digits follow: the
        // largest v still multiplied is 2147483648, giving at most 21474836489, which the limits
        // below cut to 2147483647. Further digits are consumed without being added.
        if (v <= 0x80000000LL) v = v * 10 + (*text - '0');
        ++text;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<int32_t>(v);
}

int16_t FONT_ReadSettings(const INIFILE* table, int32_t glyphLimit, FONT_SETTINGS* s, const char* name) {
    if (!s) return -1;
    // Frees the codes of an earlier call, so s must be default-initialised or already filled; a
    // stray codes pointer would be freed here.
    FONT_FreeSettings(s);
    s->charCount = ReadNumber(table, "font_header", "char_count");
    s->fontHeight = ReadNumber(table, "font_header", "font_height");
    s->errorChar = ReadNumber(table, "font_header", "error_char");
    if (s->fontHeight < 0 || s->fontHeight > 32767) {
        LogError("QUIFONT_BASE: '%s': font_height %d outside 0 .. 32767.", NameOf(name), s->fontHeight);
        return -1;
    }
    // charCount keeps the number as read and only n is cut: with char_count 300 and 256 entries, n
    // becomes 256; a negative count gives 0 and codes stays null.
    int32_t n = s->charCount < 0 ? 0 : s->charCount;
    if (glyphLimit < 0) glyphLimit = 0;
    if (glyphLimit > FONT_MAX_GLYPHS) glyphLimit = FONT_MAX_GLYPHS;
    if (n > glyphLimit) {
        LogError("QUIFONT_BASE: '%s': char_count %d, but only %d glyphs exist.", NameOf(name), s->charCount,
                 glyphLimit);
        n = glyphLimit;
    }
    if (n > 0) {
        s->codes = static_cast<int16_t*>(CORV_GETMEM(static_cast<uint32_t>(n) * sizeof(int16_t)));
        if (!s->codes) {
            LogError("QUIFONT_BASE: '%s': no memory for the character table.", NameOf(name));
            return -1;
        }
    }
    // Set only after the allocation succeeded, so every return of -1 past the null check leaves
    // glyphs 0 and codes null.
    s->glyphs = n;
    char key[16];
    for (int32_t i = 0; i < n; ++i) {
        FONT_GlyphKey(i, key, sizeof key);
        // A missing key yields code 0, which passes the range check like any other code.
        const int32_t code = ReadNumber(table, "character_table", key);
        if (code < 0 || code >= FONT_CODES) {
            LogError("QUIFONT_BASE: '%s': %s = %d is no character code.", NameOf(name), key, code);
            // The slot is kept rather than skipped, because index i must go on matching entry i of
            // the container.
            s->codes[i] = -1;
        } else {
            s->codes[i] = static_cast<int16_t>(code);
        }
    }
    return 0;
}

void FONT_FreeSettings(FONT_SETTINGS* s) {
    if (!s) return;
    if (s->codes) CORV_FREEMEM(s->codes);
    *s = FONT_SETTINGS{};
}

// ---- writer -----------------------------------------------------------------------------------

bool FONT_WRITER::AddGlyph(int32_t code, const GRO_PICTURE& picture) {
    std::vector<uint8_t> object;
    if (!GRO_Build(picture, &object)) {
        LogError("FONT_WRITER::AddGlyph: glyph %d (code %d) cannot be written.", Count(), code);
        return false;
    }
    return AddGlyphObject(code, std::move(object));
}

bool FONT_WRITER::AddGlyphObject(int32_t code, std::vector<uint8_t> object) {
    if (code < 0 || code >= FONT_CODES) {
        LogError("FONT_WRITER::AddGlyph: %d is no character code.", code);
        return false;
    }
    GRO_VIEW view;
    // The parse serves only as a check; the view is not used afterwards, and the bytes are moved
    // into the list once they passed.
    if (GRO_Parse(object.data(), static_cast<uint32_t>(object.size()), &view, "FONT_WRITER glyph") != 0)
        return false;
    glyphs_.push_back(Glyph{code, std::move(object)});
    return true;
}

bool FONT_WRITER::Build(std::vector<uint8_t>* bcf, std::string* settings) const {
    if (glyphs_.empty() || Count() > FONT_MAX_GLYPHS) {
        LogError("FONT_WRITER::Build: %d glyphs (1 .. %d).", Count(), FONT_MAX_GLYPHS);
        return false;
    }
    // height_ starts at 0, so Build fails until SetHeight has been called, whereas the initial
    // error glyph 0 is valid as soon as one glyph exists.
    if (height_ < 1 || height_ > 32767) {
        LogError("FONT_WRITER::Build: font height %d outside 1 .. 32767.", height_);
        return false;
    }
    if (errorGlyph_ < 0 || errorGlyph_ >= Count()) {
        LogError("FONT_WRITER::Build: error glyph %d is not one of the %d glyphs.", errorGlyph_, Count());
        return false;
    }
    BCF_WRITER container;
    INIFILE_WRITER text;
    bool ok = text.AddSection("font_header") && text.Add("char_count", std::to_string(Count())) &&
              text.Add("font_height", std::to_string(height_)) &&
              text.Add("error_char", std::to_string(errorGlyph_)) && text.AddSection("character_table");
    char key[16];
    char entryName[24];
    for (int32_t i = 0; ok && i < Count(); ++i) {
        FONT_GlyphKey(i, key, sizeof key);
        // The key carries the glyph number and the entry name the code: glyph 0 for code 65 gives
        // the line obj_000 with value 65 and the entry chr_065.
        std::snprintf(entryName, sizeof entryName, "chr_%03d", glyphs_[i].code);
        BCF_WRITER_ENTRY e;
        e.name = entryName;
        e.attr1 = glyphs_[i].code;
        e.data = glyphs_[i].object;
        ok = text.Add(key, std::to_string(glyphs_[i].code)) && container.Add(std::move(e));
    }
    if (!ok || !container.Build(bcf)) {
        LogError("FONT_WRITER::Build: cannot build the font files.");
        return false;
    }
    *settings = text.Text();
    return true;
}

bool FONT_WRITER::Save(const char* bcfPath, const char* txtPath) const {
    std::vector<uint8_t> bcf;
    std::string txt;
    if (!bcfPath || !txtPath || !Build(&bcf, &txt)) return false;
    auto write = [](const char* path, const void* data, size_t size) {
        const int16_t f = OpenFile(path, BL_OPEN_NEW);
        if (f < 0) return false;
        const bool ok = WriteFile(f, data, static_cast<uint32_t>(size)) == 0;
        // CloseFile stands first so that the file is closed even when writing failed.
        return CloseFile(f) == 0 && ok;
    };
    if (!write(bcfPath, bcf.data(), bcf.size()) || !write(txtPath, txt.data(), txt.size())) {
        LogError("FONT_WRITER::Save: cannot write '%s' / '%s'.", bcfPath, txtPath);
        return false;
    }
    return true;
}
