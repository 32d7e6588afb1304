// Graphic containers (BCF) of frames, each frame a graphic object with 2-byte 5-6-5 pixels
// (EncodeGro, Image.h).
#pragma once

#include "Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// A container of the frames in order, entry names "<label><index>", anchors at the frames'
// centres; empty when one cannot be encoded.
std::vector<uint8_t> FramesBcf(const std::vector<Frame>& frames, const std::string& label);

} // namespace art
