// The snapshot of the playing area that the path graph is built from: one cell per field,
// row-major, with the tile's unique id and walls, or no tile.
#pragma once

#include <cstdint>

struct GRAPH_CELL {
    int32_t id;      // uniqueId of the tile
    int32_t bounds;  // its walls (BOUND_* flags)
    uint8_t present; // 0: no tile on this field
};

// Releases a matrix handed out by BASEMAP::BuildGraphInput (null is accepted).
void FreeGraphInput(GRAPH_CELL* cells);
