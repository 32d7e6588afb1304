// A small 2-D painter for the game screen's interface art and effects: shapes given by signed
// distance (pixels, < 0 inside) are filled into a supersampled canvas with their material's
// colour, lit by the board art's light from the upper left through a bevel at their rim, and
// resolved by a coverage threshold into opaque or transparent pixels (never blended towards
// black), then snapped to the 16-bit colour grid.
#pragma once

#include "Image.h"
#include "Vec.h"

#include <functional>
#include <vector>

namespace hudart {

using art::Frame;
using art::Vec3;

using Sdf = std::function<float(float x, float y)>;
using Paint = std::function<Vec3(float x, float y)>;

class Canvas {
public:
    Canvas(int w, int h, int ss = 3);
    // Fills the inside of sdf; a bevel of `bevel` pixels at the rim is lit from the upper left
    // (strength `relief`), so plates look raised.
    void Fill(const Sdf& sdf, const Paint& paint, float bevel = 0, float relief = 0.35f);
    void Fill(const Sdf& sdf, Vec3 color, float bevel = 0, float relief = 0.35f);
    // Adds light (a glow) to covered samples and covers the glow's core where it is bright.
    void Glow(float cx, float cy, float radius, Vec3 color, float strength, bool cover);
    // The picture: (ox, oy) is the frame's offset from the drawing point; crop trims it.
    Frame Resolve(int ox, int oy, bool crop = true, float threshold = 0.5f, float dither = 0.6f) const;
    // Limits the following fills to a pixel rectangle (for small shapes on large canvases).
    void Clip(float x0, float y0, float x1, float y1) {
        clip_[0] = x0, clip_[1] = y0, clip_[2] = x1, clip_[3] = y1;
    }
    void NoClip() { Clip(-1e9f, -1e9f, 1e9f, 1e9f); }
    int W() const { return w_; }
    int H() const { return h_; }

private:
    int w_, h_, ss_;
    std::vector<Vec3> color_;
    std::vector<uint8_t> covered_;
    float clip_[4] = {-1e9f, -1e9f, 1e9f, 1e9f};
};

// Signed distances.
Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf RoundBox(float x0, float y0, float x1, float y1, float radius);
Sdf Segment(float ax, float ay, float bx, float by, float r);
Sdf Polygon(std::vector<std::pair<float, float>> pts);
Sdf Ring(float cx, float cy, float r, float width);
Sdf Minus(Sdf a, Sdf b);
Sdf Union(Sdf a, Sdf b);

// The materials of the board's art.
Vec3 Walnut(float x, float y, float scale = 1);
Vec3 Brass(float x, float y, float shine = 1);
Vec3 Parchment(float x, float y);
Vec3 Enamel(Vec3 base, float x, float y);

// A four-pointed twinkle star (pixels of a canvas), for sparks.
void Star(Canvas& c, float cx, float cy, float size, Vec3 color, float angle = 0);

} // namespace hudart
