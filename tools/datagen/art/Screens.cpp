// Stand-alone pictures: the board background of the overview, the start logo and the pointers.
#include "Art.h"
#include "Noise.h"
#include "Text.h"
#include "Textures.h"
#include "Views.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// The twelve insert places on the ring, (column, row), in insert-slot order.
const int kInsert[12][2] = {{2, 0}, {4, 0}, {6, 0}, {8, 2}, {8, 4}, {8, 6},
                            {6, 8}, {4, 8}, {2, 8}, {0, 6}, {0, 4}, {0, 2}};

const float kPlinthHalf = 4.47f; // the board's plinth covers the ring fields
const float kPlayHalf = 3.5f;    // the 7 x 7 playing area
const float kPlinthTop = -kSlabDepth;
const float kTableZ = -0.62f;

// Surface of the plinth's top: dark boards under the playing area, a lighter carved frame on
// the ring with the insert places let in as brass-rimmed slots.
void PlinthTop(const Hit& h, Vec3& a, Vec3& n) {
    float x = h.p.x, y = h.p.y;
    float m = std::max(std::fabs(x), std::fabs(y));
    if (m < kPlayHalf + 0.03f) {
        a = BoardWood(x, y, 0) * 0.8f;
        // Faint lines between the fields.
        float fx = std::fabs(x - std::round(x - 0.5f) - 0.5f),
              fy = std::fabs(y - std::round(y - 0.5f) - 0.5f);
        if (std::min(fx, fy) < 0.012f) a = a * 0.8f;
        return;
    }
    // Frame: lighter wood, grain running along the frame.
    bool alongX = std::fabs(y) > std::fabs(x);
    a = BoardWood(alongX ? y * 0.3f + 7.f : x * 0.3f + 3.f, alongX ? x : y, 0) * 1.35f;
    a = Lerp(a, Rgb(150, 100, 56), 0.25f);
    // Inlaid band where the frame meets the playing area and near the outer edge.
    if (std::fabs(m - kPlayHalf - 0.06f) < 0.02f || std::fabs(m - (kPlinthHalf - 0.1f)) < 0.015f) {
        a = Rgb(200, 156, 70) * (0.85f + 0.3f * ValueNoise(h.p * 80.f, 90));
        return;
    }
    for (const auto& s : kInsert) {
        float cx = s[0] - 4.f, cy = s[1] - 4.f;
        float dx = x - cx, dy = y - cy;
        float q = std::max(std::fabs(dx), std::fabs(dy));
        if (q > kTileHalf + 0.05f) continue;
        if (q > kTileHalf + 0.015f) {
            a = Rgb(206, 160, 72) * (0.8f + 0.35f * ValueNoise(h.p * 60.f, 91)); // brass rim
            n = Normalize(n + Vec3{dx, dy, 0} * (q > kTileHalf + 0.032f ? 4.f : -4.f));
            return;
        }
        // Recessed slot, darker: the game lays its brass insert arrow into it (and leaves it empty
        // where no tile may be pushed in).
        a = BoardWood(x, y, 0) * 0.55f;
        return;
    }
}

} // namespace

Frame BuildBackground() {
    Scene s;
    s.light.ambient = 0.55f;
    int table = s.AddMaterial(Mat(
        Rgb(160, 110, 60),
        [](const Hit& h, Vec3& a, Vec3& n, float&) {
            a = TableWood(h.p.x - h.p.y * 0.02f, h.p.y + h.p.x * 0.02f);
            (void)n;
        },
        0.12f));
    int plinth = s.AddMaterial(Mat(
        Rgb(90, 60, 36),
        [](const Hit& h, Vec3& a, Vec3& n, float& sp) {
            if (h.lp.z > 0.999f) {
                PlinthTop(h, a, n);
                sp = 0.18f;
            } else {
                // Side of the plinth: end grain, darker.
                a = BoardWood(h.p.x + h.p.y, h.p.z * 4.f, 0) * 0.9f;
            }
        },
        0.15f));
    s.Box({0, 0, kTableZ - 0.1f}, {9, 9, 0.1f}, table);
    float ph = (kPlinthTop - kTableZ) / 2;
    s.Box({0, 0, kTableZ + ph}, {kPlinthHalf, kPlinthHalf, ph}, plinth, {}, 0.04f);
    // A low step around the plinth's foot.
    s.Box({0, 0, kTableZ + 0.03f}, {kPlinthHalf + 0.08f, kPlinthHalf + 0.08f, 0.03f}, plinth, {}, 0.02f);
    RenderOptions o;
    o.ss = 2;
    o.silhouetteInk = 0;
    o.innerInk = 0;
    o.shadowSoft = 2.5f;
    o.shadowFloor = 0.15f;
    Camera cam = BoardCamera(kNormal);
    // The world origin is the centre of field (4, 4), which lies at (395, 300) on the screen.
    Window w{-395, -300, 800, 600};
    Frame f = Render(s, cam, w, o);
    // Darken the screen's corners a little (a soft vignette) to hold the eye on the board.
    for (int y = 0; y < f.img.h; ++y)
        for (int x = 0; x < f.img.w; ++x) {
            float dx = (x - 400) / 430.f, dy = (y - 300) / 360.f;
            float v = 1.f - 0.35f * Smoothstep(0.6f, 1.4f, std::sqrt(dx * dx + dy * dy));
            uint8_t* p = f.img.At(x, y);
            uint8_t r = uint8_t(p[0] * v), g = uint8_t(p[1] * v), b = uint8_t(p[2] * v);
            SnapPixel(r, g, b);
            f.img.Set(x, y, r, g, b);
        }
    f.x = f.y = 0;
    return f;
}

} // namespace art

namespace art {

namespace {

// Fills a polygon with `color` where at least half of the 4 x 4 samples of a pixel are inside.
void FillPolygon(Image& img, const std::vector<std::pair<float, float>>& pts, Vec3 color, float grow = 0) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& p : pts)
        x0 = std::min(x0, p.first), x1 = std::max(x1, p.first), y0 = std::min(y0, p.second),
        y1 = std::max(y1, p.second);
    auto inside = [&](float x, float y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            auto [xi, yi] = pts[i];
            auto [xj, yj] = pts[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        if (in || grow <= 0) return in;
        // Within `grow` of an edge counts as inside (outlines).
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            auto [xi, yi] = pts[i];
            auto [xj, yj] = pts[j];
            float dx = xj - xi, dy = yj - yi, l2 = dx * dx + dy * dy;
            float t = std::clamp(((x - xi) * dx + (y - yi) * dy) / l2, 0.f, 1.f);
            float ex = x - xi - dx * t, ey = y - yi - dy * t;
            if (ex * ex + ey * ey <= grow * grow) return true;
        }
        return false;
    };
    for (int y = std::max(0, int(y0 - grow) - 1); y <= std::min(img.h - 1, int(y1 + grow) + 1); ++y)
        for (int x = std::max(0, int(x0 - grow) - 1); x <= std::min(img.w - 1, int(x1 + grow) + 1); ++x) {
            int n = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    n += inside(x + (i + 0.5f) / 4, y + (j + 0.5f) / 4);
            if (n < 8) continue;
            img.Set(x, y, uint8_t(color.x * 255), uint8_t(color.y * 255), uint8_t(color.z * 255));
        }
}

void Shade(Image& img, int x, int y, float k) {
    uint8_t* p = img.At(x, y);
    for (int c = 0; c < 3; ++c)
        p[c] = uint8_t(std::clamp(p[c] * k, 0.f, 255.f));
}

} // namespace

Frame BuildCursor(int which) {
    Frame f;
    f.img = Image(32, 32);
    const Vec3 outline = Rgb(52, 38, 24);
    if (which != 2) {
        // Pointer: a slim arrow with its tip at pixel (0, 0).
        std::vector<std::pair<float, float>> arrow = {{1.3f, 1.3f},  {1.3f, 21.f}, {6.f, 17.f},
                                                      {9.8f, 25.5f}, {13.f, 24.f}, {9.6f, 15.8f},
                                                      {15.6f, 15.8f}};
        FillPolygon(f.img, arrow, outline, 1.4f);
        FillPolygon(f.img, arrow, Rgb(244, 214, 120));
        // Light on the upper left, shade on the lower right of the face.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint8_t* p = f.img.At(x, y);
                if (p[0] < 200) continue;
                Shade(f.img, x, y, 1.08f - 0.018f * (x + y) * 0.5f);
            }
    } else {
        // Waiting: an hourglass in a brass frame with the sand running.
        FillPolygon(f.img, {{6, 1}, {26, 1}, {26, 5}, {6, 5}}, outline, 1.2f);
        FillPolygon(f.img, {{6, 27}, {26, 27}, {26, 31}, {6, 31}}, outline, 1.2f);
        std::vector<std::pair<float, float>> glass = {{9, 5},   {23, 5}, {17.5f, 16},
                                                      {23, 27}, {9, 27}, {14.5f, 16}};
        FillPolygon(f.img, glass, outline, 1.2f);
        FillPolygon(f.img, glass, Rgb(214, 230, 236));
        FillPolygon(f.img, {{11.5f, 8}, {20.5f, 8}, {16, 15}}, Rgb(232, 180, 84));
        FillPolygon(f.img, {{10.5f, 26}, {21.5f, 26}, {16, 20.5f}}, Rgb(232, 180, 84));
        FillPolygon(f.img, {{15.4f, 14}, {16.6f, 14}, {16.6f, 24}, {15.4f, 24}}, Rgb(232, 180, 84));
        FillPolygon(f.img, {{6, 1}, {26, 1}, {26, 5}, {6, 5}}, Rgb(196, 140, 64));
        FillPolygon(f.img, {{6, 27}, {26, 27}, {26, 31}, {6, 31}}, Rgb(196, 140, 64));
        FillPolygon(f.img, {{7, 2}, {25, 2}, {25, 3}, {7, 3}}, Rgb(240, 200, 120));
        FillPolygon(f.img, {{7, 28}, {25, 28}, {25, 29}, {7, 29}}, Rgb(240, 200, 120));
    }
    Quantise(f.img, 0);
    f.x = f.y = 0;
    return f;
}

Frame BuildLogo() {
    Frame f;
    f.img = Image(800, 600);
    Image& img = f.img;
    // Warm table wood under a soft spotlight.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            Vec3 c = TableWood(x / 210.f, y / 140.f) * 0.8f;
            float dx = (x - 400) / 420.f, dy = (y - 260) / 330.f;
            float v = 1.15f - 0.75f * Smoothstep(0.2f, 1.3f, std::sqrt(dx * dx + dy * dy));
            c = Clamp01(c * v);
            img.Set(x, y, uint8_t(c.x * 255), uint8_t(c.y * 255), uint8_t(c.z * 255));
        }
    // A band of darker wood with brass lines behind the title.
    for (int y = 70; y < 250; ++y)
        for (int x = 0; x < 800; ++x) {
            bool line = y == 74 || y == 78 || y == 242 || y == 246;
            if (line) {
                img.Set(x, y, 208, 160, 72);
            } else if (y > 78 && y < 242) {
                Shade(img, x, y, 0.55f);
            }
        }
    // The title: golden letters with a bevel, lit from the upper left, over a drop shadow.
    TextMask m;
    if (RenderTextMask("Corvellan", "serif-bold", 128, m)) {
        int ox = 400 - m.w / 2, oy = 160 - m.h / 2 - 6;
        for (int y = 0; y < m.h + 12; ++y)
            for (int x = 0; x < m.w + 12; ++x) {
                float a = 0;
                for (int j = -3; j <= 3; ++j)
                    for (int i = -3; i <= 3; ++i)
                        a = std::max(a, m.At(x - 5 + i, y - 6 + j) * (1 - (i * i + j * j) / 20.f));
                int tx = ox + x, ty = oy + y;
                if (a > 0 && tx >= 0 && ty >= 0 && tx < 800 && ty < 600) Shade(img, tx, ty, 1 - 0.75f * a);
            }
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                float a = m.At(x, y);
                if (a <= 0) continue;
                // Bevel height: how deep inside the letter the pixel lies.
                auto hgt = [&](int px, int py) {
                    float s = 0;
                    for (int j = -2; j <= 2; ++j)
                        for (int i = -2; i <= 2; ++i)
                            s += m.At(px + i, py + j);
                    return s / 25.f;
                };
                float gx = hgt(x + 1, y) - hgt(x - 1, y), gy = hgt(x, y + 1) - hgt(x, y - 1);
                Vec3 n = Normalize({-gx * 3.f, -gy * 3.f, 1});
                float l = std::max(0.f, Dot(n, Normalize({-0.6f, -0.7f, 0.8f})));
                float band = 0.5f + 0.5f * std::sin(y * 0.07f);
                Vec3 gold =
                    Lerp(Rgb(170, 110, 30), Rgb(250, 214, 120), 0.35f + 0.65f * l) * (0.9f + 0.12f * band);
                gold = gold + Vec3{1, 1, 1} * (0.5f * std::pow(l, 12.f));
                int tx = ox + x, ty = oy + y;
                if (tx < 0 || ty < 0 || tx >= 800 || ty >= 600) continue;
                uint8_t* p = img.At(tx, ty);
                Vec3 under = Rgb(p[0], p[1], p[2]);
                Vec3 c = Clamp01(Lerp(under, gold, a));
                img.Set(tx, ty, uint8_t(c.x * 255), uint8_t(c.y * 255), uint8_t(c.z * 255));
            }
    }
    DrawText(img, 0, 0, "", 10, {});
    TextMask sub;
    if (RenderTextMask("a game of shifting paths", "serif-bold-italic", 26, sub)) {
        int ox = 400 - sub.w / 2, oy = 214;
        for (int y = 0; y < sub.h; ++y)
            for (int x = 0; x < sub.w; ++x) {
                float a = sub.At(x, y);
                if (a <= 0) continue;
                uint8_t* p = img.At(ox + x, oy + y);
                Vec3 c = Lerp(Rgb(p[0], p[1], p[2]), Rgb(236, 220, 180), a);
                img.Set(ox + x, oy + y, uint8_t(c.x * 255), uint8_t(c.y * 255), uint8_t(c.z * 255));
            }
    }
    // The four figures in a row, in the order they sit around the board.
    const int order[4] = {3, 0, 2, 1};
    for (int k = 0; k < 4; ++k) {
        int fig = order[k];
        Frame p = RenderFigurePortrait(fig, 240.f, kPi / 4 + (k - 1.5f) * 0.25f);
        int footX = 160 + k * 160, footY = 540;
        AddShadow(p, -p.x + 6, -p.y + 3, 52, 24);
        Blit(img, p.img, footX + p.x, footY + p.y);
    }
    // Keep the corner under the version line dark so that white text reads there.
    for (int y = 581; y < 600; ++y)
        for (int x = 596; x < 800; ++x)
            img.Set(x, y, 26, 20, 16);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (!img.Opaque(x, y)) img.Set(x, y, 8, 8, 8);
    Quantise(img, 1.f);
    f.x = f.y = 0;
    return f;
}

} // namespace art
