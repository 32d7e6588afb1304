// A room without the network: the waiting room's rules (seats, host, tokens), what each
// connection is sent of a dealt game (its own goal only), and the checks every intent passes
// before the turn driver sees it - seat, turn, phase, place and path - played on a real game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "Ai/Graph.h"
#include "Base/Timer.h"
#include "Netplay/Room.h"
#include "Netplay/SeatView.h"

namespace {

using namespace netplay;
namespace fs = std::filesystem;

constexpr int kAlice = 1, kBob = 2, kWatcher = 3, kStranger = 4;

class RoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("corv_room_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        GameClock().SetSpeed(50.0f); // the pauses between turns pass in milliseconds
        room_ = std::make_unique<Room>("ACDEFH", dir_.string(), RoomLimits{});
    }
    void TearDown() override {
        room_.reset();
        GameClock().SetSpeed(1.0f);
        fs::remove_all(dir_);
    }
    HostMsg TwoPeople() {
        HostMsg h;
        h.seats = {SeatSpec{SeatKind::Open, 2}, SeatSpec{SeatKind::Open, 2}, SeatSpec{}, SeatSpec{}};
        h.hostSeat = 0;
        h.name = "Alice";
        return h;
    }
    // What the room sent to conn since the last call, decoded by type.
    std::vector<std::vector<uint8_t>> Sent(int conn) {
        for (Outgoing& o : room_->TakeOutbox())
            box_.push_back(std::move(o));
        std::vector<std::vector<uint8_t>> out;
        for (auto it = box_.begin(); it != box_.end();) {
            if (it->conn == conn) {
                out.push_back(it->payload);
                it = box_.erase(it);
            } else {
                ++it;
            }
        }
        return out;
    }
    template <typename M> std::vector<M> SentOf(int conn, MsgType type) {
        std::vector<M> out;
        for (const auto& p : Sent(conn)) {
            MsgType t;
            M m;
            std::string why;
            if (PeekType(p, t) && t == type && Decode(p, m, &why)) out.push_back(m);
        }
        return out;
    }
    void StartTwoPeople() {
        ErrorMsg err;
        ASSERT_TRUE(room_->Host(kAlice, TwoPeople(), &err)) << err.text;
        ASSERT_TRUE(room_->Join(kBob, JoinMsg{"ACDEFH", kAnyOpenSeat, "Bob"}, &err)) << err.text;
        ASSERT_TRUE(room_->Join(kWatcher, JoinMsg{"ACDEFH", kSpectator, "Watcher"}, &err)) << err.text;
        ASSERT_TRUE(room_->Start(kAlice, &err)) << err.text;
    }
    // One frame as the server runs it: the game clock first, then the room.
    void Tick(int t) {
        GameClock().Update();
        room_->Tick(static_cast<uint64_t>(t));
    }
    // Ticks until the driver is in state (or the time is over).
    bool TickUntil(int state, int ms = 20000) {
        for (int t = 0; t < ms; t += 2) {
            Tick(t);
            if (room_->Map()->turn.state == state) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Ticks until conn was sent an error (or the time is over), and those errors.
    std::vector<ErrorMsg> ErrorsAfterTicks(int conn) {
        std::vector<ErrorMsg> errors;
        for (int t = 0; t < 10000 && errors.empty(); t += 2) {
            Tick(t);
            errors = SentOf<ErrorMsg>(conn, MsgType::Error);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return errors;
    }
    int CurrentSeat() const { return room_->Map()->players[room_->Map()->GetCurrentPlayer()].id; }
    int ConnOfSeat(int seat) const { return seat == 0 ? kAlice : kBob; }
    ErrorCode SubmitCode(int conn, const corv::Intent& in, uint32_t turn) {
        ErrorMsg err;
        IntentMsg m;
        m.turn = turn;
        m.intent = in;
        return room_->Submit(conn, m, &err) ? ErrorCode::Internal : err.code; // Internal: taken
    }

    fs::path dir_;
    std::unique_ptr<Room> room_;
    std::vector<Outgoing> box_;
};

TEST_F(RoomTest, WaitingRoomRules) {
    ErrorMsg err;
    HostMsg one = TwoPeople();
    one.seats[1] = SeatSpec{};
    EXPECT_FALSE(room_->Host(kAlice, one, &err));
    EXPECT_EQ(err.code, ErrorCode::Refused);
    HostMsg onComputer = TwoPeople();
    onComputer.seats[0] = SeatSpec{SeatKind::Computer, 1};
    EXPECT_FALSE(room_->Host(kAlice, onComputer, &err));
    EXPECT_EQ(err.code, ErrorCode::SeatTaken);

    ASSERT_TRUE(room_->Host(kAlice, TwoPeople(), &err));
    const auto joined = SentOf<JoinedMsg>(kAlice, MsgType::Joined);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].seat, 0);
    EXPECT_FALSE(room_->Join(kBob, JoinMsg{"ACDEFH", 0, "Bob"}, &err)); // the host sits there
    EXPECT_EQ(err.code, ErrorCode::SeatTaken);
    EXPECT_FALSE(room_->SetSeat(kStranger, SetSeatMsg{1, SeatSpec{SeatKind::Computer, 3}}, &err));
    EXPECT_EQ(err.code, ErrorCode::NotHost);
    EXPECT_FALSE(room_->Start(kStranger, &err));
    EXPECT_EQ(err.code, ErrorCode::NotHost);
    ASSERT_TRUE(room_->Join(kBob, JoinMsg{"ACDEFH", kAnyOpenSeat, "B\"ob"}, &err));
    EXPECT_EQ(room_->Seat(1).name, "Bob");
    EXPECT_FALSE(room_->Join(kStranger, JoinMsg{"ACDEFH", kAnyOpenSeat, "Eve"}, &err));
    EXPECT_EQ(err.code, ErrorCode::SeatTaken);
    // Bob leaves before the start: his seat is open again, his token void
    const Token bobs = room_->Seat(1).token;
    room_->Leave(kBob, 5);
    EXPECT_EQ(room_->Seat(1).kind, SeatKind::Open);
    EXPECT_FALSE(room_->Rejoin(kBob, RejoinMsg{"ACDEFH", 1, bobs}, 6, &err));
    EXPECT_EQ(err.code, ErrorCode::BadToken);
    ASSERT_TRUE(room_->Start(kAlice, &err)) << err.text;
    EXPECT_EQ(room_->Seat(1).kind, SeatKind::Computer); // the open seat went to the computer
    EXPECT_FALSE(room_->Join(kStranger, JoinMsg{"ACDEFH", kAnyOpenSeat, "Eve"}, &err));
    EXPECT_EQ(err.code, ErrorCode::SeatTaken);
    EXPECT_TRUE(room_->Join(kStranger, JoinMsg{"ACDEFH", kSpectator, "Eve"}, &err));
}

TEST_F(RoomTest, EachConnectionSeesOnlyItsOwnGoal) {
    StartTwoPeople();
    const GAMEMAP& map = *room_->Map();
    const auto alice = SentOf<StateMsg>(kAlice, MsgType::State);
    const auto bob = SentOf<StateMsg>(kBob, MsgType::State);
    const auto watcher = SentOf<StateMsg>(kWatcher, MsgType::State);
    ASSERT_FALSE(alice.empty());
    ASSERT_FALSE(bob.empty());
    ASSERT_FALSE(watcher.empty());
    const int a = PlayerOfSeat(map, 0), b = PlayerOfSeat(map, 1);
    EXPECT_EQ(alice.back().yourSeat, 0);
    EXPECT_EQ(alice.back().yourGoal, map.GetCurrentGoal(a));
    EXPECT_EQ(bob.back().yourSeat, 1);
    EXPECT_EQ(bob.back().yourGoal, map.GetCurrentGoal(b));
    EXPECT_NE(alice.back().yourGoal, bob.back().yourGoal);
    EXPECT_EQ(watcher.back().yourSeat, kSpectator);
    EXPECT_EQ(watcher.back().yourGoal, -1);
    // Apart from the two fields of the receiver, the three see the same bytes.
    StateMsg x = alice.back(), y = bob.back(), z = watcher.back();
    for (StateMsg* s : {&x, &y, &z}) {
        s->yourSeat = kSpectator;
        s->yourGoal = -1;
    }
    EXPECT_EQ(Encode(x), Encode(z));
    EXPECT_EQ(Encode(y), Encode(z));
    // and a board rebuilt from one holds no goal of the other seat
    BASEMAP rebuilt(BOARD_WIDTH, BOARD_HEIGHT);
    ASSERT_TRUE(BoardFromState(alice.back(), rebuilt));
    const int ra = PlayerOfSeat(rebuilt, 0), rb = PlayerOfSeat(rebuilt, 1);
    EXPECT_EQ(rebuilt.GetCurrentGoal(ra), map.GetCurrentGoal(a));
    for (int g = 0; g < MAX_GOALS; ++g)
        EXPECT_EQ(rebuilt.players[rb].goals[g], -1);
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const MAP_FIELD* t = map.GetMapField(f);
        const MAP_FIELD* r = rebuilt.GetMapField(f);
        ASSERT_EQ(t == nullptr, r == nullptr) << f;
        if (!t) continue;
        EXPECT_EQ(t->uniqueId, r->uniqueId);
        EXPECT_EQ(t->bounds, r->bounds);
        EXPECT_EQ(t->objectId, r->objectId);
    }
    EXPECT_EQ(rebuilt.GetStackField(), map.GetStackField());
    EXPECT_EQ(rebuilt.GetPlayerField(ra), map.GetPlayerField(a));
}

TEST_F(RoomTest, IntentsAreCheckedForSeatTurnPhasePlaceAndPath) {
    StartTwoPeople();
    ASSERT_TRUE(TickUntil(TURN_START));
    const int seat = CurrentSeat();
    const int mover = ConnOfSeat(seat), other = ConnOfSeat(1 - seat);
    using K = corv::IntentKind;
    // not on turn, watching, stale, wrong phase
    EXPECT_EQ(SubmitCode(other, corv::Intent::Of(K::BeginTurn), 0), ErrorCode::NotYourTurn);
    EXPECT_EQ(SubmitCode(kWatcher, corv::Intent::Of(K::BeginTurn), 0), ErrorCode::NotYourTurn);
    EXPECT_EQ(SubmitCode(kStranger, corv::Intent::Of(K::BeginTurn), 0), ErrorCode::Order);
    EXPECT_EQ(SubmitCode(mover, corv::Intent::Of(K::BeginTurn), 5), ErrorCode::Stale);
    EXPECT_EQ(SubmitCode(mover, corv::Intent::Of(K::Push), 0), ErrorCode::Refused);
    EXPECT_EQ(SubmitCode(mover, corv::Intent::Of(K::EndMove), 0), ErrorCode::Refused);

    EXPECT_EQ(SubmitCode(mover, corv::Intent::Of(K::BeginTurn), 0), ErrorCode::Internal);
    ASSERT_TRUE(TickUntil(TURN_SHIFT));
    const GAMEMAP& map = *room_->Map();
    // a field that is no insert place, and the place the tile came out of
    EXPECT_EQ(SubmitCode(mover, corv::Intent::MoveSpareTo(-1, 40), 0), ErrorCode::Refused);
    if (map.GetBlockedField() >= 0) {
        EXPECT_EQ(SubmitCode(mover, corv::Intent::MoveSpareTo(-1, map.GetBlockedField()), 0),
                  ErrorCode::Refused);
    }
    EXPECT_EQ(SubmitCode(mover, corv::Intent::ZoomTo(-1, true), 0), ErrorCode::Refused);
    int target = InsertSlotField(map.NextInsertSlot(map.GetStackSlot()));
    if (target == map.GetBlockedField())
        target = InsertSlotField(map.NextInsertSlot(map.NextInsertSlot(map.GetStackSlot())));
    const int spareId = map.GetStackTileId();
    const int spareBounds = map.GetStackTile()->bounds;
    EXPECT_EQ(SubmitCode(mover, corv::Intent::MoveSpareTo(-1, target), 0), ErrorCode::Internal);
    EXPECT_EQ(SubmitCode(mover, corv::Intent::Of(K::Rotate), 0), ErrorCode::Internal);
    EXPECT_EQ(SubmitCode(mover, corv::Intent::Of(K::Push), 0), ErrorCode::Internal);
    ASSERT_TRUE(TickUntil(TURN_MOVE));
    // the three went through the driver in order: the spare tile, turned once, went in at target
    // and pushed its line one field on
    const int slot = InsertSlotOfField(target);
    EXPECT_EQ(map.GetBlockedField(), InsertSlotOppositeField(slot));
    const int inner = map.FindFieldOfId(spareId);
    EXPECT_TRUE(map.IsNeighbourField(inner, target)) << inner << " " << target;
    EXPECT_EQ(map.GetMapFieldById(spareId)->bounds, RotateBoundsCW(spareBounds));
    // the walk's target must be reachable: a field the figure cannot reach is refused when carried out
    const int p = map.GetCurrentPlayer();
    GRAPH g;
    ASSERT_TRUE(g.InitFromBoard(map));
    int unreachable = -1;
    for (int f = 0; f < BOARD_FIELDS && unreachable < 0; ++f) {
        const int id = map.GetUniqueId(f);
        if (id >= 0 && !IsFixedField(f) && f != map.GetStackField() && map.IsInsideGrid(f) &&
            !g.IsReachable(map.GetUniqueId(map.GetPlayerField(p)), id) && InsertSlotOfField(f) < 0)
            unreachable = f;
    }
    if (unreachable >= 0) {
        Sent(mover);
        EXPECT_EQ(SubmitCode(mover, corv::Intent::WalkTo(-1, unreachable, corv::kWalkFull), 0),
                  ErrorCode::Internal);
        const auto errors = ErrorsAfterTicks(mover);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].code, ErrorCode::Refused);
        EXPECT_EQ(errors[0].text, "no open way leads there"); // the rules' reason, passed on
    }
    // a path that does not start at the figure
    const int own = map.GetPlayerField(p);
    const int path[2] = {own == 10 ? 11 : 10, own};
    EXPECT_EQ(SubmitCode(mover, corv::Intent::WalkAlong(-1, path, 2), 0), ErrorCode::Internal);
    const auto pathErrors = ErrorsAfterTicks(mover);
    ASSERT_EQ(pathErrors.size(), 1u);
    EXPECT_EQ(pathErrors[0].text, "the path does not start where the figure stands");
    // the wand outside the close-up view
    EXPECT_EQ(SubmitCode(mover, corv::Intent::UseWand(-1, own, BOUND_N, 0), 0), ErrorCode::Internal);
    const auto wandErrors = ErrorsAfterTicks(mover);
    ASSERT_EQ(wandErrors.size(), 1u);
    EXPECT_EQ(wandErrors[0].code, ErrorCode::Refused);
    EXPECT_FALSE(wandErrors[0].text.empty());
    // the end of the move ends the turn; the next turn's intents carry turn 1
    EXPECT_EQ(SubmitCode(mover, corv::Intent::Of(K::EndMove), 0), ErrorCode::Internal);
    for (int t = 0; t < 20000 && room_->TurnsPlayed() == 0; t += 2) {
        Tick(t);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(room_->TurnsPlayed(), 1u);
    EXPECT_EQ(SubmitCode(other, corv::Intent::Of(K::BeginTurn), 0), ErrorCode::Stale);
    EXPECT_EQ(SubmitCode(other, corv::Intent::Of(K::BeginTurn), 1), ErrorCode::Internal);
    // every intent carried out went to everybody as an event, the watcher too
    const auto events = SentOf<EventMsg>(kWatcher, MsgType::Event);
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events.front().intent.kind, K::BeginTurn);
    EXPECT_EQ(events.back().intent.kind, K::EndMove);
    for (const EventMsg& e : events)
        EXPECT_EQ(e.seat, seat);
}

TEST_F(RoomTest, AResumedRoomHasItsSeatsTokensAndGame) {
    StartTwoPeople();
    ASSERT_TRUE(TickUntil(TURN_START)); // the first save between turns is written
    const Token alice = room_->Seat(0).token;
    std::string why;
    auto resumed = Room::Resume(dir_.string(), RoomLimits{}, 100, &why);
    ASSERT_TRUE(resumed) << why;
    EXPECT_EQ(resumed->Code(), "ACDEFH");
    EXPECT_EQ(resumed->Phase(), RoomPhase::Playing);
    ASSERT_TRUE(resumed->Map());
    EXPECT_TRUE(resumed->Map()->IsSameDeal(*room_->Map()));
    EXPECT_EQ(resumed->Seat(1).name, "Bob");
    EXPECT_EQ(resumed->Seat(0).conn, -1); // nobody is connected after a restart
    ErrorMsg err;
    Token wrong = alice;
    wrong[0] ^= 1;
    EXPECT_FALSE(resumed->Rejoin(kAlice, RejoinMsg{"ACDEFH", 0, wrong}, 200, &err));
    EXPECT_EQ(err.code, ErrorCode::BadToken);
    EXPECT_TRUE(resumed->Rejoin(kAlice, RejoinMsg{"ACDEFH", 0, alice}, 200, &err)) << err.text;
    // a damaged room file is refused with a reason
    {
        std::ofstream f(dir_ / "room.txt");
        f << "corvellan-room 1\ncode ACDEFH\nphase 1\nseat 9 3 2 - 0 x\n";
    }
    EXPECT_FALSE(Room::Resume(dir_.string(), RoomLimits{}, 100, &why));
    EXPECT_EQ(why, "a bad seat line");
}

} // namespace
