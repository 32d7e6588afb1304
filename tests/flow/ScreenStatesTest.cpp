// The game screen's states around the game view, driven pass by pass inside a whole program
// start: which music plays when, the zoom a loaded game brings, and the in-game button where the
// board is covered.
#include "ScreenHarness.h"

#include "Input/KeyTables.h"
#include "Platform/Media/PlatAudio.h"
#include "app/AppTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace screenharness;

namespace {

namespace fs = std::filesystem;

// Slots 1 and 4 play (figures Ilsene and Tavrel), both people.
constexpr const char* kTwoPeople = "#id_player_1 = \"0\"\n#id_player_2 = \"1\"\n#id_player_3 = \"2\"\n"
                                   "#id_player_4 = \"3\"\n#player_1_active = \"true\"\n"
                                   "#player_2_active = \"false\"\n#player_3_active = \"false\"\n"
                                   "#player_4_active = \"true\"\n#ai_player_1 = \"0\"\n#ai_player_4 = \"0\"\n"
                                   "#name_player_1 = \"Anna\"\n#name_player_4 = \"Ben\"\n";

// Centres of the main menu's buttons, the list screens' first row and OK button, the OK button of
// the two-button requester, the in-game menu's "quit game" and the in-game button.
constexpr int kPlayX = 289, kPlayY = 170;
constexpr int kLoadX = 276, kLoadY = 337;
constexpr int kRiddlesX = 536, kRiddlesY = 219;
constexpr int kTutorialX = 538, kTutorialY = 368;
constexpr int kListRowX = 400, kListRowY = 166;
constexpr int kListOkX = 256, kListOkY = 423;
constexpr int kRequesterOkX = 320, kRequesterOkY = 325;
constexpr int kQuitGameX = 408, kQuitGameY = 397;
constexpr int kIngameButtonX = 32, kIngameButtonY = 572;

// A file of the mirrored data set replaced by the test's own (the mirror's files are links into
// the shared data set, which a write must not reach).
void Replace(const apptest::RunDir& dir, const std::string& name, const std::string& text) {
    fs::remove(dir.Path() / name);
    dir.Write(name, text);
}

class ScreenStates : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(apptest::DataRoot().empty()) << "the data set of this build is missing";
        dir_ = std::make_unique<apptest::RunDir>();
        Replace(*dir_, "data/player.cfg", kTwoPeople);
    }
    std::unique_ptr<apptest::RunDir> dir_;
};

} // namespace

// The game music starts with the screen; the tutorial plays its own track once, and when the
// music timer runs out (72 s) the game music comes back. When the program ends the music stops.
TEST_F(ScreenStates, TheTutorialsTrackGivesWayToTheGameMusicAndTheMusicEndsWithTheProgram) {
    bool heard = false;
    const int rc = screenharness::Run([&](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        Pass(screen, control);
        Pass(screen, control);
        if (!plat::MusicPlaying()) return; // no sound device: nothing to hear
        heard = true;
        EXPECT_EQ(plat::MusicPlayingTrack(), 2);
        ClickAndPass(screen, control, kTutorialX, kTutorialY);
        ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::GAME));
        EXPECT_EQ(plat::MusicPlayingTrack(), 3);
        // 80 s of game clock in a moment
        GameClock().SetSpeed(1600.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        GameClock().Update();
        GameClock().SetSpeed(1.0f);
        Pass(screen, control);
        EXPECT_EQ(plat::MusicPlayingTrack(), 2) << "the music timer brings the game music back";
    });
    EXPECT_EQ(rc, 0);
    if (!heard) GTEST_SKIP() << "no music device";
    EXPECT_FALSE(plat::MusicPlaying()) << "the music plays on after the program";
}

// A game saved in the close-up loads into the close-up: the view is rebuilt around the zoom the
// saved game holds instead of falling back to the overview.
TEST_F(ScreenStates, AGameSavedInTheCloseUpLoadsIntoTheCloseUp) {
    const int rc = screenharness::Run([&](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
        Pass(screen, control);
        Pass(screen, control);
        ClickAndPass(screen, control, kPlayX, kPlayY);
        ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::GAME));
        GAMEMAP& map = *screen.Map();
        ASSERT_TRUE(PassUntil(screen, control, [&] { return map.turn.state == TURN_START; }));
        map.Iso()->SetZoom(1);
        std::snprintf(data.save_name, sizeof data.save_name, "%s", "closeup.sav");
        ASSERT_TRUE(map.SaveGame(data));
        map.Iso()->SetZoom(0);
        fs::remove(dir_->Path() / "SaveGame" / "autosave.sav"); // the list shows the one game

        // Escape, "quit game", "load game", the game, OK
        KeyUp(KEY_ESCAPE);
        ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::INGAME_MENU));
        Pass(screen, control);
        ClickAndPass(screen, control, kQuitGameX, kQuitGameY);
        ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::MAIN_MENU));
        Pass(screen, control);
        ClickAndPass(screen, control, kLoadX, kLoadY);
        ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::LOAD_LIST));
        Pass(screen, control);
        ClickAndPass(screen, control, kListRowX, kListRowY);
        ClickAndPass(screen, control, kListOkX, kListOkY);
        ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::GAME));
        EXPECT_EQ(map.Iso()->GetZoom(), 1);
        Pass(screen, control);
        EXPECT_EQ(map.Iso()->GetZoom(), 1);
    });
    EXPECT_EQ(rc, 0);
}

// After a riddle that was not the highest unlocked one, OK leads to the riddle list. The list lies
// over the board; the in-game button is hidden with it, and a click where it stood opens nothing.
TEST_F(ScreenStates, TheRiddleListAfterARiddleHidesTheInGameButton) {
    Replace(*dir_, "data/riddles/riddle.cfg", "#dle = \"3\"\r\n#set = \"50\"\r\n");
    const int rc = screenharness::Run([&](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
        Pass(screen, control);
        Pass(screen, control);
        ClickAndPass(screen, control, kRiddlesX, kRiddlesY);
        ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::RIDDLE_LIST));
        Pass(screen, control);
        ClickAndPass(screen, control, kListRowX, kListRowY); // riddle 1
        ClickAndPass(screen, control, kListOkX, kListOkY);
        ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::GAME));
        GAMEMAP& map = *screen.Map();
        ASSERT_EQ(map.turn.riddle, 1);
        Pass(screen, control);

        // the riddle is solved
        map.players[0].points = 40;
        map.turn.state = TURN_GAME_OVER;
        Pass(screen, control);
        Pass(screen, control);
        ClickAndPass(screen, control, kRequesterOkX, kRequesterOkY);
        ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::RIDDLE_LIST));
        Pass(screen, control);

        ClickAndPass(screen, control, kIngameButtonX, kIngameButtonY);
        EXPECT_EQ(screen.State(), SCREEN_STATE::RIDDLE_LIST);
        EXPECT_EQ(data.paused, 0);
        // the list still answers: Back returns to the main menu
        KeyUp(KEY_ESCAPE);
        Pass(screen, control);
        EXPECT_EQ(screen.State(), SCREEN_STATE::MAIN_MENU);
    });
    EXPECT_EQ(rc, 0);
}
