// The board's pictures as data: every sprite definition's frames with their placement, its
// animation table and footprints, plus the stand-alone pictures. The frames are quantised for
// 16-bit colour, cropped, and carry their graphic-object x/y (offset from the drawing point).
// Packing them into sprite containers (data\obj\*.bcf with the description text) is the sprite
// library's generator; everything it needs is here.
#pragma once

#include "Image.h"

#include <string>
#include <vector>

namespace art {

struct Anim {
    int start = 0, frames = 1, delay = 100;
    bool loop = true, pingPong = false;
};

struct Point {
    int x = 0, y = 0;
};

struct SpriteArt {
    int id = -1;
    std::string name;
    int type = 0; // 0 plain sprite, 1 figure or walking goal object
    bool restOnBorder = false;
    Point footZoom;
    Point poly[4], polyZoom[4]; // footprints: top, right, bottom, left vertex
    int zoomOffset = -1;
    std::vector<Anim> anims;
    std::vector<Frame> frames;
    std::string group; // preview group: ground, wall, post, figure, treasure, creature, home
};

// Walls of raw field N (bound flags N 1, E 2, S 4, W 8) and the decoration sprite ids its tile
// description lists (walls 10..13 by side, then the corner posts 22..25).
int RawFieldWalls(int raw);
std::vector<int> GroundDecorations(int raw);

// Close-up stand points relative to the field anchor (for the tile descriptions' `stands`):
// k = 0..3 lie 45 % of the way from the tile centre to the N, E, S and W edge midpoints, k = 4
// is the centre.
Point StandPoint(int k);

std::vector<SpriteArt> BuildGrounds();     // ids 200..211, two frames each (normal, zoomed)
std::vector<SpriteArt> BuildDecorations(); // walls 10..13, 26..29 and posts 22..25, 30..33
std::vector<SpriteArt> BuildFigures();     // ids 50..53
std::vector<SpriteArt> BuildGoalObjects(); // ids 60..87

Frame BuildGroundZ();         // the close-up ground under and between the tiles (groundz.bcf)
Frame BuildBackground();      // back.gro, 800 x 600
Frame BuildLogo();            // logo.gro, 800 x 600
Frame BuildCursor(int which); // 1: pointer, 2: waiting

// The colour of the dithered shadows under figures and goal objects (already on the 16-bit grid).
constexpr uint8_t kShadowColor[3] = {57, 49, 41};
// Adds that shadow as an ellipse around the foot point (frame pixel coordinates).
void AddShadow(Frame& f, int footX, int footY, float rx, float ry);

// Names and signature colours of the four figures.
struct FigureIdentity {
    const char* name;
    uint8_t r, g, b;
};
const FigureIdentity& Figure(int id);
// One figure standing, at any scale (pixels per world unit; a figure is about one unit tall),
// for title pictures and portraits; the frame's offset is relative to its feet. Without spark the
// first figure's wand shows no spark.
Frame RenderFigurePortrait(int fig, float scale, float facing, bool spark = true);

} // namespace art
