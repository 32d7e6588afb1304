// Small drawing helpers of the game screen's own layers (help, hint, watching again, the board's
// overlays): colours in the display's format and keyed copies at a place.
#pragma once

#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"

#include <cstdint>

namespace flow {

// A colour in the display's pixel format (0 before the display exists).
inline uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return gfxsys != nullptr ? gfxsys->ColorRGB(r, g, b) : 0;
}

// Copies s onto target with its colour key, its top left corner at (x, y).
inline void DrawAt(OSGFX* s, OSGFX* target, int x, int y) {
    if (s == nullptr || target == nullptr) return;
    s->x = static_cast<int16_t>(x);
    s->y = static_cast<int16_t>(y);
    s->Copy(target, OSGFX_KEYED);
}

} // namespace flow
