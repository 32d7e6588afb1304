// The board's isometric projection: where a field lies on the screen for a given step size,
// origin and scroll, the scroll bounds and centring, and the point-in-polygon test used for
// picking and for the draw order. Pure 16-bit arithmetic, shared by the engine model, the drawing
// engine and the pointer mapping.
#pragma once

#include <cstdint>

namespace corv::iso {

// Steps from a field to its diagonal neighbour: overview and close-up.
constexpr int kStepX = 45, kStepY = 41;
constexpr int kZoomStepX = 262, kZoomStepY = 231;
// The game's projection origin and view.
constexpr int kOriginX = 15, kOriginY = 5;
constexpr int kViewWidth = 800, kViewHeight = 600;

struct Point {
    int16_t x = 0, y = 0;
    friend bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
};

struct Geometry {
    int16_t width = 9, height = 9; // fields per row and column
    int16_t stepX = kStepX, stepY = kStepY;
    int16_t originX = kOriginX, originY = kOriginY;
    int16_t viewWidth = kViewWidth, viewHeight = kViewHeight;
    int32_t scrollU = 0, scrollV = 0; // along the two screen diagonals
};

// The anchor of field (column, row) on the screen, scroll applied.
Point FieldAnchor(const Geometry& g, int column, int row);
// The unscrolled anchor used to place effects at a field. Its y is measured from originX, not
// originY, so effects sit originX - originY pixels below the field anchor.
Point EffectAnchor(const Geometry& g, int column, int row);
// Adds the current scroll to an unscrolled position.
Point ApplyScroll(const Geometry& g, Point p);
// The largest scroll value along either diagonal.
int32_t ScrollLimit(const Geometry& g);
// The smallest: 0 while the board fits the view's width (the overview); in the close-up as far
// below 0 as the upper bound reaches past the board's far end.
int32_t ScrollLow(const Geometry& g);
// A scroll value brought into ScrollLow .. ScrollLimit.
int32_t ClampScroll(const Geometry& g, int32_t value);
// The (clamped) scroll that puts the unscrolled screen point (x, y) in the middle of the view.
void CenterScroll(const Geometry& g, int x, int y, int32_t& scrollU, int32_t& scrollV);

// Whether p lies strictly inside the polygon (quadrant winding); a point on an edge is outside.
bool PointInPolygon(const Point* poly, int count, Point p);

// The default pick diamond of a field, relative to its anchor, for the overview and the close-up.
constexpr Point kPickPolygon[4] = {{39, 11}, {79, 48}, {39, 86}, {0, 49}};
constexpr Point kZoomPickPolygon[4] = {{230, -30}, {490, 200}, {230, 430}, {-30, 200}};

// A point inside field (column, row)'s default pick diamond (its centre).
Point FieldCentre(const Geometry& g, int column, int row);
// The field index (column + row x width) whose default pick diamond holds the point, -1 when
// none; rows are visited from 0, so the front field wins where two overlap.
int FieldAtPoint(const Geometry& g, Point p);

} // namespace corv::iso
