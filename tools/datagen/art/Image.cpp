/*
 * Turns RGB pictures in which pure black means transparent into 16-bit graphic objects. Quantising
 * moves colours onto the 5-bit grid while keeping opaque pixels off black, cropping trims the
 * transparent margin and corrects the frame's offset, and encoding packs the pixels as 5-6-5
 * words. Blitting and encoding rely on the same black rule, so colours have to be snapped before
 * they are packed.
 */
#include "Image.h"

#include "Grob/Format/GroFile.h"

#include "Png.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace art {

namespace {

uint8_t Expand5(int v5) {
    return uint8_t((v5 << 3) | (v5 >> 2));
}

const int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Bias is added before truncation, so 0.5 rounds to the nearest level: 4 gives 0.99 and falls to
// 0, 5 gives 1.11 and becomes 1. Black input comes out as (8,8,8), so callers must skip
// transparent pixels.
void SnapWith(uint8_t& r, uint8_t& g, uint8_t& b, float bias) {
    int c[3] = {r, g, b};
    int q[3];
    for (int i = 0; i < 3; ++i) {
        // 255 / 31 is the step between 5-bit levels.
        float v = c[i] / (255.f / 31.f) + bias;
        q[i] = std::clamp(int(v), 0, 31);
    }
    if (q[0] == 0 && q[1] == 0 && q[2] == 0) q[0] = q[1] = q[2] = 1; // opaque stays opaque
    r = Expand5(q[0]), g = Expand5(q[1]), b = Expand5(q[2]);
}

} // namespace

void SnapPixel(uint8_t& r, uint8_t& g, uint8_t& b) {
    SnapWith(r, g, b, 0.5f);
}

void Quantise(Image& img, float ditherStrength) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            uint8_t* p = img.At(x, y);
            if (!(p[0] | p[1] | p[2])) continue;
            // The matrix spreads the bias evenly around 0.5: strength 1 gives 0.03 to 0.97,
            // strength 0 plain rounding.
            float bias = 0.5f + ditherStrength * ((kBayer4[y & 3][x & 3] + 0.5f) / 16.f - 0.5f);
            SnapWith(p[0], p[1], p[2], bias);
        }
}

uint16_t To565(uint8_t r, uint8_t g, uint8_t b) {
    uint16_t v = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    if (r | g | b) {
        // A 5-5-5 display drops the lowest green bit; keep a level that survives there.
        if ((v & ~0x0020) == 0) v = (1 << 11) | (2 << 5) | 1;
    }
    return v;
}

void CropFrame(Frame& f) {
    int x0 = f.img.w, y0 = f.img.h, x1 = -1, y1 = -1;
    for (int y = 0; y < f.img.h; ++y)
        for (int x = 0; x < f.img.w; ++x)
            if (f.img.Opaque(x, y)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // Without an opaque pixel the offset stays unchanged.
    if (x1 < 0) {
        f.img = Image(1, 1);
        return;
    }
    Image out(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y)
        std::memcpy(out.At(0, y - y0), f.img.At(x0, y), size_t(out.w) * 3);
    f.img = std::move(out);
    // Moving the offset by the trimmed margin keeps the picture in place: x = -20 with 6 empty
    // columns becomes -14.
    f.x += x0, f.y += y0;
}

void Blit(Image& dst, const Image& src, int x, int y) {
    for (int j = 0; j < src.h; ++j) {
        int dy = y + j;
        if (dy < 0 || dy >= dst.h) continue;
        for (int i = 0; i < src.w; ++i) {
            int dx = x + i;
            if (dx < 0 || dx >= dst.w || !src.Opaque(i, j)) continue;
            const uint8_t* s = src.At(i, j);
            dst.Set(dx, dy, s[0], s[1], s[2]);
        }
    }
}

bool WritePng(const std::string& path, const Image& img) {
    return datagen::WritePng(path, img.px.data(), img.w, img.h);
}

std::vector<uint8_t> EncodeGro(const Frame& f, int anchorX, int anchorY) {
    GRO_PICTURE p;
    p.bytesPerPixel = 2;
    p.width = f.img.w, p.height = f.img.h;
    p.x = f.x, p.y = f.y;
    p.anchorX = anchorX, p.anchorY = anchorY;
    p.pixels.resize(size_t(f.img.w) * f.img.h * 2);
    for (int y = 0; y < f.img.h; ++y)
        for (int x = 0; x < f.img.w; ++x) {
            const uint8_t* c = f.img.At(x, y);
            uint16_t v = To565(c[0], c[1], c[2]);
            size_t i = (size_t(y) * f.img.w + x) * 2;
            // Low byte first.
            p.pixels[i] = uint8_t(v), p.pixels[i + 1] = uint8_t(v >> 8);
        }
    std::vector<uint8_t> out;
    if (!GRO_Build(p, &out)) out.clear();
    return out;
}

} // namespace art
