// Runs the built corvtool (CORVTOOL_PATH, set by the test's CMakeLists) in a scratch directory
// made for each test and removed after it; its stdout and stderr are kept in `out` and `err`.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

class CorvtoolScratch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "corv_tool_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The exit code of `corvtool args` run in the scratch directory (-1 when it did not exit).
    int Run(const std::string& args) {
        const std::string cmd = "cd '" + dir + "' && '" CORVTOOL_PATH "' " + args + " >out.txt 2>err.txt";
        const int status = std::system(cmd.c_str());
        out = Read("out.txt");
        err = Read("err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    std::string dir, out, err;
};
