#include "Model/IsoProjection.h"

#include <algorithm>

namespace corv::iso {

namespace {

int16_t I16(int32_t v) {
    return static_cast<int16_t>(v);
}

int Quadrant(Point v, Point p) {
    if (v.y <= p.y) return v.x <= p.x ? 0 : 1;
    return v.x > p.x ? 2 : 3;
}

} // namespace

Point FieldAnchor(const Geometry& g, int column, int row) {
    return ApplyScroll(g, {I16(g.originX + (column - row) * g.stepX + 340),
                           I16(g.originY + (column + row - 1) * g.stepY - 40)});
}

Point EffectAnchor(const Geometry& g, int column, int row) {
    return {I16(g.originX + (column - row) * g.stepX + 340),
            I16(g.originX + (column + row - 1) * g.stepY - 40)};
}

Point ApplyScroll(const Geometry& g, Point p) {
    return {I16(p.x - g.scrollU + g.scrollV), I16(p.y - g.scrollU - g.scrollV)};
}

int32_t ScrollLimit(const Geometry& g) {
    if (g.stepY == 0) return 0;
    const int32_t k = ((g.viewHeight / 2) / g.stepY) * g.stepX;
    const int32_t wide = static_cast<int32_t>(g.stepX) * (g.width - 1);
    const int32_t m = wide > k ? wide : k;
    return m - k;
}

int32_t ScrollLow(const Geometry& g) {
    // A board wider than the view (the close-up) may scroll as far before its start as the upper
    // bound leaves after its end, so that the corner fields can come to the middle of the view.
    if (g.stepY == 0 || static_cast<int32_t>(g.stepX) * (g.width - 1) <= g.viewWidth) return 0;
    return -((g.viewHeight / 2) / g.stepY) * g.stepX;
}

int32_t ClampScroll(const Geometry& g, int32_t value) {
    const int32_t low = ScrollLow(g);
    if (value < low) return low;
    const int32_t limit = ScrollLimit(g);
    return value > limit ? limit : value;
}

void CenterScroll(const Geometry& g, int x, int y, int32_t& scrollU, int32_t& scrollV) {
    const int32_t a = x - g.viewWidth / 2;
    const int16_t d = I16(y - g.viewHeight / 2 - a);
    scrollU = ClampScroll(g, a + d / 2);
    scrollV = ClampScroll(g, d / 2);
}

// Whether p lies on the segment a-b (exactly, in integers).
static bool OnSegment(Point a, Point b, Point p) {
    const int64_t cross =
        static_cast<int64_t>(b.x - a.x) * (p.y - a.y) - static_cast<int64_t>(b.y - a.y) * (p.x - a.x);
    if (cross != 0) return false;
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}

bool PointInPolygon(const Point* poly, int count, Point p) {
    if (!poly || count < 3) return false;
    // Outside the bounding box is outside (and on its border at most on an edge).
    int16_t minX = poly[0].x, maxX = poly[0].x, minY = poly[0].y, maxY = poly[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, poly[i].x);
        maxX = std::max(maxX, poly[i].x);
        minY = std::min(minY, poly[i].y);
        maxY = std::max(maxY, poly[i].y);
    }
    if (p.x <= minX || p.x >= maxX || p.y <= minY || p.y >= maxY) return false;
    Point prev = poly[count - 1];
    int prevQ = Quadrant(prev, p);
    int winding = 0;
    for (int i = 0; i < count; ++i) {
        const Point cur = poly[i];
        const int q = Quadrant(cur, p);
        switch ((q - prevQ + 4) % 4) {
        case 1:
            ++winding;
            break;
        case 3:
            --winding;
            break;
        case 2: {
            // The edge passes across the point's quadrants: which side of it is the point on?
            const int32_t dy = cur.y - prev.y;
            // (in 64 bits: 16-bit coordinates can be 65535 apart both ways)
            const int32_t xi = dy == 0 ? prev.x
                                       : prev.x + static_cast<int32_t>(static_cast<int64_t>(p.y - prev.y) *
                                                                       (cur.x - prev.x) / dy);
            if (xi == p.x) return false;
            if ((p.x > xi) == (cur.y > prev.y))
                winding -= 2;
            else
                winding += 2;
            break;
        }
        default:
            break;
        }
        prev = cur;
        prevQ = q;
    }
    if (winding == 0 || winding % 4 != 0) return false;
    if (!(winding == 4 || winding == -4 || winding > 0)) return false;
    // The count finds points on edges that cross the point's row; a point on an edge along its
    // row or column can count as inside, so an inside answer is refused for every edge point.
    for (int i = 0; i < count; ++i)
        if (OnSegment(poly[i], poly[(i + 1) % count], p)) return false;
    return true;
}

Point FieldCentre(const Geometry& g, int column, int row) {
    const Point a = FieldAnchor(g, column, row);
    const bool zoomed = g.stepX == kZoomStepX;
    const Point* poly = zoomed ? kZoomPickPolygon : kPickPolygon;
    return {I16(a.x + (poly[0].x + poly[2].x) / 2), I16(a.y + (poly[1].y + poly[3].y) / 2)};
}

int FieldAtPoint(const Geometry& g, Point p) {
    const bool zoomed = g.stepX == kZoomStepX;
    const Point* poly = zoomed ? kZoomPickPolygon : kPickPolygon;
    for (int r = 0; r < g.height; ++r) {
        for (int c = 0; c < g.width; ++c) {
            const Point a = FieldAnchor(g, c, r);
            Point placed[4];
            for (int k = 0; k < 4; ++k)
                placed[k] = {I16(a.x + poly[k].x), I16(a.y + poly[k].y)};
            if (PointInPolygon(placed, 4, p)) return c + r * g.width;
        }
    }
    return -1;
}

} // namespace corv::iso
