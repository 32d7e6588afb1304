/*
 * Computes plaque pictures pixel by pixel from a signed distance to a rounded box, and adds
 * symbols and shadows to pictures that already hold paint. PaintPlaque turns the distance into a
 * rim or a face, gives each a surface normal and a texture colour, lights them with Shade and
 * stores the result through Put. Engrave and DropShadow read the painted pixels back with Get and
 * rework them, so the order of calls decides what lies on top. Shadows belong before the plaque
 * that casts them, symbols after it, and Finish at the very end.
 */
#include "GuiPaint.h"

#include "art/Noise.h"
#include "art/Text.h"
#include "art/Textures.h"

#include <algorithm>
#include <cmath>

namespace gui {

using art::Clamp01;
using art::Dot;
using art::Lerp;
using art::Normalize;
using art::Rgb;
using art::Smoothstep;
using art::Vec3;

namespace {

// Towards the light: the upper left of the screen, in front (x right, y down, z to the viewer).
const Vec3 kLight = Normalize(Vec3{-0.55f, -0.65f, 0.9f});
// Halfway between the light and the viewer, who looks straight along z for every pixel, so one
// constant serves all highlights. It is built from kLight and must stay defined after it.
const Vec3 kHalf = Normalize(kLight + Vec3{0, 0, 1});

// Signed distance in pixels to the rounded box's edge, negative inside. The centre of a 20 x 20
// box with r 5 has qx = qy = -5 and gives -5 - 5 = -10. r must not exceed half the shorter side,
// or the straight part of the box gets a negative size.
float RoundRect(float px, float py, float w, float h, float r) {
    const float qx = std::fabs(px - w / 2) - (w / 2 - r), qy = std::fabs(py - h / 2) - (h / 2 - r);
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// Ambient plus diffuse light scales the albedo, and a warm highlight is added on top. The sum may
// pass 1; Put clamps it later.
Vec3 Shade(Vec3 albedo, Vec3 n, float spec, float shininess, float ambient = 0.5f) {
    const float diffuse = std::max(0.f, Dot(n, kLight));
    const float s = std::pow(std::max(0.f, Dot(n, kHalf)), shininess);
    return albedo * (ambient + 0.62f * diffuse) + Vec3{1.f, 0.93f, 0.8f} * (spec * s);
}

// Clamps before the cast to bytes, so bright highlights saturate instead of wrapping round; the
// 0.5 rounds to the nearest step. Callers test the bounds first.
void Put(art::Image& img, int x, int y, Vec3 c) {
    c = Clamp01(c);
    img.Set(x, y, uint8_t(c.x * 255 + 0.5f), uint8_t(c.y * 255 + 0.5f), uint8_t(c.z * 255 + 0.5f));
}

Vec3 Get(const art::Image& img, int x, int y) {
    const uint8_t* p = img.At(x, y);
    return Rgb(p[0], p[1], p[2]);
}

} // namespace

Vec3 Walnut(float x, float y) {
    return art::BoardWood(x / 150.f, y / 150.f, 0) * 1.1f;
}

// Slow noise blends two parchment tones. The fibre noise changes faster along x than along y (2
// against 9 pixels a step), which draws it out into upright streaks.
Vec3 Parchment(float x, float y) {
    const float blot = art::Fbm(Vec3{x / 60.f, y / 60.f, 3}, 4, 301);
    const float fibre = art::ValueNoise(Vec3{x / 2.f, y / 9.f, 5}, 302);
    Vec3 c = Lerp(Rgb(214, 190, 142), Rgb(240, 226, 188), Smoothstep(0.25f, 0.75f, blot));
    return c * (0.95f + 0.07f * fibre);
}

Vec3 Planks(float x, float y) {
    return art::TableWood(x / 210.f, y / 140.f) * 0.8f;
}

static Vec3 Brass(float x, float y, float seed) {
    const float n = art::ValueNoise(Vec3{x / 3.f + seed, y / 3.f, 7}, 303);
    return Rgb(200, 152, 66) * (0.85f + 0.25f * n);
}

void PaintPlaque(art::Image& img, int ox, int oy, int w, int h, State state, const PlaqueLook& look) {
    // Caps the radius to what RoundRect can take: a plaque 12 pixels high with radius 10 gets 6.
    const float r = float(std::min(look.radius, std::min(w, h) / 2));
    const float rim = float(look.rim);
    const bool hover = state == kHover, pressed = state == kPressed, disabled = state == kDisabled;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int ix = ox + x, iy = oy + y;
            if (ix < 0 || iy < 0 || ix >= img.w || iy >= img.h) continue;
            const float px = x + 0.5f, py = y + 0.5f;
            const float d = RoundRect(px, py, float(w), float(h), r);
            if (d >= 0) continue;
            // Outward direction of the shape's edge.
            const float gx = RoundRect(px + 0.5f, py, float(w), float(h), r) -
                             RoundRect(px - 0.5f, py, float(w), float(h), r);
            // The two samples lie one pixel apart, so (gx, gy) is close to a unit vector pointing
            // out of the shape; both the rim and the face tilt their normals along it.
            const float gy = RoundRect(px, py + 0.5f, float(w), float(h), r) -
                             RoundRect(px, py - 0.5f, float(w), float(h), r);
            const float s = -d; // depth inside the shape
            Vec3 c;
            if (s < rim) {
                // The brass bead: rounded across, catching the light on its upper-left flank.
                const float t = s / rim;
                // Runs from 1.6 at the outer edge through 0 at mid-rim to -1.6 at the inner edge,
                // tilting the normal first outwards and then inwards, as on a half-round bar.
                const float slope = std::cos(3.14159f * t) * 1.6f;
                Vec3 n = Normalize(Vec3{gx * slope, gy * slope, 1});
                float spec = hover ? 0.9f : 0.55f;
                c = Shade(Brass(float(ix), float(iy), look.seed), n, spec, 18.f, hover ? 0.62f : 0.5f);
                if (s < 1.0f) c = c * 0.8f + Rgb(40, 30, 15) * 0.2f; // a fine dark line outside
            } else {
                // The seed shifts the texture by 97 and 53 pixels a unit. Positions are those of
                // the whole image, so plaques with equal seeds show different parts of one
                // texture.
                const float fx = float(ix) + look.seed * 97.f, fy = float(iy) + look.seed * 53.f;
                Vec3 albedo;
                float spec = 0.05f;
                switch (look.face) {
                case Face::Parchment:
                    albedo = Parchment(fx, fy);
                    break;
                case Face::Walnut:
                    albedo = Walnut(fx, fy);
                    spec = 0.15f;
                    break;
                case Face::Inset:
                    albedo = Walnut(fx, fy) * 0.42f;
                    break;
                case Face::Brass:
                    albedo = Brass(fx, fy, look.seed);
                    spec = 0.5f;
                    break;
                }
                // The face's edge: raised faces slope down to the rim; a pressed or inset face
                // lies below it, the rim's shadow falling on its upper-left side.
                const float e = s - rim;
                Vec3 n{0, 0, 1};
                const bool sunk = pressed || look.face == Face::Inset;
                // The tilt fades over the first 3 pixels of the face: k is 0.9 at the rim, 0.45 at
                // e = 1.5 and 0 from e = 3. A sunk face tilts the opposite way.
                if (e < 3.f) {
                    const float k = (3.f - e) / 3.f * 0.9f;
                    n = Normalize(Vec3{gx * (sunk ? -k : k), gy * (sunk ? -k : k), 1});
                }
                if (sunk) {
                    // Shadow of the rim on the upper left.
                    const float sx = RoundRect(px + 2.5f, py + 2.5f, float(w), float(h), r);
                    if (-sx < rim + 1.5f) albedo = albedo * 0.72f;
                }
                if (pressed) albedo = albedo * 0.86f;
                if (hover) albedo = Clamp01(albedo * 1.1f + Rgb(24, 14, 0));
                // Aged edges on parchment.
                if (look.face == Face::Parchment) albedo = albedo * (0.86f + 0.14f * Smoothstep(0.f, 9.f, e));
                // With ambient 0.55 a flat face keeps its albedo almost unchanged: the light's z
                // is about 0.73, and 0.55 + 0.62 * 0.73 is 1.0.
                c = Shade(albedo, n, spec, 20.f, 0.55f);
            }
            if (disabled) {
                // The weights add up to 1, so the grey keeps the colour's rough brightness. (1,
                // 0.5, 0) has l = 0.575, becomes (0.66, 0.56, 0.46) and is then darkened by a
                // fifth.
                const float l = 0.3f * c.x + 0.55f * c.y + 0.15f * c.z;
                c = Lerp(c, Vec3{l, l, l}, 0.8f) * 0.8f;
            }
            Put(img, ix, iy, c);
        }
}

art::Image Plaque(int w, int h, State state, const PlaqueLook& look) {
    art::Image img(w, h);
    PaintPlaque(img, 0, 0, w, h, state, look);
    return img;
}

void Engrave(art::Image& img, const std::string& symbol, int cx, int cy, int px, bool raisedGold) {
    art::TextMask m;
    // Without a mask the picture stays as it was, and the caller is not told.
    if (!art::RenderTextMask(symbol, "sans-bold", px, m)) return;
    const int ox = cx - m.w / 2, oy = cy - m.h / 2;
    // The loop runs 2 pixels past the mask because the lit and shaded edges lie just outside the
    // strokes. At is therefore asked for coordinates from -3 to m.w + 2 and must accept them.
    for (int y = -2; y < m.h + 2; ++y)
        for (int x = -2; x < m.w + 2; ++x) {
            const int ix = ox + x, iy = oy + y;
            if (ix < 0 || iy < 0 || ix >= img.w || iy >= img.h || !img.Opaque(ix, iy)) continue;
            const float a = m.At(x, y);
            // The cut's lower-right wall catches the light, its upper-left wall is in shade.
            const float lit = m.At(x - 1, y - 1) - a;
            Vec3 under = Get(img, ix, iy);
            Vec3 c = under;
            // lit is large just past a stroke's lower-right edge, where the upper-left neighbour
            // is covered and this pixel is not. Raised gold darkens there and brightens past the
            // opposite edge; a cut does the reverse of the first.
            if (raisedGold) {
                c = Lerp(c, Rgb(236, 190, 90), a);
                if (lit > 0.3f) c = c * 0.6f;
                if (m.At(x + 1, y + 1) - a > 0.3f) c = Clamp01(c * 1.3f);
            } else {
                c = Lerp(c, under * 0.38f, a);
                if (lit > 0.3f) c = Clamp01(Lerp(c, under * 1.25f + Rgb(20, 16, 8), 0.7f));
            }
            Put(img, ix, iy, c);
        }
}

// Darkens whatever is already there, the area under the rectangle included, so call it before
// painting the object itself. The radius is not capped here.
void DropShadow(art::Image& img, int x, int y, int w, int h, int radius, int offset) {
    for (int iy = y - 8; iy < y + h + 16; ++iy)
        for (int ix = x - 8; ix < x + w + 16; ++ix) {
            if (ix < 0 || iy < 0 || ix >= img.w || iy >= img.h || !img.Opaque(ix, iy)) continue;
            const float d =
                RoundRect(ix + 0.5f - x - offset, iy + 0.5f - y - offset, float(w), float(h), float(radius));
            // Deep inside the shadow (d <= -4) k is 0.45, and from d = 8 outwards it is 1. The
            // loop reaches 16 pixels past the far sides, so offsets above 8 cut the fade off.
            const float k = 1.f - 0.55f * (1.f - Smoothstep(-4.f, 8.f, d));
            Put(img, ix, iy, Get(img, ix, iy) * k);
        }
}

// Belongs after all other painting, since Put writes full 8-bit colours again.
void Finish(art::Image& img) {
    art::Quantise(img, 1.f);
}

} // namespace gui
