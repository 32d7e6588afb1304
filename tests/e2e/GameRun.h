// A scratch game directory for one or more runs of corvellan: the data set mirrored by symbolic
// links, with the files the game writes (player configuration, riddle progress, highscores)
// copied so that a run never writes into the build's data set; runs under scripted input with
// the log on, and corvtool over the files left behind.
#pragma once

#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// Screen positions (800 x 600) of the controls the scripts press.
struct Pt {
    int x, y;
};
inline constexpr Pt kMenuPlay{289, 170}, kMenuNewGame{259, 257}, kMenuLoad{276, 337}, kMenuQuit{445, 478};
inline constexpr Pt kSetupStart{240, 552};
inline constexpr int kSetupColumnX[4] = {118, 310, 496, 698};
inline constexpr int kSetupNameY = 282, kSetupKindY = 330;
// The open kind list: Human, the computer at the default strength (the third of five, "Cpu:
// Scout"), Off; and each of the seven entries in order.
inline constexpr int kKindEntryY[7] = {372, 407, 442, 477, 512, 547, 582};
inline constexpr int kKindItemY[3] = {kKindEntryY[0], kKindEntryY[3], kKindEntryY[6]};
inline constexpr Pt kIngameContinue{399, 199}, kIngameSave{402, 296}, kIngameQuit{408, 397};
inline constexpr Pt kOkRequesterButton{393, 329};
inline constexpr Pt kListOk{256, 423}, kListBack{496, 423};
inline constexpr int kListFirstItemY = 166, kListItemStep = 17, kListItemX = 420;
inline constexpr Pt kMenuRiddles{536, 218}, kMenuHighscores{560, 289}, kMenuTutorial{538, 367};
inline constexpr Pt kWinnerOk{388, 332}, kOkCancelOk{320, 327}, kOkCancelCancel{474, 327};
inline constexpr Pt kHighscoreOk{400, 578}, kCeremonyOk{32, 572};
// The goal box (pressed to start a turn) and the closed score panel of the game view.
inline constexpr Pt kGoalBox{740, 70}, kScorePanel{60, 35};
// From the start until the main menu is up: the logo stays while the game loads its pictures and
// sprite files, which takes several seconds in a sanitizer build on a busy machine.
inline constexpr int kStartupMs = 14000;

inline std::string Click(Pt p) {
    return "click left " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}
inline std::string Wait(int ms) {
    return "wait " + std::to_string(ms) + "\n";
}
inline std::string Key(const std::string& name, int times = 1) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += "key " + name + "\n";
    return s;
}
inline std::string ListItem(int index) {
    return Click({kListItemX, kListFirstItemY + kListItemStep * index});
}

class GameDir {
public:
    GameDir() {
        char tmpl[] = "/tmp/corv_e2e_XXXXXX";
        dir_ = mkdtemp(tmpl);
        const char* root = std::getenv("CORV_TEST_DATA");
        const fs::path src = root != nullptr ? root : "";
        const std::vector<std::string> writable = {"data/player.cfg", "data/riddles/riddle.cfg",
                                                   "data/highscore.dat"};
        for (const auto& e : fs::recursive_directory_iterator(src / "data")) {
            const fs::path rel = fs::relative(e.path(), src);
            if (e.is_directory()) {
                fs::create_directories(dir_ / rel);
                continue;
            }
            bool copy = false;
            for (const std::string& w : writable)
                copy = copy || rel == fs::path(w);
            if (copy)
                fs::copy_file(e.path(), dir_ / rel);
            else
                fs::create_symlink(e.path(), dir_ / rel);
        }
        fs::copy_file(src / "corvellan.ini", dir_ / "corvellan.ini");
    }
    ~GameDir() {
        std::error_code ec;
        if (std::getenv("CORV_E2E_KEEP") == nullptr) fs::remove_all(dir_, ec);
    }
    GameDir(const GameDir&) = delete;
    GameDir& operator=(const GameDir&) = delete;

    const fs::path& Path() const { return dir_; }
    fs::path operator/(const std::string& rel) const { return dir_ / rel; }
    std::string Read(const std::string& rel) const { return progrun::Slurp((dir_ / rel).string()); }
    void Write(const std::string& rel, const std::string& text) const {
        fs::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel, std::ios::binary) << text;
    }
    std::string Log() const { return Read("LOGFILE.TXT"); }

    // Starts corvellan in the directory with the script; the caller waits for its end.
    // extraEnv ("NAME=value") is set for this run besides, options are start options besides.
    std::unique_ptr<progrun::Child> Start(const std::string& script, const std::string& name = "run",
                                          const std::vector<std::string>& extraEnv = {},
                                          const std::vector<std::string>& options = {}) const {
        Write(name + ".script", script);
        std::vector<std::string> env = {"CORV_INSTANCE_DIR=" + dir_.string(), "CORV_EXEC=off",
                                        "CORV_EXEC_LOG=" + (dir_ / "exec.log").string(), "CORV_LOG=1",
                                        "CORV_INPUT_SCRIPT=" + (dir_ / (name + ".script")).string()};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<std::string> argv{CORV_PROGRAM, "--user-dir", dir_.string()};
        argv.insert(argv.end(), options.begin(), options.end());
        const fs::path old = fs::current_path();
        fs::current_path(dir_);
        // the player's files in the scratch directory, where the data set is: they keep their names
        auto child = std::make_unique<progrun::Child>(argv, env, (dir_ / (name + ".err")).string());
        fs::current_path(old);
        return child;
    }
    // Runs the script to the program's end: its exit code (-1000 when it did not end in time).
    int Run(const std::string& script, const std::string& name = "run", int timeoutMs = 90000,
            const std::vector<std::string>& extraEnv = {}) const {
        auto child = Start(script, name, extraEnv);
        if (!child->Started()) return -2000;
        return child->Wait(timeoutMs);
    }
    std::string Err(const std::string& name = "run") const { return Read(name + ".err"); }

    // corvtool's standard output (its exit code in *code).
    std::string Tool(const std::string& args, int* code = nullptr) const {
        const std::string cmd = "cd '" + dir_.string() + "' && '" CORV_TOOL "' " + args + " 2>/dev/null";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (p == nullptr) return out;
        char buf[4096];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        const int status = pclose(p);
        if (code != nullptr) *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }

private:
    fs::path dir_;
};

// Count of pixels in a rectangle that pass a test.
template <class F> int CountPixels(const progrun::Picture& p, int x0, int y0, int x1, int y1, F f) {
    int n = 0;
    for (int y = y0; y < y1 && y < p.h; ++y)
        for (int x = x0; x < x1 && x < p.w; ++x)
            n += f(p.At(x, y)) ? 1 : 0;
    return n;
}
// The light parchment of the menu buttons and requester buttons.
inline bool Parchment(const uint8_t* c) {
    return c[0] > 200 && c[1] > 180 && c[2] > 130 && c[0] >= c[2];
}
// Pixels that differ clearly between two pictures inside a rectangle (-1: not comparable).
inline int Differing(const progrun::Picture& a, const progrun::Picture& b, int x0, int y0, int x1, int y1) {
    if (a.w != b.w || a.h != b.h || a.w == 0) return -1;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = a.At(x, y);
            const uint8_t* q = b.At(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
        }
    return n;
}
// How many of the main menu's Play, New game, Load game and Quit buttons are drawn.
inline int MenuButtonsLit(const progrun::Picture& p) {
    int lit = 0;
    for (Pt b : {kMenuPlay, kMenuNewGame, kMenuLoad, kMenuQuit})
        lit += CountPixels(p, b.x - 60, b.y - 20, b.x + 60, b.y + 20, Parchment) > 2000;
    return lit;
}

// The end-to-end tests run on a scratch copy of the data set the build generated.
class Game : public ::testing::Test {};

} // namespace e2e
