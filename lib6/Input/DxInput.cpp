/*
 * Turns raw keyboard, mouse and game pad input into IOEVE events on a queue. Poll is the entry:
 * each device's poll reads records from the platform layer, and the matching Apply method compares
 * them with the stored state and posts the changes and repeats. Keyboard and mouse state is
 * process-wide, and one DXINPUT at a time holds the devices, a new one shutting the earlier one
 * down. The pointer position and the count of mouse polls are also published as atomics for other
 * threads.
 */
#include "Input/DxInput.h"

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Input/InputEvent.h"
#include "Input/KeyTables.h"
#include "Platform/Base/PlatBase.h"

#include <algorithm>
#include <atomic>

namespace {

// The pointer published for other threads: x in the low, y in the high 16 bits.
std::atomic<uint32_t> g_pointer{0};
// Counts the mouse polls that were read and applied.
std::atomic<uint32_t> g_mousePolls{0};

// Both coordinates go into one word so that a reader never pairs the x of one position with the y
// of another. x = -1 and y = 2 give 0x0002FFFF; DXInputPointer gets the signs back by casting each
// half to 16 bits.
void PublishPointer(int32_t x, int32_t y) {
    g_pointer.store((static_cast<uint32_t>(x) & 0xFFFFu) | (static_cast<uint32_t>(y) << 16));
}

constexpr uint32_t kReadMax = 256; // records taken per read

// A key symbol that names a printable character (SDL: the character's code point; keys without
// one carry bit 30, control keys their control code).
bool UsableSymbol(int32_t sym) {
    return sym >= 32 && sym != 127 && sym < 0x40000000;
}

// Escape, Backspace and Return: the platform types no text for them.
bool ControlKey(uint32_t scan) {
    // PlainCharOf gives a negative value for a key without a character, which must not count as a
    // control code.
    int16_t c = PlainCharOf(scan);
    return c >= 0 && c < 32;
}

// Forces the process-wide states into existence before main, so they outlive every DXINPUT and
// exist whichever module touches them first.
// The DXINPUT that holds the devices (one at a time: a new one takes them over).
DXINPUT* g_owner = nullptr;

const bool kStatesMade = [] {
    DXInputKeyboard();
    DXInputMouse();
    return true;
}();

} // namespace

DXINPUTKEYBOARD& DXInputKeyboard() {
    static DXINPUTKEYBOARD state;
    return state;
}

// Either pointer may be null when only one coordinate is wanted.
void DXInputPointer(int32_t* x, int32_t* y) {
    const uint32_t v = g_pointer.load();
    if (x != nullptr) *x = static_cast<int16_t>(v & 0xFFFFu);
    if (y != nullptr) *y = static_cast<int16_t>(v >> 16);
}

uint32_t DXInputMousePolls() {
    return g_mousePolls.load();
}

DXINPUTMOUSE& DXInputMouse() {
    // Runs once per process, so a change of the system's button swap after that is not noticed.
    // ApplyMouse takes a double-click duration of 0 as expired.
    static DXINPUTMOUSE state = [] {
        DXINPUTMOUSE m;
        m.swapButtons = plat::MouseButtonsSwapped() ? 1 : 0;
        TimeoutStart(&m.doubleClick, 0);
        return m;
    }();
    return state;
}

// The earlier owner loses its devices even when this object then fails to start. ok tells only
// that the input layer came up: a keyboard or mouse that failed is logged and left out, and its
// poll does nothing.
DXINPUT::DXINPUT(plat::Window* /*window*/, void* /*instance*/, bool useMouse, MTX_QLIST* queue)
    : useMouse(useMouse ? 1 : 0), queue_(queue) {
    (void)kStatesMade;
    ok = 0;
    if (g_owner != nullptr) g_owner->Shutdown(); // the devices are process-wide
    if (!plat::InputAvailable()) return;
    if (plat::FailPoint("dinput.entry")) return;
    if (plat::FailPoint("dinput.create")) {
        LogError("DXinput: Cannot Create DirectInput Interface.");
        return;
    }
    // Shutdown acts only for the owner, so this has to be set for the devices opened below to be
    // closed again.
    g_owner = this;
    SetUpKeyboard();
    if (this->useMouse) SetUpMouse();
    // Game pads are an addition of this layer: one missing leaves the layer as it is.
    pad_ = !plat::Failed(plat::PadOpen());
    ok = 1;
}

DXINPUT::~DXINPUT() {
    Shutdown();
}

// The steps run until the first one fails, and only that failure is logged. Success is marked by
// keyboard_, which the keyboard methods test before they touch the key records.
void DXINPUT::SetUpKeyboard() {
    if (plat::Failed(plat::KeyboardOpen())) {
        LogError("DXinput: Cannot Create DirectInput7 Keyboard Interface.");
        return;
    }
    const char* failure = nullptr;
    if (plat::FailPoint("dinput.kbd.format"))
        failure = "DXinput: Cannot Set DirectInput7 Keyboard Data Format.";
    else if (plat::Failed(plat::KeyboardSetBufferSize(32)))
        failure = "DXinput: Cannot Set DirectInput7 Keyboard Properties.";
    else if (plat::FailPoint("dinput.kbd.coop"))
        failure = "DXinput: Cannot Set DirectInput7 Keyboard Cooperative Level.";
    else if (plat::Failed(plat::KeyboardAcquire()))
        failure = "DXinput: Cannot Acquire DirectInput7 Keyboard.";
    DXINPUTKEYBOARD& kb = DXInputKeyboard();
    if (failure == nullptr) {
        // The old records are freed before the assignment below overwrites their pointer. That
        // assignment also drops held keys and a running repeat from an earlier owner.
        FreeMem(kb.keys);
        kb = DXINPUTKEYBOARD{};
        kb.keys = static_cast<DXINPUT_KEY*>(CORV_GETMEM(sizeof(DXINPUT_KEY) * DXINPUT_KEY_RECORDS));
        if (kb.keys == nullptr) failure = "DXinput: Cannot alloc the key records.";
    }
    if (failure != nullptr) {
        LogError("%s", failure);
        plat::KeyboardUnacquire();
        plat::KeyboardClose();
        return;
    }
    // All keys start as released, so a key counts as down only after a press record has come in
    // for it.
    for (int i = 0; i < DXINPUT_KEY_RECORDS; ++i)
        kb.keys[i] = DXINPUT_KEY{1, 0};
    kb.nextRepeat = plat::Ticks();
    keyboard_ = true;
    LogInfo("DXinput: DirectInput7 Keyboard Interface initiated.");
}

// Unlike the keyboard's, the mouse state is not reset here, so position and bounds carry over from
// an earlier owner.
void DXINPUT::SetUpMouse() {
    if (plat::Failed(plat::MouseOpen())) {
        LogError("DXinput: Cannot Create DirectInput7 Mouse Interface.");
        return;
    }
    const char* failure = nullptr;
    if (plat::FailPoint("dinput.mouse.format"))
        failure = "DXinput: Cannot Set DirectInput7 Mouse Data Format.";
    else if (plat::FailPoint("dinput.mouse.coop"))
        failure = "DXinput: Cannot Set DirectInput7 Mouse Cooperative Level.";
    else if (plat::FailPoint("dinput.mouse.prop"))
        failure = "DXinput: Cannot Set DirectInput7 Mouse Properties.";
    else if (plat::Failed(plat::MouseAcquire(true)))
        failure = "DXinput: Cannot Acquire DirectInput7 Mouse.";
    if (failure != nullptr) {
        LogError("%s", failure);
        plat::MouseClose();
        return;
    }
    mouse_ = true;
    LogInfo("DXinput: DirectInput7 Keyboard Mouse initiated.");
}

void DXINPUT::Shutdown() {
    // An object that was replaced must not close the devices its successor has opened. The test
    // also makes a second call, such as the one from the destructor, do nothing.
    if (g_owner != this) return;
    g_owner = nullptr;
    if (keyboard_) {
        plat::KeyboardUnacquire();
        plat::KeyboardClose();
        DXINPUTKEYBOARD& kb = DXInputKeyboard();
        FreeMem(kb.keys);
        kb.keys = nullptr;
        keyboard_ = false;
    }
    if (mouse_) {
        plat::MouseUnacquire();
        plat::MouseClose();
        mouse_ = false;
    }
    if (pad_) {
        plat::PadClose();
        pad_ = false;
    }
}

// The present position is not moved; the next applied mouse state brings it inside the new bounds.
void DXINPUT::SetMouseBounds(int16_t width, int16_t height) {
    DXInputMouse().boundsWidth = width;
    DXInputMouse().boundsHeight = height;
}

// Neither limits the position to the bounds nor posts an event.
void DXINPUT::SetMousePosition(int32_t x, int32_t y) {
    DXInputMouse().x = x;
    DXInputMouse().y = y;
    PublishPointer(x, y);
}

int32_t DXINPUT::MouseX() const {
    return DXInputMouse().x;
}

int32_t DXINPUT::MouseY() const {
    return DXInputMouse().y;
}

int16_t DXINPUT::WheelDelta() const {
    // Each applied mouse state overwrites dz, so this is the wheel motion of the latest one and
    // not a sum.
    return static_cast<int16_t>(DXInputMouse().dz);
}

// ---- posting --------------------------------------------------------------------------------------

void DXINPUT::Post(IOEVE* e) {
    // Callers give the event up here and must not use it after Post.
    if (QueuePush(queue_, e, IOEVE_PUSH_SIZE) != 0) FreeMem(e); // the input is dropped
}

void DXINPUT::PostChar(int16_t c) {
    // CharRule returns -1 for a key without a character, and its result may be passed straight in.
    if (c < 0) return;
    IOEVE* e = NewEvent();
    if (e == nullptr) return;
    e->type = IOEVE_CHAR;
    e->message = IOMSG_KEYDOWN;
    // For example 0xE9 is stored as -23.
    e->character = static_cast<int8_t>(static_cast<uint8_t>(c)); // stored sign-extended
    Post(e);
}

void DXINPUT::PostKey(uint32_t type, uint32_t message, int16_t code) {
    IOEVE* e = NewEvent();
    if (e == nullptr) return;
    e->type = type;
    e->message = message;
    e->key = static_cast<uint32_t>(code);
    Post(e);
}

void DXINPUT::PostMouse(uint32_t buttons, uint32_t message) {
    IOEVE* e = NewEvent();
    if (e == nullptr) return;
    // The event takes its position from the shared state, so ApplyMouse has to update that before
    // it posts.
    const DXINPUTMOUSE& m = DXInputMouse();
    e->type = IOEVE_MOUSE | IOEVE_POSITION;
    e->buttons = buttons;
    e->message = message;
    e->x = static_cast<int16_t>(m.x);
    e->y = static_cast<int16_t>(m.y);
    Post(e);
}

// ---- keyboard -------------------------------------------------------------------------------------

int16_t DXINPUT::CharRule(uint32_t scan) const {
    // Works out the character of a key from the state of the modifier keys, or -1 for none. It
    // reads the key records without a test, so they must be allocated; ApplyKeyboard checks that
    // first.
    const DXINPUTKEYBOARD& kb = DXInputKeyboard();
    // Caps Lock counts as shift only while it is held down, because up follows the key's own press
    // and release records.
    const bool shift =
        kb.keys[SCAN_LSHIFT].up == 0 || kb.keys[SCAN_RSHIFT].up == 0 || kb.keys[SCAN_CAPITAL].up == 0;
    const bool ralt = kb.keys[SCAN_RALT].up == 0;
    const int16_t plain = PlainCharOf(scan);
    const int32_t sym = scan < 256 ? kb.keysym[scan] : 0;
    if (UsableSymbol(sym) && !ControlKey(scan)) {
        const int16_t c = UnicodeToCp1252(static_cast<uint32_t>(sym));
        if (c < 0) return -1; // no Windows-1252 code: dropped
        // Where the table has y and the user's layout gives z, the key yields z, and Z with shift.
        // For a character that is not a lower-case letter the shifted form is not known here, so
        // shift yields nothing.
        if (c != plain) {     // the user's layout differs from the table on this key
            if (ralt) return -1;
            if (!shift) return c;
            return Cp1252IsLower(c) ? Cp1252ToUpper(c) : -1;
        }
    }
    if (plain < 0) return -1;
    int16_t c = plain;
    if (shift && ShiftedCharOf(scan) >= 0) c = ShiftedCharOf(scan);
    // Right Alt with Q types @, as on German keyboards. The test comes after the shift step, so
    // with shift held as well the Q stays.
    if (c == 'q' && ralt) c = '@';
    return c;
}

// Merges key and text records by sequence number, updates the shared key state, and posts
// characters and key codes as separate events. Until the first text record arrives, characters
// come from CharRule; after that, printable keys wait for their text. Both repeats are handled
// once per call, after the records.
void DXINPUT::ApplyKeyboard(const plat::KeyRecord* keys, uint32_t keyCount, const plat::TextRecord* text,
                            uint32_t textCount, uint32_t now) {
    if (!keyboard_) return;
    DXINPUTKEYBOARD& kb = DXInputKeyboard();
    if (kb.keys == nullptr) return;
    bool keyWentDown = false;
    uint32_t i = 0, j = 0;
    while (i < keyCount || j < textCount) {
        // Both kinds of record share one sequence numbering: apply them in the order they came.
        const bool takeKey =
            j >= textCount || (i < keyCount && static_cast<int32_t>(keys[i].sequence - text[j].sequence) < 0);
        if (!takeKey) {
            const plat::TextRecord& t = text[j++];
            // The first key pressed shows the handover: CharRule posts its character and sets
            // pendingPosted, then its text arrives, sets textSeen and is skipped as a duplicate.
            // The next key only sets pendingScan, and its text posts the character.
            kb.textSeen = 1;
            const int16_t key = kb.pendingScan;
            const bool duplicate = key >= 0 && kb.pendingPosted != 0;
            kb.pendingScan = -1;
            if (duplicate) continue; // the key's character came from its symbol already
            const int16_t c = UnicodeToCp1252(t.codepoint);
            if (c < 32 || c == 127) continue; // no Windows-1252 code (or a control): dropped
            PostChar(c);
            // The release may have been applied before the text, so a repeat starts only for a key
            // that is still down. A key that already repeats keeps its deadline.
            if (key >= 0 && kb.keys[key].up == 0 && key != kb.repeatKey) {
                kb.repeatKey = key;
                kb.repeatChar = c;
                kb.nextRepeat = now + DXINPUT_REPEAT_DELAY;
            }
            continue;
        }
        const plat::KeyRecord& r = keys[i++];
        const uint32_t scan = r.ofs;
        // The scan code indexes the key records, so a larger one is dropped.
        if (scan >= DXINPUT_KEY_RECORDS) continue;
        // A record no newer than the last one applied to this key is ignored.
        if (!(r.sequence > kb.keys[scan].sequence)) continue;
        const bool pressed = (r.data & 0x80) != 0;
        kb.keys[scan].up = pressed ? 0 : 1;
        kb.keys[scan].sequence = r.sequence;
        // Kept after the press because CharRule reads it again for each repeat.
        if (scan < 256 && pressed) kb.keysym[scan] = r.keysym;

        // character
        const bool hasChar = scan < 256 && (PlainCharOf(scan) >= 0 || UsableSymbol(kb.keysym[scan]));
        if (hasChar) {
            if (!pressed) {
                if (kb.repeatKey == static_cast<int16_t>(scan)) kb.repeatKey = -1;
            } else if (kb.textSeen != 0 && !ControlKey(scan)) {
                kb.pendingScan = static_cast<int16_t>(scan); // its text follows
                kb.pendingPosted = 0;
            } else {
                const int16_t c = CharRule(scan);
                // Control keys get no text, so nothing may be left pending that a later text
                // record would be matched with.
                kb.pendingScan = ControlKey(scan) ? -1 : static_cast<int16_t>(scan);
                kb.pendingPosted = c >= 0 ? 1 : 0;
                if (c >= 0 && kb.repeatKey != static_cast<int16_t>(scan)) {
                    kb.repeatKey = static_cast<int16_t>(scan);
                    // No fixed character: each repeat asks CharRule again, so pressing shift
                    // during the hold changes the repeated letter.
                    kb.repeatChar = -1;
                    kb.nextRepeat = now + DXINPUT_REPEAT_DELAY;
                    PostChar(c);
                }
            }
        }

        // key code
        const int16_t code = KeyCodeOf(scan);
        // Keys without a key code can still have posted a character above.
        if (code < 0) continue;
        int16_t* held = kb.held;
        int16_t* end = held + kb.heldCount;
        int16_t* at = std::find(held, end, static_cast<int16_t>(scan));
        if (!pressed) {
            // A key-up is posted only for a key in the held list, that is, one whose key-down was
            // posted.
            if (at != end) {
                PostKey(IOEVE_KEYUP, IOMSG_KEYUP, code);
                // Closes the gap and keeps the order of the remaining keys.
                std::copy(at + 1, end, at);
                kb.heldCount--;
            }
        } else if (kb.heldCount < DXINPUT_MAX_HELD) {
            // A press that finds the list full is dropped with its key code, and because releases
            // are looked up in the list, no lone key-up follows. Setting the flag holds back the
            // repeats of held keys for this call.
            keyWentDown = true;
            PostKey(IOEVE_KEYDOWN, IOMSG_KEYDOWN, code);
            // A second press record of a held key posts another key-down but must not enter the
            // list twice.
            if (at == end) kb.held[kb.heldCount++] = static_cast<int16_t>(scan);
        }
    }

    // character repeat
    if (kb.repeatKey >= 0) {
        if (kb.keys[kb.repeatKey].up != 0) {
            kb.repeatKey = -1;
        } else if (static_cast<int32_t>(kb.nextRepeat - now) < 0) {
            // Counted from now, so a late poll posts one repeat and not a burst.
            kb.nextRepeat = now + DXINPUT_REPEAT_RATE;
            PostChar(kb.repeatChar >= 0 ? kb.repeatChar : CharRule(static_cast<uint32_t>(kb.repeatKey)));
        }
    }

    // held keys repeat their key-pressed event at every poll in which no other key went down
    if (!keyWentDown)
        for (int16_t k = 0; k < kb.heldCount; ++k)
            PostKey(IOEVE_KEYDOWN, IOMSG_KEYDOWN, KeyCodeOf(static_cast<uint32_t>(kb.held[k])));
}

void DXINPUT::PollKeyboard() {
    if (!keyboard_) return;
    plat::KeyRecord keys[kReadMax];
    uint32_t n = kReadMax;
    plat::Result r = plat::KeyboardRead(keys, &n);
    if (r == plat::DIERR_INPUTLOST || r == plat::DIERR_NOTACQUIRED) {
        if (plat::Failed(plat::KeyboardAcquire())) return;
        // The count is both capacity and result, so it has to be set again before the second read.
        n = kReadMax;
        r = plat::KeyboardRead(keys, &n);
    }
    if (plat::Failed(r)) return;
    plat::TextRecord text[kReadMax];
    uint32_t m = kReadMax;
    // Without text the key records are still applied. Text that arrives in a later poll still
    // finds its key, because pendingScan is kept in the shared state.
    if (plat::Failed(plat::KeyboardReadText(text, &m))) m = 0;
    ApplyKeyboard(keys, n, text, m, plat::Ticks());
}

// ---- mouse ------------------------------------------------------------------------------------------

void DXINPUT::ApplyMouse(const plat::MouseState& s) {
    if (!mouse_) return;
    DXINPUTMOUSE& m = DXInputMouse();
    // The previous values have to be saved before the new ones are stored, since the events below
    // come from the differences.
    m.prevLeftUp = m.leftUp;
    m.prevRightUp = m.rightUp;
    m.prevDx = m.dx;
    m.prevDy = m.dy;
    uint8_t left = s.buttons[0], right = s.buttons[1];
    // Swapped before the state is stored, so everything after this sees logical buttons.
    if (m.swapButtons != 0) std::swap(left, right);
    m.leftUp = (left & 0x80) != 0 ? 0 : 1;
    m.rightUp = (right & 0x80) != 0 ? 0 : 1;
    m.dz = s.z;
    // A width of 640 allows x from 0 to 639. The lower limit of 0 keeps the range valid for
    // std::clamp when no bounds are set.
    const int32_t maxX = std::max<int32_t>(m.boundsWidth - 1, 0),
                  maxY = std::max<int32_t>(m.boundsHeight - 1, 0);
    if (s.absolute != 0) {
        // The system pointer's position: the motion is the step from where the pointer was.
        const int32_t x = std::clamp<int32_t>(s.px, 0, maxX), y = std::clamp<int32_t>(s.py, 0, maxY);
        // The step has to be taken before the position is overwritten.
        m.dx = x - m.x;
        m.dy = y - m.y;
        m.x = x;
        m.y = y;
    } else {
        m.dx = s.x;
        m.dy = s.y;
        // Only the position is limited; dx and dy keep the full motion at an edge.
        m.x = std::clamp<int32_t>(m.x + m.dx, 0, maxX);
        m.y = std::clamp<int32_t>(m.y + m.dy, 0, maxY);
    }
    PublishPointer(m.x, m.y);

    // Compares this motion with the previous one: going from 0,0 to 3,0 posts a move, a second 3,0
    // posts none, and going back to 0,0 posts again.
    if (m.dx != m.prevDx || m.dy != m.prevDy) {
        uint32_t buttons = 0;
        // With both buttons down the move is reported for the right one.
        if (m.rightUp == 0)
            buttons = IOBTN_RIGHT | IOBTN_PRESSED;
        else if (m.leftUp == 0)
            buttons = IOBTN_LEFT | IOBTN_PRESSED;
        PostMouse(buttons, IOMSG_MOUSEMOVE);
    }
    if (m.leftUp != m.prevLeftUp) {
        if (m.leftUp == 0) {
            // Two presses make a double click by when they were made, not by when a poll saw them.
            const uint32_t at = s.time != 0 ? s.time : plat::Ticks();
            const bool expired =
                m.doubleClick.duration == 0 || at - m.doubleClick.start >= m.doubleClick.duration;
            // The double click comes in addition to the normal press and before it. The time then
            // restarts, so a third quick press counts as a double click too.
            if (!expired) PostMouse(IOBTN_LEFT | IOBTN_DOUBLE, IOMSG_LBUTTONDBLCLK);
            m.doubleClick.start = at;
            m.doubleClick.duration = DXINPUT_DOUBLE_CLICK;
            m.doubleClick.end = at + DXINPUT_DOUBLE_CLICK;
            PostMouse(IOBTN_LEFT | IOBTN_PRESSED, IOMSG_LBUTTONDOWN);
        } else {
            PostMouse(IOBTN_LEFT | IOBTN_RELEASED, IOMSG_LBUTTONUP);
        }
    }
    if (m.rightUp != m.prevRightUp) {
        if (m.rightUp == 0)
            PostMouse(IOBTN_RIGHT | IOBTN_PRESSED, IOMSG_RBUTTONDOWN);
        else
            PostMouse(IOBTN_RIGHT | IOBTN_RELEASED, IOMSG_RBUTTONUP);
    }
}

void DXINPUT::PollMouse() {
    if (!mouse_) return;
    // Zeroed so that a read that fills only part of it leaves no random values.
    plat::MouseState s{};
    plat::Result r = plat::MouseRead(&s);
    // A lost or unacquired mouse is acquired again (possible once the window is in front again).
    for (int tries = 0; tries < 3 && (r == plat::DIERR_INPUTLOST || r == plat::DIERR_NOTACQUIRED); ++tries) {
        if (plat::Failed(plat::MouseAcquire(true))) return;
        r = plat::MouseRead(&s);
    }
    if (plat::Failed(r)) return;
    ApplyMouse(s);
    // Raised after ApplyMouse, so a thread that sees the new count also finds this poll's position
    // published.
    g_mousePolls.fetch_add(1);
}

// ---- game pad ---------------------------------------------------------------------------------------

static_assert(IOPAD_A == uint32_t{plat::PAD_A} && IOPAD_START == uint32_t{plat::PAD_START} &&
                  IOPAD_UP == uint32_t{plat::PAD_UP} && IOPAD_RIGHT == uint32_t{plat::PAD_RIGHT},
              "the pad's event codes are the platform's button numbers");

namespace {
// Only these buttons repeat while held.
bool PadDirection(uint32_t b) {
    return b == IOPAD_UP || b == IOPAD_DOWN || b == IOPAD_LEFT || b == IOPAD_RIGHT;
}
} // namespace

// Posts an event for each real change of a button and then at most one repeat. The held buttons
// are kept as bits in padHeld_.
void DXINPUT::ApplyPad(const plat::PadRecord* records, uint32_t count, uint32_t now) {
    if (!pad_) return;
    auto post = [this](uint32_t button, bool down, bool repeat) {
        IOEVE* e = NewEvent();
        if (e == nullptr) return;
        e->type = IOEVE_PAD;
        e->message = down ? IOMSG_KEYDOWN : IOMSG_KEYUP;
        e->key = button;
        e->raw = repeat ? 1 : 0;
        Post(e);
    };
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t b = records[i].button;
        // Also keeps the shift below within the buttons the platform defines.
        if (b >= plat::PAD_BUTTON_COUNT) continue;
        const uint32_t bit = 1u << b;
        const bool down = records[i].down != 0;
        // A record that repeats the known state posts nothing.
        if (((padHeld_ & bit) != 0) == down) continue;
        padHeld_ = down ? (padHeld_ | bit) : (padHeld_ & ~bit);
        post(b, down, false);
        if (!PadDirection(b)) continue;
        if (down) {
            // The direction pressed last repeats. With Up held and Right pressed, Right takes
            // over, and releasing Right ends the repeat although Up is still down.
            padRepeat_ = static_cast<int16_t>(b);
            padNextRepeat_ = now + DXINPUT_PAD_REPEAT_DELAY;
        } else if (padRepeat_ == static_cast<int16_t>(b)) {
            padRepeat_ = -1;
        }
    }
    if (padRepeat_ >= 0 && static_cast<int32_t>(now - padNextRepeat_) >= 0) {
        // As with the keyboard, counting from now prevents a burst after a late poll.
        padNextRepeat_ = now + DXINPUT_PAD_REPEAT_RATE;
        post(static_cast<uint32_t>(padRepeat_), true, true);
    }
}

void DXINPUT::PollPad() {
    if (!pad_) return;
    plat::PadRecord records[64];
    uint32_t n = 64;
    if (plat::Failed(plat::PadRead(records, &n))) return;
    ApplyPad(records, n, plat::Ticks());
}

// The order here is the order in which one poll's events reach the queue: keyboard, mouse, pad.
void DXINPUT::Poll() {
    PollKeyboard();
    if (useMouse != 0) PollMouse();
    PollPad();
}
