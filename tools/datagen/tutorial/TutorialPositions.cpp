// The tutorial's positions (data\tutorial\tut_undo.sav, tut_25.sav), recorded by playing the
// script on the game map with the scripted player (SelfPlay/TutorialAutoplay), so they fit the
// script by construction:
//  - tut_undo.sav is the board when Sulva has opened her goal box in step 40 (the shift phase,
//    before the spare tile moves): step 43 takes her push of step 42 back by loading it.
//  - tut_25.sav jumps ahead from the board after step 45: Sulva has only her home object left
//    and stands next to it on field 6, 7, with a wall between them that only the magic wand of
//    step 49 removes (the tile pushed in at 8, 6 in step 47 closes the home corner's other side).
// Check plays the whole script from its first step with these files and expects it to end with
// every goal the script collects collected.
#include "TutorialData.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Ai/Graph.h"
#include "Base/BlMem.h"
#include "Game/GameMap.h"
#include "SelfPlay/TutorialAutoplay.h"

namespace datagen {
namespace {

constexpr uint32_t kSeed = 5;

bool Save(const BASEMAP& b, std::vector<uint8_t>& out) {
    uint8_t* data = nullptr;
    size_t length = 0;
    if (!b.SaveToMemory(&data, &length)) return false;
    out.assign(data, data + length);
    CORV_FREEMEM(data);
    return true;
}

// Rotates the tile on a field (the stack tile too) until its walls include `wall`.
bool TurnUntilWall(BASEMAP& b, int field, int wall) {
    MAP_FIELD* t = b.GetMapField(field);
    for (int i = 0; t && i < 4; ++i) {
        if (t->GetBounds() & wall) return true;
        t->RotateCW(1);
    }
    return false;
}

// Makes the late position from the board after step 45.
bool MakeLatePosition(GAMEMAP& m) {
    const int sulva = 0;
    PLAYER& p = m.players[sulva];
    const int home = FigureHomeObject(p.id);
    if (home != 26) return false;
    // every goal but the home object collected
    p.goals[0] = home;
    p.goalsLeft = 1;
    for (int g = 0; g < FIRST_HOME_OBJECT; ++g) {
        bool wanted = false;
        for (int i = 0; i < m.players[1].goalsLeft; ++i)
            wanted = wanted || m.players[1].goals[i] == g;
        if (!wanted && m.goalObjects[g].position >= 0 && m.goalObjects[g].IsMobile()) {
            if (MAP_FIELD* t = m.GetMapField(m.goalObjects[g].position)) t->SetObject(-1);
            m.goalObjects[g].position = -1;
        }
    }
    p.points += 1250;
    p.magicWandUsed = 0;
    // Sulva on 6, 7 beside her home corner 7, 7
    const int stand = 7 * 9 + 6;
    if (MAP_FIELD* t = m.GetMapField(p.position)) t->SetPlayerPresent(sulva, false);
    MAP_FIELD* t = m.GetMapField(stand);
    if (!t || !t->IsMovable()) return false;
    t->SetPlayerPresent(sulva, true);
    p.position = stand;
    if (!TurnUntilWall(m, stand, BOUND_E)) return false;
    // the spare tile that step 47 pushes in at 8, 6 lands on 7, 6: closed to the south
    if (m.GetBlockedSlot() == InsertSlotOfField(62)) m.SetBlockedSlot(-1);
    if (!TurnUntilWall(m, m.GetStackField(), BOUND_S)) return false;
    m.SetCurrentPlayer(sulva);
    for (PLAYER_MOVING_DATA& d : m.movingData) {
        d.movingState = 0;
        d.pathCount = 0;
        d.movedCount = 0;
        d.reachedGoal = 0;
        d.turnTime = 0;
    }
    m.turn.state = TURN_BETWEEN;
    m.turn.timer = 0;
    m.turn.turnOver = 0;
    m.turn.roundCounter = 25;
    return true;
}

} // namespace

bool RecordTutorialPositions(std::vector<uint8_t>& undo, std::vector<uint8_t>& late, std::string& why) {
    const std::string dir = std::filesystem::temp_directory_path() / "corv_datagen_tutorial";
    std::filesystem::create_directories(dir);
    TUTORIAL_AUTOPLAY a;
    a.positionDir = dir;
    if (!a.Begin(kSeed)) return why = "the tutorial board cannot be dealt", false;
    if (!a.RunTo(40)) return why = "the script does not reach step 40", false;
    GAMEMAP& m = a.Map();
    if (m.GetCurrentPlayer() != 0 || m.turn.state != TURN_START)
        return why = "step 40 does not start Sulva's turn", false;
    // once she has opened her goal box: the shift phase, before the spare tile moves
    for (int i = 0; i < 5000 && m.turn.state != TURN_SHIFT; ++i)
        a.Frame();
    if (m.turn.state != TURN_SHIFT || a.Tutorial().CurrentStep() != 40)
        return why = "step 40 does not open the shift phase", false;
    if (!Save(m, undo)) return why = "cannot encode tut_undo.sav", false;
    {
        FILE* f = std::fopen((dir + "/tut_undo.sav").c_str(), "wb");
        if (!f || std::fwrite(undo.data(), 1, undo.size(), f) != undo.size())
            return why = "cannot write a scratch file", false;
        std::fclose(f);
    }
    if (!a.RunTo(45)) return why = "the script does not reach step 45 with tut_undo.sav", false;
    for (int i = 0; i < 20000 && !(m.turn.state == TURN_START && !m.IsAnimationRunning()); ++i)
        a.Frame();
    if (m.turn.state != TURN_START) return why = "step 45 does not end", false;
    if (!MakeLatePosition(m)) return why = "cannot make the late position", false;
    if (!Save(m, late)) return why = "cannot encode tut_25.sav", false;
    std::filesystem::remove_all(dir);
    return true;
}

bool CheckTutorialPositions(const std::string& tutorialDir, std::string& why) {
    TUTORIAL_AUTOPLAY a;
    a.positionDir = tutorialDir;
    if (!a.Begin(kSeed)) return why = "the tutorial board cannot be dealt", false;
    GAMEMAP& m = a.Map();
    int sulvaBefore43 = -1, sulvaAfter45 = -1;
    bool wandBefore49 = false, homeReachableBeforeWand = true;
    a.onStep = [&](int step) {
        if (step == 43) sulvaBefore43 = m.players[0].goalsLeft;
        if (step == 45) sulvaAfter45 = m.players[0].goalsLeft;
    };
    if (!a.RunTo(49))
        return why =
                   "the script stops before step 49 (at " + std::to_string(a.Tutorial().CurrentStep()) + ")",
               false;
    // before the wand: the home corner cannot be reached
    for (int i = 0; i < 20000 && m.turn.state != TURN_MOVE; ++i)
        a.Frame();
    {
        GRAPH g;
        g.InitFromBoard(m);
        homeReachableBeforeWand =
            g.IsReachable(m.GetUniqueId(m.GetPlayerField(0)), m.GetUniqueId(m.GetCurrentGoalField(0)));
        wandBefore49 = m.HasUsedMagicWand(0);
    }
    if (!a.RunToEnd()) return why = "the script does not run to its end", false;
    if (sulvaAfter45 != sulvaBefore43 - 1)
        return why = "Sulva does not collect her goal in steps 43 to 44", false;
    if (homeReachableBeforeWand || wandBefore49)
        return why = "Sulva's home can be reached without the wand", false;
    if (!m.HasUsedMagicWand(0) || m.players[0].goalsLeft != 0)
        return why = "Sulva does not get home with the wand", false;
    return true;
}

} // namespace datagen
