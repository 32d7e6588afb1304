// Process start, exit codes, program lookup, the exec hooks and the single-instance lock.
#include "Platform/Base/PlatBase.h"
#include "Platform/Base/PlatProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Comes from the build as a macro. Several tests put it unquoted into a command line, where a
// blank in the path would split it into two arguments.
const std::string kHelper = CORV_EXIT_HELPER;

// A missing or unreadable file gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Gives each test its own temporary directory and clears the exec variables and fail points on
// both sides of it. Those belong to the whole process, so a value left set would change how the
// next test starts programs.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/corv_proc_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        unsetenv("CORV_EXEC");
        unsetenv("CORV_EXEC_LOG");
        plat::ClearFailPoints();
    }
    void TearDown() override {
        unsetenv("CORV_EXEC");
        unsetenv("CORV_EXEC_LOG");
        plat::ClearFailPoints();
        const std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // A copy of the helper under another name inside the temporary directory.
    std::string CopyHelper(const std::string& rel, mode_t mode = 0755) {
        const std::string to = dir_ + "/" + rel;
        const std::string cmd = "mkdir -p \"$(dirname '" + to + "')\" && cp '" + kHelper + "' '" + to + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        // Sets the mode explicitly because cp derives it from the source file. With 0644 the copy
        // exists but has no execute bit.
        chmod(to.c_str(), mode);
        return to;
    }
    std::string dir_;
};

TEST(CommandLine, SplitsOnBlanksAndQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    // A doubled quote inside a quoted group stands for one literal quote, while a quote inside a
    // word only lets blanks through: ab"c d"e stays one argument, abc de. An empty pair still
    // counts as an argument, and backslashes are kept as they are.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"prog", {"prog"}},
        {"  a  b\tc  ", {"a", "b", "c"}},
        {"\"my prog.exe\" x", {"my prog.exe", "x"}},
        {"a \"\" b", {"a", "", "b"}},
        {"ab\"c d\"e f", {"abc de", "f"}},
        {"\"say \"\"hi\"\"\" x", {"say \"hi\"", "x"}},
        {"cinebox.exe 2 data\\video\\Extro.mpg data\\video\\Credits.mpg",
         {"cinebox.exe", "2", "data\\video\\Extro.mpg", "data\\video\\Credits.mpg"}},
        {"prog arg\r\n", {"prog", "arg"}},
        {"\"unterminated group", {"unterminated group"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::SplitCommandLine(c.line), c.args) << c.line;
        // Joining and splitting again gives the same arguments.
        EXPECT_EQ(plat::SplitCommandLine(plat::JoinCommandLine(c.args).c_str()), c.args) << c.line;
    }
    EXPECT_TRUE(plat::SplitCommandLine(nullptr).empty());
}

TEST_F(ProcessTest, FindsProgramAsGivenWithoutExeAndBesideTheExecutable) {
    // The mixed case matters: the lookups below spell the path differently, yet must return it as
    // it is written on disk.
    const std::string prog = CopyHelper("Bin/Player");
    CopyHelper("Bin/data.txt", 0644); // exists but cannot be run
    // Relative to the given directory, with Windows separators, ".exe" and other letter case.
    EXPECT_EQ(plat::FindProgram("bin\\player.exe", dir_.c_str()), prog);
    EXPECT_EQ(plat::FindProgram("BIN/PLAYER", dir_.c_str()), prog);
    EXPECT_EQ(plat::FindProgram(prog.c_str()), prog);
    // A bare name from the given directory.
    EXPECT_EQ(plat::FindProgram("player.EXE", (dir_ + "/bin").c_str()), prog);
    EXPECT_EQ(plat::FindProgram("bin/data.txt", dir_.c_str()), "");
    EXPECT_EQ(plat::FindProgram("bin/nothing.exe", dir_.c_str()), "");
    EXPECT_EQ(plat::FindProgram("", dir_.c_str()), "");
    // Along PATH.
    EXPECT_NE(plat::FindProgram("sh"), "");
    // Beside the running executable (the helper is built next to this test), from anywhere.
    const std::string beside = plat::FindProgram("corv_exit_helper.exe", dir_.c_str());
    EXPECT_EQ(beside, plat::ExecutableDir() + "/corv_exit_helper");
    // The directory part does not exist here, so the match has to come from the file name alone.
    EXPECT_EQ(plat::FindProgram("somewhere\\else\\corv_exit_helper.exe", dir_.c_str()), beside);
}

TEST_F(ProcessTest, ExitCodesAndStillActive) {
    // 0 and 255 are the two ends of what an exit status can carry, which is eight bits.
    for (int code : {0, 1, 7, 255}) {
        plat::Process p;
        const std::string line = "\"" + kHelper + "\" --code " + std::to_string(code);
        // With true as the third argument the call returns only after the program has ended, so
        // ended and exitCode are already filled in.
        ASSERT_EQ(plat::StartProcess(line.c_str(), nullptr, true, &p), 0);
        EXPECT_GT(p.pid, 0);
        EXPECT_TRUE(p.ended);
        EXPECT_EQ(p.exitCode, code);
        EXPECT_EQ(plat::ProcessExitCode(&p), code); // asking again after the end
    }
    // Not waited for: 259 while it runs, then its exit code.
    plat::Process p;
    const std::string line = kHelper + " --sleep 400 --code 3";
    ASSERT_EQ(plat::StartProcess(line.c_str(), nullptr, false, &p), 0);
    // Depends on the helper's 400 ms sleep, which keeps it running while this first query is made.
    EXPECT_EQ(plat::ProcessExitCode(&p), plat::ProcessStillActive);
    int code = plat::ProcessStillActive;
    while ((code = plat::ProcessExitCode(&p)) == plat::ProcessStillActive)
        plat::Sleep(20);
    EXPECT_EQ(code, 3);
    // A process ended by a signal.
    plat::Process killed;
    // The long sleep makes sure that the signal ends the helper, not its own exit.
    ASSERT_EQ(plat::StartProcess((kHelper + " --sleep 60000").c_str(), nullptr, false, &killed), 0);
    ASSERT_EQ(kill(killed.pid, SIGKILL), 0);
    // Death by a signal is reported as 128 plus the signal number, so SIGKILL (9) gives 137.
    EXPECT_EQ(plat::ProcessWait(&killed), 128 + SIGKILL);
    // Nothing started.
    plat::Process none;
    // -1 lies outside 0 to 255 and differs from the still-active value, so it cannot be mistaken
    // for a real result.
    EXPECT_EQ(plat::ProcessExitCode(&none), -1);
    EXPECT_EQ(plat::ProcessExitCode(nullptr), -1);
}

TEST_F(ProcessTest, ArgumentsAndDirectoryReachTheProgramWithoutAShell) {
    const std::string rec = dir_ + "/record.txt";
    CopyHelper("Work/prog");
    // Shell syntax is passed on as plain arguments and never interpreted.
    const std::string line =
        "prog.exe --record " + rec + " \"two words\" ; touch " + dir_ + "/pwned $(id) `id` > x";
    plat::Process p;
    ASSERT_EQ(plat::StartProcess(line.c_str(), (dir_ + "/work").c_str(), true, &p), 0);
    EXPECT_EQ(p.exitCode, 0);
    // The helper writes its current directory first, so this also proves that "work" was resolved
    // to the real "Work" before the start.
    EXPECT_EQ(ReadAll(rec),
              dir_ + "/Work|--record|" + rec + "|two words|;|touch|" + dir_ + "/pwned|$(id)|`id`|>|x\n");
    // A shell would have run touch and created this file, and would have redirected output into x
    // in the working directory.
    EXPECT_FALSE(Exists(dir_ + "/pwned"));
    EXPECT_FALSE(Exists(dir_ + "/Work/x"));
}

TEST_F(ProcessTest, StartFailures) {
    plat::Process p;
    // A stale pid shows that a failed start resets the field to 0 and does not leave the old value
    // behind.
    p.pid = 1234;
    EXPECT_EQ(plat::StartProcess("no_such_program.exe 1 2", nullptr, true, &p), ENOENT);
    EXPECT_EQ(p.pid, 0);
    EXPECT_EQ(plat::StartProcess("", nullptr, true, &p), EINVAL);
    EXPECT_EQ(plat::StartProcess(kHelper.c_str(), (dir_ + "/missing").c_str(), true, &p), ENOENT);
    CopyHelper("notes.txt", 0644);
    // A file without the execute bit gives the same error as a missing one.
    EXPECT_EQ(plat::StartProcess("notes.txt", dir_.c_str(), true, &p), ENOENT);
    // The program itself is valid, so EAGAIN can only come from the fail point.
    plat::SetFailPoint("process.start");
    EXPECT_EQ(plat::StartProcess(kHelper.c_str(), nullptr, true, &p), EAGAIN);
    EXPECT_EQ(p.pid, 0);
}

TEST_F(ProcessTest, ExecLogAndExecOff) {
    const std::string log = dir_ + "/exec.log";
    const std::string rec = dir_ + "/record.txt";
    setenv("CORV_EXEC_LOG", log.c_str(), 1);
    plat::Process p;
    const std::string line = kHelper + " --record " + rec;
    ASSERT_EQ(plat::StartProcess(line.c_str(), dir_.c_str(), true, &p), 0);
    EXPECT_TRUE(Exists(rec));
    // With "off" a start succeeds without running anything, so cinebox.exe need not exist. The
    // result has pid 0 like an unstarted Process, but recorded is set and the exit code is 0
    // instead of -1.
    setenv("CORV_EXEC", "off", 1);
    ASSERT_EQ(plat::StartProcess("cinebox.exe 2 data\\video\\Extro.mpg data\\video\\Credits.mpg", nullptr,
                                 false, &p),
              0);
    EXPECT_TRUE(p.recorded);
    EXPECT_EQ(p.pid, 0);
    EXPECT_EQ(plat::ProcessExitCode(&p), 0);
    // Both the real and the suppressed start are logged. The tab and cwd= part appears only when a
    // directory was passed.
    EXPECT_EQ(ReadAll(log),
              line + "\tcwd=" + dir_ + "\ncinebox.exe 2 data\\video\\Extro.mpg data\\video\\Credits.mpg\n");
}

TEST_F(ProcessTest, InstanceLock) {
    // The fixture does not clear this variable, so the test unsets it at its end.
    setenv("CORV_INSTANCE_DIR", dir_.c_str(), 1);
    EXPECT_EQ(plat::InstanceLockPath("corvellan"), dir_ + "/corvellan.lock");
    // The slash becomes an underscore, which keeps the lock file directly inside the directory.
    EXPECT_EQ(plat::InstanceLockPath("a/b"), dir_ + "/a_b.lock");
    plat::InstanceLock first;
    plat::InstanceLock second;
    ASSERT_EQ(plat::InstanceLockTake("corvellan", &first), 1);
    // InstanceLockTake returns 1 when the lock is taken, 0 when it is already held, even by this
    // same process, and -1 when the directory is missing.
    EXPECT_EQ(plat::InstanceLockTake("corvellan", &second), 0);
    EXPECT_EQ(second.fd, -1);
    // Held by another process: a child that tries with flock(1) cannot take it either.
    plat::Process p;
    // With -n flock does not wait: it exits with 1 if the lock is held, otherwise it runs true and
    // exits with 0.
    const std::string probe = "flock -n " + dir_ + "/corvellan.lock true";
    ASSERT_EQ(plat::StartProcess(probe.c_str(), nullptr, true, &p), 0);
    EXPECT_EQ(p.exitCode, 1);
    plat::InstanceLockRelease(&first);
    EXPECT_EQ(first.fd, -1);
    EXPECT_EQ(plat::InstanceLockTake("corvellan", &second), 1);
    plat::InstanceLockRelease(&second);
    plat::InstanceLockRelease(&second); // twice is harmless
    setenv("CORV_INSTANCE_DIR", (dir_ + "/no/such/dir").c_str(), 1);
    EXPECT_EQ(plat::InstanceLockTake("corvellan", &first), -1);
    unsetenv("CORV_INSTANCE_DIR");
}

} // namespace
