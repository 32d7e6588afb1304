/*
 * Checks how numbered words from a fixed table become one message: level prefix, optional
 * location, the words, a full stop and, for SendDataErrorMsg, formatted data in brackets. Location
 * and data are handed over by separate calls before the send call. Level mask, abort mask and
 * outputs are shared settings that decide whether a message appears, where it goes and whether the
 * abort function runs. Most tests read the finished text from Messages(); the console and log file
 * tests pick their outputs with SetOutputs first.
 */
#include "BaseTestUtil.h"

#include "Base/BlError.h"
#include "Base/BlIO.h"

#include <string>
#include <vector>

using basetest::BaseTest;
using basetest::Exists;
using basetest::Messages;
using basetest::ReadAll;

namespace {

class BlErrorTest : public BaseTest {};

// Log lines end in a bare carriage return with no line feed, so the comparison is byte for byte
// and the banner must keep its \r.
const std::string kBanner = "-------------------\r Start of log file \r-------------------\r";

TEST_F(BlErrorTest, WordTableHoldsTheHundredAndOneWords) {
    EXPECT_STREQ(BlErrorWord(0), "???");
    EXPECT_STREQ(BlErrorWord(27), "can not");
    EXPECT_STREQ(BlErrorWord(46), "initilized");
    EXPECT_STREQ(BlErrorWord(83), "availble");
    EXPECT_STREQ(BlErrorWord(100), "stream");
    EXPECT_STREQ(BlErrorWord(101), "???");
    EXPECT_STREQ(BlErrorWord(-3), "???");
}

TEST_F(BlErrorTest, MessagesAreBuiltFromPrefixLocationWordsAndData) {
    SetLocation("SRC", "MOD", "Fn");
    SetErrorData("%s %d", "abc", 7);
    SendDataErrorMsg(BLERR_WARNING, 3, 30, 42, 15);
    // A location of three nulls is still a location: the next message reads "INFO: : Found." with
    // a lone colon. It serves one message, so the sends after that have no colon of their own.
    SetLocation(nullptr, nullptr, nullptr);
    SendBasicErrorMsg(BLERR_INFO, 1, 24);
    SendDataErrorMsg(BLERR_ERROR, 2, 8, 21);    // empty data: a blank and "()."
    SendBasicErrorMsg(BLERR_ERROR, 2, 200, 13); // unknown numbers read as "???"
    SendErrorNumber(42);
    const std::vector<std::string> expected = {
        "WARNING: SRC MOD Fn : No valid handle. (abc 7).",
        "INFO: : Found.",
        "ERROR: Read failed. ().",
        "ERROR: ??? file.",
        "ERROR: 42.",
    };
    EXPECT_EQ(Messages(), expected);
}

TEST_F(BlErrorTest, LowestLevelBitChoosesThePrefix) {
    // Levels 1 and 31 carry the failure bit, which by default leads to the abort function. With an
    // empty mask the loop can go through them and look at the prefix alone. Mixed levels take the
    // lowest bit: 24 is 16 + 8 and gives WARNING, 6 is 4 + 2 and gives CRITICAL.
    SetAbortMask(0);
    const struct {
        uint32_t level;
        const char* prefix;
    } cases[] = {{1, "! FAILURE:"}, {2, "! CRITICAL:"}, {4, "ERROR:"},    {8, "WARNING:"},
                 {16, "INFO:"},     {6, "! CRITICAL:"}, {24, "WARNING:"}, {31, "! FAILURE:"}};
    for (const auto& c : cases) {
        Messages().clear();
        SendBasicErrorMsg(c.level, 1, 13);
        ASSERT_EQ(Messages().size(), 1u) << c.level;
        EXPECT_EQ(Messages()[0], std::string(c.prefix) + " File.") << c.level;
    }
}

// The first word of a message gets a capital and later words a small first letter, and the change
// stays in the table. Word 35 is "DOS" when it leads, turns into "dOS" behind word 14, and is
// "DOS" again when it leads the third message. Only the first letter changes, which is why
// BlMemTest expects "dOS memory".
TEST_F(BlErrorTest, WordCaseIsChangedInTheTableItself) {
    SendBasicErrorMsg(BLERR_ERROR, 2, 35, 14);
    EXPECT_STREQ(BlErrorWord(35), "DOS");
    EXPECT_STREQ(BlErrorWord(14), "memory");
    SendBasicErrorMsg(BLERR_ERROR, 2, 14, 35);
    EXPECT_STREQ(BlErrorWord(14), "Memory");
    EXPECT_STREQ(BlErrorWord(35), "dOS");
    SendBasicErrorMsg(BLERR_ERROR, 1, 35);
    const std::vector<std::string> expected = {"ERROR: DOS memory.", "ERROR: Memory dOS.", "ERROR: DOS."};
    EXPECT_EQ(Messages(), expected);
}

TEST_F(BlErrorTest, WordCountOutsideOneToEightIsRejected) {
    for (int count : {0, -1, 9}) {
        Messages().clear();
        SetErrorData("unused");
        // A bad count replaces the message: the text names the function, the level is ERROR
        // although WARNING was asked for, and neither words nor data appear. Nine words are passed
        // so that even a count of 9 has an argument for each.
        SendDataErrorMsg(BLERR_WARNING, count, 1, 2, 3, 4, 5, 6, 7, 8, 9);
        SendBasicErrorMsg(BLERR_WARNING, count, 1, 2, 3, 4, 5, 6, 7, 8, 9);
        const std::vector<std::string> expected = {
            "ERROR: BLERROR, SendDataErrorMsg: Wrong argument count.",
            "ERROR: BLERROR, SendBasicErrorMsg: Wrong argument count.",
        };
        EXPECT_EQ(Messages(), expected) << count;
    }
    Messages().clear();
    // Eight is the largest count accepted, and all eight words are printed.
    SendBasicErrorMsg(BLERR_ERROR, 8, 1, 2, 3, 4, 5, 6, 7, 8);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "ERROR: Open close alloc lock fill seek append read.");
}

TEST_F(BlErrorTest, WordsStopBeforeTheMessagePasses254Characters) {
    const std::string module(230, 'M');
    SetLocation(nullptr, module.c_str(), nullptr);
    SetErrorData("d");
    SendDataErrorMsg(BLERR_ERROR, 3, 27, 1, 13);
    // "ERROR:" + " MMM...M :" is 239 characters; " Can not open" brings it to 252 and
    // " file" would pass 254, so it is left out; the full stop and the data still follow.
    ASSERT_EQ(Messages().size(), 1u);
    // The limit binds the words only. With ". (d)." added to the 252 characters, the finished text
    // is 258 long.
    EXPECT_EQ(Messages()[0], "ERROR: " + module + " : Can not open. (d).");
}

TEST_F(BlErrorTest, LevelMaskFiltersMessages) {
    // The mask 0x0F holds the bits 1, 2, 4 and 8, so INFO (16) is dropped without a trace while
    // WARNING (8) passes.
    SetLevelMask(0x0F);
    SendBasicErrorMsg(BLERR_INFO, 1, 24);
    EXPECT_TRUE(Messages().empty());
    SendBasicErrorMsg(BLERR_WARNING, 1, 24);
    EXPECT_EQ(Messages().size(), 1u);
}

// Points at the message list itself, so that abort calls and messages land in one sequence and
// their order can be compared. It is global because the abort function receives nothing but the
// code.
std::vector<std::string>* gOrder = nullptr;
void RecordAbort(int code) {
    gOrder->push_back("abort " + std::to_string(code));
}

TEST_F(BlErrorTest, AbortLevelsCallTheAbortFunctionAfterTheOutputs) {
    SetAbortFunction(RecordAbort);
    gOrder = &Messages();
    SendBasicErrorMsg(BLERR_FAILURE, 1, 21);
    SendBasicErrorMsg(BLERR_CRITICAL, 1, 21);
    // Until here only the failure level aborts, so the first CRITICAL message has no "abort -1"
    // behind it. With both bits in the mask the second one has. RecordAbort returns, so the test
    // carries on after each abort.
    SetAbortMask(BLERR_FAILURE | BLERR_CRITICAL);
    SendBasicErrorMsg(BLERR_CRITICAL, 1, 21);
    SendBasicErrorMsg(BLERR_ERROR, 1, 21);
    const std::vector<std::string> expected = {"! FAILURE: Failed.",  "abort -1", "! CRITICAL: Failed.",
                                               "! CRITICAL: Failed.", "abort -1", "ERROR: Failed."};
    EXPECT_EQ(Messages(), expected);
    gOrder = nullptr;
}

TEST_F(BlErrorTest, FailureEndsTheProcessWithMinusOne) {
    // The block runs in a child process, so neither the reset nor the exit touches the test
    // program. An exit status keeps the low eight bits, so -1 arrives as 255.
    EXPECT_EXIT(
        {
            BlErrorResetForTest();
            SendBasicErrorMsg(BLERR_FAILURE, 2, 14, 21);
        },
        testing::ExitedWithCode(255), "");
}

TEST_F(BlErrorTest, ConsoleOutputIsOneLinePerMessage) {
    SetOutputs(BLERR_OUT_CONSOLE);
    testing::internal::CaptureStdout();
    SetLocation(nullptr, "BASELIB IO", "OpenFile");
    SendDataErrorMsg(BLERR_ERROR, 3, 27, 1, 13);
    // The location was used up by the message before, so this line has none. Console lines end in
    // \n, unlike those in the log file.
    SendErrorNumber(-7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: BASELIB IO OpenFile : Can not open file. ().\nERROR: -7.\n");
}

TEST_F(BlErrorTest, MessageLogGetsTheBannerOnce) {
    SetOutputs(BLERR_OUT_LOGFILE);
    EXPECT_EQ(SendBasicErrorMsg(BLERR_ERROR, 1, 21), 0);
    EXPECT_EQ(SendBasicErrorMsg(BLERR_WARNING, 1, 24), 0);
    EXPECT_EQ(ReadAll("MSG.LOG"), kBanner + "ERROR: Failed.\rWARNING: Found.\r");
    // Another name (at most 15 characters) gets no banner of its own: it is once per run.
    SetMessageLogName("0123456789ABCDEF"); // 16 characters: ignored
    SetMessageLogName("OTHER.LOG");
    EXPECT_EQ(SendBasicErrorMsg(BLERR_INFO, 1, 24), 0);
    EXPECT_EQ(ReadAll("OTHER.LOG"), "INFO: Found.\r");
    EXPECT_FALSE(Exists("0123456789ABCDEF"));
    // The log file leaves no handle open in the BlIO table after a message.
    EXPECT_EQ(BlOpenFileCount(), 0);
}

TEST_F(BlErrorTest, UnwritableMessageLogStillReachesCallbackAndConsole) {
    SetOutputs(BLERR_OUT_LOGFILE | BLERR_OUT_CALLBACK | BLERR_OUT_CONSOLE);
    SetMessageLogName("nodir/M.LOG");
    testing::internal::CaptureStdout();
    // The result is -1 because one output failed, although the other two got the message. The
    // console text shows the message first and the failed open after it.
    EXPECT_EQ(SendBasicErrorMsg(BLERR_ERROR, 1, 21), -1);
    // The failed open of the log reaches the console only: the outputs are not re-entered.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: Failed.\nERROR: BASELIB IO OpenFile : Can not open file. ().\n");
    const std::vector<std::string> expected = {"ERROR: Failed."};
    EXPECT_EQ(Messages(), expected);
}

} // namespace
