// Pictures of the art generator: 8-bit RGB images in which black (0,0,0) is the one transparent
// colour, frames that carry their placement, 16-bit quantisation, PNG and graphic-object output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px; // w * h * 3, RGB; (0,0,0) = transparent

    Image() = default;
    Image(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_ * 3, 0) {}
    uint8_t* At(int x, int y) { return &px[(size_t(y) * w + x) * 3]; }
    const uint8_t* At(int x, int y) const { return &px[(size_t(y) * w + x) * 3]; }
    bool Opaque(int x, int y) const {
        const uint8_t* p = At(x, y);
        return p[0] | p[1] | p[2];
    }
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = At(x, y);
        p[0] = r, p[1] = g, p[2] = b;
    }
};

// One picture of an animation or a stand-alone picture: x, y is the offset of its top-left pixel
// from the drawing point (the graphic object's x and y).
struct Frame {
    Image img;
    int x = 0, y = 0;
};

// The 16-bit colour rule: every opaque colour is snapped to 5 bits per channel (the levels that
// both 5-6-5 and 5-5-5 hold exactly) and kept at least one level above black in each format.
void SnapPixel(uint8_t& r, uint8_t& g, uint8_t& b);
// Snaps every opaque pixel with a 4 x 4 ordered dither (strength 0 = plain rounding, 1 = full).
void Quantise(Image& img, float ditherStrength = 1.0f);
// The 5-6-5 value a snapped opaque pixel is written as; never one that a 5-5-5 display turns black.
uint16_t To565(uint8_t r, uint8_t g, uint8_t b);

// Crops to the opaque pixels; moves the frame offset with the crop. An all-transparent frame
// becomes one transparent pixel (graphic objects must be at least 1 x 1).
void CropFrame(Frame& f);

// Copies `src` onto `dst` at (x, y), transparent pixels skipped.
void Blit(Image& dst, const Image& src, int x, int y);

bool WritePng(const std::string& path, const Image& img);

// The graphic object of a frame (already on the 16-bit grid): 2-byte 5-6-5 pixels, the frame's
// offset as its x/y and the given anchor. Empty when it cannot be encoded.
std::vector<uint8_t> EncodeGro(const Frame& f, int anchorX, int anchorY);

} // namespace art
