// The launcher as a program: configuration lookup, exit-code chaining, failures. The programs it
// starts are a helper that records its start and exits with the code it is given; every start
// the launcher makes is also written to the exec log before the launcher ends, so "nothing was
// started" can be checked without waiting.
#include "Platform/Base/PlatBase.h"
#include "Platform/Base/PlatProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string kStarter = CORV_STARTER_BIN;
const std::string kHelper = CORV_EXIT_HELPER;

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

class StarterTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/corv_starter_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The configured programs are a copy of the helper called "Helper", named "helper.exe"
        // in the configuration, as an installation's Windows-style lines name them.
        const std::string cmd = "mkdir -p '" + dir_ + "/data' && cp '" + kHelper + "' '" + dir_ + "/Helper'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        record_ = dir_ + "/record.txt";
        execLog_ = dir_ + "/exec.log";
    }
    void TearDown() override {
        const std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // A command line of the helper that records `tag` and exits with `code`.
    std::string Helper(const std::string& tag, int code = 0) const {
        return "helper.exe --record " + record_ + " --code " + std::to_string(code) + " " + tag;
    }
    void WriteConfig(const std::string& text) {
        std::string crlf;
        for (char c : text) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        std::ofstream(dir_ + "/data/Startercfg.ini", std::ios::binary) << crlf;
    }
    // Runs the launcher with the given arguments in the test directory with its log on.
    int Run(const std::vector<std::string>& args) {
        setenv("CORV_LOG", "on", 1);
        setenv("CORV_EXEC_LOG", execLog_.c_str(), 1);
        std::vector<std::string> argv{kStarter};
        argv.insert(argv.end(), args.begin(), args.end());
        plat::Process p;
        const int rc = plat::StartProgram(argv, dir_.c_str(), true, &p);
        unsetenv("CORV_LOG");
        unsetenv("CORV_EXEC_LOG");
        EXPECT_EQ(rc, 0);
        return p.exitCode;
    }
    // The command lines the launcher started (the launcher's own start is in the log too).
    std::vector<std::string> Started() const {
        std::vector<std::string> out;
        for (const std::string& l : Lines(ReadAll(execLog_)))
            if (l.rfind(kStarter, 0) != 0) out.push_back(l);
        return out;
    }
    std::vector<std::string> Log() const { return Lines(ReadAll(dir_ + "/LOGFILE.TXT")); }
    // Waits until the helper recorded `count` starts (follow-up programs are not waited for).
    std::vector<std::string> Records(size_t count) const {
        for (int i = 0; i < 500; ++i) {
            std::vector<std::string> r = Lines(ReadAll(record_));
            if (r.size() >= count) return r;
            plat::Sleep(20);
        }
        return Lines(ReadAll(record_));
    }
    std::string dir_;
    std::string record_;
    std::string execLog_;
};

TEST_F(StarterTest, QuotedNameFindsTheEntryWhateverItsCase) {
    WriteConfig("[0]\npath=" + Helper("default") + "\n[1]\nname=Other\npath=" + Helper("other") +
                "\n[2]\nName=My Game\nPATH=" + Helper("game") + "\n");
    // The quotes reach the launcher as part of its command line and are removed.
    EXPECT_EQ(Run({"\"my GAME\""}), 1);
    EXPECT_EQ(Started(), std::vector<std::string>{Helper("game")});
    EXPECT_EQ(Records(1), std::vector<std::string>{dir_ + "|--record|" + record_ + "|--code|0|game"});
    const std::vector<std::string> log = Log();
    EXPECT_TRUE(Contains(log, "INFO: Starter Application"));
    EXPECT_TRUE(Contains(log, "INFO: ManageLoading : got argv = my GAME"));
    EXPECT_TRUE(Contains(log, "INFO: Found ID : 1"));
    EXPECT_TRUE(Contains(log, "INFO: No Loading"));
    EXPECT_TRUE(Contains(log, "INFO: Loading Name = my GAME"));
    EXPECT_TRUE(Contains(log, "INFO: Exit Code = 0"));
    // Unquoted words form the same name.
    EXPECT_EQ(Run({"My", "Game"}), 1);
    EXPECT_EQ(Started().size(), 2u);
}

TEST_F(StarterTest, NumberingStopsAtTheFirstGap) {
    WriteConfig("[1]\nname=one\npath=" + Helper("one") + "\n[2]\nname=two\npath=" + Helper("two") +
                "\n[4]\nname=four\npath=" + Helper("four") + "\n");
    EXPECT_EQ(Run({"four"}), 1); // the configuration was read; no entry matched
    EXPECT_TRUE(Started().empty());
    const std::vector<std::string> log = Log();
    EXPECT_TRUE(Contains(log, "INFO: Found ID : 2"));
    EXPECT_FALSE(Contains(log, "INFO: Found ID : 4"));
    EXPECT_TRUE(Contains(log, "INFO: No more ID's found, quit creating ..."));
}

TEST_F(StarterTest, ExitCodeChoosesTheFollowUp) {
    struct Case {
        int code;
        bool ifQuit, ifOk;
        const char* expected; // tag of the follow-up, or null
    };
    const Case cases[] = {
        {0, true, true, "quit"},   {0, false, true, nullptr}, {1, true, true, "ok"},
        {1, true, false, nullptr}, {7, true, true, nullptr},  {255, true, true, nullptr},
    };
    for (const Case& c : cases) {
        std::string cfg = "[1]\nname=game\npath=" + Helper("game", c.code) + "\n";
        if (c.ifQuit) cfg += "IfQuit=" + Helper("quit") + "\n";
        if (c.ifOk) cfg += "IfOk=" + Helper("ok") + "\n";
        WriteConfig(cfg);
        unlink(execLog_.c_str());
        unlink(record_.c_str());
        EXPECT_EQ(Run({"game"}), 1) << c.code;
        std::vector<std::string> expected{Helper("game", c.code)};
        if (c.expected != nullptr) expected.push_back(Helper(c.expected));
        EXPECT_EQ(Started(), expected) << c.code;
        EXPECT_TRUE(Contains(Log(), "INFO: Exit Code = " + std::to_string(c.code)));
        if (c.expected != nullptr) {
            const std::vector<std::string> rec = Records(2);
            ASSERT_EQ(rec.size(), 2u);
            EXPECT_EQ(rec[1], dir_ + "|--record|" + record_ + "|--code|0|" + c.expected);
            EXPECT_TRUE(Contains(Log(), "INFO: Removing Starter"));
        }
    }
}

TEST_F(StarterTest, DefaultProgramWithoutCommandLine) {
    WriteConfig("[0]\npath=" + Helper("default", 3) + "\n[1]\nname=game\npath=" + Helper("game") + "\n");
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(Started(), std::vector<std::string>{Helper("default", 3)});
    EXPECT_EQ(Records(1).size(), 1u);
    EXPECT_TRUE(Contains(Log(), "INFO: ManageLoading : config-file found, loading default !"));
}

TEST_F(StarterTest, FailuresStartNothing) {
    // No configuration, with and without a name.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"game"}, std::vector<std::string>{}}) {
        EXPECT_EQ(Run(args), 2);
        EXPECT_TRUE(Started().empty());
        EXPECT_TRUE(Contains(Log(), "! ERROR: ERROR : ManageLoading : No config-file found !"));
    }
    // A program that cannot be started: no follow-up either.
    WriteConfig("[0]\npath=missing_default.exe\n[1]\nname=game\npath=no_such_program.exe --x\nIfQuit=" +
                Helper("quit") + "\nIfOk=" + Helper("ok") + "\n");
    EXPECT_EQ(Run({"game"}), 2);
    EXPECT_EQ(Started(), std::vector<std::string>{"no_such_program.exe --x"});
    EXPECT_TRUE(Contains(
        Log(),
        "! ERROR: ERROR : CreateNewProcess: Modul no_such_program.exe --x konnte nicht geladen werden"));
    EXPECT_FALSE(Contains(Log(), "INFO: Exit Code = 0"));
    EXPECT_EQ(Run({}), 2);
    // A name longer than the launcher takes: nothing is cut and matched by accident.
    WriteConfig("[1]\nname=" + std::string(255, 'a') + "\npath=" + Helper("game") + "\n");
    unlink(execLog_.c_str());
    EXPECT_EQ(Run({std::string(300, 'a')}), 2);
    EXPECT_TRUE(Started().empty());
    EXPECT_EQ(Run({"\"" + std::string(255, 'a') + "\""}), 1); // exactly 255 without the quotes
    EXPECT_EQ(Started().size(), 1u);
}

} // namespace
