// The screen geometry the board art is made for: the isometric engine's steps and origin, the
// field anchors and where a tile's centre, walls, figures and goal objects sit relative to them.
#pragma once

#include "Render.h"

namespace art {

enum View { kNormal = 0, kZoomed = 1 };

struct ViewGeom {
    int stepX, stepY;
    int centreX, centreY;     // tile centre relative to the field anchor
    int figureX, figureY;     // a figure's drawing point relative to the anchor (centre figure)
    int footX, footY;         // where a figure frame's foot goes relative to its drawing point
    int goalFootX, goalFootY; // where a goal object frame's foot goes relative to its drawing point
    float spriteScale;        // pixels per world unit of the figure and goal-object camera
};

const ViewGeom& Geom(View v);

// One field pitch is one world unit; a tile's top face is this wide (the rest is the groove).
constexpr float kTileSize = 0.889f;
constexpr float kTileHalf = kTileSize / 2;
constexpr float kSlabDepth = 0.19f; // thickness of a tile slab below its top face
constexpr float kWallHeight = 0.5f;
constexpr float kWallThick = 0.11f;

// Elevation of the camera that draws figures and goal objects (lower than the board's, so that
// they read as standing pieces).
constexpr float kSpriteElevation = 0.62f;

Camera BoardCamera(View v);
Camera SpriteCamera(View v);

// Field anchor of (column, row) in the overview at scroll 0, and in the zoomed view relative to
// an arbitrary origin (same formula with the zoomed steps).
void FieldAnchor(View v, int col, int row, int& x, int& y);

} // namespace art
