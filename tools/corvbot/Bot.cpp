/*
 * Plays one seat of a networked board game by answering the states the server sends. Each Step
 * restores the connection if needed, polls, hands the queued messages to Handle and then lets Act
 * decide once. Handle keeps the room code, seat and token, which ConnectNow needs to return to the
 * same seat, and the walk flags that tell Act when a move may end. Act derives a key from turn and
 * step so that a state seen twice does not send the same intents twice. Pushes are tried on copies
 * of a board rebuilt from the state, never on the state itself.
 */
#include "Bot.h"

#include <chrono>
#include <cstdarg>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Ai/Graph.h"
#include "Ai/Thinx.h"
#include "Netplay/RoomCode.h"
#include "Netplay/SeatView.h"

namespace corvbot {

// The clock is steady, so time spans stay right when the system time is changed; the value itself
// is no time of day.
uint64_t NowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

namespace {

// Returns 0 for a missing file, text that is no number, or a number outside 1 to 65535. The range
// is checked before the cast, which would otherwise turn 70000 into 4464.
uint16_t ReadPortFile(const std::string& path) {
    std::ifstream in(path);
    unsigned port = 0;
    if (in >> port && port > 0 && port < 65536) return static_cast<uint16_t>(port);
    return 0;
}

int FieldWithObject(const BASEMAP& b, int object) {
    if (object < 0) return -1;
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const MAP_FIELD* t = b.GetMapField(f);
        if (t && t->objectId == object) return f;
    }
    return -1;
}

// Two fields are connected when their unique ids are the same or the graph leads from one to the
// other. The graph is built only when the ids differ. An object that lies on no field of the board
// counts as out of reach.
bool Reaches(const BASEMAP& b, int player, int goal) {
    const int goalField = FieldWithObject(b, goal);
    if (goalField < 0) return false;
    const int own = b.GetUniqueId(b.GetPlayerField(player));
    const int target = b.GetUniqueId(goalField);
    if (own < 0 || target < 0) return false;
    if (own == target) return true;
    GRAPH g;
    return g.InitFromBoard(b) && g.IsReachable(own, target);
}

} // namespace

// Tries the first connection at once. On failure the time of loss starts here, so the reconnect
// limit in Step also covers a server that is not up yet.
Bot::Bot(BotOptions options) : opt_(std::move(options)) {
    if (!ConnectNow()) lostSinceMs_ = NowMs();
}

// Flushes after each line, so that a reader of the log sees an event as soon as it happens.
void Bot::Log(const char* format, ...) {
    if (!opt_.log) return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(opt_.log, format, ap);
    va_end(ap);
    std::fputc('\n', opt_.log);
    std::fflush(opt_.log);
}

// True means that a request went out, not that the server agreed: the answer arrives later in
// Handle. The port file is read on each call, so a new port is picked up.
bool Bot::ConnectNow() {
    uint16_t port = opt_.port;
    if (!opt_.portFile.empty()) port = ReadPortFile(opt_.portFile);
    if (port == 0) return false;
    std::string why;
    if (!client_.Connect(opt_.server, port, 2000, &why)) return false;
    // Asked before the role, because a host that lost its connection must return to its seat and
    // not open a second room.
    if (joinedOnce_ && seat_ >= 0) {
        netplay::RejoinMsg r;
        r.code = code_;
        r.seat = static_cast<int8_t>(seat_);
        r.token = token_;
        client_.Rejoin(r);
        Log("rejoin %s %d", code_.c_str(), seat_);
        return true;
    }
    if (joinedOnce_) { // a spectator watches again
        netplay::JoinMsg j;
        j.code = code_;
        j.seat = netplay::kSpectator;
        j.name = opt_.name;
        client_.Join(j);
        return true;
    }
    switch (opt_.role) {
    case Role::Host: {
        netplay::HostMsg h = opt_.host;
        h.name = opt_.name;
        client_.Host(h);
        break;
    }
    case Role::Join:
    case Role::Watch: {
        netplay::JoinMsg j;
        j.code = opt_.code;
        j.seat = static_cast<int8_t>(opt_.role == Role::Watch ? netplay::kSpectator : opt_.seat);
        j.name = opt_.name;
        client_.Join(j);
        break;
    }
    case Role::Rejoin: {
        netplay::RejoinMsg r;
        // Malformed text cannot get better by trying again, so the bot ends here instead of
        // waiting for the next attempt.
        if (!netplay::NormalizeRoomCode(opt_.code, &r.code) ||
            !netplay::TokenFromHex(opt_.tokenHex, r.token)) {
            failed_ = done_ = true;
            Log("fail bad code or token");
            return false;
        }
        r.seat = static_cast<int8_t>(opt_.seat);
        client_.Rejoin(r);
        break;
    }
    }
    return true;
}

// Points stand in seat order with a dash for a seat without a player: 5 points in seat 0 and 3 in
// seat 2 give "points 5 - 3 -". Load compares these lines as text, so order and spacing matter.
std::string Bot::EndLine() const {
    const netplay::StateMsg& s = client_.State();
    std::ostringstream o;
    o << "end turns " << s.turn << " points";
    for (int seat = 0; seat < netplay::kSeats; ++seat) {
        std::string v = "-";
        for (const netplay::PlayerView& p : s.players)
            if (p.seat == seat) v = std::to_string(p.points);
        o << ' ' << v;
    }
    o << " finish";
    // The cast matters: an int8_t would be streamed as a character instead of a number.
    for (int8_t f : s.finishOrder)
        o << ' ' << static_cast<int>(f);
    o << " board";
    for (const netplay::TileView& t : s.tiles)
        o << ' ' << t.id << ':' << static_cast<int>(t.bounds) << ':' << static_cast<int>(t.object);
    return o.str();
}

void Bot::Send(const corv::Intent& in) {
    client_.SendIntent(in);
    ++intentsSent_;
    Log("intent %u %s", client_.State().turn, corv::IntentText(in).c_str());
}

void Bot::Handle(const netplay::ClientMessage& m) {
    using netplay::MsgType;
    switch (m.type) {
    case MsgType::Error:
        ++errors_;
        Log("error %d %s", static_cast<int>(m.error.code), m.error.text.c_str());
        // Set by the refusal of any intent, not just a walk. Act clears it right before it sends a
        // walk, so older refusals do not count.
        if (m.error.code == netplay::ErrorCode::Refused) walkRefused_ = true;
        // Refused before the room was reached, or the room is gone on a rejoin: nothing to play.
        if ((!joinedOnce_ && m.error.code != netplay::ErrorCode::Stale) ||
            m.error.code == netplay::ErrorCode::NoRoom || m.error.code == netplay::ErrorCode::BadToken) {
            failed_ = done_ = true;
        }
        break;
    case MsgType::Joined:
        code_ = m.joined.code;
        seat_ = m.joined.seat;
        token_ = m.joined.token;
        // Joined can come again after a reconnect; the fields are then refreshed but the line is
        // logged once.
        if (!joinedOnce_)
            Log("joined %s %d %s", code_.c_str(), seat_,
                seat_ >= 0 ? netplay::TokenHex(token_).c_str() : "-");
        joinedOnce_ = true;
        break;
    case MsgType::Room: {
        int persons = 0;
        for (const netplay::SeatInfo& s : m.room.seats)
            if (s.kind == netplay::SeatKind::Person) ++persons;
        // Room messages can repeat while the room still waits; started_ keeps the start from being
        // sent again.
        if (opt_.role == Role::Host && !started_ && m.room.phase == netplay::RoomPhase::Waiting &&
            persons >= opt_.startWhenPersons) {
            client_.StartGame();
            started_ = true;
            Log("start %d", persons);
        }
        break;
    }
    case MsgType::State: {
        const netplay::StateMsg& s = m.state;
        // Stays set after the walk is over. Step handles all queued messages before Act, so a walk
        // that begins and ends within one batch is still noticed.
        if (s.walking && s.currentSeat == seat_) sawWalking_ = true;
        if (s.yourSeat != seat_ && !(seat_ < 0 && s.yourSeat == netplay::kSpectator))
            Log("violation seat %d", s.yourSeat);
        int goalsLeft = -1;
        for (const netplay::PlayerView& p : s.players)
            if (p.seat == seat_) goalsLeft = p.goalsLeft;
        if (s.yourGoal != lastGoalLogged_ || goalsLeft != lastGoalsLeft_) {
            Log("view %u %d %d %d", s.turn, s.yourSeat, s.yourGoal, goalsLeft);
            lastGoalLogged_ = s.yourGoal;
            lastGoalsLeft_ = goalsLeft;
        }
        if (s.turnState == TURN_GAME_OVER && !done_) {
            Log("%s", EndLine().c_str());
            done_ = true;
        }
        break;
    }
    default:
        break;
    }
}

// Tries each open slot with four rotations and takes the first push that connects the figure with
// its goal; it does not look for a better one.
void Bot::PlanShift() {
    const netplay::StateMsg& s = client_.State();
    BASEMAP board(BOARD_WIDTH, BOARD_HEIGHT);
    if (!netplay::BoardFromState(s, board)) return;
    const int me = netplay::PlayerOfSeat(board, seat_);
    int bestSlot = -1, bestRot = 0;
    for (int slot = 0; slot < INSERT_SLOT_COUNT && bestSlot < 0; ++slot) {
        if (slot == s.blockedSlot) continue;
        for (int rot = 0; rot < 4 && bestSlot < 0; ++rot) {
            // ApplyShift changes the board it is given, so each attempt needs a fresh copy.
            BASEMAP copy(board);
            THINX_MOVE mv;
            mv.board = &copy;
            mv.player = me;
            if (!mv.ApplyShift(InsertSlotField(slot), rot, true)) continue;
            if (Reaches(copy, me, s.yourGoal)) {
                bestSlot = slot;
                bestRot = rot;
            }
        }
    }
    // The fallback depends on the turn, so the place varies: stack slot 3 in turn 7 gives 3 + 1 +
    // 2 = 6, before wrapping at the slot count. The rotation stays 0.
    if (bestSlot < 0) {
        // No push opens the way: any place the tile may go in.
        bestSlot = (s.stackSlot + 1 + static_cast<int>(s.turn % 5)) % INSERT_SLOT_COUNT;
        if (bestSlot == s.blockedSlot) bestSlot = (bestSlot + 1) % INSERT_SLOT_COUNT;
    }
    // The push comes last because it uses the place and rotation set before it. A rotation tried
    // as 2 is sent as two Rotate intents, so both must count in the same steps.
    if (bestSlot != s.stackSlot) Send(corv::Intent::MoveSpareTo(-1, InsertSlotField(bestSlot)));
    for (int r = 0; r < bestRot; ++r)
        Send(corv::Intent::Of(corv::IntentKind::Rotate));
    Send(corv::Intent::Of(corv::IntentKind::Push));
}

void Bot::Act() {
    if (!client_.HasState() || seat_ < 0 || done_) return;
    const netplay::StateMsg& s = client_.State();
    if (s.currentSeat != seat_) return;
    for (const netplay::PlayerView& p : s.players)
        if (p.seat == seat_ && p.computer) return; // the computer plays the seat for now
    // one key per turn and step: what was sent for it is not sent again
    int step = -1;
    if (s.turnState == TURN_START || s.turnState == TURN_BETWEEN) step = 0;
    if (s.turnState == TURN_SHIFT) step = 1;
    if (s.turnState == TURN_MOVE && !s.turnOver && !s.walking) step = 2;
    if (step < 0) return;
    // Turn 5 gives the keys 40, 41 and 42, and 43 once its move has been ended; turn 6 starts at
    // 48. Keys thus grow through the game, and actedKey_ >= key means already done.
    const int64_t key = static_cast<int64_t>(s.turn) * 8 + step;
    // Until one of the flags is set, the state may simply be older than the walk that was sent,
    // and ending the move now would cut it short.
    if (step == 2 && actedKey_ == key) {
        // the walk has ended without reaching the goal (or was refused): the move ends
        if (sawWalking_ || walkRefused_) {
            Send(corv::Intent::Of(corv::IntentKind::EndMove));
            actedKey_ = key + 1;
        }
        return;
    }
    if (actedKey_ >= key) return;
    actedKey_ = key;
    if (step == 0) {
        Send(corv::Intent::Of(corv::IntentKind::BeginTurn));
    } else if (step == 1) {
        // Compared with >= because the given turn may belong to another seat. _exit runs no
        // destructors and flushes no streams, hence the fflush before it.
        if (opt_.exitAtTurn >= 0 && static_cast<int>(s.turn) >= opt_.exitAtTurn) {
            Log("exit %u", s.turn);
            exited_ = true;
            std::fflush(nullptr);
            _exit(3);
        }
        PlanShift();
    } else {
        BASEMAP board(BOARD_WIDTH, BOARD_HEIGHT);
        const int goalField = netplay::ObjectField(s, s.yourGoal);
        if (netplay::BoardFromState(s, board) && goalField >= 0 &&
            Reaches(board, netplay::PlayerOfSeat(board, seat_), s.yourGoal) &&
            board.GetPlayerField(netplay::PlayerOfSeat(board, seat_)) != goalField) {
            // Cleared before sending, so that the flags speak of this walk and not of an earlier
            // one.
            sawWalking_ = walkRefused_ = false;
            Send(corv::Intent::WalkTo(-1, goalField, corv::kWalkFull));
        } else {
            Send(corv::Intent::Of(corv::IntentKind::EndMove));
            actedKey_ = key + 1;
        }
    }
}

bool Bot::Step(int waitMs) {
    if (done_) return false;
    const uint64_t now = NowMs();
    if (!client_.Connected()) {
        // Without reconnecting, only a connection lost after joining is final; a bot that has
        // never joined goes on trying until the time limit.
        if (!opt_.reconnect && joinedOnce_) {
            failed_ = done_ = true;
            Log("fail connection lost");
            return false;
        }
        if (lostSinceMs_ == 0) lostSinceMs_ = now;
        if (now - lostSinceMs_ > opt_.reconnectForMs) {
            failed_ = done_ = true;
            Log("fail no connection");
            return false;
        }
        if (now >= nextTryMs_) {
            nextTryMs_ = now + 200;
            if (ConnectNow()) {
                lostSinceMs_ = 0;
                actedKey_ = -1; // a resumed server may repeat a turn
            }
        }
        if (!client_.Connected()) {
            // Takes the place of the wait in Poll; the minimum of 1 ms keeps a caller that passes
            // 0 from spinning.
            usleep(static_cast<useconds_t>(waitMs > 0 ? waitMs : 1) * 1000);
            return true;
        }
    }
    if (!client_.Poll(waitMs)) {
        if (!done_) Log("lost");
        lostSinceMs_ = now;
        return !done_;
    }
    netplay::ClientMessage m;
    while (client_.Next(m))
        Handle(m);
    if (!client_.Fault().empty()) {
        Log("fault %s", client_.Fault().c_str());
        failed_ = done_ = true;
    }
    Act();
    client_.Poll(0);
    return !done_;
}

} // namespace corvbot
