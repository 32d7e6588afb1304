// Font pairs: the input is a 16-bit length L, L bytes of settings text and the glyph container
// image. A font that loads measures and draws any text without leaving its glyphs; one that fails
// is empty.
#include "../grob/FuzzGfx.h"

#include "Font/Font.h"

#include <memory>

namespace {
GFXSYS* gGfx = nullptr;
OSGFX* gTarget = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gGfx = fuzzgfx::StartDisplay(GFX_TYPE_16);
    gTarget = gGfx->CreateOSGFX();
    FUZZ_CHECK(gTarget && gTarget->Create(0, 0, 64, 16, 0) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0x7FFFFFFF) return 0;
    size_t txtLength = static_cast<size_t>(data[0] | data[1] << 8);
    if (txtLength > size - 2) txtLength = size - 2;
    const char* txt = reinterpret_cast<const char*>(data + 2);
    const uint8_t* bcf = data + 2 + txtLength;
    const size_t bcfLength = size - 2 - txtLength;
    QUIFONT_BASE font;
    FUZZ_CHECK(font.ok);
    if (font.LoadFromMemory(bcf, static_cast<int32_t>(bcfLength), txt, static_cast<int32_t>(txtLength),
                            "fuzz") != 0) {
        FUZZ_CHECK(font.font_lib == nullptr);
        FUZZ_CHECK(font.TextWidth("abc", 1) == 0);
        return 0;
    }
    FUZZ_CHECK(font.Height() >= 0);
    char text[33];
    for (int i = 0; i < 32; ++i)
        text[i] = static_cast<char>(
            i < static_cast<int>(size) ? (data[size - 1 - i] ? data[size - 1 - i] : 'A') : 'A');
    text[32] = '\0';
    int32_t sum = 0;
    for (const char* c = text; *c; ++c)
        if (const OSGFX* g = font.Glyph(static_cast<uint8_t>(*c))) sum += g->width + 1;
    const int16_t width = font.TextWidth(text, 1);
    const int16_t drawn = font.DrawText(gTarget, 0, 0, gGfx->ColorRGB(255, 255, 0), 0, text, 1);
    if (sum <= 32767) {
        FUZZ_CHECK(width == sum);
        FUZZ_CHECK(drawn >= 0 && drawn <= width);
    }
    font.DrawText(gTarget, -5, 3, gGfx->ColorRGB(10, 20, 30), gGfx->ColorRGB(255, 255, 255), text, 0);
    return 0;
}
