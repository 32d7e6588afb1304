// Writing pictures as PNG files (8-bit RGB), for frame dumps that tests and people look at.
#pragma once

#include <cstdint>

// rgb: w × h red, green, blue triples, row by row without padding. False when the file cannot be
// written or the size is not positive.
bool WritePngRgb(const char* path, const uint8_t* rgb, int w, int h);
