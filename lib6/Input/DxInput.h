// DXINPUT: the game's keyboard and mouse input over the media layer's input devices
// (Platform/Media/PlatInput.h). Polled once per pass of the game screen, it turns what the
// devices delivered since the last poll into input events (IOEVE, InputEvent.h) on the input
// queue:
//   - key presses and releases with the game's key codes (KeyTables.h), a held key repeating its
//     key-pressed event at every poll, at most 8 keys held;
//   - typed characters, repeated 500 ms after the press and then every 50 ms;
//   - pointer motion and left/right button events with an absolute pointer position that the
//     layer keeps itself, a left double click when two presses come within 250 ms (by the time
//     they were made), the buttons swapped when the system says so. While the system pointer is
//     free the device reports its position and the layer's pointer follows it (the motion is the
//     step between the positions); confined, the device reports relative motion that the layer
//     adds up. The device hands over at most one change per button a poll, so a click made
//     between two polls is a press on one and the release on the next;
//   - game pad buttons (IOEVE_PAD with an IOPAD_* in `key`), a held direction repeating its press
//     400 ms after the press and then every 150 ms.
//
// Typed characters follow the user's own keyboard layout. Key codes stay tied to key positions
// (the actions of the game do not depend on the layout), but characters come, in this order, from
//   1. the text the platform typed for the key (its layout, Shift, AltGr, dead keys and Caps Lock
//      applied), once the platform has shown that it delivers text;
//   2. the key's symbol in the user's layout: letters in upper case while Shift or Caps Lock is
//      held; a non-letter with Shift or with right Alt held gives nothing, since the symbol does
//      not say what the layout puts there;
//   3. the built-in layout table, for keys whose symbol is no printable character (keypad,
//      Escape, Backspace, Return) and where the symbol agrees with the table.
// Characters are Windows-1252 codes, as the fonts expect; a typed character without one is
// dropped. Escape (27), Backspace (8) and Return (13) always come from the table.
//
// One DXINPUT exists at a time (the devices are process-wide): constructing another shuts the
// previous one down, which then stays without devices. The keyboard and mouse states are
// process-wide as well and outlive any DXINPUT: the keyboard state starts afresh at each
// construction, the mouse state (position, bounds, buttons) persists.
#pragma once

#include "Base/Thread.h"
#include "Platform/Media/PlatInput.h"
#include "Platform/Media/PlatPad.h"

#include <cstdint>

struct IOEVE;
struct MTX_QLIST;

namespace plat {
struct Window;
}

constexpr int DXINPUT_KEY_RECORDS = 512;
constexpr int DXINPUT_MAX_HELD = 8;
constexpr uint32_t DXINPUT_REPEAT_DELAY = 500;     // ms from the press to the first repeated character
constexpr uint32_t DXINPUT_REPEAT_RATE = 50;       // ms between repeated characters
constexpr uint32_t DXINPUT_DOUBLE_CLICK = 250;     // ms between two left presses of a double click
constexpr uint32_t DXINPUT_PAD_REPEAT_DELAY = 400; // ms from a direction's press to its first repeat
constexpr uint32_t DXINPUT_PAD_REPEAT_RATE = 150;  // ms between its repeats

struct DXINPUT_KEY {
    uint32_t up;       // 1 released, 0 held
    uint32_t sequence; // sequence number of the last change applied
};

struct DXINPUTKEYBOARD {
    DXINPUT_KEY* keys = nullptr; // 512 records while a keyboard is present
    int16_t repeatKey = -1;      // scan code whose character repeats
    uint32_t nextRepeat = 0;     // tick count after which the next repeat is due
    int16_t held[DXINPUT_MAX_HELD] = {};
    int16_t heldCount = 0;
    // Characters from the user's layout (see above).
    int32_t keysym[256] = {};  // the layout's symbol of each key at its last press
    uint8_t textSeen = 0;      // the platform has delivered typed text
    int16_t pendingScan = -1;  // the last key pressed whose text may still come
    uint8_t pendingPosted = 0; // that key's character was already posted from its symbol
    int16_t repeatChar = -1;   // the repeat key's character when it came as text (else -1)
};

struct DXINPUTMOUSE {
    uint32_t leftUp = 1, rightUp = 1;
    uint32_t prevLeftUp = 1, prevRightUp = 1;
    int32_t dx = 0, dy = 0, dz = 0;
    int32_t prevDx = 0, prevDy = 0;
    int32_t x = 0, y = 0;
    uint32_t swapButtons = 0; // the system's setting, read when the state is made
    int16_t boundsWidth = 640, boundsHeight = 480;
    TIMEOUT doubleClick{}; // starts expired
};

// The process-wide states (made on first use, which the library forces before main).
DXINPUTKEYBOARD& DXInputKeyboard();
DXINPUTMOUSE& DXInputMouse();
// Any thread: the pointer position as the input layer last set it, and the number of mouse polls
// made so far. Scripted input reads them to move the pointer to a position by relative motion and
// to hold a button until a poll has seen it.
void DXInputPointer(int32_t* x, int32_t* y);
uint32_t DXInputMousePolls();

class DXINPUT {
public:
    // Sets up the devices (window and instance are not needed by the layer and may be null);
    // events go to queue. Never fails as a call: `ok` tells whether the input service exists,
    // KeyboardPresent/MousePresent which devices were set up.
    DXINPUT(plat::Window* window, void* instance, bool useMouse, MTX_QLIST* queue);
    ~DXINPUT();
    DXINPUT(const DXINPUT&) = delete;
    DXINPUT& operator=(const DXINPUT&) = delete;

    void Shutdown(); // releases the devices (when it still holds them); safe to call twice
    void Poll();     // keyboard, then mouse (when used)

    void SetMouseBounds(int16_t width, int16_t height);
    void SetMousePosition(int32_t x, int32_t y); // posts nothing
    int32_t MouseX() const;
    int32_t MouseY() const;
    // Wheel motion of the latest poll (120 per notch, up > 0): one notch a poll, so that a quick
    // turn of several notches is read over as many polls.
    int16_t WheelDelta() const;

    bool KeyboardPresent() const { return keyboard_; }
    bool MousePresent() const { return mouse_; }
    bool PadPresent() const { return pad_; }
    MTX_QLIST* Queue() const { return queue_; }

    // What one poll does with the records read from the keyboard (key changes and typed text,
    // both in the devices' sequence numbering) at tick count now. The poll calls it; tests feed
    // records directly. Nothing without a keyboard.
    void ApplyKeyboard(const plat::KeyRecord* keys, uint32_t keyCount, const plat::TextRecord* text,
                       uint32_t textCount, uint32_t now);
    // What one poll does with the mouse state read. Nothing without a mouse.
    void ApplyMouse(const plat::MouseState& state);
    // What one poll does with the game pad's records at tick count now. Nothing without the pad.
    void ApplyPad(const plat::PadRecord* records, uint32_t count, uint32_t now);

    uint8_t ok = 0;
    uint8_t useMouse = 0;

private:
    void SetUpKeyboard();
    void SetUpMouse();
    void PollKeyboard();
    void PollMouse();
    void PollPad();
    void Post(IOEVE* e);
    void PostChar(int16_t c);
    void PostKey(uint32_t type, uint32_t message, int16_t code);
    void PostMouse(uint32_t buttons, uint32_t message);
    int16_t CharRule(uint32_t scan) const;

    MTX_QLIST* queue_;
    bool keyboard_ = false;
    bool mouse_ = false;
    bool pad_ = false;
    uint32_t padHeld_ = 0;       // IOPAD_* bits
    int16_t padRepeat_ = -1;     // the direction whose press repeats
    uint32_t padNextRepeat_ = 0; // tick count of its next repeat
};
