// The board's projection: anchors at both zoom levels, scroll bounds, centring, point-in-polygon
// with edge points outside, and the field under a point.
#include <gtest/gtest.h>

#include "Model/IsoProjection.h"

namespace {

using namespace corv::iso;

Geometry Zoomed() {
    Geometry g;
    g.stepX = kZoomStepX;
    g.stepY = kZoomStepY;
    return g;
}

TEST(IsoProjection, FieldAnchorsAtBothZoomLevels) {
    struct Case {
        bool zoomed;
        int column, row;
        Point anchor;
    } cases[] = {
        {false, 4, 4, {355, 252}}, {false, 0, 0, {355, -76}},  {false, 8, 0, {715, 252}},
        {false, 0, 8, {-5, 252}},  {false, 8, 8, {355, 580}},  {true, 4, 4, {355, 1582}},
        {true, 0, 0, {355, -266}}, {true, 8, 0, {2451, 1582}}, {true, 0, 8, {-1741, 1582}},
    };
    for (const Case& c : cases) {
        const Geometry g = c.zoomed ? Zoomed() : Geometry{};
        const Point p = FieldAnchor(g, c.column, c.row);
        EXPECT_EQ(p.x, c.anchor.x) << c.zoomed << " " << c.column << "," << c.row;
        EXPECT_EQ(p.y, c.anchor.y) << c.zoomed << " " << c.column << "," << c.row;
    }
    // Effects are placed from originX in both directions: 10 pixels below the field anchor.
    EXPECT_EQ(EffectAnchor(Geometry{}, 4, 4), (Point{355, 262}));
}

TEST(IsoProjection, ScrollIsClampedAndMovesTheAnchors) {
    EXPECT_EQ(ScrollLimit(Geometry{}), 45);
    EXPECT_EQ(ScrollLimit(Zoomed()), 1834);
    // The overview's board fits the view and never scrolls below 0; the close-up may scroll as
    // far before the board's start as its upper bound reaches past the end, or the corner fields
    // could not come to the middle.
    EXPECT_EQ(ScrollLow(Geometry{}), 0);
    EXPECT_EQ(ScrollLow(Zoomed()), -262);
    struct Case {
        bool zoomed;
        int32_t in, out;
    } cases[] = {{false, -5, 0},     {false, 0, 0},      {false, 30, 30},    {false, 1000, 45},
                 {true, -1, -1},     {true, -262, -262}, {true, -263, -262}, {true, 1834, 1834},
                 {true, 1835, 1834}, {true, 1000, 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampScroll(c.zoomed ? Zoomed() : Geometry{}, c.in), c.out) << c.zoomed << " " << c.in;
    Geometry g;
    g.scrollU = 10;
    g.scrollV = 4;
    EXPECT_EQ(FieldAnchor(g, 4, 4), (Point{349, 238}));
}

TEST(IsoProjection, CentringPutsThePointInTheMiddle) {
    Geometry g = Zoomed();
    int32_t u = -1, v = -1;
    // a = 20, d = 40: u = 40, v = 20
    CenterScroll(g, 420, 360, u, v);
    EXPECT_EQ(u, 40);
    EXPECT_EQ(v, 20);
    // Centring on field (4, 4)'s anchor in the close-up moves it to the middle of the view.
    const Point a = FieldAnchor(g, 4, 4);
    CenterScroll(g, a.x, a.y, u, v);
    g.scrollU = u;
    g.scrollV = v;
    const Point centred = FieldAnchor(g, 4, 4);
    EXPECT_NEAR(centred.x, 400, 1);
    EXPECT_NEAR(centred.y, 300, 1);
    // In the overview the bounds stop it: a = -1400, d = 100.
    Geometry n;
    CenterScroll(n, -1000, -1000, u, v);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(v, 45);
}

TEST(IsoProjection, PointInPolygonCountsEdgesAsOutside) {
    const Point square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Point diamond[4] = {{39, 11}, {79, 48}, {39, 86}, {0, 49}};
    struct Case {
        const Point* poly;
        Point p;
        bool inside;
    } cases[] = {
        {square, {5, 5}, true},    {square, {5, 0}, false},    {square, {10, 5}, false},
        {square, {0, 5}, false},   {square, {5, 10}, false},   {square, {0, 0}, false},
        {square, {11, 5}, false},  {diamond, {39, 48}, true},  {diamond, {39, 11}, false},
        {diamond, {1, 49}, true},  {diamond, {0, 49}, false},  {diamond, {80, 48}, false},
        {diamond, {59, 60}, true}, {diamond, {39, 87}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInPolygon(c.poly, 4, c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(PointInPolygon(square, 2, {5, 5}));
    EXPECT_FALSE(PointInPolygon(nullptr, 4, {5, 5}));
}

TEST(IsoProjection, FieldUnderAPointAndFieldCentresRoundTrip) {
    for (const Geometry& g : {Geometry{}, Zoomed()}) {
        for (int field : {10, 20, 40, 44, 70, 2, 78}) {
            const Point c = FieldCentre(g, field % 9, field / 9);
            EXPECT_EQ(FieldAtPoint(g, c), field) << g.stepX << " " << field;
        }
    }
    EXPECT_EQ(FieldAtPoint(Geometry{}, {-500, -500}), -1);
    // The top vertex of field (4, 4)'s diamond lies on its edge: not that field.
    const Point a = FieldAnchor(Geometry{}, 4, 4);
    EXPECT_NE(FieldAtPoint(Geometry{}, {static_cast<int16_t>(a.x + 39), static_cast<int16_t>(a.y + 11)}), 40);
}

} // namespace
