// Shared helpers of the graphic object, animation and font tests: a scratch directory per test
// with the base file table, captured log lines, and small pictures made by the writers.
#pragma once

#include "Grob/Format/GroFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace grobtest {

std::vector<std::string>& LogLines();
bool Logged(const std::string& text); // some captured line contains text

void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& name, const std::string& text);

// A width × height picture of 0x00RRGGBB colours given row by row, as a graphic object with
// bytesPerPixel 1 (palette), 2 or 4.
std::vector<uint8_t> MakeObject(int bytesPerPixel, int width, int height, const std::vector<uint32_t>& rgb,
                                int x = 0, int y = 0, int anchorX = 0, int anchorY = 0, int stride = 0);

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
    std::string previous_;
};

} // namespace grobtest
