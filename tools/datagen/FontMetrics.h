// Reads a generated font pair back through the game's readers (the settings with INIFILE and the
// font settings reader, the glyph container with FCF_LIBRARY, each glyph with the graphic object
// reader) and keeps what measuring text needs: the line height and each code's glyph width.
#pragma once

#include <string>

namespace datagen {

struct FontMetrics {
    std::string name;
    int height = 0;
    int width[256] = {};
    bool has[256] = {};
    int errorWidth = -1; // -1: no error glyph

    // As the game measures: glyph width + spacing per character; characters without a glyph use
    // the error glyph, or count nothing without one.
    int TextWidth(const std::string& cp1252, int spacing = 0) const;
};

// Loads data\font\<name>.bcf/.txt below outDir. False with the reason in *why.
bool LoadFontMetrics(const std::string& outDir, const std::string& name, FontMetrics* out, std::string* why);

// The program's font list, index 0..7.
extern const char* const kProgramFonts[8];

} // namespace datagen
