/*
 * Turns a text script of input steps into recorded steps and plays them on a thread of their own,
 * so that the program meets pointer, key, text, touch and controller events as if a person had
 * made them. The parser works line by line and stops at the first bad one with its line number.
 * The player walks the steps in order, pushes test events into the platform layer, and for some of
 * them waits until the program or the pad service has seen the change. Start hands the steps and
 * host callbacks to the player object before its thread runs; Stop ends the thread and frees the
 * object.
 */
#include "App/InputScript.h"

#include "Base/LogSys.h"
#include "Base/Thread.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatInput.h"
#include "Platform/Media/PlatPad.h"
#include "Platform/Media/PlatWindow.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// ---- parser ------------------------------------------------------------------------------------
namespace {

// The carriage return is stripped too, because lines are split at the line feed alone and a file
// with CR LF endings leaves one at each end.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

// Splits off the first word of s; s keeps the rest (trimmed).
std::string NextWord(std::string* s) {
    // The word starts at the first character, so s must come in without leading blanks; an empty s
    // gives an empty word.
    size_t i = 0;
    while (i < s->size() && (*s)[i] != ' ' && (*s)[i] != '\t')
        ++i;
    std::string word = s->substr(0, i);
    *s = Trim(s->substr(i));
    return word;
}

// Compares without regard to case, but folds only a: b must be given in lower case, so "Wait"
// matches "wait" and nothing matches "WAIT".
bool Lower(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// Accepts a decimal number only if the whole word is used up and it lies in low .. high; "12x" and
// an empty word are refused, and out is then left as it was.
bool Number(const std::string& word, long low, long high, int* out) {
    if (word.empty() || word.size() > 12) return false;
    char* end = nullptr;
    // strtol reports an overflow through errno but does not reset it on success, so a value left
    // from an earlier call would refuse a good number.
    errno = 0;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || v < low || v > high) return false;
    *out = static_cast<int>(v);
    return true;
}

// Gives 0 for a word that names no button, which ParseLine turns into its error message.
int ButtonOf(const std::string& word) {
    if (Lower(word, "left")) return SCRIPT_BUTTON_LEFT;
    if (Lower(word, "right")) return SCRIPT_BUTTON_RIGHT;
    if (Lower(word, "middle")) return SCRIPT_BUTTON_MIDDLE;
    return 0;
}

// "X Y" in the frame; the rest must be empty afterwards.
bool Position(std::string* rest, SCRIPT_STEP* step) {
    // The two declarators are evaluated from left to right, so X is taken before Y. If Y is bad,
    // step->x has already been written; the caller drops the whole step then.
    std::string xs = NextWord(rest), ys = NextWord(rest);
    return Number(xs, 0, SCRIPT_FRAME_WIDTH - 1, &step->x) &&
           Number(ys, 0, SCRIPT_FRAME_HEIGHT - 1, &step->y) && rest->empty();
}

// A "quoted" string with \" and \\, or the text as it stands.
bool TextArgument(const std::string& rest, std::string* out) {
    // Text without quotes is taken literally, backslashes included. It has already been trimmed,
    // so blanks at either end can only be typed from a quoted string.
    if (rest.empty()) return false;
    if (rest[0] != '"') {
        *out = rest;
        return true;
    }
    out->clear();
    for (size_t i = 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
            out->push_back(rest[++i]);
        } else if (c == '"') {
            // The closing mark must be the last character and something must stand before it: both
            // "" and "a"b are refused.
            return i + 1 == rest.size() && !out->empty();
        } else {
            out->push_back(c);
        }
    }
    return false; // no closing quotation mark
}

// Fills step from one trimmed, non-empty line and returns null, or a fixed message when the line
// is wrong. A refused step may be half filled and must not be used. The rest is a copy because
// each NextWord eats from it.
const char* ParseLine(std::string rest, SCRIPT_STEP* step) {
    const std::string cmd = NextWord(&rest);
    if (Lower(cmd, "wait")) {
        step->op = SCRIPT_OP::Wait;
        const std::string ms = NextWord(&rest);
        if (!Number(ms, 0, SCRIPT_MAX_WAIT, &step->value) || !rest.empty())
            return "wait needs milliseconds (0 .. 600000)";
        return nullptr;
    }
    if (Lower(cmd, "key")) {
        step->op = SCRIPT_OP::Key;
        std::string name = rest;
        std::string copy = rest;
        const std::string first = NextWord(&copy);
        // down and up count as a direction only when a name follows. "key down" is thus a press of
        // the key named down, and "key down down" holds that key. The name is the whole rest of
        // the line, so it may contain blanks.
        if (Lower(first, "down") && !copy.empty()) {
            step->op = SCRIPT_OP::KeyDown;
            name = copy;
        } else if (Lower(first, "up") && !copy.empty()) {
            step->op = SCRIPT_OP::KeyUp;
            name = copy;
        }
        if (name.empty()) return "key needs a key name";
        step->value = plat::ScancodeFromName(name.c_str());
        if (step->value == 0) return "unknown key name";
        return nullptr;
    }
    if (Lower(cmd, "text")) {
        step->op = SCRIPT_OP::Text;
        if (!TextArgument(rest, &step->text)) return "text needs characters (a quoted string must be closed)";
        return nullptr;
    }
    if (Lower(cmd, "move")) {
        step->op = SCRIPT_OP::Move;
        if (!Position(&rest, step)) return "move needs X (0 .. 799) and Y (0 .. 599)";
        return nullptr;
    }
    if (Lower(cmd, "button") || Lower(cmd, "click") || Lower(cmd, "doubleclick")) {
        if (Lower(cmd, "button")) {
            const std::string how = NextWord(&rest);
            if (Lower(how, "down"))
                step->op = SCRIPT_OP::ButtonDown;
            else if (Lower(how, "up"))
                step->op = SCRIPT_OP::ButtonUp;
            else
                return "button needs down or up";
        } else {
            // Only click and doubleclick can arrive here, so one test tells them apart.
            step->op = Lower(cmd, "click") ? SCRIPT_OP::Click : SCRIPT_OP::DoubleClick;
        }
        step->value = ButtonOf(NextWord(&rest));
        if (step->value == 0) return "the button is left, right or middle";
        if (rest.empty()) return nullptr;
        // Set only when something follows the button name; without a position Play presses where
        // the pointer already stands.
        step->at = true;
        if (!Position(&rest, step)) return "a button position needs X (0 .. 799) and Y (0 .. 599)";
        return nullptr;
    }
    if (Lower(cmd, "wheel")) {
        step->op = SCRIPT_OP::Wheel;
        const std::string n = NextWord(&rest);
        if (!Number(n, -100, 100, &step->value) || step->value == 0 || !rest.empty())
            return "wheel needs notches (-100 .. 100, not 0)";
        return nullptr;
    }
    if (Lower(cmd, "touch")) {
        const std::string how = NextWord(&rest);
        if (Lower(how, "down"))
            step->op = SCRIPT_OP::TouchDown;
        else if (Lower(how, "move"))
            step->op = SCRIPT_OP::TouchMove;
        else if (Lower(how, "up"))
            step->op = SCRIPT_OP::TouchUp;
        else
            return "touch needs down, move or up";
        if (!Number(NextWord(&rest), 0, 9, &step->value)) return "touch needs a finger (0 .. 9)";
        step->at = true;
        if (!Position(&rest, step)) return "touch needs X (0 .. 799) and Y (0 .. 599)";
        return nullptr;
    }
    if (Lower(cmd, "tap")) {
        step->op = SCRIPT_OP::Tap;
        step->at = true;
        if (!Position(&rest, step)) return "tap needs X (0 .. 799) and Y (0 .. 599)";
        return nullptr;
    }
    if (Lower(cmd, "pad")) {
        const std::string what = NextWord(&rest);
        if (Lower(what, "attach") || Lower(what, "detach")) {
            step->op = Lower(what, "attach") ? SCRIPT_OP::PadAttach : SCRIPT_OP::PadDetach;
            return rest.empty() ? nullptr : "pad attach and detach take nothing";
        }
        if (Lower(what, "stick")) {
            step->op = SCRIPT_OP::PadStick;
            // The conditions run from left to right, so the first word goes to x and the second to
            // y; a third word makes the line wrong.
            if (!Number(NextWord(&rest), -100, 100, &step->x) ||
                !Number(NextWord(&rest), -100, 100, &step->y) || !rest.empty())
                return "pad stick needs X and Y (-100 .. 100)";
            return nullptr;
        }
        std::string name = what;
        step->op = SCRIPT_OP::PadPress;
        // As with keys, a direction needs a name after it: "pad up" presses and releases the up
        // button, while "pad up a" lets go of button a.
        if ((Lower(what, "down") || Lower(what, "up")) && !rest.empty()) {
            step->op = Lower(what, "down") ? SCRIPT_OP::PadDown : SCRIPT_OP::PadUp;
            name = NextWord(&rest);
        }
        const plat::PadButton b = plat::PadButtonFromName(name.c_str());
        // PAD_BUTTON_COUNT is the answer for a name that is no button; it must not reach
        // step->value, which later serves as a bit number.
        if (b == plat::PAD_BUTTON_COUNT || !rest.empty())
            return "pad needs a button (a, b, x, y, back, start, lb, rb, up, down, left, right)";
        step->value = b;
        return nullptr;
    }
    if (Lower(cmd, "dump")) {
        step->op = SCRIPT_OP::Dump;
        if (rest.empty()) return "dump needs a file name";
        // The whole rest is the file name, blanks included; quotation marks are not removed here.
        step->text = rest;
        return nullptr;
    }
    if (Lower(cmd, "quit")) {
        step->op = SCRIPT_OP::Quit;
        return rest.empty() ? nullptr : "quit takes nothing";
    }
    return "unknown command";
}

} // namespace

// On failure steps keeps the lines read before the bad one, so a caller must go by the result.
// error may be null and is written only on failure.
bool ParseInputScript(const char* data, size_t length, std::vector<SCRIPT_STEP>* steps, std::string* error) {
    if (steps == nullptr) return false;
    steps->clear();
    // Missing data counts as an empty script, which succeeds with no steps.
    if (data == nullptr) length = 0;
    size_t pos = 0;
    int line = 0;
    while (pos < length) {
        size_t end = pos;
        while (end < length && data[end] != '\n')
            ++end;
        // Blank lines and # lines are counted as well, so the numbers in messages and in the log
        // agree with those of a text editor.
        ++line;
        std::string text = Trim(std::string(data + pos, end - pos));
        // Skips the line feed. After a last line without one, pos becomes length + 1, which ends
        // the loop just as well.
        pos = end + 1;
        if (text.empty() || text[0] == '#') continue;
        // Later steps pass words on through c_str(), which would end at a zero byte and silently
        // cut the word.
        if (text.find('\0') != std::string::npos) {
            if (error != nullptr) *error = "line " + std::to_string(line) + ": a zero byte";
            return false;
        }
        SCRIPT_STEP step;
        step.line = line;
        if (const char* what = ParseLine(text, &step)) {
            if (error != nullptr) *error = "line " + std::to_string(line) + ": " + what;
            return false;
        }
        steps->push_back(std::move(step));
    }
    return true;
}

// Reads the file as bytes and hands it to ParseInputScript; a file that cannot be opened gives
// false and leaves steps untouched.
bool LoadInputScript(const char* path, std::vector<SCRIPT_STEP>* steps, std::string* error) {
    std::FILE* f = path != nullptr ? std::fopen(plat::ResolvePath(path).c_str(), "rb") : nullptr;
    if (f == nullptr) {
        if (error != nullptr) *error = std::string("cannot read ") + (path != nullptr ? path : "(none)");
        return false;
    }
    std::string data;
    char buffer[4096];
    size_t n = 0;
    // Stops asking for more once 16777216 bytes are held, so a wrong path to a huge file cannot
    // fill the memory.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && data.size() < (1u << 24))
        data.append(buffer, n);
    std::fclose(f);
    return ParseInputScript(data.data(), data.size(), steps, error);
}

// ---- player ------------------------------------------------------------------------------------
struct INPUT_SCRIPT_PLAYER {
    THREAD thread{};
    // Filled before the thread starts and only read by it afterwards, so it needs no lock.
    std::vector<SCRIPT_STEP> steps;
    SCRIPT_HOST host;
    // Written by the player thread and read by the owner's, hence atomic. It stays false when a
    // stop cuts the script short.
    std::atomic<bool> finished{false};
    // pointer and buttons as the player left them
    int x = 0, y = 0;
    // clicks is the length of the current run of presses; a release is sent with the same count as
    // its press.
    int lastButton = 0, clicks = 0;
    uint32_t lastDown = 0;
    // Modifiers held by key down steps, added to the key events that follow until the matching key
    // up.
    uint16_t mods = 0;
};

namespace {

constexpr uint32_t kSyncLimitMs = 1000;    // longest wait for the program to see a pointer change
constexpr uint32_t kClickIntervalMs = 500; // presses closer than this count as one multiple click

// Callers act on the first stop they see and do not look for it again: it travels on as
// WaitUntil's result or as stopped in PlayerThread.
bool StopRequested(INPUT_SCRIPT_PLAYER* p) {
    return (SignalTake(p->thread.signals, 2) & SIG_INBOX_STOP) != 0;
}

// Sleeps until the tick count reaches due; false when a stop came meanwhile.
bool WaitUntil(INPUT_SCRIPT_PLAYER* p, uint32_t due) {
    for (;;) {
        if (StopRequested(p)) return false;
        // The signed difference stays right when the tick count wraps: due 5 at tick 0xFFFFFFFB
        // leaves 10 ms, and a time already past comes out negative.
        const int32_t left = static_cast<int32_t>(due - plat::Ticks());
        if (left <= 0) return true;
        // Sleeping at most 5 ms at a time keeps a stop from waiting for the end of a long script
        // pause.
        SleepMs(static_cast<uint32_t>(left < 5 ? left : 5));
    }
}

// The program reads the mouse as a device (and keeps its own pointer).
bool ReadsDevice(const INPUT_SCRIPT_PLAYER* p) {
    return p->host.pointer != nullptr && plat::MouseExclusive();
}

// Waits (at most kSyncLimitMs) until the program has read the mouse twice: by then a change
// pushed before has passed the window thread and been seen by a read. A person's click takes that
// long; a script that waits so sees its steps taken in the order it wrote them, beside the keys.
void SyncMouse(INPUT_SCRIPT_PLAYER* p) {
    if (!ReadsDevice(p) || p->host.mousePolls == nullptr) return;
    const uint32_t start = p->host.mousePolls(), begun = plat::Ticks();
    // From a count of 7 the wait ends at 9. The time limit lets the script go on when the program
    // has stopped reading the mouse.
    while (p->host.mousePolls() - start < 2 && plat::Ticks() - begun < kSyncLimitMs)
        SleepMs(2);
}

// Converts a frame position to window coordinates; when no conversion can be had, the frame
// position is used unchanged.
void WindowPoint(int fx, int fy, int* wx, int* wy) {
    if (!plat::FrameToWindowPoint(fx, fy, wx, wy)) {
        *wx = fx;
        *wy = fy;
    }
}

void MovePointer(INPUT_SCRIPT_PLAYER* p, int fx, int fy) {
    int wx = 0, wy = 0;
    WindowPoint(fx, fy, &wx, &wy);
    if (ReadsDevice(p)) {
        // Confined, the program keeps the pointer itself from relative motion: it moves by the
        // difference. Either way the step ends when the program's pointer is there.
        int32_t cx = 0, cy = 0;
        p->host.pointer(&cx, &cy);
        // When the pointer is already there, nothing is pushed and nothing is waited for. From
        // 100, 50 to 130, 40 the motion pushed is 30, -10.
        if (cx != fx || cy != fy) {
            plat::TestPushMouseMotion(wx, wy, fx - cx, fy - cy);
            const uint32_t begun = plat::Ticks();
            while (plat::Ticks() - begun < kSyncLimitMs) {
                p->host.pointer(&cx, &cy);
                if (cx == fx && cy == fy) break;
                SleepMs(2);
            }
        }
    } else {
        // Here the relative part is counted from where the player last left the pointer, which is
        // 0, 0 at the start.
        plat::TestPushMouseMotion(wx, wy, fx - p->x, fy - p->y);
    }
    // Recorded even when the wait above ran out, since Button takes the place of its events from
    // here.
    p->x = fx;
    p->y = fy;
}

void Button(INPUT_SCRIPT_PLAYER* p, int button, bool down) {
    int wx = 0, wy = 0;
    WindowPoint(p->x, p->y, &wx, &wy);
    if (down) {
        const uint32_t now = plat::Ticks();
        // Left presses at 1000 and 1400 ms count 1 and 2; one at 1901 is 501 ms after the last and
        // starts again at 1, as does another button. Movement in between does not break the run.
        p->clicks = p->lastButton == button && p->clicks > 0 && now - p->lastDown <= kClickIntervalMs
                        ? p->clicks + 1
                        : 1;
        p->lastButton = button;
        p->lastDown = now;
    }
    plat::TestPushMouseButton(button, down, wx, wy, p->clicks);
    SyncMouse(p);
}

void Touch(int finger, plat::TouchPhase phase, int fx, int fy) {
    int wx = 0, wy = 0;
    WindowPoint(fx, fy, &wx, &wy);
    plat::TestPushTouch(finger, phase, wx, wy);
}

// Waits (at most kSyncLimitMs) until the pad device holds the button or lets it go: a press and
// its release must not fall between two looks of the controller service at the controller.
void PadButton(int button, bool down) {
    const auto b = static_cast<plat::PadButton>(button);
    if (!plat::TestPadButton(b, down)) {
        LogError("SCRIPT: no game controller to press %s on.", plat::PadButtonName(b));
        return;
    }
    const uint32_t begun = plat::Ticks();
    // Bit number button of the held mask is compared with the wanted state; on a timeout the
    // script simply goes on.
    while (((plat::PadHeld() >> button) & 1u) != (down ? 1u : 0u) && plat::Ticks() - begun < kSyncLimitMs)
        SleepMs(2);
}

void TypeText(const std::string& text) {
    // One text event per character, as a keyboard delivers them.
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 character tells its length: 0xC3 >> 5 is 6, so two bytes
        // belong together. A byte that cannot begin a character is sent alone, so the loop always
        // moves on.
        size_t n = lead < 0x80           ? 1
                   : (lead >> 5) == 0x6  ? 2
                   : (lead >> 4) == 0xE  ? 3
                   : (lead >> 3) == 0x1E ? 4
                                         : 1;
        // A character cut off at the end of the text is sent with the bytes that are there, which
        // also keeps i from passing the end.
        if (i + n > text.size()) n = text.size() - i;
        plat::TestPushText(text.substr(i, n).c_str());
        i += n;
    }
}

// A key press as a keyboard reports it: the key, then the character it types (when known).
void PressKey(INPUT_SCRIPT_PLAYER* p, int scancode) {
    // The key's own modifier is included, so pressing a modifier key already reports it as held.
    const uint16_t mods = p->mods | plat::ModifierOfScancode(scancode);
    plat::TestPushKey(scancode, true, mods);
    if (const uint32_t c = plat::TextOfKey(scancode, mods); c != 0) {
        const char text[2] = {static_cast<char>(c), '\0'};
        plat::TestPushText(text);
    }
}

void Play(INPUT_SCRIPT_PLAYER* p, const SCRIPT_STEP& s) {
    switch (s.op) {
    case SCRIPT_OP::Wait:
        // PlayerThread handles waits itself, because they need the due time it keeps.
        break;
    case SCRIPT_OP::KeyDown:
        PressKey(p, s.value);
        p->mods |= plat::ModifierOfScancode(s.value);
        break;
    case SCRIPT_OP::KeyUp:
        // The release goes out with the key's modifier still set; the bit is dropped only
        // afterwards.
        plat::TestPushKey(s.value, false, p->mods);
        p->mods &= static_cast<uint16_t>(~plat::ModifierOfScancode(s.value));
        break;
    case SCRIPT_OP::Key:
        PressKey(p, s.value);
        // mods is not changed by this step, so a modifier pressed this way does not affect later
        // keys; key down is needed for that.
        plat::TestPushKey(s.value, false, p->mods);
        break;
    case SCRIPT_OP::Text:
        TypeText(s.text);
        break;
    case SCRIPT_OP::Move:
        MovePointer(p, s.x, s.y);
        break;
    case SCRIPT_OP::ButtonDown:
    case SCRIPT_OP::ButtonUp:
        if (s.at) MovePointer(p, s.x, s.y);
        Button(p, s.value, s.op == SCRIPT_OP::ButtonDown);
        break;
    case SCRIPT_OP::Click:
    case SCRIPT_OP::DoubleClick:
        if (s.at) MovePointer(p, s.x, s.y);
        // The second press is counted as 2 by Button if it comes within the click interval.
        // Straight after another click of the same button the counts run on as 2 and 3.
        for (int i = 0; i < (s.op == SCRIPT_OP::Click ? 1 : 2); ++i) {
            Button(p, s.value, true);
            Button(p, s.value, false);
        }
        break;
    case SCRIPT_OP::Wheel:
        plat::TestPushWheel(s.value);
        break;
    case SCRIPT_OP::TouchDown:
        Touch(s.value, plat::TOUCH_DOWN, s.x, s.y);
        break;
    case SCRIPT_OP::TouchMove:
        Touch(s.value, plat::TOUCH_MOVE, s.x, s.y);
        break;
    case SCRIPT_OP::TouchUp:
        Touch(s.value, plat::TOUCH_UP, s.x, s.y);
        break;
    case SCRIPT_OP::Tap:
        // A tap uses finger 0, the same one as "touch down 0", so it should not be written while
        // that finger is down.
        Touch(0, plat::TOUCH_DOWN, s.x, s.y);
        Touch(0, plat::TOUCH_UP, s.x, s.y);
        break;
    case SCRIPT_OP::PadAttach: {
        if (!plat::TestPadAttach()) {
            LogError("SCRIPT: line %d: no game controller can be attached.", s.line);
            break;
        }
        const uint32_t begun = plat::Ticks();
        // The controller is noticed some time after it is attached; pad steps that follow at once
        // would otherwise find none. The wait lasts at most 2000 ms.
        while (plat::PadConnected() == 0 && plat::Ticks() - begun < 2 * kSyncLimitMs)
            SleepMs(5);
        break;
    }
    case SCRIPT_OP::PadDetach:
        plat::TestPadDetach();
        break;
    case SCRIPT_OP::PadDown:
    case SCRIPT_OP::PadUp:
        PadButton(s.value, s.op == SCRIPT_OP::PadDown);
        break;
    case SCRIPT_OP::PadPress:
        // PadButton waits for the press to be seen before the release is sent; the two calls must
        // stay in this order.
        PadButton(s.value, true);
        PadButton(s.value, false);
        break;
    case SCRIPT_OP::PadStick:
        // Scales percent to the stick's range, multiplying first to keep the precision: 50 gives
        // 16383, 100 gives 32767 and -100 gives -32767.
        if (!plat::TestPadStick(s.x * 32767 / 100, s.y * 32767 / 100))
            LogError("SCRIPT: line %d: no game controller for the stick.", s.line);
        break;
    case SCRIPT_OP::Dump:
        if (p->host.dumpFrame == nullptr || !p->host.dumpFrame(s.text.c_str()))
            LogError("SCRIPT: line %d: no frame to dump into %s.", s.line, s.text.c_str());
        break;
    case SCRIPT_OP::Quit:
        // Only asks the program to end. Steps after it are still played until the owner stops the
        // player.
        plat::TestPushQuit();
        break;
    }
}

void PlayerThread(void* parameter) {
    auto* p = static_cast<INPUT_SCRIPT_PLAYER*>(parameter);
    const uint32_t start = plat::Ticks();
    uint32_t due = start;
    bool stopped = false;
    for (const SCRIPT_STEP& s : p->steps) {
        if (s.op == SCRIPT_OP::Wait) {
            // Waits add up from the start, so the time the steps take does not shift what follows.
            due += static_cast<uint32_t>(s.value);
            // If the steps before took longer than this wait, due has already passed and the
            // script goes on at once. With waits of 100 and 200 ms around a 30 ms step, the second
            // ends 300 ms after the start.
            if (!WaitUntil(p, due)) {
                stopped = true;
                break;
            }
            continue;
        }
        // A stop is looked for between steps, not inside them, so a step once begun runs to its
        // end.
        if (StopRequested(p)) {
            stopped = true;
            break;
        }
        LogInfo("SCRIPT: line %d at %u ms.", s.line, plat::Ticks() - start);
        Play(p, s);
    }
    if (!stopped) {
        p->finished.store(true);
        // Wait for the stop, so that the owner always finds the end reported when it stops us
        // (seldom looking: the program runs on as a person left it, and costs what it costs then).
        while (!StopRequested(p))
            SleepMs(50);
    }
    ThreadExit(&p->thread, 0);
}

} // namespace

// Returns the running player, or null when memory or the thread could not be had. The caller owns
// it and gives it back through InputScriptStop; whatever the host callbacks use must last until
// the thread has ended.
INPUT_SCRIPT_PLAYER* InputScriptStart(std::vector<SCRIPT_STEP> steps, const SCRIPT_HOST& host) {
    auto* p = new (std::nothrow) INPUT_SCRIPT_PLAYER;
    if (p == nullptr) return nullptr;
    p->steps = std::move(steps);
    p->host = host;
    // Steps and host must be in place before this call, as the new thread may read them at once. A
    // result other than 0 means no thread exists, so the object can be deleted here.
    if (Thread_Create(&p->thread, PlayerThread, p, 1, 0, "app.script") != 0) {
        delete p;
        return nullptr;
    }
    return p;
}

// Null is accepted. The pointer must not be used after this call, whichever way it ends, so ask
// InputScriptFinished before it.
void InputScriptStop(INPUT_SCRIPT_PLAYER* player) {
    if (player == nullptr) return;
    if (ThreadStop(&player->thread, 3000) != 0) {
        // A step still runs (each ends within a few seconds at most): let it have the object.
        LogError("SCRIPT: the player did not stop; it is left running.");
        // The object is deliberately not deleted on this path: the thread still reads its steps
        // and writes its fields.
        ThreadClose(&player->thread);
        return;
    }
    ThreadClose(&player->thread);
    delete player;
}

// False for null, while steps remain, and for a script that was stopped early; true once the last
// step has been played.
bool InputScriptFinished(const INPUT_SCRIPT_PLAYER* player) {
    return player != nullptr && player->finished.load();
}
