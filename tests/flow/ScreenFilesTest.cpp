// The game screen with the player's own files missing, damaged or not writable, driven pass by
// pass inside a whole program start: "Play" and "Start" still deal a game, the progress that can
// be read is kept, and the player is told once per kind of trouble in a message over the screen.
#include "ScreenHarness.h"

#include "Board/HighscoreTable.h"
#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Input/KeyTables.h"
#include "Platform/Base/PlatBase.h"
#include "app/AppTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace screenharness;

namespace {

namespace fs = std::filesystem;

// Slots 1 and 4 play (figures Ilsene and Tavrel), both people named Anna and Ben.
constexpr const char* kTwoPeople =
    "#id_player_1 = \"0\"\r\n#id_player_2 = \"1\"\r\n#id_player_3 = \"2\"\r\n#id_player_4 = \"3\"\r\n"
    "#player_1_active = \"true\"\r\n#player_2_active = \"false\"\r\n#player_3_active = \"false\"\r\n"
    "#player_4_active = \"true\"\r\n#ai_player_1 = \"0\"\r\n#ai_player_4 = \"0\"\r\n"
    "#name_player_1 = \"Anna\"\r\n#name_player_4 = \"Ben\"\r\n";
// The players the data set's default.cfg (and so the set-up menu) starts with.
const std::vector<std::string> kDefaultPlayers = {"Ilsene", "Player", "Sulva"};

constexpr int kPlayX = 289, kPlayY = 170;
constexpr int kNewGameX = 259, kNewGameY = 257;
constexpr int kRiddlesX = 536, kRiddlesY = 219;
constexpr int kStartX = 240, kStartY = 552;
constexpr int kNoticeOkX = 393, kNoticeOkY = 329;

void Replace(const apptest::RunDir& dir, const std::string& name, const std::string& text) {
    fs::remove(dir.Path() / name);
    dir.Write(name, text);
}

// A message box stands on the frame: its text lines (in their light grey) are there.
bool NoticeShown(MAINMAP& screen) {
    OSGFX* frame = screen.Frame();
    if (frame == nullptr || gfxsys == nullptr || frame->Lock() != 0) return false;
    const uint32_t ink = gfxsys->ColorRGB(200, 200, 200);
    int n = 0;
    for (int y = 252; y < 304; ++y)
        for (int x = 252; x < 544; ++x)
            n += frame->GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) == ink;
    frame->Unlock();
    return n > 20;
}

std::vector<std::string> Players(const GAMEMAP& map) {
    std::vector<std::string> names;
    for (int p = 0; p < map.GetPlayerCount(); ++p)
        names.push_back(map.players[p].name);
    std::sort(names.begin(), names.end());
    return names;
}

// Passes until the game screen is in play with the first turn's save between turns made.
bool FirstTurn(MAINMAP& screen, GLOBAL_CONTROL_BASE& control) {
    return PassUntil(screen, control, [&] { return screen.Map()->AutosaveCount() > 0; });
}

class ScreenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(apptest::DataRoot().empty()) << "the data set of this build is missing";
        dir_ = std::make_unique<apptest::RunDir>();
        Replace(*dir_, "data/player.cfg", kTwoPeople);
    }
    void TearDown() override { plat::ClearFailPoints(); }
    std::string File(const std::string& name) const { return apptest::ReadFile(dir_->Path() / name); }
    std::unique_ptr<apptest::RunDir> dir_;
};

} // namespace

// A player.cfg that is missing or lacks one quotation mark: "Play" deals the default players and
// says so once; the next "Play" of the run says nothing more.
TEST_F(ScreenFiles, PlayWithoutAReadablePlayerFileDealsTheDefaultPlayersAndSaysSoOnce) {
    std::string noQuote = kTwoPeople;
    noQuote.erase(noQuote.find("Anna") + 4, 1);
    for (const char* file : {static_cast<const char*>(nullptr), noQuote.c_str()}) {
        SCOPED_TRACE(file ? "a missing quote" : "no file");
        fs::remove(dir_->Path() / "data/player.cfg");
        if (file) dir_->Write("data/player.cfg", file);
        const int rc =
            screenharness::Run([&](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
                Pass(screen, control);
                Pass(screen, control);
                ClickAndPass(screen, control, kPlayX, kPlayY);
                ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::GAME));
                EXPECT_EQ(Players(*screen.Map()), kDefaultPlayers);
                Pass(screen, control);
                EXPECT_TRUE(NoticeShown(screen));
                EXPECT_EQ(data.paused, 1) << "the game waits for the message";
                ClickAndPass(screen, control, kNoticeOkX, kNoticeOkY);
                EXPECT_FALSE(NoticeShown(screen));
                EXPECT_EQ(data.paused, 0);

                // back to the menu and "Play" again: the game starts without a second message
                ASSERT_TRUE(FirstTurn(screen, control));
                KeyUp(KEY_ESCAPE);
                ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::INGAME_MENU));
                Pass(screen, control);
                ClickAndPass(screen, control, 408, 397); // quit game
                ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::MAIN_MENU));
                Pass(screen, control);
                ClickAndPass(screen, control, kPlayX, kPlayY);
                ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::GAME));
                Pass(screen, control);
                EXPECT_FALSE(NoticeShown(screen));
                EXPECT_EQ(data.paused, 0);
            });
        EXPECT_EQ(rc, 0);
        if (file) {
            EXPECT_EQ(File("data/player.cfg"), file) << "Play leaves the damaged file alone";
        }
    }
}

// "Start" in the set-up while player.cfg cannot be written: the game plays the players the menu
// shows (not the old file's), the old file is intact, and the player is told.
TEST_F(ScreenFiles, StartWithAnUnwritablePlayerFilePlaysTheSetUpAndSaysSo) {
    const int rc = screenharness::Run([&](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
        Pass(screen, control);
        Pass(screen, control);
        ClickAndPass(screen, control, kNewGameX, kNewGameY);
        ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::SETUP));
        Pass(screen, control);
        plat::SetFailPoint("file.write");
        ClickAndPass(screen, control, kStartX, kStartY);
        ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::GAME));
        plat::ClearFailPoint("file.write");
        EXPECT_EQ(Players(*screen.Map()), kDefaultPlayers) << "the players the set-up menu shows";
        Pass(screen, control);
        EXPECT_TRUE(NoticeShown(screen));
        EXPECT_EQ(data.paused, 1);
        ClickAndPass(screen, control, kNoticeOkX, kNoticeOkY);
        EXPECT_EQ(data.paused, 0);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(File("data/player.cfg"), kTwoPeople);
}

// The saves between turns on a disk that takes nothing: one message, not one per turn; after a
// save that worked, the next failure is told again. The saved games there were stay intact.
TEST_F(ScreenFiles, FailedSavesBetweenTurnsAreToldOnceUntilOneWorksAgain) {
    fs::create_directories(dir_->Path() / "SaveGame");
    dir_->Write("SaveGame/autosave.sav", "an older save");
    const int rc = screenharness::Run([&](MAINMAP& screen, GAME_DATA& data, GLOBAL_CONTROL_BASE& control) {
        GAMEMAP& map = *screen.Map();
        auto betweenTurns = [&](bool diskFull) {
            if (diskFull) plat::SetFailPoint("file.write");
            const uint32_t before = map.AutosaveCount();
            map.turn.state = TURN_BETWEEN;
            map.turn.timer = 0;
            PassUntil(
                screen, control, [&] { return map.AutosaveCount() != before; }, 5000);
            plat::ClearFailPoint("file.write");
            Pass(screen, control);
            Pass(screen, control);
        };
        Pass(screen, control);
        Pass(screen, control);
        plat::SetFailPoint("file.write");
        ClickAndPass(screen, control, kPlayX, kPlayY);
        ASSERT_TRUE(WaitState(screen, control, SCREEN_STATE::GAME));
        ASSERT_TRUE(FirstTurn(screen, control));
        plat::ClearFailPoint("file.write");
        EXPECT_FALSE(map.LastAutosaveOk());
        Pass(screen, control);
        EXPECT_TRUE(NoticeShown(screen));
        EXPECT_EQ(data.paused, 1);
        ClickAndPass(screen, control, kNoticeOkX, kNoticeOkY);
        EXPECT_EQ(data.paused, 0);
        for (int turn = 0; turn < 3; ++turn) {
            betweenTurns(true);
            EXPECT_FALSE(map.LastAutosaveOk());
            EXPECT_FALSE(NoticeShown(screen)) << "turn " << turn;
            EXPECT_EQ(data.paused, 0);
        }
        EXPECT_EQ(File("SaveGame/autosave.sav"), "an older save");
        betweenTurns(false);
        EXPECT_TRUE(map.LastAutosaveOk());
        EXPECT_FALSE(NoticeShown(screen));
        betweenTurns(true);
        EXPECT_TRUE(NoticeShown(screen)) << "a new failure after a save that worked";
        ClickAndPass(screen, control, kNoticeOkX, kNoticeOkY);
    });
    EXPECT_EQ(rc, 0);
}

// riddle.cfg with its closing quotation mark missing (progress 3): the player is told at the main
// menu, the three riddles stay unlocked, the file is mended and the damaged one kept beside it.
TEST_F(ScreenFiles, ADamagedRiddleProgressIsToldAtTheMenuAndKeepsItsRiddles) {
    const std::string damaged = "#dle = \"3\r\n#set = \"50\"\r\n";
    Replace(*dir_, "data/riddles/riddle.cfg", damaged);
    const int rc = screenharness::Run([&](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        Pass(screen, control);
        Pass(screen, control);
        Pass(screen, control);
        EXPECT_TRUE(NoticeShown(screen));
        ClickAndPass(screen, control, kRiddlesX, kRiddlesY);
        EXPECT_EQ(screen.State(), SCREEN_STATE::MAIN_MENU) << "the message comes first";
        ClickAndPass(screen, control, kNoticeOkX, kNoticeOkY);
        EXPECT_FALSE(NoticeShown(screen));
        ClickAndPass(screen, control, kRiddlesX, kRiddlesY);
        EXPECT_EQ(screen.State(), SCREEN_STATE::RIDDLE_LIST);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(File("data/riddles/riddle.cfg"), "#dle = \"3\"\r\n#set = \"50\"\r\n");
    EXPECT_EQ(File("data/riddles/riddle.cfg.damaged"), damaged);
}

// A highscore table cut inside its last entry: the player is told once at the main menu, and the
// file stays as it is until a finished game is entered (then it is kept aside as
// "highscore.dat.damaged", see the table's own tests).
TEST_F(ScreenFiles, ADamagedHighscoreTableIsToldAtTheMenuAndLeftAsItIs) {
    HIGHSCORE_TABLE table;
    table.Insert(420, "Anna", 1);
    table.Insert(380, "Ben", 2);
    const std::vector<uint8_t> whole = table.ToBytes();
    const std::string cut(whole.begin(), whole.end() - 3);
    Replace(*dir_, "data/highscore.dat", cut);
    const int rc = screenharness::Run([&](MAINMAP& screen, GAME_DATA&, GLOBAL_CONTROL_BASE& control) {
        Pass(screen, control);
        Pass(screen, control);
        Pass(screen, control);
        EXPECT_TRUE(NoticeShown(screen));
        ClickAndPass(screen, control, kNoticeOkX, kNoticeOkY);
        EXPECT_FALSE(NoticeShown(screen));
        for (int i = 0; i < 5; ++i)
            Pass(screen, control);
        EXPECT_FALSE(NoticeShown(screen)) << "told once";
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(File("data/highscore.dat"), cut);
    EXPECT_FALSE(fs::exists(dir_->Path() / "data/highscore.dat.damaged"));
}
