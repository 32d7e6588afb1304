// Test clips made by the ffmpeg tool at test time (never committed): a picture split into a red
// left half and a blue right half, with a 440 Hz tone, as an MPEG program stream like the game's
// videos.
#pragma once

#include "Platform/Base/PlatProcess.h"

#include <cstdio>
#include <string>
#include <vector>

namespace clips {

struct Options {
    double seconds = 1.0;
    int width = 320;
    int height = 240;
    int rate = 25;
    bool sound = true;
    bool picture = true;
};

// Writes the clip; false when ffmpeg is missing or failed.
inline bool Make(const std::string& path, const Options& o = Options()) {
    char dur[32];
    snprintf(dur, sizeof dur, "%.3f", o.seconds);
    const std::string size = std::to_string(o.width) + "x" + std::to_string(o.height);
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-v", "error", "-y"};
    if (o.picture) {
        const std::string half = std::to_string(o.width / 2);
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 "color=c=red:s=" + size + ":r=" + std::to_string(o.rate) + ":d=" + dur +
                                     ",drawbox=x=" + half + ":y=0:w=" + half +
                                     ":h=" + std::to_string(o.height) + ":color=blue:t=fill"});
    }
    if (o.sound)
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 std::string("sine=frequency=440:sample_rate=44100:duration=") + dur});
    if (o.picture) args.insert(args.end(), {"-c:v", "mpeg1video", "-b:v", "800k"});
    if (o.sound) args.insert(args.end(), {"-c:a", "mp2", "-b:a", "128k"});
    args.insert(args.end(), {"-f", "mpeg", path});
    plat::Process p;
    return plat::StartProgram(args, nullptr, true, &p) == 0 && p.exitCode == 0;
}

} // namespace clips
