// GFXSYS: the graphics system. It owns the display (over the media layer's display, PlatDisplay.h):
// sets the mode with its depth fall-backs, makes the visible screen surfaces, detects the pixel
// format, creates every surface object (OSGFX) in the class of that format, converts colours to
// pixel values, shows finished frames, restores lost surfaces and logs platform errors readably.
//
// One GFXSYS exists in the program; the first one constructed is the process-wide `gfxsys`, used by
// the whole graphics library. The game starts it on the window thread with 800 × 600, type 2
// (16 bits), double buffering and full screen; it draws into `drawSurface` on its main thread and
// shows each frame with Flip, which hands the frame to the window thread and paces the loop.
#pragma once

#include "Gfx/Osgfx.h"
#include "Platform/Media/MediaResult.h"
#include "Platform/Media/PlatDisplay.h"
#include "Platform/Media/PlatWindow.h"

#include <cstdint>
#include <vector>
#include <mutex>

// Display types (displayType, the `type` of Startup)
constexpr int32_t GFX_TYPE_NONE = 1; // 16-bit display whose surfaces have no pixel operations
constexpr int32_t GFX_TYPE_16 = 2;
constexpr int32_t GFX_TYPE_24 = 3;
constexpr int32_t GFX_TYPE_32 = 4;

// Startup flags
constexpr uint32_t GFX_DOUBLE_BUFFER = 0x02;
constexpr uint32_t GFX_SCREENS_ONLY = 0x10; // stop after the screen objects (no platform surfaces)

// State flags
constexpr uint32_t GFX_STATE_SINGLE = 0x01;
constexpr uint32_t GFX_STATE_DOUBLE = 0x02;

// Flip flags
constexpr uint32_t GFX_FLIP_WAIT = 0x08;

class GFXSYS {
public:
    GFXSYS();  // the first one becomes `gfxsys`
    ~GFXSYS(); // Shutdown, then the debug list is emptied
    GFXSYS(const GFXSYS&) = delete;
    GFXSYS& operator=(const GFXSYS&) = delete;

    // 1 on success, -1 on failure, -2 when no display mode could be set. type: a display type (the
    // depth asked for is 24 for 3, 32 for 4, else 16). A failed start leaves nothing behind.
    int16_t Startup(plat::Window* hwnd, int16_t width, int16_t height, int32_t type, uint32_t flags,
                    bool windowed = false, int32_t windowX = 0, int32_t windowY = 0, bool use3D = false);
    // 0; 254 when a screen surface was still referenced elsewhere; 255 when surfaces were left over.
    int16_t Shutdown();
    int16_t Restart(int16_t width, int16_t height, int32_t type, uint32_t flags, bool windowed = false,
                    int32_t windowX = 0, int32_t windowY = 0, bool use3D = false);
    // Shows the frame drawn in drawSurface. Full screen: the flip chain is flipped. Windowed: the
    // back buffer is copied to (windowX, windowY) of the primary, which is then shown. Single
    // buffer: the primary is shown as it is (there is nothing to flip).
    // changed (optional): the only areas in which this frame can differ from the one shown before.
    void Flip(uint32_t flags, const std::vector<plat::Rect>* changed = nullptr);
    // Restores every lost screen surface; the result of the last restore (0 when none was lost).
    plat::Result RestoreSurfaces();
    // A new, empty surface object of the display's class, or null.
    OSGFX* CreateOSGFX();
    // A platform surface in the display's format, or null (logged). flags: OSGFX_VIDEOMEMORY,
    // OSGFX_3DTARGET, OSGFX_TEXTURE, OSGFX_MIPMAP.
    plat::Surface* CreateSurface(int16_t width, int16_t height, uint32_t flags);
    // The display's pixel value for 8-bit intensities; a channel that is not 0 never becomes 0, so
    // no colour but black turns into the transparent black.
    uint32_t ColorRGB(uint8_t red, uint8_t green, uint8_t blue) const;
    // The 8-bit intensities of a display pixel value (each channel's bits widened to 8 bits, the
    // top bits repeated below them, so the brightest level is 255).
    void PixelRGB(uint32_t pixel, uint8_t& red, uint8_t& green, uint8_t& blue) const;
    // Logs "DirectX ERROR: <text>[ info:"<info>"]" as an error; whether the code is in the table.
    bool DirectXError(plat::Result code, const char* info) const;
    // The table's text for a code, or "Unknown error.".
    static const char* ErrorText(plat::Result code);
    void Debug_SetDebugEnable(bool enable);

    // ---- members ---------------------------------------------------------------------------------------
    bool started;
    bool hdc; // the window's drawing context is held (nothing else stands behind it here)
    plat::Window* hwnd;
    uint32_t stateFlags;
    OSGFX* screens[3]; // front, back, spare
    bool debugEnabled;
    OSGFX* liveSurfaces;  // debug list of the surface objects made by CreateOSGFX
    std::mutex debugLock; // surfaces may be made on more than one thread (a loader's worker)
    OSGFX* drawSurface;
    plat::Display* directDraw;
    int32_t displayType;
    int32_t colorMode16; // 16 bits: 1 for 5-5-5, 2 for 5-6-5; else 0
    bool windowed;
    int32_t windowX, windowY;
    int16_t bitDepth;
    uint32_t redMask, greenMask, blueMask;
    int16_t redShift, greenShift, blueShift;
    int16_t redMax, greenMax, blueMax;
    int16_t redReduce, greenReduce, blueReduce;
    int16_t redBits, greenBits, blueBits;

private:
    friend class OSGFX;
    int16_t InitGfx(plat::Window* hwnd, int16_t width, int16_t height, uint32_t flags, int32_t type,
                    bool windowed, bool use3D);
    void DetectPixelFormat();
    void SetPixelFormat(uint32_t r, uint32_t g, uint32_t b);
    bool Test555();
    void DebugAdd(OSGFX* s);
    void DebugRemove(OSGFX* s);
};

// The process-wide graphics system (null while none exists).
extern GFXSYS* gfxsys;
