// Graphic object byte layout (.gro files and picture entries of BCF containers): the checked
// reader that turns a byte range into a view of the pixel rows and the palette, and the writer.
//
// Layout, little-endian (36-byte header):
//   0   u32  data offset: first pixel row, from the start of the object
//   4   u8   (written 1: layout version)            5   u8  bytes per pixel: 1, 2 or 4
//   6   u16  (written: bits per pixel)              8   u32 (written: object size in bytes)
//   12  i16  x    14 i16 y: the picture's offset within its frame or glyph box
//   16  i16  width   18 i16 height   20 i16 stride (bytes from one row to the next)
//   22  u16  (written: palette entries)           24  u32 palette offset (1 byte per pixel)
//   28  u16  (written 0)    30 i16 anchor x   32 i16 anchor y   34 u16 (written 0)
// Rows run top down; only the first width × bytes-per-pixel bytes of a row are pixels.
// Pixels: 1 = palette index (entries red, green, blue; up to 256), 2 = 5-6-5 little-endian
// (red bits 11-15, green 5-10, blue 0-4), 4 = bytes ignored, red, green, blue. Black pixels
// become the transparent colour of the surfaces made from an object.
//
// The reader never trusts the header: an object whose rows, row length or palette do not fit the
// bytes it came in (file length or entry size) is refused with a logged reason, so that no later
// drawing step can read outside it.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t GRO_HEADER_SIZE = 36;
constexpr int32_t GRO_MAX_PALETTE = 256;

// A checked view of one graphic object. The pointers point into the bytes given to GRO_Parse.
struct GRO_VIEW {
    const uint8_t* base = nullptr; // start of the object
    uint32_t size = 0;             // bytes available from base
    uint32_t dataOffset = 0;
    uint32_t paletteOffset = 0;
    int32_t bytesPerPixel = 0; // 1, 2 or 4
    int16_t x = 0, y = 0;
    int16_t width = 0, height = 0; // both at least 1
    int16_t stride = 0;            // at least width × bytesPerPixel
    int16_t anchorX = 0, anchorY = 0;
    int32_t paletteEntries = 0; // whole palette entries inside the object (1 byte per pixel)

    const uint8_t* Row(int32_t row) const { return base + dataOffset + static_cast<uint32_t>(row) * stride; }
    const uint8_t* Palette() const { return base + paletteOffset; }
    // 8-bit red, green and blue of pixel (px, py), which must lie inside the picture. 5-6-5 values
    // are widened as v × 8 (+ 7 when v is not 0) with green taken from bits 6-10, as the surfaces
    // of 24 and 32 bits do; black stays black.
    void PixelRGB(int32_t px, int32_t py, uint8_t* r, uint8_t* g, uint8_t* b) const;
    // Whether pixel (px, py) is black as PixelRGB reads it: the transparent colour of the surfaces
    // made from the object (a 5-6-5 value with only the lowest green bit set counts as black).
    bool PixelIsBlack(int32_t px, int32_t py) const;
};

// Reads the header of the object at data (size bytes available) into view and checks it:
// bytes per pixel 1, 2 or 4; width and height at least 1; stride at least width × bytes per
// pixel; data and palette offsets not inside the header; every row's pixels inside the object;
// with 1 byte per pixel at least one palette entry inside the object and every pixel's index
// below the number of entries there. 0, or -1 with the reason logged as an error naming `name`
// (null: "<memory>").
int16_t GRO_Parse(const void* data, uint32_t size, GRO_VIEW* view, const char* name = nullptr);

// Reads only the header fields (no checks beyond the 36 bytes being there); for tools that list
// objects. 0 or -1.
int16_t GRO_PeekHeader(const void* data, uint32_t size, GRO_VIEW* view);

// ---- writer -----------------------------------------------------------------------------------

// One picture to write. pixels holds height rows of width × bytesPerPixel bytes, packed, top down,
// in the object's own pixel encoding (see the layout above).
struct GRO_PICTURE {
    int32_t bytesPerPixel = 4;
    int32_t width = 0, height = 0;
    int32_t x = 0, y = 0;
    int32_t anchorX = 0, anchorY = 0;
    int32_t stride = 0; // 0: width × bytesPerPixel; larger values pad each row with zero bytes
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette; // 1 byte per pixel: entries × 3 bytes red, green, blue

    // Pictures from 0x00RRGGBB colours (width × height values, rows top down). The palette form
    // collects the distinct colours and fails (false, logged) beyond 256 of them.
    static GRO_PICTURE FromRGB32(int32_t width, int32_t height, const uint32_t* rgb);
    static GRO_PICTURE FromRGB565(int32_t width, int32_t height, const uint32_t* rgb);
    static bool FromRGBPalette(int32_t width, int32_t height, const uint32_t* rgb, GRO_PICTURE* out);
};

// 5-6-5 value of an 8-bit colour (plain truncation of the low bits).
uint16_t GRO_Pack565(uint8_t r, uint8_t g, uint8_t b);

// The object's bytes: header, pixel rows at offset 36, then the palette. Refuses (false, logged)
// what the reader would refuse or what the header cannot hold: bytes per pixel other than 1, 2, 4;
// width or height below 1 or above 32767; a stride below the row length or above 32767; pixel data
// of the wrong length; with 1 byte per pixel a palette of 0 or more than 256 entries, a length that
// is not a multiple of 3, or a pixel index without an entry.
bool GRO_Build(const GRO_PICTURE& picture, std::vector<uint8_t>* out);
// GRO_Build written to path (a .gro file). False (logged) on failure.
bool GRO_Save(const GRO_PICTURE& picture, const char* path);
