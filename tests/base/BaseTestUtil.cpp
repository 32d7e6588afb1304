/*
 * Gives each base library test a private working directory and a record of the error texts. SetUp
 * enters a new ScratchDir, routes messages through Collect into the list behind Messages, then
 * starts the library and resets logging and injected failures; TearDown shuts the library down
 * before the directory goes. The current directory and the list are process-wide, so such tests
 * cannot run in parallel threads.
 */
#include "BaseTestUtil.h"

#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace basetest {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv_base_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
    // Leave the directory before removing it; the error code overload keeps a failed removal from
    // throwing out of the destructor.
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadAll(const std::string& name) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const std::string& name, const std::string& content) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << content;
}

bool Exists(const std::string& name) {
    return std::filesystem::exists(name);
}

std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
}

namespace {
void Collect(const char* message) {
    Messages().push_back(message);
}
} // namespace

void CaptureMessages() {
    SetOutputs(BLERR_OUT_CALLBACK);
    SetMessageCallback(Collect);
}

void BaseTest::SetUp() {
    dir_ = new ScratchDir;
    BlErrorResetForTest();
    CaptureMessages();
    if (InitBL() != 0) {
        FreeBL();
        InitBL();
    }
    LogClearDefault();
    LogAllOn();
    LogFileOn();
    LogUnindent(LOG_MAX_INDENT);
    plat::ClearFailPoints();
    BlMemSetFailure(0);
    // Cleared last, so a test does not see messages from the set-up itself.
    Messages().clear();
}

void BaseTest::TearDown() {
    plat::ClearFailPoints();
    BlMemSetFailure(0);
    LogClearDefault();
    FreeBL();
    BlErrorResetForTest();
    delete dir_;
    dir_ = nullptr;
}

} // namespace basetest
