// The video player under the dummy video and audio drivers: its command line, its keys and
// clicks (driven in-process through the window layer's test input), and the program itself
// with its exit codes, failure texts and the program it starts at the end.
#include "Cinebox.h"
#include "Clips.h"

#include "Platform/Base/PlatBase.h"
#include "Platform/Base/PlatProcess.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string kCinebox = CORV_CINEBOX_BIN;
const std::string kHelper = CORV_EXIT_HELPER;

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class CineboxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("CORV_MSGBOX", "stderr", 1);
        char tmpl[] = "/tmp/corv_cinebox_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        clip_ = dir_ + "/clip.mpg";
        ASSERT_TRUE(clips::Make(clip_)) << "ffmpeg could not make the test clip";
        long_ = dir_ + "/long.mpg";
        clips::Options o;
        o.seconds = 20;
        o.width = 160;
        o.height = 120;
        ASSERT_TRUE(clips::Make(long_, o));
    }
    static void TearDownTestSuite() {
        const std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    void TearDown() override { CineboxSetObserver(nullptr, nullptr); }

    // Runs the program with the given arguments in dir; its standard error goes to *err.
    static int RunProgram(const std::vector<std::string>& args, const std::string& dir, std::string* err,
                          const char* failPoints = nullptr) {
        const std::string errFile = dir_ + "/stderr.txt";
        std::vector<std::string> argv{"sh", "-c", "exec \"$0\" \"$@\" 2>'" + errFile + "'", kCinebox};
        argv.insert(argv.end(), args.begin(), args.end());
        if (failPoints != nullptr) setenv("CORV_FAILPOINTS", failPoints, 1);
        plat::Process p;
        const int rc = plat::StartProgram(argv, dir.c_str(), true, &p);
        unsetenv("CORV_FAILPOINTS");
        EXPECT_EQ(rc, 0);
        if (err != nullptr) *err = ReadAll(errFile);
        return p.exitCode;
    }

    static std::string dir_;
    static std::string clip_; // 1 s, 320 × 240
    static std::string long_; // 20 s: only ends when skipped
};
std::string CineboxTest::dir_;
std::string CineboxTest::clip_;
std::string CineboxTest::long_;

TEST(CineboxCommandLine, Parse) {
    struct Case {
        const char* line;
        int count;
        std::vector<std::string> files;
        const char* program;
        const char* directory;
        const char* arguments;
    };
    const Case cases[] = {
        {"", 0, {}, "", "", ""},
        {"0 a.mpg", 0, {}, "", "", ""},
        {"-2 a.mpg", 0, {}, "", "", ""},
        {"two a.mpg", 0, {}, "", "", ""},
        {"2", 2, {}, "", "", ""},
        {"2 a.mpg", 2, {"a.mpg"}, "", "", ""},
        {"2 data\\video\\Extro.mpg data\\video\\Credits.mpg",
         2,
         {"data\\video\\Extro.mpg", "data\\video\\Credits.mpg"},
         "",
         "",
         ""},
        {"1 a.mpg prog", 1, {"a.mpg"}, "prog", "", ""},
        {"1 a.mpg prog dir", 1, {"a.mpg"}, "prog", "dir", ""},
        {"1 a.mpg prog dir -x  \"two words\" y\r\n", 1, {"a.mpg"}, "prog", "dir", "-x  \"two words\" y"},
        {"2 a.mpg b.mpg prog dir arg", 2, {"a.mpg", "b.mpg"}, "prog", "dir", "arg"},
    };
    for (const Case& c : cases) {
        const CINEBOX_COMMAND_LINE r = CineboxParse(c.line);
        EXPECT_EQ(r.count, c.count) << c.line;
        EXPECT_EQ(std::vector<std::string>(r.files.begin(), r.files.end()), c.files) << c.line;
        EXPECT_EQ(r.program, c.program) << c.line;
        EXPECT_EQ(r.directory, c.directory) << c.line;
        EXPECT_EQ(r.arguments, c.arguments) << c.line;
    }
}

// "P" pauses (the pictures and the clock stop) and resumes; the file then plays to its end.
TEST_F(CineboxTest, PauseAndResume) {
    struct Probe {
        int phase = 0; // 0 playing, 1 paused, 2 resumed
        uint64_t framesAtPause = 0;
        int64_t positionAtPause = 0;
        uint32_t pausedAt = 0;
        bool changedWhilePaused = false;
        bool sawPausedState = false;
        uint64_t lastFrames = 0;
    } probe;
    CineboxSetObserver(
        [](const CINEBOX_STATUS& s, void* user) {
            Probe* p = static_cast<Probe*>(user);
            if (p->phase == 0 && s.state == CINEBOX_RUNNING && s.frames >= 3) {
                plat::TestPushKey(SDL_SCANCODE_P, true);
                plat::TestPushKey(SDL_SCANCODE_P, false);
                p->phase = 1;
                p->pausedAt = 0;
            } else if (p->phase == 1 && s.state == CINEBOX_PAUSED) {
                p->sawPausedState = true;
                if (p->pausedAt == 0) {
                    p->pausedAt = plat::Ticks();
                    p->framesAtPause = s.frames;
                    p->positionAtPause = s.positionMs;
                } else if (s.frames != p->framesAtPause || s.positionMs != p->positionAtPause) {
                    p->changedWhilePaused = true;
                }
                if (plat::Ticks() - p->pausedAt > 400) {
                    plat::TestPushKey(SDL_SCANCODE_P, true);
                    plat::TestPushKey(SDL_SCANCODE_P, false);
                    p->phase = 2;
                }
            }
            if (s.frames > 0) p->lastFrames = s.frames;
        },
        &probe);
    EXPECT_EQ(CineboxMain("1 " + clip_), 0);
    EXPECT_EQ(probe.phase, 2);
    EXPECT_TRUE(probe.sawPausedState);
    EXPECT_FALSE(probe.changedWhilePaused);
    EXPECT_GT(probe.lastFrames, probe.framesAtPause);
}

// Escape, a click and closing the window each go on with the next file; after the last the
// player ends.
TEST_F(CineboxTest, EscapeClickAndCloseSkip) {
    struct Probe {
        std::vector<std::string> files;
        int skips = 0;
    } probe;
    CineboxSetObserver(
        [](const CINEBOX_STATUS& s, void* user) {
            Probe* p = static_cast<Probe*>(user);
            if (s.state != CINEBOX_RUNNING || s.frames < 2) return;
            if (p->files.empty() || p->files.back() != s.file) {
                p->files.push_back(s.file);
                switch (p->skips++) {
                case 0:
                    plat::TestPushKey(SDL_SCANCODE_ESCAPE, true);
                    plat::TestPushKey(SDL_SCANCODE_ESCAPE, false);
                    break;
                case 1:
                    plat::TestPushMouseButton(1, true, 10, 10);
                    plat::TestPushMouseButton(1, false, 10, 10);
                    break;
                default:
                    plat::TestPushQuit();
                    break;
                }
            }
        },
        &probe);
    // Three names for the same film, so that the probe sees each start.
    std::vector<std::string> names;
    for (const char* n : {"/a.mpg", "/b.mpg", "/c.mpg"}) {
        names.push_back(dir_ + n);
        ASSERT_EQ(symlink(long_.c_str(), names.back().c_str()), 0);
    }
    const uint32_t start = plat::Ticks();
    EXPECT_EQ(CineboxMain("3 " + names[0] + " " + names[1] + "  " + names[2]), 0);
    EXPECT_EQ(probe.files, names);
    EXPECT_LT(plat::Ticks() - start, 20000u); // none of the 20 s films played to its end
}

// A missing first file shows the failure text and the second file plays.
TEST_F(CineboxTest, MissingFirstFileIsSkipped) {
    struct Probe {
        std::vector<std::string> played;
    } probe;
    CineboxSetObserver(
        [](const CINEBOX_STATUS& s, void* user) {
            Probe* p = static_cast<Probe*>(user);
            if (s.frames > 0 && (p->played.empty() || p->played.back() != s.file))
                p->played.push_back(s.file);
        },
        &probe);
    testing::internal::CaptureStderr();
    const std::string missing = dir_ + "/missing.mpg";
    EXPECT_EQ(CineboxMain("2 " + missing + " " + clip_), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to play file \"" + missing + "\""), std::string::npos) << err;
    EXPECT_EQ(probe.played, std::vector<std::string>{clip_});
}

TEST_F(CineboxTest, ProgramExitCodes) {
    std::string err;
    // No command line, or no file: ends at once with 1 and shows nothing.
    EXPECT_EQ(RunProgram({}, dir_, &err), 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(RunProgram({"0", clip_}, dir_, &err), 1);
    EXPECT_EQ(RunProgram({"2"}, dir_, &err), 1);
    // N = 2 with one file plays that file and ends normally.
    EXPECT_EQ(RunProgram({"2", clip_}, dir_, &err), 0);
    EXPECT_EQ(err, "");
    // Start-up failures of the window system end with 1 after their message.
    struct FailCase {
        const char* point;
        const char* text;
    };
    for (const FailCase& c : {FailCase{"com.init", "CoInitialize Failed!"},
                              FailCase{"dshow.create", "Failed to initialze DirectShow!"},
                              FailCase{"video.init", "RegisterClass Failed! Error=0x80004005"},
                              FailCase{"win.create", "Failed to create the main window! Error=0x80004005"}}) {
        EXPECT_EQ(RunProgram({"1", clip_}, dir_, &err, c.point), 1) << c.point;
        EXPECT_NE(err.find(c.text), std::string::npos) << c.point << ": " << err;
    }
}

// The game's own line: "cinebox.exe 2 data\video\Extro.mpg data\video\Credits.mpg", with the
// program found without ".exe" and the files found through Windows separators and letter case.
TEST_F(CineboxTest, TheGamesCommandLine) {
    const std::string game = dir_ + "/game";
    const std::string cmd = "mkdir -p '" + game + "/data/video' && cp '" + clip_ + "' '" + game +
                            "/data/video/extro.mpg' && cp '" + clip_ + "' '" + game +
                            "/data/video/CREDITS.MPG' && ln -sf '" + kCinebox + "' '" + game + "/cinebox'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    plat::Process p;
    ASSERT_EQ(plat::StartProcess("cinebox.exe 2 data\\video\\Extro.mpg data\\video\\Credits.mpg",
                                 game.c_str(), true, &p),
              0);
    EXPECT_EQ(p.exitCode, 0);
}

// Both files play, then the program starts in the given directory with its arguments.
TEST_F(CineboxTest, ProgramStartsInItsDirectoryAfterTheFiles) {
    const std::string work = dir_ + "/Work";
    const std::string record = dir_ + "/record.txt";
    ASSERT_EQ(system(("mkdir -p '" + work + "' && cp '" + kHelper + "' '" + work + "/helper'").c_str()), 0);
    unlink(record.c_str());
    std::string err;
    const uint32_t start = plat::Ticks();
    EXPECT_EQ(RunProgram({"2", clip_, clip_, "helper.exe", "work", "--record", record, "\"two words\""}, dir_,
                         &err),
              0);
    EXPECT_GE(plat::Ticks() - start, 2000u); // two 1 s films played before
    EXPECT_EQ(err, "");
    std::string rec;
    for (int i = 0; i < 250 && rec.empty(); ++i) {
        plat::Sleep(20);
        rec = ReadAll(record);
    }
    EXPECT_EQ(rec, work + "|--record|" + record + "|two words\n");
    // A program that cannot be started is reported with the directory it was looked for in.
    EXPECT_EQ(RunProgram({"1", clip_, "no_such_program", "work", "-a"}, dir_, &err), 0);
    EXPECT_NE(err.find("Can't Create Process \"" + work + "/no_such_programno_such_program -a\" "),
              std::string::npos)
        << err;
}

// Files that are not videos, truncated or damaged: the failure text, then the next file; no
// crash and no hang.
TEST_F(CineboxTest, BadFilesAreReportedAndSkipped) {
    const std::string text = dir_ + "/notes.mpg";
    std::ofstream(text) << "not a video\n";
    const std::string good = ReadAll(clip_);
    const std::string cut = dir_ + "/cut.mpg";
    std::ofstream(cut, std::ios::binary) << good.substr(0, 1500);
    std::string damaged = good;
    for (size_t i = 3000; i < damaged.size(); i += 97)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    const std::string bad = dir_ + "/damaged.mpg";
    std::ofstream(bad, std::ios::binary) << damaged;
    std::string err;
    EXPECT_EQ(RunProgram({"5", text, cut, bad, dir_, clip_}, dir_, &err), 0);
    EXPECT_NE(err.find("Failed to play file \"" + text + "\""), std::string::npos) << err;
    EXPECT_NE(err.find("Failed to play file \"" + dir_ + "\""), std::string::npos) << err;
}

// On a real X server (Xvfb, 800 × 600): a screenshot taken while a 16:9 film plays full screen
// shows its red and blue halves, scaled to the screen's width, between black bars.
TEST_F(CineboxTest, XvfbScreenshotShowsTheFilm) {
    for (const char* tool : {"xvfb-run", "import", "xauth"})
        ASSERT_NE(plat::FindProgram(tool), "") << tool << " is missing (scripts/packages.txt)";
    clips::Options o;
    o.seconds = 10;
    o.width = 320;
    o.height = 180;
    o.sound = false;
    const std::string film = dir_ + "/wide.mpg";
    ASSERT_TRUE(clips::Make(film, o));
    const std::string shots = dir_ + "/shots";
    const std::string script = dir_ + "/xvfb.sh";
    // The film is played by the real program on the X driver; screenshots are taken every half
    // second; then the program is told to close (SIGTERM arrives as a window close). Leak
    // checking is left to the runs under the dummy driver: the X and D-Bus client libraries keep
    // allocations to the end of the process.
    std::ofstream(script) << "unset SDL_VIDEODRIVER\n"
                             "export SDL_AUDIODRIVER=dummy CORV_MSGBOX=stderr ASAN_OPTIONS=detect_leaks=0\n"
                             "mkdir -p \"$3\"\n"
                             "\"$1\" 1 \"$2\" & pid=$!\n"
                             "i=0\n"
                             "while [ $i -lt 12 ] && kill -0 $pid 2>/dev/null; do\n"
                             "  sleep 0.5; i=$((i+1))\n"
                             "  import -depth 8 -window root \"$3/shot$i.ppm\" 2>/dev/null\n"
                             "done\n"
                             "kill -TERM $pid 2>/dev/null; wait $pid; echo $? > \"$3/rc\"\n";
    plat::Process p;
    ASSERT_EQ(plat::StartProgram({"xvfb-run", "-a", "-s", "-screen 0 800x600x24 -nolisten tcp", "sh", script,
                                  kCinebox, film, shots},
                                 dir_.c_str(), true, &p),
              0);
    EXPECT_EQ(p.exitCode, 0);
    EXPECT_EQ(ReadAll(shots + "/rc"), "0\n"); // closed in order

    int matching = 0;
    for (int i = 1; i <= 12; ++i) {
        // P6 with maxval 255: "P6\n800 600\n255\n" then RGB bytes.
        const std::string img = ReadAll(shots + "/shot" + std::to_string(i) + ".ppm");
        const std::string header = "P6\n800 600\n255\n";
        if (img.size() != header.size() + 800 * 600 * 3 || img.compare(0, header.size(), header) != 0)
            continue;
        auto at = [&](int x, int y) {
            const size_t off = header.size() + (static_cast<size_t>(y) * 800 + x) * 3;
            return std::array<int, 3>{static_cast<uint8_t>(img[off]), static_cast<uint8_t>(img[off + 1]),
                                      static_cast<uint8_t>(img[off + 2])};
        };
        bool ok = true;
        for (int x = 20; x < 800; x += 60) {
            for (int y : {10, 60, 590}) { // bars: the film is 800 × 450 at y 75 … 524
                const auto c = at(x, y);
                ok = ok && c[0] < 16 && c[1] < 16 && c[2] < 16;
            }
            for (int y = 90; y < 520; y += 40) {
                const auto c = at(x, y);
                if (x < 390)
                    ok = ok && c[0] > 180 && c[1] < 80 && c[2] < 80;
                else if (x > 410)
                    ok = ok && c[2] > 180 && c[0] < 80 && c[1] < 80;
            }
        }
        matching += ok ? 1 : 0;
    }
    EXPECT_GE(matching, 1) << "no screenshot showed the film";
}

} // namespace
