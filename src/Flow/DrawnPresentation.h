// The presentation the game draws through: the sprite library over the sprite files, the drawing
// isometric engine, the tile graphics manager and the effect player over the program's sound
// player. The program (main) chooses it; tests and tools use the headless set instead.
#pragma once

#include "Presentation.h"

class QUISND;

namespace flow {

// Loads the sprite files of spriteDirectory ("data\obj"); a file that cannot be read is logged
// and left out (the board then lacks what it showed). player may be null (silence).
corv::Presentation MakeDrawnPresentation(QUISND* player, const char* spriteDirectory);

} // namespace flow
