// Window, message loop, presentation on the window thread, message boxes and settings.
#include "Platform/Media/PlatWindow.h"

#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/FrameScaler.h"
#include "Platform/Media/MediaInternal.h"
#include "Platform/Media/PlatTouch.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace plat {

// ---- settings ------------------------------------------------------------------------------------
namespace {

// Connects one main SDL window with the rest of the program. SDL events enter through PeekMessage;
// HandleEvent turns them into calls on the input devices and into records in g_pending, which
// DispatchMessage hands to the window procedure. Frames go the other way: an internal event makes
// PresentPending copy the changed rows out of the attached Mailbox and draw them, either through a
// renderer's texture or onto the window's own pixels. Other threads reach the window by pushing
// events, which are refused until VideoInit has registered their types. The settings have a lock
// of their own and are read from the environment on first use.
std::mutex g_settingsMutex;
// Set by the first read and by SetMediaSettings alike, so settings stored before anyone reads them
// are not replaced from the environment later.
bool g_settingsLoaded = false;
MediaSettings g_settings;

// An unset variable matches nothing. Case is ignored, so CORV_SCALE=Nearest works as well.
bool EnvIs(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v != nullptr && strcasecmp(v, value) == 0;
}

// Starts from the defaults of MediaSettings and overrides a field only where its variable is set
// and its value is accepted; a pixel format or frame time out of range leaves the default in
// place.
MediaSettings SettingsFromEnvironment() {
    MediaSettings s;
    if (const char* v = std::getenv("CORV_WINDOWED")) s.windowed = std::atoi(v) != 0;
    if (const char* v = std::getenv("CORV_GRAB_POINTER")) {
        s.grabPointer = std::atoi(v) != 0;
        // Marks the choice as the user's own, so that SetPointerGrabDefault leaves it alone.
        s.grabPointerChosen = true;
    }
    if (EnvIs("CORV_SCALE", "nearest")) s.nearest = true;
    if (const char* v = std::getenv("CORV_PIXEL_FORMAT")) {
        int f = std::atoi(v);
        // The 16-bit layouts are told apart by 565 and 555; a plain 16 matches neither and is
        // ignored.
        if (f == 565 || f == 555 || f == 24 || f == 32) s.pixelFormat = f;
    }
    if (EnvIs("CORV_PRESENT_TEXTURE", "frame")) s.presentTexture = 1;
    if (EnvIs("CORV_PRESENT_TEXTURE", "wide")) s.presentTexture = 2;
    if (const char* v = std::getenv("CORV_FRAME_MS")) {
        int ms = std::atoi(v);
        if (ms >= 0 && ms <= 1000) s.frameMs = ms;
    }
    // A box waiting for a click would hang a run nobody watches. A CI run, a driver without a
    // screen and a session with neither display variable therefore count as headless; CORV_MSGBOX
    // is read afterwards and can overrule this.
    bool headless = std::getenv("CI") != nullptr || EnvIs("SDL_VIDEODRIVER", "dummy") ||
                    EnvIs("SDL_VIDEODRIVER", "offscreen") ||
                    (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr);
    s.msgboxInteractive = !headless;
    if (const char* v = std::getenv("CORV_MSGBOX")) {
        if (strcasecmp(v, "stderr") == 0) {
            s.msgboxInteractive = false;
        } else if (strcasecmp(v, "interactive") == 0) {
            s.msgboxInteractive = true;
        } else if (strncasecmp(v, "retry:", 6) == 0) {
            s.msgboxInteractive = false;
            // The number starts after the six characters of "retry:". With retry:3 the first three
            // Retry/Cancel boxes are answered Retry and later ones Cancel; a negative count
            // becomes 0.
            s.msgboxRetries = std::max(0, std::atoi(v + 6));
        }
    }
    return s;
}

} // namespace

// Returns a copy. A caller that changes a field changes only its copy and has to hand it to
// SetMediaSettings for it to count.
MediaSettings GetMediaSettings() {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    if (!g_settingsLoaded) {
        g_settings = SettingsFromEnvironment();
        g_settingsLoaded = true;
    }
    return g_settings;
}

void SetMediaSettings(const MediaSettings& s) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_settings = s;
    g_settingsLoaded = true;
}

// Takes the options it knows out of argv in place and returns the new count: prog --windowed x
// becomes prog x with 2 returned. The write index cannot pass the read index, so no argument is
// overwritten before it is read. Of two contradicting options the later one wins.
int ApplyMediaOptions(int argc, char** argv) {
    MediaSettings s = GetMediaSettings();
    int out = 0;
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        // Entry 0 is the program's name and is kept whatever it says.
        if (i > 0 && std::strcmp(a, "--windowed") == 0) {
            s.windowed = true;
        } else if (i > 0 && std::strcmp(a, "--fullscreen") == 0) {
            s.windowed = false;
        } else if (i > 0 && std::strcmp(a, "--nearest") == 0) {
            s.nearest = true;
        } else if (i > 0 && std::strcmp(a, "--linear") == 0) {
            s.nearest = false;
        } else if (i > 0 &&
                   (std::strcmp(a, "--grab-pointer") == 0 || std::strcmp(a, "--free-pointer") == 0)) {
            s.grabPointer = std::strcmp(a, "--grab-pointer") == 0;
            s.grabPointerChosen = true;
        } else {
            argv[out++] = argv[i];
        }
    }
    // Keeps the list ended by a null pointer after it became shorter; with nothing removed the
    // existing end still stands.
    if (out < argc) argv[out] = nullptr;
    SetMediaSettings(s);
    return out;
}

// Changes the setting only while neither the environment nor the command line has chosen, so it
// may be called after the options were read.
void SetPointerGrabDefault(bool grab) {
    MediaSettings s = GetMediaSettings();
    if (s.grabPointerChosen) return;
    s.grabPointer = grab;
    SetMediaSettings(s);
}

// ---- pointer mapping ------------------------------------------------------------------------------
ViewRect LetterboxRect(int outW, int outH, int frameW, int frameH) {
    // Without a frame or an output there is no scale to work out; the whole output is returned,
    // with negative sizes raised to 0.
    if (outW <= 0 || outH <= 0 || frameW <= 0 || frameH <= 0)
        return ViewRect{0, 0, std::max(outW, 0), std::max(outH, 0)};
    // The larger of the two scales that still fits: compare outW/frameW with outH/frameH exactly.
    int64_t lhs = static_cast<int64_t>(outW) * frameH;
    // The products are made in 64 bits, as two large sizes multiplied can exceed an int.
    int64_t rhs = static_cast<int64_t>(outH) * frameW;
    ViewRect r;
    // Example: a 640x480 frame on a 1920x1080 output compares 921600 with 691200, so the height
    // limits. The width becomes (1080 * 640 + 240) / 480 = 1440, and x is 240. Adding half the
    // divisor rounds to the nearest pixel.
    if (lhs <= rhs) { // width limits: full width, bars top and bottom
        r.w = outW;
        r.h = static_cast<int>((static_cast<int64_t>(outW) * frameH + frameW / 2) / frameW);
    } else { // height limits: full height, bars left and right
        r.h = outH;
        r.w = static_cast<int>((static_cast<int64_t>(outH) * frameW + frameH / 2) / frameH);
    }
    // A very flat or narrow frame can round to nothing: 1000x1 on 100x100 gives height 0. At least
    // one pixel stays, which also keeps MapPointer from dividing by zero.
    r.w = std::clamp(r.w, 1, outW);
    r.h = std::clamp(r.h, 1, outH);
    // When the bars share an odd number of pixels, the right or bottom one gets the extra pixel.
    r.x = (outW - r.w) / 2;
    r.y = (outH - r.h) / 2;
    return r;
}

// Goes from window coordinates to output pixels, takes off the letterbox offset and scales down to
// the frame. On the bars it returns false, but fx and fy still hold the nearest point on the
// frame's edge, so callers that ignore the result get a usable position.
bool MapPointer(int winX, int winY, int winW, int winH, int outW, int outH, int frameW, int frameH, int* fx,
                int* fy) {
    if (winW <= 0 || winH <= 0 || outW <= 0 || outH <= 0 || frameW <= 0 || frameH <= 0) {
        *fx = 0;
        *fy = 0;
        return false;
    }
    ViewRect v = LetterboxRect(outW, outH, frameW, frameH);
    // window coordinates → output pixels (pixel centres), then → frame pixels
    double px = (winX + 0.5) * outW / winW;
    double py = (winY + 0.5) * outH / winH;
    // Rounds down instead of casting, since a cast would pull the last bar pixels into column 0.
    // Example: a window 960 wide, an output of 1920x1080 and a 640x480 frame starting at x 240.
    // winX 119 gives px 239 and gx -1, outside; winX 120 gives px 241 and gx 0, inside.
    double gx = std::floor((px - v.x) * frameW / v.w);
    double gy = std::floor((py - v.y) * frameH / v.h);
    bool inside = gx >= 0 && gy >= 0 && gx < frameW && gy < frameH;
    *fx = static_cast<int>(std::clamp(gx, 0.0, static_cast<double>(frameW - 1)));
    *fy = static_cast<int>(std::clamp(gy, 0.0, static_cast<double>(frameH - 1)));
    return inside;
}

// ---- video service --------------------------------------------------------------------------------
struct Window {
    // Window, renderer and texture belong to this struct; WindowDestroy frees them in the reverse
    // order of their making.
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    // Size and format of the present texture. PresentPending compares them with the shown frame
    // and makes a new texture when one of them differs.
    uint32_t texFormat = 0;
    bool textureFresh = false; // needs the shown frame uploaded
    bool wideTexture = false;  // the frame is widened to 32 bits here (see FrameTextureFormat)
    struct Run {
        int y0, y1; // rows [y0, y1)
        int x0, x1; // in which pixels [x0, x1) changed
    };
    // Without an accelerated renderer the frame is scaled here onto the window's own pixels, only
    // where pixels changed (FrameScaler.h), and only those are handed to the system.
    bool ownScaling = false;
    media::FrameScaler scaler;
    // the window's pixels as last drawn on (compared: a resize makes new ones)
    SDL_Surface* surface = nullptr;
    int surfaceW = 0, surfaceH = 0;
    std::vector<uint32_t> scaled;      // rows for window pixels of another format
    std::vector<Run> destRuns;         // window rows and columns to draw (scratch)
    std::vector<SDL_Rect> updateRects; // and to hand to the system
    std::vector<uint32_t> lut;         // 16-bit pixel → 0x00RRGGBB, for widening
    uint32_t lutGreenMask = 0;
    std::vector<Run> runs; // frame rows that changed, to upload (scratch)
    // Stays set until a draw has tried to read the pixels back, and is cleared then even if that
    // failed.
    bool capture = false;  // test hook: read the next drawn frame back
    std::vector<uint8_t> captured;
    int capturedW = 0, capturedH = 0;
    WndProc proc = nullptr;
    void* user = nullptr;
    // Follows what SDL accepted, not what was asked for: a refused switch leaves it as it was.
    bool fullscreen = false;
    bool nearest = false;
    bool minimised = false;
    bool swallowReturnUp = false; // the Return release of an Alt+Enter toggle
    // Includes the presses made from touches. PointerButton updates it even while the mouse is
    // exclusive, so the bits in the next mouse message are right.
    uint32_t buttons = 0;         // SDL button mask as last reported
    int cursorShown = -1;         // the system pointer: 1 shown, 0 hidden, -1 not set yet
    TouchGestures touch;
    // Shared with whoever hands over frames. Drawing works on a copy of this pointer, so a mailbox
    // detached meanwhile lives until the draw is over.
    std::shared_ptr<media::Mailbox> box;
};

namespace {

// Turned on last in VideoInit, once the event types are stored, so a thread that sees it set can
// push events at once.
std::atomic<bool> g_video{false};
std::atomic<uint32_t> g_postedType{0};
std::atomic<uint32_t> g_internalType{0};
// Written when a window is made and when it is destroyed; the functions without a window argument
// work on this one.
std::atomic<Window*> g_main{nullptr};
std::mutex g_boxMutex; // guards Window::box
// Has no lock: Enqueue and PeekMessage have to run on the window thread. Other threads use
// PostMessage, which goes through SDL's own queue.
std::deque<Msg> g_pending;
std::atomic<bool> g_quitPending{false};
std::atomic<int> g_quitCode{0};
// Counts over the life of the process, not per box, so all boxes together use up the allowed
// retries.
std::atomic<int> g_retriesGiven{0};

// Waiting for events. SDL waits for the system's events where the video driver can be woken
// (X11, Wayland); without that (the dummy and offscreen drivers) it looks every millisecond. There
// the window thread waits here instead, and every event this layer pushes wakes it.
bool g_ownWait = false;
std::mutex g_wakeMutex;
std::condition_variable g_wakeCv;
uint64_t g_pushes = 0; // events pushed so far (under g_wakeMutex)

// The event enters SDL's queue before the count rises, so a waiter woken by the new count finds it
// when it polls. A refused event raises the count too; the waiter then finds nothing and goes on
// waiting.
int PushAndWake(SDL_Event* e) {
    const int r = SDL_PushEvent(e);
    {
        std::lock_guard<std::mutex> lock(g_wakeMutex);
        ++g_pushes;
    }
    g_wakeCv.notify_all();
    return r;
}

// Waits until an event was pushed since `seen` or ms passed.
void WaitForPush(uint64_t seen, uint32_t ms) {
    std::unique_lock<std::mutex> lock(g_wakeMutex);
    // The comparison with seen covers a push made between reading the count and starting to wait,
    // as well as wakeups without cause.
    g_wakeCv.wait_for(lock, std::chrono::milliseconds(ms), [seen] { return g_pushes != seen; });
}

uint64_t Pushes() {
    std::lock_guard<std::mutex> lock(g_wakeMutex);
    return g_pushes;
}

std::atomic<uint32_t> g_saverTimeout{600};
std::atomic<bool> g_saverRunning{false};

struct DumpRequest {
    uint64_t frame;
    std::string path;
};

// Reads CORV_DUMP_FRAMES once, on first use. The value 10:a.bmp,20:b.bmp asks for frames 10 and
// 20. Commas separate the items, so a path cannot contain one, while further colons stay part of
// the path.
const std::vector<DumpRequest>& DumpRequests() {
    static const std::vector<DumpRequest> requests = [] {
        std::vector<DumpRequest> out;
        const char* v = std::getenv("CORV_DUMP_FRAMES");
        if (v == nullptr) return out;
        std::string all(v);
        size_t pos = 0;
        while (pos < all.size()) {
            size_t end = all.find(',', pos);
            if (end == std::string::npos) end = all.size();
            std::string item = all.substr(pos, end - pos);
            size_t colon = item.find(':');
            // An item without a colon, or with nothing before it, is skipped.
            if (colon != std::string::npos && colon > 0) {
                long n = std::strtol(item.c_str(), nullptr, 10);
                // Presented frames are counted from 1, so 0, negative numbers and text without a
                // number can match nothing.
                if (n > 0) out.push_back({static_cast<uint64_t>(n), item.substr(colon + 1)});
            }
            // Steps over the comma. After the last item this lies beyond the end, which stops the
            // loop.
            pos = end + 1;
        }
        return out;
    }();
    return requests;
}

// How frames are put into the window's texture (accelerated renderers, or when asked for by
// MediaSettings::presentTexture). The frame's own pixel format is handed to the renderer, which
// converts and scales it, and only the rows that changed are uploaded. The software renderer
// scales a 16 or 24-bit texture several times slower than a 32-bit one (it converts the whole
// texture on every present), so where it is asked for, the changed rows are widened to 32 bits
// here instead (cheaply, by table). Without a choice, the software renderer is not used at all
// (PresentOwn).
constexpr uint32_t kWideFormat = SDL_PIXELFORMAT_RGB888;

// The green mask alone separates the two 16-bit layouts: 0x03E0 is five bits of green, and
// anything else is taken as six. The test-hook readback uses the same mapping to return pixels in
// the frame's format.
uint32_t FrameTextureFormat(const PixelFormat& f) {
    switch (f.bytesPerPixel) {
    case 2:
        return f.gMask == 0x03E0 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    case 3:
        return SDL_PIXELFORMAT_BGR24; // 0xRRGGBB stored low byte first
    default:
        return SDL_PIXELFORMAT_RGB888;
    }
}

// Widens a channel of `bits` bits to 8 by repeating its top bits (full intensity stays full).
uint32_t Widen(uint32_t v, int bits) {
    // Example for 5 bits: 31 becomes 248, and 248 | 7 gives 255; 16 becomes 128, and 128 | 4 gives
    // 132. A shift alone would leave white at 248.
    uint32_t x = v << (8 - bits);
    return x | (x >> bits);
}

// Fills one entry for each 16-bit value and keeps the table until the green mask changes, so
// frames of one format pay for it once.
void BuildLut(Window* w, const PixelFormat& f) {
    if (w->lutGreenMask == f.gMask && !w->lut.empty()) return;
    w->lut.resize(65536);
    const bool r555 = f.gMask == 0x03E0;
    for (uint32_t p = 0; p < 65536; ++p) {
        uint32_t r = r555 ? (p >> 10) & 31 : (p >> 11) & 31;
        uint32_t g = r555 ? (p >> 5) & 31 : (p >> 5) & 63;
        uint32_t b = p & 31;
        // Example: 0xF800 in the 565 layout has red 31 and no green or blue, and becomes
        // 0x00FF0000.
        w->lut[p] = (Widen(r, 5) << 16) | (Widen(g, r555 ? 5 : 6) << 8) | Widen(b, 5);
    }
    w->lutGreenMask = f.gMask;
}

// Writes rows y0 … y1 - 1 of the shown frame into locked 32-bit texture rows.
void WidenRows(Window* w, const media::Mailbox& box, int y0, int y1, uint8_t* dst, int dstPitch) {
    // dst points at the texture row for y0, not at the texture's first row, and advances by the
    // texture's own pitch, which may be larger than a row of pixels.
    const int width = box.shownW;
    const int bpp = box.shownFormat.bytesPerPixel;
    if (bpp == 2) BuildLut(w, box.shownFormat);
    for (int y = y0; y < y1; ++y, dst += dstPitch) {
        auto* out = reinterpret_cast<uint32_t*>(dst);
        // Rows of the shown frame follow each other without padding.
        const uint8_t* in = box.shown.data() + static_cast<size_t>(y) * width * bpp;
        if (bpp == 2) {
            const uint32_t* lut = w->lut.data();
            for (int x = 0; x < width; ++x) {
                uint16_t v;
                // Copied out, since the frame is kept as bytes and should not be read through a
                // pointer to another type.
                std::memcpy(&v, in + x * 2, 2);
                out[x] = lut[v];
            }
        } else if (bpp == 3) {
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<uint32_t>(in[x * 3]) | (static_cast<uint32_t>(in[x * 3 + 1]) << 8) |
                         (static_cast<uint32_t>(in[x * 3 + 2]) << 16);
        } else {
            std::memcpy(out, in, static_cast<size_t>(width) * 4);
        }
    }
}

// Puts rows y0 … y1 - 1 of the shown frame into the texture.
bool UploadRows(Window* w, const media::Mailbox& box, int y0, int y1) {
    // The rectangle spans the full width although only some columns may have changed; the columns
    // of a run matter only to PresentOwn.
    const SDL_Rect r{0, y0, box.shownW, y1 - y0};
    // The frame's bytes can go in unchanged when the texture has the frame's format. That holds
    // for a 32-bit frame in the wide texture too, so only 16 and 24-bit frames need widening.
    if (w->texFormat != kWideFormat || box.shownFormat.bytesPerPixel == 4) {
        const int pitch = box.shownW * box.shownFormat.bytesPerPixel;
        return SDL_UpdateTexture(w->texture, &r, box.shown.data() + static_cast<size_t>(y0) * pitch, pitch) ==
               0;
    }
    void* texPixels = nullptr;
    int texPitch = 0;
    // Locked texture memory does not show the old contents, so the whole rectangle has to be
    // written before it is unlocked. WidenRows does so by filling full rows.
    if (SDL_LockTexture(w->texture, &r, &texPixels, &texPitch) != 0) return false;
    WidenRows(w, box, y0, y1, static_cast<uint8_t*>(texPixels), texPitch);
    SDL_UnlockTexture(w->texture);
    return true;
}

// The time is that of queueing, not the one SDL put on the event.
void Enqueue(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    g_pending.push_back(Msg{msg, wParam, lParam, Ticks()});
}

// The lock covers only the copying of the pointer; the contents of the mailbox have a lock of
// their own, box->m.
std::shared_ptr<media::Mailbox> BoxOf(Window* w) {
    std::lock_guard<std::mutex> lock(g_boxMutex);
    return w->box;
}

// Prefers the size of the frame on screen, as that is what the user points at. Before the first
// present it takes the size of the frame in the mailbox, and without either the configured size,
// so pointer mapping works from the start.
int FrameWidthOf(Window* w, int* h) {
    auto box = BoxOf(w);
    if (box) {
        std::lock_guard<std::mutex> lock(box->m);
        if (box->shownW > 0) {
            *h = box->shownH;
            return box->shownW;
        }
        if (box->w > 0) {
            *h = box->h;
            return box->w;
        }
    }
    MediaSettings s = GetMediaSettings();
    *h = s.frameHeight;
    return s.frameWidth;
}

// The output's size in pixels (more than the window's size on high-density screens).
void OutputSize(Window* w, int winW, int winH, int* outW, int* outH) {
    // SDL returns 0 for success. If this fails, the sizes below are tried, ending with the
    // window's size, as if one window unit were one pixel.
    if (w->renderer != nullptr && SDL_GetRendererOutputSize(w->renderer, outW, outH) == 0) return;
    if (w->ownScaling) {
        SDL_GetWindowSizeInPixels(w->sdl, outW, outH);
        if (*outW > 0 && *outH > 0) return;
    }
    *outW = winW;
    *outH = winH;
}

// Window coordinates → frame coordinates of the pointer; true when the point lies on the frame.
bool WindowToFrame(Window* w, int x, int y, int* fx, int* fy) {
    int winW = 0, winH = 0, outW = 0, outH = 0, frameH = 0;
    SDL_GetWindowSize(w->sdl, &winW, &winH);
    OutputSize(w, winW, winH, &outW, &outH);
    int frameW = FrameWidthOf(w, &frameH);
    return MapPointer(x, y, winW, winH, outW, outH, frameW, frameH, fx, fy);
}

// Frame coordinates → window coordinates (for the pointer warp).
void FrameToWindow(Window* w, int fx, int fy, int* x, int* y) {
    int winW = 0, winH = 0, outW = 0, outH = 0, frameH = 0;
    SDL_GetWindowSize(w->sdl, &winW, &winH);
    OutputSize(w, winW, winH, &outW, &outH);
    int frameW = FrameWidthOf(w, &frameH);
    ViewRect v = LetterboxRect(outW, outH, frameW, frameH);
    // The way back from MapPointer, aimed at the middle of the frame pixel so that rounding does
    // not land on its neighbour. With the frame 1440 wide at x 240, fx 0 gives px 241.125; in a
    // 960 wide window on a 1920 output that is x 120, which maps back to 0.
    double px = v.x + (fx + 0.5) * v.w / frameW;
    double py = v.y + (fy + 0.5) * v.h / frameH;
    *x = static_cast<int>(px * winW / std::max(outW, 1));
    *y = static_cast<int>(py * winH / std::max(outH, 1));
}

// Decides how the window is drawn, once: afterwards either renderer is set or ownScaling is true,
// not both, and further calls return at once. If everything fails neither is set, and the next
// call tries again.
bool EnsureRenderer(Window* w) {
    if (w->renderer != nullptr || w->ownScaling) return true;
    w->renderer = SDL_CreateRenderer(w->sdl, -1, 0);
    // The first attempt lets SDL choose a driver; the software renderer is named outright only if
    // that gave none.
    if (w->renderer == nullptr) w->renderer = SDL_CreateRenderer(w->sdl, -1, SDL_RENDERER_SOFTWARE);
    if (w->renderer == nullptr) {
        LogPrintf(nullptr, LOG_WARNING, "PLATFORM: no renderer for the window: %s", SDL_GetError());
        return false;
    }
    SDL_RendererInfo info{};
    const bool software =
        SDL_GetRendererInfo(w->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    const int asked = GetMediaSettings().presentTexture;
    if (software && asked == 0) {
        // The software renderer scales the whole frame on every present: the window's own
        // pixels are drawn here instead (the renderer goes, as the two cannot share the window).
        SDL_DestroyRenderer(w->renderer);
        w->renderer = nullptr;
        if (SDL_GetWindowSurface(w->sdl) != nullptr) {
            w->ownScaling = true;
            // Nothing has been drawn on these pixels yet, so the first present has to draw the
            // whole window.
            w->textureFresh = true;
            return true;
        }
        LogPrintf(nullptr, LOG_WARNING, "PLATFORM: no pixels for the window: %s", SDL_GetError());
        w->renderer = SDL_CreateRenderer(w->sdl, -1, SDL_RENDERER_SOFTWARE);
        if (w->renderer == nullptr) return false;
    }
    // Without a choice this is reached with a software renderer only when the window gave no
    // pixels of its own; widening is then the quicker way. A choice of 1 keeps the frame's format
    // on any renderer.
    w->wideTexture = asked == 2 || (asked == 0 && software);
    return true;
}

// Rows of the shown frame scaled onto the window's own pixels: all of them (whole, also the bars
// around the frame) or the window rows that depend on the frame rows that changed (runs); those
// window rows alone are handed to the system.
void PresentOwn(Window* w, const media::Mailbox& box, const std::vector<Window::Run>& runs, bool whole) {
    // Asked for on every draw, because SDL drops the old surface when the window changes its size
    // and makes a new one here.
    SDL_Surface* s = SDL_GetWindowSurface(w->sdl);
    if (s == nullptr || s->w <= 0 || s->h <= 0) return;
    // New pixels hold nothing drawn earlier, so the changed rows alone would leave the rest of the
    // window undefined.
    if (s != w->surface || s->w != w->surfaceW || s->h != w->surfaceH) {
        w->surface = s;
        w->surfaceW = s->w;
        w->surfaceH = s->h;
        whole = true;
    }
    const ViewRect v = LetterboxRect(s->w, s->h, box.shownW, box.shownH);
    media::FrameScaler& sc = w->scaler;
    // Has to come before Setup, which replaces the values compared here. A new size or filter
    // changes every window pixel, not just those of the changed rows.
    if (sc.SrcWidth() != box.shownW || sc.SrcHeight() != box.shownH || sc.DstWidth() != v.w ||
        sc.DstHeight() != v.h || sc.Nearest() != w->nearest)
        whole = true;
    sc.Setup(box.shownW, box.shownH, v.w, v.h, w->nearest, box.shownFormat);
    std::vector<Window::Run>& rows = w->destRuns;
    rows.clear();
    if (whole) {
        // Rows and columns in this list count from the frame's corner in the window; v.x and v.y
        // are added when pixels are addressed and again for the update rectangles.
        rows.push_back(Window::Run{0, v.h, 0, v.w});
    } else {
        for (const Window::Run& r : runs) {
            int d0 = 0, d1 = 0, c0 = 0, c1 = 0;
            sc.DestRows(r.y0, r.y1, &d0, &d1);
            sc.DestCols(r.x0, r.x1, &c0, &c1);
            // A run that leads to no window pixel needs no drawing.
            if (d0 >= d1 || c0 >= c1) continue;
            // Two runs can lead to touching or overlapping window rows; they are joined so that no
            // row is drawn twice. Rows 0 to 4 with columns 10 to 20 and rows 4 to 6 with columns
            // 30 to 40 become rows 0 to 6 with columns 10 to 40.
            if (!rows.empty() && d0 <= rows.back().y1) {
                Window::Run& last = rows.back();
                last.y1 = std::max(last.y1, d1);
                last.x0 = std::min(last.x0, c0);
                last.x1 = std::max(last.x1, c1);
            } else {
                rows.push_back(Window::Run{d0, d1, c0, c1});
            }
        }
    }
    if (rows.empty()) return;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    if (whole) {
        // the bars around the frame
        const uint32_t black = SDL_MapRGB(s->format, 0, 0, 0);
        // Above, below, left and right of the frame; the side bars leave out the rows the first
        // two cover. Those of no size are skipped when filling.
        const SDL_Rect bars[4] = {{0, 0, s->w, v.y},
                                  {0, v.y + v.h, s->w, s->h - v.y - v.h},
                                  {0, v.y, v.x, v.h},
                                  {v.x + v.w, v.y, s->w - v.x - v.w, v.h}};
        for (const SDL_Rect& r : bars)
            if (r.w > 0 && r.h > 0) SDL_FillRect(s, &r, black);
    }
    const int srcPitch = box.shownW * box.shownFormat.bytesPerPixel;
    // Both formats keep red, green and blue in the same places as the scaler's output, so it can
    // write straight into the window; other formats go through the scratch rows and a conversion.
    const bool direct =
        s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888;
    auto* base = static_cast<uint8_t*>(s->pixels);
    for (const Window::Run& r : rows) {
        const int d0 = r.y0, d1 = r.y1, c0 = r.x0, c1 = r.x1;
        uint8_t* at = base + static_cast<size_t>(v.y + d0) * static_cast<size_t>(s->pitch) +
                      static_cast<size_t>(v.x + c0) * s->format->BytesPerPixel;
        if (direct) {
            sc.Scale(box.shown.data(), srcPitch, d0, d1, c0, c1, reinterpret_cast<uint32_t*>(at), s->pitch);
            // The scaler's pixels count as RGB888, whose top byte has no meaning. Here that byte
            // is the alpha, so it is set to opaque.
            if (s->format->format == SDL_PIXELFORMAT_ARGB8888)
                for (int d = d0; d < d1; ++d) {
                    auto* p = reinterpret_cast<uint32_t*>(at + static_cast<size_t>(d - d0) * s->pitch);
                    for (int x = 0; x < c1 - c0; ++x)
                        p[x] |= 0xFF000000u;
                }
        } else {
            // Sized for this run alone, with no gaps between the rows; the vector keeps its memory
            // for later draws.
            w->scaled.resize(static_cast<size_t>(c1 - c0) * static_cast<size_t>(d1 - d0));
            sc.Scale(box.shown.data(), srcPitch, d0, d1, c0, c1, w->scaled.data(), (c1 - c0) * 4);
            SDL_ConvertPixels(c1 - c0, d1 - d0, SDL_PIXELFORMAT_RGB888, w->scaled.data(), (c1 - c0) * 4,
                              s->format->format, at, s->pitch);
        }
    }
    // Read while the surface is still locked and after all runs are drawn. A present with nothing
    // to draw returned earlier and leaves the request standing for the next one.
    if (w->capture) {
        // test hook: the window's pixels of the frame, in the frame's own format
        const int bpp = box.shownFormat.bytesPerPixel;
        w->captured.resize(static_cast<size_t>(v.w) * v.h * bpp);
        const uint8_t* from = base + static_cast<size_t>(v.y) * static_cast<size_t>(s->pitch) +
                              static_cast<size_t>(v.x) * s->format->BytesPerPixel;
        if (SDL_ConvertPixels(v.w, v.h, s->format->format, from, s->pitch,
                              FrameTextureFormat(box.shownFormat), w->captured.data(), v.w * bpp) == 0) {
            w->capturedW = v.w;
            w->capturedH = v.h;
        }
        w->capture = false;
    }
    // The pixels have to be unlocked before they are handed to the system.
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    std::vector<SDL_Rect>& rects = w->updateRects;
    rects.clear();
    if (whole)
        rects.push_back(SDL_Rect{0, 0, s->w, s->h});
    else
        for (const Window::Run& r : rows)
            rects.push_back(SDL_Rect{v.x + r.x0, v.y + r.y0, r.x1 - r.x0, r.y1 - r.y0});
    SDL_UpdateWindowSurfaceRects(w->sdl, rects.data(), static_cast<int>(rects.size()));
}

// Shows the newest handed-over frame (or, with force, the one on screen again): the rows that
// changed are copied from the mailbox and uploaded, and the renderer scales the texture onto the
// window.
void PresentPending(Window* w, bool force) {
    // Works in two steps: under the mailbox's lock it copies the new frame into shown and notes
    // which rows changed, then it draws from shown without the lock. Whoever hands over the next
    // frame waits only for the copy, not for the drawing.
    auto box = BoxOf(w);
    if (!box || (w->renderer == nullptr && !w->ownScaling)) return;
    bool fresh = false, whole = false;
    std::vector<Window::Run>& runs = w->runs; // rows to upload
    runs.clear();
    {
        std::lock_guard<std::mutex> lock(box->m);
        // Equal counters mean that the newest frame has been copied already, so several wake-ups
        // for one frame cost nothing.
        if (box->handed != box->shownFrame && box->w > 0) {
            const size_t row = static_cast<size_t>(box->w) * static_cast<size_t>(box->format.bytesPerPixel);
            // The marks for changed rows only make sense between two frames of the same shape.
            // With another size or format everything is copied and drawn again.
            if (box->shownW != box->w || box->shownH != box->h || box->shown.size() != box->pixels.size() ||
                box->shownFormat.bits != box->format.bits || box->shownFormat.gMask != box->format.gMask) {
                box->shown = box->pixels;
                box->shownW = box->w;
                box->shownH = box->h;
                box->shownFormat = box->format;
                whole = true;
            } else {
                for (int y = 0; y < box->h; ++y) {
                    const size_t i = static_cast<size_t>(y);
                    if (!box->dirty[i]) continue;
                    // the rest of the row is the same in both (the span holds every change)
                    const int x0 = box->dirtyX0[i], x1 = box->dirtyX1[i];
                    const size_t bpp = static_cast<size_t>(box->format.bytesPerPixel);
                    std::memcpy(box->shown.data() + row * i + static_cast<size_t>(x0) * bpp,
                                box->pixels.data() + row * i + static_cast<size_t>(x0) * bpp,
                                static_cast<size_t>(x1 - x0) * bpp);
                    // Neighbouring rows become one run whose columns cover all of them: row 3 with
                    // columns 5 to 9 and row 4 with columns 20 to 30 give rows 3 to 5 and columns
                    // 5 to 30, ends not included.
                    if (!runs.empty() && runs.back().y1 == y) {
                        Window::Run& last = runs.back();
                        last.y1 = y + 1;
                        last.x0 = std::min(last.x0, x0);
                        last.x1 = std::max(last.x1, x1);
                    } else {
                        runs.push_back(Window::Run{y, y + 1, x0, x1});
                    }
                }
            }
            // Cleared under the same lock as the copy, together with the counter. Clearing later
            // could wipe out the marks of a frame handed over in between.
            std::fill(box->dirty.begin(), box->dirty.end(), 0);
            box->shownFrame = box->handed;
            fresh = true;
        }
    }
    if (!fresh && !force) return;
    if (box->shownW <= 0) return;
    if (w->ownScaling) {
        // A forced draw means that the window may have lost its contents, so all of it is drawn,
        // not only the rows of a new frame.
        PresentOwn(w, *box, runs, whole || force || w->textureFresh);
        w->textureFresh = false;
        box->drawn.fetch_add(1);
        // Only a new frame counts as presented and can be dumped; redrawing the old one leaves the
        // numbers alone. fetch_add returns the count before, hence the + 1 that makes the first
        // frame number 1.
        if (fresh) {
            const std::string path = media::DumpPathFor(box->presented.fetch_add(1) + 1);
            if (!path.empty())
                WriteBitmap24(path.c_str(), box->shown.data(), box->shownW * box->shownFormat.bytesPerPixel,
                              box->shownW, box->shownH, box->shownFormat);
        }
        return;
    }
    // Only this thread changes `shown`, so it is read here without the lock.
    const uint32_t fmt = w->wideTexture ? kWideFormat : FrameTextureFormat(box->shownFormat);
    // A texture has a fixed size and format, so any difference calls for a new one.
    if (w->texture == nullptr || w->texW != box->shownW || w->texH != box->shownH || w->texFormat != fmt) {
        if (w->texture != nullptr) SDL_DestroyTexture(w->texture);
        w->texture =
            SDL_CreateTexture(w->renderer, fmt, SDL_TEXTUREACCESS_STREAMING, box->shownW, box->shownH);
        if (w->texture == nullptr) {
            LogPrintf(nullptr, LOG_WARNING, "PLATFORM: cannot make the frame texture: %s", SDL_GetError());
            return;
        }
        // The filter belongs to the texture, not to the renderer, so each new texture needs it set
        // again.
        SDL_SetTextureScaleMode(w->texture, w->nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        w->texW = box->shownW;
        w->texH = box->shownH;
        w->texFormat = fmt;
        // The new texture is empty; marking it makes the next step upload all rows even when few
        // or none changed.
        w->textureFresh = true;
    }
    if (w->textureFresh || whole) {
        runs.assign(1, Window::Run{0, box->shownH, 0, box->shownW});
        w->textureFresh = false;
    }
    for (const Window::Run& r : runs)
        if (!UploadRows(w, *box, r.y0, r.y1)) w->textureFresh = true; // whole again next time
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(w->renderer, &outW, &outH) != 0) SDL_GetWindowSize(w->sdl, &outW, &outH);
    ViewRect v = LetterboxRect(outW, outH, box->shownW, box->shownH);
    SDL_Rect dst{v.x, v.y, v.w, v.h};
    // What the back buffer holds after a present is undefined, so the window is drawn in full each
    // time. Clearing also makes the black bars, and the texture still has the rows that were not
    // uploaded now.
    SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
    SDL_RenderClear(w->renderer);
    SDL_RenderCopy(w->renderer, w->texture, nullptr, &dst);
    if (w->capture) {
        // test hook: what the renderer made of the frame, read back in the frame's own format
        const int bpp = box->shownFormat.bytesPerPixel;
        w->captured.resize(static_cast<size_t>(v.w) * v.h * bpp);
        // Has to happen before SDL_RenderPresent, after which the drawn pixels can no longer be
        // relied on.
        if (SDL_RenderReadPixels(w->renderer, &dst, FrameTextureFormat(box->shownFormat), w->captured.data(),
                                 v.w * bpp) == 0) {
            w->capturedW = v.w;
            w->capturedH = v.h;
        }
        w->capture = false;
    }
    SDL_RenderPresent(w->renderer);
    box->drawn.fetch_add(1);
    if (fresh) {
        const std::string path = media::DumpPathFor(box->presented.fetch_add(1) + 1);
        if (!path.empty())
            WriteBitmap24(path.c_str(), box->shown.data(), box->shownW * box->shownFormat.bytesPerPixel,
                          box->shownW, box->shownH, box->shownFormat);
    }
}

// Maps SDL key codes to the virtual key codes of the window messages. Left and right modifiers
// share one code, as do the two Enter keys. An unknown key gives 0; its message is still queued.
uint32_t VirtualKey(SDL_Keycode k) {
    // SDL names letter keys by their lower-case character, virtual keys use the upper-case one: q
    // (113) becomes Q (81).
    if (k >= 'a' && k <= 'z') return static_cast<uint32_t>(k - 'a' + 'A');
    if (k >= '0' && k <= '9') return static_cast<uint32_t>(k);
    switch (k) {
    case SDLK_BACKSPACE:
        return VKEY_BACK;
    case SDLK_TAB:
        return VKEY_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VKEY_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VKEY_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VKEY_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VKEY_MENU;
    case SDLK_PAUSE:
        return VKEY_PAUSE;
    case SDLK_CAPSLOCK:
        return VKEY_CAPITAL;
    case SDLK_ESCAPE:
        return VKEY_ESCAPE;
    case SDLK_SPACE:
        return VKEY_SPACE;
    case SDLK_PAGEUP:
        return VKEY_PRIOR;
    case SDLK_PAGEDOWN:
        return VKEY_NEXT;
    case SDLK_END:
        return VKEY_END;
    case SDLK_HOME:
        return VKEY_HOME;
    case SDLK_LEFT:
        return VKEY_LEFT;
    case SDLK_UP:
        return VKEY_UP;
    case SDLK_RIGHT:
        return VKEY_RIGHT;
    case SDLK_DOWN:
        return VKEY_DOWN;
    case SDLK_INSERT:
        return VKEY_INSERT;
    case SDLK_DELETE:
        return VKEY_DELETE;
    default:
        break;
    }
    // SDL numbers the keypad from 1 to 9 with 0 after them, while the virtual keys begin with 0.
    // Keypad 7 is 6 past SDLK_KP_1 and gives VKEY_NUMPAD0 + 7; the zero needs the line of its own
    // below.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VKEY_NUMPAD0 + 1 + static_cast<uint32_t>(k - SDLK_KP_1);
    if (k == SDLK_KP_0) return VKEY_NUMPAD0;
    if (k >= SDLK_F1 && k <= SDLK_F12) return VKEY_F1 + static_cast<uint32_t>(k - SDLK_F1);
    return 0;
}

// The buttons come from the caller, but Shift and Ctrl are those held at the time of the call.
uint32_t MouseKeyBits(uint32_t sdlButtons) {
    uint32_t mk = 0;
    if (sdlButtons & SDL_BUTTON_LMASK) mk |= MK_LBUTTON;
    if (sdlButtons & SDL_BUTTON_RMASK) mk |= MK_RBUTTON;
    if (sdlButtons & SDL_BUTTON_MMASK) mk |= MK_MBUTTON;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) mk |= MK_SHIFT;
    if (mod & KMOD_CTRL) mk |= MK_CONTROL;
    return mk;
}

// The system pointer is hidden over the frame, where the program draws its own, and shown over
// the bars and outside the window.
void ShowSystemPointer(Window* w, bool shown) {
    const int v = shown ? 1 : 0;
    // Asks SDL only for a real change, as this runs for each mouse motion. The starting value -1
    // equals neither state, so the first call gets through.
    if (w->cursorShown == v) return;
    w->cursorShown = v;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

// The pointer moved: to frame position (fx, fy), or by (dx, dy) while the device takes relative
// motion. Touches always bring their position (byTouch).
void PointerMotion(Window* w, int dx, int dy, int fx, int fy, bool inside, bool byTouch) {
    // In relative mode the device receives only the distances. The window message further down
    // still carries the frame position, whichever mode the device is in.
    if (media::InputMouseRelative() && !byTouch) {
        media::InputOnMotion(dx, dy, false, 0, 0, Ticks());
    } else {
        media::InputOnMotion(0, 0, true, fx, fy, Ticks());
        if (!byTouch) ShowSystemPointer(w, !inside);
    }
    // While the device has the mouse exclusively, the window gets no mouse messages.
    if (!media::InputMouseExclusive()) Enqueue(MSG_MOUSEMOVE, MouseKeyBits(w->buttons), PackPoint(fx, fy));
}

void PointerButton(Window* w, int button, bool down, int clicks, int fx, int fy) {
    media::InputOnButton(button, down, Ticks());
    uint32_t mask = SDL_BUTTON(button);
    // Updated before the message is built, so its bits show the state after the change: a press
    // includes its own button, a release no longer does.
    w->buttons = down ? (w->buttons | mask) : (w->buttons & ~mask);
    if (media::InputMouseExclusive()) return;
    uint32_t base = 0;
    switch (button) {
    case SDL_BUTTON_LEFT:
        base = MSG_LBUTTONDOWN;
        break;
    case SDL_BUTTON_RIGHT:
        base = MSG_RBUTTONDOWN;
        break;
    case SDL_BUTTON_MIDDLE:
        base = MSG_MBUTTONDOWN;
        break;
    default:
        break;
    }
    // Other buttons, such as the side ones, reach the device but have no window message.
    if (base == 0) return;
    // down, up, double click are base, base + 1, base + 2; every even click count is a double click
    uint32_t msg = down ? (clicks >= 2 && clicks % 2 == 0 ? base + 2 : base) : base + 1;
    Enqueue(msg, MouseKeyBits(w->buttons), PackPoint(fx, fy));
}

// What the touch gestures made of the fingers, as pointer motion and clicks.
void ApplyTouch(Window* w, const std::vector<TouchAction>& actions) {
    // Moves the pointer to the spot before clicking, so the press arrives where the finger was.
    // The click count passed is 1 each time, so two quick taps make two single clicks and no
    // double click message.
    for (const TouchAction& a : actions) {
        PointerMotion(w, 0, 0, a.x, a.y, true, true);
        if (a.kind == TouchAction::Move) continue;
        const int button = a.kind == TouchAction::LeftClick ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
        PointerButton(w, button, true, 1, a.x, a.y);
        PointerButton(w, button, false, 1, a.x, a.y);
    }
}

void HandleFinger(Window* w, const SDL_TouchFingerEvent& f) {
    int winW = 0, winH = 0, fx = 0, fy = 0;
    SDL_GetWindowSize(w->sdl, &winW, &winH);
    // Finger positions are fractions of the window.
    const int x = static_cast<int>(std::lround(std::clamp(f.x, 0.0f, 1.0f) * static_cast<float>(winW - 1)));
    // Scaled by the size less one, so that 1.0 stays inside the window: with a height of 480, 1.0
    // gives 479 and 0.5 gives 240.
    const int y = static_cast<int>(std::lround(std::clamp(f.y, 0.0f, 1.0f) * static_cast<float>(winH - 1)));
    // The result is not needed: a finger on a bar acts on the nearest edge of the frame.
    WindowToFrame(w, x, y, &fx, &fy);
    std::vector<TouchAction> actions;
    const int64_t id = static_cast<int64_t>(f.fingerId);
    if (f.type == SDL_FINGERDOWN)
        w->touch.Down(id, fx, fy, Ticks(), &actions);
    else if (f.type == SDL_FINGERUP)
        w->touch.Up(id, fx, fy, Ticks(), &actions);
    else
        w->touch.Move(id, fx, fy, Ticks(), &actions);
    ApplyTouch(w, actions);
}

// A still finger sends no events, so the long press has to be found by asking the clock.
// PeekMessage does this once per call; the click therefore comes no sooner than the next call
// after the time is reached.
void TouchTick(Window* w) {
    if (w == nullptr || !w->touch.Active()) return;
    std::vector<TouchAction> actions;
    w->touch.Tick(Ticks(), &actions);
    ApplyTouch(w, actions);
}

void HandleWindowEvent(Window* w, const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        media::InputOnFocus(true);
        media::PadOnFocus(true);
        Enqueue(MSG_ACTIVATE, 1, 0);
        Enqueue(MSG_ACTIVATEAPP, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        media::InputOnFocus(false);
        media::PadOnFocus(false);
        // The release of a finger may not arrive any more; without this, the gesture would stay
        // active and Tick could still make a click of it.
        w->touch.Cancel();
        Enqueue(MSG_ACTIVATE, 0, 0);
        Enqueue(MSG_ACTIVATEAPP, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        w->minimised = true;
        // As in WM_ACTIVATE, the low word 0 says inactive and the high word that the window is
        // minimised.
        Enqueue(MSG_ACTIVATE, 0x10000, 0);
        Enqueue(MSG_ACTIVATEAPP, 0, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        // SDL also reports this when a maximised window goes back to its size; only a return from
        // minimised activates the program again.
        if (w->minimised) {
            w->minimised = false;
            Enqueue(MSG_ACTIVATE, 1, 0);
            Enqueue(MSG_ACTIVATEAPP, 1, 0);
        }
        PresentPending(w, true);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        PresentPending(w, true);
        Enqueue(MSG_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The frame has to be fitted to the new size even if no new one comes. Drawing by force
        // does that with the frame last shown.
        PresentPending(w, true);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Enqueue(MSG_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void HandleEvent(const SDL_Event& e) {
    Window* w = g_main.load();
    uint32_t type = e.type;
    // The types are 0 until VideoInit has registered them, hence the second test.
    if (type == g_postedType.load() && type != 0) {
        // Undoes the packing of PostMessage: the message number travels in code and the two
        // parameters in the data pointers.
        Enqueue(static_cast<uint32_t>(e.user.code), reinterpret_cast<uintptr_t>(e.user.data1),
                reinterpret_cast<intptr_t>(e.user.data2));
        return;
    }
    if (type == g_internalType.load() && type != 0) {
        switch (e.user.code) {
        case media::INTERNAL_FRAME:
            if (w != nullptr) {
                // Clear the flag first: a frame handed over while presenting wakes us again.
                if (auto box = BoxOf(w)) box->wakePending.store(false);
                PresentPending(w, false);
            }
            break;
        case media::INTERNAL_RELATIVE_ON:
            // Refused by some drivers; the device works on the deltas either way.
            SDL_SetRelativeMouseMode(SDL_TRUE);
            break;
        case media::INTERNAL_RELATIVE_OFF:
            SDL_SetRelativeMouseMode(SDL_FALSE);
            break;
        case media::INTERNAL_FULLSCREEN:
            // ToggleFullScreen only flips the state, so it is called only when the wanted state
            // differs; the same request twice does nothing the second time.
            if (w != nullptr && w->fullscreen != (e.user.data1 != nullptr)) ToggleFullScreen(w);
            break;
        case media::INTERNAL_SCALING:
            if (w != nullptr) {
                w->nearest = e.user.data1 != nullptr;
                // If no texture exists yet, PresentPending uses the new filter when it makes one;
                // when drawing onto the window's own pixels, PresentOwn notices that the scaler's
                // filter differs.
                if (w->texture != nullptr)
                    SDL_SetTextureScaleMode(w->texture,
                                            w->nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
                PresentPending(w, true);
            }
            break;
        case media::INTERNAL_WARP:
            // In relative mode the pointer has no visible place to be moved to, so the request is
            // dropped.
            if (w != nullptr && !SDL_GetRelativeMouseMode()) {
                int x = 0, y = 0;
                FrameToWindow(w, static_cast<int>(reinterpret_cast<intptr_t>(e.user.data1)),
                              static_cast<int>(reinterpret_cast<intptr_t>(e.user.data2)), &x, &y);
                SDL_WarpMouseInWindow(w->sdl, x, y);
            }
            break;
        default:
            break;
        }
        return;
    }
    // Events the pad part reports as handled stop here and make no window message.
    if (media::PadOnEvent(e)) return;
    switch (type) {
    case SDL_QUIT:
        // Becomes a request to close, so the window procedure decides whether the program ends.
        Enqueue(MSG_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        if (w != nullptr) HandleWindowEvent(w, e.window);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        if (w != nullptr) {
            // A device reset loses the textures themselves, a target reset at most their contents.
            // The pointer is cleared so that PresentPending makes a new texture instead of using
            // the dead one.
            if (type == SDL_RENDER_DEVICE_RESET && w->texture != nullptr) {
                SDL_DestroyTexture(w->texture);
                w->texture = nullptr;
            }
            w->textureFresh = true;
            PresentPending(w, true);
        }
        Enqueue(MSG_PAINT, 0, 0);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.repeat != 0) break; // the devices and the modules above make their own repeat
        bool down = type == SDL_KEYDOWN;
        const SDL_Keysym& ks = e.key.keysym;
        bool isReturn = ks.scancode == SDL_SCANCODE_RETURN || ks.scancode == SDL_SCANCODE_KP_ENTER;
        // The Alt+Enter press is kept from the devices and the message queue. Its release is
        // dropped too, even if Alt is let go first; otherwise the program would see a key go up
        // that never went down.
        if (down && isReturn && (ks.mod & KMOD_ALT) != 0 && w != nullptr) {
            ToggleFullScreen(w);
            w->swallowReturnUp = true;
            break;
        }
        if (!down && isReturn && w != nullptr && w->swallowReturnUp) {
            w->swallowReturnUp = false;
            break;
        }
        media::InputOnKey(ks.scancode, down, ks.sym, ks.mod, Ticks());
        // The modifiers may not include Alt in the event of the Alt key itself, so the key is
        // looked at as well.
        bool alt = (ks.mod & KMOD_ALT) != 0 || ks.sym == SDLK_LALT || ks.sym == SDLK_RALT;
        uint32_t msg = down ? (alt ? MSG_SYSKEYDOWN : MSG_KEYDOWN) : (alt ? MSG_SYSKEYUP : MSG_KEYUP);
        // Laid out as in the Windows key messages: a repeat count of 1, and for a release also
        // bits 30 and 31, for "was down" and "is going up".
        intptr_t l = down ? 1 : static_cast<intptr_t>(0xC0000001u);
        Enqueue(msg, VirtualKey(ks.sym), l);
        break;
    }
    case SDL_TEXTINPUT:
        media::InputOnText(e.text.text, Ticks());
        break;
    case SDL_MOUSEMOTION:
        if (w == nullptr || e.motion.which == SDL_TOUCH_MOUSEID) break; // touches come as fingers
        {
            int fx = 0, fy = 0;
            const bool inside = WindowToFrame(w, e.motion.x, e.motion.y, &fx, &fy);
            PointerMotion(w, e.motion.xrel, e.motion.yrel, fx, fy, inside, false);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (w == nullptr || e.button.which == SDL_TOUCH_MOUSEID) break;
        int fx = 0, fy = 0;
        // The result is ignored: a press on a bar counts at the nearest edge of the frame.
        WindowToFrame(w, e.button.x, e.button.y, &fx, &fy);
        PointerButton(w, e.button.button, type == SDL_MOUSEBUTTONDOWN, e.button.clicks, fx, fy);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        int dy = e.wheel.y;
        // With reversed scrolling SDL gives the opposite sign; turning it back makes the same
        // wheel movement mean the same in both settings.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        media::InputOnWheel(dy);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        if (w != nullptr) HandleFinger(w, e.tfinger);
        break;
    default:
        break;
    }
}

bool PushUser(uint32_t type, int32_t code, intptr_t a, intptr_t b) {
    // The way in from other threads: it touches nothing but SDL's queue, and refuses while the
    // video service is not running.
    if (!g_video.load() || type == 0) return false;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.user.code = code;
    e.user.data1 = reinterpret_cast<void*>(a);
    e.user.data2 = reinterpret_cast<void*>(b);
    // SDL returns 1 for a queued event, 0 for a filtered one and a negative number on failure;
    // only the first counts as sent.
    return PushAndWake(&e) == 1;
}

uint32_t MainWindowId() {
    Window* w = g_main.load();
    return w != nullptr && w->sdl != nullptr ? SDL_GetWindowID(w->sdl) : 0;
}

} // namespace

namespace media {

std::string DumpPathFor(uint64_t n) {
    // The first request for a frame number wins; an empty path means that no dump is wanted.
    for (const DumpRequest& d : DumpRequests())
        if (d.frame == n) return d.path;
    return {};
}

uint32_t PostedEventType() {
    return g_postedType.load();
}
uint32_t InternalEventType() {
    return g_internalType.load();
}

bool PushInternal(InternalCode code, intptr_t a, intptr_t b) {
    return PushUser(g_internalType.load(), code, a, b);
}

bool AttachMailbox(Window* w, const std::shared_ptr<Mailbox>& box) {
    if (w == nullptr || w->sdl == nullptr) return false;
    // Comes before the lock and the assignment, so a window that cannot draw keeps the mailbox it
    // had. It makes SDL render objects, so this belongs on the window thread.
    if (!EnsureRenderer(w)) return false;
    std::lock_guard<std::mutex> lock(g_boxMutex);
    w->box = box;
    return true;
}

void DetachMailbox(Window* w, const Mailbox* box) {
    if (w == nullptr) return;
    std::lock_guard<std::mutex> lock(g_boxMutex);
    // Lets go only if this mailbox is still the attached one: a late detach must not remove its
    // successor.
    if (w->box.get() == box) w->box.reset();
}

} // namespace media

bool VideoInit() {
    // May be called again at any time; WindowCreate relies on that and calls it each time.
    if (g_video.load()) return true;
    if (FailPoint("video.init")) return false;
    SDL_SetHint("SDL_QUIT_ON_LAST_WINDOW_CLOSE", "0"); // closing the window is MSG_CLOSE only
    // The click that brings the window to the front also reaches the program as a click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The software renderer draws into the window's own pixels; SDL would otherwise hand those to
    // the system through an OpenGL texture where it finds OpenGL at all, even a software one
    // (the Mesa rasterizer under Xvfb: its threads cost three times what the rest does).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");          // the layer reads the fingers itself
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SYSTEM_SCALE, "1"); // confined: the desktop's pointer speed
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        LogPrintf(nullptr, LOG_WARNING, "PLATFORM: video init failed: %s", SDL_GetError());
        return false;
    }
    // Reserves two numbers in a row, the first for posted messages and the next for internal
    // requests.
    uint32_t first = SDL_RegisterEvents(2);
    // SDL has no numbers left. The subsystems started above are stopped again, so a failed start
    // leaves nothing running.
    if (first == static_cast<uint32_t>(-1)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    g_postedType.store(first);
    g_internalType.store(first + 1);
    const char* driver = SDL_GetCurrentVideoDriver();
    g_ownWait =
        driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
    g_quitPending.store(false);
    // Drops messages left over from an earlier run of the service.
    g_pending.clear();
    g_video.store(true);
    media::PadServiceStart();
    return true;
}

void VideoQuit() {
    if (!g_video.load()) return;
    // The window goes first, while SDL still works, because its procedure receives MSG_DESTROY and
    // its objects have to be freed.
    if (Window* w = g_main.load()) WindowDestroy(w);
    media::PadServiceStop();
    // Turned off before SDL is shut down, so that later pushes are refused instead of reaching a
    // closed queue.
    g_video.store(false);
    g_pending.clear();
    media::InputReset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool VideoRunning() {
    return g_video.load();
}

Window* WindowCreate(const char* title, WndProc proc, void* user, int* screenW, int* screenH) {
    if (!VideoInit()) return nullptr;
    if (FailPoint("win.register") || FailPoint("win.create")) return nullptr;
    MediaSettings s = GetMediaSettings();
    SDL_DisplayMode dm;
    // Without a known desktop size the frame's size stands in, also in what the caller gets
    // through screenW and screenH.
    if (SDL_GetDesktopDisplayMode(0, &dm) != 0) {
        dm.w = s.frameWidth;
        dm.h = s.frameHeight;
    }
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int w = s.frameWidth, h = s.frameHeight;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (!s.windowed) {
        // Keeps the desktop's resolution and covers the screen; the frame is scaled to fit, so no
        // display mode is switched.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        w = dm.w;
        h = dm.h;
        x = 0;
        y = 0;
    }
    SDL_Window* sdl = SDL_CreateWindow(title != nullptr ? title : "", x, y, w, h, flags);
    if (sdl == nullptr) {
        LogPrintf(nullptr, LOG_WARNING, "PLATFORM: cannot create the window: %s", SDL_GetError());
        return nullptr;
    }
    auto* win = new Window;
    win->sdl = sdl;
    win->proc = proc;
    win->user = user;
    win->fullscreen = !s.windowed;
    win->nearest = s.nearest;
    ShowSystemPointer(win, false); // until the pointer is seen outside the frame
    SDL_StartTextInput();
    // Made visible to other threads only after its fields are filled in.
    g_main.store(win);
    // The desktop's size, not the window's; either pointer may be null.
    if (screenW != nullptr) *screenW = dm.w;
    if (screenH != nullptr) *screenH = dm.h;
    return win;
}

void WindowDestroy(Window* w) {
    if (w == nullptr) return;
    // Told first, while the window and its user pointer can still be used. Afterwards w is gone,
    // and no caller may touch it.
    if (w->proc != nullptr) w->proc(w, MSG_DESTROY, 0, 0);
    Window* expected = w;
    // Clears the global pointer only if it still names this window. A failed exchange writes to
    // its first argument, hence the separate variable.
    g_main.compare_exchange_strong(expected, nullptr);
    {
        std::lock_guard<std::mutex> lock(g_boxMutex);
        w->box.reset();
    }
    // The texture belongs to the renderer and the renderer to the window, so they are freed in
    // this order. The surface is SDL's own and goes with the window.
    if (w->texture != nullptr) SDL_DestroyTexture(w->texture);
    if (w->renderer != nullptr) SDL_DestroyRenderer(w->renderer);
    if (w->sdl != nullptr) SDL_DestroyWindow(w->sdl);
    delete w;
}

void* WindowUser(Window* w) {
    return w != nullptr ? w->user : nullptr;
}
Window* MainWindow() {
    return g_main.load();
}
bool WindowFullScreen(Window* w) {
    return w != nullptr && w->fullscreen;
}

void ToggleFullScreen(Window* w) {
    if (w == nullptr || w->sdl == nullptr) return;
    if (w->fullscreen) {
        MediaSettings s = GetMediaSettings();
        // The flag changes only when SDL agrees, so after a refusal it still describes the real
        // state.
        if (SDL_SetWindowFullscreen(w->sdl, 0) == 0) {
            w->fullscreen = false;
            // Back in a window the size is the configured frame size, whatever it was before going
            // full screen.
            SDL_SetWindowSize(w->sdl, s.frameWidth, s.frameHeight);
            SDL_SetWindowPosition(w->sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    } else if (SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
        w->fullscreen = true;
    }
    PresentPending(w, true);
}

void WindowSetSize(Window* w, int width, int height) {
    // A full screen window keeps the size of the screen, so the request is dropped there, as are
    // sizes below 1.
    if (w == nullptr || w->sdl == nullptr || w->fullscreen || width < 1 || height < 1) return;
    SDL_SetWindowSize(w->sdl, width, height);
}

void WindowGetRect(Window* w, int* x, int* y, int* width, int* height) {
    int a = 0, b = 0, c = 0, d = 0;
    if (w != nullptr && w->sdl != nullptr) {
        SDL_GetWindowPosition(w->sdl, &a, &b);
        SDL_GetWindowSize(w->sdl, &c, &d);
    }
    if (x != nullptr) *x = a;
    if (y != nullptr) *y = b;
    if (width != nullptr) *width = c;
    if (height != nullptr) *height = d;
}

// Returns one message per call, waiting up to waitMs for it. Presenting frames, pad events and
// text are also handled in here, so drawing and input stand still while it is not called. It has
// to run on the window thread.
bool PeekMessage(Msg* out, uint32_t waitMs) {
    // Comes first, so that a long press now due is in the queue before the queue is looked at.
    TouchTick(g_main.load());
    // One SDL event can make several messages, such as the two for a focus change; the rest wait
    // here for the next calls.
    if (!g_pending.empty()) {
        *out = g_pending.front();
        g_pending.pop_front();
        return true;
    }
    // Quit comes last, when neither a queued message nor an SDL event is left, so everything
    // posted before it is still delivered. The exchange makes sure that each request is given out
    // once.
    auto deliverQuit = [out]() {
        if (!g_quitPending.exchange(false)) return false;
        *out = Msg{MSG_QUIT, static_cast<uintptr_t>(static_cast<intptr_t>(g_quitCode.load())), 0, Ticks()};
        return true;
    };
    // Without the video service there are no events to poll, but a quit request still gets
    // through.
    if (!g_video.load()) return deliverQuit();
    auto start = std::chrono::steady_clock::now();
    SDL_Event e;
    uint64_t pushesBefore = g_ownWait ? Pushes() : 0;
    for (;;) {
        int got = SDL_PollEvent(&e);
        if (got == 0) {
            if (deliverQuit()) return true;
            auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
            // Looked at only when no event is waiting; with waitMs 0 the call handles what is
            // there and returns at the first empty poll.
            if (elapsed >= static_cast<long>(waitMs)) return false;
            if (g_ownWait) {
                // the count before the poll: a push after it ends the wait at once
                WaitForPush(pushesBefore, static_cast<uint32_t>(waitMs - elapsed));
                // Read before the next poll: a push that comes after this line changes the count
                // and ends the next wait, and one before it is found by the poll.
                pushesBefore = Pushes();
                got = SDL_PollEvent(&e);
                if (got == 0) {
                    if (deliverQuit()) return true;
                    continue;
                }
            } else {
                got = SDL_WaitEventTimeout(&e, static_cast<int>(waitMs - elapsed));
                if (got == 0) return deliverQuit();
            }
        }
        // Many events make no message, such as a wheel turn or a new frame; the loop then goes on
        // with what is left of the time.
        HandleEvent(e);
        if (!g_pending.empty()) {
            *out = g_pending.front();
            g_pending.pop_front();
            return true;
        }
    }
}

intptr_t DispatchMessage(Window* w, const Msg& m) {
    if (w == nullptr) w = g_main.load();
    if (w == nullptr || w->proc == nullptr) return 0;
    return w->proc(w, m.message, m.wParam, m.lParam);
}

intptr_t DefWindowProc(Window* w, uint32_t msg, uintptr_t, intptr_t) {
    // Closing destroys the window unless the program's procedure handles MSG_CLOSE itself.
    if (msg == MSG_CLOSE) WindowDestroy(w != nullptr ? w : g_main.load());
    return 0;
}

bool PostMessage(Window*, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // The window argument is not used: the message goes to whichever window DispatchMessage is
    // given. False means that the event was not queued.
    return PushUser(g_postedType.load(), static_cast<int32_t>(msg), static_cast<intptr_t>(wParam), lParam);
}

void PostQuit(int code) {
    // The code is stored before the flag, so whoever sees the flag reads the right code.
    g_quitCode.store(code);
    g_quitPending.store(true);
}

// Tries the system's box, then the layer's own, and last prints to the standard error output and
// answers by itself. Without interaction it goes straight to the printing: an OK box is answered
// OK, and the other kind Retry while retries are left, then Cancel.
MsgBoxAnswer MessageBox(Window* owner, const char* text, const char* caption, MsgBoxKind kind) {
    MediaSettings s = GetMediaSettings();
    if (text == nullptr) text = "";
    if (caption == nullptr) caption = "";
    if (s.msgboxInteractive) {
        SDL_MessageBoxButtonData buttons[2];
        int count = 0;
        if (kind == MSGBOX_OK) {
            // The single button answers to both Return and Escape.
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                          MSGBOX_ANSWER_OK, "OK"};
            count = 1;
        } else {
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, MSGBOX_ANSWER_RETRY, "Retry"};
            buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, MSGBOX_ANSWER_CANCEL, "Cancel"};
            count = 2;
        }
        SDL_MessageBoxData data;
        std::memset(&data, 0, sizeof data);
        data.flags = SDL_MESSAGEBOX_ERROR;
        data.window = owner != nullptr ? owner->sdl : nullptr;
        data.title = caption;
        data.message = text;
        data.numbuttons = count;
        data.buttons = buttons;
        int hit = -1;
        // SDL reports -1 when the box was closed without a button; that is no answer, so the next
        // way is tried.
        if (SDL_ShowMessageBox(&data, &hit) == 0 && hit >= 0) return static_cast<MsgBoxAnswer>(hit);
        // The system cannot show a box (an X server without the fonts SDL's box needs): the
        // layer's own box, and only without any window the standard error output.
        MsgBoxAnswer answer = MSGBOX_ANSWER_OK;
        if (media::OwnMessageBox(text, caption, kind, &answer)) return answer;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (kind == MSGBOX_OK) return MSGBOX_ANSWER_OK;
    if (g_retriesGiven.load() < s.msgboxRetries) {
        g_retriesGiven.fetch_add(1);
        return MSGBOX_ANSWER_RETRY;
    }
    return MSGBOX_ANSWER_CANCEL;
}

bool FrameToWindowPoint(int fx, int fy, int* x, int* y) {
    Window* w = g_main.load();
    if (w == nullptr || w->sdl == nullptr || x == nullptr || y == nullptr) return false;
    FrameToWindow(w, fx, fy, x, y);
    return true;
}

void RequestFullScreen(bool on) {
    MediaSettings s = GetMediaSettings();
    // Stored as well as sent: without a running window the request is lost, but the next
    // WindowCreate then follows the setting.
    s.windowed = !on;
    SetMediaSettings(s);
    media::PushInternal(media::INTERNAL_FULLSCREEN, on ? 1 : 0);
}

void RequestNearestScaling(bool nearest) {
    MediaSettings s = GetMediaSettings();
    s.nearest = nearest;
    SetMediaSettings(s);
    // Has the window thread change the filter and draw again; a window made later takes it from
    // the settings.
    media::PushInternal(media::INTERNAL_SCALING, nearest ? 1 : 0);
}

void RequestPointerWarp(int x, int y) {
    media::PushInternal(media::INTERNAL_WARP, x, y);
}

uint32_t ScreenSaverTimeout() {
    return g_saverTimeout.load();
}
void SetScreenSaverTimeout(uint32_t seconds) {
    g_saverTimeout.store(seconds);
}
bool ScreenSaverRunning() {
    return g_saverRunning.load();
}
void SetScreenSaverRunning(bool on) {
    g_saverRunning.store(on);
}

// ---- test hooks ----------------------------------------------------------------------------------
void TestPushKey(int sdlScancode, bool down, uint16_t sdlMods) {
    if (!g_video.load()) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = MainWindowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(sdlScancode);
    // Looked up in the current keyboard layout, as for a real key, so the virtual key made from it
    // depends on the layout.
    e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sdlScancode));
    e.key.keysym.mod = sdlMods;
    PushAndWake(&e);
}

void TestPushText(const char* utf8) {
    if (!g_video.load() || utf8 == nullptr) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = MainWindowId();
    // Longer text is cut to the event's buffer; the zeroed last byte keeps it terminated.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    PushAndWake(&e);
}

void TestPushMouseMotion(int x, int y, int dx, int dy) {
    if (!g_video.load()) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = MainWindowId();
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    PushAndWake(&e);
}

void TestPushMouseButton(int button, bool down, int x, int y, int clicks) {
    if (!g_video.load()) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = MainWindowId();
    e.button.button = static_cast<uint8_t>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<uint8_t>(clicks);
    e.button.x = x;
    e.button.y = y;
    PushAndWake(&e);
}

void TestPushWheel(int dy) {
    if (!g_video.load()) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = MainWindowId();
    e.wheel.y = dy;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    PushAndWake(&e);
}

void TestPushTouch(int finger, TouchPhase phase, int x, int y) {
    Window* w = g_main.load();
    if (!g_video.load() || w == nullptr) return;
    int winW = 0, winH = 0;
    SDL_GetWindowSize(w->sdl, &winW, &winH);
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = phase == TOUCH_DOWN ? SDL_FINGERDOWN : phase == TOUCH_UP ? SDL_FINGERUP : SDL_FINGERMOTION;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    // The reverse of HandleFinger: x 320 in a window 640 wide is sent as 320 / 639 and comes back
    // as 320 after rounding. A size of 1 is kept apart to avoid dividing by zero.
    e.tfinger.x = winW > 1 ? static_cast<float>(x) / static_cast<float>(winW - 1) : 0.0f;
    e.tfinger.y = winH > 1 ? static_cast<float>(y) / static_cast<float>(winH - 1) : 0.0f;
    e.tfinger.pressure = phase == TOUCH_UP ? 0.0f : 1.0f;
    e.tfinger.windowID = MainWindowId();
    SDL_PushEvent(&e);
}

void TestPushFocus(bool gained) {
    if (!g_video.load()) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = MainWindowId();
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    PushAndWake(&e);
}

void TestCaptureNextDraw() {
    if (Window* w = g_main.load()) w->capture = true;
}

bool TestCapturedDraw(std::vector<uint8_t>* pixels, int* w, int* h) {
    Window* win = g_main.load();
    // The width stays 0 until a capture has worked, so false also means that no draw has been read
    // back yet.
    if (win == nullptr || win->capturedW <= 0 || pixels == nullptr || w == nullptr || h == nullptr)
        return false;
    *pixels = win->captured;
    *w = win->capturedW;
    *h = win->capturedH;
    return true;
}

void TestPushQuit() {
    if (!g_video.load()) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    PushAndWake(&e);
}

} // namespace plat
