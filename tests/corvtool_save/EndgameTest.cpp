// corvtool prepare endgame: the game it writes is the dealt game brought close to its end, the
// collected objects off the board, finished players at home and in the finish order, and the
// player on turn one short walk from home once the stack tile is pushed in; wrong requests are
// refused.
#include "support/CorvtoolScratch.h"
#include "support/Json.h"

#include "Ai/Graph.h"
#include "Board/Basemap.h"

#include <vector>

namespace {

class Endgame : public CorvtoolScratch {
protected:
    // The saved game's board (false when it does not load completely).
    bool Load(const std::string& name, BASEMAP& b) const {
        const std::string bytes = Read(name);
        return !bytes.empty() && b.LoadSavedGame(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 bytes.size()) == LOAD_RESULT::COMPLETE;
    }
    int JsonInt(const std::string& pointer) const { return corvtest::JsonInt(out, pointer); }
};

// Whether a tile of the board (the stack tile too) carries the object.
bool OnBoard(const BASEMAP& b, int objectId) {
    for (int f = 0; f < b.GetWidth() * b.GetHeight(); ++f)
        if (const MAP_FIELD* t = b.GetMapField(f); t && t->objectId == objectId) return true;
    return false;
}

TEST_F(Endgame, FourPlayersTwoFinishedAndThePlayerOnTurnOneWalkFromHome) {
    ASSERT_EQ(Run("deal --levels 2,2,h,2 --names A,B,Cleo,D --seed 11 dealt.sav"), 0) << err;
    BASEMAP dealt(BOARD_WIDTH, BOARD_HEIGHT);
    ASSERT_TRUE(Load("dealt.sav", dealt));
    ASSERT_EQ(Run("prepare endgame dealt.sav end.sav --goals-left 0,3,1,0 --points 300,400,900,200 --current "
                  "2 --pushed"),
              0)
        << err;
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    ASSERT_TRUE(Load("end.sav", b));

    EXPECT_EQ(b.GetCurrentPlayer(), 2);
    const int left[4] = {0, 3, 1, 0}, points[4] = {300, 400, 900, 200};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(b.players[s].goalsLeft, left[s]);
        EXPECT_EQ(b.players[s].points, points[s]);
        // the same goals in the same order; the collected ones are off the board
        for (int k = 0; k < MAX_GOALS; ++k) {
            const int object = dealt.players[s].goals[k];
            EXPECT_EQ(b.players[s].goals[k], object);
            if (object < 0 || k >= dealt.players[s].goalsLeft) continue;
            EXPECT_EQ(OnBoard(b, object), k < left[s]) << "object " << object;
            if (k >= left[s]) {
                EXPECT_EQ(b.goalObjects[object].position, -1) << "object " << object;
            }
        }
    }
    // the finished players stand at home and hold the first places of the finish order
    for (int s : {0, 3})
        EXPECT_EQ(b.players[s].position, dealt.goalObjects[dealt.players[s].goals[0]].position) << s;
    EXPECT_EQ(b.turn.finishOrder[0], 0);
    EXPECT_EQ(b.turn.finishOrder[1], 3);
    EXPECT_EQ(b.turn.finishOrder[2], -1);
    // the board is the dealt one after a push where the stack tile waited: that slot is blocked
    // now and the stack tile waits there
    BASEMAP previous(dealt);
    ASSERT_TRUE(previous.ShiftMap(true));
    for (int f = 0; f < b.GetWidth() * b.GetHeight(); ++f)
        EXPECT_EQ(b.GetUniqueId(f), previous.GetUniqueId(f)) << f;
    EXPECT_EQ(b.GetBlockedSlot(), previous.GetBlockedSlot());
    EXPECT_EQ(b.GetStackSlot(), b.GetBlockedSlot());
    EXPECT_EQ(JsonInt("/blocked_field"), b.GetBlockedField());

    // After the push at the next slot, home is reachable and every walk there is short.
    const int home = b.goalObjects[b.players[2].goals[0]].position;
    EXPECT_EQ(JsonInt("/goal_field"), home);
    EXPECT_EQ(JsonInt("/stack_field"), b.GetStackField());
    const int next = b.NextInsertSlot(b.GetStackSlot());
    EXPECT_EQ(JsonInt("/push_field"), InsertSlotField(next));
    BASEMAP pushed(b);
    ASSERT_TRUE(pushed.SetStackField(InsertSlotField(next)));
    ASSERT_TRUE(pushed.ShiftMap(true));
    EXPECT_EQ(JsonInt("/blocked_field_after_push"), pushed.GetBlockedField());
    GRAPH g;
    ASSERT_TRUE(g.InitFromBoard(pushed));
    const int from = pushed.GetUniqueId(pushed.GetPlayerField(2)), to = pushed.GetUniqueId(home);
    ASSERT_TRUE(g.IsReachable(from, to));
    ASSERT_GT(g.FindPaths(from, to), 0);
    int shortest = 0, longest = 0;
    GRAPH::FreeIds(g.GetShortestPath(shortest));
    GRAPH::FreeIds(g.GetLongestPath(longest));
    EXPECT_GE(shortest, 3);
    EXPECT_LE(longest, 6);
    EXPECT_EQ(JsonInt("/walk/longest"), longest);
}

TEST_F(Endgame, TwoPlayersKeepTheirOtherGoalsAndTheTurnOrder) {
    ASSERT_EQ(Run("deal --levels h,2 --names Anna,Robo --time-limit --seed 7 dealt.sav"), 0) << err;
    BASEMAP dealt(BOARD_WIDTH, BOARD_HEIGHT);
    ASSERT_TRUE(Load("dealt.sav", dealt));
    const int onTurn = dealt.GetCurrentPlayer();
    std::string left = onTurn == 0 ? "1,5" : "5,1";
    ASSERT_EQ(Run("prepare endgame dealt.sav end.sav --goals-left " + left), 0) << err;
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    ASSERT_TRUE(Load("end.sav", b));
    EXPECT_EQ(b.GetCurrentPlayer(), onTurn);
    EXPECT_EQ(b.turn.state, dealt.turn.state);
    EXPECT_EQ(b.turn.timeLimit, dealt.turn.timeLimit);
    EXPECT_EQ(b.GetBlockedSlot(), -1);
    EXPECT_EQ(JsonInt("/push_field"), dealt.GetStackField());
    EXPECT_EQ(b.players[onTurn].goalsLeft, 1);
    EXPECT_EQ(b.players[1 - onTurn].goalsLeft, 5);
    EXPECT_EQ(b.players[1 - onTurn].position, dealt.players[1 - onTurn].position);
    // points stay as dealt when not given
    EXPECT_EQ(b.players[0].points, dealt.players[0].points);
    for (int32_t f : b.turn.finishOrder)
        EXPECT_EQ(f, -1);
}

TEST_F(Endgame, RefusesWhatCannotBeAnEndGame) {
    ASSERT_EQ(Run("deal --levels h,2,2 --seed 3 dealt.sav"), 0) << err;
    Write("broken.sav", std::string(200, 'x'));
    const struct {
        const char* args;
        int code;
    } cases[] = {
        {"dealt.sav end.sav --goals-left 1,1", 2},               // one count per seat
        {"dealt.sav end.sav --points 5,5", 2},                   // one score per seat
        {"dealt.sav end.sav --goals-left 1,0,0", 2},             // the game would be over already
        {"dealt.sav end.sav --goals-left 0,1,1 --current 0", 2}, // the player on turn has finished
        {"dealt.sav end.sav --goals-left 1,1,99", 2},            // more goals than the seat was dealt
        {"dealt.sav end.sav --current 3", 2},                    // no such seat
        {"dealt.sav end.sav --goals-left 1,x,1", 2},
        {"dealt.sav", 2},
        {"missing.sav end.sav", 1},
        {"broken.sav end.sav", 1},
        {"'" CORV_TEST_DATA_DIR "/data/riddles/rid0001.dle' end.sav", 1}, // a riddle has no end game
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(std::string("prepare endgame ") + c.args), c.code) << c.args << "\n" << err;
        EXPECT_TRUE(Read("end.sav").empty()) << c.args << ": wrote a game";
    }
}

} // namespace
