// The data set this build generates (build/<kind>/run) before any test runs; every test program
// is told where it is (TestEnv.cpp sets CORV_TEST_DATA). A test that needs one of its files fails
// when the file is missing: it never skips, so a data set the build failed to make cannot hide.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace corvtest {

// The directory that holds data/.
inline std::string DataRoot() {
    const char* root = std::getenv("CORV_TEST_DATA");
    return root != nullptr ? root : "";
}

// Success when the data set holds rel ("data/gfx/back.gro", or a folder).
inline ::testing::AssertionResult DataSetHas(const std::string& rel) {
    const std::string path = DataRoot() + "/" + rel;
    if (std::filesystem::exists(path)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << path << " is missing (the build generates the data set before the tests)";
}

} // namespace corvtest
