// Scripted input: a text file of timed input events that the program feeds to itself through the
// platform layer's input hooks, so that the events take the same road as a person's (window
// messages and the window procedure, or the input devices read by DXINPUT). End-to-end tests
// drive the game with it: CORV_INPUT_SCRIPT=FILE.
//
// One command per line; blank lines and lines starting with '#' are skipped; words are separated
// by blanks. Positions are frame coordinates (0 .. 799, 0 .. 599).
//   wait MS                      let MS milliseconds pass (0 .. 600000)
//   key down NAME                press a key ("A", "Return", "Escape", "Left Shift", "F1", ...)
//   key up NAME                  release it
//   key NAME                     press and release it
//   text STRING                  type the characters of STRING (UTF-8; the rest of the line, or
//                                a "quoted" string in which \" and \\ stand for " and \)
//   move X Y                     move the pointer to (X, Y)
//   button down|up BUTTON [X Y]  press or release left, right or middle (after moving to X Y)
//   click BUTTON [X Y]           press and release
//   doubleclick BUTTON [X Y]     two clicks in quick succession
//   wheel N                      turn the wheel N notches (positive: away from the user)
//   touch down|move|up FINGER X Y  a finger (0 .. 9) of a touch screen touches, moves, lets go
//   tap X Y                      a finger touches and lets go at once
//   pad attach|detach            a game controller is connected (waits until the program has
//                                it), disconnected
//   pad down|up BUTTON           a button of it is pressed or released (a, b, x, y, back, start,
//                                lb, rb, up, down, left, right; up .. right are the direction pad)
//   pad BUTTON                   pressed and released
//   pad stick X Y                its left stick to X, Y percent of the way (-100 .. 100 each)
//   dump FILE                    write the frame on screen to FILE as a PNG picture
//   quit                         ask the program to end, as closing the window does
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class SCRIPT_OP : uint8_t {
    Wait,
    KeyDown,
    KeyUp,
    Key,
    Text,
    Move,
    ButtonDown,
    ButtonUp,
    Click,
    DoubleClick,
    Wheel,
    TouchDown,
    TouchMove,
    TouchUp,
    Tap,
    PadAttach,
    PadDetach,
    PadDown,
    PadUp,
    PadPress,
    PadStick,
    Dump,
    Quit
};

// SCRIPT_STEP::button
enum : int { SCRIPT_BUTTON_LEFT = 1, SCRIPT_BUTTON_MIDDLE = 2, SCRIPT_BUTTON_RIGHT = 3 };

struct SCRIPT_STEP {
    SCRIPT_OP op = SCRIPT_OP::Wait;
    int line = 0;
    int value = 0;    // wait: ms; key: scan code; wheel: notches; button: SCRIPT_BUTTON_*;
                      // touch: the finger; pad: the button (plat::PadButton)
    bool at = false;  // button commands: x, y given
    int x = 0, y = 0; // pad stick: percent
    std::string text; // text: the characters; dump: the file
};

constexpr int SCRIPT_FRAME_WIDTH = 800;
constexpr int SCRIPT_FRAME_HEIGHT = 600;
constexpr int SCRIPT_MAX_WAIT = 600000;

// Parses a script. Key names are resolved with plat::ScancodeFromName. On failure *error says
// "line N: what is wrong" and steps holds the steps before that line.
bool ParseInputScript(const char* data, size_t length, std::vector<SCRIPT_STEP>* steps, std::string* error);
bool LoadInputScript(const char* path, std::vector<SCRIPT_STEP>* steps, std::string* error);

// What the player needs from the program it drives.
struct SCRIPT_HOST {
    // The pointer position that the program keeps itself while the mouse is read as a device
    // (relative motion); null when the program reads no mouse device.
    void (*pointer)(int32_t* x, int32_t* y) = nullptr;
    // The number of mouse reads so far (a held button is seen by the next one).
    uint32_t (*mousePolls)() = nullptr;
    // Writes the frame on screen to a PNG file; false when there is none.
    bool (*dumpFrame)(const char* path) = nullptr;
};

struct INPUT_SCRIPT_PLAYER;

// Starts playing the steps on a thread of their own; null when the thread cannot be made.
INPUT_SCRIPT_PLAYER* InputScriptStart(std::vector<SCRIPT_STEP> steps, const SCRIPT_HOST& host);
// Stops a player (at the latest after its current step) and frees it; null is accepted.
void InputScriptStop(INPUT_SCRIPT_PLAYER* player);
// Whether every step has been played.
bool InputScriptFinished(const INPUT_SCRIPT_PLAYER* player);
