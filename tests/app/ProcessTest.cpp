// The corvellan program as a process: a second copy, and a run on a real X server whose frame dump
// shows the game (its main menu) and whose end starts the closing films once.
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

class Program : public ::testing::Test {};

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

TEST_F(Program, OnAnXServerTheMainMenuIsShownAndTheEndStartsTheFilmsOnce) {
    if (!std::filesystem::exists("/usr/bin/Xvfb"))
        FAIL() << "Xvfb is needed (scripts/packages.txt: xvfb, xauth)";
    Xvfb x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    RunDir dir;
    // The logo stays while the game loads its pictures; the main menu follows (a sanitizer build
    // on a busy machine takes several seconds for that).
    dir.Write("script.txt", "wait 15000\ndump menu.png\nwait 100\nquit\n");
    std::vector<std::string> env = RunEnv(dir);
    env.insert(env.end(), {"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                           "CORV_INPUT_SCRIPT=script.txt",
                           // the X client libraries keep a few allocations for the process's life
                           "ASAN_OPTIONS=detect_leaks=0"});
    Child game({CORV_PROGRAM}, env, (dir.Path() / "game.err").string());
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.Wait(60000), 0) << apptest::ReadFile(dir.Path() / "game.err");
    EXPECT_EQ(dir.ExecLog(), apptest::kClosingLine);

    const Picture shot = ReadPng((dir.Path() / "menu.png").string());
    ASSERT_EQ(shot.w, 800);
    ASSERT_EQ(shot.h, 600);
    // the first button of the main menu: a light parchment face on the dark wood
    int parchment = 0;
    for (int y = 145; y < 195; y += 2)
        for (int x = 180; x < 400; x += 2) {
            const uint8_t* p = shot.At(x, y);
            parchment += p[0] > 190 && p[1] > 170 && p[2] > 120;
        }
    EXPECT_GT(parchment, 1000);
    // and the wood between the buttons stays dark
    int light = 0;
    for (int y = 208; y < 214; ++y)
        for (int x = 200; x < 220; ++x) {
            const uint8_t* p = shot.At(x, y);
            light += p[0] > 190 && p[1] > 170 && p[2] > 120;
        }
    EXPECT_EQ(light, 0);
}
