// Media layer, game pad part: the game controllers as one device of buttons.
//
// The window thread opens every game controller SDL recognises when it is connected (also those
// connected before the start) and closes it when it goes; it turns their buttons into records of
// the pad device, which the main thread reads once per pass. Several controllers act as one: a
// button counts as held while it is held on any of them. The left stick acts as the direction
// pad: pushed past half way it holds that direction, back below a third it lets go (so a stick at
// rest near the threshold does not flicker). The device follows the keyboard's rules: records are
// kept only while it is open and the window is in front; when the window loses the focus, or a
// controller goes, the buttons it held are released by records of their own.
//
// Fail point: pad.open (PadOpen → DIERR_GENERIC).
#pragma once

#include "Platform/Media/MediaResult.h"

#include <cstdint>

namespace plat {

enum PadButton : uint8_t {
    PAD_A = 0, // the lower face button
    PAD_B,     // the right one
    PAD_X,     // the left one
    PAD_Y,     // the upper one
    PAD_BACK,
    PAD_START,
    PAD_LEFT_SHOULDER,
    PAD_RIGHT_SHOULDER,
    PAD_UP, // direction pad or left stick
    PAD_DOWN,
    PAD_LEFT,
    PAD_RIGHT,
    PAD_BUTTON_COUNT
};

struct PadRecord {
    uint8_t button; // PadButton
    uint8_t down;   // 1 pressed, 0 released
    uint32_t time;  // plat::Ticks() of the change
    uint32_t sequence;
};

Result PadOpen(); // starts collecting records
void PadClose();
// Takes up to *inOutCount records, oldest first (as KeyboardRead; DIERR_NOTINITIALIZED when not
// open), up to the first that changes a button already changed in this read: a press and its
// release between two reads come one read apart. Records beyond 64 push the oldest out
// (DI_BUFFEROVERFLOW).
Result PadRead(PadRecord* out, uint32_t* inOutCount);
int PadConnected(); // any thread: the number of game controllers open
uint32_t PadHeld(); // any thread: the buttons held now (bit n for PadButton n)
// The name of a pad button for scripts and logs ("a", "b", "x", "y", "back", "start", "lb", "rb",
// "up", "down", "left", "right"), and back; PAD_BUTTON_COUNT for an unknown name.
const char* PadButtonName(PadButton b);
PadButton PadButtonFromName(const char* name);

// ---- test hooks (any thread after VideoInit) ---------------------------------------------------------
// A virtual game controller (SDL's virtual joystick, recognised like a real one): attached, its
// buttons and its left stick (-32768 … 32767 per axis) set, detached. False when SDL refuses.
bool TestPadAttach();
bool TestPadButton(PadButton b, bool down);
bool TestPadStick(int x, int y);
void TestPadDetach();

} // namespace plat
