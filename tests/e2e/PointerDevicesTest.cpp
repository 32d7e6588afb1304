// The game program with the pointer devices a desktop player has: on a real X server (Xvfb, full
// screen, the frame scaled by 1.28) every click xdotool makes on a title-menu button is taken,
// however short; the grab keeps the old relative pointer; a game controller alone and a touch
// screen alone play through the scripted input's pad and touch commands.
#include "GameRun.h"

#include "Board/HighscoreTable.h"
#include "support/Json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

using namespace e2e;
using progrun::Picture;
using progrun::ReadPng;

namespace {

bool XToolsThere() {
    return fs::exists("/usr/bin/Xvfb") && fs::exists("/usr/bin/xdotool") && fs::exists("/usr/bin/import");
}

// A command on the X server of display; its exit code.
int OnDisplay(const std::string& display, const std::string& command) {
    return std::system(("DISPLAY=" + display + " " + command + " >/dev/null 2>&1").c_str());
}

// The X screen (1024 × 768) as the 800 × 600 frame it shows (nearest pixels).
Picture ScreenAsFrame(const std::string& display, const fs::path& png) {
    OnDisplay(display, "import -window root -depth 8 '" + png.string() + "'");
    const Picture screen = ReadPng(png.string());
    Picture frame;
    if (screen.w != 1024 || screen.h != 768) return frame;
    frame.w = 800;
    frame.h = 600;
    frame.rgb.resize(800 * 600 * 3);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const uint8_t* p = screen.At(x * 1024 / 800, y * 768 / 600);
            std::copy(p, p + 3, &frame.rgb[(static_cast<size_t>(y) * 800 + x) * 3]);
        }
    return frame;
}

bool MainMenuShown(const Picture& p) {
    return p.w == 800 && MenuButtonsLit(p) == 4;
}
bool HighscoresShown(const Picture& p) {
    return p.w == 800 && MenuButtonsLit(p) == 0 &&
           CountPixels(p, kHighscoreOk.x - 50, kHighscoreOk.y - 12, kHighscoreOk.x + 50, kHighscoreOk.y + 12,
                       Parchment) > 1000;
}

// Screenshots until shown() holds or ms have gone by.
bool WaitFor(const std::string& display, const fs::path& png,
             const std::function<bool(const Picture&)>& shown, int ms) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
         std::chrono::steady_clock::now() < end;) {
        if (shown(ScreenAsFrame(display, png))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace

TEST_F(Game, OnARealXServerEveryClickOnATitleMenuButtonIsTakenHoweverShort) {
    if (!XToolsThere()) GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick (scripts/packages.txt)";
    progrun::Xvfb x("1024x768x24");
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    GameDir dir;
    // The X client libraries keep a few allocations for the process's life: no leak report.
    auto game = dir.Start("wait 600000\n", "run",
                          {"DISPLAY=" + x.Display(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                           "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(game->Started());
    const fs::path shot = dir / "shot.png";
    ASSERT_TRUE(WaitFor(x.Display(), shot, MainMenuShown, 90000)) << dir.Err();
    // The Highscores button's centre, frame (560, 289), on the screen.
    const std::string at =
        "mousemove " + std::to_string(560 * 1024 / 800) + " " + std::to_string(289 * 768 / 600);
    struct Series {
        const char* gap; // between press and release
        int taken = 0;
    };
    Series series[] = {{""}, {"sleep 0.1 "}};
    for (Series& s : series) {
        for (int i = 0; i < 20; ++i) {
            // a player's click comes a moment after the menu is back, not in its first frame
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            OnDisplay(x.Display(), "xdotool " + at + " mousedown 1 " + s.gap + "mouseup 1");
            if (WaitFor(x.Display(), shot, HighscoresShown, 8000)) {
                ++s.taken;
                if (i == 0)
                    fs::copy_file(shot,
                                  dir / (std::string("highscores_") + (*s.gap ? "100" : "0") + "ms.png"));
            }
            OnDisplay(x.Display(), "xdotool key Escape");
            ASSERT_TRUE(WaitFor(x.Display(), shot, MainMenuShown, 6000))
                << "back to the title menu, click " << i;
        }
    }
    EXPECT_EQ(series[0].taken, 20) << "press and release at once";
    EXPECT_EQ(series[1].taken, 20) << "100 ms between press and release";
    game->Signal(SIGTERM);
    EXPECT_EQ(game->Wait(30000), 0) << dir.Err();
}

TEST_F(Game, WithTheGrabThePointerIsReadAsRelativeMotionAndStillClicks) {
    // --grab-pointer: the scripted pointer moves by relative motion that the game adds up (under
    // the dummy driver no grab can be taken, the reading is the grab's all the same).
    GameDir dir;
    const std::string s = Wait(kStartupMs) + Click(kMenuHighscores) + Wait(1500) +
                          "dump grab_highscores.png\n" + Key("Escape") + Wait(1200) + "dump grab_menu.png\n" +
                          Click(kMenuQuit) + Wait(4000) + "quit\n";
    auto game = dir.Start(s, "run", {}, {"--grab-pointer"});
    ASSERT_TRUE(game->Started());
    ASSERT_EQ(game->Wait(90000), 0) << dir.Err();
    EXPECT_TRUE(HighscoresShown(ReadPng((dir / "grab_highscores.png").string())));
    EXPECT_TRUE(MainMenuShown(ReadPng((dir / "grab_menu.png").string())));
}

TEST_F(Game, AGameControllerAloneLoadsAGameAndPlaysTheLastWalkHome) {
    GameDir dir;
    // Anna (a person) has only the way home left; the previous push left the stack tile at a
    // blocked slot, and the next slot's push opens her way (corvtool's preparation says where).
    int code = -1;
    const nlohmann::json deal = corvtest::ParseJson(
        dir.Tool("deal --levels h,2 --names Anna,Robo --time-limit --seed 7 dealt.sav", &code));
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(deal.contains("seats"));
    int anna = -1; // the seats are in turn order
    for (size_t i = 0; i < deal["seats"].size(); ++i)
        if (deal["seats"][i].value("name", "") == "Anna") anna = static_cast<int>(i);
    ASSERT_GE(anna, 0);
    fs::create_directories(dir / "SaveGame");
    const std::string prep =
        dir.Tool(std::string("prepare endgame dealt.sav SaveGame/endgame.sav --pushed ") +
                     (anna == 0 ? "--goals-left 1,4 --points 900,300 --current 0"
                                : "--goals-left 4,1 --points 300,900 --current 1"),
                 &code);
    ASSERT_EQ(code, 0) << prep;
    const int home = corvtest::JsonInt(prep, "/goal_field");
    const int start = corvtest::JsonInt(prep, "/seats/" + std::to_string(anna) + "/position");
    ASSERT_GE(home, 0) << prep;
    ASSERT_GE(start, 0) << prep;

    // The title menu: from the screen's centre left reaches Load game, A opens the list; up to its
    // item, A picks it; down (Back) and left (Load), A loads.
    std::string s = Wait(kStartupMs) + "pad attach\npad left\n" + Wait(300) + "dump pad_menu.png\npad a\n" +
                    Wait(1500) + "pad up\n" + Wait(300) + "pad a\n" + Wait(500) + "pad down\n" + Wait(300) +
                    "pad left\n" + Wait(300) + "dump pad_list.png\npad a\n" + Wait(4000);
    // The turn: A on the goal box; the stack tile on from the blocked slot (right), turned four
    // times (B), so that the board stays as prepared, and pushed in (A).
    s += "pad a\n" + Wait(900) + "dump pad_turn.png\npad right\n" + Wait(400);
    for (int i = 0; i < 4; ++i)
        s += "pad b\n" + Wait(400);
    s += "pad a\n" + Wait(3000);
    // The target field from Anna's corner to her home, then A walks there.
    for (int c = start % 9; c != home % 9; c += c < home % 9 ? 1 : -1)
        s += std::string("pad ") + (c < home % 9 ? "right" : "left") + "\n" + Wait(150);
    for (int r = start / 9; r != home / 9; r += r < home / 9 ? 1 : -1)
        s += std::string("pad ") + (r < home / 9 ? "down" : "up") + "\n" + Wait(150);
    s += "dump pad_target.png\npad a\n" + Wait(16000) + "dump pad_winner.png\n";
    // The winner requester, the ceremony and the highscore list: a direction brings the focus to
    // their one button, A presses it.
    for (const char* next : {"pad_ceremony.png", "pad_highscores.png", "pad_back.png"})
        s += "pad up\n" + Wait(300) + "pad a\n" + Wait(2500) + "dump " + next + "\n";
    s += "quit\n";
    auto game = dir.Start(s);
    ASSERT_TRUE(game->Started());
    ASSERT_EQ(game->Wait(150000), 0) << dir.Err();
    EXPECT_NE(dir.Log().find("PLATFORM: game controller connected"), std::string::npos);

    const std::string table = dir.Read("data/highscore.dat");
    HIGHSCORE_TABLE t;
    t.LoadFromMemory(reinterpret_cast<const uint8_t*>(table.data()), table.size());
    ASSERT_EQ(t.Count(), 1) << "the walk home ends the game";
    EXPECT_EQ(t.Entry(0)->name, "Anna");
    EXPECT_TRUE(HighscoresShown(ReadPng((dir / "pad_highscores.png").string())));
    EXPECT_TRUE(MainMenuShown(ReadPng((dir / "pad_back.png").string())));
}
