/*
 * Turns graphic objects into surfaces for drawing. Bytes from a file or a caller enter a GROB
 * through Take, which lets GRO_Parse check them, and SurfaceFromGrob then passes the pixels to the
 * surface. FCFLIB_GFX follows this path for container entries and GROB_IMAGE for a single file,
 * which ShowImage uses to fill both display buffers. New surface objects come from gfxsys, so it
 * must exist before those paths can succeed.
 */
#include "Grob/Grob.h"

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Gfx/GfxSys.h"
#include "Res/FileLoad.h"

#include <new>

// ---- GROB -------------------------------------------------------------------------------------

void GROB::Reset() {
    // Frees nothing and reads no member: the constructor calls it while data is still
    // uninitialised.
    x = y = width = height = 0;
    ownsData = false;
    data = nullptr;
    flags = GROB_FLAGS_RESET;
    anchorX = anchorY = 0;
    view = GRO_VIEW{};
}

// Reset nulls data, so a second call, or the destructor afterwards, frees nothing twice.
void GROB::Release() {
    if (ownsData && data) CORV_FREEMEM(data);
    Reset();
}

// Overwrites data without freeing it, so callers run Release first. With own set, the bytes belong
// to this call even when it fails: they are freed and the object stays reset.
int16_t GROB::Take(uint8_t* bytes, uint32_t size, bool own, const char* name) {
    GRO_VIEW v;
    if (GRO_Parse(bytes, size, &v, name) != 0) {
        if (own) CORV_FREEMEM(bytes);
        return -1;
    }
    view = v;
    data = bytes;
    ownsData = own;
    x = v.x;
    y = v.y;
    width = v.width;
    height = v.height;
    anchorX = v.anchorX;
    anchorY = v.anchorY;
    flags = GROB_FLAGS_LOADED;
    return 0;
}

int16_t GROB::Load(const char* path) {
    Release();
    int32_t size = 0;
    auto* bytes = static_cast<uint8_t*>(FILE_Load(path, nullptr, &size));
    if (!bytes) return -1;
    // A negative size becomes 0, which GRO_Parse refuses as shorter than the header; Take then
    // frees the bytes.
    return Take(bytes, static_cast<uint32_t>(size < 0 ? 0 : size), true, path);
}

int16_t GROB::Wrap(const void* bytes, uint32_t size, const char* name) {
    Release();
    // The const is cast away only to fit the data member; with own false, Release leaves these
    // bytes alone.
    return Take(static_cast<uint8_t*>(const_cast<void*>(bytes)), size, false, name);
}

// The rows and palette pointers lead into this object's bytes, so the result must not be used
// after Release or a new Load. An invalid object passes on its flags only.
GROB_PIXELS GROB::Pixels() const {
    GROB_PIXELS p;
    if (!Valid()) {
        p.flags = flags;
        return p;
    }
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.anchorX = anchorX;
    p.anchorY = anchorY;
    p.flags = flags;
    p.bytesPerPixel = view.bytesPerPixel;
    p.stride = view.stride;
    p.rows = view.Row(0);
    if (view.bytesPerPixel == 1) {
        p.palette = view.Palette();
        p.paletteEntries = view.paletteEntries;
    }
    return p;
}

// ---- surfaces from graphic objects ---------------------------------------------------------------

namespace {
// A failed creation returns before position and flags are written.
int16_t SurfaceFromGrob(OSGFX* surface, const GROB& g, uint32_t surfaceFlags) {
    const GROB_PIXELS p = g.Pixels();
    if (surface->CreateFromGROB(&p, surfaceFlags) != 0) return -1;
    surface->x = g.x;
    surface->y = g.y;
    surface->flags = OSGFX_FLAGS_CREATED;
    return 0;
}
} // namespace

int16_t OSGFX_CreateFromGROBData(OSGFX* surface, const void* data, uint32_t size, uint32_t surfaceFlags,
                                 const char* name) {
    if (!surface) return -1;
    surface->Release();
    GROB g;
    if (g.Wrap(data, size, name) != 0) return -1;
    return SurfaceFromGrob(surface, g, surfaceFlags);
}

// The local GROB owns the file bytes until return, so they outlast the surface creation and are
// freed on each path.
int16_t OSGFX_LoadGRO(OSGFX* surface, const char* path, uint32_t surfaceFlags) {
    if (!surface) return -1;
    surface->Release();
    GROB g;
    if (g.Load(path) != 0) return -1;
    return SurfaceFromGrob(surface, g, surfaceFlags);
}

// The caller owns the returned surface; on failure the half-made one is deleted here.
OSGFX* GROB_MakeSurface(const void* data, uint32_t size, uint32_t surfaceFlags, const char* name) {
    if (!gfxsys) {
        LogError("GROB: no graphics system for '%s'.", name ? name : "<memory>");
        return nullptr;
    }
    OSGFX* s = gfxsys->CreateOSGFX();
    if (!s) return nullptr;
    if (OSGFX_CreateFromGROBData(s, data, size, surfaceFlags, name) != 0) {
        delete s;
        return nullptr;
    }
    return s;
}

// ---- FCFLIB_GFX -------------------------------------------------------------------------------

FCFLIB_GFX::~FCFLIB_GFX() {
    Clear();
}

void* FCFLIB_GFX::CreateItem(void* data, int32_t size) {
    // Tested while still signed: -1 cast to uint32_t would be 4294967295 and defeat the size
    // checks in GRO_Parse.
    if (!data || size <= 0) return nullptr;
    uint32_t kind = 0;
    if (surfaceFlags & FCFLIB_GFX_TEXTURE) kind |= OSGFX_TEXTURE;
    if (surfaceFlags & FCFLIB_GFX_MIPMAP) kind |= OSGFX_MIPMAP;
    return GROB_MakeSurface(data, static_cast<uint32_t>(size), kind, "FCFLIB_GFX entry");
}

void FCFLIB_GFX::FreeItem(void* item) {
    delete static_cast<OSGFX*>(item);
}

// ---- image object -----------------------------------------------------------------------------

GROB_IMAGE::~GROB_IMAGE() {
    // A surface that was assigned from outside, with ownsSurface false, is left to its owner.
    if (ownsSurface) delete surface;
}

int16_t GROB_IMAGE::Load(const char* path) {
    if (!gfxsys) return -1;
    OSGFX* s = gfxsys->CreateOSGFX();
    if (!s) return -1;
    if (OSGFX_LoadGRO(s, path, 0) != 0) {
        delete s;
        return -1;
    }
    // Replaced only after the new picture has loaded, so a failed Load keeps the earlier surface.
    if (ownsSurface) delete surface;
    surface = s;
    ownsSurface = true;
    return 0;
}

void GROB_IMAGE::SetPosition(int16_t px, int16_t py) {
    if (!surface) return;
    // The position lives in the surface, so moving a borrowed one moves it for its other users
    // too.
    surface->x = px;
    surface->y = py;
}

int16_t GROB_IMAGE::Draw() {
    if (!surface || !target) return 0;
    return surface->BlitTo(target->surface, nullptr, OSGFX_UNCLIPPED);
}

int16_t GROB_IMAGE::DrawTransparent() {
    if (!surface || !target) return 0;
    return surface->CopyPart(0, 0, 0, 0, target->surface, nullptr, surface->x, surface->y,
                             OSGFX_UNCLIPPED | OSGFX_KEYED);
}

int16_t ShowImage(const char* path) {
    if (!gfxsys || !gfxsys->drawSurface) return -1;
    GROB_IMAGE image;
    if (image.Load(path) != 0) return -1;
    image.SetTarget(gfxsys->drawSurface);
    image.Draw();
    gfxsys->Flip(GFX_FLIP_WAIT);
    // Reads drawSurface again, so the second draw goes to whichever surface is current after the
    // flip.
    image.SetTarget(gfxsys->drawSurface);
    image.Draw();
    return 0;
}
