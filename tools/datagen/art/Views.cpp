#include "Views.h"

namespace art {

const ViewGeom& Geom(View v) {
    // Normal view: figure drawn at anchor + (0, 6) with its foot on the tile centre (40, 48);
    // goal objects drawn at the anchor, foot a little in front of the centre. Zoomed view: the
    // centre figure is drawn at anchor + (141, 105) and its foot must land on the tile centre
    // (230, 200), so its foot point is (89, 95); goal objects use (-5, 7) so that the overview's
    // enlarged marker (drawn at anchor + (45, 41)) stands on the tile centre too.
    static const ViewGeom g[2] = {
        {45, 41, 40, 48, 0, 6, 40, 42, 41, 56, 52.f},
        {262, 231, 230, 200, 141, 105, 89, 95, -5, 7, 52.f * 5.73f},
    };
    return g[v];
}

Camera BoardCamera(View v) {
    return Camera::Board(float(Geom(v).stepX), float(Geom(v).stepY));
}

Camera SpriteCamera(View v) {
    return Camera::Make(Geom(v).spriteScale, kSpriteElevation);
}

void FieldAnchor(View v, int col, int row, int& x, int& y) {
    const ViewGeom& g = Geom(v);
    x = 15 + (col - row) * g.stepX + 340;
    y = 5 + (col + row - 1) * g.stepY - 40;
}

} // namespace art
