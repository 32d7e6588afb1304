// The game's main program: what the main thread runs once the program has started. It loads the
// effect sounds and the generic texts, shows the logo and the version, runs the game screen until
// the player quits, and takes everything down again.
#pragma once

#include "Model/Presentation.h"

#include <cstdint>
#include <functional>

class GLOBAL_CONTROL_BASE;
class MAINMAP;
struct GAME_DATA;

// Makes the presentation the game map draws through (main chooses the real drawing classes).
using PresentationFactory = std::function<corv::Presentation()>;
void SetPresentationFactory(PresentationFactory factory);

// 0 after an orderly end, -1 after a failure (critical_error_text set where the player must see it).
int16_t MainProgram(GLOBAL_CONTROL_BASE* control);
// MainProgram with `run` in place of the game screen's loop: everything is built and taken down
// as for the game (tests and benchmarks drive the screen pass by pass through it). `run` is not
// called when the screen could not be made ready; the result is then -1.
int16_t RunGameScreen(GLOBAL_CONTROL_BASE* control, const std::function<void(MAINMAP&, GAME_DATA&)>& run);
