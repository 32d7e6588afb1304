// Surface objects: making, clipped copies, pixel drawing, conversions of graphic objects, effect
// copies and bitmap dumps.
#include "Gfx/Osgfx.h"

#include "Base/BlIO.h"
#include "Base/LogSys.h"
#include "Gfx/GfxSys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Channel positions of a pixel format, as the graphics system describes them.
struct Channels {
    // The defaults describe no format: with all shifts, masks and maxima at 0, every channel lands
    // on the same bits, so the values mean something only after ChannelsOf has filled them.
    int rs = 0, gs = 0;         // red and green shift (blue is at 0)
    int rr = 0, gr = 0, br = 0; // reduce: 8 minus the channel's bit count
    uint32_t rMask = 0, gMask = 0, bMask = 0;
    int rMax = 0, gMax = 0, bMax = 0;
};

// Derives the layout from the bit counts of the masks alone. It relies on blue in the lowest bits,
// green directly above it and red on top, without gaps. For 5-6-5 (masks F800, 07E0, 001F) it
// gives gs 5, rs 11, reduces 3, 2, 3 and maxima 31, 63, 31. Without a surface or a description the
// result stays all zero.
Channels ChannelsOf(plat::Surface* s) {
    Channels c;
    plat::SurfaceDesc d;
    if (s == nullptr || plat::SurfaceGetDesc(s, &d) != plat::RESULT_OK) return c;
    int rb = __builtin_popcount(d.format.rMask), gb = __builtin_popcount(d.format.gMask),
        bb = __builtin_popcount(d.format.bMask);
    c.gs = bb;
    c.rs = gb + bb;
    c.rr = 8 - rb;
    c.gr = 8 - gb;
    c.br = 8 - bb;
    c.rMask = d.format.rMask;
    c.gMask = d.format.gMask;
    c.bMask = d.format.bMask;
    c.rMax = static_cast<int>(d.format.rMask >> c.rs);
    c.gMax = static_cast<int>(d.format.gMask >> c.gs);
    c.bMax = static_cast<int>(d.format.bMask);
    return c;
}

// An 8-bit intensity reduced to a channel; a non-zero intensity never becomes 0.
inline uint32_t Reduce(uint32_t v, int by) {
    // A negative `by` belongs to a channel wider than 8 bits and shifts up instead of down. With
    // by = 3, 255 becomes 31 and 5 would become 0, so it is lifted to 1.
    uint32_t c = by >= 0 ? v >> by : v << -by;
    return (c == 0 && v != 0) ? 1u : c;
}

// A 5-bit value of a 5-6-5 source widened to 8 bits.
inline uint32_t Widen(uint32_t v) {
    // The 7 fills the low three bits so that full intensity is reached: 31 gives 255 and 1 gives
    // 15, while 0 stays 0 and black remains black.
    return v * 8 + (v != 0 ? 7 : 0);
}

// The bytes are copied rather than read through a uint16_t pointer, because a row of a graphic
// object need not start on an even address.
inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

plat::Rect ToRect(int x, int y, int w, int h) {
    return plat::Rect{x, y, w, h};
}

// Reads source pixel i of a row as (rgb, isBlackSource); the source encodings of graphic objects.
struct SourcePixel {
    // r, g and b are filled for 1- and 4-byte sources, v565 for 2-byte ones; the converters must
    // look at bytesPerPixel to know which of them counts.
    uint8_t r, g, b;
    uint16_t v565;
    bool zero; // skipped with OSGFX_KEYED
};

// Expects an object that passed GrobUsable, since neither the palette pointer nor the row is
// checked here. `zero` stays false for palette pixels; for those the converters compare the
// finished colour with 0 instead.
inline SourcePixel FetchSource(const GROB_PIXELS* g, const uint8_t* row, int i) {
    SourcePixel s{0, 0, 0, 0, false};
    switch (g->bytesPerPixel) {
    case 1: {
        int idx = row[i];
        if (idx < g->paletteEntries) { // an index without an entry draws black
            const uint8_t* e = g->palette + idx * 3;
            s.r = e[0];
            s.g = e[1];
            s.b = e[2];
        }
        break;
    }
    case 2:
        s.v565 = Load16(row + i * 2);
        s.zero = s.v565 == 0;
        break;
    default: {
        // Byte 0 is no colour channel: it only takes part in the zero test. A pixel 1, 0, 0, 0 is
        // therefore black but is still drawn by a keyed copy, while 0, 0, 0, 0 is skipped.
        const uint8_t* p = row + i * 4;
        s.r = p[1];
        s.g = p[2];
        s.b = p[3];
        s.zero = p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
        break;
    }
    }
    return s;
}

// The gate in front of every walk over an object's pixels. The stride must hold at least one
// packed row, which also rules out negative strides; for example 10 pixels of 2 bytes need a
// stride of 20 or more.
bool GrobUsable(const GROB_PIXELS* g) {
    if (g == nullptr || g->rows == nullptr || g->width <= 0 || g->height <= 0) return false;
    if (g->bytesPerPixel != 1 && g->bytesPerPixel != 2 && g->bytesPerPixel != 4) return false;
    if (g->stride < g->width * g->bytesPerPixel) return false;
    if (g->bytesPerPixel == 1 && (g->palette == nullptr || g->paletteEntries < 0)) return false;
    return true;
}

// Converts one source pixel to a pixel of a true-colour (24/32-bit) surface.
inline uint32_t TrueColour(const GROB_PIXELS* g, const SourcePixel& s, const Channels& c, bool* skip,
                           bool keyed) {
    // The channels are only shifted, not reduced, so the surface must have 8 bits per channel. In
    // the 2-byte case green is taken as its upper 5 bits, so that one Widen serves all three
    // channels: FFFF becomes FFFFFF.
    uint32_t v = 0;
    if (g->bytesPerPixel == 2) {
        uint32_t rv = s.v565 >> 11, gv = (s.v565 >> 6) & 31, bv = s.v565 & 31;
        v = (Widen(rv) << c.rs) + (Widen(gv) << c.gs) + Widen(bv);
        *skip = keyed && s.zero;
    } else {
        v = (static_cast<uint32_t>(s.r) << c.rs) + (static_cast<uint32_t>(s.g) << c.gs) + s.b;
        *skip = keyed && (g->bytesPerPixel == 1 ? v == 0 : s.zero);
    }
    return v;
}

} // namespace

// ---- OSGFX -----------------------------------------------------------------------------------------
OSGFX::OSGFX()
    : x(0), y(0), width(0), height(0), surface(nullptr), flags(0), offsetX(0), offsetY(0), anchorX(0),
      anchorY(0), pixels(nullptr), pitch(0), clipX(0), clipY(0), clipWidth(0), clipHeight(0),
      debugPrev(nullptr), debugNext(nullptr), debugOwner(nullptr) {
    // Reset must run after the initialisers because it sets flags to OSGFX_FLAGS_RESET. It leaves
    // the clip rectangle and the debug links alone, so those get their first values from the list
    // above.
    Reset();
}

OSGFX::~OSGFX() {
    // The object has to leave the debug list while it is still whole; otherwise its neighbours
    // would keep pointers to freed memory.
    if (debugOwner != nullptr) debugOwner->DebugRemove(this);
    // Release is not virtual here: the derived parts are gone already, and it needs none of them.
    OSGFX::Release();
}

// The source may not be this object, because CreateRect releases the old surface first and nothing
// would be left to copy. The copy is made without the colour key, so zero pixels are carried over
// too. The key itself is not taken from the source: CreateRect sets it to 0.
int16_t OSGFX::CreateCopy(OSGFX* source, uint32_t surfaceFlags) {
    if (source == nullptr || source == this || source->surface == nullptr) return -1;
    SHAPE_RECT r{source->x, source->y, source->width, source->height};
    if (CreateRect(&r, surfaceFlags) != 0) return -1;
    plat::Rect all = ToRect(0, 0, width, height);
    plat::Result res = plat::BltFast(surface, 0, 0, source->surface, &all, false);
    if (res != plat::RESULT_OK) {
        if (gfxsys != nullptr) gfxsys->DirectXError(res, "CreateCopy, BltFast");
        Release();
        return -1;
    }
    // CreateRect has just set the offset to 0 and the anchor to the middle, so the source's values
    // can only be put in after it. The same holds for flags.
    offsetX = source->offsetX;
    offsetY = source->offsetY;
    anchorX = source->anchorX;
    anchorY = source->anchorY;
    flags = source->flags | OSGFX_FLAGS_COPY;
    return 0;
}

// The surface is made first and then filled through DrawGROB of the object's own class. A plain
// OSGFX has no conversion and returns -1 there, so the call fails and the new surface is released
// again.
int16_t OSGFX::CreateFromGROB(const GROB_PIXELS* grob, uint32_t surfaceFlags) {
    if (!GrobUsable(grob)) return -1;
    SHAPE_RECT r{grob->x, grob->y, grob->width, grob->height};
    if (CreateRect(&r, surfaceFlags) != 0) return -1;
    if (DrawGROB(grob, 0) != 0) {
        Release();
        return -1;
    }
    // The object's position serves twice: CreateRect has stored it as x and y, and here it also
    // becomes the offset.
    offsetX = grob->x;
    offsetY = grob->y;
    anchorX = grob->anchorX;
    anchorY = grob->anchorY;
    flags = grob->flags | OSGFX_FLAGS_COPY;
    return 0;
}

int16_t OSGFX::Create(int16_t px, int16_t py, int16_t w, int16_t h, uint32_t surfaceFlags) {
    Release();
    SHAPE_RECT r{px, py, w, h};
    return CreateRect(&r, surfaceFlags);
}

// The old surface is given up before the arguments are checked, so after a failed call the object
// is empty and does not keep its former picture.
int16_t OSGFX::CreateRect(const SHAPE_RECT* rect, uint32_t surfaceFlags) {
    Release();
    if (rect == nullptr || rect->width <= 0 || rect->height <= 0 || gfxsys == nullptr) return -1;
    plat::Surface* s = gfxsys->CreateSurface(rect->width, rect->height, surfaceFlags);
    if (s == nullptr) return -1;
    surface = s;
    x = rect->x;
    y = rect->y;
    width = rect->width;
    height = rect->height;
    offsetX = offsetY = 0;
    // The anchor defaults to the middle, rounded down: a width of 33 gives 16.
    anchorX = static_cast<int16_t>(width / 2);
    anchorY = static_cast<int16_t>(height / 2);
    // Without this the clip rectangle would keep its earlier size, or be empty in a new object,
    // and HLine, VLine and clipped copies into this surface would be cut to it.
    SetClipRect(0, 0, width, height);
    // Pixel value 0 becomes the transparent one, which is why the colour conversions lift dark but
    // non-zero channels to at least 1.
    plat::SetColorKey(surface, 0, 0);
    MeasurePitch();
    flags = OSGFX_FLAGS_CREATED;
    return 0;
}

// Forgets the surface without unlocking or freeing it, so Release has to come first whenever one
// is held. The clip rectangle keeps its values.
void OSGFX::Reset() {
    surface = nullptr;
    x = y = width = height = 0;
    offsetX = offsetY = anchorX = anchorY = 0;
    pixels = nullptr;
    pitch = 0;
    flags = OSGFX_FLAGS_RESET;
}

// The order matters: a held lock is ended while the surface still exists, then the surface is
// freed if it is owned, and only then are the pointers cleared. A surface that is not owned is
// merely forgotten. A second call finds null pointers and does nothing more.
void OSGFX::Release() {
    if (surface != nullptr && pixels != nullptr) plat::SurfaceUnlock(surface);
    pixels = nullptr;
    if (surface != nullptr && (flags & OSGFX_OWNS_SURFACE) != 0) {
        plat::SurfaceRelease(surface);
        flags &= ~OSGFX_OWNS_SURFACE;
    }
    OSGFX::Reset();
}

namespace {
// The clipped copy shared by Copy, BlitTo and CopyPart: area src of from to (dx, dy) of to.
int16_t ClippedCopy(plat::Surface* from, SHAPE_RECT src, plat::Surface* to, const SHAPE_RECT* clip, int dx,
                    int dy, uint32_t flags, const char* infoClipped, const char* infoUnclipped) {
    // `clip` is in coordinates of the destination. With a null clip or OSGFX_UNCLIPPED the area
    // goes to BltFast as it is, so the caller must have made sure that it fits.
    bool keyed = (flags & OSGFX_KEYED) != 0;
    plat::Result r;
    const char* info;
    if ((flags & OSGFX_UNCLIPPED) != 0 || clip == nullptr) {
        plat::Rect area = ToRect(src.x, src.y, src.width, src.height);
        r = plat::BltFast(to, dx, dy, from, &area, keyed);
        info = infoUnclipped;
    } else {
        // The wanted target area is cut against the clip rectangle. partA is then used relative to
        // the source area and partB relative to the clip corner. A 100 × 50 picture at x = -10
        // with a clip from 0 copies source columns 10 to 99 to x = 0.
        SHAPE_RECT a{static_cast<int16_t>(dx), static_cast<int16_t>(dy), src.width, src.height};
        SHAPE_RECT partA, partB;
        if (!SHAPES_Clip(&a, clip, &partA, &partB)) return 0; // nothing visible
        plat::Rect area = ToRect(src.x + partA.x, src.y + partA.y, partA.width, partA.height);
        r = plat::BltFast(to, clip->x + partB.x, clip->y + partB.y, from, &area, keyed);
        info = infoClipped;
    }
    if (r != plat::RESULT_OK) {
        if (gfxsys != nullptr) gfxsys->DirectXError(r, info);
        return -1;
    }
    return 0;
}
} // namespace

// The target position is the object's own x and y, or 0, 0 with OSGFX_AT_ORIGIN. A null clip is
// allowed and means an unclipped copy.
int16_t OSGFX::BlitTo(plat::Surface* destination, const SHAPE_RECT* clip, uint32_t copyFlags) {
    int dx = (copyFlags & OSGFX_AT_ORIGIN) ? 0 : x;
    int dy = (copyFlags & OSGFX_AT_ORIGIN) ? 0 : y;
    SHAPE_RECT src{0, 0, width, height};
    return ClippedCopy(surface, src, destination, clip, dx, dy, copyFlags, "Copy, BltFast", "Copy, BltFast");
}

int16_t OSGFX::Copy(OSGFX* destination, uint32_t copyFlags) {
    if (destination == nullptr) return -1;
    // The destination's clip rectangle is what limits the copy; this object's own clip rectangle
    // plays no part when it is the source.
    SHAPE_RECT clip{destination->clipX, destination->clipY, destination->clipWidth, destination->clipHeight};
    return BlitTo(destination->surface, &clip, copyFlags);
}

int16_t OSGFX::CopyPart(int16_t srcX, int16_t srcY, int16_t w, int16_t h, plat::Surface* destination,
                        const SHAPE_RECT* clip, int16_t dstX, int16_t dstY, uint32_t copyFlags) {
    // A size of 0 stands for the object's full width or height, whatever srcX and srcY are. A
    // negative size copies nothing and still counts as success.
    if (w == 0) w = width;
    if (h == 0) h = height;
    if (w < 0 || h < 0) return 0;
    SHAPE_RECT src{srcX, srcY, w, h};
    return ClippedCopy(surface, src, destination, clip, dstX, dstY, copyFlags, "CopyPart, BltFast clipped",
                       "CopyPart, BltFast no clip");
}

int16_t OSGFX::CopyPartTo(int16_t srcX, int16_t srcY, int16_t w, int16_t h, OSGFX* destination, int16_t dstX,
                          int16_t dstY, uint32_t copyFlags) {
    if (destination == nullptr) return -1;
    SHAPE_RECT clip{destination->clipX, destination->clipY, destination->clipWidth, destination->clipHeight};
    return CopyPart(srcX, srcY, w, h, destination->surface, &clip, dstX, dstY, copyFlags);
}

int16_t OSGFX::CopyPartTo(uint32_t srcPoint, int16_t w, int16_t h, OSGFX* destination, uint32_t dstPoint,
                          uint32_t copyFlags) {
    // A packed point holds x in the low and y in the high 16 bits, both signed: FFFF0005 is x = 5,
    // y = -1. The casts to int16_t bring the sign back.
    auto lo = [](uint32_t p) { return static_cast<int16_t>(p & 0xFFFF); };
    auto hi = [](uint32_t p) { return static_cast<int16_t>(p >> 16); };
    return CopyPartTo(lo(srcPoint), hi(srcPoint), w, h, destination, lo(dstPoint), hi(dstPoint), copyFlags);
}

// Unlike CreateRect this keeps the position, the clip rectangle and the other flag bits and
// replaces only the surface with what depends on it. Code that draws with HLine or VLine
// afterwards depends on a clip rectangle set elsewhere.
int16_t OSGFX::CreatePlain(int16_t w, int16_t h) {
    if (surface != nullptr && pixels != nullptr) plat::SurfaceUnlock(surface);
    pixels = nullptr;
    if (surface != nullptr && (flags & OSGFX_OWNS_SURFACE) != 0) plat::SurfaceRelease(surface);
    surface = nullptr;
    flags &= ~OSGFX_OWNS_SURFACE;
    if (w <= 0 || h <= 0 || gfxsys == nullptr) return -1;
    surface = gfxsys->CreateSurface(w, h, 0);
    if (surface == nullptr) return -1;
    plat::SetColorKey(surface, 0, 0);
    MeasurePitch();
    // Ownership is marked only once the surface exists; Release frees a surface only when this bit
    // is set.
    flags |= OSGFX_OWNS_SURFACE;
    width = w;
    height = h;
    offsetX = offsetY = 0;
    anchorX = static_cast<int16_t>(w / 2);
    anchorY = static_cast<int16_t>(h / 2);
    return 0;
}

// Only a surface reported as lost is restored; for any other state the call returns 0 without
// doing anything. The picture is not redrawn here, so that is left to the caller.
int16_t OSGFX::Restore() {
    if (surface == nullptr) return -1;
    if (plat::SurfaceIsLost(surface) == plat::DDERR_SURFACELOST) {
        plat::Result r = plat::SurfaceRestore(surface);
        if (r != plat::RESULT_OK) {
            if (gfxsys != nullptr) gfxsys->DirectXError(r, nullptr);
            return -1;
        }
    }
    return 0;
}

int16_t OSGFX::DrawGROB(const GROB_PIXELS*, uint32_t) {
    // The base class knows no pixel format to convert to, so it reports failure, and
    // CreateFromGROB passes that on.
    return -1;
}

// Gives the locked pixels without storing them in `pixels`. Lock and LockPixels store them and end
// with Unlock; the effect copies keep the pointer to themselves and must call SurfaceUnlock.
// pitchOut is written only on success.
uint8_t* OSGFX::LockFor(const char* info, int* pitchOut) {
    if (surface == nullptr) return nullptr;
    plat::SurfaceDesc d;
    if (plat::SurfaceGetDesc(surface, &d) != plat::RESULT_OK) return nullptr;
    // A class whose BytesPerPixel is 0 accepts a surface of any format.
    if (BytesPerPixel() != 0 && d.format.bytesPerPixel != BytesPerPixel()) {
        // a surface of another display format: its pixels are not ours to walk
        if (gfxsys != nullptr) gfxsys->DirectXError(plat::DDERR_INVALIDPIXELFORMAT, info);
        return nullptr;
    }
    void* p = nullptr;
    int ptch = 0;
    plat::Result r = plat::SurfaceLock(surface, &p, &ptch);
    if (r != plat::RESULT_OK) {
        // A null info keeps a failed lock out of the log, which is how Lock stays quiet.
        if (info != nullptr && gfxsys != nullptr) gfxsys->DirectXError(r, info);
        return nullptr;
    }
    *pitchOut = ptch;
    return static_cast<uint8_t*>(p);
}

// The pixel and line methods need this or LockPixels first, since they do nothing while `pixels`
// is null. After a failure `pixels` and `pitch` keep their earlier values.
int16_t OSGFX::Lock() {
    int ptch = 0;
    uint8_t* p = LockFor(nullptr, &ptch);
    if (p == nullptr) return -1;
    pitch = ptch;
    pixels = p;
    return 0;
}

void OSGFX::Unlock() {
    // A non-null `pixels` is the sign that this object holds a lock, so calling Unlock again, or
    // without a lock, has no effect.
    if (surface != nullptr && pixels != nullptr) plat::SurfaceUnlock(surface);
    pixels = nullptr;
}

// Without a pixel format the base class ignores drawing and reads every pixel as 0; the depth
// classes replace these.
void OSGFX::SetPixel(int16_t, int16_t, uint32_t, bool) {}
uint32_t OSGFX::GetPixel(int16_t, int16_t) {
    return 0;
}
void OSGFX::PutSpan(int, int, int, uint32_t) {}

// Trims a span in place and returns false when nothing of it is left or the surface is not locked.
// PutSpan checks nothing itself and relies on this. A horizontal span at x = -5 with length 20 and
// a clip from 0 to 100 becomes x = 0, length 15.
bool OSGFX::ClipSpan(int* px, int* py, int* len, bool horizontal) const {
    plat::SurfaceDesc d;
    if (pixels == nullptr || *len <= 0 || plat::SurfaceGetDesc(surface, &d) != plat::RESULT_OK) return false;
    // the clip rectangle, and never beyond the surface
    int x0 = std::max<int>(clipX, 0), y0 = std::max<int>(clipY, 0);
    int x1 = std::min<int>(clipX + clipWidth, d.width), y1 = std::min<int>(clipY + clipHeight, d.height);
    if (horizontal) {
        if (*py < y0 || *py >= y1) return false;
        int a = std::max(*px, x0), b = std::min(*px + *len, x1);
        if (a >= b) return false;
        *px = a;
        *len = b - a;
    } else {
        if (*px < x0 || *px >= x1) return false;
        int a = std::max(*py, y0), b = std::min(*py + *len, y1);
        if (a >= b) return false;
        *py = a;
        *len = b - a;
    }
    return true;
}

void OSGFX::Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t colour) {
    // The span has the length x2 - x1, so it leaves out the end point and is dropped entirely when
    // x2 lies left of x1. From 3 to 7 it covers 3 to 6. The walk below must therefore still run,
    // as it sets both ends in either direction.
    if (y1 == y2)
        HLine(x1, y1, static_cast<int16_t>(x2 - x1), colour);
    else if (x1 == x2)
        VLine(x1, y1, static_cast<int16_t>(y2 - y1), colour);
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // The sign of err chooses the axis to move on, and one pass can move on both. From 0,0 to 3,1
    // err starts at 2 and runs through 1 and 0, giving 1,0 and 2,0; then it drops to -1, is raised
    // to 2 and gives 3,1.
    int err = dx - dy;
    int px = x1, py = y1;
    SetPixel(static_cast<int16_t>(px), static_cast<int16_t>(py), colour, true);
    // Each pass moves at least one axis, so dx + dy passes are enough for any line; the limit also
    // ends the loop should the end point not be met exactly.
    for (int steps = 0; (px != x2 || py != y2) && steps <= dx + dy; ++steps) {
        if (err >= 0) {
            err -= dy;
            px += sx;
        }
        if (err < 0) {
            err += dx;
            py += sy;
        }
        SetPixel(static_cast<int16_t>(px), static_cast<int16_t>(py), colour, true);
    }
}

// The coordinates are copied to int variables because ClipSpan changes them in place. A length of
// 0 or less draws nothing.
void OSGFX::HLine(int16_t px, int16_t py, int16_t length, uint32_t colour) {
    int a = px, b = py, n = length;
    if (ClipSpan(&a, &b, &n, true)) PutSpan(a, b, n, colour);
}

void OSGFX::VLine(int16_t px, int16_t py, int16_t length, uint32_t colour) {
    int a = px, b = py, n = length;
    // The column is clipped once as a whole, so the loop can put single pixels without testing
    // each of them.
    if (!ClipSpan(&a, &b, &n, false)) return;
    for (int i = 0; i < n; ++i)
        PutSpan(a, b + i, 1, colour);
}

void OSGFX::Rectangle(int16_t px, int16_t py, int16_t w, int16_t h, uint32_t colour) {
    // The sides start one row lower and are two pixels shorter, so the corners belong to the
    // horizontal lines. With py = 20 and h = 10 the rows are 20 at the top, 21 to 28 at the sides
    // and 29 at the bottom. For h of 2 or less the sides have no length and are dropped.
    HLine(px, py, w, colour);
    VLine(px, static_cast<int16_t>(py + 1), static_cast<int16_t>(h - 2), colour);
    HLine(px, static_cast<int16_t>(py + h - 1), w, colour);
    VLine(static_cast<int16_t>(px + w - 1), static_cast<int16_t>(py + 1), static_cast<int16_t>(h - 2),
          colour);
}

void OSGFX::Rectangle(const SHAPE_RECT* r, uint32_t colour) {
    if (r != nullptr) Rectangle(r->x, r->y, r->width, r->height, colour);
}

void OSGFX::FillRect(int16_t px, int16_t py, int16_t w, int16_t h, uint32_t colour) {
    // Each row is clipped by itself, so a rectangle partly outside the clip area is filled where
    // it is visible. The surface must be locked.
    for (int i = 0; i < h; ++i)
        HLine(px, static_cast<int16_t>(py + i), w, colour);
}

void OSGFX::FillRect(const SHAPE_RECT* r, uint32_t colour) {
    if (r != nullptr) FillRect(r->x, r->y, r->width, r->height, colour);
}

void OSGFX::Clear(uint32_t colour) {
    // This goes through HLine, so it needs a lock and clears no more than the clip rectangle.
    // DirectFill with a colour alone covers the full width and height and needs no `pixels`.
    for (int row = 0; row < height; ++row)
        HLine(0, static_cast<int16_t>(row), width, colour);
}

int16_t OSGFX::DirectFill(int16_t px, int16_t py, int16_t w, int16_t h, uint32_t colour) {
    SHAPE_RECT r{px, py, w, h};
    return DirectFill(&r, colour);
}

// The fill is left to the platform layer. The clip rectangle is not applied, so the caller has to
// pass a rectangle that is already cut.
int16_t OSGFX::DirectFill(const SHAPE_RECT* rect, uint32_t colour) {
    if (rect == nullptr) return -1;
    plat::Rect r = ToRect(rect->x, rect->y, rect->width, rect->height);
    plat::Result res = plat::ColorFill(surface, &r, colour);
    if (res != plat::RESULT_OK) {
        if (gfxsys != nullptr) {
            // The fixed text takes 23 characters, and even four numbers of 11 characters fit with
            // the terminator: 23 + 44 + 1 = 68.
            char info[80];
            std::snprintf(info, sizeof info, "DirectFill: x:%d y:%d w:%d h:%d", rect->x, rect->y, rect->width,
                          rect->height);
            gfxsys->DirectXError(res, info);
        }
        return -1;
    }
    return 0;
}

int16_t OSGFX::DirectFill(uint32_t colour) {
    SHAPE_RECT r{0, 0, width, height};
    return DirectFill(&r, colour);
}

int16_t OSGFX::TextOut(int16_t px, int16_t py, const char* text, uint32_t textColour, uint32_t backColour,
                       uint32_t textFlags) {
    // Only bit 0x01 of textFlags is looked at; the others have no effect.
    plat::Result r = plat::TextOut(surface, px, py, text, textColour, backColour, (textFlags & 0x01) != 0);
    if (r != plat::RESULT_OK) {
        if (gfxsys != nullptr) gfxsys->DirectXError(r, "TextOut");
        return -1;
    }
    return 0;
}

// The effect copies of the base class do nothing yet return 0, so the result does not tell a
// caller whether anything was drawn. OSGFX16 supplies working ones.
int16_t OSGFX::CopySilhouette(OSGFX*, uint32_t, uint32_t) {
    return 0;
}
int16_t OSGFX::CopyRed(int16_t, int16_t, int16_t, int16_t, OSGFX*, int16_t, int16_t, uint32_t) {
    return 0;
}
int16_t OSGFX::CopyBright(int16_t, int16_t, int16_t, int16_t, OSGFX*, int16_t, int16_t, uint32_t) {
    return 0;
}
int16_t OSGFX::CopyGrey(int16_t, int16_t, int16_t, int16_t, OSGFX*, int16_t, int16_t, uint32_t) {
    return 0;
}

// The values are stored unchecked. ClipSpan and the pixel methods also limit drawing to the real
// surface, but the clipped copies take the destination's rectangle as it stands, so it should lie
// within the surface.
void OSGFX::SetClipRect(int16_t px, int16_t py, int16_t w, int16_t h) {
    clipX = px;
    clipY = py;
    clipWidth = w;
    clipHeight = h;
}

// When there is no surface or no description the last known pitch is kept and returned. A later
// Lock replaces it with the pitch the lock reports.
int32_t OSGFX::MeasurePitch() {
    plat::SurfaceDesc d;
    if (surface != nullptr && plat::SurfaceGetDesc(surface, &d) == plat::RESULT_OK) pitch = d.pitch;
    return pitch;
}

int32_t OSGFX::GetPitch() {
    return pitch;
}

uint8_t* OSGFX::LockPixels() {
    int ptch = 0;
    uint8_t* p = LockFor("LockPixels", &ptch);
    if (p == nullptr) {
        // LockFor returns null without a word when there is no surface, so that case is logged
        // here; the other lock failure has been logged there under the same info.
        if (surface == nullptr && gfxsys != nullptr)
            gfxsys->DirectXError(plat::DDERR_INVALIDOBJECT, "LockPixels");
        return nullptr;
    }
    pitch = ptch;
    pixels = p;
    return p;
}

void OSGFX::UnlockPixels() {
    Unlock();
}

int16_t OSGFX::SetColorKey(uint32_t colour) {
    // Both ends of the key are the same, so exactly one pixel value is transparent in keyed
    // copies. The colour must already be a pixel value of the display, as ColorRGB makes it.
    plat::Result r = plat::SetColorKey(surface, colour, colour);
    if (r != plat::RESULT_OK) {
        if (gfxsys != nullptr) gfxsys->DirectXError(r, "SetColorKey");
        return -1;
    }
    return 0;
}

int16_t OSGFX::ReplaceColor(uint32_t, uint32_t, bool) {
    return 0;
}

// Cuts an effect copy to both surfaces, since those copies write into locked memory without
// further tests. What is cut at the left or top of one side moves the start on the other: sx = -4,
// w = 20, dx = 10 becomes sx = 0, w = 16, dx = 14. The limit is the whole destination surface; its
// clip rectangle is not used.
bool OSGFX::ClipEffect(int* sx, int* sy, int* w, int* h, OSGFX* dst, int* dx, int* dy) const {
    plat::SurfaceDesc sd, dd;
    if (surface == nullptr || dst == nullptr || dst->surface == nullptr ||
        plat::SurfaceGetDesc(surface, &sd) != plat::RESULT_OK ||
        plat::SurfaceGetDesc(dst->surface, &dd) != plat::RESULT_OK)
        return false;
    // inside the source
    if (*sx < 0) {
        *w += *sx;
        *dx -= *sx;
        *sx = 0;
    }
    if (*sy < 0) {
        *h += *sy;
        *dy -= *sy;
        *sy = 0;
    }
    *w = std::min(*w, sd.width - *sx);
    *h = std::min(*h, sd.height - *sy);
    // inside the destination
    if (*dx < 0) {
        *w += *dx;
        *sx -= *dx;
        *dx = 0;
    }
    // Moving sy down here cannot push the area out of the source again, because h shrinks by the
    // same amount.
    if (*dy < 0) {
        *h += *dy;
        *sy -= *dy;
        *dy = 0;
    }
    *w = std::min(*w, dd.width - *dx);
    *h = std::min(*h, dd.height - *dy);
    // False also means simply that nothing is visible, and the effect copies turn it into a result
    // of 0.
    return *w > 0 && *h > 0;
}

bool OSGFX::SaveBMP(const char* path, bool numbered) {
    if (surface == nullptr || path == nullptr) return false;
    std::string target = path;
    // The extension is replaced by the first free number from 0000 to 0999: shot.bmp becomes
    // shot0000.bmp, then shot0001.bmp. When all 1000 names are taken nothing is written.
    if (numbered) {
        std::string base = target;
        size_t dot = base.find_last_of('.');
        if (dot != std::string::npos) base.resize(dot);
        target.clear();
        for (int n = 0; n <= 999; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%04d.bmp", n);
            std::string candidate = base + name;
            if (ExistFile(candidate.c_str()) == 0) {
                target = candidate;
                break;
            }
        }
        if (target.empty()) return false;
    }
    plat::SurfaceDesc d;
    if (plat::SurfaceGetDesc(surface, &d) != plat::RESULT_OK) return false;
    // A surface this object holds locked already is read as it is.
    bool lockedHere = pixels == nullptr;
    uint8_t* p = pixels;
    int ptch = pitch;
    if (lockedHere) {
        void* q = nullptr;
        if (plat::SurfaceLock(surface, &q, &ptch) != plat::RESULT_OK) return false;
        p = static_cast<uint8_t*>(q);
    }
    bool ok = plat::WriteBitmap24(target.c_str(), p, ptch, d.width, d.height, d.format);
    // Only a lock taken here is ended here; one the caller holds must survive, since `pixels`
    // still points into it.
    if (lockedHere) plat::SurfaceUnlock(surface);
    return ok;
}

// ---- OSGFX16 ---------------------------------------------------------------------------------------
namespace {

// Asks the platform for the size rather than using width and height, so the test follows the real
// surface. An unlocked object fails it, which turns pixel access into a no-op.
template <typename Self> bool InSurface(Self* s, int px, int py) {
    plat::SurfaceDesc d;
    return s->pixels != nullptr && px >= 0 && py >= 0 &&
           plat::SurfaceGetDesc(s->surface, &d) == plat::RESULT_OK && px < d.width && py < d.height;
}

bool InClip(const OSGFX* s, int px, int py) {
    return px >= s->clipX && py >= s->clipY && px < s->clipX + s->clipWidth && py < s->clipY + s->clipHeight;
}

// Walks the object's pixels into the locked surface; convert(src) gives the pixel and whether to skip.
template <typename Write, typename Convert>
int16_t DrawGrobWith(OSGFX* self, const GROB_PIXELS* g, const char* info, Write write, Convert convert) {
    // The shared body of the DrawGROB methods: `convert` makes the pixel value and `write` stores
    // it in the depth of the class. The surface's pixel size must match the class, or the writes
    // would run past the row. It takes its own lock and leaves `pixels` alone, so the caller need
    // not lock.
    if (!GrobUsable(g)) return -1;
    plat::SurfaceDesc d;
    if (self->surface == nullptr || plat::SurfaceGetDesc(self->surface, &d) != plat::RESULT_OK) return -1;
    if (d.format.bytesPerPixel != self->BytesPerPixel()) return -1;
    void* p = nullptr;
    int ptch = 0;
    plat::Result r = plat::SurfaceLock(self->surface, &p, &ptch);
    if (r != plat::RESULT_OK) {
        if (gfxsys != nullptr) gfxsys->DirectXError(r, info);
        return -1;
    }
    // as much as both have: the surface may be smaller or larger than the object
    int w = std::min<int>(d.width, g->width), h = std::min<int>(d.height, g->height);
    Channels c = ChannelsOf(self->surface);
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = g->rows + static_cast<size_t>(row) * g->stride;
        uint8_t* dst = static_cast<uint8_t*>(p) + static_cast<size_t>(row) * ptch;
        for (int i = 0; i < w; ++i) {
            bool skip = false;
            uint32_t v = convert(FetchSource(g, src, i), c, &skip);
            // A skipped pixel leaves what the surface already showed there.
            if (!skip) write(dst, i, v);
        }
    }
    plat::SurfaceUnlock(self->surface);
    return 0;
}

inline void Write16(uint8_t* row, int i, uint32_t v) {
    uint16_t x = static_cast<uint16_t>(v);
    std::memcpy(row + i * 2, &x, 2);
}
// The lowest byte comes first, so 0xRRGGBB is stored as blue, green, red; Read24 puts the bytes
// together in the same order.
inline void Write24(uint8_t* row, int i, uint32_t v) {
    row[i * 3] = static_cast<uint8_t>(v);
    row[i * 3 + 1] = static_cast<uint8_t>(v >> 8);
    row[i * 3 + 2] = static_cast<uint8_t>(v >> 16);
}
inline void Write32(uint8_t* row, int i, uint32_t v) {
    std::memcpy(row + i * 4, &v, 4);
}
inline uint32_t Read24(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16);
}

// ReplaceColor over the locked rows (unchecked form), for any pixel size.
template <int Bpp> void ReplaceRows(uint8_t* base, int ptch, int w, int h, uint32_t from, uint32_t to) {
    // For 2 and 3 bytes `from` is cut to the pixel size, so stray upper bits do not prevent a
    // match. For 4 bytes the whole value must agree, including the top byte that holds no colour
    // in an 8-8-8 format.
    for (int row = 0; row < h; ++row) {
        uint8_t* p = base + static_cast<size_t>(row) * ptch;
        for (int i = 0; i < w; ++i) {
            uint8_t* q = p + i * Bpp;
            uint32_t v;
            if constexpr (Bpp == 2) {
                v = Load16(q);
                if (v == (from & 0xFFFF)) Write16(p, i, to);
            } else if constexpr (Bpp == 3) {
                v = Read24(q);
                if (v == (from & 0xFFFFFF)) Write24(p, i, to);
            } else {
                std::memcpy(&v, q, 4);
                if (v == from) Write32(p, i, to);
            }
        }
    }
}

template <int Bpp>
int16_t ReplaceColorWith(OSGFX* self, uint32_t from, uint32_t to, bool checked, bool logChecks) {
    // Call it with the surface unlocked: it takes its own lock, which GetPixel and SetPixel need,
    // and the Unlock at the end clears `pixels`.
    if (self->Lock() != 0) return -1;
    plat::SurfaceDesc d;
    plat::SurfaceGetDesc(self->surface, &d);
    if (checked) {
        // The checked form changes only pixels inside the clip rectangle, while the other form
        // covers the whole surface. `from` is compared uncut here, so it must not have bits above
        // the pixel size. With logChecks every compared pixel gets a log line, 480,000 of them for
        // 800 × 600.
        for (int row = 0; row < d.height; ++row) {
            for (int i = 0; i < d.width; ++i) {
                uint32_t v = self->GetPixel(static_cast<int16_t>(i), static_cast<int16_t>(row));
                if (logChecks) LogInfo("compare: %d with %d", static_cast<int>(v), static_cast<int>(from));
                if (v == from) {
                    self->SetPixel(static_cast<int16_t>(i), static_cast<int16_t>(row), to, true);
                    if (logChecks) LogInfo("set: %d", static_cast<int>(to));
                }
            }
        }
    } else {
        ReplaceRows<Bpp>(self->pixels, self->pitch, d.width, d.height, from, to);
    }
    self->Unlock();
    return 0;
}

} // namespace

int16_t OSGFX16::DrawGROB(const GROB_PIXELS* g, uint32_t drawFlags) {
    const bool keyed = (drawFlags & OSGFX_KEYED) != 0;
    return DrawGrobWith(
        this, g, "DrawGROB", Write16, [g, keyed](const SourcePixel& s, const Channels& c, bool* skip) {
            uint32_t v;
            if (g->bytesPerPixel == 2) {
                uint32_t rv = s.v565 >> 11, gv = (s.v565 >> 6) & 31, bv = s.v565 & 31;
                uint32_t r = Reduce(rv * 8, c.rr), b = Reduce(bv * 8, c.br);
                // With 6 bits of green, 31 * 8 >> 2 is only 62; setting the lowest bit makes it
                // 63, so full green stays full.
                uint32_t gr = (gv * 8) >> c.gr;
                if (gr != 0) gr |= 1;
                if (gr == 0 && gv != 0) gr = 1;
                if (rv == 0) r = 0;
                if (bv == 0) b = 0;
                v = (r << c.rs) | (gr << c.gs) | b;
                *skip = keyed && s.zero;
            } else {
                // Reduce keeps each non-zero channel at 1 or more, so a dark colour cannot turn
                // into the transparent 0. Red, green and blue of 3 become 1, 1, 1 in 5-6-5, which
                // is 0821.
                v = (Reduce(s.r, c.rr) << c.rs) | (Reduce(s.g, c.gr) << c.gs) | Reduce(s.b, c.br);
                *skip = keyed && (g->bytesPerPixel == 1 ? v == 0 : s.zero);
            }
            return v;
        });
}

void OSGFX16::SetPixel(int16_t px, int16_t py, uint32_t colour, bool checkClip) {
    // checkClip = false only lifts the limit of the clip rectangle; the surface bounds and the
    // need for a lock remain.
    if (!InSurface(this, px, py) || (checkClip && !InClip(this, px, py))) return;
    Write16(pixels + static_cast<size_t>(py) * pitch, px, colour);
}

uint32_t OSGFX16::GetPixel(int16_t px, int16_t py) {
    // 0 is returned outside the surface and without a lock, so it cannot be told apart from a
    // black pixel. The clip rectangle does not matter for reading.
    if (!InSurface(this, px, py)) return 0;
    return Load16(pixels + static_cast<size_t>(py) * pitch + px * 2);
}

void OSGFX16::PutSpan(int px, int py, int length, uint32_t colour) {
    // Nothing is tested here: the span must have come through ClipSpan.
    uint8_t* row = pixels + static_cast<size_t>(py) * pitch;
    auto* p = reinterpret_cast<uint16_t*>(row) + px; // rows start on 4-byte boundaries
    std::fill(p, p + length, static_cast<uint16_t>(colour));
}

int16_t OSGFX16::ReplaceColor(uint32_t from, uint32_t to, bool checked) {
    return ReplaceColorWith<2>(this, from, to, checked, true);
}

// Draws the shape at this object's own x and y: every non-zero source pixel becomes `colour`. Zero
// pixels are left out unless backColour is non-zero, so a black background cannot be asked for
// with 0. The destination must have 16-bit pixels as well.
int16_t OSGFX16::CopySilhouette(OSGFX* destination, uint32_t colour, uint32_t backColour) {
    int sx = 0, sy = 0, w = width, h = height, dx = x, dy = y;
    if (!ClipEffect(&sx, &sy, &w, &h, destination, &dx, &dy)) return 0;
    int sp = 0, dp = 0;
    uint8_t* src = LockFor("Silhouette", &sp);
    if (src == nullptr) return -1;
    void* q = nullptr;
    plat::Result r = plat::SurfaceLock(destination->surface, &q, &dp);
    if (r != plat::RESULT_OK) {
        // The source is locked already at this point and has to be freed on the way out, or it
        // would stay locked.
        plat::SurfaceUnlock(surface);
        if (gfxsys != nullptr) gfxsys->DirectXError(r, "Silhouette");
        return -1;
    }
    auto* dst = static_cast<uint8_t*>(q);
    for (int row = 0; row < h; ++row) {
        const uint8_t* s = src + static_cast<size_t>(sy + row) * sp + sx * 2;
        uint8_t* d = dst + static_cast<size_t>(dy + row) * dp + dx * 2;
        for (int i = 0; i < w; ++i) {
            if (Load16(s + i * 2) != 0)
                Write16(d, i, colour);
            else if (backColour != 0)
                Write16(d, i, backColour);
        }
    }
    plat::SurfaceUnlock(destination->surface);
    plat::SurfaceUnlock(surface);
    return 0;
}

int16_t OSGFX16::EffectCopy(Effect e, int16_t srcX, int16_t srcY, int16_t w0, int16_t h0, OSGFX* destination,
                            int16_t dstX, int16_t dstY) {
    // As in CopyPart, a size of 0 means the full width or height. An area that is cut away
    // entirely gives 0 before anything is locked.
    int sx = srcX, sy = srcY, w = w0 == 0 ? width : w0, h = h0 == 0 ? height : h0, dx = dstX, dy = dstY;
    if (!ClipEffect(&sx, &sy, &w, &h, destination, &dx, &dy)) return 0;
    int sp = 0, dp = 0;
    uint8_t* src = LockFor("EffectCopy", &sp);
    if (src == nullptr) return -1;
    void* q = nullptr;
    plat::Result r = plat::SurfaceLock(destination->surface, &q, &dp);
    if (r != plat::RESULT_OK) {
        plat::SurfaceUnlock(surface);
        if (gfxsys != nullptr) gfxsys->DirectXError(r, "EffectCopy");
        return -1;
    }
    // The source's channel layout is used for reading and for writing, so both surfaces must have
    // the same 16-bit format.
    Channels c = ChannelsOf(surface);
    auto* dst = static_cast<uint8_t*>(q);
    for (int row = 0; row < h; ++row) {
        const uint8_t* s = src + static_cast<size_t>(sy + row) * sp + sx * 2;
        uint8_t* d = dst + static_cast<size_t>(dy + row) * dp + dx * 2;
        for (int i = 0; i < w; ++i) {
            uint32_t v = Load16(s + i * 2);
            // Zero is the transparent value and leaves the destination as it was.
            if (v == 0) continue;
            uint32_t rc = (v & c.rMask) >> c.rs, gc = (v & c.gMask) >> c.gs, bc = v & c.bMask;
            uint32_t out = 0;
            switch (e) {
            case Effect::Red:
                // In 5-6-5 the bit 8000 is the top bit of red, so red is at least 16 of 31: 1234
                // becomes 9000. In 5-5-5 it lies above all channels, so red is unchanged and the
                // pixel merely stays non-zero.
                out = (v & c.rMask) | 0x8000;
                break;
            case Effect::Bright:
                // Each channel is doubled and capped by itself, because a carry would spill into
                // its neighbour: red 20 would be 40 and is held at 31.
                out = (std::min<uint32_t>(rc * 2, c.rMax) << c.rs) |
                      (std::min<uint32_t>(gc * 2, c.gMax) << c.gs) | std::min<uint32_t>(bc * 2, c.bMax);
                break;
            case Effect::Grey: {
                // The channels are first brought to a common 8-bit scale, as green may have one
                // bit more. Pure red in 5-6-5 is 31 << 3 = 248, the average is 82, and the result
                // has red 10, green 20 and blue 10.
                uint32_t avg = ((rc << c.rr) + (gc << c.gr) + (bc << c.br)) / 3;
                out = ((avg >> c.rr) << c.rs) | ((avg >> c.gr) << c.gs) | (avg >> c.br);
                break;
            }
            }
            Write16(d, i, out);
        }
    }
    plat::SurfaceUnlock(destination->surface);
    plat::SurfaceUnlock(surface);
    return 0;
}

int16_t OSGFX16::CopyRed(int16_t srcX, int16_t srcY, int16_t w, int16_t h, OSGFX* destination, int16_t dstX,
                         int16_t dstY, uint32_t) {
    // The flags argument of the three effect copies is ignored; zero pixels are skipped in any
    // case.
    return EffectCopy(Effect::Red, srcX, srcY, w, h, destination, dstX, dstY);
}

int16_t OSGFX16::CopyBright(int16_t srcX, int16_t srcY, int16_t w, int16_t h, OSGFX* destination,
                            int16_t dstX, int16_t dstY, uint32_t) {
    return EffectCopy(Effect::Bright, srcX, srcY, w, h, destination, dstX, dstY);
}

int16_t OSGFX16::CopyGrey(int16_t srcX, int16_t srcY, int16_t w, int16_t h, OSGFX* destination, int16_t dstX,
                          int16_t dstY, uint32_t) {
    return EffectCopy(Effect::Grey, srcX, srcY, w, h, destination, dstX, dstY);
}

// ---- OSGFX24 ---------------------------------------------------------------------------------------
int16_t OSGFX24::DrawGROB(const GROB_PIXELS* g, uint32_t drawFlags) {
    const bool keyed = (drawFlags & OSGFX_KEYED) != 0;
    return DrawGrobWith(this, g, "DrawGROB", Write24,
                        [g, keyed](const SourcePixel& s, const Channels& c, bool* skip) {
                            return TrueColour(g, s, c, skip, keyed);
                        });
}

void OSGFX24::SetPixel(int16_t px, int16_t py, uint32_t colour, bool checkClip) {
    // The same rules as in 16 bits: the surface must be locked and the point inside it, and the
    // clip rectangle counts only on request.
    if (!InSurface(this, px, py) || (checkClip && !InClip(this, px, py))) return;
    Write24(pixels + static_cast<size_t>(py) * pitch, px, colour);
}

uint32_t OSGFX24::GetPixel(int16_t px, int16_t py) {
    if (!InSurface(this, px, py)) return 0;
    return Read24(pixels + static_cast<size_t>(py) * pitch + px * 3);
}

void OSGFX24::PutSpan(int px, int py, int length, uint32_t colour) {
    // Written byte by byte, because a 3-byte pixel has no matching integer type; the span must be
    // clipped already.
    uint8_t* row = pixels + static_cast<size_t>(py) * pitch;
    for (int i = 0; i < length; ++i)
        Write24(row, px + i, colour);
}

int16_t OSGFX24::ReplaceColor(uint32_t from, uint32_t to, bool checked) {
    // The last argument turns off the log line per pixel that the 16-bit class writes.
    return ReplaceColorWith<3>(this, from, to, checked, false);
}

// ---- OSGFX32 ---------------------------------------------------------------------------------------
int16_t OSGFX32::DrawGROB(const GROB_PIXELS* g, uint32_t drawFlags) {
    const bool keyed = (drawFlags & OSGFX_KEYED) != 0;
    return DrawGrobWith(this, g, "DrawGROB", Write32,
                        [g, keyed](const SourcePixel& s, const Channels& c, bool* skip) {
                            return TrueColour(g, s, c, skip, keyed);
                        });
}

void OSGFX32::SetPixel(int16_t px, int16_t py, uint32_t colour, bool checkClip) {
    if (!InSurface(this, px, py) || (checkClip && !InClip(this, px, py))) return;
    Write32(pixels + static_cast<size_t>(py) * pitch, px, colour);
}

uint32_t OSGFX32::GetPixel(int16_t px, int16_t py) {
    if (!InSurface(this, px, py)) return 0;
    uint32_t v;
    // All four bytes are returned, including the top one, so a comparison with a colour value
    // holds only if that byte agrees as well.
    std::memcpy(&v, pixels + static_cast<size_t>(py) * pitch + px * 4, 4);
    return v;
}

void OSGFX32::PutSpan(int px, int py, int length, uint32_t colour) {
    uint8_t* row = pixels + static_cast<size_t>(py) * pitch;
    // The span must be clipped beforehand, and the row must start on a 4-byte boundary for the
    // fill with whole 32-bit values.
    auto* p = reinterpret_cast<uint32_t*>(row) + px;
    std::fill(p, p + length, colour);
}

int16_t OSGFX32::ReplaceColor(uint32_t from, uint32_t to, bool checked) {
    return ReplaceColorWith<4>(this, from, to, checked, false);
}
