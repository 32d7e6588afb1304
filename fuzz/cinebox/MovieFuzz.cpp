// Demux, decode and picture conversion of the movie player over arbitrary bytes.
//
// Seeds: small MPEG program streams (picture and sound, picture only, sound only) are made by
// the ffmpeg tool at start-up into the first corpus directory when it is empty, so no clip is
// kept in the repository.
#include "Platform/Base/PlatProcess.h"
#include "Platform/Video/PlatMovie.h"

#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

bool DirectoryEmpty(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return false;
    bool empty = true;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") {
            empty = false;
            break;
        }
    }
    closedir(d);
    return empty;
}

void MakeSeeds(const std::string& dir) {
    const std::string video = "color=c=red:s=32x24:r=25:d=0.2,drawbox=x=16:y=0:w=16:h=24:color=blue:t=fill";
    const std::string sound = "sine=frequency=440:sample_rate=22050:duration=0.2";
    const std::vector<std::vector<std::string>> seeds = {
        {"-f", "lavfi", "-i", video, "-f", "lavfi", "-i", sound, "-c:v", "mpeg1video", "-c:a", "mp2", "-f",
         "mpeg", dir + "/both.mpg"},
        {"-f", "lavfi", "-i", video, "-c:v", "mpeg1video", "-f", "mpeg", dir + "/picture.mpg"},
        {"-f", "lavfi", "-i", sound, "-c:a", "mp2", "-f", "mpeg", dir + "/sound.mpg"},
        {"-f", "lavfi", "-i", video, "-c:v", "mpeg2video", "-f", "mpeg", dir + "/mpeg2.mpg"},
    };
    for (const auto& s : seeds) {
        std::vector<std::string> args{"ffmpeg", "-nostdin", "-v", "error", "-y"};
        args.insert(args.end(), s.begin(), s.end());
        plat::Process p;
        plat::StartProgram(args, nullptr, true, &p);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        const std::string a = (*argv)[i];
        if (!a.empty() && a[0] != '-') {
            if (DirectoryEmpty(a)) MakeSeeds(a);
            break;
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::Movie* m = nullptr;
    if (plat::MovieOpenBuffer(data, size, nullptr, &m, nullptr) != 0) return 0;
    plat::MovieSetFreeRun(m, true);
    plat::MovieRun(m);
    uint32_t px[16 * 12];
    for (int i = 0; i < 400; ++i) {
        const plat::MovieEvent e = plat::MoviePump(m, 20);
        if (e == plat::MOVIE_FRAME)
            plat::MovieRender(m, px, 16 * 4, 16, 12,
                              (i & 1) != 0 ? plat::MOVIE_PIXEL_XRGB8888 : plat::MOVIE_PIXEL_RGB565);
        if (e == plat::MOVIE_COMPLETE || e == plat::MOVIE_FAILED) break;
    }
    plat::MovieClose(m);
    return 0;
}
