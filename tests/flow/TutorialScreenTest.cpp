// The tutorial on the game screen inside a whole program start, played to its end by a player who
// clicks, double-clicks and walks where the script asks, with Escape and "Go on" in the middle of
// a turn the script plays for Sulva. The player's own files (the autosave, the highscore table,
// the settings) are byte for byte what they were before.
#include "ScreenHarness.h"

#include "Ai/Graph.h"
#include "Png/PngWriter.h"
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Gfx/GfxSys.h"
#include "Input/KeyTables.h"
#include "Platform/Media/PlatDisplay.h"
#include "Puzzle/PuzzleMap.h"
#include "Puzzle/Tutorial.h"
#include "Res/BcfWriter.h"
#include "Res/Fcf.h"
#include "Board/HighscoreTable.h"
#include "Sound/Soma.h"
#include "app/AppTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

using namespace screenharness;

namespace {

namespace fs = std::filesystem;

constexpr int kMenuTutorialX = 538, kMenuTutorialY = 367;
constexpr int kGoOnX = 474, kGoOnY = 327; // the quit requester's second button
constexpr int kCeremonyOkX = 32, kCeremonyOkY = 572;
// The game clock runs this much faster than real time: the script's delays and the walks pass
// sooner, their order stays.
constexpr float kClockSpeed = 3.0f;
constexpr uint32_t kNarrationMs = 300;
// The top-left corners of the twelve insert arrows of the game view.
struct ArrowAt {
    int x, y;
};
constexpr ArrowAt kArrowAt[12] = {{480, 40},  {561, 115}, {649, 193}, {645, 375}, {556, 461}, {466, 542},
                                  {102, 378}, {190, 457}, {282, 537}, {279, 31},  {191, 117}, {99, 199}};

// The tutorial's narration with every line cut to its first 300 ms, so that the script's own
// delays, the walks and the player's clicks set the pace.
bool CutNarration(const fs::path& to) {
    FCF_LIBRARY lib;
    const std::string from = apptest::DataRoot() + "/data/snd/tutorial.bcf";
    if (lib.Load(from.c_str(), FCF_LOAD_OWNED) != 0) return false;
    BCF_WRITER out;
    for (int32_t i = 0; i < lib.EntryCount(); ++i) {
        const auto* data = static_cast<const uint8_t*>(lib.GetItem(i));
        SOMA_HEADER h{};
        if (data == nullptr ||
            SOMA_CheckBlock(data, static_cast<uint32_t>(lib.GetEntrySize(i)), &h) != SOMA_BLOCK_OK)
            return false;
        const uint32_t frame = static_cast<uint32_t>(h.channels) * (h.bits / 8u);
        const uint32_t keep = std::min(h.length, h.rate * kNarrationMs / 1000u * frame);
        BCF_WRITER_ENTRY e;
        const BCF_ENTRY* info = lib.GetEntryInfo(i);
        e.name.assign(info->name, strnlen(info->name, BCF_NAME_SIZE));
        e.attr1 = static_cast<int32_t>(kNarrationMs);
        e.data.assign(data, data + SOMA_HEADER_SIZE + keep);
        for (int b = 0; b < 4; ++b)
            e.data[16 + static_cast<size_t>(b)] = static_cast<uint8_t>(keep >> (8 * b));
        if (!out.Add(std::move(e))) return false;
    }
    return out.Save(to.string().c_str());
}

// The same with the base library up for the container's reading (the program starts its own).
bool WriteShortNarration(const fs::path& to) {
    if (InitBLMEM(nullptr, 0x10000) != 0) return false;
    const bool ok = InitBL() == 0 && CutNarration(to);
    FreeBL();
    FreeBLMEM(nullptr);
    return ok;
}

// The frame on screen as a PNG picture in the directory CORV_FRAME_DIR names (the run directory
// otherwise).
void DumpFrame(const fs::path& runDir, const std::string& name) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (gfxsys == nullptr || !plat::CopyPresentedFrame(gfxsys->directDraw, &rgb, &w, &h)) return;
    const char* dir = std::getenv("CORV_FRAME_DIR");
    const fs::path path = (dir != nullptr && *dir != '\0' ? fs::path(dir) : runDir) / name;
    png::WriteFile(path.string(), rgb.data(), w, h, png::Channels::kRgb);
}

// Every file below SaveGame and the player's other files, with their bytes.
std::map<std::string, std::string> PlayerFiles(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir / "SaveGame"))
        files["SaveGame/" + e.path().filename().string()] = apptest::ReadFile(e.path());
    for (const char* f : {"data/highscore.dat", "data/player.cfg", "data/riddles/riddle.cfg"})
        files[f] = apptest::ReadFile(dir / f);
    return files;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A press and, a tenth of a second later, the release at (x, y), queued as the mouse queues them.
void ClickAt(MAINMAP& screen, GLOBAL_CONTROL_BASE& control, int x, int y) {
    MoveTo(x, y);
    Post(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
    for (int i = 0; i < 4; ++i) {
        Pass(screen, control);
        Sleep(25);
    }
    Post(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
    Pass(screen, control);
}

// Two clicks close together: the second press comes as the double click and its press.
void DoubleClickAt(MAINMAP& screen, GLOBAL_CONTROL_BASE& control, int x, int y) {
    MoveTo(x, y);
    Post(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
    Pass(screen, control);
    Post(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
    Pass(screen, control);
    Post(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDBLCLK);
    Post(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONDOWN);
    Pass(screen, control);
    Post(IOEVE_MOUSE | IOEVE_POSITION, IOMSG_LBUTTONUP);
    Pass(screen, control);
}

// A key pressed and released, queued as the keyboard queues them.
void PressKey(MAINMAP& screen, GLOBAL_CONTROL_BASE& control, uint32_t key) {
    Post(IOEVE_KEYDOWN, IOMSG_KEYDOWN, key);
    Pass(screen, control);
    Post(IOEVE_KEYUP, IOMSG_KEYUP, key);
    Pass(screen, control);
}

// The arrow key of one step along the shortest walk to the current player's goal, 0 when there
// is none.
uint32_t StepTowardsGoal(GAMEMAP& map) {
    const int p = map.GetCurrentPlayer();
    const int from = map.GetPlayerField(p), to = map.GetCurrentGoalField(p);
    GRAPH g;
    if (from < 0 || to < 0 || !g.InitFromBoard(map)) return 0;
    const int a = map.GetUniqueId(from), z = map.GetUniqueId(to);
    if (!g.IsReachable(a, z) || g.FindPaths(a, z) <= 0) return 0;
    int n = 0;
    int* path = g.GetShortestPath(n);
    uint32_t key = 0;
    if (path != nullptr && n >= 2) {
        const int d = map.FindFieldOfId(path[1]) - from;
        key = d == -9 ? KEY_UP : d == 9 ? KEY_DOWN : d == -1 ? KEY_LEFT : KEY_RIGHT;
    }
    GRAPH::FreeIds(path);
    return key;
}

// What the player does in a pass of the tutorial: where the current step waits for a click or a
// double click, it is given once it can take effect (the goal box at a turn's start, an arrow in
// the shift phase, a field in the move phase); where it lets the arrow keys through in the
// close-up, one step towards the goal. True when the player acted.
bool PlayerActs(MAINMAP& screen, GLOBAL_CONTROL_BASE& control) {
    GAMEMAP& map = *screen.Map();
    const TUTORIAL& tut = screen.Tutorial();
    const int s = tut.CurrentStep();
    if (!tut.Active() || s < 0 || s >= tut.StepCount() || map.IsAnimationRunning()) return false;
    if (FigureWalks(map, map.GetCurrentPlayerId())) return false;
    const int state = map.turn.state;
    for (const TUTORIAL_ACTION& a : tut.Step(s).actions) {
        if (a.done) continue;
        if (a.waitClick || a.waitDouble) {
            // on the insert arrow that lies in the area (the one that blinks), else its middle
            int x = a.area.x + a.area.w / 2, y = a.area.y + a.area.h / 2;
            for (const ArrowAt& at : kArrowAt)
                if (a.area.Contains(at.x + 23, at.y + 23)) {
                    x = at.x + 23;
                    y = at.y + 23;
                }
            const bool goalBox = corv::ScreenInput::kGoalBoxArea.Contains(x, y);
            const bool arrow = !goalBox && a.area.w == 90; // the script's arrow areas are 90 x 90
            if (goalBox && state != TURN_START) continue;
            if (arrow && state != TURN_SHIFT) continue;
            if (!goalBox && !arrow && state != TURN_MOVE) continue;
            if (a.waitDouble)
                DoubleClickAt(screen, control, x, y);
            else
                ClickAt(screen, control, x, y);
            return true;
        }
        if (a.passArrows && state == TURN_MOVE && map.Iso()->GetZoom() == 1) {
            const uint32_t key = StepTowardsGoal(map);
            if (key == 0) return false;
            PressKey(screen, control, key);
            return true;
        }
    }
    return false;
}

class TutorialScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(apptest::DataRoot().empty()) << "the data set of this build is missing";
        dir_ = std::make_unique<apptest::RunDir>();
        const fs::path d = dir_->Path();
        fs::remove(d / "data/snd/tutorial.bcf");
        ASSERT_TRUE(WriteShortNarration(d / "data/snd/tutorial.bcf"));
        // The player's own game and results, which the tutorial must leave alone.
        fs::create_directories(d / "SaveGame");
        fs::copy_file(d / "data/tutorial/tut_undo.sav", d / "SaveGame/autosave.sav");
        HIGHSCORE_TABLE table;
        table.Insert(1900, "Anna", 1);
        table.Insert(700, "Ben", 2);
        ASSERT_TRUE(table.Save((d / "data/highscore.dat").string().c_str()));
    }
    void TearDown() override { GameClock().SetSpeed(1.0f); }
    std::unique_ptr<apptest::RunDir> dir_;
};

} // namespace

TEST_F(TutorialScreen, PlaysToItsEndThroughGoOnInAScriptedTurnAndLeavesThePlayersFilesAlone) {
    const fs::path d = dir_->Path();
    const auto before = PlayerFiles(d);
    int escapedPlayer = -1, escapedState = -1, sulvaGoalsAtEscape = -1, sulvaGoalsAfterTurn = -1;
    int lastStep = -1;
    SCREEN_STATE stateAfter = SCREEN_STATE::LOADING;
    bool requesterOpened = false;
    const int rc = screenharness::Run([&](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        Pass(screen, control); // the main menu appears
        Pass(screen, control);
        ClickAt(screen, control, kMenuTutorialX, kMenuTutorialY);
        ASSERT_TRUE(PassUntil(
            screen, control,
            [&] { return screen.State() == SCREEN_STATE::GAME && screen.Tutorial().Active(); }, 10000));
        GameClock().SetSpeed(kClockSpeed);
        GAMEMAP& map = *screen.Map();
        const TUTORIAL& tut = screen.Tutorial();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(400);
        bool escaped = false;
        while (tut.Active() && std::chrono::steady_clock::now() < end) {
            Pass(screen, control);
            Sleep(5);
            const int s = tut.CurrentStep();
            if (s != lastStep) {
                lastStep = s;
                if (s == 28) sulvaGoalsAfterTurn = map.players[0].goalsLeft;
                if (s == tut.StepCount() - 1) {
                    Pass(screen, control);
                    DumpFrame(d, "tutorial_last_step.png");
                }
            }
            // Sulva's second turn, played by the script: Escape after its first stack tile move,
            // "Go on" three seconds later.
            if (!escaped && s == 26 && tut.Step(26).actions[3].done && !tut.Step(26).actions[4].done) {
                escaped = true;
                escapedPlayer = map.GetCurrentPlayer();
                escapedState = map.turn.state;
                sulvaGoalsAtEscape = map.players[0].goalsLeft;
                PressKey(screen, control, KEY_ESCAPE);
                requesterOpened = PassUntil(
                    screen, control,
                    [&] { return screen.State() == SCREEN_STATE::TUTORIAL_QUIT && tut.Suspended(); }, 5000);
                Pass(screen, control);
                DumpFrame(d, "tutorial_quit_requester.png");
                const auto resume = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                PassUntil(screen, control, [&] { return std::chrono::steady_clock::now() > resume; });
                ClickAt(screen, control, kGoOnX, kGoOnY);
                PassUntil(
                    screen, control, [&] { return screen.State() == SCREEN_STATE::GAME && !tut.Suspended(); },
                    5000);
                continue;
            }
            if (PlayerActs(screen, control)) Sleep(100);
        }
        GameClock().SetSpeed(1.0f);
        ASSERT_FALSE(tut.Active()) << "the script stopped at step " << tut.CurrentStep();
        // Sulva is home: the game is over and shows its ceremony, without a new highscore entry
        // (the winner requester would come first).
        ASSERT_TRUE(PassUntil(
            screen, control, [&] { return screen.State() == SCREEN_STATE::CEREMONY; }, 10000))
            << "state " << static_cast<int>(screen.State());
        for (int i = 0; i < 20; ++i)
            Pass(screen, control);
        DumpFrame(d, "tutorial_ceremony.png");
        ClickAt(screen, control, kCeremonyOkX, kCeremonyOkY);
        PassUntil(
            screen, control, [&] { return screen.State() == SCREEN_STATE::MAIN_MENU; }, 5000);
        stateAfter = screen.State();
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(lastStep, 54) << "past the last of the 54 steps";
    EXPECT_TRUE(requesterOpened);
    EXPECT_EQ(escapedPlayer, 0) << "Escape in Sulva's scripted turn";
    EXPECT_EQ(escapedState, TURN_SHIFT);
    EXPECT_EQ(sulvaGoalsAfterTurn, sulvaGoalsAtEscape - 1) << "her turn went on to her goal";
    EXPECT_EQ(stateAfter, SCREEN_STATE::MAIN_MENU);
    // The player's files: the same names with the same bytes.
    const auto after = PlayerFiles(d);
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name << " is gone";
        EXPECT_TRUE(after.at(name) == bytes) << name << " was changed";
    }
}
