// Glyph rasterisation with FreeType for the game's bitmap fonts (hard-edged: every pixel is
// background, glyph or outline, so the font recolouring sees only pure white and black) and
// anti-aliased text for the generator's own pictures (video frames, previews).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace datagen {

struct FontSpec {
    std::string name;      // file name without extension, e.g. "mael14_w"
    std::string faceFile;  // path of the outline font
    int pixelSize = 12;    // FreeType pixel size (em)
    bool outline = false;  // bake a one-pixel outline round every glyph
    int tracking = 0;      // extra pixels after every glyph
    bool embolden = false; // thicken strokes by one pixel (small sizes of thin faces)
};

enum : uint8_t { kPixBack = 0, kPixInk = 1, kPixOutline = 2 };

struct RasterGlyph {
    int code = 0; // Windows-1252 character code
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pix; // width * height, kPix*
};

struct RasterFont {
    std::string name;
    int height = 0;   // line height = the height of every glyph
    int baseline = 0; // row of the baseline, from the top
    int errorGlyph = 0;
    std::vector<RasterGlyph> glyphs; // in code order; the error glyph (a hollow box) has code 127

    const RasterGlyph* Find(int code) const;
    // Width of a Windows-1252 text as the game measures it (glyph widths + spacing after each
    // character; characters without a glyph count with the error glyph).
    int TextWidth(const std::string& text, int spacing = 0) const;
};

// Renders every Windows-1252 character that the face has (32..126, 128..255 where defined)
// plus the error glyph. False with the reason in *why.
bool RasterizeFont(const FontSpec& spec, RasterFont* out, std::string* why);

// An anti-aliased text renderer over one face (coverage 0..255 per pixel).
class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;
    bool Open(const std::string& faceFile, int pixelSize, std::string* why);
    int Ascender() const;
    int LineHeight() const;
    int Measure(const std::string& cp1252) const;
    // Draws coverage into a w x h buffer with the text's baseline at y, left edge at x (max blend).
    void Draw(const std::string& cp1252, int x, int y, uint8_t* cover, int w, int h) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The font list (data-src/fonts/fonts.txt): per line "<name> <face-file> <pixel-size>
// <outline yes|no> [tracking] [embolden yes|no]", ';' comments. faceFile keeps the file name as
// written (resolve it with FindFontFile).
bool ParseFontList(const std::string& text, std::vector<FontSpec>* out, std::string* why);

// The outline font files the generator uses, looked up in the Debian font directories;
// "" when missing.
std::string FindFontFile(const std::string& fileName);

} // namespace datagen
