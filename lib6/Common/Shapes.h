// SHAPES: rectangles of the graphics library, (x, y, width, height) as 16-bit signed numbers.
#pragma once

#include <cstdint>

struct SHAPE_RECT {
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
};

void SHAPES_Set(SHAPE_RECT* r, int16_t x, int16_t y, int16_t width, int16_t height);
void SHAPES_SetPosition(SHAPE_RECT* r, int16_t x, int16_t y);
void SHAPES_SetSize(SHAPE_RECT* r, int16_t width, int16_t height);
void SHAPES_Reset(SHAPE_RECT* r);
// Rectangles that only touch at an edge do not overlap.
bool SHAPES_Overlaps(const SHAPE_RECT* a, const SHAPE_RECT* b);
// False when a and b do not overlap; otherwise partA is the overlap with its position relative
// to a, partB the same overlap with its position relative to b (the same size).
bool SHAPES_Clip(const SHAPE_RECT* a, const SHAPE_RECT* b, SHAPE_RECT* partA, SHAPE_RECT* partB);
// r.x <= x < r.x + r.width and r.y <= y < r.y + r.height.
bool SHAPES_Contains(const SHAPE_RECT* r, int x, int y);

// The module's function table.
struct SHAPES_FUNCS {
    void (*set)(SHAPE_RECT*, int16_t, int16_t, int16_t, int16_t);
    void (*setPosition)(SHAPE_RECT*, int16_t, int16_t);
    void (*setSize)(SHAPE_RECT*, int16_t, int16_t);
    void (*reset)(SHAPE_RECT*);
    bool (*overlaps)(const SHAPE_RECT*, const SHAPE_RECT*);
    bool (*clip)(const SHAPE_RECT*, const SHAPE_RECT*, SHAPE_RECT*, SHAPE_RECT*);
    bool (*contains)(const SHAPE_RECT*, int, int);
};
extern const SHAPES_FUNCS SHAPES;
