// Frames as the game stores them: graphic objects with 2-byte 5-6-5 pixels, and graphic
// containers (BCF) of such frames.
#pragma once

#include "Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// The graphic object of a frame (already on the 16-bit grid); empty when it cannot be encoded.
std::vector<uint8_t> FrameGro(const Frame& f, int anchorX, int anchorY);
// A container of the frames in order, entry names "<label><index>", anchors at the frames'
// centres; empty when one cannot be encoded.
std::vector<uint8_t> FramesBcf(const std::vector<Frame>& frames, const std::string& label);

} // namespace art
