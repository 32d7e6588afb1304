// OSGFX: an off-screen surface object in the display's pixel format — one platform surface with its
// position, size, graphic-object offset and anchor, and clip rectangle — with the operations that
// make it, copy it onto other surfaces (clipped, black transparent) and draw into its pixels.
//
// The pixel operations depend on the display's pixel format and live in OSGFX16 (5-6-5 or 5-5-5),
// OSGFX24 (three bytes, low byte first) and OSGFX32. The base class serves a display without pixel
// operations: its format operations do nothing (DrawGROB fails with -1, GetPixel gives 0).
// GFXSYS::CreateOSGFX makes the class that matches the display.
//
// Pixel values are the display's; make them with gfxsys->ColorRGB. Black (0) is transparent for
// keyed copies: every surface made here gets the colour key 0.
//
// Locking: SetPixel, GetPixel, Line, HLine, VLine, Rectangle, FillRect and Clear work on the
// locked pixels (Lock/Unlock); without the lock they do nothing. ReplaceColor, DrawGROB, the
// effect copies and SaveBMP lock by themselves. DirectFill, the copies and TextOut need the
// surface unlocked (a locked surface refuses them: -1 and a logged "Surface busy.").
//
// Results are 0 for success and -1 for failure unless stated. Platform failures are logged through
// GFXSYS::DirectXError with the operation named in the info text.
#pragma once

#include "Common/Shapes.h"
#include "Platform/Media/PlatDisplay.h"

#include <cstdint>

class GFXSYS;

// Object flags
constexpr uint32_t OSGFX_OWNS_SURFACE = 0x08; // Release gives the platform surface back
constexpr uint32_t OSGFX_FLAGS_RESET = 0x1B;
constexpr uint32_t OSGFX_FLAGS_CREATED = 0x1C;
constexpr uint32_t OSGFX_FLAGS_COPY = 0x18; // ORed into the flags of copies

// Copy flags
constexpr uint32_t OSGFX_KEYED = 0x01;     // black source pixels are not copied
constexpr uint32_t OSGFX_AT_ORIGIN = 0x04; // Copy: to (0, 0) instead of the surface's position
constexpr uint32_t OSGFX_UNCLIPPED = 0x08; // copy without clipping (the area must fit)

// Platform surface kinds (GFXSYS::CreateSurface)
constexpr uint32_t OSGFX_VIDEOMEMORY = 0x02;
constexpr uint32_t OSGFX_3DTARGET = 0x20;
constexpr uint32_t OSGFX_TEXTURE = 0x40;
constexpr uint32_t OSGFX_MIPMAP = 0x80;

// The pixels of a graphic object as its reader hands them over, after checking them against the
// bytes they came in: `rows` points at the first of `height` rows of `stride` bytes; with 1 byte
// per pixel `palette` holds `paletteEntries` entries of red, green, blue. Pixel encodings: 1 palette
// index, 2 a 5-6-5 little-endian value, 4 the bytes ignored, red, green, blue.
struct GROB_PIXELS {
    int16_t x = 0, y = 0; // offset of the picture within its frame
    int16_t width = 0, height = 0;
    int16_t anchorX = 0, anchorY = 0;
    uint32_t flags = OSGFX_FLAGS_CREATED; // the graphic object's flags
    int32_t bytesPerPixel = 0;
    int32_t stride = 0;
    const uint8_t* rows = nullptr;
    const uint8_t* palette = nullptr;
    int32_t paletteEntries = 0;
};

class OSGFX {
public:
    OSGFX();
    virtual ~OSGFX();
    OSGFX(const OSGFX&) = delete;
    OSGFX& operator=(const OSGFX&) = delete;

    // ---- making ------------------------------------------------------------------------------------
    // A new surface of the source's size and position with the source's pixels (unclipped, opaque);
    // offsets and anchor from the source; flags = source flags | 0x18. flags: platform surface kind.
    virtual int16_t CreateCopy(OSGFX* source, uint32_t flags);
    // A surface of the object's size holding its pixels (DrawGROB, opaque); position and offsets =
    // the object's x, y; anchor = the object's anchor; flags = object flags | 0x18.
    virtual int16_t CreateFromGROB(const GROB_PIXELS* grob, uint32_t flags);
    virtual int16_t Create(int16_t x, int16_t y, int16_t width, int16_t height, uint32_t flags);
    // Release, then a surface for the rectangle: offsets 0, anchor (w / 2, h / 2), clip to its
    // whole area, colour key black, flags 0x1C. -1 when the platform surface cannot be made.
    virtual int16_t CreateRect(const SHAPE_RECT* rect, uint32_t flags);
    // Forgets the platform surface without releasing it; geometry, pixels, pitch 0; flags 0x1B.
    virtual void Reset();
    // Gives an owned platform surface back (unlocking it first), then Reset.
    virtual void Release();

    // ---- copying -------------------------------------------------------------------------------------
    // As Copy, onto a platform surface with the clip rectangle clip (null: unclipped).
    virtual int16_t BlitTo(plat::Surface* destination, const SHAPE_RECT* clip, uint32_t flags);
    // The whole surface onto destination at (x, y) (or (0, 0) with OSGFX_AT_ORIGIN), clipped to the
    // destination's clip rectangle unless OSGFX_UNCLIPPED; nothing visible is success.
    virtual int16_t Copy(OSGFX* destination, uint32_t flags);
    // The area (srcX, srcY, width, height) to (dstX, dstY) of surface: width/height 0 mean the
    // source's, negative ones copy nothing. Clipped against clip (null: unclipped) unless
    // OSGFX_UNCLIPPED.
    virtual int16_t CopyPart(int16_t srcX, int16_t srcY, int16_t width, int16_t height,
                             plat::Surface* surface, const SHAPE_RECT* clip, int16_t dstX, int16_t dstY,
                             uint32_t flags);
    virtual int16_t CopyPartTo(int16_t srcX, int16_t srcY, int16_t width, int16_t height, OSGFX* destination,
                               int16_t dstX, int16_t dstY, uint32_t flags);
    // The same with points packed as x | y << 16.
    virtual int16_t CopyPartTo(uint32_t srcPoint, int16_t width, int16_t height, OSGFX* destination,
                               uint32_t dstPoint, uint32_t flags);
    // Releases an owned platform surface and makes a plain one of width × height; colour key
    // black; owns it; size, offsets 0, anchor (w / 2, h / 2); position and clip stay.
    virtual int16_t CreatePlain(int16_t width, int16_t height);
    // Restores lost memory (the pixels must be drawn anew); -1 when that fails.
    virtual int16_t Restore();

    // ---- pixels ----------------------------------------------------------------------------------------
    // Writes the object's pixels into the top-left corner of this surface (as much as both have),
    // converting them to the display format; with OSGFX_KEYED pixels that are black in the source
    // (or that the conversion makes 0, for palettes) keep the destination's pixel. Locks itself.
    virtual int16_t DrawGROB(const GROB_PIXELS* grob, uint32_t flags);
    virtual int16_t Lock();
    virtual void Unlock();
    // checkClip: only inside the clip rectangle. Positions outside the surface are never written.
    virtual void SetPixel(int16_t x, int16_t y, uint32_t colour, bool checkClip);
    virtual uint32_t GetPixel(int16_t x, int16_t y); // 0 outside the surface
    virtual void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t colour);
    // The pixels x … x + length - 1 of row y inside the clip rectangle (and the surface).
    virtual void HLine(int16_t x, int16_t y, int16_t length, uint32_t colour);
    virtual void VLine(int16_t x, int16_t y, int16_t length, uint32_t colour);
    virtual void Rectangle(int16_t x, int16_t y, int16_t width, int16_t height, uint32_t colour);
    virtual void Rectangle(const SHAPE_RECT* rect, uint32_t colour);
    virtual void FillRect(int16_t x, int16_t y, int16_t width, int16_t height, uint32_t colour);
    virtual void FillRect(const SHAPE_RECT* rect, uint32_t colour);
    virtual void Clear(uint32_t colour);
    // Colour fill by the platform (surface unlocked); the rectangle must lie inside the surface.
    virtual int16_t DirectFill(int16_t x, int16_t y, int16_t width, int16_t height, uint32_t colour);
    virtual int16_t DirectFill(const SHAPE_RECT* rect, uint32_t colour);
    virtual int16_t DirectFill(uint32_t colour);
    // Text in the platform's built-in 8 × 8 font. Colours are 0x00BBGGRR values; flags 0x01: the
    // background stays (transparent), else it is filled with backColour.
    virtual int16_t TextOut(int16_t x, int16_t y, const char* text, uint32_t textColour, uint32_t backColour,
                            uint32_t flags);
    // Effect copies (16-bit surfaces only; the others do nothing). Black source pixels are always
    // skipped; the area is clipped to both surfaces.
    // Every non-black pixel becomes colour, at the source's position on destination; with a
    // non-zero backColour every black pixel becomes backColour.
    virtual int16_t CopySilhouette(OSGFX* destination, uint32_t colour, uint32_t backColour);
    // The area (srcX, srcY, width, height) (0: the source's size) to (dstX, dstY): only the red
    // channel, with bit 15 set / every channel doubled up to its maximum / the channels' average.
    virtual int16_t CopyRed(int16_t srcX, int16_t srcY, int16_t width, int16_t height, OSGFX* destination,
                            int16_t dstX, int16_t dstY, uint32_t flags);
    virtual int16_t CopyBright(int16_t srcX, int16_t srcY, int16_t width, int16_t height, OSGFX* destination,
                               int16_t dstX, int16_t dstY, uint32_t flags);
    virtual int16_t CopyGrey(int16_t srcX, int16_t srcY, int16_t width, int16_t height, OSGFX* destination,
                             int16_t dstX, int16_t dstY, uint32_t flags);
    virtual void SetClipRect(int16_t x, int16_t y, int16_t width, int16_t height);
    virtual int32_t MeasurePitch();
    virtual int32_t GetPitch();
    // Locks and returns the first pixel (also kept in `pixels`), or null after logging the failure.
    virtual uint8_t* LockPixels();
    virtual void UnlockPixels();
    virtual int16_t SetColorKey(uint32_t colour);
    // Every pixel equal to from becomes to. checked: through GetPixel/SetPixel inside the clip
    // rectangle (16-bit surfaces log each comparison). Locks itself.
    virtual int16_t ReplaceColor(uint32_t from, uint32_t to, bool checked);

    // Writes the surface as a 24-bit bitmap (pixels converted by the display's bitmap rule).
    // numbered: path is cut at its last '.', and the first of base0000.bmp … base0999.bmp that
    // does not exist is written (false when all exist).
    bool SaveBMP(const char* path, bool numbered);

    // Bytes per pixel of the class (0 for the base class).
    virtual int BytesPerPixel() const { return 0; }

    // ---- members ---------------------------------------------------------------------------------------
    int16_t x, y;
    int16_t width, height;
    plat::Surface* surface;
    uint32_t flags;
    int16_t offsetX, offsetY;
    int16_t anchorX, anchorY;
    uint8_t* pixels; // first pixel while locked
    int32_t pitch;
    int16_t clipX, clipY, clipWidth, clipHeight;

protected:
    // Writes length pixels of one row (already clipped) of the locked surface.
    virtual void PutSpan(int x, int y, int length, uint32_t colour);
    // Locks, returning the pixels and pitch; logs failures with info. Null when it failed.
    uint8_t* LockFor(const char* info, int* pitchOut);
    bool ClipSpan(int* x, int* y, int* len, bool horizontal) const;
    // Clips an effect copy; false when nothing remains.
    bool ClipEffect(int* sx, int* sy, int* w, int* h, OSGFX* dst, int* dx, int* dy) const;

private:
    friend class GFXSYS;
    OSGFX* debugPrev; // GFXSYS debug list
    OSGFX* debugNext;
    GFXSYS* debugOwner; // the graphics system whose list holds this object, or null
};

class OSGFX16 : public OSGFX {
public:
    int16_t DrawGROB(const GROB_PIXELS* grob, uint32_t flags) override;
    void SetPixel(int16_t x, int16_t y, uint32_t colour, bool checkClip) override;
    uint32_t GetPixel(int16_t x, int16_t y) override;
    int16_t CopySilhouette(OSGFX* destination, uint32_t colour, uint32_t backColour) override;
    int16_t CopyRed(int16_t srcX, int16_t srcY, int16_t width, int16_t height, OSGFX* destination,
                    int16_t dstX, int16_t dstY, uint32_t flags) override;
    int16_t CopyBright(int16_t srcX, int16_t srcY, int16_t width, int16_t height, OSGFX* destination,
                       int16_t dstX, int16_t dstY, uint32_t flags) override;
    int16_t CopyGrey(int16_t srcX, int16_t srcY, int16_t width, int16_t height, OSGFX* destination,
                     int16_t dstX, int16_t dstY, uint32_t flags) override;
    int16_t ReplaceColor(uint32_t from, uint32_t to, bool checked) override;
    int BytesPerPixel() const override { return 2; }

protected:
    void PutSpan(int x, int y, int length, uint32_t colour) override;

private:
    enum class Effect { Red, Bright, Grey };
    int16_t EffectCopy(Effect e, int16_t srcX, int16_t srcY, int16_t width, int16_t height,
                       OSGFX* destination, int16_t dstX, int16_t dstY);
};

class OSGFX24 : public OSGFX {
public:
    int16_t DrawGROB(const GROB_PIXELS* grob, uint32_t flags) override;
    void SetPixel(int16_t x, int16_t y, uint32_t colour, bool checkClip) override;
    uint32_t GetPixel(int16_t x, int16_t y) override;
    int16_t ReplaceColor(uint32_t from, uint32_t to, bool checked) override;
    int BytesPerPixel() const override { return 3; }

protected:
    void PutSpan(int x, int y, int length, uint32_t colour) override;
};

class OSGFX32 : public OSGFX {
public:
    int16_t DrawGROB(const GROB_PIXELS* grob, uint32_t flags) override;
    void SetPixel(int16_t x, int16_t y, uint32_t colour, bool checkClip) override;
    uint32_t GetPixel(int16_t x, int16_t y) override;
    int16_t ReplaceColor(uint32_t from, uint32_t to, bool checked) override;
    int BytesPerPixel() const override { return 4; }

protected:
    void PutSpan(int x, int y, int length, uint32_t colour) override;
};
