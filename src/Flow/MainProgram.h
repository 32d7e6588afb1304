// The game's main program: what the main thread runs once the program has started. It loads the
// effect sounds and the generic texts, shows the logo and the version, runs the game screen until
// the player quits, and takes everything down again.
#pragma once

#include "Presentation.h"

#include <cstdint>
#include <functional>

class GLOBAL_CONTROL_BASE;

// Makes the presentation the game map draws through (main chooses the real drawing classes).
using PresentationFactory = std::function<corv::Presentation()>;
void SetPresentationFactory(PresentationFactory factory);

// 0 after an orderly end, -1 after a failure (critical_error_text set where the player must see it).
int16_t MainProgram(GLOBAL_CONTROL_BASE* control);
