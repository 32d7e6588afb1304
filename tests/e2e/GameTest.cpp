// The game program end to end: set-up through the menus, a few moves, save, back to the menu and
// load from the list; the set-up's refusals; the load list's refusals; the closing films.
#include "GameRun.h"
#include "support/Json.h"

#include "Font/Text/TextLib.h"
#include "Board/MapField.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

using namespace e2e;
using progrun::Picture;
using progrun::ReadPng;

namespace {

std::string ChooseKind(int column, int kind) {
    // A pass of the game loop can take a few hundred milliseconds under the sanitizers on a busy
    // machine; the list must be open (drawn) before its item is clicked.
    return Click({kSetupColumnX[column], kSetupKindY}) + Wait(700) +
           Click({kSetupColumnX[column], kKindItemY[kind]}) + Wait(700);
}
std::string TypeName(int column, const std::string& name) {
    return Click({kSetupColumnX[column], kSetupNameY}) + Wait(200) + Key("Backspace", 8) + "text " + name +
           "\n" + Wait(200);
}
constexpr int kHuman = 0, kComputer = 1, kOff = 2;
// The players' names and dealt goal sequences of a saved game's dump.
std::string GameIdentity(const std::string& dump) {
    const nlohmann::json save = corvtest::ParseJson(dump);
    std::string out;
    if (!save.contains("players")) return out;
    for (const nlohmann::json& p : save.at("players"))
        out += p.at("name").dump() + " " + p.at("goals").dump() + "\n";
    return out;
}
// The OK requester's rectangle.
constexpr int kReqX0 = 210, kReqY0 = 203, kReqX1 = 590, kReqY1 = 398;

} // namespace

TEST_F(Game, SetUpPlaySaveQuitToMenuAndLoadGivesTheSameGame) {
    GameDir dir;
    // The players: Anna (a person, figure Ilsene, slot 1, who moves first) and Robo (a computer,
    // figure Tavrel, slot 4); the other two rows off. Anna turns the stack tile, pushes it in and
    // looks close up, then saves; the game stays in her turn, so what is loaded is what was saved.
    std::string s = Wait(kStartupMs) + "dump menu.png\n" + Click(kMenuNewGame) + Wait(1000);
    s += ChooseKind(0, kComputer) + TypeName(0, "Robo") + ChooseKind(1, kHuman) + "text Anna\n" + Wait(300) +
         ChooseKind(2, kOff);
    s += "dump setup.png\n" + Click(kSetupStart) + Wait(4000);
    s += Key("Right") + Wait(600) + Key("Down") + Wait(3000) + Key("F12") + Wait(800) + "dump closeup.png\n" +
         Key("F12") + Wait(800);
    s += Key("Escape") + Wait(800) + Click(kIngameSave) + Wait(1500) + "dump saved.png\n" +
         Click(kOkRequesterButton) + Wait(800);
    s += Key("Escape") + Wait(800) + Click(kIngameQuit) + Wait(2500) + "dump back.png\n";
    // the list holds autosave.sav (made before the first turn) and Ilsene.sav, in that order
    s += Click(kMenuLoad) + Wait(1000) + ListItem(1) + Wait(600) + "dump loadlist.png\n" + Click(kListOk) +
         Wait(2000);
    s += Key("Escape") + Wait(800) + Click(kIngameSave) + Wait(1500) + Click(kOkRequesterButton) + Wait(800);
    s += Key("Escape") + Wait(800) + Click(kIngameQuit) + Wait(1500) + Click(kMenuQuit) + Wait(4000) +
         "quit\n";

    auto game = dir.Start(s);
    ASSERT_TRUE(game->Started());
    // The first save, taken while the program runs on (the second overwrites it).
    std::string first;
    for (int waited = 0; waited < 90000 && game->Running(); waited += 50) {
        if (first.empty() && fs::exists(dir / "SaveGame/Ilsene.sav")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            first = dir.Tool("save dump SaveGame/Ilsene.sav");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(game->Wait(1000), 0) << dir.Err();
    EXPECT_EQ(dir.Read("exec.log"), "cinebox.exe 2 data\\video\\Extro.mpg data\\video\\Credits.mpg\n");

    // The set-up menu wrote the players as chosen.
    const std::string cfg = dir.Read("data/player.cfg");
    for (const char* line :
         {"#player_1_active = \"true\"", "#ai_player_1 = \"0\"", "#name_player_1 = \"Anna\"",
          "#player_4_active = \"true\"", "#ai_player_4 = \"1\"", "#name_player_4 = \"Robo\"",
          "#player_2_active = \"false\"", "#player_3_active = \"false\"", "#ai_level_4 = \"2\""})
        EXPECT_NE(cfg.find(line), std::string::npos) << line << "\n" << cfg;

    // Saved twice under the person's figure name, and the loaded game saved again is the same game.
    const std::string log = dir.Log();
    size_t saves = 0;
    for (size_t at = log.find("Saved game Ilsene.sav"); at != std::string::npos;
         at = log.find("Saved game Ilsene.sav", at + 1))
        ++saves;
    EXPECT_EQ(saves, 2u) << log;
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first.find("\"Anna\""), std::string::npos);
    EXPECT_NE(first.find("\"Robo\""), std::string::npos);
    // The loaded game runs on (the computer may move before the second save), so the two saves
    // are compared by what makes a game this game: the players' names and their dealt goals.
    EXPECT_EQ(GameIdentity(dir.Tool("save dump SaveGame/Ilsene.sav")), GameIdentity(first));
    EXPECT_FALSE(GameIdentity(first).empty());
    int code = -1;
    dir.Tool("save dump SaveGame/autosave.sav", &code);
    EXPECT_EQ(code, 0);

    // The pictures: the main menu at start and back from the game; the save confirmation.
    EXPECT_EQ(MenuButtonsLit(ReadPng((dir / "menu.png").string())), 4);
    EXPECT_EQ(MenuButtonsLit(ReadPng((dir / "back.png").string())), 4);
    const Picture saved = ReadPng((dir / "saved.png").string());
    EXPECT_GT(CountPixels(saved, kOkRequesterButton.x - 50, kOkRequesterButton.y - 12,
                          kOkRequesterButton.x + 50, kOkRequesterButton.y + 12, Parchment),
              1000);
}

TEST_F(Game, SetUpRefusesTooFewPlayersAndEmptyNamesAndAnEmptyLoadListIgnoresOk) {
    GameDir dir;
    const std::string cfgBefore = dir.Read("data/player.cfg");
    std::string s = Wait(kStartupMs) + Click(kMenuNewGame) + Wait(700);
    // one active player (row 1, a computer): the not-enough-players message, then the set-up again
    s += ChooseKind(0, kOff) + ChooseKind(2, kOff) + "dump setup1.png\n" + Click(kSetupStart) + Wait(600) +
         "dump fewplayers.png\n" + Click(kOkRequesterButton) + Wait(1000) + "dump setup2.png\n";
    // a person with no name: its message, then the set-up again
    s += ChooseKind(0, kComputer) + ChooseKind(0, kHuman) + Click(kSetupStart) + Wait(600) +
         "dump noname.png\n" + Click(kOkRequesterButton) + Wait(1000) + "dump setup3.png\n";
    // back to the main menu; the load list is empty: OK does nothing, Back returns
    s += Wait(600) + "move 552 553\n" + Wait(400) + Click({552, 553}) + Wait(1200) + Click(kMenuLoad) +
         Wait(1200) + "dump emptylist1.png\n" + Click(kListOk) + Wait(800) + "dump emptylist2.png\n" +
         Click(kListBack) + Wait(800) + "dump menu.png\n" + Click(kMenuQuit) + Wait(3000) + "quit\n";
    ASSERT_EQ(dir.Run(s), 0) << dir.Err();

    // No game was started and the player configuration was not written.
    EXPECT_EQ(dir.Read("data/player.cfg"), cfgBefore);
    EXPECT_EQ(dir.Log().find("Saved game"), std::string::npos);
    EXPECT_NE(dir.Log().find("MAINMAP:: no savegames to load!"), std::string::npos);

    const Picture setup1 = ReadPng((dir / "setup1.png").string());
    for (const char* name : {"fewplayers.png", "noname.png"}) {
        const Picture msg = ReadPng((dir / name).string());
        EXPECT_GT(Differing(setup1, msg, kReqX0, kReqY0, kReqX1, kReqY1), 20000)
            << name << ": no message shown";
    }
    // after each message the set-up menu is back, the message gone
    EXPECT_LT(Differing(setup1, ReadPng((dir / "setup2.png").string()), kReqX0, kReqY0, kReqX1, kReqY1), 500);
    // (above the buttons: the OK button under the pointer is drawn lit)
    const Picture list1 = ReadPng((dir / "emptylist1.png").string());
    EXPECT_LT(Differing(list1, ReadPng((dir / "emptylist2.png").string()), 0, 0, 800, 385), 500)
        << "OK on the empty load list changed the screen";
    EXPECT_EQ(MenuButtonsLit(ReadPng((dir / "menu.png").string())), 4);
}

// The left and right end of the light text in a text line of the OK requester (line 0 or 1); -1, -1
// when the line is empty.
std::pair<int, int> RequesterLineExtent(const Picture& p, int line) {
    const int y0 = kReqY0 + 49 + 26 * line;
    int left = -1, right = -1;
    for (int y = y0 + 4; y < y0 + 22; ++y)
        for (int x = kReqX0 + 42; x < kReqX0 + 42 + 292; ++x) {
            const uint8_t* c = p.At(x, y);
            if (c[0] > 170 && c[1] > 170 && c[2] > 170) {
                left = left < 0 || x < left ? x : left;
                right = x > right ? x : right;
            }
        }
    return {left, right};
}

TEST_F(Game, ADamagedSavedGameIsRefusedWithAMessageAndTheMenuStays) {
    GameDir dir;
    dir.Write("SaveGame/broken.sav", std::string(300, 'x'));
    std::string s = Wait(kStartupMs) + Click(kMenuLoad) + Wait(800) + ListItem(0) + Wait(300) +
                    "dump list.png\n" + Click(kListOk) + Wait(1000) + "dump refused.png\n" +
                    Click(kOkRequesterButton) + Wait(800) + "dump menu.png\n" + Click(kMenuQuit) +
                    Wait(3000) + "quit\n";
    ASSERT_EQ(dir.Run(s), 0) << dir.Err();
    EXPECT_EQ(dir.Log().find("Saved game"), std::string::npos);
    const Picture list = ReadPng((dir / "list.png").string());
    const Picture refused = ReadPng((dir / "refused.png").string());
    EXPECT_GT(Differing(list, refused, kReqX0, kReqY0, kReqX1, kReqY1), 20000) << "no message over the list";
    // Two lines: "broken.sav could not be loaded." over "Please choose another one." (before, the
    // first line was missing and the file name stood alone, short, below the second).
    const auto first = RequesterLineExtent(refused, 0), second = RequesterLineExtent(refused, 1);
    ASSERT_GE(first.first, 0) << "the first line is empty";
    ASSERT_GE(second.first, 0) << "the second line is empty";
    EXPECT_GT(second.second - second.first, 120) << "the second line is not the request to choose another";
    EXPECT_GT(first.second - first.first, second.second - second.first + 20)
        << "the first line does not name the file with what went wrong";
    EXPECT_EQ(MenuButtonsLit(ReadPng((dir / "menu.png").string())), 4);
    // the damaged file is left as it was
    EXPECT_EQ(dir.Read("SaveGame/broken.sav"), std::string(300, 'x'));
}

// A data file the game cannot do without (the main menu's pictures) missing: the start ends with
// the critical-error box naming the file and the exit code 3, instead of an empty background
// without a menu and without a way out.
TEST_F(Game, AMissingMenuPictureFileEndsTheStartWithTheCriticalErrorNamingIt) {
    GameDir dir;
    fs::remove(dir / "data/gfx/corvmain.bcf");
    EXPECT_EQ(dir.Run(Wait(kStartupMs) + "dump menu.png\n" + Wait(1000) + "quit\n", "run", 60000), 3)
        << dir.Err();
    FCFLIB_TEXT errors;
    const std::string text = dir.Read("data/text/error.txt");
    ASSERT_EQ(errors.LoadFromText(text.data(), static_cast<int32_t>(text.size()), "error.txt"), 0);
    EXPECT_EQ(dir.Err(), std::string("CORVELLAN v1.0 -- Critical Error: ") + TextLibGet(&errors, 14) +
                             " 'data\\gfx\\corvmain.bcf'\n");
    EXPECT_NE(dir.Log().find("data\\gfx\\corvmain.bcf"), std::string::npos);
}

// A truncated sprite file (the spider's): the main menu tells it once, in the game's own message
// box over the menu; the log names it once; and a game dealt afterwards gives no one the spider as
// a goal (three players: 23 objects make 7 goals and the home each).
TEST_F(Game, ADamagedSpriteFileIsToldOnceAndItsObjectIsNeverDealt) {
    GameDir dir;
    const std::string sprite = dir.Read("data/obj/s066_spider.bcf");
    ASSERT_GT(sprite.size(), 4000u);
    fs::remove(dir / "data/obj/s066_spider.bcf");
    dir.Write("data/obj/s066_spider.bcf", sprite.substr(0, sprite.size() / 2));
    int spider = -1;
    for (int obj = 0; obj <= LAST_MOBILE_OBJECT; ++obj)
        if (GoalObjectSprite(obj) == 66) spider = obj;
    ASSERT_GE(spider, 0);
    const std::string s = Wait(kStartupMs) + "dump notice.png\n" + Click(kOkRequesterButton) + Wait(1000) +
                          "dump menu.png\n" + Click(kMenuPlay) + Wait(9000) + Key("Escape") + Wait(1000) +
                          Click(kIngameSave) + Wait(2000) + Click(kOkRequesterButton) + Wait(800) +
                          Key("Escape") + Wait(1000) + Click(kIngameQuit) + Wait(2000) + "dump menu2.png\n" +
                          Click(kMenuQuit) + Wait(3000) + "quit\n";
    ASSERT_EQ(dir.Run(s), 0) << dir.Err();
    // told once: one log line, one message
    const std::string log = dir.Log();
    int told = 0;
    std::stringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        told += line.find("could not load <") != std::string::npos &&
                line.find("s066_spider.bcf") != std::string::npos;
    EXPECT_EQ(told, 1) << log;
    const Picture notice = ReadPng((dir / "notice.png").string()),
                  menu = ReadPng((dir / "menu.png").string());
    EXPECT_GT(Differing(notice, menu, kReqX0, kReqY0, kReqX1, kReqY1), 20000) << "no message over the menu";
    EXPECT_EQ(MenuButtonsLit(menu), 4);
    EXPECT_LT(Differing(menu, ReadPng((dir / "menu2.png").string()), kReqX0, kReqY0, kReqX1, kReqY1), 2000)
        << "the message came again";
    // the game saved from the first human's figure (Tavrel): nobody has the spider to find
    int code = -1;
    const std::string dump = dir.Tool("save dump SaveGame/Tavrel.sav", &code);
    ASSERT_EQ(code, 0) << dir.Log();
    std::smatch m;
    const std::regex player("\"goals\":\\[([^\\]]*)\\],\"goalsLeft\":(-?[0-9]+)");
    int players = 0;
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), player); it != std::sregex_iterator();
         ++it) {
        const int left = std::stoi((*it)[2]);
        if (left == 0) continue; // the unused records
        ++players;
        EXPECT_EQ(left, 8);
        std::stringstream goals((*it)[1]);
        for (std::string g; std::getline(goals, g, ',');)
            EXPECT_NE(std::stoi(g), spider) << "the spider was dealt";
    }
    EXPECT_EQ(players, 3);
}

TEST_F(Game, ClosingTheWindowMidGameLeavesTheAutosaveThatTheNextStartLoads) {
    GameDir dir;
    // Two computer players (Ilsene and Sulva) from the stored configuration, started by "Play".
    std::string cfg = dir.Read("data/player.cfg");
    const std::string human = "#player_4_active = \"true\"";
    ASSERT_NE(cfg.find(human), std::string::npos);
    cfg.replace(cfg.find(human), human.size(), "#player_4_active = \"false\"");
    fs::remove(dir / "data/player.cfg");
    dir.Write("data/player.cfg", cfg);

    ASSERT_EQ(dir.Run(Wait(kStartupMs) + Click(kMenuPlay) + Wait(6000) + "quit\n", "first"), 0)
        << dir.Err("first");
    EXPECT_EQ(dir.Read("exec.log"), "cinebox.exe 2 data\\video\\Extro.mpg data\\video\\Credits.mpg\n");
    EXPECT_NE(dir.Log().find("Saved game autosave.sav"), std::string::npos);
    int code = -1;
    const std::string saved = dir.Tool("save dump SaveGame/autosave.sav", &code);
    ASSERT_EQ(code, 0);
    EXPECT_NE(saved.find("\"complete\":true"), std::string::npos) << saved.substr(0, 200);
    // the game's record lies beside it and plays again as far as it goes
    const nlohmann::json replayed = corvtest::ParseJson(dir.Tool("replay SaveGame/autosave.rec", &code));
    EXPECT_EQ(code, 0) << replayed.dump();
    EXPECT_EQ(replayed.value("taken", -1), replayed.value("intents", -2));

    // The next start lists it and loads it; the loaded game plays on to its next save.
    fs::remove(dir / "exec.log");
    const std::string s = Wait(kStartupMs) + Click(kMenuLoad) + Wait(1000) + "dump list.png\n" + ListItem(0) +
                          Wait(600) + Click(kListOk) + Wait(8000) + "quit\n";
    ASSERT_EQ(dir.Run(s, "second"), 0) << dir.Err("second");
    EXPECT_EQ(dir.Log().find("Can't load game"), std::string::npos);
    EXPECT_NE(dir.Log().find("Saved game autosave.sav"), std::string::npos)
        << "the loaded game did not go on";
    // the list showed one line: light text in the list's first row only
    const Picture list = ReadPng((dir / "list.png").string());
    auto text = [](const uint8_t* c) { return c[0] > 150 && c[1] > 150 && c[2] > 140; };
    EXPECT_GT(CountPixels(list, 300, kListFirstItemY - 7, 540, kListFirstItemY + 7, text), 30);
    EXPECT_EQ(CountPixels(list, 300, kListFirstItemY + 10, 540, kListFirstItemY + 30, text), 0);
    EXPECT_EQ(dir.Read("exec.log"), "cinebox.exe 2 data\\video\\Extro.mpg data\\video\\Credits.mpg\n");
}

// The strongest computer chosen in the set-up's kind box is what the game plays: the player
// configuration and the saved game hold level 4 for it, and its search runs at that level.
TEST_F(Game, TheStrengthChosenInTheSetUpIsPlayedSavedAndStored) {
    GameDir dir;
    // Row 0 (player 4, Tavrel): "Cpu: Master"; row 1 (player 1, Ilsene): "Cpu: Novice"; the
    // other rows off. Two computers play on their own; the master's search runs within the wait
    // whoever begins (a novice answers at once).
    std::string s = Wait(kStartupMs) + Click(kMenuNewGame) + Wait(1000);
    s += Click({kSetupColumnX[0], kSetupKindY}) + Wait(700) + Click({kSetupColumnX[0], kKindEntryY[5]}) +
         Wait(700);
    s += Click({kSetupColumnX[1], kSetupKindY}) + Wait(700) + Click({kSetupColumnX[1], kKindEntryY[1]}) +
         Wait(700);
    s += ChooseKind(2, kOff) + "dump setup_master.png\n" + Click(kSetupStart) + Wait(26000);
    s += Key("Escape") + Wait(800) + Click(kIngameQuit) + Wait(1500) + Click(kMenuQuit) + Wait(3000) +
         "quit\n";
    ASSERT_EQ(dir.Run(s), 0) << dir.Err();

    const std::string cfg = dir.Read("data/player.cfg");
    EXPECT_NE(cfg.find("#ai_level_4 = \"4\""), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("#ai_level_1 = \"0\""), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("#ai_player_4 = \"1\""), std::string::npos) << cfg;

    const nlohmann::json save = corvtest::ParseJson(dir.Tool("save dump SaveGame/autosave.sav"));
    ASSERT_TRUE(save.contains("players"));
    std::map<std::string, int> levels;
    const int count = save.at("playerCount").get<int>();
    for (int p = 0; p < count; ++p)
        levels[save.at("players").at(p).at("name").get<std::string>()] =
            save.at("players").at(p).at("aiLevel").get<int>();
    EXPECT_EQ(levels, (std::map<std::string, int>{{"Tavrel", 4}, {"Ilsene", 0}}));

    // every search the two started ran at the level chosen for its seat (who begins is dealt; a
    // slow machine may reach only the first of them within the wait)
    const std::string log = dir.Log();
    int searches = 0;
    std::stringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Tavrel searches at level") != std::string::npos) {
            ++searches;
            EXPECT_NE(line.find("Tavrel searches at level 4."), std::string::npos) << line;
        }
        if (line.find("Ilsene searches at level") != std::string::npos) {
            ++searches;
            EXPECT_NE(line.find("Ilsene searches at level 0."), std::string::npos) << line;
        }
    }
    EXPECT_GT(searches, 0) << log;
}
