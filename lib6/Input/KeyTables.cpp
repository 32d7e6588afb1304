/*
 * Translates keyboard scan codes to characters and game key codes, and Unicode to Windows-1252.
 * Build fills four lookup arrays at compile time, and the small accessors read them with a range
 * check, returning -1 for no entry. DXINPUT uses the plain and shifted characters as its fallback
 * layout and the key codes for its key events. The Windows-1252 functions convert typed text and
 * find upper-case letters for layouts that differ from the table.
 */
#include "Input/KeyTables.h"

#include <array>
#include <cstddef>

namespace {

struct Tables {
    std::array<int16_t, 256> plain{};
    std::array<int16_t, 256> shifted{};
    std::array<int16_t, 256> code{};
    std::array<int16_t, KEY_CODE_COUNT> scanOfCode{};
};

// Fills consecutive scan codes from first until plain ends, so shifted must be at least as long as
// plain. Row(t, 0x10, "qwertzuiop", ...) puts 'q' at 0x10 and 'p' at 0x19. The unsigned char cast
// keeps codes above 127 from turning negative and looking like a missing entry.
constexpr void Row(Tables& t, int first, const char* plain, const char* shifted) {
    for (int i = 0; plain[i] != '\0'; ++i) {
        t.plain[first + i] = static_cast<unsigned char>(plain[i]);
        if (shifted != nullptr) t.shifted[first + i] = static_cast<unsigned char>(shifted[i]);
    }
}

constexpr void Char(Tables& t, int scan, int plain, int shifted = -1) {
    t.plain[scan] = static_cast<int16_t>(plain);
    t.shifted[scan] = static_cast<int16_t>(shifted);
}

// Writes both directions together so they stay in step. If a code were given twice, the later scan
// would win in scanOfCode.
constexpr void Code(Tables& t, int code, int scan) {
    t.code[scan] = static_cast<int16_t>(code);
    t.scanOfCode[code] = static_cast<int16_t>(scan);
}

constexpr Tables Build() {
    Tables t;
    // -1 marks an empty entry; with the default 0, unassigned keys would seem to have character or
    // key code 0.
    t.plain.fill(-1);
    t.shifted.fill(-1);
    t.code.fill(-1);
    t.scanOfCode.fill(-1);

    // characters
    Char(t, 0x01, 27);
    Row(t, 0x02, "1234567890", nullptr);
    const int digitShift[10] = {33, 34, 167, 36, 37, 38, 47, 40, 41, 61};
    // The entries follow the digit row, so the last one, 61 or '=', goes to scan 0x0B, the 0 key.
    for (int i = 0; i < 10; ++i)
        t.shifted[0x02 + i] = static_cast<int16_t>(digitShift[i]);
    Char(t, 0x0C, 223, '?');
    Char(t, 0x0D, '=');
    Char(t, 0x0E, 8);
    Row(t, 0x10, "qwertzuiop", "QWERTZUIOP");
    Char(t, 0x1A, 252, 220);
    Char(t, 0x1C, 13);
    Char(t, 0x9C, 13);
    Row(t, 0x1E, "asdfghjkl", "ASDFGHJKL");
    Char(t, 0x27, 246, 214);
    Char(t, 0x28, 228, 196);
    Char(t, 0x29, '\'');
    Char(t, 0x2B, '\\');
    Row(t, 0x2C, "yxcvbnm", "YXCVBNM");
    Char(t, 0x33, ',', ';');
    Char(t, 0x34, '.', ':');
    Char(t, 0x35, '-', '_');
    Char(t, 0x37, '*');
    Char(t, 0x39, ' ');
    // The keypad rows have no shifted characters, so these keys give their digit with Shift as
    // well. The third row runs 1, 2, 3 and then 0 at 0x52.
    Row(t, 0x47, "789", nullptr);
    Row(t, 0x4B, "456", nullptr);
    Row(t, 0x4F, "1230", nullptr);
    Char(t, 0x4A, '-');
    Char(t, 0x4E, '+');
    Char(t, 0x53, '.');
    Char(t, 0x8D, '=');
    Char(t, 0x92, ':');
    Char(t, 0x93, '_');
    Char(t, 0xB3, ',');
    Char(t, 0xB5, '/');

    // key codes
    for (int i = 0; i < 10; ++i)
        Code(t, KEY_F1 + i, 0x3B + i);
    Code(t, KEY_F11, 0x57);
    Code(t, KEY_F12, 0x58);
    for (int i = 0; i < 3; ++i)
        Code(t, KEY_F13 + i, 0x64 + i);
    Code(t, KEY_ESCAPE, 0x01);
    Code(t, KEY_TAB, 0x0F);
    Code(t, KEY_RETURN, 0x1C);
    Code(t, KEY_BACK, 0x0E);
    Code(t, KEY_RSHIFT, 0x36);
    Code(t, KEY_LSHIFT, 0x2A);
    Code(t, KEY_LCONTROL, 0x1D);
    Code(t, KEY_RCONTROL, 0x9D);
    Code(t, KEY_RALT, 0xB8);
    Code(t, KEY_LALT, 0x38);
    Code(t, KEY_INSERT, 0xD2);
    Code(t, KEY_DELETE, 0xD3);
    Code(t, KEY_HOME, 0xC7);
    Code(t, KEY_END, 0xCF);
    Code(t, KEY_PGUP, 0xC9);
    Code(t, KEY_PGDN, 0xD1);
    Code(t, KEY_UP, 0xC8);
    Code(t, KEY_DOWN, 0xD0);
    Code(t, KEY_LEFT, 0xCB);
    Code(t, KEY_RIGHT, 0xCD);
    Code(t, KEY_NUMPAD0, 0x52);
    // Relies on consecutive key codes within each group of three: KEY_NUMPAD1 + 2 belongs to scan
    // 0x51.
    for (int i = 0; i < 3; ++i) {
        Code(t, KEY_NUMPAD1 + i, 0x4F + i);
        Code(t, KEY_NUMPAD4 + i, 0x4B + i);
        Code(t, KEY_NUMPAD7 + i, 0x47 + i);
    }
    Code(t, KEY_NUMPADEQUALS, 0x8D);
    Code(t, KEY_NUMPADENTER, 0x9C);
    Code(t, KEY_NUMPADCOMMA, 0xB3);
    // Listed in the order of the key codes that start at KEY_SHARP_S, so the first goes to scan
    // 0x0C and the eighth to 0x2B. Reordering either side would mix up the keys.
    const int german[8] = {0x0C, 0x0D, 0x1A, 0x1B, 0x27, 0x28, 0x29, 0x2B};
    for (int i = 0; i < 8; ++i)
        Code(t, KEY_SHARP_S + i, german[i]);
    Code(t, KEY_COMMA, 0x33);
    Code(t, KEY_PERIOD, 0x34);
    Code(t, KEY_MINUS, 0x35);
    Code(t, KEY_MULTIPLY, 0x37);
    Code(t, KEY_SPACE, 0x39);
    Code(t, KEY_CAPSLOCK, 0x3A);
    Code(t, KEY_NUMLOCK, 0x45);
    Code(t, KEY_SCROLL, 0x46);
    Code(t, KEY_SUBTRACT, 0x4A);
    Code(t, KEY_ADD, 0x4E);
    Code(t, KEY_DECIMAL, 0x53);
    Code(t, KEY_KANA, 0x70);
    Code(t, KEY_CONVERT, 0x79);
    Code(t, KEY_NOCONVERT, 0x7B);
    Code(t, KEY_YEN, 0x7D);
    for (int i = 0; i < 8; ++i)
        Code(t, KEY_JP_CIRCUMFLEX + i, 0x90 + i);
    Code(t, KEY_DIVIDE, 0xB5);
    Code(t, KEY_SYSRQ, 0xB7);
    Code(t, KEY_LWIN, 0xDB);
    Code(t, KEY_RWIN, 0xDC);
    Code(t, KEY_APPS, 0xDD);
    return t;
}

// Evaluated by the compiler, so an index outside an array in Build stops the build, and the tables
// can be read even during static initialisation.
constexpr Tables kTables = Build();

// Windows-1252 0x80 … 0x9F; 0 where the set has no character.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

int16_t KeyCodeOf(uint32_t scan) {
    // DXINPUT tracks 512 scan codes but the tables cover 256, so higher ones must be turned away
    // here.
    return scan < 256 ? kTables.code[scan] : -1;
}

int16_t PlainCharOf(uint32_t scan) {
    return scan < 256 ? kTables.plain[scan] : -1;
}

int16_t ShiftedCharOf(uint32_t scan) {
    return scan < 256 ? kTables.shifted[scan] : -1;
}

int16_t ScanOfKeyCode(int16_t keyCode) {
    // A negative code must be rejected before the cast, which would turn it into a huge index.
    return keyCode >= 0 && keyCode < KEY_CODE_COUNT ? kTables.scanOfCode[static_cast<std::size_t>(keyCode)]
                                                    : -1;
}

int16_t UnicodeToCp1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int16_t>(cp);
    // 0x80 to 0x9F are control characters in Unicode, while Windows-1252 uses those codes for
    // other characters, so they can't pass through unchanged.
    if (cp < 0xA0) return -1;
    // Only values above 0xFF get here, so the zeros that mark gaps in kHigh never match. 0x20AC is
    // found at index 0 and gives 0x80.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return static_cast<int16_t>(0x80 + i);
    return -1;
}

bool Cp1252IsLower(int16_t c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c == 0x9A || c == 0x9C || c == 0x9E || c == 0xFF) return true; // š œ ž ÿ
    return c >= 0xDF && c <= 0xFE && c != 0xF7;                        // ß … þ without ÷
}

int16_t Cp1252ToUpper(int16_t c) {
    // A character that is not lower case gives -1 rather than itself. So does 0xDF, which has no
    // single upper-case character in Windows-1252.
    if (!Cp1252IsLower(c) || c == 0xDF) return -1;
    if (c >= 'a' && c <= 'z') return static_cast<int16_t>(c - 32);
    // These four don't follow the usual distance of 0x20: 0xFF - 0x20 would give 0xDF, another
    // lower-case letter. The default covers the rest, such as 0xE4 to 0xC4.
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    case 0xFF:
        return 0x9F;
    default:
        return static_cast<int16_t>(c - 0x20);
    }
}
