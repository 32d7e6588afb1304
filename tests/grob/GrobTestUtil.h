// Shared helpers of the graphic object, animation and font tests: the scratch-directory fixture
// and small pictures made by the writers.
#pragma once

#include "Grob/Format/GroFile.h"
#include "support/ScratchDirTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace grobtest {

using corvtest::Logged;
using corvtest::LogLines;
using corvtest::WriteBytes;
void WriteText(const std::string& name, const std::string& text);

// A width × height picture of 0x00RRGGBB colours given row by row, as a graphic object with
// bytesPerPixel 1 (palette), 2 or 4.
std::vector<uint8_t> MakeObject(int bytesPerPixel, int width, int height, const std::vector<uint32_t>& rgb,
                                int x = 0, int y = 0, int anchorX = 0, int anchorY = 0, int stride = 0);

using ScratchTest = corvtest::ScratchDirTest;

} // namespace grobtest
