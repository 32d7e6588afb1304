// The corvellan program as a process: a second copy, and a run on a real X server whose frame dump
// shows the game (its main menu) and whose end starts the closing films once.
#include "AppTestUtil.h"
#include "Font/Text/TextLib.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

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

// The program's command line: the player's files in the run directory too.
std::vector<std::string> CommandLine(const RunDir& dir) {
    return {CORV_PROGRAM, "--user-dir", dir.Path().string()};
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
    Child first(CommandLine(dir), env, (dir.Path() / "first.err").string());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForText(dir.Path() / "LOGFILE.TXT", "MAIN: MainThread runnning.", 20000))
        << apptest::ReadFile(dir.Path() / "first.err");

    Child second(CommandLine(dir), RunEnv(dir), (dir.Path() / "second.err").string());
    EXPECT_EQ(second.Wait(20000), 255); // -1
    EXPECT_EQ(apptest::ReadFile(dir.Path() / "second.err"),
              "CORVELLAN v1.0 -- Critical Error: CORVELLAN " + ErrorText(10) + "\n");
    EXPECT_TRUE(first.Running());

    first.Signal(SIGTERM); // as closing the window
    EXPECT_EQ(first.Wait(20000), 0) << apptest::ReadFile(dir.Path() / "first.err");
    EXPECT_EQ(dir.ExecLog(), apptest::kClosingLine);
}

// Output of a shell command line (the X tools of the test), trailing line break removed.
std::string Command(const std::string& line) {
    std::string out;
    FILE* p = popen(line.c_str(), "r");
    if (p == nullptr) return out;
    char buf[256];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// On an X server whose fonts SDL's own message box cannot use (the test's bare Xvfb), the second
// copy's "already running" text is shown in a box with the critical-error caption, not only
// written to the standard error output; Return closes it and the copy ends with -1.
TEST_F(Program, OnAnXServerASecondCopyShowsItsMessageInABox) {
    if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xdotool"))
        FAIL() << "Xvfb and xdotool are needed (scripts/packages.txt)";
    Xvfb x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    RunDir dir;
    std::vector<std::string> env = RunEnv(dir);
    env.push_back("CORV_LOG=1");
    Child first(CommandLine(dir), env, (dir.Path() / "first.err").string());
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForText(dir.Path() / "LOGFILE.TXT", "MAIN: MainThread runnning.", 20000))
        << apptest::ReadFile(dir.Path() / "first.err");

    std::vector<std::string> onX = RunEnv(dir);
    // boxes are shown on the X server even where CI or the test environment would send them to stderr
    onX.insert(onX.end(), {"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0",
                           "CORV_MSGBOX=interactive"});
    Child second(CommandLine(dir), onX, (dir.Path() / "second.err").string());
    ASSERT_TRUE(second.Started());
    const std::string caption = "CORVELLAN v1.0 -- Critical Error";
    const std::string xenv = "DISPLAY=" + x.Display() + " ";
    std::string window;
    for (int waited = 0; window.empty() && waited < 20000 && second.Running(); waited += 200) {
        window = Command(xenv + "xdotool search --name '" + caption + "' 2>/dev/null");
        if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_FALSE(window.empty()) << "no box; the copy wrote: "
                                 << apptest::ReadFile(dir.Path() / "second.err");
    EXPECT_TRUE(second.Running()) << "the box waits for its OK";
    // The box's light paper with its dark heading stands out on the black screen (once the new
    // window has been drawn).
    const std::string shot = (dir.Path() / "box.png").string();
    int paper = 0, heading = 0;
    for (int tries = 0; tries < 25 && (paper <= 5000 || heading <= 1000); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Command(xenv + "import -window root " + shot);
        const Picture p = ReadPng(shot);
        paper = heading = 0;
        for (int y = 0; y < p.h; y += 2)
            for (int xx = 0; xx < p.w; xx += 2) {
                const uint8_t* c = p.At(xx, y);
                paper += c[0] > 220 && c[1] > 210 && c[2] > 180;
                heading += c[0] > 70 && c[0] < 110 && c[1] > 45 && c[1] < 75 && c[2] < 50;
            }
    }
    EXPECT_GT(paper, 5000);
    EXPECT_GT(heading, 1000);
    Command(xenv + "xdotool windowfocus --sync " + window + " key Return");
    EXPECT_EQ(second.Wait(20000), 255); // -1
    EXPECT_EQ(apptest::ReadFile(dir.Path() / "second.err"), "") << "the text went to the box";
    EXPECT_TRUE(first.Running());
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(20000), 0) << apptest::ReadFile(dir.Path() / "first.err");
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
    Child game(CommandLine(dir), env, (dir.Path() / "game.err").string());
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
