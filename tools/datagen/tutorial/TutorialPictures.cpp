// The tutorial's two explanatory pictures, made of the art module's pieces on a framed panel in
// the colours of the game's pictures: tut00 shows the board of the tutorial deal from above (the
// sixteen fixed tiles rimmed in gold, the spare tile waiting outside at its arrow), tut01 the
// four travellers with their home objects.
#include <algorithm>
#include <cmath>
#include <memory>

#include "Art.h"
#include "Game/GameMap.h"
#include "Puzzle/PuzzleMap.h"
#include "art/Text.h"
#include "TutorialData.h"
#include "Vec.h"

namespace datagen {
namespace {

using art::Frame;
using art::Image;
using art::Rgb;
using art::Vec3;

void Put(Image& img, int x, int y, Vec3 c) {
    if (x < 0 || y < 0 || x >= img.w || y >= img.h) return;
    c = art::Clamp01(c);
    img.Set(x, y, uint8_t(std::max(1.f, c.x * 255)), uint8_t(std::max(1.f, c.y * 255)),
            uint8_t(std::max(1.f, c.z * 255)));
}

void FillRect(Image& img, int x0, int y0, int w, int h, Vec3 c) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            Put(img, x, y, c);
}

// A dark wooden panel with a gold frame and a soft vignette, the size of the picture.
Image Panel(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float grain = 0.5f + 0.5f * std::sin(y * 0.21f + std::sin(x * 0.013f) * 3.f);
            const float dx = (x - w / 2.f) / (w / 2.f), dy = (y - h / 2.f) / (h / 2.f);
            const float vig = 1.f - 0.35f * (dx * dx + dy * dy);
            Put(img, x, y, Rgb(58, 42, 30) * (0.85f + 0.15f * grain) * vig);
        }
    for (int k = 0; k < 6; ++k) {
        const float l = k < 2 ? 0.55f : k < 4 ? 1.f : 0.7f;
        const Vec3 gold = Rgb(214, 170, 76) * l;
        for (int x = k; x < w - k; ++x) {
            Put(img, x, k, gold);
            Put(img, x, h - 1 - k, gold * 0.8f);
        }
        for (int y = k; y < h - k; ++y) {
            Put(img, k, y, gold);
            Put(img, w - 1 - k, y, gold * 0.8f);
        }
    }
    return img;
}

void Title(Image& img, const char* text, int y) {
    art::TextMask m;
    if (!art::RenderTextMask(text, "serif-bold", 30, m)) return;
    const int ox = img.w / 2 - m.w / 2;
    for (int yy = 0; yy < m.h; ++yy)
        for (int xx = 0; xx < m.w; ++xx) {
            const float a = m.At(xx, yy);
            if (a <= 0) continue;
            const uint8_t* p = img.At(ox + xx, y + yy);
            Put(img, ox + xx, y + yy, art::Lerp(Rgb(p[0], p[1], p[2]), Rgb(246, 214, 130), a));
        }
}

// One tile from above: a bevelled stone slab with sand paths from its centre to its open sides.
void DrawTile(Image& img, int x0, int y0, int size, int walls, bool fixed) {
    const int c = size / 2, half = size / 7;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
            float light = 1.f;
            if (edge < 3) light = (x < 3 || y < 3) ? 1.25f : 0.65f;
            const float n = 0.92f + 0.08f * std::sin(x * 1.7f + y * 0.9f) * std::sin(y * 1.3f - x * 0.4f);
            Vec3 col = Rgb(126, 118, 104) * light * n;
            const bool inH = std::abs(y - c) <= half, inV = std::abs(x - c) <= half;
            bool path = inH && inV;
            if (inH && x < c && !(walls & BOUND_W)) path = true;
            if (inH && x > c && !(walls & BOUND_E)) path = true;
            if (inV && y < c && !(walls & BOUND_N)) path = true;
            if (inV && y > c && !(walls & BOUND_S)) path = true;
            if (path && edge >= 1) col = Rgb(222, 196, 140) * n * (edge < 3 ? 0.9f : 1.f);
            if (fixed && edge < 3) col = Rgb(232, 186, 72) * (x < 3 || y < 3 ? 1.1f : 0.75f);
            Put(img, x0 + x, y0 + y, col);
        }
}

// An arrow pointing left (into the board from the right side).
void ArrowLeft(Image& img, int tipX, int y, int len) {
    for (int k = 0; k < len; ++k) {
        const int half = k < 14 ? k / 2 + 1 : 3;
        for (int d = -half; d <= half; ++d)
            Put(img, tipX + k, y + d, Rgb(240, 210, 120) * (d < 0 ? 1.1f : 0.85f));
    }
}

void Legend(Image& img, int x, int y, Vec3 swatch, bool rim, const char* text) {
    FillRect(img, x, y, 22, 22, rim ? Rgb(232, 186, 72) : Rgb(126, 118, 104));
    FillRect(img, x + 4, y + 4, 14, 14, swatch);
    art::DrawText(img, x + 32, y + 1, text, 17, Rgb(240, 226, 196));
}

// The finished picture on the 16-bit grid, placed in the middle of the 800 x 600 screen.
Frame Centred(Image img) {
    art::Quantise(img, 1.f);
    Frame f;
    f.x = 400 - img.w / 2;
    f.y = 300 - img.h / 2;
    f.img = std::move(img);
    return f;
}

} // namespace

Frame BuildTutorialBoardPicture() {
    const int W = 660, H = 420;
    Image img = Panel(W, H);
    Title(img, "The board", 16);
    std::unique_ptr<GAMEMAP> map = MakePuzzleGameMap();
    GAME_DATA gd;
    if (map) map->NewTutorialGame(1, gd);
    const int tile = 42, pitch = 46, bx = 40, by = 72;
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 7; ++c) {
            const MAP_FIELD* t = map ? map->GetMapField(r * 9 + c) : nullptr;
            DrawTile(img, bx + (c - 1) * pitch, by + (r - 1) * pitch, tile, t ? t->GetBounds() : 0,
                     IsFixedField(r * 9 + c));
        }
    // the spare tile waits outside, at the arrow of row 6 on the right
    const MAP_FIELD* spare = map ? map->GetStackTile() : nullptr;
    const int sx = bx + 7 * pitch + 34, sy = by + 5 * pitch;
    DrawTile(img, sx, sy, tile, spare ? spare->GetBounds() : BOUND_N | BOUND_S, false);
    ArrowLeft(img, bx + 7 * pitch + 2, sy + tile / 2, 28);
    // the legend on the right
    const int lx = bx + 7 * pitch + 90;
    Legend(img, lx, by + 10, Rgb(126, 118, 104), true, "fixed tile");
    Legend(img, lx, by + 44, Rgb(126, 118, 104), false, "moving tile");
    Legend(img, lx, by + 78, Rgb(222, 196, 140), false, "path");
    art::DrawText(img, lx, by + 130, "16 tiles never move.", 16, Rgb(240, 226, 196));
    art::DrawText(img, lx, by + 154, "33 tiles shift with", 16, Rgb(240, 226, 196));
    art::DrawText(img, lx, by + 174, "every push.", 16, Rgb(240, 226, 196));
    art::DrawText(img, lx, sy - 4, "the spare", 16, Rgb(246, 214, 130), "serif-bold");
    art::DrawText(img, lx, sy + 16, "tile", 16, Rgb(246, 214, 130), "serif-bold");
    return Centred(std::move(img));
}

Frame BuildTutorialFiguresPicture() {
    const int W = 640, H = 430;
    Image img = Panel(W, H);
    Title(img, "The four travellers", 16);
    const std::vector<art::SpriteArt> goals = art::BuildGoalObjects();
    for (int fig = 0; fig < 4; ++fig) {
        const int footX = 78 + fig * 148, footY = 300;
        // the home object beside the figure's feet
        for (const art::SpriteArt& s : goals)
            if (s.id == 84 + fig && !s.frames.empty()) {
                const Frame& h = s.frames[0];
                art::Blit(img, h.img, footX + 52 + h.x, footY - 4 + h.y);
            }
        Frame p = art::RenderFigurePortrait(fig, 150.f, art::kPi / 4 + (fig - 1.5f) * 0.3f);
        art::AddShadow(p, -p.x + 4, -p.y + 2, 34, 15);
        art::Blit(img, p.img, footX + p.x, footY + p.y);
        const art::FigureIdentity& id = art::Figure(fig);
        art::TextMask m;
        if (art::RenderTextMask(id.name, "serif-bold", 22, m))
            art::DrawText(img, footX + 18 - m.w / 2, footY + 44, id.name, 22, Rgb(id.r, id.g, id.b),
                          "serif-bold");
    }
    art::DrawText(img, 130, H - 38, "Each starts in a corner, where the home object waits.", 16,
                  Rgb(240, 226, 196));
    return Centred(std::move(img));
}

} // namespace datagen
