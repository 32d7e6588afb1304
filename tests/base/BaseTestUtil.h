// Shared helpers of the base library tests: a scratch directory per test and message capture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace basetest {

// Creates a fresh directory below the system's temporary directory and makes it the current
// directory for the lifetime of the object; removes it afterwards.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

std::string ReadAll(const std::string& name);
void WriteAll(const std::string& name, const std::string& content);
bool Exists(const std::string& name);

// The messages of the error texts, captured through the message callback (console off).
std::vector<std::string>& Messages();
void CaptureMessages();

// Every test of the base library runs in its own scratch directory with the file table
// initialised and the error texts captured; everything is put back afterwards.
class BaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScratchDir* dir_ = nullptr;
};

} // namespace basetest
