/*
 * Tests LOG objects, each with its own configuration, outputs and masks, which write a line to a
 * file, the console or a callback. A message first has to pass the global switch and the object's
 * level and category masks; then the prefix is built and each output is served. The default log,
 * the indentation and the on/off switches are shared by all objects, so tests that change a switch
 * set it back. File output goes through BlIO, so open files show in BlOpenFileCount and failures
 * in Messages().
 */
#include "BaseTestUtil.h"

#include "Base/BlIO.h"
#include "Base/LogSys.h"

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using basetest::BaseTest;
using basetest::Exists;
using basetest::Messages;
using basetest::ReadAll;
using basetest::WriteAll;

namespace {

std::vector<std::string> gCalls;
void Remember(const char* text) {
    gCalls.push_back(text);
}

// Keeps the logs made through Make and destroys them after each test, before the base fixture is
// taken down. A test that destroys such a log itself must empty logs_ afterwards, or TearDown
// would destroy it a second time.
class LogSysTest : public BaseTest {
protected:
    void SetUp() override {
        BaseTest::SetUp();
        gCalls.clear();
    }
    void TearDown() override {
        for (LOG* log : logs_)
            LogDestroy(log);
        BaseTest::TearDown();
    }
    LOG* Make(uint32_t config, uint32_t outputs, const char* name) {
        LOG* log = LogCreate(config, outputs, name);
        if (log != nullptr) logs_.push_back(log);
        return log;
    }
    std::vector<LOG*> logs_;
};

TEST_F(LogSysTest, DefaultConfigWritesTagAndCrLf) {
    LOG* log = Make(0, LOGOUT_FILE, "LOG.TXT");
    ASSERT_NE(log, nullptr);
    // A configuration of 0 stands for the defaults, a tag in front and CR LF at the end, and
    // LogConfig returns the flags filled in.
    EXPECT_EQ(LogConfig(log), LOGCFG_CRLF | LOGCFG_TAG);
    EXPECT_EQ(LogText(log, LOG_INFO, "MAIN: Primary init done."), 0);
    // LogText64 writes no level name but keeps the colon, the same form that level 64 gets in the
    // next test.
    EXPECT_EQ(LogText64(log, "plain"), 0);
    EXPECT_EQ(ReadAll("LOG.TXT"), "INFO: MAIN: Primary init done.\r\n: plain\r\n");
    EXPECT_EQ(BlOpenFileCount(), 1); // held open between lines
    EXPECT_EQ(LogDestroy(log), 0);
    logs_.clear();
    EXPECT_EQ(BlOpenFileCount(), 0);
}

TEST_F(LogSysTest, LowestLevelBitChoosesTheTag) {
    LOG* log = Make(LOGCFG_CR, LOGOUT_FILE, nullptr); // "LOGFILE.TXT" by default
    ASSERT_NE(log, nullptr);
    // The last three mix bits, and the lowest one decides: 6 is 2 + 4 and gives MESSAGE, 0x30 is
    // 16 + 32 and gives ERROR, 0x180 is 128 + 256 and has no prefix, like 128 alone. Only the line
    // end was configured, yet the tags are written.
    const uint32_t levels[] = {1, 2, 4, 8, 16, 32, 64, 128, 6, 0x30, 0x180};
    for (uint32_t level : levels)
        EXPECT_EQ(LogText(log, level, "x"), 0);
    EXPECT_EQ(ReadAll("LOGFILE.TXT"),
              "**DEBUG: x\rMESSAGE: x\rINFO: x\rWARNING: x\r! ERROR: x\r! FAILURE: x\r"
              ": x\rx\rMESSAGE: x\r! ERROR: x\rx\r");
}

TEST_F(LogSysTest, PrefixVariants) {
    LOG* none = Make(LOGCFG_NOPREFIX, LOGOUT_FILE, "none.txt");
    LOG* now = Make(LOGCFG_TAG_TIME, LOGOUT_FILE, "now.txt");
    LOG* created = Make(LOGCFG_TAG_CREATED | LOGCFG_CR, LOGOUT_FILE, "created.txt");
    ASSERT_TRUE(none && now && created);
    for (LOG* log : {none, now, created}) {
        LogText(log, LOG_WARNING, "one");
        LogText(log, LOG_WARNING, "two");
    }
    EXPECT_EQ(ReadAll("none.txt"), "one\r\ntwo\r\n");
    // The time is taken anew for each line, and the second may change between them, so the digits
    // are matched by pattern only.
    const std::regex nowLine(
        R"(WARNING: \(\d\d:\d\d:\d\d:000\) one\r\nWARNING: \(\d\d:\d\d:\d\d:000\) two\r\n)");
    EXPECT_TRUE(std::regex_match(ReadAll("now.txt"), nowLine)) << ReadAll("now.txt");
    // The creation time is the same on every line.
    const std::string c = ReadAll("created.txt");
    // The back reference \1 demands that the second line repeat the time of the first exactly.
    const std::regex createdLine(R"(WARNING: (\(\d\d:\d\d:\d\d:000\) )one\rWARNING: \1two\r)");
    EXPECT_TRUE(std::regex_match(c, createdLine)) << c;
}

TEST_F(LogSysTest, ConsoleAndCallbackOutputs) {
    LOG* log = Make(0, LOGOUT_CONSOLE | LOGOUT_CALLBACK, nullptr);
    LOG* bare = Make(LOGCFG_NOPREFIX, LOGOUT_CONSOLE, nullptr);
    ASSERT_TRUE(log && bare);
    LogSetCallback(log, Remember);
    testing::internal::CaptureStdout();
    LogText(log, LOG_ERROR, "broken");
    LogText(log, LOG_TRACE, "trace");
    LogText(bare, LOG_ERROR, "bare");
    // The console ends its lines with \n whatever the configuration says, and trace lines have no
    // tag. The callback receives the bare text without tag or line end.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "! ERROR: broken\ntrace\nbare\n");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"broken", "trace"}));
    EXPECT_FALSE(Exists("LOGFILE.TXT"));
}

TEST_F(LogSysTest, LevelAndCategoryMasksFilter) {
    LOG* log = Make(0, LOGOUT_CALLBACK, nullptr);
    ASSERT_NE(log, nullptr);
    LogSetCallback(log, Remember);
    LogSetLevelMask(log, LOG_ERROR);
    // A filtered message returns 0 like a written one, so the result does not tell a caller that
    // it was dropped.
    EXPECT_EQ(LogText(log, LOG_INFO, "dropped"), 0);
    LogEnableLevels(log, LOG_INFO);
    EXPECT_EQ(LogText(log, LOG_INFO, "info"), 0);
    // From here a message needs a category bit in common with the mask. 0x3 shares bit 0x1 and
    // passes, 0x2 does not, and category 0 can share nothing. LogEnableCategories adds to the
    // mask, so 0x2 passes after it.
    LogSetCategoryMask(log, 0x1);
    EXPECT_EQ(LogWrite(log, LOG_INFO, 0x2, "other category"), 0);
    EXPECT_EQ(LogWrite(log, LOG_INFO, 0x3, "shared bit"), 0);
    EXPECT_EQ(LogWrite(log, LOG_INFO, 0, "no category"), 0);
    LogEnableCategories(log, 0x2);
    EXPECT_EQ(LogWrite(log, LOG_INFO, 0x2, "second"), 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"info", "shared bit", "second"}));
}

TEST_F(LogSysTest, DisabledObjectWritesNothing) {
    LOG* log = Make(LOGCFG_DISABLED, LOGOUT_FILE, "off.txt");
    ASSERT_NE(log, nullptr);
    // A disabled object takes the message without an error and writes none of it.
    EXPECT_EQ(LogText(log, LOG_INFO, "x"), 0);
    EXPECT_EQ(ReadAll("off.txt"), "");
}

TEST_F(LogSysTest, LoggingOffSilencesEveryEntryPoint) {
    // Null means the default log; while none is set the call fails with -1.
    EXPECT_EQ(LogText(nullptr, LOG_INFO, "no default"), -1);
    EXPECT_EQ(LogInfo("no default %d", 1), -1);
    LOG* log = Make(0, LOGOUT_FILE, "silent.txt");
    ASSERT_NE(log, nullptr);
    LogSetDefault(log);
    LogAllOff();
    EXPECT_EQ(LogText(log, LOG_INFO, "a"), 0);
    EXPECT_EQ(LogText64(nullptr, "b"), 0);
    EXPECT_EQ(LogPrintf(log, LOG_INFO, "%s", "c"), 0);
    EXPECT_EQ(LogInfo("d"), 0);
    EXPECT_EQ(LogError("e"), 0);
    EXPECT_EQ(LogTrace("f"), 0);
    LogClearDefault();
    // The default log is looked up before the global switch is tested, so without one the result
    // is -1 even while logging is off.
    EXPECT_EQ(LogInfo("g"), -1);
    // The switch belongs to no single object and would otherwise stay off for the tests that
    // follow.
    LogAllOn();
    EXPECT_EQ(ReadAll("silent.txt"), "");
}

TEST_F(LogSysTest, FileOffBeforeCreationDropsTheFileOutput) {
    LogFileOff();
    LOG* log = Make(0, LOGOUT_FILE | LOGOUT_CALLBACK, "nofile.txt");
    ASSERT_NE(log, nullptr);
    // The file output is taken out of the object when it is made, so turning files on again later
    // does not bring it back.
    EXPECT_EQ(LogOutputs(log), LOGOUT_CALLBACK);
    LogFileOn(); // affects only objects made afterwards
    LogSetCallback(log, Remember);
    EXPECT_EQ(LogText(log, LOG_INFO, "still here"), 0);
    EXPECT_FALSE(Exists("nofile.txt"));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"still here"}));
}

TEST_F(LogSysTest, IndentationStaysBelowAHundred) {
    LOG* log = Make(0, LOGOUT_FILE, "ind.txt");
    ASSERT_NE(log, nullptr);
    LogIndent(96);
    // 96 + 4 would make 100, so the step is ignored as a whole and not cut down to fit; the 3 that
    // follows still goes through and gives 99.
    LogIndent(4);
    EXPECT_EQ(LogIndentWidth(), 96);
    LogIndent(3);
    EXPECT_EQ(LogIndentWidth(), 99);
    LogUnindent(95);
    EXPECT_EQ(LogIndentWidth(), 4);
    LogText(log, LOG_INFO, "in");
    LogUnindent(0);
    LogUnindent(-5);
    EXPECT_EQ(LogIndentWidth(), 4);
    // Going below zero stops at zero, whereas steps of zero or less, as in the two calls before,
    // change nothing.
    LogUnindent(10);
    EXPECT_EQ(LogIndentWidth(), 0);
    LogText(log, LOG_INFO, "out");
    // The blanks stand in front of the tag, not between the tag and the text.
    EXPECT_EQ(ReadAll("ind.txt"), "    INFO: in\r\nINFO: out\r\n");
}

TEST_F(LogSysTest, ReopenModeAppendsEachLineAndRecreatesADeletedFile) {
    WriteAll("GAME.TXT", "old run\r\n");
    // The file is emptied once, when the object is made. After that each line opens it, appends
    // and closes it again, which is why a file deleted in between simply comes back with the next
    // line.
    LOG* log = Make(LOGCFG_TRUNCATE | LOGCFG_REOPEN, LOGOUT_FILE, "GAME.TXT");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(ReadAll("GAME.TXT"), ""); // new file each run
    EXPECT_EQ(BlOpenFileCount(), 0);    // not held open
    EXPECT_EQ(LogText(log, LOG_INFO, "first"), 0);
    EXPECT_EQ(ReadAll("GAME.TXT"), "INFO: first\r\n");
    EXPECT_EQ(BlOpenFileCount(), 0);
    std::filesystem::remove("GAME.TXT");
    EXPECT_EQ(LogText(log, LOG_INFO, "second"), 0);
    EXPECT_EQ(ReadAll("GAME.TXT"), "INFO: second\r\n");
}

TEST_F(LogSysTest, FileFailures) {
    // Without LOGCFG_REOPEN the file is opened on creation and kept, so a failed open means no
    // object at all.
    EXPECT_EQ(LogCreate(0, LOGOUT_FILE, "nodir/x.txt"), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "ERROR: BASELIB IO OpenFile : Can not open file. ().");

    std::filesystem::create_directory("d");
    LOG* log = Make(LOGCFG_REOPEN, LOGOUT_FILE | LOGOUT_CALLBACK, "d/x.txt");
    ASSERT_NE(log, nullptr);
    LogSetCallback(log, Remember);
    // Removes the directory behind the object's back, so the open for the next line fails.
    std::filesystem::remove_all("d");
    EXPECT_EQ(LogText(log, LOG_INFO, "lost"), -1); // no line, the other outputs still run
    std::filesystem::create_directory("d");
    // The failure does not stick: once the directory is back the next line is written. The lost
    // line is not made up for, but the callback got both.
    EXPECT_EQ(LogText(log, LOG_INFO, "back"), 0);
    EXPECT_EQ(ReadAll("d/x.txt"), "INFO: back\r\n");
    EXPECT_EQ(gCalls, (std::vector<std::string>{"lost", "back"}));
}

TEST_F(LogSysTest, DefaultLogEntryPoints) {
    LOG* log = Make(0, LOGOUT_FILE, "def.txt");
    ASSERT_NE(log, nullptr);
    LogSetDefault(log);
    EXPECT_EQ(LogGetDefault(), log);
    EXPECT_TRUE(LogConfig(log) & LOGCFG_DEFAULT);
    LogInfo("%s: %d", "MAIN", 5);
    LogError("GFX: %s", "lost");
    LogTrace("%03d", 7);
    // Null picks the default log here too, so these calls and the short forms write to the same
    // file.
    LogText(nullptr, LOG_WARNING, "direct");
    LogPrintf(nullptr, LOG_DEBUG, "%c", 'z');
    // The buffer holds 500 characters with the terminator, so 499 of the 600 remain; the tag and
    // line end are added outside that limit.
    const std::string longText(600, 'L');
    LogInfo("%s", longText.c_str()); // cut by the 500-character buffer
    EXPECT_EQ(ReadAll("def.txt"),
              "INFO: MAIN: 5\r\n! ERROR: GFX: lost\r\n007\r\nWARNING: direct\r\n**DEBUG: z\r\nINFO: " +
                  std::string(499, 'L') + "\r\n");
    // Clearing the default takes the flag off the object but leaves the object alive, so it can be
    // set again.
    LogClearDefault();
    EXPECT_FALSE(LogConfig(log) & LOGCFG_DEFAULT);
    LogSetDefault(log);
    EXPECT_EQ(LogDestroy(log), 0); // destroying the default clears it
    // The log is already destroyed, so TearDown must not see it again.
    logs_.clear();
    EXPECT_EQ(LogGetDefault(), nullptr);
    EXPECT_EQ(LogDestroy(nullptr), -1);
}

} // namespace
