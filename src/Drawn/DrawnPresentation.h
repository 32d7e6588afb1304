// The presentation the game draws through: the sprite library over the sprite files, the drawing
// isometric engine, the tile graphics manager, the effect player over the program's sound player
// and the screen effects. The program (main) chooses it; tests and tools use the headless set
// instead.
#pragma once

#include "Model/Presentation.h"

class QUISND;

namespace corv {

// Loads the sprite files of spriteDirectory ("data\obj"); a file that cannot be read is logged
// and left out (the board then lacks what it showed). player may be null (silence). The effects
// are a ScreenEffectList (Drawn/ScreenEffects.h).
Presentation MakeDrawnPresentation(QUISND* player, const char* spriteDirectory);

} // namespace corv
