// Numbers shared between the media layer and the modules above it: result codes of the display,
// sound and input services, window message numbers and their parameter bits.
//
// The values are the classic 32-bit result codes and message numbers the graphics, sound and input
// modules store, compare and look up in their error tables; the layer returns exactly these, so the
// tables above it stay literal. All of them are this project's own definitions.
#pragma once

#include <cstdint>

namespace plat {

using Result = uint32_t; // 0 success; failure codes have bit 31 set

constexpr Result RESULT_OK = 0;
constexpr bool Failed(Result r) {
    return (r & 0x80000000u) != 0;
}

// ---- display and surfaces ------------------------------------------------------------------
constexpr Result DDERR_GENERIC = 0x80004005;
constexpr Result DDERR_UNSUPPORTED = 0x80004001;
constexpr Result DDERR_OUTOFMEMORY = 0x8007000E;
constexpr Result DDERR_INVALIDPARAMS = 0x80070057;
constexpr Result DDERR_INVALIDMODE = 0x88760078; // display mode refused (not in the error table)
constexpr Result DDERR_INVALIDOBJECT = 0x88760082;
constexpr Result DDERR_INVALIDPIXELFORMAT = 0x88760091;
constexpr Result DDERR_INVALIDRECT = 0x88760096;
constexpr Result DDERR_NOCOOPERATIVELEVELSET = 0x887600D4;
constexpr Result DDERR_NOTFOUND = 0x887600FF;
constexpr Result DDERR_SURFACEBUSY = 0x887601AE;
constexpr Result DDERR_SURFACELOST = 0x887601C2;
constexpr Result DDERR_PRIMARYSURFACEALREADYEXISTS = 0x88760234;
constexpr Result DDERR_NOTLOCKED = 0x88760248;
constexpr Result DDERR_NOTFLIPPABLE = 0x887600F8;

// ---- sound ------------------------------------------------------------------------------------
constexpr Result DSERR_ALLOCATED = 0x8878000A;
constexpr Result DSERR_CONTROLUNAVAIL = 0x8878001E;
constexpr Result DSERR_INVALIDPARAM = 0x80070057;
constexpr Result DSERR_INVALIDCALL = 0x88780032;
constexpr Result DSERR_GENERIC = 0x80004005;
constexpr Result DSERR_PRIOLEVELNEEDED = 0x88780046;
constexpr Result DSERR_OUTOFMEMORY = 0x8007000E;
constexpr Result DSERR_BADFORMAT = 0x88780064;
constexpr Result DSERR_UNSUPPORTED = 0x80004001;
constexpr Result DSERR_NODRIVER = 0x88780078;
constexpr Result DSERR_ALREADYINITIALIZED = 0x88780082;
constexpr Result DSERR_NOAGGREGATION = 0x80040110;
constexpr Result DSERR_BUFFERLOST = 0x88780096;
constexpr Result DSERR_OTHERAPPHASPRIO = 0x887800A0;
constexpr Result DSERR_UNINITIALIZED = 0x887800AA;

// ---- input ------------------------------------------------------------------------------------
constexpr Result DI_BUFFEROVERFLOW = 0x00000001; // success: older records were dropped
constexpr Result DIERR_GENERIC = 0x80004005;
constexpr Result DIERR_INVALIDPARAM = 0x80070057;
constexpr Result DIERR_OTHERAPPHASPRIO = 0x80070005; // acquisition refused: window not in front
constexpr Result DIERR_NOTACQUIRED = 0x8007000C;
constexpr Result DIERR_INPUTLOST = 0x8007001E;
constexpr Result DIERR_NOTINITIALIZED = 0x80070015;

// ---- window messages --------------------------------------------------------------------------
constexpr uint32_t MSG_NULL = 0x0000;
constexpr uint32_t MSG_DESTROY = 0x0002;
constexpr uint32_t MSG_ACTIVATE = 0x0006; // wParam low word: 0 inactive, 1 active; high word: 1 minimised
constexpr uint32_t MSG_PAINT = 0x000F;
constexpr uint32_t MSG_CLOSE = 0x0010;
constexpr uint32_t MSG_QUIT = 0x0012;        // wParam: the code given to PostQuit
constexpr uint32_t MSG_ACTIVATEAPP = 0x001C; // wParam: 1 active, 0 inactive
constexpr uint32_t MSG_KEYDOWN = 0x0100; // wParam: virtual key (VKEY_*), lParam bit 30: key was down already
constexpr uint32_t MSG_KEYUP = 0x0101;
constexpr uint32_t MSG_SYSKEYDOWN = 0x0104; // key down/up while Alt is held
constexpr uint32_t MSG_SYSKEYUP = 0x0105;
constexpr uint32_t MSG_COMMAND = 0x0111;
constexpr uint32_t MSG_MOUSEMOVE = 0x0200; // lParam: x | y << 16 in frame coordinates; wParam: MK_* bits
constexpr uint32_t MSG_LBUTTONDOWN = 0x0201;
constexpr uint32_t MSG_LBUTTONUP = 0x0202;
constexpr uint32_t MSG_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t MSG_RBUTTONDOWN = 0x0204;
constexpr uint32_t MSG_RBUTTONUP = 0x0205;
constexpr uint32_t MSG_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t MSG_MBUTTONDOWN = 0x0207;
constexpr uint32_t MSG_MBUTTONUP = 0x0208;
constexpr uint32_t MSG_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t MSG_USER = 0x0400; // first number free for a program's own messages

// wParam bits of the mouse messages
constexpr uint32_t MK_LBUTTON = 0x01;
constexpr uint32_t MK_RBUTTON = 0x02;
constexpr uint32_t MK_SHIFT = 0x04;
constexpr uint32_t MK_CONTROL = 0x08;
constexpr uint32_t MK_MBUTTON = 0x10;

// Virtual key numbers carried by MSG_KEYDOWN/MSG_KEYUP. Letters and digits are their upper-case
// ASCII codes ('A' … 'Z', '0' … '9'); keys without a number here arrive as 0.
constexpr uint32_t VKEY_BACK = 0x08;
constexpr uint32_t VKEY_TAB = 0x09;
constexpr uint32_t VKEY_RETURN = 0x0D;
constexpr uint32_t VKEY_SHIFT = 0x10;
constexpr uint32_t VKEY_CONTROL = 0x11;
constexpr uint32_t VKEY_MENU = 0x12; // Alt
constexpr uint32_t VKEY_PAUSE = 0x13;
constexpr uint32_t VKEY_CAPITAL = 0x14;
constexpr uint32_t VKEY_ESCAPE = 0x1B;
constexpr uint32_t VKEY_SPACE = 0x20;
constexpr uint32_t VKEY_PRIOR = 0x21;
constexpr uint32_t VKEY_NEXT = 0x22;
constexpr uint32_t VKEY_END = 0x23;
constexpr uint32_t VKEY_HOME = 0x24;
constexpr uint32_t VKEY_LEFT = 0x25;
constexpr uint32_t VKEY_UP = 0x26;
constexpr uint32_t VKEY_RIGHT = 0x27;
constexpr uint32_t VKEY_DOWN = 0x28;
constexpr uint32_t VKEY_INSERT = 0x2D;
constexpr uint32_t VKEY_DELETE = 0x2E;
constexpr uint32_t VKEY_NUMPAD0 = 0x60; // … VKEY_NUMPAD0 + 9
constexpr uint32_t VKEY_F1 = 0x70;      // … VKEY_F1 + 11

// Packs a pointer position the way the mouse messages carry it.
constexpr intptr_t PackPoint(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                                 ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}
constexpr int PointX(intptr_t l) {
    return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFF);
}
constexpr int PointY(intptr_t l) {
    return static_cast<int16_t>((static_cast<uint32_t>(l) >> 16) & 0xFFFF);
}

} // namespace plat
