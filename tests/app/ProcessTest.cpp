// The corvellan program as a process: a second copy, and a run on a real X server whose frame dump
// shows the logo and whose end starts the closing films once.
#include "AppTestUtil.h"
#include "Font/Text/TextLib.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

using apptest::RunDir;

namespace {

using progrun::Child;
using progrun::Picture;
using progrun::ReadPng;
using progrun::WaitForText;
using progrun::Xvfb;

std::vector<std::string> RunEnv(const RunDir& dir) {
    return {"CORV_INSTANCE_DIR=" + dir.Path().string(), "CORV_EXEC=off",
            "CORV_EXEC_LOG=" + (dir.Path() / "exec.log").string()};
}

std::string ErrorText(int n) {
    const std::string text = apptest::ReadFile(apptest::DataRoot() + "/data/text/error.txt");
    FCFLIB_TEXT lib;
    lib.LoadFromText(text.data(), static_cast<int32_t>(text.size()), "error.txt");
    return TextLibGet(&lib, n);
}

} // namespace

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        if (apptest::DataRoot().empty()) GTEST_SKIP() << "CORV_TEST_DATA not set";
    }
};

TEST_F(Program, ASecondCopyRefusesToStartAndTheFirstRunsOn) {
    RunDir dir;
    std::vector<std::string> env = RunEnv(dir);
    env.push_back("CORV_LOG=1");
    Child first({CORV_PROGRAM}, env, (dir.Path() / "first.err").string());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForText(dir.Path() / "LOGFILE.TXT", "MAIN: MainThread runnning.", 20000))
        << apptest::ReadFile(dir.Path() / "first.err");

    Child second({CORV_PROGRAM}, RunEnv(dir), (dir.Path() / "second.err").string());
    EXPECT_EQ(second.Wait(20000), 255); // -1
    EXPECT_EQ(apptest::ReadFile(dir.Path() / "second.err"),
              "CORVELLAN v1.0 -- Critical Error: CORVELLAN " + ErrorText(10) + "\n");
    EXPECT_TRUE(first.Running());

    first.Signal(SIGTERM); // as closing the window
    EXPECT_EQ(first.Wait(20000), 0) << apptest::ReadFile(dir.Path() / "first.err");
    EXPECT_EQ(dir.ExecLog(), apptest::kClosingLine);
}

TEST_F(Program, OnAnXServerTheLogoIsShownAndTheEndStartsTheFilmsOnce) {
    if (!std::filesystem::exists("/usr/bin/Xvfb"))
        FAIL() << "Xvfb is needed (scripts/packages.txt: xvfb, xauth)";
    Xvfb x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    RunDir dir;
    dir.Write("script.txt", "wait 1500\ndump logo.png\nwait 100\nquit\n");
    std::vector<std::string> env = RunEnv(dir);
    env.insert(env.end(), {"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                           "CORV_INPUT_SCRIPT=script.txt",
                           // the X client libraries keep a few allocations for the process's life
                           "ASAN_OPTIONS=detect_leaks=0"});
    Child game({CORV_PROGRAM}, env, (dir.Path() / "game.err").string());
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.Wait(30000), 0) << apptest::ReadFile(dir.Path() / "game.err");
    EXPECT_EQ(dir.ExecLog(), apptest::kClosingLine);

    const Picture shot = ReadPng((dir.Path() / "logo.png").string());
    ASSERT_EQ(shot.w, 800);
    ASSERT_EQ(shot.h, 600);
    // the title: golden letters across the upper part of the picture
    int gold = 0;
    for (int y = 90; y < 210; y += 2)
        for (int x = 60; x < 740; x += 2) {
            const uint8_t* p = shot.At(x, y);
            gold += p[0] > 180 && p[1] > 130 && p[2] < 140 && p[0] > p[2] + 60;
        }
    EXPECT_GT(gold, 1000);
    // the version line, white, at the bottom right
    int white = 0;
    for (int y = 585; y < 600; ++y)
        for (int x = 680; x < 800; ++x) {
            const uint8_t* p = shot.At(x, y);
            white += p[0] > 240 && p[1] > 240 && p[2] > 240;
        }
    EXPECT_GT(white, 40);
    // and no white anywhere else on that line's left
    int whiteLeft = 0;
    for (int y = 585; y < 600; ++y)
        for (int x = 0; x < 400; ++x) {
            const uint8_t* p = shot.At(x, y);
            whiteLeft += p[0] > 250 && p[1] > 250 && p[2] > 250;
        }
    EXPECT_EQ(whiteLeft, 0);
}
