// Media layer, display part: the display object, surfaces in the display's pixel format, fast
// copies, colour fills, colour keys, locks, lost-surface simulation, the flip and the frame dump.
//
// Surfaces are plain CPU pixel buffers owned by the layer; every copy, fill and key test is the
// layer's own loop, bit-exact and independent of the video driver. SDL is touched only when the
// window thread shows a handed-over frame. Pixel values are the display's:
//   16 bits: 5-6-5 (masks F800/07E0/001F) or 5-5-5 (7C00/03E0/001F), one uint16_t per pixel;
//   24 bits: 0xRRGGBB stored in three bytes, low byte first;
//   32 bits: 0x00RRGGBB in one uint32_t.
//
// Threads: a display is opened on the window thread (its presenter is that window). Surfaces may
// be made and used on any one thread at a time (the game draws on its main thread); Flip and
// Present run on the drawing thread, copy the rows of the finished frame that changed into a
// mailbox and wake the window thread, which uploads those rows and shows the frame inside
// PeekMessage. They never wait for the window thread, and a frame that is the same as the one on
// screen wakes nobody.
//
// Results are the codes of MediaResult.h (RESULT_OK or a DDERR_* value). Each operation that
// the modules above test for failure has a fail point (plat::SetFailPoint / CORV_FAILPOINTS):
//   ddraw.load, ddraw.probe (DisplayAvailable), ddraw.create, ddraw.coop, ddraw.primary,
//   ddraw.surface, ddraw.lock, ddraw.blt, ddraw.fill, ddraw.colorkey, ddraw.restore, ddraw.flip.
// Display modes of certain depths are refused with CORV_PLATFORM_REFUSE_DEPTHS=32,24[,16] or
// SetRefusedDepths; CORV_SURFACE_PITCH_PAD=<bytes> adds padding to every row of new surfaces so
// that code which assumes pitch = width × bytes per pixel shows itself.
#pragma once

#include "Platform/Media/MediaResult.h"

#include <cstdint>
#include <vector>

namespace plat {

struct Window;
struct Display;
struct Surface;

struct PixelFormat {
    int bits = 0; // 16, 24 or 32
    int bytesPerPixel = 0;
    uint32_t rMask = 0, gMask = 0, bMask = 0;
};
// The format of a 16 (565 or 555), 24 or 32-bit display.
PixelFormat MakePixelFormat(int bits, bool rgb555 = false);
// Converts a pixel value to 8-bit red, green and blue by the bitmap rule of the surfaces: each
// channel is shifted down to bit 0 and then up by 8 minus its bit count, and cut to 8 bits
// (5-6-5 white gives 248, 252, 248).
void PixelToRgb(const PixelFormat& f, uint32_t pixel, uint8_t* r, uint8_t* g, uint8_t* b);

struct Rect {
    int x, y, w, h;
};

// Surface capabilities: recorded as given, no effect on behaviour.
constexpr uint32_t CAPS_VIDEOMEMORY = 0x02;
constexpr uint32_t CAPS_3DDEVICE = 0x20;
constexpr uint32_t CAPS_TEXTURE = 0x40;
constexpr uint32_t CAPS_MIPMAP = 0x80;
constexpr uint32_t CAPS_PRIMARY = 0x100;
constexpr uint32_t CAPS_FLIP = 0x200;
constexpr uint32_t CAPS_BACKBUFFER = 0x400;

struct SurfaceDesc {
    int width = 0, height = 0;
    int pitch = 0; // bytes from one row to the next
    uint32_t caps = 0;
    PixelFormat format;
};

// ---- the display ---------------------------------------------------------------------------------
// Whether a display can be made: starts the video service if needed (window thread). Fail points
// "ddraw.load" and "ddraw.probe"; an unknown SDL_VIDEODRIVER fails too.
bool DisplayAvailable();
// The one display driver there is: its description and name (the video driver in use, or the
// one SDL would choose).
void DisplayDriver(const char** description, const char** name);
// Opens a display that presents on window (null: a display without presenter, for tools and tests;
// its flips only pace). Its pixel format starts as the settings' 16-bit layout and its size as the
// settings' frame size. Fail point "ddraw.create" → DDERR_GENERIC.
Result DisplayOpen(Window* window, Display** out);
// Exclusive full screen or normal cooperation; recorded. Fail point "ddraw.coop" → DDERR_GENERIC.
Result DisplaySetCooperative(Display* d, bool exclusiveFullScreen);
// Sets the frame size and depth (16, 24 or 32; 16 takes 5-5-5 when the settings say so). The real
// screen mode never changes: the window scales the frame. Refused depths → DDERR_INVALIDMODE.
Result DisplaySetMode(Display* d, int width, int height, int bits);
Result DisplayRestoreMode(Display* d);
// Test hook: the depths that DisplaySetMode refuses (a list of 16/24/32, count entries).
void SetRefusedDepths(const int* depths, int count);
// Test hook: padding bytes added to the rows of surfaces made from now on (0 … 4096, rounded up
// to a multiple of 4; rows always start on 4-byte boundaries).
void SetSurfacePitchPad(int bytes);
// Test hook: the instruction set of the keyed copy: 0 plain, 1 SSE2, 2 AVX2 (as far as the
// processor has it; the best one by default). Returns the level in force.
int TestSetVectorLevel(int level);
PixelFormat DisplayFormat(Display* d);
void DisplaySize(Display* d, int* w, int* h);
// Releases the caller's hold on the display and returns how many surfaces made on it are still
// alive. Those stay usable (they can be locked, saved and released later); the display's memory
// goes with the last of them.
int DisplayRelease(Display* d);

// The visible surface: with flipChain a front buffer with one attached back buffer (take it with
// SurfaceGetAttached; it belongs to the chain and goes with the front), else a single surface.
// Both have the display's size. Only one primary at a time: DDERR_PRIMARYSURFACEALREADYEXISTS.
// Fail point "ddraw.primary" → DDERR_OUTOFMEMORY.
Result DisplayCreatePrimary(Display* d, bool flipChain, uint32_t caps, Surface** front);
// The chain's back buffer; DDERR_NOTFOUND for surfaces without one. Adds no reference.
Result SurfaceGetAttached(Surface* front, Surface** back);

// Flip (drawing thread): swaps the chain's front and back buffers, hands the new front over to the
// window thread and paces to the frame interval (MediaSettings::frameMs; no pacing while the
// manual clock of the base layer runs). On a surface without chain: DDERR_NOTFLIPPABLE.
// DDERR_SURFACEBUSY while either buffer is locked; fail point "ddraw.flip".
// changed (optional): the only areas in which the frame can differ from the one handed over
// before (the rest is not compared); the caller answers for it.
Result Flip(Surface* front, bool wait, const std::vector<Rect>* changed = nullptr);
// Hands the display's primary surface over as it is (no swap): for a primary without chain,
// which is shown as drawn. pace: wait for the frame interval as Flip does; changed as for Flip.
Result Present(Display* d, bool pace, const std::vector<Rect>* changed = nullptr);
// Frames handed over so far (Flip and Present) and frames put on screen. A frame the same as the
// one on screen counts as put on screen at once, on the drawing thread: the window thread is not
// woken, nothing is uploaded or drawn again (FramesDrawn counts the frames it did draw).
uint64_t FramesHandedOver(Display* d);
uint64_t FramesPresented(Display* d);
uint64_t FramesDrawn(Display* d);
// The number (counted as FramesHandedOver counts) of the frame on screen; 0 before the first.
// Frames handed over faster than the window thread shows them are skipped, so this can pass
// numbers that FramesPresented never counted.
uint64_t ShownFrameNumber(Display* d);

// ---- surfaces -------------------------------------------------------------------------------------
// A w × h surface in the display's format, cleared to 0, with one reference. Fail point
// "ddraw.surface" → DDERR_OUTOFMEMORY; sizes below 1 or above 16384 → DDERR_INVALIDPARAMS.
Result SurfaceCreate(Display* d, int w, int h, uint32_t caps, Surface** out);
uint32_t SurfaceAddRef(Surface* s);
// Drops one reference; returns the references left (0: the surface is gone; a chain's back buffer
// goes with its front). Null gives 0.
uint32_t SurfaceRelease(Surface* s);
Result SurfaceGetDesc(Surface* s, SurfaceDesc* out);
// Locks the pixels for direct access. DDERR_SURFACEBUSY when locked already, DDERR_SURFACELOST
// when its memory was lost; fail point "ddraw.lock".
Result SurfaceLock(Surface* s, void** pixels, int* pitch);
Result SurfaceUnlock(Surface* s); // DDERR_NOTLOCKED when not locked
bool SurfaceLocked(Surface* s);
// Copies srcRect of src (null: all of it) to (x, y) of dst. keyed: pixels of src within its colour
// key range are skipped. Both rectangles must lie inside their surfaces (DDERR_INVALIDRECT; the
// callers clip); DDERR_SURFACEBUSY when either is locked; DDERR_SURFACELOST when either is lost;
// fail point "ddraw.blt". src and dst may be the same surface (the areas may overlap).
Result BltFast(Surface* dst, int x, int y, Surface* src, const Rect* srcRect, bool keyed);
// Fills rect (null: all) with a pixel value. The surface must not be locked (DDERR_SURFACEBUSY);
// the rectangle must lie inside (DDERR_INVALIDRECT); fail point "ddraw.fill".
Result ColorFill(Surface* s, const Rect* rect, uint32_t pixel);
// Source colour key: pixels whose value is within low … high are transparent for keyed copies.
// Surfaces start with the key 0 … 0 (black). Fail point "ddraw.colorkey".
Result SetColorKey(Surface* s, uint32_t low, uint32_t high);
// Lost memory: RESULT_OK or DDERR_SURFACELOST. Restore makes a lost surface usable again (its
// pixels are 0 and must be drawn anew); fail point "ddraw.restore" → DDERR_GENERIC.
Result SurfaceIsLost(Surface* s);
Result SurfaceRestore(Surface* s);
// Test hook: marks every surface of the display lost and clears its pixels, as a display mode
// switch by another program would.
void TestLoseSurfaces(Display* d);

// ---- recorded drawing ------------------------------------------------------------------------------
// A surface on which the same picture is composed frame after frame (the game's frame) can record
// the copies and fills made onto it between SurfaceBeginRecord and SurfaceEndRecord instead of
// doing them at once. The end compares them with those of the recording before: an operation
// without an equal one in the other frame (the same source with the same pixels, the same area,
// the same colour) marks its area as changed, and the operations are carried out inside the
// changed areas only. The pixels are the same as if everything had been drawn: outside those
// areas the frame before drew the same there.
// Whatever has to see the pixels meanwhile ends the recording early, and everything recorded is
// carried out then, the rest at once (the frame counts as changed everywhere): a lock of the
// surface, a copy from it, text onto it, a write to a surface it copied from (its pixels or its
// colour key) or the end of such a surface. Writes to the surface between two recordings make the
// next one change everywhere, too. One recording at a time (DDERR_SURFACEBUSY for a second); not
// for the screens (a flip chain: DDERR_INVALIDPARAMS).
struct RecordStats {
    int ops = 0;        // operations recorded
    int changedOps = 0; // without their equal in the other frame (in both frames)
    int rects = 0;      // changed areas
    long area = 0;      // pixels drawn
    bool whole = false; // the whole surface drawn
};
Result SurfaceBeginRecord(Surface* s);
// A number that changes whenever the pixels of s may have changed (a write, a lock, a flip, a
// restore): equal numbers mean the same pixels. 0 for null.
uint64_t SurfaceGeneration(Surface* s);
// changed receives the changed areas (not overlapping; the whole surface as one rectangle when it
// all counts as changed). DDERR_INVALIDPARAMS when no recording runs.
Result SurfaceEndRecord(Surface* s, std::vector<Rect>* changed, RecordStats* stats = nullptr);

// Draws text with the layer's built-in 8 × 8 character cell font (printable ASCII; other bytes
// show as a box) into the surface, which must not be locked. Colours are 0x00BBGGRR values; with
// transparent the background is left as it is. Clipped to the surface.
Result TextOut(Surface* s, int x, int y, const char* text, uint32_t textBgr, uint32_t backBgr,
               bool transparent);

// ---- frame dump -------------------------------------------------------------------------------------
// Writes the frame most recently put on screen for display d as a 24-bit bitmap, its pixels
// converted by PixelToRgb. False when nothing was shown yet or the file cannot be written.
// CORV_DUMP_FRAMES="N:path,M:path" writes the N-th presented frame (counting from 1) to path.
bool DumpPresentedFrame(Display* d, const char* path);
// Any thread: a copy of the frame most recently put on screen as 8-bit red, green, blue triples,
// row by row without padding (PixelToRgb). False when nothing was shown yet.
bool CopyPresentedFrame(Display* d, std::vector<uint8_t>* rgb, int* w, int* h);
// Writes any pixel buffer of the given format as such a bitmap (tools, tests).
bool WriteBitmap24(const char* path, const void* pixels, int pitch, int w, int h, const PixelFormat& f);

} // namespace plat
