// Media layer, input part: the keyboard and mouse devices.
//
// The window thread fills both devices from SDL's events while it takes messages (PlatWindow.h);
// the game's main thread reads them once per pass. Reading never blocks for long (one mutex).
//
// Keyboard: buffered records of key changes, numbered like the classic keyboard scan codes
// (0x01 Escape, 0x02 … 0x0B the digit row, 0x10 Q … 0x32 M by position, 0x1C Return, 0x2A left
// Shift, 0x36 right Shift, 0x38 left Alt, 0x39 Space, 0x3B … 0x44 F1 … F10, 0x47 … 0x53 the keypad,
// 0x57/0x58 F11/F12, extended keys with 0x80 added: 0x9C keypad Enter, 0x9D right Ctrl, 0xB5 keypad
// /, 0xB7 SysRq, 0xB8 right Alt, 0xC7 … 0xD3 the navigation block, 0xDB … 0xDD Windows and
// Apps). These are key *positions*: a German table applied to them gives "z" for the key that
// the user's layout may call "y". For text, the records also carry the key symbol of the user's
// layout, and the typed text arrives separately as characters (KeyboardReadText), both in the
// same sequence numbering. Auto-repeat is not reported.
//
// Mouse: the changes since the last read, queued in the order they came. A read takes motion and
// button changes up to the first change of a button that already changed in this read, or up to
// motion after a button change, so that a press and its release that come between two reads reach
// the reader as a press on one read and the release on the next (no click is lost, however short),
// and a button is seen where it changed. The wheel gives at most one notch a
// read; further notches wait for the following reads. While the pointer is free (the default) the
// device reports the system pointer's position in frame coordinates (mapped through the window's
// scaling and letterbox, PlatWindow.h), and the motion as the difference of those positions; a
// touch screen's pointer (below) is reported the same way. Confined (MediaSettings::grabPointer,
// the start option "--grab-pointer"), the window holds the pointer in relative mode and the device
// reports relative motion at the desktop's pointer speed, as the classic device did.
//
// Touch: a tap is a left click where it touched, a press held for TOUCH_LONG_PRESS_MS or longer a
// right click, a tap of two fingers a right click, and a drag moves the pointer (PlatTouch.h).
//
// Acquisition follows the classic rules: records are collected only while a device is acquired;
// acquiring needs the window in front (always so under the dummy video driver, which reports no
// focus changes); when the window loses the focus the devices are unacquired and the next read
// reports DIERR_INPUTLOST once (then DIERR_NOTACQUIRED until acquired again). Acquiring the mouse
// *exclusively* stops the window's own pointer messages, so that every click reaches the program
// once, through the device; the program then draws its own pointer, and the system pointer is
// hidden while it is over the frame (shown over the bars and outside the window).
//
// Fail points: dinput.load (InputAvailable), dinput.kbd.create, dinput.kbd.prop,
// dinput.kbd.acquire, dinput.mouse.create, dinput.mouse.acquire (each → DIERR_GENERIC).
#pragma once

#include "Platform/Media/MediaResult.h"

#include <cstdint>

namespace plat {

struct KeyRecord {
    uint32_t ofs;      // scan code (see above)
    uint32_t data;     // 0x80 pressed, 0 released
    uint32_t time;     // plat::Ticks() of the change
    uint32_t sequence; // increasing per keyboard (shared with the text records)
    int32_t keysym;    // the key's symbol in the user's layout (SDL key code; letters lower case)
    uint16_t mods;     // SDL modifier bits at the change
};

struct TextRecord {
    uint32_t codepoint; // Unicode code point of a typed character (layout, Shift and AltGr applied)
    uint32_t time;
    uint32_t sequence;
};

struct MouseState {
    int32_t x, y;       // motion since the last read (frame pixels while the pointer is free)
    int32_t z;          // wheel: 120 per notch (at most one a read), positive away from the user
    uint8_t buttons[4]; // left, right, middle, fourth: 0x80 while held
    uint8_t absolute;   // 1: px, py hold the pointer's frame position (it moved)
    int32_t px, py;     // with absolute: the position in frame coordinates, inside the frame
    uint32_t time;      // plat::Ticks() of the newest change taken by this read (0: none)
};

// Whether input devices exist (fail point "dinput.load").
bool InputAvailable();

Result KeyboardOpen();                        // fail point "dinput.kbd.create"
Result KeyboardSetBufferSize(uint32_t count); // records kept between reads (default 32); "dinput.kbd.prop"
Result KeyboardAcquire();                     // DIERR_OTHERAPPHASPRIO while the window is not in front
Result KeyboardUnacquire();
void KeyboardClose();
// Takes up to *inOutCount records, oldest first, and sets *inOutCount to the number taken (out
// null: discards them). Result RESULT_OK, DI_BUFFEROVERFLOW when records were dropped since the
// last read (the oldest go first), DIERR_INPUTLOST, DIERR_NOTACQUIRED or DIERR_NOTINITIALIZED.
Result KeyboardRead(KeyRecord* out, uint32_t* inOutCount);
// The typed characters, with the same rules (kept only while the keyboard is acquired).
Result KeyboardReadText(TextRecord* out, uint32_t* inOutCount);
// Converts a scan code of an SDL scancode (0 for keys without one); exposed for tests.
uint32_t ScanCodeFromSdl(int sdlScancode);

Result MouseOpen(); // fail point "dinput.mouse.create"
// exclusive: see above; with MediaSettings::grabPointer it also confines the pointer (relative
// mode). Acquiring again switches the mode. "dinput.mouse.acquire"
Result MouseAcquire(bool exclusive);
Result MouseUnacquire();
void MouseClose();
Result MouseRead(MouseState* out); // the changes since the last read; same results as KeyboardRead
// The system's swapped-buttons setting: false, or true with CORV_SWAP_BUTTONS=1.
bool MouseButtonsSwapped();
// Any thread: whether the mouse is acquired exclusively (the window then sends no pointer messages).
bool MouseExclusive();
// Any thread: whether the acquired mouse reports relative motion (the pointer is confined).
bool MouseRelative();
// Any thread: confines the pointer or frees it from now on, as the player chose: the setting in
// force (MediaSettings::grabPointer, marked chosen) and, while the mouse is acquired
// exclusively, the device at once.
void SetPointerGrab(bool grab);
// Records kept between reads; the oldest are folded into the reported state when more come.
constexpr uint32_t MOUSE_RECORD_LIMIT = 256;
constexpr uint32_t MOUSE_NOTCH_LIMIT = 64;

// ---- scripted input (any thread) ------------------------------------------------------------------
// The scan code, in the numbering TestPushKey takes, of a key name such as "A", "5", "Return",
// "Escape", "Space", "Backspace", "Left Shift", "Right Alt", "F1", "Up" (letter case does not
// matter); 0 for an unknown name.
int ScancodeFromName(const char* name);
// The modifier bit (as TestPushKey takes it) that a key sets while it is held; 0 for other keys.
uint16_t ModifierOfScancode(int sdlScancode);
// The character a key types in the user's layout as a keyboard reports it beside the key (the
// text that follows the key press): printable ASCII only, letters in upper case with Shift;
// 0 when it is not known (other keys with Shift, keys without a printable symbol, Ctrl or Alt
// held).
uint32_t TextOfKey(int sdlScancode, uint16_t mods);

} // namespace plat
