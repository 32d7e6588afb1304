// The graphics system: display start-up with its fall-backs, pixel format, screens, flip, restore,
// colour conversion, the error table and shutdown with its leftover report.
#include "Gfx/GfxSys.h"

#include "Base/LogSys.h"

#include <new>

// Startup guards against a second start and lets InitGfx open the display, set the mode, read the
// pixel format, choose the surface class and attach the front and back surfaces to the screen
// objects. The pixel format comes before the rest because ColorRGB, PixelRGB and CreateOSGFX work
// from the masks and the type it settles. Drawing then goes to drawSurface and Flip brings it to
// the display. Shutdown undoes the start, also a half-finished one, as the failing steps of
// InitGfx call it themselves once the display service has been found. Surfaces made in debug mode
// are linked into a locked list that Shutdown can dump.
GFXSYS* gfxsys = nullptr;

namespace {

// One code and its log text. The text is a string literal, so the pointer ErrorText returns stays
// valid for the whole run.
struct ErrorEntry {
    plat::Result code;
    const char* text;
};

// Both lookups scan the table from the top, so the order of the rows has no meaning and a new code
// can go anywhere.
const ErrorEntry kErrors[] = {
    {0x88760232, "DirectDraw already created."},
    {0x88760245, "Exclusive mode already set."},
    {0x80004005, "Generic (however)."},
    {0x8876023A, "HW nd subclassed."},
    {0x8876023B, "HW nd already set."},
    {0x8876005F, "Incompatible primary."},
    {0x80070057, "Invalid parameters."},
    {0x88760082, "Invalid object."},
    {0x88760064, "Invalid caps."},
    {0x88760091, "Invalid pixel format."},
    {0x88760096, "Invalid rect."},
    {0x88760231, "Invalid DirectDraw guid."},
    {0x8876006E, "Invalid clip list."},
    {0x88760250, "Invalid surface type."},
    {0x887600B4, "No alpha HW."},
    {0x8876023F, "No blt HW."},
    {0x887600CD, "No clip list."},
    {0x887600D4, "No cooperative level set."},
    {0x88760240, "No ddrops HW."},
    {0x88760233, "No DirectDraw HW."},
    {0x88760235, "No emulation."},
    {0x887600E6, "No flip HW."},
    {0x887600E1, "No exclusive mode."},
    {0x88760118, "No raster op HW."},
    {0x8876023C, "No palette attached."},
    {0x8876023D, "No palette HW."},
    {0x88760122, "No rotation HW."},
    {0x88760136, "No stretch HW."},
    {0x887600FA, "No mirror HW."},
    {0x88760154, "No Z buffer HW."},
    {0x887600FF, "Not found."},
    {0x88760248, "Not locked."},
    {0x8876024D, "Not palettized."},
    {0x88760140, "Not 8 bit color."},
    {0x8007000E, "Out of memory."},
    {0x8876017C, "Out of video memory."},
    {0x88760168, "Out of caps."},
    {0x88760234, "Primary surface already exists."},
    {0x887601C2, "Surface Lost."},
    {0x887601AE, "Surface busy."},
    {0x80004001, "Unsupported."},
    {0x8876021C, "Was still drawing."},
};

// Gives the width of a colour channel from its mask: 0x07E0 has 6 set bits, so 6. A zero mask
// gives 0.
int16_t CountBits(uint32_t m) {
    return static_cast<int16_t>(__builtin_popcount(m));
}

// Depths other than 32 and 24 fall to the 16-bit type, so a display that reports 15 bits gets the
// 16-bit surface class too.
int32_t TypeForDepth(int depth) {
    return depth == 32 ? GFX_TYPE_32 : depth == 24 ? GFX_TYPE_24 : GFX_TYPE_16;
}

// Removes the log indentation of InitGfx on every way out.
struct IndentScope {
    bool active = true;
    ~IndentScope() {
        // The amount must equal the LogIndent(2) in InitGfx. The destructor runs after the return
        // path's own calls, so the messages of a Shutdown on failure are still indented.
        if (active) LogUnindent(2);
    }
};

} // namespace

GFXSYS::GFXSYS()
    : started(false), hdc(false), hwnd(nullptr), stateFlags(0), screens{nullptr, nullptr, nullptr},
      debugEnabled(false), liveSurfaces(nullptr), drawSurface(nullptr), directDraw(nullptr), displayType(0),
      colorMode16(0), windowed(false), windowX(0), windowY(0), bitDepth(0), redMask(0), greenMask(0),
      blueMask(0), redShift(0), greenShift(0), blueShift(0), redMax(0), greenMax(0), blueMax(0), redReduce(0),
      greenReduce(0), blueReduce(0), redBits(0), greenBits(0), blueBits(0) {
    // The first object made becomes the global one; a further object leaves the pointer alone, and
    // the destructor clears it only for the object it names.
    if (gfxsys == nullptr) gfxsys = this;
}

GFXSYS::~GFXSYS() {
    // Shutdown runs here only when something is left to undo, so an object that was already shut
    // down does not log a second removal.
    if (started || directDraw != nullptr || screens[0] != nullptr || screens[1] != nullptr ||
        screens[2] != nullptr)
        Shutdown();
    // DebugRemove takes the lock itself, so it must not be held here: std::mutex cannot be locked
    // twice by one thread. Each call unlinks the head, which ends the loop, and clears debugOwner
    // so that a surface outliving this object does not keep a pointer to it.
    while (liveSurfaces != nullptr)
        DebugRemove(liveSurfaces);
    if (gfxsys == this) gfxsys = nullptr;
}

const char* GFXSYS::ErrorText(plat::Result code) {
    for (const ErrorEntry& e : kErrors)
        if (e.code == code) return e.text;
    return "Unknown error.";
}

// The return value tells whether the code is in the table, not whether logging worked; an unlisted
// code is still logged, as "Unknown error.". A null info leaves out the info part of the message.
bool GFXSYS::DirectXError(plat::Result code, const char* info) const {
    bool known = false;
    for (const ErrorEntry& e : kErrors)
        known = known || e.code == code;
    if (info != nullptr)
        LogError("DirectX ERROR: %s info:\"%s\"", ErrorText(code), info);
    else
        LogError("DirectX ERROR: %s", ErrorText(code));
    return known;
}

// The switch acts on later CreateOSGFX calls only. Surfaces made before it are not added to the
// list, so it has to be set before Startup if the screen objects are to be tracked.
void GFXSYS::Debug_SetDebugEnable(bool enable) {
    debugEnabled = enable;
    if (enable) LogInfo("****** GFXSYS, DEBUG MODE HAS BEEN ACTIVATED! ******");
}

// Puts s at the head of the list in constant time. s must not be in a list already, since its old
// neighbours would keep pointing at it while its own links are overwritten. The list does not own
// the surfaces.
void GFXSYS::DebugAdd(OSGFX* s) {
    std::lock_guard<std::mutex> lock(debugLock);
    s->debugPrev = nullptr;
    s->debugNext = liveSurfaces;
    if (liveSurfaces != nullptr) liveSurfaces->debugPrev = s;
    liveSurfaces = s;
    s->debugOwner = this;
}

void GFXSYS::DebugRemove(OSGFX* s) {
    std::lock_guard<std::mutex> lock(debugLock);
    // A surface that belongs to another owner, or was already removed, is left alone. The test is
    // made under the lock so that two removals of the same surface cannot both unlink it.
    if (s->debugOwner != this) return;
    // No predecessor means s is the head, so the head pointer moves on instead of a neighbour's
    // link.
    if (s->debugPrev != nullptr)
        s->debugPrev->debugNext = s->debugNext;
    else
        liveSurfaces = s->debugNext;
    if (s->debugNext != nullptr) s->debugNext->debugPrev = s->debugPrev;
    s->debugPrev = s->debugNext = nullptr;
    s->debugOwner = nullptr;
}

// Returns 1 on success, -1 when the display or its surfaces cannot be set up and -2 when no
// display mode could be set. A call while started also answers 1, but ignores its arguments and
// keeps the running display.
int16_t GFXSYS::Startup(plat::Window* window, int16_t width, int16_t height, int32_t type, uint32_t flags,
                        bool inWindow, int32_t winX, int32_t winY, bool use3D) {
    if (started) {
        LogInfo("Warning!  GFXSYS:Startup() called twice!");
        return 1;
    }
    if (!plat::DisplayAvailable()) return -1;
    int16_t r = InitGfx(window, width, height, flags, type, inWindow, use3D);
    if (r != 1) return r;
    windowed = inWindow;
    windowX = winX;
    windowY = winY;
    // Set only after InitGfx has succeeded, so a failed start can be tried again without being
    // taken for a second call.
    started = true;
    return 1;
}

int16_t GFXSYS::Restart(int16_t width, int16_t height, int32_t type, uint32_t flags, bool inWindow,
                        int32_t winX, int32_t winY, bool use3D) {
    plat::Window* window = hwnd;
    // Shutdown clears started; without that Startup would stop at its called-twice check and keep
    // the old mode. Its result is dropped, so leftover surfaces are logged but do not prevent the
    // new start.
    Shutdown();
    return Startup(window, width, height, type, flags, inWindow, winX, winY, use3D);
}

// Derives everything the colour conversions need from the three masks. For 0xF800, 0x07E0, 0x001F
// the widths are 5, 6, 5, the shifts 11, 5, 0, the largest channel values 31, 63, 31 and the
// reductions from 8 bits 3, 2, 3.
void GFXSYS::SetPixelFormat(uint32_t r, uint32_t g, uint32_t b) {
    redMask = r;
    greenMask = g;
    blueMask = b;
    redBits = CountBits(r);
    greenBits = CountBits(g);
    blueBits = CountBits(b);
    // three contiguous channels, red above green above blue
    redShift = static_cast<int16_t>(greenBits + blueBits);
    greenShift = blueBits;
    blueShift = 0;
    redMax = static_cast<int16_t>(redMask >> redShift);
    greenMax = static_cast<int16_t>(greenMask >> greenShift);
    blueMax = static_cast<int16_t>(blueMask);
    // The reduction is negative for a channel wider than 8 bits; ColorRGB then shifts up instead
    // of down.
    redReduce = static_cast<int16_t>(8 - redBits);
    greenReduce = static_cast<int16_t>(8 - greenBits);
    blueReduce = static_cast<int16_t>(8 - blueBits);
}

// Asks a small surface for its format, since that is what drawing will meet, and falls back to the
// display's description when the surface cannot be made or described. Needs an open directDraw.
void GFXSYS::DetectPixelFormat() {
    plat::Surface* probe = CreateSurface(16, 16, 0x840);
    plat::SurfaceDesc desc;
    if (probe != nullptr && plat::SurfaceGetDesc(probe, &desc) == plat::RESULT_OK) {
        SetPixelFormat(desc.format.rMask, desc.format.gMask, desc.format.bMask);
        bitDepth = static_cast<int16_t>(desc.format.bits);
    } else {
        // no probe surface: take the display's own description
        plat::PixelFormat f = plat::DisplayFormat(directDraw);
        SetPixelFormat(f.rMask, f.gMask, f.bMask);
        bitDepth = static_cast<int16_t>(f.bits);
    }
    plat::SurfaceRelease(probe);
}

bool GFXSYS::Test555() {
    plat::Surface* probe = nullptr;
    plat::Result r = plat::SurfaceCreate(directDraw, 8, 8, 0, &probe);
    if (r != plat::RESULT_OK) {
        DirectXError(r, nullptr);
        return false;
    }
    plat::SurfaceDesc desc;
    // Five green bits in bits 5 to 9 give the mask 0x03E0, while 565 has six and 0x07E0. A probe
    // that fails answers false, which InitGfx then reports as 565.
    bool is555 = plat::SurfaceGetDesc(probe, &desc) == plat::RESULT_OK && desc.format.gMask == 0x03E0;
    plat::SurfaceRelease(probe);
    return is555;
}

// Returns 1, -1 or -2 as Startup passes them on. Each step stores what it made in a member before
// the next can fail, so that the Shutdown on a failure path finds it.
int16_t GFXSYS::InitGfx(plat::Window* window, int16_t width, int16_t height, uint32_t flags, int32_t type,
                        bool inWindow, bool use3D) {
    LogInfo("GFXSYS::InitGfx()");
    LogIndent(2);
    IndentScope indent;
    // Any type other than the 24-bit and 32-bit ones, GFX_TYPE_NONE included, asks for a 16-bit
    // mode.
    int depth = type == GFX_TYPE_24 ? 24 : type == GFX_TYPE_32 ? 32 : 16;
    hwnd = window;
    displayType = type;
    colorMode16 = 0;
    // Startup sets this again after success, but it is needed here already: the Flip calls below
    // choose between copying and flipping by it, and Shutdown decides by it whether to release the
    // back surface.
    windowed = inWindow;
    stateFlags = 0;

    // 2. the display service
    if (!plat::DisplayAvailable()) {
        LogError("GFXSYS: Could not access 'DDRAW.DLL' - DirectX is not properly installed.");
        return -1;
    }
    // 3. driver search (the primary display has no identifier of its own)
    if (use3D) {
        LogInfo("3D Mode Requested, looking for installed display drivers...");
        const char* description = nullptr;
        const char* name = nullptr;
        plat::DisplayDriver(&description, &name);
        LogInfo("Driver: %s, %s", description, name);
    }
    // 4. the display object
    plat::Result r = plat::DisplayOpen(window, &directDraw);
    if (r != plat::RESULT_OK) {
        DirectXError(r, nullptr);
        Shutdown();
        return -1;
    }
    LogInfo("GFXSYS: DirectDraw7 object created.");
    // 5. cooperation
    r = plat::DisplaySetCooperative(directDraw, !inWindow);
    if (r != plat::RESULT_OK) {
        DirectXError(r, nullptr);
        Shutdown();
        return -1;
    }
    LogInfo("GFXSYS: Cooperative level set.");
    // 6. display mode with its fall-backs
    if (!inWindow) {
        r = plat::DisplaySetMode(directDraw, width, height, depth);
        if (r != plat::RESULT_OK) {
            if (depth == 16) {
                DirectXError(r, nullptr);
                Shutdown();
                return -2;
            }
            int other = depth == 24 ? 32 : 24;
            LogError("GFXSYS::InitGfx failed to init %dBIT mode, falling back to %dBIT mode.", depth, other);
            depth = other;
            // The type follows the depth at each fall-back, because CreateOSGFX picks the surface
            // class by it.
            displayType = TypeForDepth(depth);
            r = plat::DisplaySetMode(directDraw, width, height, depth);
            if (r != plat::RESULT_OK) {
                LogError("GFXSYS::InitGfx failed to init %dBIT mode, falling back to 16BIT mode.", depth);
                depth = 16;
                displayType = GFX_TYPE_16;
                r = plat::DisplaySetMode(directDraw, width, height, depth);
                if (r != plat::RESULT_OK) {
                    DirectXError(r, nullptr);
                    Shutdown();
                    return -2;
                }
            }
        }
        LogInfo("GFXSYS: Display mode set to: %dx%d", width, height);
    }
    // 7. pixel format
    DetectPixelFormat();
    LogInfo("GFXSYS: Using Texture Format RGB:%d%d%d", redBits, greenBits, blueBits);
    // The surface classes must match the pixels they touch: a windowed display keeps its own depth.
    if (displayType != GFX_TYPE_NONE && displayType != TypeForDepth(bitDepth)) {
        LogError("GFXSYS::InitGfx: display has %d bits, using the matching surface class.", bitDepth);
        displayType = TypeForDepth(bitDepth);
    }
    // 8. screen objects
    for (OSGFX*& s : screens) {
        s = CreateOSGFX();
        if (s == nullptr) {
            LogError("GFXSYS: Unable to allocate Screens.");
            Shutdown();
            return -1;
        }
        s->Reset();
    }
    hdc = true;
    LogInfo("GFXSYS: Screens initialised.");
    // 9.
    if (flags & GFX_SCREENS_ONLY) return 1;
    uint32_t caps = use3D ? plat::CAPS_3DDEVICE : 0;
    // Called only after the screen has its surface. It gives the screen the full display size as
    // area and clip rectangle, which the first fill below relies on.
    auto setUp = [width, height](OSGFX* s) {
        s->x = 0;
        s->y = 0;
        s->width = width;
        s->height = height;
        s->SetClipRect(0, 0, width, height);
        s->flags = 0x0C;
        s->MeasurePitch();
    };
    if (flags & GFX_DOUBLE_BUFFER) {
        // 10. double buffer
        plat::Surface* front = nullptr;
        plat::Surface* back = nullptr;
        // Full screen asks for a primary with an attached back buffer, which is fetched below; a
        // window gets a plain primary and a separately created back surface of the window's size.
        r = plat::DisplayCreatePrimary(directDraw, !inWindow, caps, &front);
        if (r != plat::RESULT_OK) {
            DirectXError(r, nullptr);
            Shutdown();
            return -1;
        }
        // Stored before the back surface is made, so that a failure there lets Shutdown release
        // the front.
        screens[0]->surface = front;
        LogInfo("GFXSYS: Primary surface created.");
        r = inWindow ? plat::SurfaceCreate(directDraw, width, height, caps, &back)
                     : plat::SurfaceGetAttached(front, &back);
        if (r != plat::RESULT_OK) {
            DirectXError(r, nullptr);
            Shutdown();
            return -1;
        }
        screens[1]->surface = back;
        LogInfo(inWindow ? "GFXSYS: Back surface created." : "GFXSYS: Attached surfaces created.");
        drawSurface = screens[1];
        stateFlags |= GFX_STATE_DOUBLE;
        setUp(screens[1]);
        setUp(screens[0]);
        uint32_t white = ColorRGB(255, 255, 255);
        // Paints both buffers white. In full screen the flip between the passes exchanges the
        // buffers, so the second pass reaches the one shown before; in a window the flip copies
        // the white picture to the front. A failed lock skips the fill without failing the start.
        for (int pass = 0; pass < 2; ++pass) {
            if (drawSurface->Lock() == 0) {
                drawSurface->FillRect(0, 0, width, height, white);
                drawSurface->Unlock();
            }
            if (pass == 0) Flip(GFX_FLIP_WAIT);
        }
        LogInfo("GFXSYS: Double buffer system ready.");
    } else {
        // 11. single buffer
        plat::Surface* front = nullptr;
        r = plat::DisplayCreatePrimary(directDraw, false, caps, &front);
        if (r != plat::RESULT_OK) {
            DirectXError(r, nullptr);
            Shutdown();
            return -1;
        }
        screens[0]->surface = front;
        LogInfo("GFXSYS: Primary surface created.");
        drawSurface = screens[0];
        stateFlags |= GFX_STATE_SINGLE;
        setUp(screens[0]);
        if (drawSurface->Lock() == 0) {
            // Pixel value 0 is black under any channel masks, so no ColorRGB is needed.
            drawSurface->FillRect(0, 0, width, height, 0);
            drawSurface->Unlock();
        }
        LogInfo("GFXSYS: Single buffer system ready.");
    }
    // 12. report
    if (bitDepth == 16) {
        // 2 stands for 565 and 1 for 555; at other depths the member keeps the 0 set at the top of
        // this method.
        colorMode16 = 2;
        if (Test555()) colorMode16 = 1;
        LogInfo("GFXSYS: GfxSystem 16Bit HighColor is initialized.  Found %s color mode.",
                colorMode16 == 1 ? "555" : "565");
    } else if (bitDepth == 24) {
        LogInfo("GFXSYS: GfxSystem 24Bit TrueColor is initialized.");
    } else if (bitDepth == 32) {
        LogInfo("GFXSYS: GfxSystem 32Bit TrueColor is initialized.");
    }
    return 1;
}

// Works on any stage of a start, since each step first checks that its object exists. Returns 0,
// 254 when a screen surface still had references after its release, or 255 when the display object
// did; 255 replaces an earlier 254.
int16_t GFXSYS::Shutdown() {
    int16_t result = 0;
    // 1. the drawing context
    hdc = false;
    // 2. front surface
    if (screens[0] != nullptr && screens[0]->surface != nullptr) {
        screens[0]->Unlock();
        uint32_t left = plat::SurfaceRelease(screens[0]->surface);
        if (left > 0) {
            LogError("GFXSYS:Shutdown, FrontSurface release error: %d", static_cast<int>(left));
            result = 254;
        }
        screens[0]->Reset();
        LogInfo("GFXSYS: Front screen released.");
    }
    // 3. back surface: its own in a window, part of the flip chain (gone with the front) otherwise
    if (screens[1] != nullptr && screens[1]->surface != nullptr) {
        // windowed must still hold the value the surfaces were made with, or the back surface
        // would be leaked or released although it belongs to the front's chain.
        if (windowed) {
            screens[1]->Unlock();
            uint32_t left = plat::SurfaceRelease(screens[1]->surface);
            if (left > 0) {
                LogError("GFXSYS:Shutdown, BackSurface release error: %d", static_cast<int>(left));
                result = 254;
            }
            LogInfo("GFXSYS: Back screen released.");
        }
        screens[1]->Reset();
    }
    // 4. the screen objects
    drawSurface = nullptr;
    for (OSGFX*& s : screens) {
        delete s;
        s = nullptr;
    }
    stateFlags = 0;
    // 5. the display object
    if (directDraw != nullptr) {
        plat::DisplayRestoreMode(directDraw);
        int left = plat::DisplayRelease(directDraw);
        directDraw = nullptr;
        if (left > 0) {
            LogError("GFXSYS:Shutdown, DirectDraw has %d surfaces left!", left);
            if (debugEnabled) {
                for (OSGFX* s = liveSurfaces; s != nullptr; s = s->debugNext)
                    s->SaveBMP("lostsurface.bmp", true);
                LogInfo("All surfaces have been sabed to disk!");
            } else {
                LogInfo(
                    "Use gfxsys->Debug_SetDebugEnable(true) to log OSGFX objects and to receive BMP dump of "
                    "all leftovers");
            }
            result = 255;
        }
        LogInfo("GFXSYS: DirectDraw object released.");
    }
    LogInfo("GFXSYS: GfxSystem removed.");
    started = false;
    return result;
}

// Does nothing without a front surface, so it may be called before a start. Otherwise it shows the
// finished picture in one of three ways, depending on the buffer state and on windowed; a failure
// is logged, not returned.
void GFXSYS::Flip(uint32_t flags, const std::vector<plat::Rect>* changed) {
    if (screens[0] == nullptr || screens[0]->surface == nullptr) return;
    plat::Result r = plat::RESULT_OK;
    if (stateFlags & GFX_STATE_SINGLE) {
        // Nothing to flip: the primary is what is shown. Hand it over as it is, unpaced.
        r = plat::Present(directDraw, false, changed);
    } else if (windowed) {
        if (screens[1] == nullptr || screens[1]->surface == nullptr) return;
        // Copies the whole back surface to the window's position on the primary; GFX_FLIP_WAIT has
        // no influence on this path.
        r = plat::BltFast(screens[0]->surface, windowX, windowY, screens[1]->surface, nullptr, false);
        // the areas are the back buffer's: where it lies elsewhere on the front, all is compared
        if (r == plat::RESULT_OK)
            r = plat::Present(directDraw, true, windowX == 0 && windowY == 0 ? changed : nullptr);
    } else {
        r = plat::Flip(screens[0]->surface, (flags & GFX_FLIP_WAIT) != 0, changed);
    }
    if (r != plat::RESULT_OK) DirectXError(r, "Flip");
}

// Tries to restore each screen surface reported as lost. The result is that of the latest restore
// tried, so it is RESULT_OK when none was lost; every failure is logged.
plat::Result GFXSYS::RestoreSurfaces() {
    plat::Result last = plat::RESULT_OK;
    for (OSGFX* s : screens) {
        if (s == nullptr || s->surface == nullptr) continue;
        if (plat::SurfaceIsLost(s->surface) == plat::DDERR_SURFACELOST) {
            last = plat::SurfaceRestore(s->surface);
            if (last != plat::RESULT_OK) DirectXError(last, nullptr);
        }
    }
    return last;
}

// Makes an empty surface object of the class that fits displayType, owned by the caller. Null for
// an unknown type or without memory, so callers must check.
OSGFX* GFXSYS::CreateOSGFX() {
    OSGFX* s = nullptr;
    switch (displayType) {
    case GFX_TYPE_NONE:
        s = new (std::nothrow) OSGFX;
        break;
    case GFX_TYPE_16:
        s = new (std::nothrow) OSGFX16;
        break;
    case GFX_TYPE_24:
        s = new (std::nothrow) OSGFX24;
        break;
    case GFX_TYPE_32:
        s = new (std::nothrow) OSGFX32;
        break;
    default:
        return nullptr;
    }
    if (s != nullptr && debugEnabled) DebugAdd(s);
    return s;
}

// The flags are ranked: mipmap wins over texture, and with either of them the video memory and 3D
// target flags are ignored. Null, with the error logged, when there is no display object or the
// creation fails; otherwise the caller has to release the surface.
plat::Surface* GFXSYS::CreateSurface(int16_t width, int16_t height, uint32_t flags) {
    uint32_t caps = 0;
    if (flags & OSGFX_MIPMAP) {
        caps = plat::CAPS_TEXTURE | plat::CAPS_MIPMAP;
    } else if (flags & OSGFX_TEXTURE) {
        caps = plat::CAPS_TEXTURE;
    } else {
        caps = (flags & OSGFX_VIDEOMEMORY) ? plat::CAPS_VIDEOMEMORY : 0;
        if (flags & OSGFX_3DTARGET) caps |= plat::CAPS_3DDEVICE;
    }
    if (directDraw == nullptr) {
        DirectXError(plat::DDERR_NOCOOPERATIVELEVELSET, "CreateSurface");
        return nullptr;
    }
    plat::Surface* s = nullptr;
    plat::Result r = plat::SurfaceCreate(directDraw, width, height, caps, &s);
    if (r != plat::RESULT_OK) {
        DirectXError(r, nullptr);
        return nullptr;
    }
    return s;
}

void GFXSYS::PixelRGB(uint32_t pixel, uint8_t& red, uint8_t& green, uint8_t& blue) const {
    auto widen = [](uint32_t v, int16_t bits) -> uint8_t {
        if (bits <= 0) return 0;
        if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
        // Moves the value to the top of the byte and fills the gap below with copies of its own
        // bits, so that full intensity becomes 255 rather than 248. With 5 bits, 22 becomes 176,
        // and 176 | (176 >> 5) gives 181. The loop repeats for channels under 4 bits, where one
        // copy does not reach the bottom.
        uint32_t out = v << (8 - bits);
        for (int shift = bits; shift < 8; shift += bits)
            out |= out >> shift;
        return static_cast<uint8_t>(out);
    };
    red = widen((pixel & redMask) >> redShift, redBits);
    green = widen((pixel & greenMask) >> greenShift, greenBits);
    blue = widen((pixel & blueMask) >> blueShift, blueBits);
}

// Cuts each channel to its width and puts it in place. Under 565, (200, 100, 50) becomes 25, 25,
// 6, and 25 * 2048 + 25 * 32 + 6 = 52006.
uint32_t GFXSYS::ColorRGB(uint8_t red, uint8_t green, uint8_t blue) const {
    auto reduce = [](uint8_t v, int16_t by) -> uint32_t {
        uint32_t c = by >= 0 ? static_cast<uint32_t>(v) >> by : static_cast<uint32_t>(v) << -by;
        // A channel that is not zero stays at least 1: red 5 with 5 bits would shift to 0 and
        // becomes 1. A very dark colour therefore does not turn into pixel value 0, which is pure
        // black.
        return (c == 0 && v != 0) ? 1u : c;
    };
    return (reduce(red, redReduce) << redShift) + (reduce(green, greenReduce) << greenShift) +
           reduce(blue, blueReduce);
}
