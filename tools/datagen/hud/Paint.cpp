/*
 * Paints small pictures from distance functions into a grid of samples finer than the pixels, each
 * sample holding a colour and a covered flag. Fills overwrite what lies under them, so shapes are
 * painted from back to front, while glows add light to what is already covered. Resolve then
 * reduces each block of samples to one opaque or transparent pixel, closes enclosed gaps and snaps
 * the colours. Shape and material functions work in pixel coordinates of the canvas, so they do
 * not depend on the supersampling factor.
 */
#include "Paint.h"

#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace hudart {

using art::Rgb;

// Both arrays are row-major with w * ss samples per row; a 30 by 30 canvas at ss 3 holds 8100.
// Samples start uncovered, so an untouched canvas resolves to a transparent picture.
Canvas::Canvas(int w, int h, int ss)
    : w_(w), h_(h), ss_(ss), color_(size_t(w) * h * ss * ss), covered_(size_t(w) * h * ss * ss, 0) {}

void Canvas::Fill(const Sdf& sdf, const Paint& paint, float bevel, float relief) {
    // Half the distance between the two probes that measure the slope, in pixels; about one sample
    // at the default ss of 3.
    const float e = 0.35f;
    const int sx0 = std::max(0, int(clip_[0] * ss_)),
              sx1 = int(std::min(float(w_ * ss_), clip_[2] * ss_ + 1));
    const int sy0 = std::max(0, int(clip_[1] * ss_)),
              sy1 = int(std::min(float(h_ * ss_), clip_[3] * ss_ + 1));
    for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx) {
            // Shapes are tested at the sample's centre: at ss 3 the first sample lies at 0.167
            // pixels.
            const float x = (sx + 0.5f) / ss_, y = (sy + 0.5f) / ss_;
            const float d = sdf(x, y);
            if (d >= 0) continue;
            Vec3 c = paint(x, y);
            // Only samples less than bevel pixels inside the edge are shaded; deeper ones keep the
            // plain paint colour.
            if (bevel > 0 && -d < bevel) {
                // the rim's slope faces outwards: towards the light on the upper left
                float gx = sdf(x + e, y) - sdf(x - e, y), gy = sdf(x, y + e) - sdf(x, y - e);
                const float l = std::sqrt(gx * gx + gy * gy);
                // The slope can vanish, as at a circle's centre, and dividing by its length would
                // then fail.
                if (l > 1e-6f) {
                    // Cosine between the outward slope and the direction to the upper left: 1 on a
                    // rim facing the light, -1 on the opposite one.
                    const float lit = (-gx - gy) / (l * 1.4142f);
                    // Shading is full at the edge and gone at depth bevel. With bevel 2, a sample
                    // 0.5 deep has t = 0.75; fully lit at relief 0.35 it is brightened by 1.26.
                    const float t = 1.f - (-d) / bevel;
                    c = c * (1.f + relief * lit * t);
                }
            }
            const size_t i = size_t(sy) * w_ * ss_ + sx;
            // Replaces any earlier colour without blending, so the order of the fills decides what
            // is visible.
            color_[i] = art::Clamp01(c);
            covered_[i] = 1;
        }
}

void Canvas::Fill(const Sdf& sdf, Vec3 color, float bevel, float relief) {
    Fill(
        sdf, [color](float, float) { return color; }, bevel, relief);
}

// Works on the box around its own radius and ignores Clip.
void Canvas::Glow(float cx, float cy, float radius, Vec3 color, float strength, bool cover) {
    const int x0 = std::max(0, int((cx - radius) * ss_)),
              x1 = std::min(w_ * ss_, int((cx + radius) * ss_) + 1);
    const int y0 = std::max(0, int((cy - radius) * ss_)),
              y1 = std::min(h_ * ss_, int((cy + radius) * ss_) + 1);
    for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
            const float x = (sx + 0.5f) / ss_, y = (sy + 0.5f) / ss_;
            const float r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / radius;
            if (r >= 1) continue;
            // Falls off with the square: at half the radius a strength of 0.8 leaves 0.2.
            const float k = strength * (1 - r) * (1 - r);
            const size_t i = size_t(sy) * w_ * ss_ + sx;
            if (covered_[i]) {
                color_[i] = art::Clamp01(color_[i] + color * k);
            } else if (cover && k > 0.35f) {
                // Bare samples are covered only where the light is strong, since pixels cannot be
                // half transparent. At strength 0.8 that is the inner third of the radius,
                // roughly.
                color_[i] = art::Clamp01(color * (0.55f + k));
                covered_[i] = 1;
            }
        }
}

namespace {

// Transparent pixels that the outside cannot reach (gaps between overlapping sparks) would show
// the screen through the picture: they take the colour of their opaque neighbours.
void FillHoles(art::Image& img) {
    // Floods inwards from the border through transparent pixels, by sides and not diagonals;
    // transparent pixels the flood misses are holes.
    const int w = img.w, h = img.h;
    std::vector<uint8_t> outside(size_t(w) * h, 0);
    std::vector<int> todo;
    // Marks a pixel when it is queued, so none enters the list twice.
    auto seed = [&](int x, int y) {
        const size_t i = size_t(y) * w + x;
        if (!outside[i] && !img.Opaque(x, y)) outside[i] = 1, todo.push_back(int(i));
    };
    for (int x = 0; x < w; ++x)
        seed(x, 0), seed(x, h - 1);
    for (int y = 0; y < h; ++y)
        seed(0, y), seed(w - 1, y);
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const int x = i % w, y = i / w;
        if (x > 0) seed(x - 1, y);
        if (x + 1 < w) seed(x + 1, y);
        if (y > 0) seed(x, y - 1);
        if (y + 1 < h) seed(x, y + 1);
    }
    // Holes close from their rims inwards, as a pixel needs an opaque neighbour to take colour
    // from. Pixels filled earlier in a pass already count as neighbours, and the loop ends with a
    // pass that changes nothing.
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (img.Opaque(x, y) || outside[size_t(y) * w + x]) continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const int u = x + dx, v = y + dy;
                    if (u < 0 || v < 0 || u >= w || v >= h || !img.Opaque(u, v)) continue;
                    const uint8_t* p = img.At(u, v);
                    r += p[0], g += p[1], b += p[2], ++n;
                }
                if (n) img.Set(x, y, uint8_t(r / n), uint8_t(g / n), uint8_t(b / n)), changed = true;
            }
    }
}

} // namespace

// The canvas is left untouched, so it can be resolved again with other settings or after more
// painting.
Frame Canvas::Resolve(int ox, int oy, bool crop, float threshold, float dither) const {
    Frame f;
    f.img = art::Image(w_, h_);
    f.x = ox, f.y = oy;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            Vec3 sum{0, 0, 0};
            int n = 0;
            for (int j = 0; j < ss_; ++j)
                for (int i = 0; i < ss_; ++i) {
                    const size_t k = size_t(y * ss_ + j) * w_ * ss_ + (x * ss_ + i);
                    if (!covered_[k]) continue;
                    sum = sum + color_[k];
                    ++n;
                }
            // At ss 3 the default threshold asks for 4.5 of 9 samples, so 5. The test for 0 keeps
            // a threshold of 0 from dividing by zero below.
            if (n == 0 || n < threshold * ss_ * ss_) continue;
            // Averages the covered samples alone, so an edge pixel keeps its full colour instead
            // of darkening.
            const Vec3 c = sum * (1.f / n);
            // never black: an opaque pixel keeps at least a dark brown
            f.img.Set(x, y, uint8_t(std::max(12.f, c.x * 255.f)), uint8_t(std::max(10.f, c.y * 255.f)),
                      uint8_t(std::max(8.f, c.z * 255.f)));
        }
    // Holes are filled before the colours are snapped, because averaged neighbours need not lie on
    // the colour grid.
    FillHoles(f.img);
    art::Quantise(f.img, dither);
    if (crop) art::CropFrame(f);
    return f;
}

Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r; };
}

// The sign is exact but the distance is approximate: with radii 20 and 10, a point 2 pixels beyond
// the long end gives 1. A bevel therefore comes out wider at the long ends.
Sdf Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float u = (x - cx) / rx, v = (y - cy) / ry;
        return (std::sqrt(u * u + v * v) - 1) * std::min(rx, ry);
    };
}

// Measures to a box shrunk by radius, then takes radius off again, which rounds the corners. The
// radius should be at most half the shorter side.
Sdf RoundBox(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
    };
}

Sdf Segment(float ax, float ay, float bx, float by, float r) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        // Clamping to the ends gives round caps; the small minimum turns a segment of no length
        // into a circle.
        const float t = std::clamp((px * dx + py * dy) / std::max(1e-6f, dx * dx + dy * dy), 0.f, 1.f);
        const float ex = px - dx * t, ey = py - dy * t;
        return std::sqrt(ex * ex + ey * ey) - r;
    };
}

Sdf Polygon(std::vector<std::pair<float, float>> pts) {
    return [pts = std::move(pts)](float x, float y) {
        float d = 1e9f;
        bool inside = false;
        // j trails i and starts at the last point, so the outline closes itself. With no points
        // the loop is skipped and everything counts as outside.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const auto [ax, ay] = pts[j];
            const auto [bx, by] = pts[i];
            const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
            const float t = std::clamp((px * dx + py * dy) / std::max(1e-6f, dx * dx + dy * dy), 0.f, 1.f);
            const float ex = px - dx * t, ey = py - dy * t;
            d = std::min(d, ex * ex + ey * ey);
            // Flips at each edge crossed by a ray along x. Comparing both ends with the same
            // strict test counts a shared corner once and skips level edges, so dy is never 0
            // here.
            if ((ay > y) != (by > y) && x < ax + (y - ay) * dx / dy) inside = !inside;
        }
        return inside ? -std::sqrt(d) : std::sqrt(d);
    };
}

// The band is centred on r: radius 10 and width 4 cover 8 to 12.
Sdf Ring(float cx, float cy, float r, float width) {
    return [=](float x, float y) {
        return std::fabs(std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r) - width / 2;
    };
}

// Negating b turns it inside out, so the result is inside a and outside b, and a bevel also
// follows the cut edge.
Sdf Minus(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Sdf Union(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

// The noise changes far faster along y than x, so the grain runs horizontally. Each material
// samples its own noise slice and seed, which keeps their patterns unrelated.
Vec3 Walnut(float x, float y, float scale) {
    const float g = art::Fbm(Vec3{x * 0.04f / scale, y * 0.5f / scale, 3}, 3, 71);
    const float ring = 0.5f + 0.5f * std::sin((y * 0.9f / scale + g * 9.f));
    return art::Lerp(Rgb(70, 42, 24), Rgb(118, 74, 40), 0.35f + 0.45f * ring * g + 0.2f * g);
}

Vec3 Brass(float x, float y, float shine) {
    const float n = art::ValueNoise(Vec3{x * 0.3f, y * 0.3f, 5}, 73);
    // brighter towards the upper left, as under the board's light
    const float l = std::clamp(0.75f + 0.25f * shine - 0.004f * (x + y), 0.55f, 1.1f);
    return art::Lerp(Rgb(150, 104, 40), Rgb(232, 186, 92), 0.4f + 0.3f * n) * l;
}

Vec3 Parchment(float x, float y) {
    const float n = art::Fbm(Vec3{x * 0.06f, y * 0.06f, 9}, 4, 77);
    return art::Lerp(Rgb(214, 192, 150), Rgb(240, 226, 190), n);
}

Vec3 Enamel(Vec3 base, float x, float y) {
    const float n = art::ValueNoise(Vec3{x * 0.2f, y * 0.2f, 11}, 79);
    return base * (0.9f + 0.2f * n);
}

// Two crossed diamonds make the four points, and a glow on top brightens them and rounds the
// middle.
void Star(Canvas& c, float cx, float cy, float size, Vec3 color, float angle) {
    c.Clip(cx - size - 1, cy - size - 1, cx + size + 1, cy + size + 1);
    for (int k = 0; k < 2; ++k) {
        const float a = angle + k * 1.5708f;
        const float dx = std::cos(a) * size, dy = std::sin(a) * size;
        c.Fill(
            [=](float x, float y) {
                // a thin diamond along the ray
                const float u = ((x - cx) * dx + (y - cy) * dy) / (size * size);
                const float v = (-(x - cx) * dy + (y - cy) * dx) / (size * size);
                return (std::fabs(u) + std::fabs(v) * 5.f - 1.f) * size * 0.2f;
            },
            color);
    }
    // Resets to no clipping at all, so a caller's own clip rectangle is lost after a star.
    c.NoClip();
    c.Glow(cx, cy, size * 0.9f, color, 0.8f, true);
}

} // namespace hudart
