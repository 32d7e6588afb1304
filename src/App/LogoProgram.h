// The start of the main program as far as this program has it: the effect sounds and the generic
// texts are loaded, the logo and the version line are shown, and the program waits until Escape is
// pressed or the window is closed. The game's own main program replaces it.
#pragma once

#include <cstdint>

class GLOBAL_CONTROL_BASE;

// The logo's program frame.
constexpr int16_t PRGFRAME_LOGO = 1;

// Loads the sounds and texts and shows the logo (0, or -1 with critical_error_text set). The
// caller's loop runs between this and LogoProgramEnd.
int16_t LogoProgramBegin(GLOBAL_CONTROL_BASE* control);
// Draws the logo and the version line into both screen buffers (again after a redraw request).
void LogoProgramShow(GLOBAL_CONTROL_BASE* control);
// Releases what the main program holds at its end.
void LogoProgramEnd(GLOBAL_CONTROL_BASE* control);

// A main program (MainThread.h): the above with a loop that ends on Escape or the exit flag.
int16_t LogoProgram(GLOBAL_CONTROL_BASE* control);
