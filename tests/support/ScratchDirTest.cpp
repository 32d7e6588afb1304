/*
 * Captures log output and moves files as raw bytes for tests, and brackets each test with
 * process-wide set-up and clean-up. Log text flows from the library through a callback into one
 * shared list, which the search helper scans. The working directory, default log and file table
 * are global state, so tear-down has to undo what set-up changed.
 */
#include "support/ScratchDirTest.h"

#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace corvtest {

namespace {
LOG* gLog = nullptr;
void Collect(const char* text) {
    LogLines().push_back(text);
}
void IgnoreMessage(const char*) {}
} // namespace

std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}

// Matches substrings, so "ID : 1" is also found in a line holding "ID : 12".
bool Logged(const std::string& text) {
    for (const std::string& l : LogLines())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(name, std::string(bytes.begin(), bytes.end()));
}

// A file that cannot be opened yields an empty string, just as an empty file does.
std::string ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void ScratchDirTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir_);
    // The base library's own messages (a missing file and the like) stay off the console.
    SetOutputs(BLERR_OUT_CALLBACK);
    SetMessageCallback(IgnoreMessage);
    // A file table set up around the whole program (corv_test BASELIB) is started afresh here and
    // given back to the program's other tests afterwards.
    programBaseLib_ = InitBL() != 0;
    // A nonzero first InitBL is taken to mean that a table already exists.
    if (programBaseLib_) {
        FreeBL();
        InitBL();
    }
    LogAllOn();
    gLog = LogCreate(0, LOGOUT_CALLBACK, nullptr);
    ASSERT_NE(gLog, nullptr);
    LogEnableLevels(gLog, 0xFFFFFFFFu);
    LogEnableCategories(gLog, 0xFFFFFFFFu);
    LogSetCallback(gLog, Collect);
    LogSetDefault(gLog);
    LogLines().clear();
    plat::ClearFailPoints();
}

void ScratchDirTest::TearDown() {
    plat::ClearFailPoints();
    // The default is cleared first so that it never refers to a destroyed log.
    LogClearDefault();
    LogDestroy(gLog);
    gLog = nullptr;
    FreeBL();
    BlErrorResetForTest();
    if (programBaseLib_) InitBL();
    // Leave the scratch directory before deleting it.
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

} // namespace corvtest
