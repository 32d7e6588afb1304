// The keyboard tables of the input layer, indexed by keyboard scan code (0x01 Escape … 0xDD Apps,
// extended keys with 0x80 added): the game's key codes, and the plain and shifted characters of
// the built-in (German) layout that serves when the user's own layout gives no character. A
// character is a Windows-1252 code; -1 means none.
//
// Also the conversion of typed Unicode characters to Windows-1252, the character set of the
// game's fonts.
#pragma once

#include <cstdint>

// The game's key codes (0 … 83). Every module names keys by these numbers.
enum : int16_t {
    KEY_F1 = 0, // … KEY_F1 + 9 = F10
    KEY_F11 = 10,
    KEY_F12 = 11,
    KEY_F13 = 12,
    KEY_F14 = 13,
    KEY_F15 = 14,
    KEY_ESCAPE = 15,
    KEY_TAB = 16,
    KEY_RETURN = 17,
    KEY_BACK = 18,
    KEY_RSHIFT = 19,
    KEY_LSHIFT = 20,
    KEY_LCONTROL = 21,
    KEY_RCONTROL = 22,
    KEY_RALT = 23,
    KEY_LALT = 24,
    KEY_INSERT = 25,
    KEY_DELETE = 26,
    KEY_HOME = 27,
    KEY_END = 28,
    KEY_PGUP = 29,
    KEY_PGDN = 30,
    KEY_UP = 31,
    KEY_DOWN = 32,
    KEY_LEFT = 33,
    KEY_RIGHT = 34,
    KEY_NUMPAD0 = 35,
    KEY_NUMPAD1 = 36, // … 3 = 38
    KEY_NUMPAD4 = 39, // … 6 = 41
    KEY_NUMPAD7 = 42, // … 9 = 44
    KEY_NUMPADEQUALS = 45,
    KEY_NUMPADENTER = 46,
    KEY_NUMPADCOMMA = 47,
    KEY_SHARP_S = 48, // the German keys ß ´ ü + ö ä ^ #, 48 … 55
    KEY_ACUTE = 49,
    KEY_UE = 50,
    KEY_PLUS = 51,
    KEY_OE = 52,
    KEY_AE = 53,
    KEY_CIRCUMFLEX = 54,
    KEY_HASH = 55,
    KEY_COMMA = 56,
    KEY_PERIOD = 57,
    KEY_MINUS = 58,
    KEY_MULTIPLY = 59,
    KEY_SPACE = 60,
    KEY_CAPSLOCK = 61,
    KEY_NUMLOCK = 62,
    KEY_SCROLL = 63,
    KEY_SUBTRACT = 64,
    KEY_ADD = 65,
    KEY_DECIMAL = 66,
    KEY_KANA = 67,
    KEY_CONVERT = 68,
    KEY_NOCONVERT = 69,
    KEY_YEN = 70,
    KEY_JP_CIRCUMFLEX = 71, // the eight keys 0x90 … 0x97, 71 … 78
    KEY_DIVIDE = 79,
    KEY_SYSRQ = 80,
    KEY_LWIN = 81,
    KEY_RWIN = 82,
    KEY_APPS = 83,
    KEY_CODE_COUNT = 84,
};

// Scan codes the character rule looks at.
enum : int16_t {
    SCAN_LSHIFT = 0x2A,
    SCAN_RSHIFT = 0x36,
    SCAN_CAPITAL = 0x3A,
    SCAN_RALT = 0xB8,
};

// -1 for scan codes outside 0 … 255 or without an entry. Characters are returned as 0 … 255.
int16_t KeyCodeOf(uint32_t scan);
int16_t PlainCharOf(uint32_t scan);
int16_t ShiftedCharOf(uint32_t scan);
// The scan code of a key code (for tests and key-name tables), -1 when there is none.
int16_t ScanOfKeyCode(int16_t keyCode);

// The Windows-1252 code of a Unicode code point, -1 when the set has none (also for the C1
// control range U+0080 … U+009F, which Windows-1252 uses for other characters).
int16_t UnicodeToCp1252(uint32_t codepoint);
// Case of Windows-1252 letters: the upper-case letter of a lower-case one (ß and the letters
// without an upper-case form in the set give -1), and whether a code is a lower-case letter.
bool Cp1252IsLower(int16_t c);
int16_t Cp1252ToUpper(int16_t c);
