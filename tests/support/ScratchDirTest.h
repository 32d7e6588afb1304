// A test fixture that runs every test in a fresh scratch directory (the current directory) with
// the base library's file table initialised, its messages kept off the console, every log line
// captured and no fail point set; everything is put back and the directory removed afterwards
// (a file table the test program keeps for all its tests too).
// Link tests/support/ScratchDirTest.cpp.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvtest {

std::vector<std::string>& LogLines();
bool Logged(const std::string& text); // some captured line contains text

void WriteBytes(const std::string& name, const std::string& bytes);
void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
std::string ReadBytes(const std::string& name);

class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
    std::string previous_;
    bool programBaseLib_ = false;
};

} // namespace corvtest
