// The corvellan program as a process: a second copy, and a run on a real X server whose frame dump
// shows the game (its main menu) and whose end starts the closing films once.
#include "AppTestUtil.h"
#include "Font/Text/TextLib.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using apptest::RunDir;

namespace {

// A child process with extra environment, its standard error kept in a file.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& errFile) {
        std::vector<std::string> all = env;
        for (char** e = environ; *e != nullptr; ++e)
            all.emplace_back(*e); // the first of a name wins in getenv
        std::vector<char*> envp, args;
        for (std::string& e : all)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> a = argv;
        for (std::string& s : a)
            args.push_back(s.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Child() {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }
    bool Running() {
        if (done_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) Finish(status);
        return !done_;
    }
    // The exit code (128 + signal), or -1000 when it did not end within ms.
    int Wait(int ms) {
        for (int waited = 0; waited < ms && Running(); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done_ ? code_ : -1000;
    }
    void Signal(int sig) const { kill(pid_, sig); }

private:
    void Finish(int status) {
        done_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    pid_t pid_ = -1;
    bool done_ = false;
    int code_ = 0;
};

bool WaitForText(const std::filesystem::path& file, const std::string& text, int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (apptest::ReadFile(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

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

// An X server on a free display, stopped with the object.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                              "1024x768x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        const bool spawned =
            posix_spawnp(&pid_, "Xvfb", &fa, nullptr, const_cast<char**>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (spawned && poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            display_ += c;
        close(fds[0]);
        if (!spawned) pid_ = -1;
        if (!display_.empty()) display_ = ":" + display_;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

Picture ReadPng(const std::string& path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return Picture{};
    p.w = static_cast<int>(image.width);
    p.h = static_cast<int>(image.height);
    return p;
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
