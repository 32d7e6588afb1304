// The 8 × 8 character cell font of TextOut: the glyphs of SDL's built-in test font (Latin-1), taken
// once into a bit table by drawing them with SDL's software renderer.
#include "Platform/Media/MediaInternal.h"

#include <SDL.h>
#include <SDL_test_font.h>

#include <cstdint>
#include <cstring>
#include <mutex>

namespace plat::media {

namespace {

uint8_t g_glyphs[256][8];
std::once_flag g_once;

void BuildGlyphs() {
    std::memset(g_glyphs, 0, sizeof g_glyphs);
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, 16 * 8, 16 * 8, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surf == nullptr) return;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surf);
    if (r != nullptr) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
        for (uint32_t c = 1; c < 256; ++c)
            SDLTest_DrawCharacter(r, static_cast<int>(c % 16) * 8, static_cast<int>(c / 16) * 8, c);
        SDL_RenderFlush(r);
        SDL_LockSurface(surf);
        for (int c = 0; c < 256; ++c) {
            for (int row = 0; row < 8; ++row) {
                const auto* line = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(surf->pixels) + ((c / 16) * 8 + row) * surf->pitch);
                uint8_t bits = 0;
                for (int col = 0; col < 8; ++col)
                    if ((line[(c % 16) * 8 + col] & 0x00FFFFFF) != 0)
                        bits |= static_cast<uint8_t>(0x80 >> col);
                g_glyphs[c][row] = bits;
            }
        }
        SDL_UnlockSurface(surf);
        SDLTest_CleanupTextDrawing();
        SDL_DestroyRenderer(r);
    }
    SDL_FreeSurface(surf);
    // Characters the font leaves empty (controls) show as a box, so that bad text is visible.
    static const uint8_t box[8] = {0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00};
    for (int c = 0; c < 256; ++c) {
        bool empty = true;
        for (int row = 0; row < 8; ++row)
            empty = empty && g_glyphs[c][row] == 0;
        if (empty && c != ' ' && c != 0xA0) std::memcpy(g_glyphs[c], box, sizeof box);
    }
}

} // namespace

const uint8_t* GlyphBits(unsigned char c) {
    std::call_once(g_once, BuildGlyphs);
    return g_glyphs[c];
}

} // namespace plat::media
