// A display without window for the surface tests: a GFXSYS started with a double buffer in the
// given pixel format (16, 24 or 32 bits), inside a scratch directory with the log captured.
#pragma once

#include "grob/GrobTestUtil.h"

#include "Gfx/GfxSys.h"

#include <memory>

namespace grobtest {

class GfxTest : public ScratchTest {
protected:
    void StartDisplay(int32_t type, int16_t width = 320, int16_t height = 240);
    void TearDown() override;
    // The pixel value of a colour on the display.
    uint32_t Rgb(uint32_t rgb) const {
        return gfx->ColorRGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                             static_cast<uint8_t>(rgb));
    }
    // One pixel of a surface (locks it).
    static uint32_t PixelAt(OSGFX* s, int x, int y);
    // A new surface w × h cleared to colour (a pixel value).
    OSGFX* MakeSurface(int w, int h, uint32_t colour);

    std::unique_ptr<GFXSYS> gfx;
};

} // namespace grobtest
