// Two threads log into one log object while both also open, write and close files of their own
// and fail through the error texts. Every line must arrive whole.
#include "base/BaseTestUtil.h"

#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/LogSys.h"

#include <atomic>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using basetest::BaseTest;
using basetest::ReadAll;

namespace {

constexpr int kLines = 300;

std::mutex gErrorsLock;
int gErrors = 0;
void CountError(const char*) {
    std::lock_guard<std::mutex> lk(gErrorsLock);
    ++gErrors;
}

std::atomic<int> gCallbacks{0};
void CountCallback(const char*) {
    gCallbacks.fetch_add(1, std::memory_order_relaxed);
}

void Writer(LOG* log, int id) {
    const std::string own = "own" + std::to_string(id) + ".bin";
    for (int i = 0; i < kLines; ++i) {
        if (i % 2 == 0)
            LogPrintf(log, LOG_INFO, "T%d line %d %s", id, i, "payload-payload-payload");
        else
            LogInfo("T%d line %d %s", id, i, "payload-payload-payload"); // the default log
        if (i % 25 == 0) {
            const int16_t h = OpenFile(own.c_str(), BL_OPEN_APPEND);
            WriteFile(h, "x", 1);
            CloseFile(h);
            // fails: a slot no file is open in (closing h again could close the file the other
            // thread's log has just opened in the slot h freed)
            CloseFile(BL_MAX_FILES - 1);
        }
    }
}

class ConcurrentLogTest : public BaseTest {};

void RunTwoWriters(const char* name, uint32_t config) {
    LOG* log = LogCreate(config, LOGOUT_FILE | LOGOUT_CALLBACK, name);
    ASSERT_NE(log, nullptr);
    LogSetCallback(log, CountCallback);
    LogSetDefault(log);
    gCallbacks = 0;
    {
        std::lock_guard<std::mutex> lk(gErrorsLock);
        gErrors = 0;
    }
    std::thread a(Writer, log, 1);
    std::thread b(Writer, log, 2);
    a.join();
    b.join();
    EXPECT_EQ(LogDestroy(log), 0);

    std::istringstream in(ReadAll(name));
    std::string line;
    std::set<std::string> seen;
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        seen.insert(line);
    }
    EXPECT_EQ(seen.size(), 2u * kLines);
    for (int id = 1; id <= 2; ++id) {
        for (int i = 0; i < kLines; ++i) {
            const std::string expected =
                "INFO: T" + std::to_string(id) + " line " + std::to_string(i) + " payload-payload-payload";
            EXPECT_EQ(seen.count(expected), 1u) << expected;
        }
    }
    EXPECT_EQ(gCallbacks.load(), 2 * kLines);
    std::lock_guard<std::mutex> lk(gErrorsLock);
    EXPECT_EQ(gErrors, 2 * (kLines / 25));
}

TEST_F(ConcurrentLogTest, TwoThreadsShareALogHeldOpen) {
    SetMessageCallback(CountError);
    RunTwoWriters("held.txt", 0);
}

TEST_F(ConcurrentLogTest, TwoThreadsShareALogReopenedPerLine) {
    SetMessageCallback(CountError);
    RunTwoWriters("reopen.txt", LOGCFG_TRUNCATE | LOGCFG_REOPEN);
}

} // namespace
