// Bitmap fonts. A font is a glyph container (.bcf, glyph i = entry i, white on black) and its
// settings (.txt), described in Font/Format/FontFile.h. QUIFONT_BASE draws text in any foreground
// and background colour by keeping, for every character that has a glyph, a recoloured copy that
// is remade only when the colours asked for change: pure black becomes the background, pure white
// the foreground, every other colour stays. Black is the transparent colour, so a black
// background shows the target through; any other background is a box round each glyph.
//
// QUIFONTCTRL_BASE ("FONT MANAGER") is the numbered list of the program's fonts, owned by the
// global control object: 0 std12, 1 std16, 2 console, 3 mael12, 4 mael14, 5 mael14_w, 6 mael18,
// 7 mael18_w (files in data\font).
#pragma once

#include "Font/Format/FontFile.h"
#include "Gfx/Osgfx.h"
#include "Grob/Grob.h"
#include "Res/FileCtrl.h"

#include <cstdint>

// The colours a character's copy has now.
struct QUIFONT_COLOR {
    OSGFX* surface; // owned: the recoloured copy of the glyph
    uint32_t foreground;
    uint32_t background;
};

class QUIFONT_BASE {
public:
    QUIFONT_BASE(); // ok false (logged) when a table cannot be allocated
    ~QUIFONT_BASE();
    QUIFONT_BASE(const QUIFONT_BASE&) = delete;
    QUIFONT_BASE& operator=(const QUIFONT_BASE&) = delete;

    // Reads the glyph container (every glyph a checked graphic object) and the settings. 0 or -1
    // (logged); a font that failed is empty and draws nothing. Needs the graphics system.
    int16_t Load(const char* bcfPath, const char* txtPath);
    // The same from file images in memory (name is used in messages).
    int16_t LoadFromMemory(const void* bcf, int32_t bcfLength, const char* txt, int32_t txtLength,
                           const char* name);

    // Draws the zero-terminated text (each byte a character code) with its top-left corner at
    // (x, y): foreground and background are pixel values (ColorRGB); spacing pixels follow every
    // character. Stops before the first character that would end beyond the target's width.
    // Returns the width drawn (glyph widths + spacing of the characters drawn).
    int16_t DrawText(OSGFX* target, int16_t x, int16_t y, uint32_t foreground, uint32_t background,
                     const char* text, int16_t spacing);
    // The sum over the characters of glyph width + spacing (spacing after the last one too).
    // Characters without glyph and without error glyph count nothing.
    int16_t TextWidth(const char* text, int16_t spacing) const;
    int32_t Height() const { return fontHeight; }
    // The glyph drawn for a code (the error glyph for codes without one), or null.
    OSGFX* Glyph(uint8_t code) const { return font_data ? font_data[code] : nullptr; }
    // Recolourings made so far (each remakes one character's copy).
    uint32_t RecolourCount() const { return recolourCount; }

    bool ok;
    FCFLIB_GFX* font_lib;
    OSGFX* errorGlyph;
    int32_t fontHeight;
    bool transparent;
    OSGFX** font_data;          // 256 glyph pointers, not owned
    QUIFONT_COLOR** font_color; // 256 records (owned) for the codes that have a glyph

private:
    int16_t Build(const INIFILE* settings, const char* name);
    void Unload();
    void Recolour(int32_t code, uint32_t foreground, uint32_t background);
    uint32_t recolourCount = 0;
};

class QUIFONTCTRL_BASE {
public:
    explicit QUIFONTCTRL_BASE(int32_t capacity); // ok false (logged) without memory
    ~QUIFONTCTRL_BASE();
    QUIFONTCTRL_BASE(const QUIFONTCTRL_BASE&) = delete;
    QUIFONTCTRL_BASE& operator=(const QUIFONTCTRL_BASE&) = delete;

    // table: a count, then count pairs of file ids (container, settings) of files' table. Every
    // font that loads is added in order; one that fails is left out (its successors move up one
    // index). 0; -1 without a table.
    int16_t LoadFonts(FILECTRL* files, const int16_t* table);
    // Loads one font from the two paths and adds it; 0 or -1 (not added).
    int16_t AddFont(const char* bcfPath, const char* txtPath);
    QUIFONT_BASE* GetFont(int32_t index) const;
    int32_t FontCount() const { return count; }

    bool ok;

private:
    QUIFONT_BASE** font_list;
    int32_t capacity;
    int32_t count;
};
