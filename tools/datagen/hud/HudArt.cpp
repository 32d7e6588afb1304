#include "HudArt.h"

#include "Noise.h"
#include "Paint.h"
#include "Render.h"
#include "../art/Text.h"

#include <algorithm>
#include <cmath>

namespace hudart {

using art::Lerp;
using art::Rgb;

namespace {

constexpr float kPi = 3.14159265f;
const Vec3 kGold = Rgb(255, 226, 130);
const Vec3 kInk = Rgb(46, 30, 18);

// Binds the scale to a texture function so that it fits the Paint signature. The value is captured
// by copy because the paint outlives this call.
Paint WalnutPaint(float scale = 1) {
    return [scale](float x, float y) { return Walnut(x, y, scale); };
}
Paint BrassPaint(float shine = 1) {
    return [shine](float x, float y) { return Brass(x, y, shine); };
}
Paint ParchmentPaint() {
    return [](float x, float y) { return Parchment(x, y); };
}

// A brass rivet.
void Rivet(Canvas& c, float x, float y, float r = 2.2f) {
    // The ink disc is 0.8 pixels larger than the brass one, which leaves a thin dark outline.
    c.Fill(Circle(x, y, r + 0.8f), kInk);
    c.Fill(Circle(x, y, r), BrassPaint(1.2f), r, 0.6f);
}

// A framed plate: walnut frame, brass inlay, parchment face.
void Plate(Canvas& c, float x0, float y0, float x1, float y1, float frame = 5) {
    c.Fill(RoundBox(x0, y0, x1, y1, 5), kInk);
    c.Fill(RoundBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 4.5f), WalnutPaint(), 3, 0.5f);
    // Each layer covers the middle of the one before, so only its border stays visible. With frame
    // 5, walnut shows from 1 to 3.5 pixels, brass from 3.5 to 5, and parchment fills the rest.
    c.Fill(RoundBox(x0 + frame - 1.5f, y0 + frame - 1.5f, x1 - frame + 1.5f, y1 - frame + 1.5f, 3),
           BrassPaint(), 1.2f, 0.5f);
    c.Fill(RoundBox(x0 + frame, y0 + frame, x1 - frame, y1 - frame, 2), ParchmentPaint(), 2, -0.25f);
}

} // namespace

// ---- time display -------------------------------------------------------------------------------

std::vector<Frame> ClockFrames() {
    std::vector<Frame> out;
    for (int i = 0; i < 10; ++i) {
        Canvas c(76, 70);
        const float cx = 38, cy = 35;
        c.Fill(Circle(cx, cy, 33), kInk);
        c.Fill(Circle(cx, cy, 32), WalnutPaint(), 4, 0.5f);
        c.Fill(Ring(cx, cy, 26, 4), BrassPaint(), 2, 0.6f);
        c.Fill(Circle(cx, cy, 23.5f), ParchmentPaint(), 3, -0.3f);
        for (int k = 0; k < 12; ++k) {
            const float a = k * kPi / 6;
            // Every third mark is longer, starting at 16.5 instead of 19: those at 12, 3, 6 and 9
            // o'clock. Sine for x and minus cosine for y count the angle clockwise from the top.
            const float r0 = k % 3 ? 19.f : 16.5f;
            c.Fill(Segment(cx + std::sin(a) * r0, cy - std::cos(a) * r0, cx + std::sin(a) * 21,
                           cy - std::cos(a) * 21, k % 3 ? 0.6f : 1.0f),
                   kInk);
        }
        // the hand sweeps once round over the loop; the balance wheel's spokes turn back and forth
        const float a = i * 2 * kPi / 10;
        // Ten frames of 36 degrees: the last stands at 324, so the step back to frame 0 is as
        // large as the others and the loop does not stall on a doubled frame.
        c.Fill(Segment(cx, cy, cx + std::sin(a) * 17, cy - std::cos(a) * 17, 1.3f), Rgb(90, 30, 22));
        // Swings between -0.8 and 0.8 radians, once there and back in the ten frames, so it closes
        // together with the hand.
        const float b = std::sin(i * 2 * kPi / 10) * 0.8f;
        c.Fill(Segment(cx + std::cos(b) * 7, cy + 8 + std::sin(b) * 2, cx - std::cos(b) * 7,
                       cy + 8 - std::sin(b) * 2, 0.9f),
               BrassPaint());
        c.Fill(Circle(cx, cy, 2.6f), BrassPaint(1.3f), 2, 0.6f);
        for (int k = 0; k < 4; ++k)
            Rivet(c, cx + std::cos(k * kPi / 2 + kPi / 4) * 29, cy + std::sin(k * kPi / 2 + kPi / 4) * 29,
                  1.6f);
        out.push_back(c.Resolve(0, 0, false));
    }
    return out;
}

namespace {

constexpr int kGlassW = 50, kGlassH = 128;
// Half width of the glass at height y (pixels of the hourglass frame).
float GlassHalf(float y) {
    // At y = 12 u is 1 and the half width 19; at y = 38 u is 0.5 and the result about 13.9; at the
    // neck, y = 64, only 3 remains. The clamp holds the width at 19 for heights beyond the glass.
    const float t = (y - 12) / (kGlassH - 24); // 0 top of the glass .. 1 bottom
    const float u = std::fabs(t - 0.5f) * 2;   // 1 at the ends, 0 at the neck
    return 3.f + 16.f * std::pow(std::clamp(u, 0.f, 1.f), 0.55f);
}

} // namespace

std::vector<Frame> HourglassFrames() {
    std::vector<Frame> out;
    const int n = 30;
    const float cx = kGlassW / 2.f;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the ends exact: frame 0 has f = 0 with all the sand above, frame
        // 29 has f = 1 with all of it below.
        const float f = float(i) / (n - 1); // share of the sand that has run
        Canvas c(kGlassW, kGlassH);
        // posts behind the glass
        for (float px : {5.f, kGlassW - 5.f})
            c.Fill(RoundBox(px - 2.5f, 8, px + 2.5f, kGlassH - 8, 2), WalnutPaint(0.5f), 2, 0.5f);
        // glass
        auto glass = [cx](float x, float y) {
            // A value of 1 counts as outside, which cuts the glass off flat at both ends. Between
            // them only the horizontal distance to the wall is measured.
            if (y < 12 || y > kGlassH - 12) return 1.f;
            return std::fabs(x - cx) - GlassHalf(y);
        };
        c.Fill(
            glass,
            [](float x, float y) {
                return Lerp(Rgb(170, 196, 206), Rgb(222, 236, 240),
                            0.5f + 0.5f * std::sin(x * 0.2f + y * 0.05f));
            },
            2, 0.5f);
        // sand: the top chamber empties from its surface, the bottom fills as a heap
        const float neck = kGlassH / 2.f;
        // The upper surface sinks from 14 at the start to 62, just above the neck, at the end. A
        // quarter of the way through, the root is 0.5 and the level 38.
        const float topLevel = 14 + (neck - 16) * std::sqrt(f);
        // The heap's tip climbs at the same pace, from 114 to 68.
        const float heap = (kGlassH - 14) - (neck - 18) * std::sqrt(f);
        auto sand = [=](float x, float y) {
            // Keeps the sand 1.2 pixels off the wall, so a line of glass stays visible beside it.
            const float half = GlassHalf(y) - 1.2f;
            // The test on f is needed in the last frame: topLevel ends at 62, and the strip down
            // to the neck at 64 would otherwise still hold sand.
            if (y < neck && y > topLevel && f < 1) return std::fabs(x - cx) - half;
            // The surface drops 0.45 pixels for each pixel away from the axis, which gives the
            // heap its cone.
            const float top = heap + std::fabs(x - cx) * 0.45f;
            if (y > neck + 2 && y > top && f > 0) return std::fabs(x - cx) - half;
            return 1.f;
        };
        c.Fill(sand, [](float x, float y) {
            return Lerp(Rgb(206, 150, 70), Rgb(240, 196, 110),
                        art::ValueNoise(Vec3{x * 0.7f, y * 0.7f, 1}, 5));
        });
        // The falling stream joins the neck to the heap's tip and is left out of the first and
        // last frames, where nothing runs.
        if (f > 0 && f < 1) c.Fill(Segment(cx, neck - 2, cx, heap, 0.7f), Rgb(236, 190, 104));
        // a glint on the glass from the light on the upper left
        c.Fill(Segment(cx - 9, 20, cx - 12, 38, 1.0f), Rgb(246, 250, 250));
        c.Fill(Segment(cx - 10, kGlassH - 38, cx - 13, kGlassH - 22, 0.9f), Rgb(238, 246, 248));
        // caps
        for (float y : {1.f, kGlassH - 12.f}) {
            // Drawn after the posts, which reach from 8 to 120, so the caps hide their ends.
            c.Fill(RoundBox(0.5f, y, kGlassW - 0.5f, y + 11, 3), kInk);
            c.Fill(RoundBox(1.5f, y + 1, kGlassW - 1.5f, y + 10, 2.5f), WalnutPaint(), 3, 0.5f);
            c.Fill(RoundBox(4, y + 4, kGlassW - 4, y + 6.5f, 1), BrassPaint(), 1, 0.5f);
        }
        out.push_back(c.Resolve(0, 0, false));
    }
    return out;
}

std::vector<Frame> SandFrames() {
    // A short trickle of grains, centred on the hourglass (drawn at x 742, the glass's axis at 758).
    std::vector<Frame> out;
    for (int i = 0; i < 6; ++i) {
        Canvas c(8, 22);
        c.Fill(Segment(4, 0, 4, 22, 0.6f), Rgb(228, 176, 92));
        // A new seed for each frame makes the grains' sideways places and colours flicker.
        art::Rng rng(100 + i);
        for (int k = 0; k < 7; ++k) {
            // Grains start 3.3 pixels apart and fall 1.2 a frame, wrapping at 21: grain 6 in frame
            // 2 would be at 22.2 and reappears at 1.2.
            const float y = std::fmod(k * 3.3f + i * 1.2f, 21.f);
            c.Fill(Circle(4 + (rng.Uniform() - 0.5f) * 3, y, 0.9f),
                   Lerp(Rgb(214, 158, 76), Rgb(250, 214, 130), rng.Uniform()));
        }
        // The offset puts the canvas's middle on the glass's axis: 742 + 12 + 4 = 758.
        out.push_back(c.Resolve(12, 18, false));
    }
    return out;
}

std::vector<Frame> StopFrames() {
    std::vector<Frame> out;
    const int n = 14;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / (n - 1);
        Canvas c(120, 100);
        const float cx = 81, cy = 50; // over the hourglass's top (drawn at x 677, the glass at 733..783)
        // The same seed in every frame gives each star the same angle, speed and colour
        // throughout, so it flies on a straight path. The number of draws per star must not depend
        // on the frame, or the stars would swap values.
        art::Rng rng(7);
        for (int k = 0; k < 14; ++k) {
            const float a = k * 2 * kPi / 14 + rng.Uniform() * 0.3f;
            const float r = 8 + t * (28 + rng.Uniform() * 14);
            const float size = (1 - t) * (4 + rng.Uniform() * 3) + 0.5f;
            // Only the final frame, at t = 1, fails this test. The ring and glow end at t = 0.5,
            // so that frame is empty and nothing lingers when the effect stops.
            if (t < 0.95f)
                Star(c, cx + std::cos(a) * r, cy + std::sin(a) * r * 0.8f, size,
                     Lerp(kGold, Rgb(255, 250, 220), rng.Uniform()), a);
        }
        if (t < 0.5f) {
            // The ring grows from radius 6 to nearly 36 while its width thins from 3.5 towards
            // 0.5.
            c.Fill(Ring(cx, cy, 6 + t * 60, 3 * (1 - 2 * t) + 0.5f), Lerp(Rgb(255, 236, 160), kGold, t));
            c.Glow(cx, cy, 14 * (1 - t), Rgb(255, 240, 190), 1.2f, true);
        }
        Frame f = c.Resolve(0, 0, true);
        out.push_back(f);
    }
    return out;
}

// ---- insert arrows ---------------------------------------------------------------------------

namespace {

// An arrow lying on the board, pointing along the screen direction (dx, dy) (a diagonal of the
// isometric view), drawn in a 46 x 42 frame; `riddle` arrows are enamelled green with a brass rim.
Frame Arrow(float dx, float dy, bool riddle, int variant) {
    Canvas c(46, 42);
    const float cx = 23, cy = 21;
    // the board's diagonal directions are flatter than 45 degrees: (45, 41) per field
    const float l = std::sqrt(dx * dx + dy * dy);
    // u points along the arrow and v across it, both of length 1. P uses them to turn (forward,
    // sideways) into frame coordinates, so one outline serves all directions. A zero direction
    // would divide by zero.
    const float ux = dx / l, uy = dy / l, vx = -uy, vy = ux;
    auto P = [&](float a, float b) {
        return std::pair<float, float>{cx + ux * a + vx * b, cy + uy * a + vy * b};
    };
    const std::vector<std::pair<float, float>> shape = {P(17, 0),  P(2, -12), P(2, -5), P(-15, -5),
                                                        P(-15, 5), P(2, 5),   P(2, 12)};
    std::vector<std::pair<float, float>> shadow;
    for (auto [x, y] : shape)
        shadow.push_back({x + 2, y + 2});
    c.Fill(Polygon(shadow), Rgb(40, 28, 18));
    c.Fill(Polygon(shape), kInk);
    std::vector<std::pair<float, float>> inner;
    // Moves each corner a tenth of the way to the centre, leaving a border of the larger shape
    // visible around the inner one.
    for (auto [x, y] : shape)
        inner.push_back({x + (cx - x) * 0.1f, y + (cy - y) * 0.1f});
    if (riddle) {
        // Brass covers the full ink outline here, so the border left around the enamel is brass
        // rather than ink.
        c.Fill(Polygon(shape), BrassPaint(), 1, 0.3f);
        const Vec3 enamel = variant % 2 ? Rgb(60, 150, 120) : Rgb(50, 136, 110);
        c.Fill(
            Polygon(inner), [enamel](float x, float y) { return Enamel(enamel, x, y); }, 3, 0.6f);
    } else {
        c.Fill(Polygon(inner), BrassPaint(1.2f), 3.5f, 0.7f);
    }
    return c.Resolve(0, 0, false);
}

} // namespace

std::vector<Frame> ArrowFrames() {
    // screen directions: row 0 pushes south (down-left), column 0 east (down-right), row 8 north
    // (up-right), column 8 west (up-left)
    const float dirs[4][2] = {{-45, 41}, {45, 41}, {45, -41}, {-45, -41}};
    std::vector<Frame> out;
    for (int s = 0; s < 4; ++s)
        out.push_back(Arrow(dirs[s][0], dirs[s][1], false, s));
    // riddle arrows by insert slot: 0-2 down-left, 3-5 up-left, 6-8 up-right, 9-11 down-right
    const int slotDir[12] = {0, 0, 0, 3, 3, 3, 2, 2, 2, 1, 1, 1};
    // Riddle arrows follow the four plain ones, so slot s is frame 4 + s. Slot 3, for example, is
    // frame 7 and takes direction 3, up-left.
    for (int i = 0; i < 12; ++i)
        out.push_back(Arrow(dirs[slotDir[i]][0], dirs[slotDir[i]][1], true, i));
    return out;
}

// ---- the wand ------------------------------------------------------------------------------------

namespace {

// Draws the wand alone or with its sparkle. The phases assume a loop of eight frames, the count
// WandFrames asks for; the score panel uses the plain form as a still icon.
Frame Wand(int frame, bool sparkle) {
    Canvas c(30, 30);
    c.Fill(Segment(6, 25, 21, 10, 2.6f), kInk);
    c.Fill(Segment(6, 25, 21, 10, 1.8f), WalnutPaint(0.3f), 1.5f, 0.6f);
    c.Fill(Segment(5, 26, 8, 23, 2.4f), BrassPaint(), 1.5f, 0.6f);
    c.Fill(Circle(22, 9, 3.2f), kInk);
    c.Fill(Circle(22, 9, 2.5f), BrassPaint(1.4f), 2, 0.7f);
    if (sparkle) {
        const float a = frame * kPi / 8;
        // The star at the tip pulses between 2.5 and 7.5 over one full sine wave in eight frames,
        // so its size joins up at the loop's end.
        const float size = 5 + 2.5f * std::sin(frame * 2 * kPi / 8);
        Star(c, 22, 9, size, Rgb(255, 244, 200), a);
        art::Rng rng(40 + frame);
        for (int k = 0; k < 2; ++k)
            Star(c, 14 + rng.Uniform() * 14, 2 + rng.Uniform() * 14, 1.6f, kGold, 0);
    }
    return c.Resolve(0, 0, false);
}

} // namespace

std::vector<Frame> WandFrames() {
    std::vector<Frame> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(Wand(i, true));
    return out;
}

// ---- score panel and goal display -------------------------------------------------------------

namespace {

// The medallion is resolved first and the rendered figure is copied over it pixel by pixel,
// because the figure arrives as a finished picture and not as a shape to fill.
Frame Portrait(int fig) {
    // head and shoulders of the figure, on a medallion in its colour
    const art::FigureIdentity& id = art::Figure(fig);
    Canvas c(26, 30);
    c.Fill(RoundBox(0.5f, 0.5f, 25.5f, 29.5f, 6), kInk);
    c.Fill(RoundBox(1.5f, 1.5f, 24.5f, 28.5f, 5.5f), BrassPaint(), 1.5f, 0.6f);
    const Vec3 col = Rgb(id.r, id.g, id.b);
    c.Fill(
        RoundBox(3.5f, 3.5f, 22.5f, 26.5f, 4),
        [col](float x, float y) { return Enamel(col * 0.55f + Rgb(30, 24, 18), x, y); }, 2, -0.3f);
    Frame f = c.Resolve(0, 0, false);
    Frame fig3d = art::RenderFigurePortrait(fig, 34.f, 0.6f);
    // the upper part of the figure: offset is relative to its feet
    const int top = -fig3d.y - fig3d.img.h; // rows above the feet to the frame's top
    (void)top;
    art::Image& img = f.img;
    for (int y = 0; y < fig3d.img.h; ++y)
        for (int x = 0; x < fig3d.img.w; ++x) {
            if (!fig3d.img.Opaque(x, y)) continue;
            // The figure's x offset counts from its feet, so adding 13 centres it in the 26-pixel
            // frame. Vertically its top row goes to row 4 whatever its height, and the legs run
            // out of the window below.
            const int tx = 13 + fig3d.x + x, ty = 4 + (y - 0);
            // Keeps the figure inside the enamel field, which reaches from 3.5 to 22.5 and from
            // 3.5 to 26.5, so it cannot paint over the brass rim.
            if (tx < 4 || ty < 4 || tx > 21 || ty > 25) continue;
            const uint8_t* p = fig3d.img.At(x, y);
            img.Set(tx, ty, p[0], p[1], p[2]);
        }
    return f;
}

} // namespace

std::vector<Frame> ScorePanelGroup() {
    std::vector<Frame> out;
    // 0: the closed panel; the riddle label is written at (40, 8) of it
    {
        Canvas c(160, 40);
        Plate(c, 0, 0, 160, 40, 5);
        for (float x : {4.f, 156.f})
            for (float y : {4.f, 36.f})
                Rivet(c, x, y, 1.7f);
        // a folded-down tab with a small arrow: the panel opens on a click
        c.Fill(Polygon({{142, 16}, {150, 16}, {146, 22}}), Rgb(120, 84, 48));
        out.push_back(c.Resolve(0, 0, false));
    }
    // 1: the open panel with four rows (y 34 + 33 i relative to the panel)
    {
        Canvas c(160, 170);
        Plate(c, 0, 0, 160, 170, 5);
        for (int i = 0; i < 4; ++i) {
            const float y = 34 + 33 * i;
            c.Fill(
                RoundBox(10, y - 2, 150, y + 30, 3),
                [](float x, float y2) { return Parchment(x, y2) * 0.93f; }, 1.5f, -0.4f);
        }
        c.Fill(Polygon({{142, 14}, {150, 14}, {146, 8}}), Rgb(120, 84, 48));
        for (float x : {4.f, 156.f})
            for (float y : {4.f, 166.f})
                Rivet(c, x, y, 1.7f);
        out.push_back(c.Resolve(0, 0, false));
    }
    for (int fig = 0; fig < 4; ++fig)
        out.push_back(Portrait(fig));
    out.push_back(Wand(0, false));
    // 7: the hint plate of a person's turn, two lines of text (at y 7 and 24) under the panel
    {
        Canvas c(226, 46);
        Plate(c, 0, 0, 226, 46, 5);
        for (float x : {4.f, 222.f})
            for (float y : {4.f, 42.f})
                Rivet(c, x, y, 1.7f);
        out.push_back(c.Resolve(0, 0, false));
    }
    return out;
}

std::vector<Frame> GoalGroup() {
    std::vector<Frame> out;
    // 0: the goal frame, a parchment window in walnut for the goal object
    {
        Canvas c(91, 100);
        c.Fill(RoundBox(0.5f, 0.5f, 90.5f, 99.5f, 7), kInk);
        c.Fill(RoundBox(1.5f, 1.5f, 89.5f, 98.5f, 6.5f), WalnutPaint(), 4, 0.5f);
        c.Fill(RoundBox(8, 8, 83, 92, 4), BrassPaint(), 1.5f, 0.6f);
        c.Fill(RoundBox(10, 10, 81, 90, 3), ParchmentPaint(), 4, -0.35f);
        for (float x : {5.f, 86.f})
            for (float y : {5.f, 95.f})
                Rivet(c, x, y, 1.8f);
        out.push_back(c.Resolve(0, 0, false));
    }
    // 1..4: the card backs in the figures' colours, each with its figure's emblem shape
    for (int fig = 0; fig < 4; ++fig) {
        const art::FigureIdentity& id = art::Figure(fig);
        const Vec3 col = Rgb(id.r, id.g, id.b);
        Canvas c(91, 100);
        c.Fill(RoundBox(0.5f, 0.5f, 90.5f, 99.5f, 7), kInk);
        c.Fill(
            RoundBox(1.5f, 1.5f, 89.5f, 98.5f, 6.5f),
            [col](float x, float y) { return Enamel(col * 0.8f + Rgb(20, 16, 12), x, y); }, 4, 0.5f);
        c.Fill(RoundBox(7, 7, 84, 93, 4), BrassPaint(), 1.2f, 0.5f);
        c.Fill(
            RoundBox(9, 9, 82, 91, 3),
            [col](float x, float y) {
                // Diagonal stripes, since x + y is constant along a diagonal: 6 units at full
                // colour, then 6 at 0.86.
                const float diag = std::fmod(std::fabs(x + y), 12.f) < 6 ? 1.f : 0.86f;
                return Enamel(col * diag, x, y);
            },
            2, -0.3f);
        const float cx = 45.5f, cy = 50;
        c.Fill(Circle(cx, cy, 19), kInk);
        c.Fill(Circle(cx, cy, 18), BrassPaint(1.1f), 3, 0.6f);
        // Figure 0 gets a four-pointed star, 1 a house shape, 2 a crescent cut from a disc by a
        // shifted smaller one, and any other number a triangle.
        Sdf emblem = fig == 0   ? Polygon({{cx, cy - 12},
                                           {cx + 4, cy - 3},
                                           {cx + 12, cy},
                                           {cx + 4, cy + 3},
                                           {cx, cy + 12},
                                           {cx - 4, cy + 3},
                                           {cx - 12, cy},
                                           {cx - 4, cy - 3}})
                     : fig == 1 ? Polygon({{cx - 10, cy + 8},
                                           {cx - 10, cy - 2},
                                           {cx, cy - 11},
                                           {cx + 10, cy - 2},
                                           {cx + 10, cy + 8}})
                     : fig == 2 ? Minus(Circle(cx, cy, 11), Circle(cx + 6, cy - 3, 9))
                                : Polygon({{cx, cy - 12}, {cx + 11, cy + 9}, {cx - 11, cy + 9}});
        c.Fill(
            emblem, [col](float x, float y) { return Enamel(col, x, y); }, 2, 0.6f);
        out.push_back(c.Resolve(0, 0, false));
    }
    // 5: the computer player's sign: a brass clockwork cog with an eye
    {
        Canvas c(48, 48);
        auto cog = [](float x, float y) {
            // The angle decides the radius: cos(10a) goes through ten waves in a full turn, and
            // the part of each wave above 0.2 becomes a tooth reaching 21 instead of 17.5.
            const float dx = x - 24, dy = y - 24, r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
            const float teeth = std::cos(a * 10) > 0.2f ? 21.f : 17.5f;
            return r - teeth;
        };
        // Subtracting 1 from the distance grows the cog by a pixel all round, which leaves an ink
        // outline once the brass is filled over it.
        c.Fill([cog](float x, float y) { return cog(x, y) - 1; }, kInk);
        c.Fill(cog, BrassPaint(1.2f), 3, 0.6f);
        c.Fill(Circle(24, 24, 11), kInk);
        c.Fill(Circle(24, 24, 10), ParchmentPaint(), 2, -0.3f);
        c.Fill(Ellipse(24, 24, 7, 4.5f), Rgb(60, 120, 150));
        c.Fill(Circle(24, 24, 2.2f), Rgb(30, 34, 40));
        c.Fill(Circle(22, 22.5f, 1.0f), Rgb(240, 246, 250));
        // Half the canvas size as a negative offset, so the sign is centred on the point where it
        // is drawn.
        out.push_back(c.Resolve(-24, -24, false));
    }
    return out;
}

// ---- ceremony -------------------------------------------------------------------------------

namespace {

using namespace ceremony;

// The stone of the statues: marble, cool white with grey veins, its light and shade taken from
// the figure's own picture.
Vec3 Marble(float x, float y, float light) {
    const float vein = std::fabs(art::Fbm(Vec3{x * 0.04f, y * 0.04f, 13}, 4, 83) - 0.5f);
    const Vec3 stone = Lerp(Rgb(140, 138, 134), Rgb(238, 234, 224), std::pow(light, 0.8f));
    return stone * (vein < 0.015f ? 0.93f : 1.f);
}

// The floor: honey-coloured planks running into the hall, their seams meeting behind it; the
// plinths' shadows fall to the right (the light comes from the upper left).
Vec3 Floor(float x, float y) {
    const float depth = y + 520;
    const float u = (x - 400) / depth * 900; // across the planks
    const float along = 900000 / depth;      // into the hall
    const float plank = std::floor(u / 54);
    const float px = 900 / depth, py = 900000 / (depth * depth); // units per pixel
    const bool seam =
        std::fmod(u + 54000, 54.f) < 1.3f * px || std::fmod(along + plank * 97, 260.f) < 1.5f * py;
    const float grain = art::Fbm(Vec3{u * 0.02f, along * 0.012f, plank}, 3, 89);
    Vec3 c = Lerp(Rgb(150, 98, 52), Rgb(196, 140, 80), 0.3f + 0.6f * grain);
    if (seam) c = c * 0.62f;
    // warm light on the middle of the floor, darker at the sides and towards the viewer
    const float dx = (x - 420) / 520, dy = (y - 380) / 340;
    c = c * (0.62f + 0.45f * std::max(0.f, 1 - std::sqrt(dx * dx + dy * dy)));
    for (int place = 0; place < 4; ++place) {
        const float sx = (x - kFootX[place] - 26) / (kPlinthRx + 14),
                    sy = (y - kPlinthBase[place] - 4) / (kPlinthRy + 8);
        const float d = sx * sx + sy * sy;
        if (d < 1) c = c * (0.55f + 0.45f * d);
    }
    return c;
}

// A plinth, a walnut drum with brass bands, a felt top the figure stands on and a brass-framed
// plate on its front; the place as a numeral below the plate.
void Plinth(Canvas& c, int place) {
    const float cx = kFootX[place], top = kFootY[place], base = kPlinthBase[place];
    const float rx = kPlinthRx, ry = kPlinthRy;
    auto arc = [=](float x) { // the front half of an ellipse of the drum, below its centre
        const float s = std::clamp((x - cx) / rx, -1.f, 1.f);
        return ry * std::sqrt(1 - s * s);
    };
    c.Fill(
        [=](float x, float y) {
            return std::max({std::fabs(x - cx) - rx, top - y, y - (base + arc(x))});
        },
        kInk);
    // the body, turned: lit on the left, fluted
    c.Fill(
        [=](float x, float y) {
            return std::max({std::fabs(x - cx) - (rx - 1), top - y, y - (base + arc(x) - 1)});
        },
        [=](float x, float y) {
            const float s = std::clamp((x - cx) / rx, -1.f, 1.f);
            const float lit = 0.62f + 0.42f * std::sqrt(1 - s * s) - 0.22f * s;
            const float flute = 0.93f + 0.07f * std::cos(std::asin(s) * 16);
            return Walnut(x * 0.6f, y, 1.4f) * lit * flute;
        });
    // brass bands under the top and above the foot
    for (int band = 0; band < 2; ++band) {
        const float y0 = band == 0 ? top : base - 9;
        c.Fill(
            [=](float x, float y) {
                const float a = arc(x);
                return std::max({std::fabs(x - cx) - (rx - 1), y0 + a - y, y - (y0 + a + 7)});
            },
            [=](float x, float y) {
                const float s = std::clamp((x - cx) / rx, -1.f, 1.f);
                return Brass(x, y, 1.2f) * (0.7f + 0.45f * std::sqrt(1 - s * s) - 0.25f * s);
            });
    }
    // the top: a brass rim round green felt, with the figure's soft shadow at its feet
    c.Fill(Ellipse(cx, top, rx, ry), kInk);
    c.Fill(Ellipse(cx, top, rx - 1, ry - 1), BrassPaint(1.3f), 2, 0.6f);
    c.Fill(Ellipse(cx, top, rx - 7, ry - 3.5f), [=](float x, float y) {
        const float u = (x - cx) / 34, v = (y - top - 2) / 10;
        const float shade = std::min(1.f, 0.5f + 0.5f * std::sqrt(u * u + v * v));
        return Enamel(Rgb(44, 78, 54), x, y) * (1.05f - 0.2f * (y - top + ry) / (2 * ry)) * shade;
    });
    // the name plate
    const float px0 = cx - kPlateW / 2.f, py0 = float(kNameY[place] + kPlateTop);
    const float px1 = cx + kPlateW / 2.f, py1 = py0 + kPlateH;
    c.Fill(RoundBox(px0 - 1, py0 - 1, px1 + 1, py1 + 1, 5), kInk);
    c.Fill(RoundBox(px0, py0, px1, py1, 4.5f), BrassPaint(0.9f), 1.5f, 0.5f);
    c.Fill(
        RoundBox(px0 + 4, py0 + 4, px1 - 4, py1 - 4, 2.5f),
        [](float x, float y) { return Enamel(Rgb(38, 62, 46), x, y); }, 2, -0.3f);
    for (float rxv : {px0 + 2.5f, px1 - 2.5f})
        for (float ryv : {py0 + 2.5f, py1 - 2.5f})
            Rivet(c, rxv, ryv, 1.4f);
}

Frame CeremonyBackground() {
    Canvas c(800, 600, 2);
    // walnut panelling lit by a warm light behind the winner, a rail and a dado, the planked
    // floor from y = kFloorY, and the four plinths, the farthest first
    c.Fill(RoundBox(-10, -10, 810, kFloorY + 2, 0), [](float x, float y) {
        const float panel = std::fmod(x, 160.f) < 4 ? 0.7f : 1.f;
        const float dx = (x - 400) / 320, dy = (y - 150) / 260;
        const float spot = 0.7f + 0.45f * std::max(0.f, 1 - std::sqrt(dx * dx + dy * dy));
        return Walnut(x, y, 2.f) * panel * spot;
    });
    c.Fill(RoundBox(-10, kFloorY - 34, 810, kFloorY, 0), [](float x, float y) {
        const float panel = std::fmod(x + 40, 80.f) < 3 ? 0.6f : 1.f;
        return Walnut(x, y * 2, 1.f) * 0.72f * panel;
    });
    c.Fill(RoundBox(-10, kFloorY - 38, 810, kFloorY - 33, 1), BrassPaint(0.9f), 1.5f, 0.5f);
    c.Fill(RoundBox(-10, kFloorY - 6, 810, kFloorY + 1, 0), WalnutPaint(0.6f), 2, 0.4f);
    c.Fill(RoundBox(-10, kFloorY + 1, 810, 610, 0), Floor);
    for (int place : {0, 1, 2, 3})
        Plinth(c, place);
    Plate(c, 20, 18, 262, 92, 7);
    Frame f = c.Resolve(0, 0, false, 0.5f, 0.8f);
    art::DrawText(f.img, 46, 38, "Hall of Winners", 21, Rgb(96, 58, 28), "serif-bold");
    // the places' numerals, brass on the plinths below the plates
    static const char* const kNumeral[4] = {"I", "II", "III", "IV"};
    for (int place = 0; place < 4; ++place) {
        art::TextMask m;
        if (!art::RenderTextMask(kNumeral[place], "serif-bold", 15, m)) continue;
        const int y = kNameY[place] + kPlateTop + kPlateH + 5;
        art::DrawText(f.img, kFootX[place] - m.w / 2 + 1, y + 1, kNumeral[place], 15, Rgb(40, 24, 14),
                      "serif-bold");
        art::DrawText(f.img, kFootX[place] - m.w / 2, y, kNumeral[place], 15, Rgb(222, 176, 84),
                      "serif-bold");
    }
    art::Quantise(f.img, 0.5f);
    return f;
}

// The plate of a place no player took: its enamel engraved with a laurel wreath round a star.
Frame UnusedPlate() {
    Canvas c(kPlateW + 2, kPlateH + 2, 3);
    const float x0 = 1, y0 = 1, x1 = kPlateW + 1.f, y1 = kPlateH + 1.f;
    c.Fill(RoundBox(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 5), kInk);
    c.Fill(RoundBox(x0, y0, x1, y1, 4.5f), BrassPaint(0.9f), 1.5f, 0.5f);
    c.Fill(
        RoundBox(x0 + 4, y0 + 4, x1 - 4, y1 - 4, 2.5f),
        [](float x, float y) { return Enamel(Rgb(38, 62, 46), x, y); }, 2, -0.3f);
    for (float rxv : {x0 + 2.5f, x1 - 2.5f})
        for (float ryv : {y0 + 2.5f, y1 - 2.5f})
            Rivet(c, rxv, ryv, 1.4f);
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const Vec3 engraved = Rgb(186, 144, 64);
    const float rx = 19, ry = 15; // the wreath's ring
    auto leaf = [&](float lx, float ly, float angle, float len, float wid) {
        const float ca = std::cos(angle), sa = std::sin(angle);
        c.Fill(
            [=](float x, float y) {
                const float u = (x - lx) * ca + (y - ly) * sa, v = -(x - lx) * sa + (y - ly) * ca;
                return (std::sqrt(u * u / (len * len) + v * v / (wid * wid)) - 1) * wid;
            },
            engraved, 1.f, -0.4f);
    };
    for (int side = -1; side <= 1; side += 2) {
        // a branch on each side, from the tie at the bottom up round to the top, leaves in pairs
        for (int k = 0; k < 6; ++k) {
            const float t = kPi / 2 - side * (0.35f + k * 0.42f); // the angle on the ring
            const float px = cx + std::cos(t) * rx, py = cy + std::sin(t) * ry;
            const float tangent = t - side * kPi / 2;
            for (int out = -1; out <= 1; out += 2) {
                const float n = t + out * 0.5f;
                leaf(px + std::cos(n) * 3.2f, py + std::sin(n) * 2.6f, tangent + out * side * 0.55f, 4.4f,
                     1.7f);
            }
        }
        c.Fill(
            [=](float x, float y) {
                const float u = (x - cx) / rx, v = (y - cy) / ry;
                const float ring = std::fabs(std::sqrt(u * u + v * v) - 1) * ry - 0.6f;
                const bool onSide = side < 0 ? x < cx - 2 : x > cx + 2;
                return onSide && y > cy - ry * 0.8f ? ring : 1.f;
            },
            engraved);
    }
    c.Fill(Segment(cx - 4, cy + ry + 1, cx + 4, cy + ry + 1, 1.2f), engraved);
    // a five-pointed star in the wreath
    std::vector<std::pair<float, float>> star;
    for (int k = 0; k < 10; ++k) {
        const float a = -kPi / 2 + k * kPi / 5, r = k % 2 ? 3.f : 7.f;
        star.push_back({cx + std::cos(a) * r, cy + 1 + std::sin(a) * r});
    }
    c.Fill(Polygon(star), engraved, 1.f, -0.4f);
    // placed by the name's shadow position, as the plate under it
    return c.Resolve(-kPlateW / 2 - 1, kPlateTop - 1, false);
}

// A figure as a marble statue standing where a figure stands: feet at (kFootInFrameX,
// kFootInFrameY) of the place.
Frame Statue(int fig) {
    Frame f = art::RenderFigurePortrait(fig, kFigureScale, kPi / 4, false);
    for (int y = 0; y < f.img.h; ++y)
        for (int x = 0; x < f.img.w; ++x) {
            uint8_t* p = f.img.At(x, y);
            if (!(p[0] | p[1] | p[2])) continue;
            const float light = (0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) / 255.f;
            const Vec3 m = art::Clamp01(Marble(float(x + f.x), float(y + f.y), std::min(1.f, light * 1.5f)));
            p[0] = uint8_t(std::max(12.f, m.x * 255)), p[1] = uint8_t(std::max(10.f, m.y * 255)),
            p[2] = uint8_t(std::max(8.f, m.z * 255));
        }
    art::Quantise(f.img, 0.5f);
    f.x += kFootInFrameX, f.y += kFootInFrameY;
    return f;
}

Frame OkButton(int state) {
    Canvas c(30, 25);
    // In state 2 the tick moves one pixel right and down, as if pushed in with the button. State 1
    // differs only in shinier brass.
    const float press = state == 2 ? 1.f : 0.f;
    c.Fill(RoundBox(0.5f, 0.5f, 29.5f, 24.5f, 5), kInk);
    c.Fill(RoundBox(1.5f, 1.5f, 28.5f, 23.5f, 4.5f), BrassPaint(state == 1 ? 1.5f : 1.f), 3,
           state == 2 ? -0.5f : 0.6f);
    c.Fill(Polygon({{8 + press, 12 + press},
                    {12 + press, 17 + press},
                    {22 + press, 7 + press},
                    {20 + press, 5.5f + press},
                    {12 + press, 13.5f + press},
                    {10 + press, 10.5f + press}}),
           Rgb(60, 40, 22));
    return c.Resolve(0, 0, false);
}

// The ceremony's figure: turning round and hopping (a cheer); the feet at (kFootInFrameX,
// kFootInFrameY) of the place, lifted by the hop. The first and the last frame show the figure
// standing on its plinth, facing the hall, which the finished animation keeps showing.
std::vector<Frame> Cheer(int fig, int frames) {
    // a few facings are rendered and reused with the hop
    const int facings = 12;
    std::vector<Frame> turn(facings);
    art::ParallelFor(facings, [&](int k) {
        turn[size_t(k)] = art::RenderFigurePortrait(fig, kFigureScale, kPi / 4 + k * 2 * kPi / facings);
    });
    std::vector<Frame> out;
    for (int i = 0; i < frames; ++i) {
        const float t = float(i) / float(frames - 1);
        const Frame& src = turn[size_t(int(t * facings * (fig % 2 ? 1 : 2) + 0.5f) % facings)];
        const float hop = std::fabs(std::sin(t * kPi * (2 + fig))) * kHop;
        Frame f = src;
        f.x = kFootInFrameX + src.x;
        f.y = kFootInFrameY + src.y - int(hop);
        out.push_back(f);
    }
    return out;
}

// A brazier on a tall brass stand, the flame flickering; it stands on the floor beside the
// winner's plinth.
std::vector<Frame> Brazier(int which) {
    std::vector<Frame> out;
    for (int i = 0; i < 6; ++i) {
        Canvas c(64, kBrazierH);
        const float foot = kBrazierH - 2.f;
        c.Fill(Polygon({{14, 50}, {50, 50}, {42, 66}, {22, 66}}), kInk);
        c.Fill(Polygon({{15, 51}, {49, 51}, {41.5f, 65}, {22.5f, 65}}), BrassPaint(), 3, 0.6f);
        c.Fill(RoundBox(28, 64, 36, foot - 6, 2), WalnutPaint(0.5f), 2, 0.5f);
        c.Fill(RoundBox(26, 80, 38, 85, 1.5f), BrassPaint(), 1.5f, 0.5f);
        c.Fill(RoundBox(18, foot - 8, 46, foot, 2), BrassPaint(), 2, 0.5f);
        art::Rng rng(300 + which * 10 + i);
        for (int k = 0; k < 5; ++k) {
            const float x = 22 + k * 5 + (rng.Uniform() - 0.5f) * 3;
            const float h = 18 + rng.Uniform() * 16 + (k == 2 ? 8 : 0);
            c.Fill(Ellipse(x, 50 - h / 2, 4.5f, h / 2),
                   Lerp(Rgb(230, 110, 30), Rgb(250, 180, 60), rng.Uniform()));
            c.Fill(Ellipse(x, 50 - h / 3, 2.2f, h / 3), Rgb(255, 236, 150));
        }
        c.Glow(32, 36, 16, Rgb(255, 210, 120), 0.5f, false);
        out.push_back(c.Resolve(0, 0, false));
    }
    return out;
}

} // namespace

std::vector<Frame> CeremonyFrames() {
    std::vector<Frame> out;
    out.push_back(CeremonyBackground());
    for (int s = 0; s < 3; ++s)
        out.push_back(OkButton(s));
    const int counts[4] = {47, 41, 46, 29};
    for (int fig = 0; fig < 4; ++fig)
        for (Frame& f : Cheer(fig, counts[fig]))
            out.push_back(std::move(f));
    for (int d = 0; d < 2; ++d)
        for (Frame& f : Brazier(d))
            out.push_back(std::move(f));
    out.push_back(UnusedPlate());
    for (int fig = 0; fig < 4; ++fig)
        out.push_back(Statue(fig));
    return out;
}

Frame Quindar() {
    Canvas c(320, 240);
    Plate(c, 0, 0, 320, 240, 10);
    Frame f = c.Resolve(0, 0, false);
    for (int fig = 0; fig < 4; ++fig) {
        Frame p = art::RenderFigurePortrait(fig, 90.f, 0.5f + fig * 0.3f);
        // Blitted after Resolve, with the feet on a common line at y = 200 and 72 pixels apart;
        // each figure is turned 0.3 further than the one before.
        art::Blit(f.img, p.img, 52 + fig * 72 + p.x, 200 + p.y);
    }
    art::DrawText(f.img, 96, 40, "Corvellan", 34, Rgb(96, 60, 30), "serif-bold");
    art::Quantise(f.img, 0.5f);
    return f;
}

// ---- effects -----------------------------------------------------------------------------------

std::vector<Frame> WandSparks(int side) {
    // Sparks rising along the close-up tile's north (up-right) or west (up-left) edge: effect-point
    // relative, the edge runs from the top corner (230, -40) to (490, 190) or (-30, 190).
    std::vector<Frame> out;
    const float ax = 230, ay = -40, bx = side == 0 ? 490.f : -30.f, by = 190;
    // Effect coordinates of the canvas's top-left corner, with room at the left and above for
    // rising sparks. Positions below subtract it, and Resolve gets it back as the offset. Side 0
    // gives (200, -120), the other side (-60, -120).
    const float x0 = std::min(ax, bx) - 30, y0 = ay - 80;
    const int n = 30;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / (n - 1);
        Canvas c(int(std::fabs(bx - ax)) + 60, 320, 2);
        art::Rng rng(500 + side);
        for (int k = 0; k < 40; ++k) {
            const float along = rng.Uniform(), born = rng.Uniform() * 0.6f,
                        life = 0.25f + rng.Uniform() * 0.25f;
            // Share of the spark's life that has passed: born at 0.3 with a life of 0.4, it is
            // halfway at t = 0.5. Outside 0 to 1 it is not drawn.
            const float age = (t - born) / life;
            if (age < 0 || age > 1) continue;
            const float x = ax + (bx - ax) * along - x0 + (rng.Uniform() - 0.5f) * 16;
            const float y = ay + (by - ay) * along - y0 - age * 70;
            // A spark is 3 in size at birth and at its end, and 9 halfway.
            Star(c, x, y, 3 + 6 * std::sin(age * kPi), Lerp(kGold, Rgb(255, 255, 230), rng.Uniform()),
                 age * 2);
        }
        // the wall's line glows while the sparks rise
        const float glow = std::sin(t * kPi);
        // Thirteen glows lie about 29 pixels apart on an edge some 347 long; with a radius of 22
        // they overlap into one line.
        for (int k = 0; k <= 12; ++k) {
            const float u = k / 12.f;
            c.Glow(ax + (bx - ax) * u - x0, ay + (by - ay) * u - y0, 22, Rgb(255, 220, 140), 0.9f * glow,
                   true);
        }
        out.push_back(c.Resolve(int(x0), int(y0), true, 0.5f, 0.4f));
    }
    return out;
}

std::vector<Frame> CollectBurst() {
    std::vector<Frame> out;
    const int n = 16;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / (n - 1);
        Canvas c(80, 80);
        // One seed for all frames, so each star keeps its direction, speed and colour while t
        // carries it outwards.
        art::Rng rng(61);
        for (int k = 0; k < 12; ++k) {
            const float a = k * 2 * kPi / 12 + rng.Uniform() * 0.4f;
            const float r = 4 + t * (26 + rng.Uniform() * 8);
            // Paths are squashed to 0.85 vertically and drift up by 8 pixels. At t = 1 no star is
            // drawn and the glow is long over, so the burst ends on an empty frame.
            if (t < 0.97f)
                Star(c, 40 + std::cos(a) * r, 40 + std::sin(a) * r * 0.85f - t * 8, (1 - t) * 5 + 1,
                     Lerp(kGold, Rgb(255, 250, 220), rng.Uniform()), a + t * 3);
        }
        if (t < 0.45f) c.Glow(40, 40, 20 * (1 - t), Rgb(255, 240, 180), 1.3f, true);
        out.push_back(c.Resolve(0, -2, true));
    }
    return out;
}

std::vector<Frame> WandStar() {
    std::vector<Frame> out;
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / (n - 1);
        Canvas c(40, 40);
        // The star swells from 3 to almost 17 in the middle frames and shrinks back to 3, turning
        // slowly as it goes.
        Star(c, 20, 20, 3 + 14 * std::sin(t * kPi), Lerp(Rgb(255, 250, 220), kGold, t), t * 2);
        out.push_back(c.Resolve(-20, -20, true));
    }
    return out;
}

std::vector<Frame> PushOut() {
    // The figure's place dissolves into rising sparks under a column of light: the first frame
    // holds the whole column, the last nothing (played backwards it is the arrival).
    std::vector<Frame> out;
    const int n = 14;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / (n - 1);
        Canvas c(90, 110);
        const float cx = 45, base = 96;
        // False only for the last frame, where t is 1, so that one stays empty.
        if (t < 0.999f) {
            const float w = 16 * (1 - t), h = 80 * (1 - t * 0.6f);
            c.Fill(Ellipse(cx, base, 30 * (1 - t) + 2, 9 * (1 - t) + 1), Rgb(255, 226, 150));
            c.Fill(
                [=](float x, float y) {
                    // The largest of the three distances is the overlap of their areas: the sides
                    // and the two ends. The column's half width is 0.6 w at the base and w at the
                    // top, so it widens upwards.
                    return std::max(std::fabs(x - cx) - w * (0.6f + 0.4f * (base - y) / h),
                                    std::max(y - base, base - h - y));
                },
                [=](float, float y) { return Lerp(Rgb(255, 244, 200), Rgb(240, 200, 110), (base - y) / h); });
            art::Rng rng(81);
            for (int k = 0; k < 14; ++k) {
                // Sparks spread up to 12 pixels to either side at first and further as t grows,
                // while the line below lets them rise higher. The fixed seed keeps each on its own
                // path.
                const float x = cx + (rng.Uniform() - 0.5f) * 60 * (0.4f + t);
                const float y = base - rng.Uniform() * 90 * (0.3f + t);
                Star(c, x, y, (1 - t) * 4 + 1, kGold, k + t * 4);
            }
        }
        // Places the column's foot, (45, 96) on the canvas, at (40, 38) from the drawing point,
        // the same spot where CollectBurst has its centre.
        Frame f = c.Resolve(-5, -58, true);
        out.push_back(f);
    }
    return out;
}

} // namespace hudart
