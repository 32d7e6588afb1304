// The game program end to end on a dealt game of two people loaded from the list: the wheel
// moves the spare tile along the insert places, a short click on the figure opens the close-up,
// a person's turn tells what it waits for, and saving never replaces another game unasked, says
// why a save failed and keeps the file that was there.
#include "GameRun.h"

#include "Board/Basemap.h"
#include "Model/IsoProjection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace e2e;
using progrun::Picture;
using progrun::ReadPng;

namespace {

// corvtool deal --seed 3: Anna (figure 0, Ilsene, on the top corner field 1, 1) moves first, Ben
// (figure 1) second; the spare tile waits at insert place 0 (field 2). The game's save name is
// "Ilsene.sav"; the other deal has the same figures, so the same name.
constexpr const char* kDeal = "deal --players 2 --levels h,h --names Anna,Ben --seed 3 SaveGame/dealt.sav";
constexpr const char* kOtherDeal =
    "deal --players 2 --levels h,h --names Cleo,Dan --seed 11 SaveGame/Ilsene.sav";

// The board read from a saved game in the directory (null board when it does not read whole).
struct Saved {
    BASEMAP board{BOARD_WIDTH, BOARD_HEIGHT};
    bool read = false;
};
std::unique_ptr<Saved> ReadSaved(const GameDir& dir, const std::string& file) {
    auto s = std::make_unique<Saved>();
    const std::string bytes = dir.Read(file);
    s->read = !bytes.empty() && s->board.LoadSavedGame(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                       bytes.size()) == LOAD_RESULT::COMPLETE;
    return s;
}

// Where a person presses: on the hat of the figure standing on the top corner field 1, 1, above
// the field's own diamond, where only the figure's picture is.
Pt FigureHat() {
    const corv::iso::Point c = corv::iso::FieldCentre(corv::iso::Geometry{}, 1, 1);
    return {c.x, static_cast<int>(c.y) - 40};
}

std::string Press(Pt p, int holdMs) {
    return "move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n" + Wait(300) +
           "button down left\n" + Wait(holdMs) + "button up left\n";
}

// From the main menu: the first game of the load list, then the first person's goal card.
std::string LoadFirstAndOpenTheCard() {
    return Click(kMenuLoad) + Wait(1000) + ListItem(0) + Wait(600) + Click(kListOk) + Wait(5000) +
           "dump card_hint.png\n" + Press(kGoalBox, 150) + Wait(1500) + "dump shift.png\n";
}
std::string SaveFromTheMenu() {
    return Key("Escape") + Wait(900) + Click(kIngameSave) + Wait(1500);
}

// The hint plate under the score panel: parchment with dark writing on it.
bool HintShown(const Picture& p) {
    auto parchment = [](const uint8_t* c) { return c[0] > 190 && c[1] > 170 && c[2] > 120; };
    auto ink = [](const uint8_t* c) { return c[0] < 110 && c[1] < 95 && c[2] < 95; };
    return CountPixels(p, 20, 68, 226, 104, parchment) > 3000 && CountPixels(p, 20, 68, 226, 104, ink) > 150;
}

} // namespace

TEST_F(Game, TheWheelStepsTheSpareTileAShortClickOnTheFigureZoomsAndReplacingAnotherGameIsAsked) {
    GameDir dir;
    fs::create_directories(dir / "SaveGame");
    int code = -1;
    dir.Tool(kDeal, &code);
    ASSERT_EQ(code, 0);
    dir.Tool(kOtherDeal, &code); // Ilsene.sav, the save name of this game, holds another game
    ASSERT_EQ(code, 0);

    // Anna's turn: two notches towards the player (next places 1, 2), one away (back to 1), then
    // the push there; a 100 ms click on his figure; the save, which asks, answered "Replace".
    std::string s = Wait(kStartupMs) + LoadFirstAndOpenTheCard();
    s += "move 400 300\n" + Wait(300) + "wheel -1\n" + Wait(1200) + "wheel -1\n" + Wait(1200) + "wheel 1\n" +
         Wait(1200) + Key("Return") + Wait(2500);
    s += Press(FigureHat(), 100) + Wait(2500) + "dump closeup.png\n";
    s += SaveFromTheMenu() + "dump ask.png\n" + Click(kOkCancelCancel) + Wait(1500) + "dump saved.png\n" +
         Click(kOkRequesterButton) + Wait(800);
    s += Key("Escape") + Wait(800) + Click(kIngameQuit) + Wait(1500) + Click(kMenuQuit) + Wait(3000) +
         "quit\n";
    ASSERT_EQ(dir.Run(s), 0) << dir.Err();

    const auto saved = ReadSaved(dir, "SaveGame/Ilsene.sav");
    ASSERT_TRUE(saved->read);
    EXPECT_STREQ(saved->board.players[saved->board.GetCurrentPlayer()].name, "Anna") << "not replaced";
    // pushed in at place 1 (field 4): the tile pushed out waits opposite, where it may not go back
    EXPECT_EQ(saved->board.GetStackField(), InsertSlotOppositeField(1));
    EXPECT_EQ(saved->board.GetBlockedSlot(), InsertSlotOfField(InsertSlotOppositeField(1)));
    EXPECT_EQ(saved->board.turn.closeUp, 1) << "the click on the figure did not open the close-up";
    EXPECT_EQ(saved->board.turn.zoomCounter, 1);
    EXPECT_FALSE(fs::exists(dir / "SaveGame/Ilsene_2.sav"));

    // The pictures: the card's hint before the card was pressed, none after; the question.
    EXPECT_TRUE(HintShown(ReadPng((dir / "card_hint.png").string())));
    EXPECT_FALSE(HintShown(ReadPng((dir / "shift.png").string())));
    const Picture ask = ReadPng((dir / "ask.png").string());
    const Picture closeup = ReadPng((dir / "closeup.png").string());
    EXPECT_GT(Differing(closeup, ask, 210, 203, 590, 398), 20000) << "no question over the game";
}

TEST_F(Game, SavingAsksBeforeReplacingAnotherGameAndAFailedSaveSaysWhyAndKeepsTheFile) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no full device to fill the disk with";
    GameDir dir;
    fs::create_directories(dir / "SaveGame");
    int code = -1;
    dir.Tool(kDeal, &code);
    ASSERT_EQ(code, 0);
    dir.Tool(kOtherDeal, &code);
    ASSERT_EQ(code, 0);
    const std::string other = dir.Read("SaveGame/Ilsene.sav");

    // The first save asks and takes the free name; the second goes there unasked; the third
    // finds the disk full. Then the turn goes on to its end.
    std::string s = Wait(kStartupMs) + LoadFirstAndOpenTheCard();
    s += SaveFromTheMenu() + "dump ask.png\n" + Click(kOkCancelOk) + Wait(1500) + "dump saved1.png\n" +
         Click(kOkRequesterButton) + Wait(800);
    s += SaveFromTheMenu() + "dump saved2.png\n" + Click(kOkRequesterButton) + Wait(2500);
    s += SaveFromTheMenu() + "dump failed.png\n" + Click(kOkRequesterButton) + Wait(800) + "move 780 590\n" +
         Wait(300) + "dump after.png\n";
    s += Key("Return") + Wait(2500) + Key("Return") + Wait(9000);
    s += Key("Escape") + Wait(800) + Click(kIngameQuit) + Wait(1500) + Click(kMenuQuit) + Wait(3000) +
         "quit\n";

    auto game = dir.Start(s);
    ASSERT_TRUE(game->Started());
    // Once the second save is there, its next replacement lands on a full disk.
    auto saves = [&] {
        const std::string log = dir.Log();
        int n = 0;
        for (size_t at = log.find("Saved game Ilsene_2.sav"); at != std::string::npos;
             at = log.find("Saved game Ilsene_2.sav", at + 1))
            ++n;
        return n;
    };
    std::string second;
    for (int waited = 0; waited < 120000 && game->Running(); waited += 50) {
        if (second.empty() && saves() == 2) {
            second = dir.Read("SaveGame/Ilsene_2.sav");
            fs::create_symlink("/dev/full", dir / "SaveGame/Ilsene_2.sav.tmp");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(game->Wait(1000), 0) << dir.Err();
    const std::string log = dir.Log();

    // Another game is never replaced unasked: it is as it was, this one went to the free name.
    EXPECT_EQ(dir.Read("SaveGame/Ilsene.sav"), other);
    ASSERT_FALSE(second.empty()) << log;
    const auto saved = ReadSaved(dir, "SaveGame/Ilsene_2.sav");
    ASSERT_TRUE(saved->read);
    EXPECT_TRUE(saved->board.IsSameDeal(ReadSaved(dir, "SaveGame/dealt.sav")->board));
    // The failed save: the file before it is intact, and the game went on to the next turn.
    EXPECT_EQ(dir.Read("SaveGame/Ilsene_2.sav"), second);
    EXPECT_NE(log.find("GAMEMAP::Can't save game Ilsene_2.sav"), std::string::npos);
    EXPECT_NE(log.find("No space left on device"), std::string::npos);
    EXPECT_GT(log.rfind("Saved game autosave.sav"), log.find("Can't save game Ilsene_2.sav"))
        << "the game did not go on";
    EXPECT_FALSE(fs::exists(dir / "SaveGame/Ilsene_2.sav.tmp"));

    // Each answer is a requester over the game; after the failure's OK the game view is back.
    const Picture shift = ReadPng((dir / "shift.png").string());
    for (const char* name : {"ask.png", "saved1.png", "saved2.png", "failed.png"})
        EXPECT_GT(Differing(shift, ReadPng((dir / name).string()), 210, 203, 590, 398), 20000) << name;
    EXPECT_LT(Differing(shift, ReadPng((dir / "after.png").string()), 210, 203, 590, 398), 3000);
    // The failure's words differ from the confirmation's.
    EXPECT_GT(Differing(ReadPng((dir / "saved2.png").string()), ReadPng((dir / "failed.png").string()), 230,
                        230, 570, 300),
              300);
}
