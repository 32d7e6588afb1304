// The drawing isometric engine: the game's engine model drawn onto a surface. Every object of the
// draw list is drawn by its sprite instance at its field's anchor plus the field's slide, the
// object's offset and its walk, clipped to the view; the markers (goal objects shown close up in
// the overview) are drawn after the board, unclipped.
#pragma once

#include "Model/CorvIsoEngine.h"

class OSGFX;

namespace corv {

class GFXSPRITELIB;

class GFXISOENGINE : public CORVISOENGINE {
public:
    using CORVISOENGINE::CORVISOENGINE;
    // The library whose instances stand on the fields (it draws them onto the target).
    void SetSpriteLib(GFXSPRITELIB* lib) { lib_ = lib; }
    // Draws the board onto target (the display's draw surface in the game).
    void DrawOn(OSGFX& target);

private:
    GFXSPRITELIB* lib_ = nullptr;
};

} // namespace corv
