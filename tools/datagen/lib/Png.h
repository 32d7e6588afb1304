// A small PNG encoder (8-bit RGB) for the generator's previews.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Bytes.h"

namespace datagen {

// rgb: width * height * 3 bytes, rows top down.
Bytes EncodePng(const uint8_t* rgb, int width, int height);
bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height);

} // namespace datagen
