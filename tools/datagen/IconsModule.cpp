// Module "icons": the program's icon for the desktop's menus, in the sizes of the hicolor icon
// theme, as icons/hicolor/<n>x<n>/apps/corvellan.png beside data/ (installed into share/icons,
// not part of the data set the game reads). The picture: a piece of the board seen from above,
// three by three path tiles on a dark stone ground, the spare tile's arrow on the left edge and a
// figure on the middle tile. Drawn at every size from the same shapes, sixteen samples a pixel.
#include "Module.h"
#include "Png/PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace datagen {
namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

struct Rgba {
    float r, g, b, a;
};

// The walls of the nine tiles (bit 1 north, 2 east, 4 south, 8 west open): a corner, a straight
// and a T on each row, so that the paths join through the middle.
constexpr int kOpen[3][3] = {
    {2 | 4, 2 | 8 | 4, 8 | 4}, {1 | 2 | 4, 1 | 2 | 4 | 8, 1 | 8 | 4}, {1 | 2, 2 | 8 | 1, 1 | 8}};

// The colour at (x, y) in [0, 1)² of the icon.
Rgba Sample(float x, float y) {
    const Rgba clear{0, 0, 0, 0};
    // the rounded square of the board
    const float margin = 0.03f, radius = 0.12f;
    const float cx = std::clamp(x, margin + radius, 1 - margin - radius);
    const float cy = std::clamp(y, margin + radius, 1 - margin - radius);
    if (std::hypot(x - cx, y - cy) > radius) return clear;
    Rgba c{0.16f, 0.22f, 0.20f, 1}; // the stone between the tiles
    // the tiles: 3 × 3 in the inner square
    const float inner0 = 0.17f, inner1 = 0.93f, cell = (inner1 - inner0) / 3;
    if (x >= inner0 && x < inner1 && y >= inner0 && y < inner1) {
        const int col = std::min(2, static_cast<int>((x - inner0) / cell));
        const int row = std::min(2, static_cast<int>((y - inner0) / cell));
        const float tx = (x - inner0) / cell - static_cast<float>(col); // 0..1 inside the tile
        const float ty = (y - inner0) / cell - static_cast<float>(row);
        const float gap = 0.05f;
        if (tx > gap && tx < 1 - gap && ty > gap && ty < 1 - gap) {
            c = Rgba{0.33f, 0.48f, 0.30f, 1}; // hedge
            const int open = kOpen[row][col];
            const float w = 0.15f; // half the path's width
            const bool centre = std::fabs(tx - 0.5f) < w && std::fabs(ty - 0.5f) < w;
            const bool path = centre || ((open & 1) && ty < 0.5f && std::fabs(tx - 0.5f) < w) ||
                              ((open & 4) && ty > 0.5f && std::fabs(tx - 0.5f) < w) ||
                              ((open & 8) && tx < 0.5f && std::fabs(ty - 0.5f) < w) ||
                              ((open & 2) && tx > 0.5f && std::fabs(ty - 0.5f) < w);
            if (path) c = Rgba{0.93f, 0.85f, 0.64f, 1}; // sand
        }
    }
    // the spare tile's arrow, pointing into the middle row
    const float ay = std::fabs(y - 0.55f), ax = x - 0.045f;
    if (ax > 0 && ax < 0.1f && ay < (0.1f - ax) * 0.9f) c = Rgba{0.95f, 0.70f, 0.18f, 1};
    // the figure on the middle tile
    const float fx = x - 0.55f, fy = y - 0.55f;
    const float d = std::hypot(fx, fy);
    if (d < 0.085f) c = d < 0.065f ? Rgba{0.80f, 0.14f, 0.12f, 1} : Rgba{0.30f, 0.05f, 0.04f, 1};
    return c;
}

std::vector<uint8_t> Draw(int size) {
    constexpr int kSamples = 4;
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba s =
                        Sample((static_cast<float>(x) + (sx + 0.5f) / kSamples) / static_cast<float>(size),
                               (static_cast<float>(y) + (sy + 0.5f) / kSamples) / static_cast<float>(size));
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            const float n = kSamples * kSamples;
            // colours are stored unpremultiplied
            p[0] = static_cast<uint8_t>(a > 0 ? std::lround(255 * r / a) : 0);
            p[1] = static_cast<uint8_t>(a > 0 ? std::lround(255 * g / a) : 0);
            p[2] = static_cast<uint8_t>(a > 0 ? std::lround(255 * b / a) : 0);
            p[3] = static_cast<uint8_t>(std::lround(255 * a / n));
        }
    return px;
}

std::string IconPath(int size) {
    return "icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/corvellan.png";
}

bool Generate(const Context& ctx) {
    for (int size : kSizes) {
        const std::vector<uint8_t> px = Draw(size);
        std::vector<uint8_t> bytes;
        if (!png::Encode(px.data(), size, size, png::Channels::kRgba, &bytes)) {
            std::fprintf(stderr, "datagen: icons: cannot encode the %d-pixel icon\n", size);
            return false;
        }
        if (!ctx.Write(IconPath(size), bytes)) return false;
    }
    return true;
}

const DatagenRegistrar kIcons{Module{"icons", 900, Generate, nullptr, nullptr, {"settings/corvellan.ini"}}};

} // namespace
} // namespace datagen
