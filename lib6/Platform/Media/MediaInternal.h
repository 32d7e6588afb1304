// Shared inside the media layer only: the frame mailbox between the drawing thread and the window
// thread, the layer's own SDL event numbers and the hooks by which the window thread feeds the
// input devices.
#pragma once

#include "Platform/Media/PlatDisplay.h"
#include "Platform/Media/PlatWindow.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

union SDL_Event;

namespace plat::media {

// Finished frames travel from Flip/Present (drawing thread) to the window thread. The drawing thread
// keeps the newest frame here, copying in only the rows that changed and marking them; the window
// thread copies the marked rows into the frame it shows and uploads only those.
struct Mailbox {
    std::mutex m;
    // written by the drawing thread under m
    std::vector<uint8_t> pixels; // the newest frame, rows of w × bytesPerPixel bytes, no padding
    int w = 0, h = 0;
    PixelFormat format;
    uint64_t handed = 0; // frames handed over
    // rows that changed since the window thread last took the frame (set by the drawing thread,
    // cleared by the window thread)
    std::vector<uint8_t> dirty;
    std::vector<int> dirtyX0, dirtyX1; // and where in those rows: pixels [x0, x1)
    std::vector<int> hintX0, hintX1;   // scratch of the drawing thread: where a caller said rows may differ
    // written by the window thread under m: the frame on screen
    std::vector<uint8_t> shown;
    int shownW = 0, shownH = 0;
    PixelFormat shownFormat;
    uint64_t shownFrame = 0; // the `handed` number of the frame on screen
    std::atomic<uint64_t> presented{0};
    // frames the window thread drew: uploaded and put on the screen (a frame the same as the one
    // on screen is presented without being drawn again)
    std::atomic<uint64_t> drawn{0};
    std::atomic<bool> wakePending{false};
};

// Any thread: where CORV_DUMP_FRAMES asks the n-th presented frame to be written (empty: nowhere).
std::string DumpPathFor(uint64_t n);

// Codes of the layer's internal event (SDL user event of type InternalEventType()).
enum InternalCode : int32_t {
    INTERNAL_FRAME = 1,
    INTERNAL_RELATIVE_ON = 2,
    INTERNAL_RELATIVE_OFF = 3,
    INTERNAL_WARP = 4,
    INTERNAL_FULLSCREEN = 5, // a: 1 full screen, 0 a window
    INTERNAL_SCALING = 6,    // a: 1 nearest pixel, 0 smooth
};
// SDL event types registered at VideoInit (0 before).
uint32_t PostedEventType();
uint32_t InternalEventType();
// Any thread: pushes an internal event; false when the event system is down.
bool PushInternal(InternalCode code, intptr_t a = 0, intptr_t b = 0);

// Window side of a display: attaches the mailbox as the one the window shows, and makes sure the
// window has a renderer (window thread). False when no renderer can be made.
bool AttachMailbox(Window* w, const std::shared_ptr<Mailbox>& box);
void DetachMailbox(Window* w, const Mailbox* box);

// The 8 × 8 character cell font (PlatFont.cpp): 8 rows, bit 7 the leftmost pixel.
const uint8_t* GlyphBits(unsigned char c);

// The layer's own modal message box (PlatMessageBox.cpp), for when the system's cannot be shown;
// window thread. False when no window can be opened either.
bool OwnMessageBox(const char* text, const char* caption, MsgBoxKind kind, MsgBoxAnswer* answer);

// Input devices, fed by the window thread (PlatInput.cpp).
void InputOnKey(int sdlScancode, bool down, int32_t sdlKeysym, uint16_t sdlMods, uint32_t time);
void InputOnText(const char* utf8, uint32_t time);
// Pointer motion: relative (dx, dy) while the pointer is confined, else (hasPos) the pointer's
// frame position fx, fy. A button changes where the pointer is.
void InputOnMotion(int dx, int dy, bool hasPos, int fx, int fy, uint32_t time);
void InputOnButton(int sdlButton, bool down, uint32_t time);
void InputOnWheel(int dy);
void InputOnFocus(bool focused);
bool InputMouseExclusive(); // pointer messages are suppressed while true
bool InputMouseRelative();  // the device takes relative motion (the pointer is confined)
void InputReset();          // VideoQuit: forget devices and state

// Game controllers (PlatPad.cpp), on the window thread: the service started and stopped with the
// video, SDL's controller events (true when the event was one), the window's focus.
void PadServiceStart();
void PadServiceStop();
bool PadOnEvent(const SDL_Event& e);
void PadOnFocus(bool focused);

} // namespace plat::media
