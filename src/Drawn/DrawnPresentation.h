// The presentation the game draws through: the sprite library over the sprite files, the drawing
// isometric engine, the tile graphics manager, the effect player over the program's sound player
// and the screen effects. The program (main) chooses it; tests and tools use the headless set
// instead.
#pragma once

#include "Model/Presentation.h"

class QUISND;

namespace corv {

class ISOENGINE;
class SPRITEBASE;
class SPRITELIB;

// Loads the sprite files of spriteDirectory ("data\obj"); a file that cannot be read is logged
// and left out (the board then lacks what it showed). player may be null (silence). The effects
// are a ScreenEffectList (Drawn/ScreenEffects.h).
Presentation MakeDrawnPresentation(QUISND* player, const char* spriteDirectory);

// The screen point (scroll applied) the close-up brings to the middle of the view to show an
// instance: the middle of its standing picture in the current view, where the instance is drawn
// now (its walk and its tile's slide included; the field's place from the view's geometry, so it
// is right at once after a switch of the view). Without pictures, the point it is drawn at. False
// when the instance stands on no field.
bool CloseUpViewPoint(const ISOENGINE& iso, const SPRITELIB& lib, const SPRITEBASE& s, int& x, int& y);

} // namespace corv
