// Shared helpers of the resource-format tests: a scratch directory per test, the base file table,
// and the log lines captured through a callback log.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fmttest {

std::vector<std::string>& LogLines();
// True when some captured line contains text.
bool Logged(const std::string& text);

void WriteBytes(const std::string& name, const std::string& bytes);
void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
std::string ReadBytes(const std::string& name);

// Every test runs in a fresh scratch directory (the current directory) with the file table
// initialised and the log captured; everything is put back afterwards.
class FormatsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
    std::string previous_;
};

} // namespace fmttest
