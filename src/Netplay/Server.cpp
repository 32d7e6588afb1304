/*
 * Runs the game server as a single loop over sockets and rooms. Start sets up the clock, the
 * listening socket and the resumed rooms, and must succeed before RunOnce is called repeatedly.
 * Each RunOnce waits for sockets, passes complete messages to Handle, ticks the rooms when a frame
 * is due, and delivers what the rooms left in their outboxes. Clients are found by connection id
 * and rooms by code, and a client holds its room's code rather than a pointer, so a closed room is
 * simply not found. All rooms share one game clock, whose random state is swapped around each
 * playing room's tick.
 */
#include "Netplay/Server.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "Base/Timer.h"
#include "Netplay/RoomCode.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Base/PlatNet.h"

namespace netplay {

// Takes a printf format. Text beyond 1023 characters is cut, and the time stamp is in UTC.
void ServerLog(const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::fprintf(stderr, "%s corvellan-server: %s\n", stamp, text);
}

Server::Server(ServerOptions options) : opt_(std::move(options)) {}

// Clients go without a Leave to their rooms, so shutting down does not start the waiting time of
// their seats.
Server::~Server() {
    clients_.clear();
    rooms_.clear();
    if (listenFd_ >= 0) plat::SocketClose(listenFd_);
}

// The steady clock does not jump when the system time is set, so timeouts and frame times hold.
// Its values have meaning only as differences within one run.
uint64_t Server::NowMs() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Finished rooms stay in rooms_ for late readers but do not count against maxRooms.
size_t Server::ActiveRooms() const {
    size_t n = 0;
    for (const auto& [code, room] : rooms_)
        if (room->Phase() != RoomPhase::Over) ++n;
    return n;
}

// False leaves the reason in *why. The port is opened before the rooms are resumed, so a failed
// listen leaves the room files unread.
bool Server::Start(std::string* why) {
    if (opt_.stateDir.empty() || !plat::MakeDirs((opt_.stateDir + "/rooms").c_str())) {
        if (why) *why = "the state directory \"" + opt_.stateDir + "\" cannot be made";
        return false;
    }
    // The games run on the manual clock, one fixed step a frame (frameMs of real time times the
    // clock's speed): a game's times do not depend on when its frames came, so its record replays.
    frameGameMs_ = static_cast<uint32_t>(static_cast<float>(opt_.frameMs) * opt_.clockSpeed + 0.5f);
    if (frameGameMs_ == 0) frameGameMs_ = 1;
    // Must be set before ResumeRooms, because rooms receive a copy of these limits or a reference
    // to them when they are made.
    opt_.room.frameGameMs = frameGameMs_;
    plat::SetManualClock(true);
    // The speed is already in the frame step; setting it here as well would apply it twice.
    GameClock().SetSpeed(1.0f);
    std::string err;
    listenFd_ = plat::TcpListen(opt_.bind.c_str(), opt_.port, 64, &port_, &err);
    if (listenFd_ < 0) {
        if (why) *why = err;
        return false;
    }
    ResumeRooms(NowMs());
    nextFrameMs_ = NowMs();
    return true;
}

void Server::ResumeRooms(uint64_t nowMs) {
    const std::string base = opt_.stateDir + "/rooms";
    for (const plat::DirEntry& e : plat::ListDirEntries(base.c_str(), "*")) {
        if (!e.isDirectory) continue;
        std::string code;
        // Accepts only directories whose name is already a canonical code, so a lower-case name is
        // passed over instead of being opened under a different key.
        if (!NormalizeRoomCode(e.name, &code) || code != e.name) continue;
        std::string why;
        std::unique_ptr<Room> room = Room::Resume(base + "/" + e.name, opt_.room, nowMs, &why);
        if (!room) {
            ServerLog("room %s not resumed: %s", e.name.c_str(), why.c_str());
            continue;
        }
        if (room->Phase() == RoomPhase::Over) continue; // its record stays on disk
        ServerLog("room %s resumed (%s, %u turns played)", code.c_str(),
                  room->Phase() == RoomPhase::Playing ? "playing" : "waiting", room->TurnsPlayed());
        // Keeps the clock's random state as Resume left it; the room's first tick starts from
        // there.
        room->KeepRandom(GameClock().GetRandomState());
        rooms_[code] = std::move(room);
        ++resumed_;
    }
}

// Returns an empty string when the generator refuses or 100 draws all collide. The directory test
// matters for finished rooms, which are no longer in rooms_ after a restart but still have their
// files under the code.
std::string Server::NewCode() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string code = NewRoomCode();
        if (code.empty()) return {};
        if (rooms_.count(code)) continue;
        if (plat::IsDirectory((opt_.stateDir + "/rooms/" + code).c_str())) continue;
        return code;
    }
    return {};
}

// The pointer holds until the room is erased in TickRooms, so look it up again by code rather than
// keeping it across frames.
Room* Server::RoomOf(const std::string& code) {
    const auto it = rooms_.find(code);
    return it == rooms_.end() ? nullptr : it->second.get();
}

// A failed send only marks the client through Drop. Nothing is erased here, so callers may go on
// using c and iterating over clients_.
void Server::Send(Client& c, const std::vector<uint8_t>& payload) {
    if (c.conn && c.conn->Open() && !c.conn->Send(payload)) Drop(c, c.conn->Reason());
}

// Starts the close but leaves the client in clients_; RunOnce erases it once its output has gone.
// The Closing test makes a second call harmless, so a connection is logged and counted once.
void Server::Drop(Client& c, const std::string& why) {
    if (!c.conn || c.conn->Closing()) return;
    ServerLog("connection %d (%s) dropped: %s", c.id, c.peer.c_str(), why.c_str());
    ++stats_.dropped;
    c.conn->CloseAfterFlush();
}

// Sends the error first, so that the client can still read it when the strike leads to a drop.
// With maxStrikes at 5, the fifth strike drops the connection.
void Server::Refuse(Client& c, ErrorCode code, const std::string& text, bool strike) {
    Send(c, Encode(ErrorMsg{code, text}));
    if (!strike) return;
    ++stats_.malformed;
    if (++c.strikes >= opt_.maxStrikes) Drop(c, "too many refused messages (last: " + text + ")");
}

void Server::Accept() {
    // Several connections may be waiting behind one readable signal, so accept until there are
    // none left.
    for (;;) {
        bool again = false;
        std::string peer;
        const int fd = plat::TcpAccept(listenFd_, &again, &peer);
        if (fd < 0) return;
        ++stats_.accepted;
        const int id = nextId_++;
        Client& c = clients_[id];
        c.id = id;
        c.peer = peer;
        c.conn = std::make_unique<net::Connection>(fd, kMaxClientPayload, 1024 * 1024);
        c.connectedMs = c.lastRefillMs = NowMs();
        c.allowance = opt_.messageBurst;
        // The count includes the new client: with a maximum of 100, the 101st is refused. It is
        // entered in clients_ first so that the refusal can be flushed and the normal cleanup
        // closes it.
        if (clients_.size() > opt_.maxConnections) {
            Send(c, Encode(ErrorMsg{ErrorCode::RoomFull, "the server has too many connections"}));
            Drop(c, "too many connections");
        }
    }
}

// Checks run from cheap to specific: rate, type, Hello, then the message itself. Replies from a
// room wait in its outbox until Deliver, while refusals are sent at once.
void Server::Handle(Client& c, const std::vector<uint8_t>& p) {
    // The rate: a bucket of messages that refills with time.
    const uint64_t now = NowMs();
    // At 20 messages a second, 250 ms add 5 to the allowance. The cap at messageBurst keeps a long
    // silence from saving up more than one burst.
    c.allowance += static_cast<double>(now - c.lastRefillMs) * opt_.messagesPerSecond / 1000.0;
    if (c.allowance > opt_.messageBurst) c.allowance = opt_.messageBurst;
    c.lastRefillMs = now;
    if (c.allowance < 1.0) {
        Refuse(c, ErrorCode::RateLimit, "too many messages", true);
        return;
    }
    c.allowance -= 1.0;

    MsgType type;
    if (!PeekType(p, type)) {
        Refuse(c, ErrorCode::Malformed, "unknown message type", true);
        return;
    }
    std::string why;
    if (!c.hello && type != MsgType::Hello) {
        Refuse(c, ErrorCode::Order, "Hello comes first", true);
        return;
    }
    // A code whose room has been closed gives null here, so the client counts as being in no room
    // and may host or join again.
    Room* room = c.room.empty() ? nullptr : RoomOf(c.room);
    ErrorMsg err;
    switch (type) {
    case MsgType::Hello: {
        HelloMsg m;
        if (!Decode(p, m, &why)) return Refuse(c, ErrorCode::Malformed, why, true);
        if (c.hello) return Refuse(c, ErrorCode::Order, "Hello again", true);
        if (m.version != kProtocolVersion) {
            Refuse(c, ErrorCode::Version, "this server speaks version " + std::to_string(kProtocolVersion),
                   false);
            // Dropped after the refusal without a strike, since another version's messages could
            // not be relied on to decode.
            Drop(c, "protocol version " + std::to_string(m.version));
            return;
        }
        c.hello = true;
        Send(c, Encode(WelcomeMsg{kProtocolVersion, "corvellan-server"}));
        return;
    }
    case MsgType::Host: {
        HostMsg m;
        if (!Decode(p, m, &why)) return Refuse(c, ErrorCode::Malformed, why, true);
        if (room) return Refuse(c, ErrorCode::Order, "already in a room", true);
        if (ActiveRooms() >= opt_.maxRooms)
            return Refuse(c, ErrorCode::RoomFull, "the server has no room for more games", false);
        const std::string code = NewCode();
        if (code.empty()) return Refuse(c, ErrorCode::Internal, "no room code", false);
        auto r = std::make_unique<Room>(code, opt_.stateDir + "/rooms/" + code, opt_.room);
        // The room enters rooms_ only after it accepts its host; on refusal r goes out of scope
        // and no client refers to it.
        if (!r->Host(c.id, m, &err)) return Refuse(c, err.code, err.text, false);
        ServerLog("room %s hosted by connection %d (%s)", code.c_str(), c.id, c.peer.c_str());
        rooms_[code] = std::move(r);
        c.room = code;
        return;
    }
    case MsgType::Join: {
        JoinMsg m;
        if (!Decode(p, m, &why)) return Refuse(c, ErrorCode::Malformed, why, true);
        if (room) return Refuse(c, ErrorCode::Order, "already in a room", true);
        Room* r = RoomOf(m.code);
        // An unknown code is a strike, so trying codes one after another ends in a drop. A refusal
        // by the room itself, below, is not.
        if (!r) return Refuse(c, ErrorCode::NoRoom, "no room with that code", true);
        if (!r->Join(c.id, m, &err)) return Refuse(c, err.code, err.text, false);
        c.room = m.code;
        return;
    }
    case MsgType::Rejoin: {
        RejoinMsg m;
        if (!Decode(p, m, &why)) return Refuse(c, ErrorCode::Malformed, why, true);
        if (room) return Refuse(c, ErrorCode::Order, "already in a room", true);
        Room* r = RoomOf(m.code);
        if (!r) return Refuse(c, ErrorCode::NoRoom, "no room with that code", true);
        // A wrong token counts: guessing tokens costs the connection.
        if (!r->Rejoin(c.id, m, now, &err)) return Refuse(c, err.code, err.text, true);
        c.room = m.code;
        ServerLog("connection %d rejoined room %s at seat %d", c.id, m.code.c_str(), m.seat);
        return;
    }
    case MsgType::SetSeat: {
        SetSeatMsg m;
        if (!Decode(p, m, &why)) return Refuse(c, ErrorCode::Malformed, why, true);
        if (!room) return Refuse(c, ErrorCode::Order, "not in a room", true);
        if (!room->SetSeat(c.id, m, &err)) return Refuse(c, err.code, err.text, false);
        return;
    }
    case MsgType::Start:
        if (!DecodeEmpty(p, type, &why)) return Refuse(c, ErrorCode::Malformed, why, true);
        if (!room) return Refuse(c, ErrorCode::Order, "not in a room", true);
        if (!room->Start(c.id, &err)) return Refuse(c, err.code, err.text, false);
        room->KeepRandom(GameClock().GetRandomState()); // as the deal and the record's begin left it
        return;
    case MsgType::Intent: {
        IntentMsg m;
        if (!Decode(p, m, &why)) return Refuse(c, ErrorCode::Malformed, why, true);
        if (!room) return Refuse(c, ErrorCode::Order, "not in a room", true);
        if (!room->Submit(c.id, m, &err)) {
            // playing out of turn counts against the connection; a late intent does not
            const bool strike = err.code == ErrorCode::NotYourTurn || err.code == ErrorCode::Order;
            return Refuse(c, err.code, err.text, strike);
        }
        ++stats_.intents;
        return;
    }
    case MsgType::Leave:
        if (!DecodeEmpty(p, type, &why)) return Refuse(c, ErrorCode::Malformed, why, true);
        // Leaving without a room is not an error, so a client may send it after its room has
        // closed.
        if (room) room->Leave(c.id, now);
        c.room.clear();
        return;
    default:
        return Refuse(c, ErrorCode::Order, std::string("a client does not send ") + MsgTypeName(type), true);
    }
}

// Runs one frame for all rooms. The clock advances once, before the loop, so every room sees the
// same step however many rooms there are.
void Server::TickRooms(uint64_t nowMs) {
    plat::AdvanceManualClock(frameGameMs_);
    GameClock().Update();
    for (auto it = rooms_.begin(); it != rooms_.end();) {
        Room& r = *it->second;
        // Taken before the tick, so that the frame in which a game ends still saves its random
        // state and is counted as the end of a game.
        const RoomPhase before = r.Phase();
        const uint32_t turns = r.TurnsPlayed();
        if (before == RoomPhase::Playing && r.HasRandom()) {
            // the room's own random source, refreshed once a frame as a game on its own would be
            GameClock().SetRandomState(r.Random());
            GameClock().Update();
        }
        r.Tick(nowMs);
        // Stores what the tick left behind. Without it the next frame would repeat the same random
        // numbers, and the draws of other rooms would shift this game's sequence.
        if (before == RoomPhase::Playing) r.KeepRandom(GameClock().GetRandomState());
        ++stats_.frames;
        stats_.turns += r.TurnsPlayed() - turns;
        if (before == RoomPhase::Playing && r.Phase() == RoomPhase::Over) {
            ++stats_.gamesOver;
            ServerLog("room %s: game over after %u turns", r.Code().c_str(), r.TurnsPlayed());
        }
        if (r.Expired(nowMs)) {
            // Last messages must go out now, because Deliver no longer finds the room after the
            // erase.
            for (Outgoing& o : r.TakeOutbox()) {
                const auto c = clients_.find(o.conn);
                if (c != clients_.end()) Send(c->second, o.payload);
            }
            for (auto& [id, c] : clients_)
                if (c.room == it->first) c.room.clear();
            ServerLog("room %s closed", it->first.c_str());
            it = rooms_.erase(it);
            continue;
        }
        ++it;
    }
}

void Server::Deliver() {
    for (auto& [code, room] : rooms_)
        for (Outgoing& o : room->TakeOutbox()) {
            // A receiver may have gone since the message was queued; the message is then
            // discarded. Ids count upward, so it does not reach a newer connection instead.
            const auto c = clients_.find(o.conn);
            if (c != clients_.end()) Send(c->second, o.payload);
        }
}

// Does one pass of the loop, waiting at most waitMs. Clients are erased only near the end, so
// references taken earlier in the pass stay valid.
void Server::RunOnce(int waitMs) {
    std::vector<plat::PollEntry> entries;
    std::vector<int> ids;
    // Entry 0 is the listening socket; its id is a filler that keeps ids and entries in step.
    entries.push_back(plat::PollEntry{listenFd_, true, false});
    ids.push_back(0);
    for (auto& [id, c] : clients_) {
        plat::PollEntry e;
        e.fd = c.conn->Fd();
        // A closing connection is no longer read, only written until its output is gone.
        e.wantRead = !c.conn->Closing();
        e.wantWrite = c.conn->WantsWrite();
        entries.push_back(e);
        ids.push_back(id);
    }
    const uint64_t before = NowMs();
    int wait = waitMs;
    // Sleep no longer than the next frame allows: with waitMs at 50 and a frame due in 12 ms, wait
    // is 12. An overdue frame makes it 0.
    if (nextFrameMs_ > before && static_cast<int>(nextFrameMs_ - before) < wait)
        wait = static_cast<int>(nextFrameMs_ - before);
    if (nextFrameMs_ <= before) wait = 0;
    plat::PollSockets(entries.data(), entries.size(), wait);
    if (entries[0].readable) Accept();
    std::vector<uint8_t> payload;
    for (size_t i = 1; i < entries.size(); ++i) {
        const auto it = clients_.find(ids[i]);
        if (it == clients_.end()) continue;
        Client& c = it->second;
        if ((entries[i].readable || entries[i].failed) && !c.conn->Closing()) {
            const bool alive = c.conn->Receive();
            // the whole frames that came before a fault are still handled
            while (c.conn->Open() && !c.conn->Closing() && c.conn->Next(payload))
                Handle(c, payload);
            // A broken stream gets an error and a flush before closing; an ordinary end of the
            // connection is closed at once.
            if (!alive && c.conn->Open() && !c.conn->Closing()) {
                if (c.conn->StreamBroken()) {
                    ++stats_.malformed;
                    Send(c, Encode(ErrorMsg{ErrorCode::Malformed, c.conn->Reason()}));
                    Drop(c, c.conn->Reason());
                } else {
                    c.conn->Close();
                }
            }
        }
    }
    const uint64_t now = NowMs();
    for (auto& [id, c] : clients_)
        if (!c.hello && !c.conn->Closing() && now - c.connectedMs > opt_.helloTimeoutMs) Drop(c, "no Hello");
    if (now >= nextFrameMs_) {
        TickRooms(now);
        // Adding to the due time, not to now, keeps the average rate: with 20 ms frames due at
        // 1000 and run at 1005, the next is due at 1020. Run at 1090, it would be 70 ms late
        // already, so it moves to 1110.
        nextFrameMs_ += opt_.frameMs;
        if (nextFrameMs_ + opt_.frameMs < now)
            nextFrameMs_ = now + opt_.frameMs; // fell behind: no catching up in a burst
    }
    // Delivered before the cleanup, so that replies from this pass can still be flushed to clients
    // that are closing.
    Deliver();
    for (auto it = clients_.begin(); it != clients_.end();) {
        Client& c = it->second;
        // Order matters: flush first, then close those that were only waiting for their output,
        // then remove whatever is no longer open. Leave comes before the erase, so a dropped
        // person's seat starts to wait.
        if (c.conn->Open() && c.conn->WantsWrite() && !c.conn->Flush()) c.conn->Close();
        if (c.conn->Open() && c.conn->Closing() && !c.conn->WantsWrite()) c.conn->Close();
        if (!c.conn->Open()) {
            if (!c.room.empty())
                if (Room* r = RoomOf(c.room)) r->Leave(c.id, now);
            it = clients_.erase(it);
            continue;
        }
        ++it;
    }
    // The Leave calls above can queue room updates for the remaining members; they go out now
    // instead of after the next wait.
    Deliver();
}

} // namespace netplay
