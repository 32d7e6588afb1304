// The game program end to end, the parts after and beside a game: a prepared near-end game
// played to its last walk, the winner requester, the ceremony, the highscore list and the table
// on disk; riddle 1 solved by clicks and riddle 2 loaded; the tutorial with its quit requester;
// the installed game, read only, keeping the player's files in the player's directory.
// The frames of the game screen are probed where its parts are drawn.
#include "GameRun.h"
#include "support/Json.h"

#include "Board/Basemap.h"
#include "Model/IsoProjection.h"
#include "Board/HighscoreTable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

using namespace e2e;
using progrun::Picture;
using progrun::ReadPng;

namespace {

constexpr const char* kFilms = "cinebox.exe 2 data\\video\\Extro.mpg data\\video\\Credits.mpg\n";

// The twelve insert arrows of a normal game and the twelve riddle arrows (top-left corners).
constexpr Pt kArrowAt[12] = {{480, 40},  {561, 115}, {649, 193}, {645, 375}, {556, 461}, {466, 542},
                             {102, 378}, {190, 457}, {282, 537}, {279, 31},  {191, 117}, {99, 199}};
constexpr Pt kRiddleArrowAt[12] = {{473, 41},  {555, 109}, {646, 190}, {642, 373}, {550, 451}, {461, 532},
                                   {280, 537}, {181, 453}, {97, 379},  {91, 196},  {187, 122}, {272, 26}};
// The arrow of an insert field (the game screen's numbering).
int ArrowOfField(int field) {
    const int fields[12] = {2, 4, 6, 26, 44, 62, 74, 76, 78, 18, 36, 54};
    for (int i = 0; i < 12; ++i)
        if (fields[i] == field) return i;
    return -1;
}
int ArrowDiff(const Picture& a, const Picture& b, Pt at) {
    return Differing(a, b, at.x + 8, at.y + 8, at.x + 38, at.y + 38);
}

// Where a click in the overview hits the object lying on a field: a field holding an object is
// picked inside the object's footprint, which lies below the middle of the field's diamond.
Pt ObjectOnField(int field) {
    const corv::iso::Point c = corv::iso::FieldCentre(corv::iso::Geometry{}, field % 9, field / 9);
    return {c.x, c.y + 30};
}

// Text in the ceremony's and the highscore list's yellow.
bool Yellow(const uint8_t* c) {
    return c[0] > 200 && c[1] > 200 && c[2] < 140;
}
// The ceremony's name plates of places 1 to 4 (name text centred on x, shadow at y).
constexpr Pt kPlaceAt[4] = {{399, 256}, {617, 405}, {220, 450}, {468, 518}};
int PlateText(const Picture& p, int place) {
    const Pt at = kPlaceAt[place];
    return CountPixels(p, at.x - 60, at.y - 22, at.x + 60, at.y + 24, Yellow);
}
// Yellow text in row i of the highscore list.
int HighscoreRowText(const Picture& p, int row) {
    const int y = 95 + 48 * row;
    return CountPixels(p, 180, y, 530, y + 23, Yellow);
}
// The clock face and the hourglass of the time display.
int TimeDisplayPixels(const Picture& p) {
    auto light = [](const uint8_t* c) { return c[0] > 190 && c[1] > 180 && c[2] > 150; };
    return CountPixels(p, 725, 530, 795, 598, light) + CountPixels(p, 735, 395, 785, 520, light);
}

// The record index of a named player in a saved game, -1 when none.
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

HIGHSCORE_TABLE Highscores(const GameDir& dir) {
    const std::string bytes = dir.Read("data/highscore.dat");
    HIGHSCORE_TABLE t;
    t.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return t;
}

// Deals a game (seed) for the given players, brings it to its end for `person` (one goal left: home; the
// other goals and points as given per seat name) and puts it alone into the load list. The JSON
// of the preparation.
std::string PrepareEndgame(const GameDir& dir, int seed, const std::string& levels,
                           const std::vector<std::string>& names, const std::string& person,
                           const std::vector<int>& goalsLeft, const std::vector<int>& points) {
    std::string list;
    for (const std::string& n : names)
        list += (list.empty() ? "" : ",") + n;
    int code = -1;
    dir.Tool("deal --levels " + levels + " --names " + list + " --time-limit --seed " + std::to_string(seed) +
                 " dealt.sav",
             &code);
    if (code != 0) return "";
    // the records are in turn order: the goals and points go by name
    std::string goals, scores;
    std::vector<int> g(names.size()), p(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const int seat = SeatOf(dir, "dealt.sav", names[i]);
        if (seat < 0) return "";
        g[static_cast<size_t>(seat)] = goalsLeft[i];
        p[static_cast<size_t>(seat)] = points[i];
    }
    for (size_t s = 0; s < names.size(); ++s) {
        goals += (s ? "," : "") + std::to_string(g[s]);
        scores += (s ? "," : "") + std::to_string(p[s]);
    }
    fs::create_directories(dir / "SaveGame");
    const std::string json =
        dir.Tool("prepare endgame dealt.sav SaveGame/endgame.sav --pushed --goals-left " + goals +
                     " --points " + scores + " --current " + std::to_string(SeatOf(dir, "dealt.sav", person)),
                 &code);
    return code == 0 ? json : "";
}

// From the main menu: the prepared game loaded from the list, the turn started in the goal box.
std::string LoadAndStartTurn() {
    return Click(kMenuLoad) + Wait(1200) + ListItem(0) + Wait(600) + Click(kListOk) + Wait(3500) +
           "button down left " + std::to_string(kGoalBox.x) + " " + std::to_string(kGoalBox.y) + "\n" +
           Wait(900);
}
std::string ReleaseGoalBox() {
    return "button up left " + std::to_string(kGoalBox.x) + " " + std::to_string(kGoalBox.y) + "\n" +
           Wait(600);
}

} // namespace

TEST_F(Game, TheLastWalkHomeEndsTheGameThroughWinnerCeremonyAndHighscoreList) {
    GameDir dir;
    // Anna (a person) has only the way home left and 900 points; Robo (a computer) four goals and
    // 300 points. The previous push left the stack tile at a blocked slot.
    const std::string prep = PrepareEndgame(dir, 7, "h,2", {"Anna", "Robo"}, "Anna", {1, 4}, {900, 300});
    ASSERT_FALSE(prep.empty());
    const int blockedArrow = ArrowOfField(corvtest::JsonInt(prep, "/blocked_field"));
    const int pushArrow = ArrowOfField(corvtest::JsonInt(prep, "/push_field"));
    const int nextBlockedArrow = ArrowOfField(corvtest::JsonInt(prep, "/blocked_field_after_push"));
    ASSERT_GE(blockedArrow, 0);
    ASSERT_EQ(corvtest::JsonInt(prep, "/walk/shortest"), 4) << prep;
    const Pt home = ObjectOnField(corvtest::JsonInt(prep, "/goal_field"));

    std::string s = Wait(kStartupMs) + LoadAndStartTurn() + "dump goalbox.png\n" + ReleaseGoalBox();
    s += "dump start.png\n" + Key("Right") + Wait(1000) + "dump blocked.png\n";
    s += Click(kScorePanel) + Wait(800) + "dump score.png\n";
    // the in-game menu pauses the game: the time display stops with its burst
    s += Key("Escape") + Wait(200) + "dump stopped1.png\n" + Wait(1500) + "dump stopped2.png\n" +
         Click(kIngameContinue) + Wait(800);
    // push in, walk home, and watch the walk close up
    s += Key("Return") + Wait(3000) + "dump pushed.png\n" + Click(home) + Wait(600) + Key("F12") + Wait(500) +
         "dump walk1.png\n" + Wait(1500) + "dump walk2.png\n";
    s += Wait(14000) + "dump winner.png\n" + Click(kWinnerOk) + Wait(2000) + "dump ceremony.png\n" +
         Click(kCeremonyOk) + Wait(1500) + "dump highscores.png\n" + Click(kHighscoreOk) + Wait(1500) +
         "dump menu.png\n" + Click(kMenuQuit) + Wait(4000) + "quit\n";
    ASSERT_EQ(dir.Run(s), 0) << dir.Err();
    EXPECT_EQ(dir.Read("exec.log"), kFilms);

    // The table on disk holds the winner, first in the finish order, with the points of the game:
    // 900, the home object with the bonus of an unused wand (600), three steps (60) less the
    // seconds the turn took.
    const HIGHSCORE_TABLE table = Highscores(dir);
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.Entry(0)->name, "Anna");
    EXPECT_EQ(table.Entry(0)->place, 1);
    EXPECT_GT(table.Entry(0)->score, 1460);
    EXPECT_LE(table.Entry(0)->score, 1560);
    EXPECT_NE(dir.Log().find(">>>NAME DOES NOT EXIST entry < 10. not exists.... add"), std::string::npos);

    const Picture start = ReadPng((dir / "start.png").string()),
                  goalbox = ReadPng((dir / "goalbox.png").string());
    const Picture blocked = ReadPng((dir / "blocked.png").string()),
                  pushed = ReadPng((dir / "pushed.png").string());
    const Picture score = ReadPng((dir / "score.png").string());
    // The goal box opened while the button was held in it, the score panel after its click.
    EXPECT_GT(Differing(start, goalbox, 709, 23, 778, 123), 2000);
    EXPECT_GT(Differing(blocked, score, 10, 19, 170, 190), 8000);
    // The stack tile moved on from the blocked slot: that slot's arrow is not drawn (it differs
    // from the stack tile before and from the arrow drawn after the push, when the slot is free);
    // the arrows away from the stack tile are the same in both frames.
    EXPECT_GT(ArrowDiff(blocked, start, kArrowAt[blockedArrow]), 150);
    EXPECT_GT(ArrowDiff(blocked, pushed, kArrowAt[blockedArrow]), 150);
    for (int a = 0; a < 12; ++a)
        if (a != blockedArrow && a != pushArrow && a != nextBlockedArrow) {
            EXPECT_LT(ArrowDiff(blocked, pushed, kArrowAt[a]), 20) << "arrow " << a;
        }
    // Under the in-game menu the time display stops: the stop burst is drawn once, then goes.
    const Picture stopped1 = ReadPng((dir / "stopped1.png").string());
    const Picture stopped2 = ReadPng((dir / "stopped2.png").string());
    EXPECT_GT(Differing(stopped1, score, 677, 290, 800, 400), 400);
    EXPECT_LT(Differing(stopped2, score, 677, 290, 800, 400), 60);
    EXPECT_LT(Differing(blocked, score, 677, 290, 800, 400), 60) << "a burst while the time runs";
    // Close up the view follows the walking figure (Anna's blue stays in sight).
    const Picture walk1 = ReadPng((dir / "walk1.png").string()),
                  walk2 = ReadPng((dir / "walk2.png").string());
    auto blue = [](const uint8_t* c) { return c[2] > 120 && c[0] < 70 && c[1] < 90; };
    EXPECT_GT(Differing(walk1, walk2, 0, 0, 800, 600), 100000);
    EXPECT_GT(Differing(walk1, pushed, 0, 0, 800, 600), 200000);
    EXPECT_GT(CountPixels(walk1, 0, 0, 800, 600, blue), 2000);
    EXPECT_GT(CountPixels(walk2, 0, 0, 800, 600, blue), 2000);
    // The winner requester, the ceremony of two (places 1 and 2 named, 3 and 4 empty), the list.
    const Picture winner = ReadPng((dir / "winner.png").string());
    EXPECT_GT(CountPixels(winner, kWinnerOk.x - 50, kWinnerOk.y - 12, kWinnerOk.x + 50, kWinnerOk.y + 12,
                          Parchment),
              1000);
    const Picture ceremony = ReadPng((dir / "ceremony.png").string());
    EXPECT_GT(PlateText(ceremony, 0), 40);
    EXPECT_GT(PlateText(ceremony, 1), 40);
    EXPECT_EQ(PlateText(ceremony, 2), 0);
    EXPECT_EQ(PlateText(ceremony, 3), 0);
    const Picture list = ReadPng((dir / "highscores.png").string());
    EXPECT_GT(HighscoreRowText(list, 0), 100);
    EXPECT_EQ(HighscoreRowText(list, 1), 0);
    EXPECT_EQ(MenuButtonsLit(ReadPng((dir / "menu.png").string())), 4);
}

TEST_F(Game, AFourPlayerCeremonyNamesFourPlacesAndABetterResultReplacesTheWinnersEntry) {
    GameDir dir;
    // Cleo (a person) finishes third; two computer players have finished, one has goals left.
    const std::string prep = PrepareEndgame(dir, 11, "2,2,h,2", {"Abe", "Bo", "Cleo", "Dee"}, "Cleo",
                                            {0, 3, 1, 0}, {700, 400, 900, 200});
    ASSERT_FALSE(prep.empty());
    // The table knows Cleo with a worse result (under another spelling) and one better player.
    HIGHSCORE_TABLE before;
    before.Insert(5000, "Zed", 1);
    before.Insert(100, "CLEO", 2);
    before.Insert(700, "Bob", 1);
    const std::vector<uint8_t> bytes = before.ToBytes();
    fs::remove(dir / "data/highscore.dat");
    dir.Write("data/highscore.dat", std::string(bytes.begin(), bytes.end()));

    std::string s = Wait(kStartupMs) + LoadAndStartTurn() + ReleaseGoalBox() + Key("Right") + Wait(1000) +
                    Key("Return") + Wait(3000) + Click(ObjectOnField(corvtest::JsonInt(prep, "/goal_field")));
    s += Wait(20000) + Click(kWinnerOk) + Wait(2000) + "dump ceremony.png\n" + Click(kCeremonyOk) +
         Wait(1500) + "dump highscores.png\n" + Click(kHighscoreOk) + Wait(1500) + Click(kMenuQuit) +
         Wait(4000) + "quit\n";
    ASSERT_EQ(dir.Run(s), 0) << dir.Err();
    EXPECT_EQ(dir.Read("exec.log"), kFilms);

    const HIGHSCORE_TABLE table = Highscores(dir);
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Entry(0)->name, "Zed");
    EXPECT_EQ(table.Entry(1)->name, "Cleo");
    EXPECT_EQ(table.Entry(1)->place, 3);
    EXPECT_GT(table.Entry(1)->score, 1400);
    EXPECT_EQ(table.Entry(2)->name, "Bob");
    EXPECT_NE(dir.Log().find(">>>score is higher or.... add"), std::string::npos);

    const Picture ceremony = ReadPng((dir / "ceremony.png").string());
    for (int place = 0; place < 4; ++place)
        EXPECT_GT(PlateText(ceremony, place), 40) << "place " << place + 1;
    const Picture list = ReadPng((dir / "highscores.png").string());
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(HighscoreRowText(list, row), 100) << "row " << row;
    EXPECT_EQ(HighscoreRowText(list, 3), 0);
}

TEST_F(Game, RiddleOneSolvedByClicksUnlocksAndLoadsRiddleTwo) {
    GameDir dir;
    ASSERT_NE(dir.Read("data/riddles/riddle.cfg").find("#dle = \"1\""), std::string::npos);
    // Riddle 1: the stack tile one slot on (field 4), pushed in unturned; then a click on the goal
    // object (field 30) walks the figure there.
    std::string s = Wait(kStartupMs) + Click(kMenuRiddles) + Wait(1200) + "dump list.png\n" + ListItem(0) +
                    Wait(600) + Click(kListOk) + Wait(3500) + "dump riddle.png\n";
    s += "button down left 740 70\n" + Wait(900) + ReleaseGoalBox() + Key("Right") + Wait(1000) +
         Key("Return") + Wait(3000) + "dump pushed.png\n" + Click(ObjectOnField(30)) + Wait(22000) +
         "dump end.png\n";
    s += Click(kOkCancelOk) + Wait(3000) + "dump riddle2.png\n" + Key("Escape") + Wait(1000) +
         Click(kIngameQuit) + Wait(1500) + "dump menu.png\n" + Click(kMenuQuit) + Wait(4000) + "quit\n";
    ASSERT_EQ(dir.Run(s), 0) << dir.Err();
    EXPECT_EQ(dir.Read("exec.log"), kFilms);

    // Riddle 2 is unlocked and was loaded; no riddle file failed, and no game was saved over one.
    EXPECT_NE(dir.Read("data/riddles/riddle.cfg").find("#dle = \"2\""), std::string::npos)
        << dir.Read("data/riddles/riddle.cfg");
    const std::string log = dir.Log();
    EXPECT_EQ(log.find("Can't load riddle"), std::string::npos);
    EXPECT_EQ(log.find("Saved game"), std::string::npos);

    // The riddle screen: no time display, and all twelve riddle arrows (the one the stack tile
    // lies on at the start is seen after the tile has moved on).
    const Picture riddle = ReadPng((dir / "riddle.png").string()),
                  pushed = ReadPng((dir / "pushed.png").string());
    EXPECT_EQ(TimeDisplayPixels(riddle), 0);
    auto teal = [](const uint8_t* c) { return c[1] > 120 && c[2] > 100 && c[0] < 100; };
    auto arrowDrawn = [&](const Picture& p, int i) {
        const Pt at = kRiddleArrowAt[i];
        return CountPixels(p, at.x, at.y, at.x + 45, at.y + 45, teal) > 100;
    };
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(arrowDrawn(riddle, i) || arrowDrawn(pushed, i)) << "riddle arrow " << i;
    int hidden = 0;
    for (int i = 0; i < 12; ++i)
        hidden += !arrowDrawn(riddle, i);
    EXPECT_LE(hidden, 1) << "more arrows missing than the stack tile covers";
    // the end requester over the solved riddle, then riddle 2 on the screen
    const Picture end = ReadPng((dir / "end.png").string());
    EXPECT_GT(CountPixels(end, kOkCancelOk.x - 50, kOkCancelOk.y - 12, kOkCancelOk.x + 50, kOkCancelOk.y + 12,
                          Parchment),
              1000);
    const Picture riddle2 = ReadPng((dir / "riddle2.png").string());
    EXPECT_EQ(TimeDisplayPixels(riddle2), 0);
    EXPECT_GT(Differing(riddle, riddle2, 60, 60, 740, 560), 20000) << "not another board";
    EXPECT_EQ(MenuButtonsLit(ReadPng((dir / "menu.png").string())), 4);
}

TEST_F(Game, TheTutorialRunsEscapeCancelResumesItAndQuitReturnsToTheMenuAndItsHighscoreList) {
    GameDir dir;
    // the player's own last game, which the tutorial's board must not replace
    const std::string autosave = dir.Read("data/tutorial/tut_undo.sav");
    dir.Write("SaveGame/autosave.sav", autosave);
    // The tutorial narrates its first steps on its own board; step 2 shows its first picture.
    std::string s = Wait(kStartupMs) + Click(kMenuTutorial) + Wait(4000) + "dump board.png\n" + Wait(14000) +
                    "dump picture.png\n";
    s += Key("Escape") + Wait(1200) + "dump quit.png\n" + Click(kOkCancelCancel) + Wait(1500) +
         "dump resumed.png\n" + Wait(1000);
    s += Key("Escape") + Wait(1200) + Click(kOkCancelOk) + Wait(2000) + "dump menu.png\n";
    s += Click(kMenuHighscores) + Wait(1500) + "dump highscores.png\n" + Click(kHighscoreOk) + Wait(1500) +
         "dump menu2.png\n" + Click(kMenuQuit) + Wait(4000) + "quit\n";
    ASSERT_EQ(dir.Run(s), 0) << dir.Err();
    EXPECT_EQ(dir.Read("exec.log"), kFilms);
    EXPECT_EQ(dir.Log().find("TUTORIAL: cannot"), std::string::npos);
    EXPECT_EQ(dir.Log().find("Saved game"), std::string::npos);
    EXPECT_TRUE(dir.Read("SaveGame/autosave.sav") == autosave) << "the tutorial replaced the autosave";

    const Picture board = ReadPng((dir / "board.png").string()),
                  picture = ReadPng((dir / "picture.png").string());
    EXPECT_EQ(MenuButtonsLit(board), 0);
    EXPECT_GT(TimeDisplayPixels(board), 1000) << "no game view";
    // the picture of step 2 covers the middle of the board
    constexpr int kPicX0 = 75, kPicY0 = 95, kPicX1 = 725, kPicY1 = 505;
    EXPECT_GT(Differing(board, picture, kPicX0, kPicY0, kPicX1, kPicY1), 100000);
    // the quit requester opens over it; Cancel closes it and the tutorial goes on where it was
    const Picture quit = ReadPng((dir / "quit.png").string()),
                  resumed = ReadPng((dir / "resumed.png").string());
    EXPECT_GT(CountPixels(quit, kOkCancelCancel.x - 50, kOkCancelCancel.y - 12, kOkCancelCancel.x + 50,
                          kOkCancelCancel.y + 12, Parchment),
              1000);
    EXPECT_LT(Differing(picture, resumed, kPicX0, kPicY0, kPicX1, kPicY1), 3000);
    EXPECT_EQ(MenuButtonsLit(ReadPng((dir / "menu.png").string())), 4);
    // the highscore list of an empty table, then the menu again
    const Picture list = ReadPng((dir / "highscores.png").string());
    EXPECT_EQ(MenuButtonsLit(list), 0);
    EXPECT_GT(CountPixels(list, kHighscoreOk.x - 50, kHighscoreOk.y - 10, kHighscoreOk.x + 50,
                          kHighscoreOk.y + 10, Parchment),
              800);
    EXPECT_EQ(HighscoreRowText(list, 0), 0);
    EXPECT_EQ(MenuButtonsLit(ReadPng((dir / "menu2.png").string())), 4);
}

namespace {

// Output and exit code of a shell command line.
std::string Shell(const std::string& cmd, int* code) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = pclose(p);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Every file and directory below dir with its size and modification time, one a line.
std::string Listing(const fs::path& dir) {
    std::vector<std::string> lines;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const auto when = e.last_write_time().time_since_epoch().count();
        lines.push_back(fs::relative(e.path(), dir).string() + " " +
                        (e.is_regular_file() ? std::to_string(e.file_size()) : "dir") + " " +
                        std::to_string(when));
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

} // namespace

// The game installed into a prefix that is then made read only, started by an ordinary user from
// an empty directory with a fresh XDG_DATA_HOME: a first run solves riddle 1, plays, saves and
// leaves the autosave; a second run finishes a prepared game into the highscore table. Every file
// the player owns lands in XDG_DATA_HOME/corvellan; the prefix, the current directory and the home
// directory stay as they were.
TEST_F(Game, InstalledReadOnlyTheGameKeepsEveryPlayerFileInTheUsersDataDirectory) {
    const bool root = geteuid() == 0;
    if (root && !fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "as root the game runs as nobody through setpriv";
    char tmpl[] = "/tmp/corv_install_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path work = tmpl, prefix = work / "prefix", xdg = work / "xdg", cwd = work / "cwd",
                   run = work / "run", home = work / "home";
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ec;
            if (std::getenv("CORV_E2E_KEEP") != nullptr) return;
            for (const auto& e : fs::recursive_directory_iterator(dir, ec))
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(dir, ec);
        }
    } cleanup{work};
    fs::permissions(work, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    int code = -1;
    const std::string installed = Shell(
        "'" CORV_CMAKE "' --install '" CORV_BUILD_DIR "' --prefix '" + prefix.string() + "' 2>&1", &code);
    ASSERT_EQ(code, 0) << installed;

    // What the prefix holds, as a packager expects it.
    for (const char* rel : {"bin/corvellan", "bin/cinebox", "bin/starter", "share/corvellan/corvellan.ini",
                            "share/corvellan/data/text/error.txt", "share/corvellan/data/player.cfg",
                            "share/applications/org.corvellan.Corvellan.desktop",
                            "share/metainfo/org.corvellan.Corvellan.metainfo.xml",
                            "share/icons/hicolor/48x48/apps/corvellan.png",
                            "share/icons/hicolor/256x256/apps/corvellan.png", "share/man/man6/corvellan.6"})
        EXPECT_TRUE(fs::is_regular_file(prefix / rel)) << rel;
    EXPECT_FALSE(fs::exists(prefix / "share/corvellan/SaveGame"));
    EXPECT_FALSE(fs::exists(prefix / "share/corvellan/data/highscore.dat"));
    const auto mode = [](const fs::path& p) { return static_cast<int>(fs::status(p).permissions()); };
    EXPECT_EQ(mode(prefix / "share/corvellan/data/text/error.txt"), 0644);
    EXPECT_EQ(mode(prefix / "share/corvellan/data/text"), 0755);
    EXPECT_EQ(mode(prefix / "bin/corvellan"), 0755);
    Shell("desktop-file-validate '" +
              (prefix / "share/applications/org.corvellan.Corvellan.desktop").string() + "' 2>&1",
          &code);
    EXPECT_EQ(code, 0) << "desktop-file-validate (package desktop-file-utils)";
    const std::string appstream =
        Shell("appstreamcli validate --no-net '" +
                  (prefix / "share/metainfo/org.corvellan.Corvellan.metainfo.xml").string() + "' 2>&1",
              &code);
    EXPECT_EQ(code, 0) << appstream;

    // A prepared game near its end, to be finished in the second run ("0…" comes first in the list).
    GameDir tools;
    const std::string prep = PrepareEndgame(tools, 7, "h,2", {"Anna", "Robo"}, "Anna", {1, 4}, {900, 300});
    ASSERT_FALSE(prep.empty());
    const Pt homeObject = ObjectOnField(corvtest::JsonInt(prep, "/goal_field"));

    // Read only for everyone; the player's directories belong to the player.
    for (const auto& e : fs::recursive_directory_iterator(prefix))
        fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    fs::permissions(prefix, fs::perms::owner_write, fs::perm_options::remove);
    for (const fs::path& d : {xdg, cwd, run}) {
        fs::create_directories(d);
        if (root) {
            ASSERT_EQ(chown(d.c_str(), 65534, 65534), 0);
        }
    }
    const std::string before = Listing(prefix);

    auto play = [&](const std::string& script, const std::string& name) {
        std::ofstream(run / (name + ".script")) << script;
        const std::vector<std::string> env = {"XDG_DATA_HOME=" + xdg.string(),
                                              "HOME=" + home.string(),
                                              "CORV_INSTANCE_DIR=" + run.string(),
                                              "CORV_EXEC=off",
                                              "CORV_EXEC_LOG=" + (run / "exec.log").string(),
                                              "CORV_LOG=1",
                                              "CORV_INPUT_SCRIPT=" + (run / (name + ".script")).string()};
        std::vector<std::string> argv = {(prefix / "bin/corvellan").string()};
        if (root)
            argv.insert(argv.begin(),
                        {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"});
        const fs::path old = fs::current_path();
        fs::current_path(cwd);
        progrun::Child child(argv, env, (run / (name + ".err")).string());
        fs::current_path(old);
        return child.Started() ? child.Wait(240000) : -2000;
    };
    const fs::path mine = xdg / "corvellan";

    // Run 1: riddle 1 solved (riddle 2 is loaded and left), then "Play", save, back, quit.
    std::string s = Wait(kStartupMs) + Click(kMenuRiddles) + Wait(1200) + ListItem(0) + Wait(600) +
                    Click(kListOk) + Wait(3500);
    s += "button down left 740 70\n" + Wait(900) + ReleaseGoalBox() + Key("Right") + Wait(1000) +
         Key("Return") + Wait(3000) + Click(ObjectOnField(30)) + Wait(22000);
    s += Click(kOkCancelOk) + Wait(3000) + Key("Escape") + Wait(1000) + Click(kIngameQuit) + Wait(1500);
    s += Click(kMenuPlay) + Wait(4000) + Key("Escape") + Wait(800) + Click(kIngameSave) + Wait(1500) +
         Click(kOkRequesterButton) + Wait(800) + Key("Escape") + Wait(800) + Click(kIngameQuit) + Wait(2500) +
         Click(kMenuQuit) + Wait(4000) + "quit\n";
    ASSERT_EQ(play(s, "first"), 0) << progrun::Slurp((run / "first.err").string());
    EXPECT_EQ(progrun::Slurp((run / "exec.log").string()), kFilms);
    EXPECT_NE(progrun::Slurp((mine / "data/riddles/riddle.cfg").string()).find("#dle = \"2\""),
              std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(mine / "data/player.cfg"))
        << "copied from the data set at the first start";
    EXPECT_TRUE(fs::is_regular_file(mine / "SaveGame/autosave.sav"));
    int saves = 0;
    for (const auto& e : fs::directory_iterator(mine / "SaveGame"))
        saves += e.path().extension() == ".sav" && e.path().filename() != "autosave.sav";
    EXPECT_EQ(saves, 1) << "the game saved from the in-game menu";
    const std::string log = progrun::Slurp((mine / "LOGFILE.TXT").string());
    EXPECT_NE(log.find("Saved game autosave.sav"), std::string::npos);

    // Run 2: the prepared game finished: the winner enters the highscore table.
    fs::copy_file(tools / "SaveGame/endgame.sav", mine / "SaveGame/0endgame.sav");
    if (root) {
        ASSERT_EQ(chown((mine / "SaveGame/0endgame.sav").c_str(), 65534, 65534), 0);
    }
    s = Wait(kStartupMs) + LoadAndStartTurn() + ReleaseGoalBox() + Key("Right") + Wait(1000) + Key("Return") +
        Wait(3000) + Click(homeObject) + Wait(16000) + Click(kWinnerOk) + Wait(2000) + Click(kCeremonyOk) +
        Wait(1500) + Click(kHighscoreOk) + Wait(1500) + Click(kMenuQuit) + Wait(4000) + "quit\n";
    ASSERT_EQ(play(s, "second"), 0) << progrun::Slurp((run / "second.err").string());
    const std::string bytes = progrun::Slurp((mine / "data/highscore.dat").string());
    HIGHSCORE_TABLE table;
    EXPECT_EQ(table.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.Entry(0)->name, "Anna");

    // Nothing anywhere else: the prefix as installed, the start directory empty, no home made.
    EXPECT_EQ(Listing(prefix), before);
    EXPECT_TRUE(fs::is_empty(cwd)) << Listing(cwd);
    EXPECT_FALSE(fs::exists(home));
    if (root) {
        EXPECT_EQ(fs::status(mine / "data/highscore.dat").permissions() & fs::perms::others_write,
                  fs::perms::none);
        struct stat st {};
        ASSERT_EQ(stat((mine / "data/highscore.dat").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u) << "written by the player, not by root";
    }
}
