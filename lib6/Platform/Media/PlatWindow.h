// Media layer, window part: the program's one window, its message loop, message boxes, the
// presentation settings and the mapping of pointer positions into frame coordinates.
//
// Threads. The thread that calls VideoInit is the *window thread* (the process's first thread in
// the game). Every function of this header runs on it unless it is marked "any thread". The
// window thread also presents the frames that the drawing thread hands over with plat::Flip
// (PlatDisplay.h): a pending frame is put on screen inside PeekMessage, so a thread that draws
// never waits for the window thread, and a busy window thread (the shutdown sequence sleeps there
// for seconds) never stalls the game.
//
// Messages. SDL's events are turned into window messages with the classic numbers of
// MediaResult.h and handed to the window procedure by DispatchMessage:
//   focus gained / lost        MSG_ACTIVATE (wParam 1 / 0), then MSG_ACTIVATEAPP (1 / 0)
//   minimised / restored       MSG_ACTIVATE (0x10000 / 1), MSG_ACTIVATEAPP (0 / 1)
//   exposed, render reset      MSG_PAINT (the last frame is shown again as well)
//   pointer motion             MSG_MOUSEMOVE, lParam = PackPoint(x, y) in frame coordinates
//                              (0 … frame width − 1, 0 … frame height − 1), wParam = MK_* bits
//   buttons                    MSG_[LRM]BUTTONDOWN/UP; the second press of a double click
//                              (every even click count) is MSG_[LRM]BUTTONDBLCLK instead of DOWN
//   keys                       MSG_KEYDOWN/MSG_KEYUP (MSG_SYSKEY* while Alt is held), wParam a
//                              VKEY_* number, no auto-repeat
//   window close, SIGINT/TERM  MSG_CLOSE
// Pointer messages are *not* produced while the mouse device is acquired exclusively
// (PlatInput.h): the game then reads the mouse only through the device, and each click arrives
// once. Touches arrive as pointer motion and clicks (PlatTouch.h), by the same two roads. Alt+Enter
// toggles between full screen and a window and is not passed on.
//
// Pointer. The system pointer stays free by default: it may leave the window, no grab is held, and
// it is hidden only while it is over the frame (the program draws its own pointer there). With
// MediaSettings::grabPointer the window confines it in relative mode while the mouse device is
// acquired exclusively (PlatInput.h).
//
// Presentation. Full screen keeps the desktop resolution and scales the frame up with its aspect
// kept (black bars), filtered linearly, or nearest-neighbour when MediaSettings::nearest is set.
// The scaling is the renderer's where there is an accelerated one; otherwise (the software
// renderer: the dummy driver, X servers without acceleration) the layer's own (FrameScaler.h),
// which draws only the window rows of the frame rows that changed.
// The windowed mode (MediaSettings::windowed, the start option "--windowed", CORV_WINDOWED=1) is a
// resizable window of the frame size that scales the same way.
//
// Headless: SDL_VIDEODRIVER=dummy runs everything without a display (CTest sets it).
//
// Typical use by a program (window thread = the process's first thread):
//   argc = plat::ApplyMediaOptions(argc, argv);              // --windowed, --nearest, ...
//   plat::Window* w = plat::WindowCreate("CORVELLAN", Proc, nullptr, &screenW, &screenH);
//   gfxsys->Startup(w, 800, 600, GFX_TYPE_16, GFX_DOUBLE_BUFFER);   // opens the display here
//   ... start the main thread: it draws into gfxsys->drawSurface, calls gfxsys->Flip per frame,
//       reads the devices of PlatInput.h and plays sound through PlatAudio.h ...
//   for (;;) {
//       plat::Msg m;
//       if (plat::PeekMessage(&m, 2)) {                      // also shows the flipped frames
//           if (m.message == plat::MSG_QUIT) break;
//           plat::DispatchMessage(w, m);
//       }
//   }
// Proc handles MSG_CLOSE (its default handling, DefWindowProc, destroys the window, which sends
// MSG_DESTROY; answer that with PostQuit). Another thread asks for the end with
// PostMessage(w, MSG_CLOSE, 0, 0).
#pragma once

#include "Platform/Media/MediaResult.h"

#include <cstdint>
#include <vector>

namespace plat {

// ---- settings ---------------------------------------------------------------------------------
struct MediaSettings {
    bool windowed = false; // start in a resizable window instead of full screen
    bool nearest = false;  // nearest-neighbour scaling instead of linear filtering
    // Pixel layout of the display: 565 or 555 for 16-bit modes; 24 or 32 name the depth that
    // the start-up should ask the graphics system for (16-bit modes are 5-6-5 then).
    int pixelFormat = 565;
    int frameMs = 16; // frame interval that Flip paces to; 0 = unpaced
    // How frames reach the window: 0 as suits the renderer (an accelerated one gets a texture of
    // the frame's own pixel format; without one the frame is scaled here onto the window's own
    // pixels, only the rows that changed), 1 always a texture of the frame's own format, 2 always a
    // texture widened to 32 bits. Applies to windows whose renderer is made afterwards.
    int presentTexture = 0;
    int frameWidth = 800; // frame size used before a display mode is set
    int frameHeight = 600;
    bool msgboxInteractive = true; // false: message boxes go to stderr (see MessageBox)
    int msgboxRetries = 0;         // stderr mode: Retry/Cancel boxes answer Retry this often
    // Confine the pointer to the window and read relative motion (see Pointer above); the second
    // says that a start option, CORV_GRAB_POINTER or the player's own settings chose it (the
    // installation's default then keeps out: SetPointerGrabDefault).
    bool grabPointer = false;
    bool grabPointerChosen = false;
};

// The settings in force. Defaults come from the environment at first use:
//   CORV_WINDOWED=1, CORV_GRAB_POINTER=1, CORV_SCALE=nearest|linear, CORV_PIXEL_FORMAT=565|555|24|32,
//   CORV_PRESENT_TEXTURE=frame|wide, CORV_FRAME_MS=<ms>, CORV_MSGBOX=stderr|interactive|retry:N (default:
//   stderr when CI is set, when SDL_VIDEODRIVER is dummy or offscreen, or when there is no
//   DISPLAY/WAYLAND_DISPLAY).
MediaSettings GetMediaSettings();
// Any thread; a new pixel format applies to displays opened afterwards, the window mode and filter
// to windows created afterwards (ToggleFullScreen switches a live window).
void SetMediaSettings(const MediaSettings& s);
// Reads the layer's start options and removes them from argv: "--windowed", "--fullscreen",
// "--nearest", "--linear", "--grab-pointer", "--free-pointer". Returns the new argc.
int ApplyMediaOptions(int argc, char** argv);
// The installation's setting for the pointer grab; a choice made already (grabPointerChosen) wins.
void SetPointerGrabDefault(bool grab);

// ---- pointer mapping (pure functions, any thread) ----------------------------------------------
struct ViewRect {
    int x, y, w, h;
};
// Where a frameW × frameH frame appears in an outW × outH output: scaled as large as fits with
// its aspect kept, centred (bars left/right or top/bottom).
ViewRect LetterboxRect(int outW, int outH, int frameW, int frameH);
// Maps a pointer position in window coordinates (winW × winH; the output may have another pixel
// count, outW × outH, on high-density screens) to frame coordinates, clamped to
// 0 … frameW − 1 / 0 … frameH − 1. Returns true when the position lies on the frame itself.
bool MapPointer(int winX, int winY, int winW, int winH, int outW, int outH, int frameW, int frameH, int* fx,
                int* fy);

// Any thread: where frame position (fx, fy) lies in the main window, in window coordinates (the
// coordinates the test hooks below take): inside the pixel that maps back to (fx, fy). False
// without a window.
bool FrameToWindowPoint(int fx, int fy, int* x, int* y);

// ---- video and the window -----------------------------------------------------------------------
struct Window;
using WndProc = intptr_t (*)(Window* w, uint32_t msg, uintptr_t wParam, intptr_t lParam);

struct Msg {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t time; // plat::Ticks() when the message was made
};

// Starts SDL's video and event services; the calling thread becomes the window thread. Safe to
// call again (true when running). Fail point "video.init".
bool VideoInit();
// Ends them (after every window and display was closed).
void VideoQuit();
bool VideoRunning(); // any thread

// Creates the window (full screen or windowed per the settings, system pointer hidden) and reports
// the size of the screen it is on. Null on failure (fail points "win.register", "win.create").
// user is handed back by WindowUser.
Window* WindowCreate(const char* title, WndProc proc, void* user, int* screenW, int* screenH);
// Sends MSG_DESTROY to the procedure, then destroys the window; displays still open on it keep
// working, their flips are no longer shown. Null is accepted.
void WindowDestroy(Window* w);
void* WindowUser(Window* w);
Window* MainWindow(); // the window created last and not yet destroyed, or null (any thread)
bool WindowFullScreen(Window* w);
void ToggleFullScreen(Window* w);
// Size of the window when it is not full screen (the user can also resize it).
void WindowSetSize(Window* w, int width, int height);
// Where the window is on the screen and its size, in window coordinates.
void WindowGetRect(Window* w, int* x, int* y, int* width, int* height);

// Takes one message without waiting longer than waitMs (0: do not wait). Pending frames are
// presented and the layer's own requests carried out meanwhile; those produce no message.
// Messages posted by PostMessage come in order with the translated events. After PostQuit, once
// nothing else is pending, MSG_QUIT is taken (once). Returns false when nothing came.
bool PeekMessage(Msg* out, uint32_t waitMs);
// Hands a message to the procedure of w (MainWindow when w is null); returns its result.
intptr_t DispatchMessage(Window* w, const Msg& m);
// Default handling: MSG_CLOSE destroys the window; everything else returns 0.
intptr_t DefWindowProc(Window* w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Any thread: queues a message for the window thread. False when the event system is down.
bool PostMessage(Window* w, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Makes PeekMessage deliver MSG_QUIT with this code once nothing else is pending.
void PostQuit(int code);

// ---- message boxes ------------------------------------------------------------------------------
enum MsgBoxKind { MSGBOX_OK, MSGBOX_RETRYCANCEL };
enum MsgBoxAnswer { MSGBOX_ANSWER_OK = 1, MSGBOX_ANSWER_CANCEL = 2, MSGBOX_ANSWER_RETRY = 4 };
// Shows a modal box (window thread; owner may be null): the system's, or where the system cannot
// show one, a window of the layer's own in which Return chooses the first button and Escape the
// last. When boxes are not interactive, or no window can be opened, "caption: text" goes to stderr and the
// answer is OK for an OK box and Cancel for a Retry/Cancel box — except that the first
// MediaSettings::msgboxRetries Retry/Cancel boxes of the process answer Retry (CORV_MSGBOX=retry:N).
MsgBoxAnswer MessageBox(Window* owner, const char* text, const char* caption, MsgBoxKind kind);

// ---- pointer and screen saver (any thread) ---------------------------------------------------------
// Moves the system pointer to a frame position (done by the window thread; skipped while the mouse
// is acquired exclusively, where the system pointer is not shown).
void RequestPointerWarp(int x, int y);
// Shows the main window full screen or in a window, and scales the frame to the nearest pixel
// (sharp) or filtered (smooth); done by the window thread, and the settings for windows made
// later follow at once.
void RequestFullScreen(bool on);
void RequestNearestScaling(bool nearest);
// Screen-saver time-out and running state, kept by the process (SDL keeps the screen saver off
// while the video runs anyway). The time-out starts at 600 s.
uint32_t ScreenSaverTimeout();
void SetScreenSaverTimeout(uint32_t seconds);
bool ScreenSaverRunning();
void SetScreenSaverRunning(bool on);

// ---- test hooks (any thread after VideoInit) ----------------------------------------------------------
// Queue input as if it came from the devices; the window thread turns it into messages and device
// records on its next PeekMessage. Positions are window coordinates.
void TestPushKey(int sdlScancode, bool down, uint16_t sdlMods = 0);
void TestPushText(const char* utf8);
void TestPushMouseMotion(int x, int y, int dx, int dy);
void TestPushMouseButton(int button /*1 left, 2 middle, 3 right*/, bool down, int x, int y, int clicks = 1);
void TestPushWheel(int dy);
// A finger of a touch screen going down, moving or going up at window coordinates (x, y).
enum TouchPhase { TOUCH_DOWN, TOUCH_MOVE, TOUCH_UP };
void TestPushTouch(int finger, TouchPhase phase, int x, int y);
void TestPushFocus(bool gained);
void TestPushQuit(); // as a signal or the last window closing would
// Window thread: the next frame the window draws is read back from the renderer (after scaling,
// before it is put on screen), in the frame's own pixel format, rows without padding.
void TestCaptureNextDraw();
bool TestCapturedDraw(std::vector<uint8_t>* pixels, int* w, int* h);

} // namespace plat
