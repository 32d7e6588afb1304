// Pictures for the preview commands: an RGBA image, PNG output (lib6_png) and a display without
// window whose surfaces (16, 24 or 32 bits) are read back into RGBA.
#pragma once

#include "Command.h"

#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Png/PngWriter.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace corvtool {

// An RGBA picture, rows top down.
struct Rgba {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    void Init(int width, int height, uint32_t rgba) {
        w = width;
        h = height;
        px.resize(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = static_cast<uint8_t>(rgba >> 24);
            px[i + 1] = static_cast<uint8_t>(rgba >> 16);
            px[i + 2] = static_cast<uint8_t>(rgba >> 8);
            px[i + 3] = static_cast<uint8_t>(rgba);
        }
    }
    uint8_t* At(int x, int y) { return px.data() + (static_cast<size_t>(y) * w + x) * 4; }
};

inline bool WritePng(const std::string& path, const Rgba& img) {
    return png::WriteFile(path, img.px.data(), img.w, img.h, png::Channels::kRgba);
}

// A display without window in the given depth, for the surfaces of one command.
class Display {
public:
    bool Start(int depth) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        const int32_t type = depth == 32 ? GFX_TYPE_32 : depth == 24 ? GFX_TYPE_24 : GFX_TYPE_16;
        const bool ok = gfx.Startup(nullptr, 64, 64, type, GFX_SCREENS_ONLY, false) == 1;
        if (ok) LoggedReasons().clear(); // the display's progress lines are no reasons
        return ok;
    }
    // 8-bit channels of a pixel value, widened to the full range (5-bit 31 gives 255).
    void ToRgb(uint32_t v, uint8_t* rgb) const {
        auto channel = [](uint32_t value, int shift, int bits) {
            const uint32_t max = (1u << bits) - 1;
            return static_cast<uint8_t>(((value >> shift) & max) * 255 / max);
        };
        rgb[0] = channel(v, gfx.redShift, gfx.redBits);
        rgb[1] = channel(v, gfx.greenShift, gfx.greenBits);
        rgb[2] = channel(v, gfx.blueShift, gfx.blueBits);
    }
    // Draws surface s into img at (x, y): transparent pixels become alpha 0 when keepAlpha, else
    // they leave img as it is.
    void Put(OSGFX* s, Rgba* img, int x, int y, bool keepAlpha) const {
        if (s->Lock() != 0) return;
        for (int row = 0; row < s->height; ++row) {
            for (int col = 0; col < s->width; ++col) {
                const int px = x + col, py = y + row;
                if (px < 0 || py < 0 || px >= img->w || py >= img->h) continue;
                const uint32_t v = s->GetPixel(static_cast<int16_t>(col), static_cast<int16_t>(row));
                uint8_t* d = img->At(px, py);
                if (v == 0) {
                    if (keepAlpha) d[0] = d[1] = d[2] = d[3] = 0;
                    continue;
                }
                ToRgb(v, d);
                d[3] = 255;
            }
        }
        s->Unlock();
    }
    // A label in the platform's 8 x 8 character font, white, into img at (x, y).
    void Label(const std::string& text, Rgba* img, int x, int y) {
        std::unique_ptr<OSGFX> s(gfx.CreateOSGFX());
        if (!s || s->Create(0, 0, static_cast<int16_t>(8 * text.size()), 8, 0) != 0) return;
        s->DirectFill(0u);
        s->TextOut(0, 0, text.c_str(), 0x00FFFFFF, 0, 0x01);
        Put(s.get(), img, x, y, false);
    }
    GFXSYS gfx;
};

} // namespace corvtool
