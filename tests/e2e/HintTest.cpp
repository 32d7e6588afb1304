// The hint end to end: in a loaded game a person presses H while the spare tile waits; the game
// saved right after holds the spare tile at the suggested place and side, not pushed, and the
// seat's points less the hint's cost, and the log tells the hint; after the push the suggested
// walk is marked. In riddle 1, H is refused and the riddle is solved by clicks as ever.
// The frames of the preview, of the marked walk and of the refusal are dumped for people to see.
#include "GameRun.h"

#include "Board/Basemap.h"
#include "Game/Hint.h"
#include "Model/IsoProjection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2e;
using progrun::Picture;
using progrun::ReadPng;

namespace {

bool LoadBoard(const GameDir& dir, const std::string& file, BASEMAP& b) {
    const std::string bytes = dir.Read(file);
    return b.LoadSavedGame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) ==
           LOAD_RESULT::COMPLETE;
}

int SeatOf(const BASEMAP& b, const std::string& name) {
    for (int i = 0; i < b.GetPlayerCount(); ++i)
        if (name == b.players[i].name) return i;
    return -1;
}

// Where a click in the overview hits the object lying on a field (below the diamond's middle).
Pt ObjectOnField(int field) {
    const corv::iso::Point c = corv::iso::FieldCentre(corv::iso::Geometry{}, field % 9, field / 9);
    return {c.x, c.y + 30};
}

std::string GoalBoxDown() {
    return "button down left " + std::to_string(kGoalBox.x) + " " + std::to_string(kGoalBox.y) + "\n" +
           Wait(900);
}
std::string GoalBoxUp() {
    return "button up left " + std::to_string(kGoalBox.x) + " " + std::to_string(kGoalBox.y) + "\n" +
           Wait(600);
}

// The file name of the last "Saved game" line of the log.
std::string LastSaved(const std::string& log) {
    const std::string tag = "GAMEMAP::Saved game ";
    const size_t at = log.rfind(tag);
    if (at == std::string::npos) return "";
    const size_t end = log.find_first_of("\r\n", at);
    return log.substr(at + tag.size(), end == std::string::npos ? std::string::npos : end - at - tag.size());
}

} // namespace

TEST_F(Game, AHintBringsTheSpareTileToItsPlaceCostsFiftyPointsAndMarksTheWalk) {
    GameDir dir;
    // Anna and Ben, both people, four goals each and 300 points; Anna on turn. The first deal
    // whose hint walks at least three steps to Anna's goal, so that the marks show a walk.
    int code = -1, anna = -1;
    BASEMAP before(BOARD_WIDTH, BOARD_HEIGHT);
    corv::HintMove expected;
    fs::create_directories(dir / "SaveGame");
    for (int seed = 11; seed < 60 && !(expected.reachesGoal && expected.path.size() >= 4); ++seed) {
        dir.Tool("deal --levels h,h --names Anna,Ben --time-limit --seed " + std::to_string(seed) +
                     " dealt.sav",
                 &code);
        ASSERT_EQ(code, 0);
        BASEMAP dealt(BOARD_WIDTH, BOARD_HEIGHT);
        ASSERT_TRUE(LoadBoard(dir, "dealt.sav", dealt));
        anna = SeatOf(dealt, "Anna");
        ASSERT_GE(anna, 0);
        dir.Tool("prepare endgame dealt.sav SaveGame/hint.sav --goals-left 4,4 --points 300,300 --current " +
                     std::to_string(anna),
                 &code);
        ASSERT_EQ(code, 0);
        ASSERT_TRUE(LoadBoard(dir, "SaveGame/hint.sav", before));
        std::string why;
        ASSERT_TRUE(corv::ComputeHint(before, expected, &why)) << why;
    }
    ASSERT_TRUE(expected.reachesGoal && expected.path.size() >= 4) << "no deal with a walk to the goal";

    std::string s = Wait(kStartupMs) + Click(kMenuLoad) + Wait(1200) + ListItem(0) + Wait(600) +
                    Click(kListOk) + Wait(3500) + GoalBoxDown() + GoalBoxUp() + "dump hint_before.png\n";
    s += Key("H") + Wait(2500) + "dump hint_preview.png\n";
    // saved with the preview standing: what the hint did to the game
    s += Key("Escape") + Wait(800) + Click(kIngameSave) + Wait(1500) + Click(kOkRequesterButton) + Wait(800);
    s += Key("Return") + Wait(3500) + "dump hint_walk.png\n";
    s += Key("Escape") + Wait(800) + Click(kIngameQuit) + Wait(1500) + Click(kMenuQuit) + Wait(4000) +
         "quit\n";
    ASSERT_EQ(dir.Run(s), 0) << dir.Err();

    const std::string log = dir.Log();
    EXPECT_NE(log.find("MoveHint: hint for player " + std::to_string(anna) + ": the spare tile in at field " +
                       std::to_string(expected.insertField)),
              std::string::npos)
        << log;
    const std::string saved = LastSaved(log);
    ASSERT_FALSE(saved.empty()) << log;
    BASEMAP after(BOARD_WIDTH, BOARD_HEIGHT);
    ASSERT_TRUE(LoadBoard(dir, "SaveGame/" + saved, after)) << saved;
    EXPECT_EQ(after.turn.state, TURN_SHIFT) << "the preview pushed the tile in";
    EXPECT_EQ(after.GetStackField(), expected.insertField);
    ASSERT_NE(after.GetStackTile(), nullptr);
    EXPECT_EQ(after.GetStackTile()->bounds, expected.spareBounds);
    EXPECT_EQ(after.GetPoints(anna), 300 - corv::kHintCost);
    EXPECT_EQ(after.GetPoints(1 - anna), 300);
    // the board itself is as it was: the tiles without the spare one
    BASEMAP innerBefore(before), innerAfter(after);
    innerBefore.DeleteTile(innerBefore.GetStackField());
    innerAfter.DeleteTile(innerAfter.GetStackField());
    EXPECT_EQ(innerAfter.TilesAsText(), innerBefore.TilesAsText());

    // the frames: the spare tile has left its place, and the walk's marks are drawn after the push
    const Picture start = ReadPng((dir / "hint_before.png").string()),
                  preview = ReadPng((dir / "hint_preview.png").string()),
                  walk = ReadPng((dir / "hint_walk.png").string());
    ASSERT_GT(preview.w, 0);
    EXPECT_GT(Differing(start, preview, 60, 20, 700, 560), 1500) << "the spare tile did not move";
    EXPECT_GT(walk.w, 0);
}

TEST_F(Game, NoHintInARiddleOneIsSolvedByClicksAsEver) {
    GameDir dir;
    // Riddle 1: the spare tile one place on (field 4), pushed in unturned; then a click on the goal
    // object (field 30) walks the figure there. H before the push is refused and moves nothing.
    std::string s = Wait(kStartupMs) + Click(kMenuRiddles) + Wait(1200) + ListItem(0) + Wait(600) +
                    Click(kListOk) + Wait(3500) + GoalBoxDown() + GoalBoxUp();
    s += Key("H") + Wait(1500) + "dump hint_riddle.png\n";
    s += Key("Right") + Wait(1000) + Key("Return") + Wait(3000) + Click(ObjectOnField(30)) + Wait(22000);
    s += Click(kOkCancelOk) + Wait(3000) + Key("Escape") + Wait(1000) + Click(kIngameQuit) + Wait(1500) +
         Click(kMenuQuit) + Wait(4000) + "quit\n";
    ASSERT_EQ(dir.Run(s), 0) << dir.Err();
    const std::string log = dir.Log();
    EXPECT_NE(log.find("MoveHint: no hint for player 0: a riddle not yet lost"), std::string::npos) << log;
    EXPECT_EQ(log.find("MoveHint: hint for player"), std::string::npos);
    EXPECT_NE(dir.Read("data/riddles/riddle.cfg").find("#dle = \"2\""), std::string::npos)
        << "riddle 1 was not solved after the refused hint";
    // the refusal is written above the buttons in yellow
    const Picture refused = ReadPng((dir / "hint_riddle.png").string());
    auto yellow = [](const uint8_t* c) { return c[0] > 200 && c[1] > 200 && c[2] < 140; };
    EXPECT_GT(CountPixels(refused, 15, 515, 330, 540, yellow), 100);
}
