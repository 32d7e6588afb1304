// Watching a finished game again end to end: a prepared near-end game is played to its last walk
// home and through the winner requester and the ceremony to the highscore screen, which offers
// the game; W plays it again on the game board (fast after Space) to its end, Escape leaves for
// the menu, and the load list offers it too (and plays it from there). The frames of the watch are dumped for
// people to see.
#include "GameRun.h"
#include "support/Json.h"

#include "Board/Basemap.h"
#include "Game/GameRecord.h"
#include "Model/IsoProjection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2e;
using progrun::Picture;
using progrun::ReadPng;

namespace {

int SeatOf(const GameDir& dir, const std::string& file, const std::string& name) {
    const std::string bytes = dir.Read(file);
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    if (b.LoadSavedGame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) !=
        LOAD_RESULT::COMPLETE)
        return -1;
    for (int i = 0; i < b.GetPlayerCount(); ++i)
        if (name == b.players[i].name) return i;
    return -1;
}

// Where a click in the overview hits the object lying on a field (below the diamond's middle).
Pt ObjectOnField(int field) {
    const corv::iso::Point c = corv::iso::FieldCentre(corv::iso::Geometry{}, field % 9, field / 9);
    return {c.x, c.y + 30};
}

bool Yellow(const uint8_t* c) {
    return c[0] > 200 && c[1] > 200 && c[2] < 140;
}

} // namespace

TEST_F(Game, AFinishedGameIsWatchedAgainFromTheHighscoreScreenToItsEndAndOfferedInTheLoadList) {
    GameDir dir;
    // Anna (a person) has only the way home left, Robo (a computer) four goals: Anna's walk home
    // ends the game.
    int code = -1;
    dir.Tool("deal --levels h,2 --names Anna,Robo --time-limit --seed 7 dealt.sav", &code);
    ASSERT_EQ(code, 0);
    const int anna = SeatOf(dir, "dealt.sav", "Anna");
    ASSERT_GE(anna, 0);
    fs::create_directories(dir / "SaveGame");
    const std::string goals = anna == 0 ? "1,4" : "4,1", points = anna == 0 ? "900,300" : "300,900";
    const std::string prep =
        dir.Tool("prepare endgame dealt.sav SaveGame/endgame.sav --pushed --goals-left " + goals +
                     " --points " + points + " --current " + std::to_string(anna),
                 &code);
    ASSERT_EQ(code, 0) << prep;
    const Pt home = ObjectOnField(corvtest::JsonInt(prep, "/goal_field"));

    std::string s = Wait(kStartupMs) + Click(kMenuLoad) + Wait(1200) + ListItem(0) + Wait(600) +
                    Click(kListOk) + Wait(3500) + "button down left " + std::to_string(kGoalBox.x) + " " +
                    std::to_string(kGoalBox.y) + "\n" + Wait(900) + "button up left " +
                    std::to_string(kGoalBox.x) + " " + std::to_string(kGoalBox.y) + "\n" + Wait(600);
    s += Key("Right") + Wait(1000) + Key("Return") + Wait(3000) + Click(home) + Wait(14000) +
         Click(kWinnerOk) + Wait(2000) + Click(kCeremonyOk) + Wait(1500) + "dump watch_offer.png\n";
    // watched again: at normal speed a while, then fast to the end
    s += Key("W") + Wait(3000) + "dump watch_replay.png\n" + Key("Space") + Wait(12000) +
         "dump watch_end.png\n";
    s += Key("Escape") + Wait(1500) + "dump watch_menu.png\n";
    // the load list offers it after the saved games
    s += Click(kMenuLoad) + Wait(1200) + "dump watch_list.png\n" + ListItem(2) + Wait(600) + Click(kListOk) +
         Wait(2500) + "dump watch_from_list.png\n" + Key("Escape") + Wait(1500) + Click(kMenuQuit) +
         Wait(4000) + "quit\n";
    ASSERT_EQ(dir.Run(s, "run", 150000), 0) << dir.Err();

    const std::string log = dir.Log();
    EXPECT_NE(log.find("WATCH: watching"), std::string::npos) << log;
    EXPECT_NE(log.find("WATCH: the game ran to its end"), std::string::npos) << log;
    EXPECT_EQ(log.find("WATCH: the record does not play on"), std::string::npos) << log;
    // the second watch began from the load list's item
    const size_t first = log.find("WATCH: watching");
    EXPECT_NE(log.find("WATCH: watching", first + 1), std::string::npos) << "not watched from the load list";
    EXPECT_NE(log.find("WATCH: left"), std::string::npos);

    // the record beside the saved game holds the end of the game
    corv::GameRecord record;
    std::string why;
    ASSERT_TRUE(corv::ReadRecordFile((dir / "SaveGame/endgame.rec").string().c_str(), record, &why)) << why;
    EXPECT_TRUE(record.end.present);
    EXPECT_EQ(record.end.goalsLeft[anna], 0);
    // watching it changed no file of the player: one highscore entry, the same record
    EXPECT_EQ(log.find("GAMEMAP::Saved game", log.find("WATCH: watching")), std::string::npos)
        << "a save while watching";

    // the offer on the highscore screen, the end's line over the final board, the menu again
    const Picture offer = ReadPng((dir / "watch_offer.png").string()),
                  replay = ReadPng((dir / "watch_replay.png").string()),
                  end = ReadPng((dir / "watch_end.png").string()),
                  menu = ReadPng((dir / "watch_menu.png").string());
    EXPECT_GT(CountPixels(offer, 15, 565, 380, 595, Yellow), 100);
    EXPECT_GT(CountPixels(replay, 15, 515, 330, 540, Yellow), 100) << "no watch line over the board";
    EXPECT_GT(CountPixels(end, 15, 515, 330, 540, Yellow), 100);
    EXPECT_GT(Differing(replay, end, 60, 20, 700, 560), 500) << "the board did not change while watching";
    EXPECT_EQ(MenuButtonsLit(menu), 4);
    // the list's rows: the saved games, then the finished game to watch
    const Picture list = ReadPng((dir / "watch_list.png").string());
    auto text = [](const uint8_t* c) { return c[0] > 150 && c[1] > 150 && c[2] > 130; };
    int rows = 0;
    for (int i = 0; i < 6; ++i)
        rows += CountPixels(list, 300, kListFirstItemY + kListItemStep * i - 7, 540,
                            kListFirstItemY + kListItemStep * i + 7, text) > 30;
    EXPECT_GE(rows, 2) << "the finished game is not offered after the saved game";
}
