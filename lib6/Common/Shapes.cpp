/*
 * Stores, compares and intersects rectangles through plain functions that are also published as
 * one table. Clipping starts with the overlap test and, like the reset, writes its results through
 * the plain setter. Null rectangles are ignored by the setters and give false in the tests.
 */
#include "Common/Shapes.h"

#include <algorithm>

void SHAPES_Set(SHAPE_RECT* r, int16_t x, int16_t y, int16_t width, int16_t height) {
    if (r == nullptr) return;
    r->x = x;
    r->y = y;
    r->width = width;
    r->height = height;
}

void SHAPES_SetPosition(SHAPE_RECT* r, int16_t x, int16_t y) {
    if (r == nullptr) return;
    r->x = x;
    r->y = y;
}

void SHAPES_SetSize(SHAPE_RECT* r, int16_t width, int16_t height) {
    if (r == nullptr) return;
    r->width = width;
    r->height = height;
}

void SHAPES_Reset(SHAPE_RECT* r) {
    SHAPES_Set(r, 0, 0, 0, 0);
}

// The sums are taken in int: a rectangle near the 16-bit limits must not wrap.
bool SHAPES_Overlaps(const SHAPE_RECT* a, const SHAPE_RECT* b) {
    if (a == nullptr || b == nullptr) return false;
    return a->x < b->x + b->width && b->x < a->x + a->width && a->y < b->y + b->height &&
           b->y < a->y + a->height;
}

// With a at (0, 0) and b at (6, 4), both 10 by 10, the shared area runs from (6, 4) to (10, 10),
// so partA becomes (6, 4, 4, 6) and partB (0, 0, 4, 6).
bool SHAPES_Clip(const SHAPE_RECT* a, const SHAPE_RECT* b, SHAPE_RECT* partA, SHAPE_RECT* partB) {
    // Null inputs also end here, so the reads below need no check.
    if (!SHAPES_Overlaps(a, b)) return false;
    const int x0 = std::max<int>(a->x, b->x);
    const int y0 = std::max<int>(a->y, b->y);
    const int x1 = std::min<int>(a->x + a->width, b->x + b->width);
    const int y1 = std::min<int>(a->y + a->height, b->y + b->height);
    const auto w = static_cast<int16_t>(x1 - x0);
    const auto h = static_cast<int16_t>(y1 - y0);
    if (partA != nullptr)
        SHAPES_Set(partA, static_cast<int16_t>(x0 - a->x), static_cast<int16_t>(y0 - a->y), w, h);
    if (partB != nullptr)
        SHAPES_Set(partB, static_cast<int16_t>(x0 - b->x), static_cast<int16_t>(y0 - b->y), w, h);
    return true;
}

bool SHAPES_Contains(const SHAPE_RECT* r, int x, int y) {
    if (r == nullptr) return false;
    return r->x <= x && x < r->x + r->width && r->y <= y && y < r->y + r->height;
}

// Entries are positional; setPosition and setSize share a signature, so swapping them would still
// compile.
const SHAPES_FUNCS SHAPES = {SHAPES_Set,      SHAPES_SetPosition, SHAPES_SetSize, SHAPES_Reset,
                             SHAPES_Overlaps, SHAPES_Clip,        SHAPES_Contains};
