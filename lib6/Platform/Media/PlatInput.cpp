// Keyboard and mouse devices, filled by the window thread from SDL's events.
#include "Platform/Media/PlatInput.h"

#include "Platform/Base/PlatBase.h"
#include "Platform/Media/MediaInternal.h"
#include "Platform/Media/PlatWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace plat {

namespace {

// Both queues fill only while acquired is set and share one lostPending flag, one overflow flag
// and one sequence counter. A loss or an overflow is therefore reported once, to whichever of
// KeyboardRead and KeyboardReadText asks first.
struct KeyboardDevice {
    bool open = false;
    bool acquired = false;
    bool lostPending = false;
    bool overflow = false;
    // Limits each queue separately. Reopening keeps the value; KeyboardClose and InputReset put it
    // back to 32.
    uint32_t capacity = 32;
    // Counts keys and text together, so a reader can put the records of the two queues back into
    // the order in which they arrived. The first record gets 1.
    uint32_t sequence = 0;
    std::deque<KeyRecord> keys;
    std::deque<TextRecord> text;
};

// One change of the mouse as the window thread saw it.
struct MouseRecord {
    bool button = false;    // a button change, else motion
    int32_t dx = 0, dy = 0; // motion
    bool hasPos = false;    // fx, fy hold the frame position after the change
    int32_t fx = 0, fy = 0; //
    uint32_t bit = 0;       // button: its bit (see MouseDevice::held)
    bool down = false;      // button: pressed
    uint32_t time = 0;      // plat::Ticks()
};

// While the device is acquired, held plus the button changes still in records gives latest.
// MouseRead and FoldOldest move held forward one record at a time, and InputOnButton moves latest,
// so code that drops a record must apply it to held or reset both.
struct MouseDevice {
    bool open = false;
    bool acquired = false;
    bool exclusive = false;
    bool relative = false; // acquired exclusively with the pointer confined
    bool lostPending = false;
    std::deque<MouseRecord> records; // changes not yet read, oldest first
    std::deque<int8_t> notches;      // wheel notches not yet read (+1 away from the user)
    uint32_t held = 0;      // buttons as reported to the reader (bit 0 left, 1 right, 2 middle, 3 fourth)
    uint32_t latest = 0;    // buttons as the newest events say
    bool havePos = false;   // a frame position is known
    int32_t fx = 0, fy = 0; // the newest frame position
};

// Guards the two devices and g_focused, which the window thread writes and the reading thread
// uses. It is not recursive: a function that locks it, such as MouseUnacquire or
// InputMouseExclusive, must not be called with it held.
std::mutex g_mutex;
KeyboardDevice g_kbd;
MouseDevice g_mouse;
bool g_focused = true; // drivers without focus events count as always in front

// Decodes one UTF-8 sequence; returns the code point and advances p, or 0xFFFD for bad bytes.
uint32_t NextCodepoint(const unsigned char*& p) {
    // The lead byte gives the length and the top bits, and each following byte adds six bits. E2
    // 82 AC: E2 leaves 2 with two bytes to come, then 2 << 6 | 02 = 82 and 82 << 6 | 2C = 20AC.
    uint32_t c = *p++;
    int extra = 0;
    if (c < 0x80) return c;
    if ((c & 0xE0) == 0xC0) {
        c &= 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        c &= 0x0F;
        extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        c &= 0x07;
        extra = 3;
    } else {
        // A stray continuation byte or F8 to FF. It has been consumed already, so the caller's
        // loop moves on.
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        // The offending byte is not consumed and starts the next sequence. The terminating zero
        // fails this test as well, so text cut off in mid-sequence does not carry p past its end.
        if ((*p & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (*p++ & 0x3F);
    }
    return c;
}

// Makes room by dropping the oldest entries, so the newest input survives. After the capacity was
// lowered from 32 to 8, a push onto 32 entries drops 25 and leaves 8 with the new one. The empty
// test ends the loop even for a capacity of 0.
template <typename T> void PushBounded(std::deque<T>& q, const T& v, uint32_t capacity, bool* overflow) {
    while (q.size() >= capacity && !q.empty()) {
        q.pop_front();
        *overflow = true;
    }
    q.push_back(v);
}

} // namespace

// Maps SDL's physical key positions, not the characters of the layout, to DirectInput key codes.
// Keys that share a base code differ by 0x80: Return is 1C and keypad Enter 9C, left Ctrl is 1D
// and right Ctrl 9D. A result of 0 means no code, and InputOnKey drops such keys.
uint32_t ScanCodeFromSdl(int sc) {
    // Relies on SDL numbering 1 to 9 without gaps: 1 gives 02 and 9 gives 0A. SDL places 0 after
    // 9, and it has its own case below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return 0x02 + static_cast<uint32_t>(sc - SDL_SCANCODE_1);
    // F1 gives 3B and F10 gives 44. The run stops there because 45 is Num Lock; F11 and above have
    // cases of their own.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return 0x3B + static_cast<uint32_t>(sc - SDL_SCANCODE_F1);
    switch (sc) {
    case SDL_SCANCODE_ESCAPE:
        return 0x01;
    case SDL_SCANCODE_0:
        return 0x0B;
    case SDL_SCANCODE_MINUS:
        return 0x0C;
    case SDL_SCANCODE_EQUALS:
        return 0x0D;
    case SDL_SCANCODE_BACKSPACE:
        return 0x0E;
    case SDL_SCANCODE_TAB:
        return 0x0F;
    case SDL_SCANCODE_Q:
        return 0x10;
    case SDL_SCANCODE_W:
        return 0x11;
    case SDL_SCANCODE_E:
        return 0x12;
    case SDL_SCANCODE_R:
        return 0x13;
    case SDL_SCANCODE_T:
        return 0x14;
    case SDL_SCANCODE_Y:
        return 0x15;
    case SDL_SCANCODE_U:
        return 0x16;
    case SDL_SCANCODE_I:
        return 0x17;
    case SDL_SCANCODE_O:
        return 0x18;
    case SDL_SCANCODE_P:
        return 0x19;
    case SDL_SCANCODE_LEFTBRACKET:
        return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 0x1B;
    case SDL_SCANCODE_RETURN:
        return 0x1C;
    case SDL_SCANCODE_LCTRL:
        return 0x1D;
    case SDL_SCANCODE_A:
        return 0x1E;
    case SDL_SCANCODE_S:
        return 0x1F;
    case SDL_SCANCODE_D:
        return 0x20;
    case SDL_SCANCODE_F:
        return 0x21;
    case SDL_SCANCODE_G:
        return 0x22;
    case SDL_SCANCODE_H:
        return 0x23;
    case SDL_SCANCODE_J:
        return 0x24;
    case SDL_SCANCODE_K:
        return 0x25;
    case SDL_SCANCODE_L:
        return 0x26;
    case SDL_SCANCODE_SEMICOLON:
        return 0x27;
    case SDL_SCANCODE_APOSTROPHE:
        return 0x28;
    case SDL_SCANCODE_GRAVE:
        return 0x29;
    case SDL_SCANCODE_LSHIFT:
        return 0x2A;
    case SDL_SCANCODE_BACKSLASH:
    // Shares its code with the backslash key, so a reader can tell the two apart only by the SDL
    // key symbol in the record.
    case SDL_SCANCODE_NONUSHASH:
        return 0x2B;
    case SDL_SCANCODE_Z:
        return 0x2C;
    case SDL_SCANCODE_X:
        return 0x2D;
    case SDL_SCANCODE_C:
        return 0x2E;
    case SDL_SCANCODE_V:
        return 0x2F;
    case SDL_SCANCODE_B:
        return 0x30;
    case SDL_SCANCODE_N:
        return 0x31;
    case SDL_SCANCODE_M:
        return 0x32;
    case SDL_SCANCODE_COMMA:
        return 0x33;
    case SDL_SCANCODE_PERIOD:
        return 0x34;
    case SDL_SCANCODE_SLASH:
        return 0x35;
    case SDL_SCANCODE_RSHIFT:
        return 0x36;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 0x37;
    case SDL_SCANCODE_LALT:
        return 0x38;
    case SDL_SCANCODE_SPACE:
        return 0x39;
    case SDL_SCANCODE_CAPSLOCK:
        return 0x3A;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return 0x45;
    case SDL_SCANCODE_SCROLLLOCK:
        return 0x46;
    case SDL_SCANCODE_KP_7:
        return 0x47;
    case SDL_SCANCODE_KP_8:
        return 0x48;
    case SDL_SCANCODE_KP_9:
        return 0x49;
    case SDL_SCANCODE_KP_MINUS:
        return 0x4A;
    case SDL_SCANCODE_KP_4:
        return 0x4B;
    case SDL_SCANCODE_KP_5:
        return 0x4C;
    case SDL_SCANCODE_KP_6:
        return 0x4D;
    case SDL_SCANCODE_KP_PLUS:
        return 0x4E;
    case SDL_SCANCODE_KP_1:
        return 0x4F;
    case SDL_SCANCODE_KP_2:
        return 0x50;
    case SDL_SCANCODE_KP_3:
        return 0x51;
    case SDL_SCANCODE_KP_0:
        return 0x52;
    case SDL_SCANCODE_KP_PERIOD:
        return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return 0x56;
    case SDL_SCANCODE_F11:
        return 0x57;
    case SDL_SCANCODE_F12:
        return 0x58;
    case SDL_SCANCODE_F13:
        return 0x64;
    case SDL_SCANCODE_F14:
        return 0x65;
    case SDL_SCANCODE_F15:
        return 0x66;
    case SDL_SCANCODE_INTERNATIONAL2:
        return 0x70; // kana
    case SDL_SCANCODE_INTERNATIONAL1:
        return 0x73; // ro
    case SDL_SCANCODE_INTERNATIONAL4:
        return 0x79; // convert
    case SDL_SCANCODE_INTERNATIONAL5:
        return 0x7B; // no convert
    case SDL_SCANCODE_INTERNATIONAL3:
        return 0x7D; // yen
    case SDL_SCANCODE_KP_EQUALS:
        return 0x8D;
    case SDL_SCANCODE_KP_ENTER:
        return 0x9C;
    case SDL_SCANCODE_RCTRL:
        return 0x9D;
    case SDL_SCANCODE_MUTE:
        return 0xA0;
    case SDL_SCANCODE_VOLUMEDOWN:
        return 0xAE;
    case SDL_SCANCODE_VOLUMEUP:
        return 0xB0;
    case SDL_SCANCODE_KP_COMMA:
        return 0xB3;
    case SDL_SCANCODE_KP_DIVIDE:
        return 0xB5;
    case SDL_SCANCODE_PRINTSCREEN:
        return 0xB7;
    case SDL_SCANCODE_RALT:
        return 0xB8;
    case SDL_SCANCODE_PAUSE:
        return 0xC5;
    case SDL_SCANCODE_HOME:
        return 0xC7;
    case SDL_SCANCODE_UP:
        return 0xC8;
    case SDL_SCANCODE_PAGEUP:
        return 0xC9;
    case SDL_SCANCODE_LEFT:
        return 0xCB;
    case SDL_SCANCODE_RIGHT:
        return 0xCD;
    case SDL_SCANCODE_END:
        return 0xCF;
    case SDL_SCANCODE_DOWN:
        return 0xD0;
    case SDL_SCANCODE_PAGEDOWN:
        return 0xD1;
    case SDL_SCANCODE_INSERT:
        return 0xD2;
    case SDL_SCANCODE_DELETE:
        return 0xD3;
    case SDL_SCANCODE_LGUI:
        return 0xDB;
    case SDL_SCANCODE_RGUI:
        return 0xDC;
    case SDL_SCANCODE_APPLICATION:
        return 0xDD;
    case SDL_SCANCODE_POWER:
        return 0xDE;
    case SDL_SCANCODE_SLEEP:
        return 0xDF;
    default:
        return 0;
    }
}

bool InputAvailable() {
    return !FailPoint("dinput.load");
}

// ---- keyboard -------------------------------------------------------------------------------------
Result KeyboardOpen() {
    // Tested before any state is touched: a failed open leaves the device as it was.
    if (FailPoint("dinput.kbd.create")) return DIERR_GENERIC;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Opening a device that is open already drops its acquisition and everything unread. The
    // buffer size and the sequence counter carry on.
    g_kbd.open = true;
    g_kbd.acquired = false;
    g_kbd.lostPending = false;
    g_kbd.overflow = false;
    g_kbd.keys.clear();
    g_kbd.text.clear();
    return RESULT_OK;
}

Result KeyboardSetBufferSize(uint32_t count) {
    if (FailPoint("dinput.kbd.prop")) return DIERR_GENERIC;
    // Accepts 1 to 4096. Nothing is trimmed here: a smaller limit takes effect on a queue at its
    // next push.
    if (count == 0 || count > 4096) return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_kbd.open) return DIERR_NOTINITIALIZED;
    g_kbd.capacity = count;
    return RESULT_OK;
}

Result KeyboardAcquire() {
    if (FailPoint("dinput.kbd.acquire")) return DIERR_GENERIC;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_kbd.open) return DIERR_NOTINITIALIZED;
    // Input can be acquired only in front, so after a focus loss this fails until InputOnFocus
    // reports the focus back.
    if (!g_focused) return DIERR_OTHERAPPHASPRIO;
    // Acquiring twice is harmless to unread input: the queues are emptied only on the step from
    // not acquired to acquired. That step also withdraws a loss not yet reported.
    if (!g_kbd.acquired) {
        g_kbd.acquired = true;
        g_kbd.lostPending = false;
        g_kbd.keys.clear();
        g_kbd.text.clear();
        g_kbd.overflow = false;
    }
    return RESULT_OK;
}

Result KeyboardUnacquire() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_kbd.open) return DIERR_NOTINITIALIZED;
    // Unread records stay in the queues but can no longer be read, and the next acquire clears
    // them.
    g_kbd.acquired = false;
    g_kbd.lostPending = false;
    return RESULT_OK;
}

void KeyboardClose() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_kbd = KeyboardDevice{};
}

namespace {
// The caller must hold g_mutex, and q must be one of the queues of g_kbd, since the state tested
// here is always the keyboard's.
template <typename T> Result ReadRecords(std::deque<T>& q, T* out, uint32_t* inOutCount) {
    if (inOutCount == nullptr) return DIERR_INVALIDPARAM;
    if (!g_kbd.open) return DIERR_NOTINITIALIZED;
    // Must come before the acquired test, because a focus loss clears acquired too. The first read
    // afterwards gives DIERR_INPUTLOST, later ones DIERR_NOTACQUIRED until the program acquires
    // again.
    if (g_kbd.lostPending) {
        g_kbd.lostPending = false;
        *inOutCount = 0;
        return DIERR_INPUTLOST;
    }
    if (!g_kbd.acquired) {
        *inOutCount = 0;
        return DIERR_NOTACQUIRED;
    }
    // The count goes in as the room in out and comes back as the records taken. With 5 queued and
    // room for 3, the oldest 3 are taken and 2 wait for the next read.
    uint32_t n = std::min<uint32_t>(*inOutCount, static_cast<uint32_t>(q.size()));
    for (uint32_t i = 0; i < n; ++i) {
        // A null out throws the records away, which lets a caller flush the queue.
        if (out != nullptr) out[i] = q.front();
        q.pop_front();
    }
    *inOutCount = n;
    // An overflow is reported along with the records that were read, not instead of them, and just
    // once.
    Result r = g_kbd.overflow ? DI_BUFFEROVERFLOW : RESULT_OK;
    g_kbd.overflow = false;
    return r;
}
} // namespace

Result KeyboardRead(KeyRecord* out, uint32_t* inOutCount) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return ReadRecords(g_kbd.keys, out, inOutCount);
}

Result KeyboardReadText(TextRecord* out, uint32_t* inOutCount) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return ReadRecords(g_kbd.text, out, inOutCount);
}

// ---- mouse -----------------------------------------------------------------------------------------
namespace {

// The oldest record goes into the reported state (the queue is full).
void FoldOldest(MouseDevice& m) {
    // A button change must outlast its record: if a release were dropped without being folded in,
    // the reader would go on seeing the button down. The reference points into the queue, so it is
    // used before the pop.
    const MouseRecord& r = m.records.front();
    if (r.button) m.held = r.down ? (m.held | r.bit) : (m.held & ~r.bit);
    m.records.pop_front();
}

void PushRecord(MouseDevice& m, const MouseRecord& r) {
    // Motion after motion is one change: the queue holds at most one between two button changes.
    if (!r.button && !m.records.empty() && !m.records.back().button) {
        // Steps add up while position and time become the newest: motions of 3 and 4 leave one
        // record with dx 7 at the second position.
        MouseRecord& last = m.records.back();
        last.dx += r.dx;
        last.dy += r.dy;
        if (r.hasPos) {
            last.hasPos = true;
            last.fx = r.fx;
            last.fy = r.fy;
        }
        last.time = r.time;
        return;
    }
    while (m.records.size() >= MOUSE_RECORD_LIMIT)
        FoldOldest(m);
    m.records.push_back(r);
}

// Forgets what was not read; the reported buttons become the newest ones.
void ResetQueue(MouseDevice& m) {
    // Equal held and latest mean that a button pressed before the reset shows as down in the next
    // read, without a change record. The frame position is left alone.
    m.records.clear();
    m.notches.clear();
    m.held = m.latest;
}

} // namespace

Result MouseOpen() {
    if (FailPoint("dinput.mouse.create")) return DIERR_GENERIC;
    std::lock_guard<std::mutex> lock(g_mutex);
    // InputOnButton and InputOnMotion track buttons and position even while the device is closed.
    // Carrying them over lets a fresh device start from the real state; the rest returns to its
    // defaults.
    MouseDevice keep = std::move(g_mouse);
    g_mouse = MouseDevice{};
    g_mouse.latest = g_mouse.held = keep.latest;
    g_mouse.havePos = keep.havePos;
    g_mouse.fx = keep.fx;
    g_mouse.fy = keep.fy;
    g_mouse.open = true;
    return RESULT_OK;
}

Result MouseAcquire(bool exclusive) {
    if (FailPoint("dinput.mouse.acquire")) return DIERR_GENERIC;
    // Relative mode needs both exclusive use and the grabPointer setting; exclusive use alone
    // leaves the pointer free.
    const bool confine = exclusive && GetMediaSettings().grabPointer;
    bool relativeOn = false, relativeOff = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_mouse.open) return DIERR_NOTINITIALIZED;
        if (!g_focused) return DIERR_OTHERAPPHASPRIO;
        // Acquiring again, as SetPointerGrab does to change the mode, must not lose unread
        // changes, so the queue is reset only on a fresh acquire.
        if (!g_mouse.acquired) {
            ResetQueue(g_mouse);
            g_mouse.lostPending = false;
        }
        // Compares with the mode in force, so a request goes out only on a change: two exclusive
        // acquires in a row with the grab on ask for relative mode once. Both flags must be worked
        // out before the fields below are overwritten.
        relativeOn = confine && !(g_mouse.acquired && g_mouse.relative);
        relativeOff = !confine && g_mouse.acquired && g_mouse.relative;
        g_mouse.acquired = true;
        g_mouse.exclusive = exclusive;
        g_mouse.relative = confine;
    }
    // Posted after the lock is released. The mode is switched by message here, whereas
    // InputOnFocus runs on the window thread and calls SDL itself.
    if (relativeOn) media::PushInternal(media::INTERNAL_RELATIVE_ON);
    if (relativeOff) media::PushInternal(media::INTERNAL_RELATIVE_OFF);
    return RESULT_OK;
}

Result MouseUnacquire() {
    bool relativeOff = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_mouse.open) return DIERR_NOTINITIALIZED;
        // Read before relative is cleared, else the request to leave relative mode would not be
        // sent.
        relativeOff = g_mouse.acquired && g_mouse.relative;
        g_mouse.acquired = false;
        g_mouse.exclusive = false;
        g_mouse.relative = false;
        g_mouse.lostPending = false;
    }
    if (relativeOff) media::PushInternal(media::INTERNAL_RELATIVE_OFF);
    return RESULT_OK;
}

void MouseClose() {
    // Must run before the lock below, as it takes g_mutex itself. It also ends relative mode if
    // that was on; its error for a device that is not open does not matter here.
    MouseUnacquire();
    std::lock_guard<std::mutex> lock(g_mutex);
    MouseDevice keep = std::move(g_mouse);
    g_mouse = MouseDevice{};
    g_mouse.latest = g_mouse.held = keep.latest;
    g_mouse.havePos = keep.havePos;
    g_mouse.fx = keep.fx;
    g_mouse.fy = keep.fy;
}

Result MouseRead(MouseState* out) {
    if (out == nullptr) return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_mouse.open) return DIERR_NOTINITIALIZED;
    // Same order as for the keyboard: the loss is reported once, ahead of the not-acquired test.
    // None of the error returns writes to out.
    if (g_mouse.lostPending) {
        g_mouse.lostPending = false;
        return DIERR_INPUTLOST;
    }
    if (!g_mouse.acquired) return DIERR_NOTACQUIRED;
    *out = MouseState{};
    // One read takes records until a button would change a second time or motion follows a button
    // change. A quick press and release of one button therefore reaches the reader as two states
    // instead of vanishing between reads.
    uint32_t changed = 0; // the buttons that changed in this read
    while (!g_mouse.records.empty()) {
        const MouseRecord& r = g_mouse.records.front();
        if (r.button) {
            if ((changed & r.bit) != 0) break; // its next change belongs to the next read
            changed |= r.bit;
            g_mouse.held = r.down ? (g_mouse.held | r.bit) : (g_mouse.held & ~r.bit);
        } else {
            // With motion 5, a press and motion 3 queued, the first read gives x 5 with the button
            // down, the second x 3 with it still down. The press is thus seen at the place where
            // it happened.
            if (changed != 0) break; // a button acts where it changed: later motion waits
            out->x += r.dx;
            out->y += r.dy;
        }
        // InputOnButton sets no position, so this comes from motion records. With relative motion
        // alone, absolute keeps its initial value.
        if (r.hasPos) {
            out->absolute = 1;
            out->px = r.fx;
            out->py = r.fy;
        }
        out->time = r.time;
        g_mouse.records.pop_front();
    }
    // One notch per read, as 120 or -120: three quick notches need three reads. They are queued
    // apart from the records, so their order relative to motion and buttons is not kept.
    if (!g_mouse.notches.empty()) {
        out->z = g_mouse.notches.front() * 120;
        g_mouse.notches.pop_front();
    }
    // Reports the full state of the four buttons, not just the changes of this read; down is 0x80.
    for (int i = 0; i < 4; ++i)
        out->buttons[i] = (g_mouse.held & (1u << i)) != 0 ? 0x80 : 0;
    return RESULT_OK;
}

bool MouseExclusive() {
    return media::InputMouseExclusive();
}

bool MouseRelative() {
    return media::InputMouseRelative();
}

void SetPointerGrab(bool grab) {
    // The new setting has to be stored before the device is acquired again, because MouseAcquire
    // takes the mode from it.
    MediaSettings s = GetMediaSettings();
    s.grabPointer = grab;
    s.grabPointerChosen = true;
    SetMediaSettings(s);
    if (MouseExclusive()) MouseAcquire(true); // acquiring again switches the mode
}

int ScancodeFromName(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    const SDL_Scancode sc = SDL_GetScancodeFromName(name);
    return sc == SDL_SCANCODE_UNKNOWN ? 0 : static_cast<int>(sc);
}

// Gives the bit of one side only, left or right, to match SDL's modifier state. Lock keys and
// ordinary keys give 0.
uint16_t ModifierOfScancode(int sdlScancode) {
    switch (sdlScancode) {
    case SDL_SCANCODE_LSHIFT:
        return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
        return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL:
        return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL:
        return KMOD_RCTRL;
    case SDL_SCANCODE_LALT:
        return KMOD_LALT;
    case SDL_SCANCODE_RALT:
        return KMOD_RALT;
    case SDL_SCANCODE_LGUI:
        return KMOD_LGUI;
    case SDL_SCANCODE_RGUI:
        return KMOD_RGUI;
    default:
        return 0;
    }
}

uint32_t TextOfKey(int sdlScancode, uint16_t mods) {
    // Keys held with Ctrl, Alt or the GUI key are commands and give no text.
    if ((mods & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return 0;
    const SDL_Keycode k = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sdlScancode));
    // Keeps printable ASCII. SDL's codes for keys without a character, such as arrows and function
    // keys, lie far above 126.
    if (k < 32 || k > 126) return 0;
    const bool shift = (mods & (KMOD_SHIFT | KMOD_CAPS)) != 0;
    // Letters are the one case where the shifted character follows from the key code: 'a' (97)
    // becomes 'A' (65).
    if (k >= 'a' && k <= 'z') return static_cast<uint32_t>(shift ? k - 'a' + 'A' : k);
    return shift ? 0 : static_cast<uint32_t>(k);
}

bool MouseButtonsSwapped() {
    // An unset variable, or a value that does not start with a number, counts as not swapped.
    const char* v = std::getenv("CORV_SWAP_BUTTONS");
    return v != nullptr && std::atoi(v) != 0;
}

// ---- the window thread's side -----------------------------------------------------------------------
namespace media {

void InputOnKey(int sdlScancode, bool down, int32_t sdlKeysym, uint16_t sdlMods, uint32_t time) {
    uint32_t scan = ScanCodeFromSdl(sdlScancode);
    if (scan == 0) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Keys that arrive while the device is not acquired are dropped without trace; unlike the
    // mouse buttons, no key state is tracked for later.
    if (!g_kbd.open || !g_kbd.acquired) return;
    KeyRecord r{scan, down ? 0x80u : 0u, time, ++g_kbd.sequence, sdlKeysym, sdlMods};
    PushBounded(g_kbd.keys, r, g_kbd.capacity, &g_kbd.overflow);
}

void InputOnText(const char* utf8, uint32_t time) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_kbd.open || !g_kbd.acquired || utf8 == nullptr) return;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    // Each code point becomes a record of its own with its own sequence number, all with the same
    // time. The queue limit therefore counts characters, not events.
    while (*p != '\0') {
        TextRecord r{NextCodepoint(p), time, ++g_kbd.sequence};
        PushBounded(g_kbd.text, r, g_kbd.capacity, &g_kbd.overflow);
    }
}

void InputOnMotion(int dx, int dy, bool hasPos, int fx, int fy, uint32_t time) {
    std::lock_guard<std::mutex> lock(g_mutex);
    MouseRecord r;
    if (hasPos) {
        // Free pointer (or a touch): the motion is the step between the positions.
        r.dx = g_mouse.havePos ? fx - g_mouse.fx : 0;
        r.dy = g_mouse.havePos ? fy - g_mouse.fy : 0;
        r.hasPos = true;
        r.fx = fx;
        r.fy = fy;
        g_mouse.havePos = true;
        g_mouse.fx = fx;
        g_mouse.fy = fy;
    } else {
        r.dx = dx;
        r.dy = dy;
    }
    r.time = time;
    // Comes after the position update on purpose: the pointer is followed while nobody reads, so
    // the first motion after an acquire is a small step and not a jump from an old place.
    if (!g_mouse.open || !g_mouse.acquired) return;
    // A zero step that carries a position is still queued, so that the reader learns the position.
    if (r.dx == 0 && r.dy == 0 && !hasPos) return;
    PushRecord(g_mouse, r);
}

void InputOnButton(int sdlButton, bool down, uint32_t time) {
    int bit = -1;
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        bit = 0;
        break;
    case SDL_BUTTON_RIGHT:
        bit = 1;
        break;
    case SDL_BUTTON_MIDDLE:
        bit = 2;
        break;
    case SDL_BUTTON_X1:
        bit = 3;
        break;
    default:
        return;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    const uint32_t mask = 1u << bit;
    if (((g_mouse.latest & mask) != 0) == down) return; // no change (a repeated report)
    g_mouse.latest = down ? (g_mouse.latest | mask) : (g_mouse.latest & ~mask);
    // Without a reader no record is made, and held follows latest directly, so the two agree when
    // the device is acquired.
    if (!g_mouse.open || !g_mouse.acquired) {
        g_mouse.held = g_mouse.latest;
        return;
    }
    // A button acts where the pointer is: where its last motion took it (a button event of the
    // system reports that same place), or where the program put its pointer since.
    MouseRecord r;
    r.button = true;
    r.bit = mask;
    r.down = down;
    r.time = time;
    PushRecord(g_mouse, r);
}

void InputOnWheel(int dy) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_mouse.open || !g_mouse.acquired) return;
    // A dy of 0 gives -1 here but runs the loop zero times. A dy of -2 queues two entries of -1.
    const int8_t step = dy > 0 ? 1 : -1;
    for (int n = dy > 0 ? dy : -dy; n > 0; --n) {
        // When full, the oldest notch goes, so the latest turn of the wheel still gets through.
        if (g_mouse.notches.size() >= MOUSE_NOTCH_LIMIT) g_mouse.notches.pop_front();
        g_mouse.notches.push_back(step);
    }
}

void InputOnFocus(bool focused) {
    bool relativeOff = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Gaining the focus does no more than allow acquiring: the program has to acquire both
        // devices again itself.
        g_focused = focused;
        if (focused) return;
        // The loss is noted just for a device that was acquired, so a program that had let go of
        // it gets no DIERR_INPUTLOST.
        if (g_kbd.open && g_kbd.acquired) {
            g_kbd.acquired = false;
            g_kbd.lostPending = true;
        }
        if (g_mouse.open && g_mouse.acquired) {
            relativeOff = g_mouse.relative;
            g_mouse.acquired = false;
            g_mouse.exclusive = false;
            g_mouse.relative = false;
            g_mouse.lostPending = true;
        }
        // Releases that happen in another window may not be reported here, so all buttons count as
        // up, else one could stay down. This must precede ResetQueue, which copies latest into
        // held.
        g_mouse.latest = 0;
        ResetQueue(g_mouse);
    }
    if (relativeOff) SDL_SetRelativeMouseMode(SDL_FALSE); // called on the window thread
}

bool InputMouseExclusive() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_mouse.open && g_mouse.acquired && g_mouse.exclusive;
}

bool InputMouseRelative() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_mouse.open && g_mouse.acquired && g_mouse.relative;
}

// Goes further than the two Close functions: the pointer position and the button state are
// forgotten too, and the program counts as in front again.
void InputReset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_kbd = KeyboardDevice{};
    g_mouse = MouseDevice{};
    g_focused = true;
}

} // namespace media

} // namespace plat
