// Graphic objects in memory (GROB), their conversion into surfaces of the display's format, the
// container of surfaces made from a BCF file (FCFLIB_GFX), and the image object that shows one
// .gro picture.
//
// The system never draws a graphic object directly: it is turned into an OSGFX when it is loaded
// (OSGFX_LoadGRO for a .gro file, OSGFX_CreateFromGROBData for the bytes of a container entry)
// and the surface is drawn from then on. Every object is checked against the bytes it came in
// (Grob/Format/GroFile.h) before a pixel is read; an object that does not fit is refused with a
// logged reason and the surface stays empty.
#pragma once

#include "Gfx/Osgfx.h"
#include "Grob/Format/GroFile.h"
#include "Res/Fcf.h"

#include <cstdint>

// GROB flags after a load and after a reset (the meaning is that of the surface flags).
constexpr uint32_t GROB_FLAGS_LOADED = 0x1C;
constexpr uint32_t GROB_FLAGS_RESET = 0x1B;

class GROB {
public:
    GROB() { Reset(); }
    ~GROB() { Release(); }
    GROB(const GROB&) = delete;
    GROB& operator=(const GROB&) = delete;

    // Release, then reads the whole file and keeps its bytes (owned). 0, or -1 when the file
    // cannot be read (logged by the file loader) or the object does not fit the file (logged).
    int16_t Load(const char* path);
    // Release, then uses size bytes at data without taking them over (they must outlive the use).
    // 0, or -1 when the object does not fit them (logged with name).
    int16_t Wrap(const void* data, uint32_t size, const char* name = nullptr);
    // Releases owned bytes, then Reset.
    void Release();
    // Forgets the bytes; every member 0; flags 0x1B.
    void Reset();

    bool Valid() const { return data != nullptr; }
    const GRO_VIEW& View() const { return view; }
    // The pixels as the surfaces take them (empty when not valid).
    GROB_PIXELS Pixels() const;

    int16_t x, y, width, height;
    bool ownsData;
    uint8_t* data;
    uint32_t flags;
    int16_t anchorX, anchorY;

private:
    int16_t Take(uint8_t* bytes, uint32_t size, bool own, const char* name);
    GRO_VIEW view;
};

// Surface flags for the platform surface kind (OSGFX_TEXTURE, OSGFX_MIPMAP or 0).
// Release, then a surface of the object's size holding its pixels (opaque), at the object's
// position with offsets = its x, y and its anchor; flags 0x1C. size: the bytes available at data
// (the entry's size). -1 when the object does not fit (logged) or the surface cannot be made.
int16_t OSGFX_CreateFromGROBData(OSGFX* surface, const void* data, uint32_t size, uint32_t surfaceFlags,
                                 const char* name = nullptr);
// The same for a .gro file, read through a temporary GROB.
int16_t OSGFX_LoadGRO(OSGFX* surface, const char* path, uint32_t surfaceFlags);
// A new surface object of the display's class holding the object's pixels, or null (logged).
OSGFX* GROB_MakeSurface(const void* data, uint32_t size, uint32_t surfaceFlags, const char* name = nullptr);

// surfaceFlags of FCFLIB_GFX
constexpr uint32_t FCFLIB_GFX_TEXTURE = 0x01; // texture surfaces (OSGFX_TEXTURE)
constexpr uint32_t FCFLIB_GFX_MIPMAP = 0x02;  // mip-mapped texture surfaces (OSGFX_MIPMAP)

// A container library whose item i is the surface made from entry i (a graphic object).
class FCFLIB_GFX : public FCF_LIBRARY {
public:
    explicit FCFLIB_GFX(uint32_t surfaceFlags = 0) : surfaceFlags(surfaceFlags) {}
    ~FCFLIB_GFX() override;

    // A new surface from the entry's graphic object, checked against the entry's size; null when
    // it does not fit or the surface cannot be made.
    void* CreateItem(void* data, int32_t size) override;
    void FreeItem(void* item) override; // destroys the surface
    OSGFX* GetSurface(int32_t index) const { return static_cast<OSGFX*>(GetItem(index)); }

    uint32_t surfaceFlags;
};

// An image object: one surface (owned when it loaded it) drawn onto a target surface at the
// surface's own position.
class GROB_IMAGE {
public:
    GROB_IMAGE() = default;
    ~GROB_IMAGE();
    GROB_IMAGE(const GROB_IMAGE&) = delete;
    GROB_IMAGE& operator=(const GROB_IMAGE&) = delete;

    // A new surface from the .gro file; on success the image owns it (an earlier one is destroyed).
    int16_t Load(const char* path);
    void SetTarget(OSGFX* t) { target = t; }
    void SetPosition(int16_t px, int16_t py);
    // The whole surface onto the target, unclipped and opaque; nothing without surface or target.
    int16_t Draw();
    // The same with black transparent.
    int16_t DrawTransparent();

    OSGFX* surface = nullptr;
    OSGFX* target = nullptr;
    bool ownsSurface = false;
};

// Shows a full .gro picture on both buffers of the display (the start-up logo): draws it into the
// draw surface, flips with wait and draws it again. -1 when the picture cannot be loaded (the
// screen is not touched) or there is no display.
int16_t ShowImage(const char* path);
