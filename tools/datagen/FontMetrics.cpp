/*
 * Measures text from a generated font without drawing it. LoadFontMetrics reads the glyph
 * container and its settings, checks that the two agree, and fills a table of widths by character
 * code, which TextWidth then sums. A failure can leave the table partly filled, so it counts only
 * after a true result.
 */
#include "FontMetrics.h"

#include "Files.h"
#include "Font/Format/FontFile.h"
#include "Grob/Format/GroFile.h"
#include "Res/Fcf.h"
#include "Res/IniFile.h"

namespace datagen {

const char* const kProgramFonts[8] = {"std12",  "std16",    "console", "mael12",
                                      "mael14", "mael14_w", "mael18",  "mael18_w"};

int FontMetrics::TextWidth(const std::string& text, int spacing) const {
    int w = 0;
    // The unsigned type keeps codes from 128 up as valid indices. Spacing is added after the last
    // character too: widths 7 and 5 with spacing 1 give 14.
    for (unsigned char c : text) {
        if (has[c])
            w += width[c] + spacing;
        else if (errorWidth >= 0)
            w += errorWidth + spacing;
    }
    return w;
}

bool LoadFontMetrics(const std::string& outDir, const std::string& name, FontMetrics* out, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = name + ": " + w;
        return false;
    };
    std::string bcf = JoinPath(outDir, "data/font/" + name + ".bcf");
    std::string txt = JoinPath(outDir, "data/font/" + name + ".txt");
    FCF_LIBRARY lib;
    if (lib.Load(bcf.c_str(), FCF_LOAD_OWNED) != 0) return fail("the glyph container does not load");
    INIFILE* ini = INIFILE_Load(txt.c_str());
    if (!ini) return fail("the settings file does not load");
    FONT_SETTINGS settings;
    int16_t rc = FONT_ReadSettings(ini, lib.EntryCount(), &settings, txt.c_str());
    INIFILE_Free(ini);
    if (rc != 0) return fail("the settings are not readable");
    bool ok = true;
    std::string reason;
    *out = FontMetrics();
    out->name = name;
    out->height = settings.fontHeight;
    // A mismatch is noted instead of returned, so the loop is skipped but the settings are still
    // freed below.
    if (settings.charCount != lib.EntryCount()) {
        ok = false;
        reason = "char_count " + std::to_string(settings.charCount) + " but " +
                 std::to_string(lib.EntryCount()) + " glyphs";
    }
    for (int32_t i = 0; ok && i < settings.glyphs; ++i) {
        GRO_VIEW view;
        const void* data = lib.GetItem(i);
        int32_t size = lib.GetEntrySize(i);
        if (!data || size <= 0 || GRO_Parse(data, static_cast<uint32_t>(size), &view, bcf.c_str()) != 0) {
            ok = false;
            reason = "glyph " + std::to_string(i) + " is not a graphic object";
            break;
        }
        int code = settings.codes[i];
        // The code is used as an index into tables of 256 entries, so it has to be checked first.
        if (code < 0 || code > 255) {
            ok = false;
            reason = "glyph " + std::to_string(i) + " has no character code";
            break;
        }
        out->width[code] = view.width;
        out->has[code] = true;
        if (i == settings.errorChar) out->errorWidth = view.width;
    }
    // Every outcome after the settings were read passes here, which is why the loop breaks instead
    // of returning.
    FONT_FreeSettings(&settings);
    if (!ok) return fail(reason);
    return true;
}

} // namespace datagen
