// Moving between the controls of the GUI with the arrows of a game pad or keyboard: the places a
// click can reach (targets), the one to go to from the pointer in a direction, and the frame
// that shows which one has the focus. The screen that uses it puts its pointer on the target and
// clicks there, so every control reacts as it does to the mouse.
#pragma once

#include <cstdint>
#include <vector>

class GUI_CONTROL;
class GUI_OBJECT;
class OSGFX;

namespace gui {

struct Target {
    int16_t x, y, w, h; // screen rectangle
    GUI_OBJECT* object; // the control
    int16_t item;       // a list's row, -1 for the control as a whole
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The targets as the GUI stands, in tree order: while a combo box is open, the rows of its list
// alone; otherwise the visible, enabled buttons, input boxes, combo boxes and list rows of the
// modal object on top (of the whole tree when there is none) that no frame drawn after them
// covers at their centre (a screen opened over another hides the one below).
std::vector<Target> Targets(const GUI_CONTROL& control);
// The target at (x, y) (the last one in tree order, which lies on top), -1 for none.
int TargetAt(const std::vector<Target>& targets, int x, int y);
// Where to go from (x, y) in the direction (dx, dy) (one of the two 0, the other ±1): from the
// target there, of the targets whose centre lies beyond its edge that way the one whose centre is
// nearest, the distance across the direction counting twice; from a point on no target, the same
// from the point, or the nearest target at all when none lies ahead. -1: nowhere to go.
int Step(const std::vector<Target>& targets, int x, int y, int dx, int dy);
// The nearest target to (x, y) by centre, -1 for none.
int Nearest(const std::vector<Target>& targets, int x, int y);
// A frame of two pixels just outside the target, clipped to the surface.
void DrawFocus(OSGFX* surface, const Target& target, uint32_t colour);

} // namespace gui
