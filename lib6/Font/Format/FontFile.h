// Font files: a font is a pair of a BCF container whose entry i is glyph i as a graphic object
// (Grob/Format/GroFile.h; drawn white on black) and a sectioned settings file (.txt):
//
//   [font_header]
//   char_count = N         glyphs 0 .. N-1 are entries 0 .. N-1 of the container
//   font_height = H        line height in pixels
//   error_char = E         glyph drawn for character codes that have none
//   [character_table]
//   obj_000 = 65           character code (0 .. 255) that glyph 0 draws; obj_001 for glyph 1 …
//
// Missing keys read as 0. This module holds the reader of the settings (without surfaces) and
// the writer of both files; the font object that draws with them is Font/Font.h.
#pragma once

#include "Grob/Format/GroFile.h"
#include "Res/IniFile.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t FONT_CODES = 256;
// Glyph numbers read from a settings file at most; the character table has 256 codes, so more
// glyphs than this can only be duplicates.
constexpr int32_t FONT_MAX_GLYPHS = 4096;

// "obj_" followed by the glyph number with at least three digits.
void FONT_GlyphKey(int32_t glyph, char* key, size_t capacity);
// A decimal number as the settings hold it: leading blanks, an optional sign, digits; anything
// else ends it. Values beyond 32 bits are cut to the nearest 32-bit number; no digits give 0.
int32_t FONT_ParseNumber(const char* text);

struct FONT_SETTINGS {
    int32_t charCount = 0;    // "char_count" as read
    int32_t fontHeight = 0;   // "font_height"
    int32_t errorChar = 0;    // "error_char"
    int32_t glyphs = 0;       // glyph numbers described in codes: charCount cut to 0 … glyphLimit
    int16_t* codes = nullptr; // the character code of glyph i, or -1 when "obj_i" is outside 0 … 255
};

// Fills settings from a read settings table. glyphLimit: the number of glyphs that exist (the
// container's entries); glyph numbers at or beyond it are not described (logged once when
// char_count asks for more). -1 (logged, naming `name`) for a negative font height or no memory.
// Codes outside 0 … 255 are logged and kept as -1 (such a glyph draws nothing).
int16_t FONT_ReadSettings(const INIFILE* table, int32_t glyphLimit, FONT_SETTINGS* settings,
                          const char* name);
void FONT_FreeSettings(FONT_SETTINGS* settings);

// ---- writer -----------------------------------------------------------------------------------

class FONT_WRITER {
public:
    void SetHeight(int32_t height) { height_ = height; }
    // Glyph number drawn for characters without a glyph (checked at Build).
    void SetErrorGlyph(int32_t glyph) { errorGlyph_ = glyph; }
    // Adds the next glyph (its number is the count before the call) for character code 0 … 255.
    // False (logged) for a bad code or a picture GRO_Build refuses.
    bool AddGlyph(int32_t code, const GRO_PICTURE& picture);
    // The same with the bytes of a graphic object, checked with GRO_Parse.
    bool AddGlyphObject(int32_t code, std::vector<uint8_t> object);
    int32_t Count() const { return static_cast<int32_t>(glyphs_.size()); }

    // The container image and the settings text. False (logged) without glyphs, with more than
    // FONT_MAX_GLYPHS, with a height outside 1 … 32767 or an error glyph that is not a glyph number.
    bool Build(std::vector<uint8_t>* bcf, std::string* settings) const;
    bool Save(const char* bcfPath, const char* txtPath) const;

private:
    struct Glyph {
        int32_t code;
        std::vector<uint8_t> object;
    };
    std::vector<Glyph> glyphs_;
    int32_t height_ = 0;
    int32_t errorGlyph_ = 0;
};
