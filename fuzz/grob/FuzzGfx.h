// Shared set-up of the graphics fuzz targets: the file table, the log and the base library's
// messages off, one display without window for the whole process, and a check that aborts (which
// libFuzzer reports as a crash with its input).
#pragma once

#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/LogSys.h"
#include "Gfx/GfxSys.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzgfx {

inline GFXSYS* StartDisplay(int32_t type) {
    SetOutputs(0);
    LogAllOff();
    InitBL();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    static GFXSYS gfx;
    if (gfx.Startup(nullptr, 64, 64, type, GFX_SCREENS_ONLY, false) != 1) {
        std::fprintf(stderr, "no display\n");
        std::abort();
    }
    return &gfx;
}

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                   \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

} // namespace fuzzgfx
