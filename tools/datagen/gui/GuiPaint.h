// Painting the GUI's pictures: plaques (rounded boxes with a brass bead rim and a face of
// parchment, walnut or a dark inset) shaded per pixel with the board art's light from the upper
// left, engraved symbols, and the large backgrounds. Every picture is opaque inside its shape,
// pure black (transparent) outside, and quantised for the 16-bit display.
#pragma once

#include "Image.h"
#include "Vec.h"

#include <string>

namespace gui {

enum class Face { Parchment, Walnut, Inset, Brass };
enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

struct PlaqueLook {
    Face face = Face::Parchment;
    int radius = 10;
    int rim = 4;
    float seed = 0; // moves the texture so that neighbours differ
};

// A plaque of w x h in a state (hover: warmer and lit; pressed: the face sunk in; disabled:
// greyed). Not quantised (Finish does that).
art::Image Plaque(int w, int h, State state, const PlaqueLook& look);
// Paints a plaque into img at (x, y) (the shape's outside leaves img as it is).
void PaintPlaque(art::Image& img, int x, int y, int w, int h, State state, const PlaqueLook& look);
// Engraves a symbol (UTF-8, drawn with the sans face) centred at (cx, cy), px high.
void Engrave(art::Image& img, const std::string& symbol, int cx, int cy, int px, bool raisedGold = false);
// Darkens img by a soft drop shadow of the rectangle (x, y, w, h).
void DropShadow(art::Image& img, int x, int y, int w, int h, int radius, int offset);
// Texture colours (0..1) at a pixel.
art::Vec3 Walnut(float x, float y);
art::Vec3 Parchment(float x, float y);
art::Vec3 Planks(float x, float y);
// Quantises for 16 bits (no pixel turns black).
void Finish(art::Image& img);

} // namespace gui
