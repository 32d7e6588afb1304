// The start of the three programs as a new user meets it: --help and --version, a wrong option,
// a start far from any data set, a player's directory that cannot be written. Each is decided
// before a window opens.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

using namespace e2e;

namespace {

// Output (standard output and error) and exit code of a shell command line.
std::string Shell(const std::string& cmd, int* code) {
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = pclose(p);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

} // namespace

TEST_F(Game, HelpVersionAndWrongOptionsAreAnsweredBeforeTheGameStarts) {
    const struct {
        std::string program;
        std::vector<std::string> helpLines;
        std::string version;
    } programs[] = {
        {CORV_PROGRAM,
         {"--windowed", "--fullscreen", "--nearest", "--linear", "--grab-pointer", "--free-pointer",
          "--data DIR", "--user-dir DIR", "--help", "--version", "~/.local/share/corvellan"},
         "corvellan 1.0 (build 11, 17-SEPTEMBER-2001)\n"},
        {CORV_CINEBOX, {"--windowed", "--data DIR", "--help", "--version"}, "cinebox 1.0\n"},
        {CORV_STARTER, {"--data DIR", "--help", "--version"}, "starter 1.0\n"},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        int code = -1;
        const std::string help = Shell("cd / && " + Quoted(p.program) + " --help", &code);
        EXPECT_EQ(code, 0);
        for (const std::string& line : p.helpLines)
            EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
        EXPECT_EQ(Shell("cd / && " + Quoted(p.program) + " --version", &code), p.version);
        EXPECT_EQ(code, 0);
        const std::string wrong = Shell("cd / && " + Quoted(p.program) + " --bogus", &code);
        EXPECT_EQ(code, 2);
        EXPECT_NE(wrong.find("unknown option '--bogus'"), std::string::npos) << wrong;
        Shell("cd / && " + Quoted(p.program) + " --data", &code);
        EXPECT_EQ(code, 2) << "--data without its directory";
    }
    int code = -1;
    const std::string stray = Shell(Quoted(CORV_PROGRAM) + " --user-dir /tmp extra", &code);
    EXPECT_EQ(code, 2);
    EXPECT_NE(stray.find("unknown argument 'extra'"), std::string::npos) << stray;
}

// Started from / (no data set there, none beside the build's program): the message names every
// directory looked in, and the exit code says it failed. --data names the one place to look.
TEST_F(Game, AStartWithoutItsDataNamesTheDirectoriesTriedAndFails) {
    const std::string exeDir = fs::path(CORV_PROGRAM).parent_path().string();
    int code = -1;
    const std::string out = Shell("cd / && " + Quoted(CORV_PROGRAM), &code);
    EXPECT_EQ(code, 3) << out;
    for (const std::string& dir :
         {fs::path(exeDir).parent_path().string() + "/share/corvellan", exeDir, std::string("/")})
        EXPECT_NE(out.find("  " + dir + "\n"), std::string::npos) << dir << "\n" << out;
    EXPECT_NE(out.find("--data DIR"), std::string::npos) << out;
    EXPECT_EQ(out.find("Critical Error"), std::string::npos) << "no start-up before the data is found";

    const std::string given = Shell("cd / && " + Quoted(CORV_PROGRAM) + " --data /no/such/place", &code);
    EXPECT_EQ(code, 3);
    EXPECT_NE(given.find("  /no/such/place\n"), std::string::npos) << given;
    EXPECT_EQ(given.find("  /\n"), std::string::npos) << "only the directory given is tried";

    const std::string starter = Shell("cd / && " + Quoted(CORV_STARTER), &code);
    EXPECT_EQ(code, 2);
    EXPECT_NE(starter.find("was not found in:\n"), std::string::npos) << starter;
}

// A player's directory that cannot be made or written ends the start with a message naming it,
// before the game could lose anything there; the data set is left alone.
TEST_F(Game, APlayersDirectoryThatCannotBeWrittenIsToldAtTheStart) {
    GameDir dir;
    dir.Write("blocker", "a file where the directory should be");
    const std::string user = (dir / "blocker").string() + "/corvellan";
    int code = -1;
    const std::string out = Shell("cd / && XDG_DATA_HOME=" + Quoted((dir / "blocker").string()) + " " +
                                      Quoted(CORV_PROGRAM) + " --data " + Quoted(dir.Path().string()),
                                  &code);
    EXPECT_EQ(code, 3) << out;
    EXPECT_NE(out.find("cannot create the player's directory '" + user + "'"), std::string::npos) << out;
    EXPECT_NE(out.find("--user-dir DIR"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "SaveGame"));
    EXPECT_FALSE(fs::exists(dir / "LOGFILE.TXT"));
}
