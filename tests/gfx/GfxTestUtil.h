// Helpers of the graphics tests: a log capture and a graphics system started without a window.
#pragma once

#include "Base/LogSys.h"
#include "Gfx/GfxSys.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatDisplay.h"
#include "Platform/Media/PlatWindow.h"

#include <string>
#include <vector>

// Collects the default log's lines while it lives.
class GfxLog {
public:
    // Empties the shared lines first, so nothing carries over from an earlier test, and makes the
    // log the default only once its callback is in place.
    GfxLog() {
        Lines().clear();
        log_ = LogCreate(LOGCFG_NOPREFIX, LOGOUT_CALLBACK, nullptr);
        LogSetCallback(log_, [](const char* text) { Lines().emplace_back(text); });
        LogSetDefault(log_);
    }
    ~GfxLog() { LogDestroy(log_); }
    // A copy would destroy the same log twice.
    GfxLog(const GfxLog&) = delete;
    GfxLog& operator=(const GfxLog&) = delete;
    // One list shared by all instances, since the callback captures nothing and needs a static way
    // to reach it.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    // Matches any part of a line, with case significant.
    static bool Has(const std::string& part) {
        for (const std::string& l : Lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Counts lines, not occurrences: a line holding the text twice adds 1.
    static int Count(const std::string& part) {
        int n = 0;
        for (const std::string& l : Lines())
            n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    static void Clear() { Lines().clear(); }

private:
    LOG* log_ = nullptr;
};

// Restores the media settings and test hooks a test changed.
class MediaState {
public:
    // Saves the settings before changing them, so the destructor can put them back.
    MediaState() : saved_(plat::GetMediaSettings()) {
        plat::MediaSettings s = saved_;
        s.frameMs = 0; // no pacing in tests
        s.pixelFormat = 565;
        plat::SetMediaSettings(s);
        plat::ClearFailPoints();
        plat::SetRefusedDepths(nullptr, 0);
    }
    ~MediaState() {
        plat::SetMediaSettings(saved_);
        plat::ClearFailPoints();
        plat::SetRefusedDepths(nullptr, 0);
        plat::SetSurfacePitchPad(0);
    }
    void Use555() {
        // Starts from the current settings, so frameMs stays 0.
        plat::MediaSettings s = plat::GetMediaSettings();
        s.pixelFormat = 555;
        plat::SetMediaSettings(s);
    }

private:
    plat::MediaSettings saved_;
};

// Anything other than 32 or 24 yields the 16-bit type.
inline int TypeOfBits(int bits) {
    return bits == 32 ? GFX_TYPE_32 : bits == 24 ? GFX_TYPE_24 : GFX_TYPE_16;
}
