/*
 * Encodes the whole picture in memory before the output path is touched, so a failed encoding
 * prints its reason and writes no file.
 */
#include "Png.h"

#include <cstdio>
#include <vector>

#include "Files.h"
#include "Png/PngWriter.h"

namespace datagen {

bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height) {
    std::vector<uint8_t> bytes;
    if (!png::Encode(rgb, width, height, png::Channels::kRgb, &bytes)) {
        std::fprintf(stderr, "datagen: PNG encoding failed for %s\n", path.c_str());
        return false;
    }
    return WriteWholeFile(path, bytes.data(), bytes.size());
}

} // namespace datagen
