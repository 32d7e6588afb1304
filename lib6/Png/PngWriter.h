// PNG pictures over libpng: 8-bit RGB or RGBA pixels, rows top down without padding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace png {

enum class Channels { kRgb = 3, kRgba = 4 };

// Default zlib level; frame dumps taken while the game runs use a quicker one.
constexpr int kDefaultCompression = 6;

// The PNG file's bytes into *out. False when the size is not positive or libpng fails.
bool Encode(const uint8_t* pixels, int width, int height, Channels channels, std::vector<uint8_t>* out,
            int compression = kDefaultCompression);

// Encodes and writes the file at path (as given: no path translation, no folders made). False when
// it cannot be encoded or written.
bool WriteFile(const std::string& path, const uint8_t* pixels, int width, int height, Channels channels,
               int compression = kDefaultCompression);

} // namespace png
