// The generator's preview pictures as PNG files (8-bit RGB), encoded by lib6's writer and written
// like every other output of the generator (WriteWholeFile: folders made, replaced whole).
#pragma once

#include <cstdint>
#include <string>

namespace datagen {

// rgb: width * height * 3 bytes, rows top down. False after printing the reason to stderr.
bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height);

} // namespace datagen
