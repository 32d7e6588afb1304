/*
 * Keeps one networked game from the waiting room through play to its kept result, and writes it to
 * disk so that a restarted server can go on with it. Requests from connections are checked against
 * the phase and the seats, change seats_, and leave their answers in outbox_ until TakeOutbox
 * collects them. Start deals a game into map_; from then on Submit queues checked intents in the
 * remote seats and Tick runs a frame, sends what was carried out and sends the position if it
 * changed. seats_ is indexed by the room's seat and remote_ by the game's player index;
 * players[i].id leads from the second to the first. Resume rebuilds a room from its files, and the
 * game's controllers are then installed by a later Tick.
 */
#include "Netplay/Room.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Ai/Graph.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/SafeFile.h"
#include "Base/Timer.h"
#include "Netplay/RemoteSeat.h"
#include "Netplay/RoomCode.h"
#include "Netplay/SeatView.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Base/PlatNet.h"
#include "Res/TextInfoLoader.h"

namespace netplay {

namespace {

constexpr const char* kMetaFile = "room.txt";
constexpr const char* kRecordFile = "record.txt";
constexpr const char* kAutosave = "autosave.sav";
constexpr const char* kGameRecord = "autosave.rec"; // the game's own record, written beside its save
// Resume compares this line as a whole, so changing the text makes the room files already on disk
// unreadable.
constexpr const char* kMetaMagic = "corvellan-room 1";
constexpr const char* kRecordMagic = "corvellan-netrecord 1";

ErrorMsg Err(ErrorCode code, std::string text) {
    return ErrorMsg{code, std::move(text)};
}

bool Fail(ErrorMsg* err, ErrorCode code, const std::string& text) {
    if (err) *err = Err(code, text);
    return false;
}

} // namespace

// seats_ gets its full size here and keeps it; the methods index it by seat number and rely on
// that.
Room::Room(std::string code, std::string dir, const RoomLimits& limits)
    : code_(std::move(code)), dir_(std::move(dir)), limits_(limits), seats_(kSeats) {}

Room::~Room() = default;

// Only connections count: a room of computer seats and people who are away is empty.
bool Room::Empty() const {
    if (!spectators_.empty()) return false;
    for (const RoomSeat& s : seats_)
        if (s.conn >= 0) return false;
    return true;
}

// A game in progress does not expire here, even with nobody connected. An over room goes once its
// keep time has passed: ended at 1000 with a keep time of 5000, it expires from 6000 on. A waiting
// room must be empty and stay so for the rejoin wait; emptySinceMs_ of 0 means that no such wait
// is running.
bool Room::Expired(uint64_t nowMs) const {
    if (phase_ == RoomPhase::Over) return nowMs - overSinceMs_ >= limits_.finishedKeepMs;
    if (phase_ == RoomPhase::Waiting)
        return Empty() && emptySinceMs_ != 0 && nowMs - emptySinceMs_ >= limits_.rejoinWaitMs;
    return false;
}

bool Room::Member(int conn) const {
    return SeatOf(conn) != -3;
}

// Gives the seat number, kSpectator for a watcher, or -3 for a connection that is not in the room.
// Callers tell a watcher from a player by the sign, so kSpectator has to stay negative and
// different from -3. Ask only with a real connection number: an unoccupied seat holds -1 and would
// match it.
int Room::SeatOf(int conn) const {
    for (int s = 0; s < kSeats; ++s)
        if (seats_[static_cast<size_t>(s)].conn == conn) return s;
    return spectators_.count(conn) ? kSpectator : -3;
}

bool Room::IsHostConn(int conn) const {
    // hostConn_ is -1 once a watching host has left; the first test keeps a connection number of
    // -1 from matching that.
    return conn >= 0 && conn == hostConn_;
}

void Room::SendTo(int conn, const std::vector<uint8_t>& payload) {
    // A negative connection is skipped here, which lets Broadcast go through all the seats without
    // asking who is there.
    if (conn >= 0) outbox_.push_back(Outgoing{conn, payload});
}

void Room::Broadcast(const std::vector<uint8_t>& payload) {
    for (const RoomSeat& s : seats_)
        SendTo(s.conn, payload);
    for (int c : spectators_)
        SendTo(c, payload);
}

// The swap empties outbox_ and hands the messages over in the order they were queued, so none is
// delivered twice.
std::vector<Outgoing> Room::TakeOutbox() {
    std::vector<Outgoing> out;
    out.swap(outbox_);
    return out;
}

// The picture of the room that everybody may see; the seat tokens are not copied into it.
RoomMsg Room::RoomInfo(uint64_t nowMs) const {
    RoomMsg m;
    m.code = code_;
    m.phase = phase_;
    m.hostSeat = static_cast<int8_t>(hostSeat_);
    m.timeLimit = timeLimit_ ? 1 : 0;
    for (int s = 0; s < kSeats; ++s) {
        const RoomSeat& seat = seats_[static_cast<size_t>(s)];
        SeatInfo& info = m.seats[static_cast<size_t>(s)];
        info.kind = seat.kind;
        info.level = seat.level;
        info.name = seat.name;
        info.connected = seat.conn >= 0 ? 1 : 0;
        info.standIn = seat.standIn ? 1 : 0;
        // The remaining wait is filled in just for a person who is away and not yet replaced. With
        // a rejoin wait of 60000 ms and 45000 ms gone, waitLeftMs is 15000; from 60000 on it is 0,
        // tested first so that the unsigned subtraction cannot wrap.
        if (seat.kind == SeatKind::Person && seat.conn < 0 && !seat.standIn && seat.awaySinceMs != 0) {
            const uint64_t away = nowMs - seat.awaySinceMs;
            info.waitLeftMs =
                away >= limits_.rejoinWaitMs ? 0 : static_cast<uint32_t>(limits_.rejoinWaitMs - away);
        }
    }
    m.spectators = static_cast<uint16_t>(spectators_.size());
    return m;
}

void Room::SendRoom() {
    Broadcast(Encode(RoomInfo(lastTickMs_)));
}

void Room::SendJoined(int conn, int seat) {
    JoinedMsg j;
    j.code = code_;
    j.seat = static_cast<int8_t>(seat);
    // The token goes to the one connection that took the seat; it is what Rejoin asks for later. A
    // spectator's seat is negative and has no token to send.
    if (seat >= 0) j.token = seats_[static_cast<size_t>(seat)].token;
    SendTo(conn, Encode(j));
}

// ---- the waiting room ----------------------------------------------------------------------------

bool Room::Host(int conn, const HostMsg& m, ErrorMsg* err) {
    // Open seats count as active as well, since Start gives the ones still free to the computer.
    // Closed seats do not.
    int active = 0;
    for (int s = 0; s < kSeats; ++s) {
        RoomSeat& seat = seats_[static_cast<size_t>(s)];
        seat = RoomSeat{};
        seat.kind = m.seats[static_cast<size_t>(s)].kind;
        seat.level = m.seats[static_cast<size_t>(s)].level;
        if (seat.kind != SeatKind::Closed) ++active;
        if (seat.kind == SeatKind::Computer) seat.name = "Computer " + std::to_string(s + 1);
    }
    if (active < 2) return Fail(err, ErrorCode::Refused, "a game needs at least two seats");
    // A host may also just watch: a negative hostSeat skips this check and puts the connection
    // among the spectators below. A host who plays must name a seat that the same message left
    // open.
    if (m.hostSeat >= 0 && seats_[static_cast<size_t>(m.hostSeat)].kind != SeatKind::Open)
        return Fail(err, ErrorCode::SeatTaken, "the host's seat must be an open one");
    timeLimit_ = m.timeLimit != 0;
    hostSeat_ = m.hostSeat;
    hostConn_ = conn;
    if (m.hostSeat >= 0) {
        RoomSeat& seat = seats_[static_cast<size_t>(m.hostSeat)];
        seat.kind = SeatKind::Person;
        seat.name = CleanName(m.name);
        seat.conn = conn;
        seat.everJoined = true;
        if (!NewToken(seat.token)) return Fail(err, ErrorCode::Internal, "no random token");
        seat.hasToken = true;
    } else {
        spectators_.insert(conn);
    }
    // The first save also makes the room's directory. Here a failed write refuses the room, while
    // the later callers of SaveMeta carry on without looking at its result.
    if (!SaveMeta()) return Fail(err, ErrorCode::Internal, "the room cannot be saved");
    SendJoined(conn, m.hostSeat >= 0 ? m.hostSeat : kSpectator);
    SendRoom();
    return true;
}

bool Room::Join(int conn, const JoinMsg& m, ErrorMsg* err) {
    if (Member(conn)) return Fail(err, ErrorCode::Order, "already in the room");
    // Watching is possible in any phase, up to the limit; taking a seat is possible only before
    // the start.
    if (m.seat == kSpectator) {
        if (spectators_.size() >= limits_.maxSpectators)
            return Fail(err, ErrorCode::RoomFull, "no room for more spectators");
        spectators_.insert(conn);
        SendJoined(conn, kSpectator);
        SendRoom();
        // A newcomer needs the position at once. Unforced, SendStates would send nothing as long
        // as the board had not changed since the last time.
        if (phase_ != RoomPhase::Waiting) SendStates(true);
        return true;
    }
    if (phase_ != RoomPhase::Waiting)
        return Fail(err, ErrorCode::SeatTaken, "the game has started (join to watch, or rejoin)");
    int seat = m.seat;
    // The loop takes the lowest open seat and stops as soon as seat is no longer negative, so
    // kAnyOpenSeat has to be a negative number. Any other value is used as an index below and must
    // already be a valid seat.
    if (seat == kAnyOpenSeat) {
        for (int s = 0; s < kSeats && seat < 0; ++s)
            if (seats_[static_cast<size_t>(s)].kind == SeatKind::Open) seat = s;
        if (seat < 0) return Fail(err, ErrorCode::SeatTaken, "no open seat");
    }
    RoomSeat& rs = seats_[static_cast<size_t>(seat)];
    if (rs.kind != SeatKind::Open) return Fail(err, ErrorCode::SeatTaken, "the seat is not open");
    // The token is made before the seat changes kind, so a failure here leaves the seat open for
    // the next one.
    if (!NewToken(rs.token)) return Fail(err, ErrorCode::Internal, "no random token");
    rs.kind = SeatKind::Person;
    rs.hasToken = true;
    rs.name = CleanName(m.name);
    rs.conn = conn;
    rs.everJoined = true;
    rs.awaySinceMs = 0;
    // Somebody is here again, so the wait after which an empty waiting room expires is called off.
    emptySinceMs_ = 0;
    SaveMeta();
    SendJoined(conn, seat);
    SendRoom();
    return true;
}

bool Room::Rejoin(int conn, const RejoinMsg& m, uint64_t nowMs, ErrorMsg* err) {
    if (Member(conn)) return Fail(err, ErrorCode::Order, "already in the room");
    RoomSeat& rs = seats_[static_cast<size_t>(m.seat)];
    // The seat must belong to a person and have been given a token. The three failures share one
    // answer, so the sender does not learn which test failed.
    if (rs.kind != SeatKind::Person || !rs.hasToken || !SameToken(rs.token, m.token))
        return Fail(err, ErrorCode::BadToken, "no such seat token in this room");
    // A second connection with the token takes the seat over; the first one stays as a spectator
    // (its person may have two machines, or a stale connection the server has not seen drop).
    if (rs.conn >= 0) spectators_.insert(rs.conn);
    rs.conn = conn;
    rs.awaySinceMs = 0;
    // If the seat still has its remote controller, the next Tick ends its absent play and the
    // person goes on within the turn. If the computer has been installed meanwhile,
    // UpdateSeatKinds hands the seat back when the game is next between turns.
    rs.standIn = false;
    emptySinceMs_ = 0;
    lastTickMs_ = nowMs;
    SendJoined(conn, m.seat);
    SendRoom();
    if (phase_ != RoomPhase::Waiting) SendStates(true);
    return true;
}

bool Room::SetSeat(int conn, const SetSeatMsg& m, ErrorMsg* err) {
    if (!IsHostConn(conn)) return Fail(err, ErrorCode::NotHost, "only the host changes seats");
    if (phase_ != RoomPhase::Waiting) return Fail(err, ErrorCode::Order, "the game has started");
    RoomSeat& rs = seats_[static_cast<size_t>(m.seat)];
    if (rs.kind == SeatKind::Person) return Fail(err, ErrorCode::SeatTaken, "a person sits there");
    // Name, token and connection data of the former setting go; a seat changed from computer to
    // open must not keep the computer's name.
    rs = RoomSeat{};
    rs.kind = m.spec.kind;
    rs.level = m.spec.level;
    if (rs.kind == SeatKind::Computer) rs.name = "Computer " + std::to_string(m.seat + 1);
    SaveMeta();
    SendRoom();
    return true;
}

// Writes the seats in the key form the game's loader reads. Keys count from 1 and ids from 0: seat
// 2 gives #id_player_3 = "2". That id comes back as players[i].id and ties a player to its room
// seat. Open seats are written as not active, which is why Start turns them into computer seats
// first.
std::string Room::ConfigText() const {
    std::string text;
    char line[512];
    for (int s = 0; s < kSeats; ++s) {
        const RoomSeat& seat = seats_[static_cast<size_t>(s)];
        const bool on = seat.kind == SeatKind::Person || seat.kind == SeatKind::Computer;
        const bool ai = seat.kind == SeatKind::Computer || seat.standIn;
        std::snprintf(line, sizeof line,
                      "#id_player_%d = \"%d\"\r\n#player_%d_active = \"%s\"\r\n#ai_player_%d = \"%d\"\r\n"
                      "#ai_level_%d = \"%d\"\r\n#name_player_%d = \"%s\"\r\n",
                      s + 1, s, s + 1, on ? "true" : "false", s + 1, ai ? 1 : 0, s + 1, seat.level, s + 1,
                      CleanName(seat.name).c_str());
        text += line;
    }
    text += timeLimit_ ? "#tlimit = \"true\"\r\n" : "#tlimit = \"false\"\r\n";
    return text;
}

// Makes an empty game that is set up to save into the room's own directory. Start then deals into
// it and Resume loads into it; both need gd_ filled in here, as it holds the directory and the
// name of the saved game.
bool Room::MakeGame(std::string* why) {
    map_ = std::make_unique<GAMEMAP>(corv::MakeHeadlessPresentation());
    if (!map_->IsOk()) {
        if (why) *why = "the game map could not be made";
        return false;
    }
    gd_ = GAME_DATA{};
    gd_.ai_step_delay = 500;
    std::snprintf(gd_.save_dir, sizeof gd_.save_dir, "%s", dir_.c_str());
    std::snprintf(gd_.save_name, sizeof gd_.save_name, "%s", kAutosave);
    map_->SetAutosave(true);
    map_->SetRecordFacts(0, limits_.frameGameMs);
    return true;
}

// The order matters: the free seats are settled before ConfigText describes them, and the game is
// dealt before InstallSeats can match players to seats. The phase changes only after the deal has
// worked, so a failed deal leaves the room waiting.
bool Room::Start(int conn, ErrorMsg* err) {
    if (!IsHostConn(conn)) return Fail(err, ErrorCode::NotHost, "only the host starts the game");
    if (phase_ != RoomPhase::Waiting) return Fail(err, ErrorCode::Order, "the game has started");
    // Open seats nobody took are played by the computer.
    for (int s = 0; s < kSeats; ++s) {
        RoomSeat& rs = seats_[static_cast<size_t>(s)];
        if (rs.kind == SeatKind::Open) {
            rs.kind = SeatKind::Computer;
            rs.name = "Computer " + std::to_string(s + 1);
        }
    }
    std::string why;
    if (!MakeGame(&why)) return Fail(err, ErrorCode::Internal, why);
    // Every game its own random source, from the system's generator: a deal says nothing about
    // another room's, nor about the next one.
    uint32_t seed = 0;
    if (plat::SecureRandom(&seed, sizeof seed)) GameClock().Reseed(seed);
    TextInfoLoader config;
    const std::string text = ConfigText();
    if (!config.useData(text.c_str(), static_cast<int32_t>(text.size())) || !map_->NewGame(1, gd_, &config)) {
        map_.reset();
        return Fail(err, ErrorCode::Internal, "the game could not be dealt");
    }
    phase_ = RoomPhase::Playing;
    // Whatever the record holds already belongs to the deal; SendEvents starts with the first
    // intent after it.
    eventsSent_ = map_->Record().intents.size();
    InstallSeats();
    // The record starts with its magic line, the room, the seats in use and the deal; SendEvents
    // appends the intents and Tick the end line.
    record_.clear();
    record_.push_back(kRecordMagic);
    record_.push_back("room " + code_);
    for (int s = 0; s < kSeats; ++s) {
        const RoomSeat& rs = seats_[static_cast<size_t>(s)];
        if (rs.kind == SeatKind::Closed) continue;
        record_.push_back("seat " + std::to_string(s) + " " +
                          (rs.kind == SeatKind::Computer ? "computer " : "person ") +
                          std::to_string(rs.level) + " " + CleanName(rs.name));
    }
    uint8_t* bytes = nullptr;
    size_t length = 0;
    if (map_->SaveToMemory(&bytes, &length)) {
        // the deal: the saved game of the first position, as hex, so that the record is whole
        std::string hex;
        static const char* digits = "0123456789abcdef";
        for (size_t i = 0; i < length; ++i) {
            // The high half of the byte comes first: 0x3A is written as 3a.
            hex += digits[bytes[i] >> 4];
            hex += digits[bytes[i] & 15];
        }
        // The buffer from SaveToMemory is ours to free. If that call fails, the record goes on
        // without a deal line.
        CORV_FREEMEM(bytes);
        record_.push_back("deal " + hex);
    }
    // Clients number their intents by turnsSeen_, so a new game counts from 0. turnBase_ is other
    // than 0 only for a game taken up again by Resume.
    turnBase_ = 0;
    turnsSeen_ = 0;
    autosavesSeen_ = 0;
    SaveMeta();
    WriteRecord();
    // The room message is queued ahead of the first position, so clients learn that the game runs
    // before they have to show it.
    SendRoom();
    SendStates(true);
    LogInfo("ROOM %s: started with %d players.", code_.c_str(), map_->GetPlayerCount());
    return true;
}

void Room::Leave(int conn, uint64_t nowMs) {
    // Spectators hold no seat, so nothing is kept for them. A host who was watching takes the
    // host's rights along: with hostConn_ at -1 nobody passes IsHostConn.
    if (spectators_.erase(conn)) {
        if (conn == hostConn_) hostConn_ = -1;
        if (Empty()) emptySinceMs_ = nowMs;
        SendRoom();
        return;
    }
    for (RoomSeat& rs : seats_) {
        if (rs.conn != conn) continue;
        rs.conn = -1;
        // Once the game runs, or if it is the host who goes, the seat stays a person's and keeps
        // its token, so that Rejoin can give it back.
        if (phase_ == RoomPhase::Waiting && conn != hostConn_) {
            // Before the start a seat nobody sits on is open again (its token goes with it).
            rs = RoomSeat{};
            rs.kind = SeatKind::Open;
        } else {
            // Zero means not away, so a clock reading of 0 is stored as 1.
            rs.awaySinceMs = nowMs == 0 ? 1 : nowMs;
        }
    }
    if (Empty()) emptySinceMs_ = nowMs == 0 ? 1 : nowMs;
    SaveMeta();
    SendRoom();
}

// ---- the game ----------------------------------------------------------------------------------

uint32_t Room::TurnsPlayed() const {
    return turnsSeen_;
}

// The checks of an intent when it arrives: the seat on turn and played by its person, the phase,
// the time. The rules check it against the board when the driver takes it.
bool Room::CheckIntent(int player, const corv::Intent& in, ErrorCode* code, std::string* why) const {
    auto refuse = [&](ErrorCode c, const char* text) {
        *code = c;
        *why = text;
        return false;
    };
    // Needs a game: Submit has made sure of map_ before it calls this.
    const GAMEMAP& m = *map_;
    // The second test refuses a person whose seat the computer is playing at the moment, even when
    // that seat is on turn.
    if (player != m.GetCurrentPlayer() || m.IsAIPlayer(player))
        return refuse(ErrorCode::NotYourTurn, "the seat is not on turn");
    const int state = m.turn.state;
    // The limit applies while the tile is pushed and the figure moves. Before the turn has begun,
    // BeginTurn is not refused for time.
    if (timeLimit_ && m.movingData[player].turnTime >= TURN_TIME_LIMIT &&
        (state == TURN_SHIFT || state == TURN_MOVE))
        return refuse(ErrorCode::Refused, "the turn's time is up");
    const bool movePhase = state == TURN_MOVE && !m.turn.turnOver;
    using K = corv::IntentKind;
    switch (in.kind) {
    case K::BeginTurn:
        // Also taken between turns, as the client may ask before this side has moved on to the new
        // turn's start.
        if (state == TURN_START || state == TURN_BETWEEN) return true;
        return refuse(ErrorCode::Refused, "the turn has begun already");
    case K::ShowGoal:
    case K::HideGoal:
        return true;
    case K::MoveSpare:
        if (state != TURN_SHIFT) return refuse(ErrorCode::Refused, "not the spare tile's phase");
        // Only a field that belongs to an insert place has a slot; for the others the lookup is
        // negative.
        if (InsertSlotOfField(in.field) < 0) return refuse(ErrorCode::Refused, "no insert place there");
        if (in.field == m.GetBlockedField())
            return refuse(ErrorCode::Refused, "the tile may not go back in there");
        return true;
    case K::NextPlace:
    case K::PrevPlace:
    case K::Rotate:
    case K::Push:
    case K::BeginMove:
    case K::Hint: // the seat asked for a hint before its push; the driver charges it
        if (state != TURN_SHIFT) return refuse(ErrorCode::Refused, "not the spare tile's phase");
        return true;
    case K::Zoom:
        if (state != TURN_MOVE) return refuse(ErrorCode::Refused, "the view changes in the move phase");
        return true;
    case K::Walk:
    case K::WalkPath:
    case K::Wand:
    case K::EndMove:
        // sent right after the push, before this side has seen the move phase begin
        if (!(state == TURN_SHIFT || movePhase)) return refuse(ErrorCode::Refused, "not the move phase");
        return true;
    case K::None:
        break;
    }
    return refuse(ErrorCode::Refused, "an intent of no kind");
}

// The checks run from the cheapest question to the rules: member, player, running game, turn
// number, who plays the seat, room in the queue, and CheckIntent last. True means no more than
// queued. The sender hears the result later, as an event, a refusal from Outcome, or Stale if the
// turn ends first.
bool Room::Submit(int conn, const IntentMsg& msg, ErrorMsg* err) {
    const int seat = SeatOf(conn);
    if (seat == -3) return Fail(err, ErrorCode::Order, "not in a room");
    if (seat < 0) return Fail(err, ErrorCode::NotYourTurn, "a spectator does not play");
    if (phase_ != RoomPhase::Playing || !map_) return Fail(err, ErrorCode::Order, "no game is running");
    // An intent sent just as the turn changed must not count for the next one: with turnsSeen_ at
    // 7, a message marked 6 is refused.
    if (msg.turn != turnsSeen_) return Fail(err, ErrorCode::Stale, "the intent is for another turn");
    const int player = PlayerOfSeat(*map_, seat);
    RemoteSeat* remote = player >= 0 ? remote_[static_cast<size_t>(player)] : nullptr;
    if (!remote) return Fail(err, ErrorCode::NotYourTurn, "the computer plays the seat now");
    // The cap keeps a single connection from filling the queue without end; what waits is taken
    // only at its own point of the frame.
    if (remote->Queued() >= limits_.maxQueuedIntents)
        return Fail(err, ErrorCode::Busy, "too many intents wait");
    ErrorCode code = ErrorCode::Refused;
    std::string why;
    if (!CheckIntent(player, msg.intent, &code, &why)) return Fail(err, code, why);
    corv::Intent in = msg.intent;
    // The sender's own value is overwritten with the player index of its seat, so nobody can act
    // for another. SendEvents relies on this field being a player index.
    in.seat = static_cast<int8_t>(player);
    remote->Queue(in, conn);
    return true;
}

// What became of an intent the driver took from a remote seat: the sender of a refused one gets
// the rules' reason (one carried out goes to everybody with the others, see SendEvents).
void Room::Outcome(int, const corv::Intent&, bool accepted, const std::string& why, int conn) {
    // This answers an intent that Submit had already accepted. A negative connection means the
    // seat played for an absent person, and there is nobody to tell.
    if (!accepted && conn >= 0)
        SendTo(conn, Encode(Err(ErrorCode::Refused, why.empty() ? "not possible now" : why)));
}

// Every intent the driver carried out since the last frame, of every seat (the computer's too),
// from the game's record: to everybody as an event (what the game screen animates), and into the
// room's log.
void Room::SendEvents() {
    const std::vector<corv::RecordedIntent>& done = map_->Record().intents;
    if (eventsSent_ > done.size()) eventsSent_ = 0; // a new record began
    for (; eventsSent_ < done.size(); ++eventsSent_) {
        const corv::Intent& in = done[eventsSent_].intent;
        const int player = in.seat;
        const int seat = player >= 0 && player < MAX_PLAYERS ? map_->players[player].id : -1;
        // An intent that matches no room seat is passed over but still counted, so it is not
        // looked at again in the next frame.
        if (seat < 0 || seat >= kSeats) continue;
        // One line holds the word intent, the turn, the room seat, the game clock and the intent's
        // text.
        record_.push_back("intent " + std::to_string(turnsSeen_) + " " + std::to_string(seat) + " " +
                          std::to_string(GameClock().Now()) + " " + corv::IntentText(in));
        EventMsg ev;
        ev.seat = static_cast<int8_t>(seat);
        ev.turn = turnsSeen_;
        // The intent inside keeps the player index in its own seat field; the room's seat is the
        // one in ev.seat.
        ev.intent = in;
        Broadcast(Encode(ev));
    }
}

// Who plays each seat: a remote person's seat controller, or the computer (a computer seat, or a
// person's seat while the computer stands in). A seat that stays as it is keeps its controller
// (and the intents waiting in it).
void Room::InstallSeats() {
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        // Places past the player count get -1 and lose their pointer just below, so remote_ names
        // players of this game only.
        const int seat = i < map_->GetPlayerCount() ? map_->players[i].id : -1;
        RemoteSeat*& remote = remote_[static_cast<size_t>(i)];
        if (seat < 0 || seat >= kSeats) {
            remote = nullptr;
            continue;
        }
        const RoomSeat& rs = seats_[static_cast<size_t>(seat)];
        const bool ai = rs.kind == SeatKind::Computer || rs.standIn;
        map_->SetAIPlayer(i, ai);
        map_->SetAILevel(i, rs.level);
        if (ai) {
            // The map lets go of the controller first, then the pointer is cleared. remote_ does
            // not own what it points to, and Submit takes a null entry to mean that the computer
            // plays.
            if (remote) map_->SetSeat(i, nullptr);
            remote = nullptr;
            continue;
        }
        if (remote) continue;
        // The callback holds this room's address, so the room must stay where it is for as long as
        // the map has the controller.
        auto fresh = std::make_unique<RemoteSeat>(
            [this, seat](const corv::Intent& in, bool accepted, const std::string& why, int conn) {
                Outcome(seat, in, accepted, why, conn);
            });
        // The address is taken before the move, after which fresh is empty.
        remote = fresh.get();
        map_->SetSeat(i, std::move(fresh));
    }
}

// Works in two steps. When the wait is over, standIn is set and the present controller plays out
// the turn as absent; the computer proper is installed only when the game is between turns. Away
// since 5000 with a wait of 60000, a person is replaced at the first Tick from 65000 on.
void Room::UpdateSeatKinds(uint64_t nowMs) {
    for (RoomSeat& rs : seats_)
        if (rs.kind == SeatKind::Person && rs.conn < 0 && !rs.standIn && rs.awaySinceMs != 0 &&
            nowMs - rs.awaySinceMs >= limits_.rejoinWaitMs) {
            rs.standIn = true;
            LogInfo("ROOM %s: the computer plays for %s until they return.", code_.c_str(), rs.name.c_str());
            SaveMeta();
            SendRoom();
        }
    // An absent person's turn in progress is played out by the seat itself.
    for (int i = 0; i < map_->GetPlayerCount(); ++i) {
        RemoteSeat* remote = remote_[static_cast<size_t>(i)];
        const int seat = map_->players[i].id;
        if (remote && seat >= 0 && seat < kSeats)
            remote->SetAbsent(seats_[static_cast<size_t>(seat)].standIn);
    }
    // Who plays a seat changes only between turns, where no search and no replayed move runs.
    if (map_->turn.state != TURN_BETWEEN) return;
    bool change = false;
    for (int i = 0; i < map_->GetPlayerCount(); ++i) {
        const int seat = map_->players[i].id;
        if (seat < 0 || seat >= kSeats) continue;
        const RoomSeat& rs = seats_[static_cast<size_t>(seat)];
        const bool ai = rs.kind == SeatKind::Computer || rs.standIn;
        // The second half finds a person's seat that has no controller yet, as after Resume, where
        // the game's computer flag may already be right and would show no difference.
        if (map_->IsAIPlayer(i) != ai || (!ai && !remote_[static_cast<size_t>(i)])) change = true;
    }
    if (change) InstallSeats();
}

// Advances the room by one frame. SendEvents comes before the turn count is raised, so the intent
// that ended turn 7 is still sent and logged with turn 7. The files are written after both, so
// they hold the finished turn.
void Room::Tick(uint64_t nowMs) {
    lastTickMs_ = nowMs;
    if (phase_ != RoomPhase::Playing || !map_) return;
    UpdateSeatKinds(nowMs);
    // Without a time limit the turn's clock stands still, and the count that CheckIntent compares
    // does not grow.
    map_->SetTimePaused(!timeLimit_);
    map_->Update(gd_);
    map_->DrawStep();
    SendEvents();
    // turnBase_ holds the turns from before a restart: 12 of them and 3 counted by the map since
    // make 15.
    if (turnBase_ + map_->Stats().turns != turnsSeen_) NoteTurnEnd();
    if (map_->AutosaveCount() != autosavesSeen_) {
        // The game between turns is on disk: the room's files follow it, so that a restart finds
        // the seats, the turn count and the record of the same moment.
        autosavesSeen_ = map_->AutosaveCount();
        WriteRecord();
        SaveMeta();
    }
    if (map_->turn.state == TURN_GAME_OVER) {
        // The phase is set before SaveMeta, so the file says the game is over and Resume will not
        // try to load it. Later calls of Tick stop at their first check.
        phase_ = RoomPhase::Over;
        overSinceMs_ = nowMs;
        record_.push_back(EndLine());
        map_->WriteRecord(dir_.c_str(), kGameRecord); // with the end of the game
        WriteRecord();
        SaveMeta();
        LogInfo("ROOM %s: game over after %u turns.", code_.c_str(), turnsSeen_);
        SendStates(true);
        SendRoom();
        // The final position has just been sent by force; going on would only compare it again.
        return;
    }
    SendStates(false);
}

void Room::NoteTurnEnd() {
    // From here on Submit refuses the old turn's number. Intents queued earlier have passed that
    // check already, and left in place they would be handed out at the same seat's next turn.
    turnsSeen_ = turnBase_ + map_->Stats().turns;
    // Intents of the ended turn that still wait are void.
    for (RemoteSeat* remote : remote_)
        if (remote)
            remote->Clear([this](int conn) {
                SendTo(conn,
                       Encode(Err(ErrorCode::Stale, "the turn ended before the intent was carried out")));
            });
}

// Sums up the result in one line for the record: points in the order of the room's seats, with a
// dash where no player sits, then the room seats in finishing order, with -1 for a place not
// taken. Each board field follows as tile id, bounds and object id; a field without a tile reads
// -1:0:-1.
std::string Room::EndLine() const {
    std::ostringstream o;
    o << "end turns " << turnsSeen_ << " points";
    for (int s = 0; s < kSeats; ++s) {
        const int p = PlayerOfSeat(*map_, s);
        o << ' ' << (p >= 0 ? std::to_string(map_->players[p].points) : std::string("-"));
    }
    o << " finish";
    for (int k = 0; k < kSeats; ++k) {
        const int p = map_->turn.finishOrder[k];
        o << ' ' << (p >= 0 && p < MAX_PLAYERS ? map_->players[p].id : -1);
    }
    o << " board";
    for (int f = 0; f < BOARD_FIELDS; ++f) {
        const MAP_FIELD* t = map_->GetMapField(f);
        o << ' ' << (t ? t->uniqueId : -1) << ':' << (t ? t->bounds : 0) << ':' << (t ? t->objectId : -1);
    }
    return o.str();
}

void Room::SendStates(bool force) {
    // A finished room brought back by Resume has no map, and there is then no position to send.
    if (!map_) return;
    // The public part decides whether anything changed; each receiver gets its own goal.
    StateMsg pub = ViewOf(*map_, kSpectator);
    pub.turn = turnsSeen_;
    pub.zoom = map_->Iso()->GetZoom() == 1 ? 1 : 0;
    // Encoded before the sequence number is filled in. With the number inside, no two states would
    // be equal and each frame would be sent.
    std::vector<uint8_t> bytes = Encode(pub);
    if (!force && bytes == lastState_) return;
    lastState_ = bytes;
    // One number for all receivers: the players' own views and the spectators' view of the same
    // moment carry the same seq.
    ++stateSeq_;
    pub.seq = stateSeq_;
    for (int s = 0; s < kSeats; ++s) {
        const RoomSeat& rs = seats_[static_cast<size_t>(s)];
        if (rs.conn < 0) continue;
        // Built anew for each seat, so that a player's goal goes into that player's message and no
        // other.
        StateMsg mine = ViewOf(*map_, s);
        mine.seq = stateSeq_;
        mine.turn = turnsSeen_;
        mine.zoom = pub.zoom;
        SendTo(rs.conn, Encode(mine));
    }
    // Encoded again, since the bytes used for the comparison lack the sequence number.
    const std::vector<uint8_t> watch = Encode(pub);
    for (int c : spectators_)
        SendTo(c, watch);
}

// ---- files ---------------------------------------------------------------------------------------

bool Room::WriteRecord() {
    // The whole record is written anew from record_ each time, so the lines in memory must be
    // complete, those from before a restart included.
    std::string text;
    for (const std::string& line : record_)
        text += line + "\n";
    const std::string path = dir_ + "/" + kRecordFile;
    return WriteFileSafely("ROOM::WriteRecord", path.c_str(), text.data(),
                           static_cast<uint32_t>(text.size()));
}

// Writes what Resume needs, one key to a line. Connections and away times are left out, as they
// mean nothing after a restart. Phase and seat kind are stored as numbers, so changing the order
// of those enums changes the meaning of existing files.
bool Room::SaveMeta() {
    std::ostringstream o;
    o << kMetaMagic << "\n";
    o << "code " << code_ << "\n";
    o << "phase " << static_cast<int>(phase_) << "\n";
    o << "host " << hostSeat_ << "\n";
    o << "timelimit " << (timeLimit_ ? 1 : 0) << "\n";
    o << "turns " << turnsSeen_ << "\n";
    for (int s = 0; s < kSeats; ++s) {
        const RoomSeat& rs = seats_[static_cast<size_t>(s)];
        // The dash holds the token's place when there is none, which keeps the columns after it in
        // position. The name stands last because it may contain blanks.
        o << "seat " << s << ' ' << static_cast<int>(rs.kind) << ' ' << static_cast<int>(rs.level) << ' '
          << (rs.hasToken ? TokenHex(rs.token) : std::string("-")) << ' ' << (rs.standIn ? 1 : 0) << ' '
          << CleanName(rs.name) << "\n";
    }
    const std::string text = o.str();
    const std::string path = dir_ + "/" + kMetaFile;
    if (!plat::MakeDirs(dir_.c_str())) return false;
    // The file holds the seats' tokens: only the server's user reads it.
    const bool ok =
        WriteFileSafely("ROOM::SaveMeta", path.c_str(), text.data(), static_cast<uint32_t>(text.size()));
    if (ok) plat::SetFileMode(path.c_str(), 0600);
    return ok;
}

// Reads the room's file into local values, and builds the room only when they pass the checks. On
// a failure it returns null and puts the reason in why. Lines with an unknown key are skipped.
std::unique_ptr<Room> Room::Resume(const std::string& dir, const RoomLimits& limits, uint64_t nowMs,
                                   std::string* why) {
    auto fail = [&](const std::string& text) -> std::unique_ptr<Room> {
        if (why) *why = text;
        return nullptr;
    };
    std::ifstream in(dir + "/" + kMetaFile);
    std::string line;
    if (!in || !std::getline(in, line) || line != kMetaMagic) return fail("no room file");
    std::string code;
    // The starting values show what is missing: without a phase line the file is refused, while
    // without a host line the room has no host seat.
    int phase = -1, host = -1, limit = 1;
    unsigned turns = 0;
    std::vector<RoomSeat> seats(kSeats);
    int seatLines = 0;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "code") {
            std::string c;
            l >> c;
            if (!NormalizeRoomCode(c, &code)) return fail("a bad room code");
        } else if (key == "phase") {
            l >> phase;
        } else if (key == "host") {
            l >> host;
        } else if (key == "timelimit") {
            l >> limit;
        } else if (key == "turns") {
            l >> turns;
        } else if (key == "seat") {
            int s = -1, kind = -1, level = -1, standIn = 0;
            std::string token;
            l >> s >> kind >> level >> token >> standIn;
            std::string name;
            std::getline(l, name);
            // An empty name makes getline fail at the end of the line, which is allowed. A failure
            // before the end means that a number could not be read.
            if (!l.eof() && l.fail()) return fail("a bad seat line");
            // A line cut short leaves the missing numbers at -1, and they are caught here.
            if (s < 0 || s >= kSeats || kind < 0 || kind > 3 || level < 0 || level > 4)
                return fail("a bad seat line");
            RoomSeat& rs = seats[static_cast<size_t>(s)];
            rs.kind = static_cast<SeatKind>(kind);
            rs.level = static_cast<uint8_t>(level);
            rs.name = CleanName(name);
            rs.standIn = standIn != 0;
            if (token != "-") {
                if (!TokenFromHex(token, rs.token)) return fail("a bad seat token");
                rs.hasToken = true;
            }
            rs.everJoined = rs.kind == SeatKind::Person;
            ++seatLines;
        }
    }
    // A host of -1 is valid: the host was watching. Too few seat lines mean a file that is cut
    // off.
    if (code.empty() || phase < 0 || phase > 2 || host < -1 || host >= kSeats || seatLines != kSeats)
        return fail("an incomplete room file");
    auto room = std::make_unique<Room>(code, dir, limits);
    room->phase_ = static_cast<RoomPhase>(phase);
    room->hostSeat_ = host;
    room->timeLimit_ = limit != 0;
    room->seats_ = seats;
    room->turnsSeen_ = turns;
    room->lastTickMs_ = nowMs;
    // Nobody is connected yet, so a waiting room to which no one returns can expire.
    room->emptySinceMs_ = nowMs == 0 ? 1 : nowMs;
    // Everybody is away after a restart: the people's seats wait for them from now on.
    for (RoomSeat& rs : room->seats_)
        if (rs.kind == SeatKind::Person) rs.awaySinceMs = nowMs == 0 ? 1 : nowMs;
    {
        // The old lines have to be back in record_ before the next WriteRecord, which would
        // otherwise replace them with the new ones alone.
        std::ifstream rec(dir + "/" + kRecordFile);
        while (rec && std::getline(rec, line))
            room->record_.push_back(line);
    }
    if (room->phase_ == RoomPhase::Playing) {
        std::string reason;
        // MakeGame comes first because it sets the directory and name from which LoadGame reads.
        if (!room->MakeGame(&reason)) return fail(reason);
        if (!room->map_->LoadGame(room->gd_, false, false))
            return fail("the room's saved game does not load");
        // The turns from before the restart become the base to which the map's own count is added,
        // so clients see the numbering go on.
        room->turnBase_ = room->turnsSeen_;
    }
    // The time of the end is not stored, so a finished room gets its full keep time again after a
    // restart.
    if (room->phase_ == RoomPhase::Over) room->overSinceMs_ = nowMs;
    return room;
}

} // namespace netplay
