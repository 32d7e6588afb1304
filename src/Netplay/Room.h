// A room of the game server: its seats (closed, open, a computer at a level, a person), the
// connections in it (seat holders and spectators), and once started the authoritative game - a
// game map with the headless presentation and its turn driver on the game clock. People's intents
// come in from their connections; the room checks each against the seat, the turn, the phase
// and the time, and queues it on the seat's controller (RemoteSeat), from which the turn driver
// takes it when the rules can, checking it against the board. Computer seats are played by the
// driver's own computer seat and its search.
//
// A person whose connection drops keeps the seat for the room's wait time; then the rest of a
// running turn of theirs is played out (the tile pushed where it waits, the move ended) and the
// computer plays the seat from the next turn until the person rejoins with the seat's token.
//
// The room keeps its files in its own directory below the server's state directory: "room.txt"
// (seats, tokens, phase), "autosave.sav" (the game between turns, written by the driver) with the
// game's own record beside it ("autosave.rec", from the last start or resume of the game on), and
// "record.txt" (the room's log: seats, the deal, every intent carried out across restarts, and the
// end of the game). A server that restarts resumes the room from them.
#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Base/Timer.h"
#include "Game/GameData.h"
#include "Game/GameMap.h"
#include "Game/Intent.h"
#include "Netplay/Protocol.h"
#include "Netplay/RemoteSeat.h"

namespace netplay {

struct RoomLimits {
    uint32_t rejoinWaitMs = 60000; // a dropped person's seat waits this long for the person
    size_t maxSpectators = 8;
    size_t maxQueuedIntents = 8;
    uint32_t finishedKeepMs = 600000; // a finished room stays this long for late readers
    uint32_t frameGameMs = 0;         // the game clock's step per frame, for the game's record (0: varies)
};

struct RoomSeat {
    SeatKind kind = SeatKind::Closed;
    uint8_t level = 2;
    std::string name;
    Token token{};
    bool hasToken = false;
    int conn = -1;            // the connection holding the seat, -1 none
    bool standIn = false;     // the computer plays the seat until the person rejoins
    bool everJoined = false;  // a person has taken the seat (else an open seat left to fill)
    uint64_t awaySinceMs = 0; // real time the person dropped; 0 while present
};

// A message for one connection.
struct Outgoing {
    int conn;
    std::vector<uint8_t> payload;
};

class Room {
public:
    Room(std::string code, std::string dir, const RoomLimits& limits);
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    const std::string& Code() const { return code_; }
    RoomPhase Phase() const { return phase_; }
    bool Empty() const; // no connection in the room
    // A finished room whose keep time is over, or a waiting room nobody is in: the server drops it.
    bool Expired(uint64_t nowMs) const;

    // ---- the waiting room (replies and room updates go to the outbox) ----
    bool Host(int conn, const HostMsg& m, ErrorMsg* err);
    bool Join(int conn, const JoinMsg& m, ErrorMsg* err);
    bool Rejoin(int conn, const RejoinMsg& m, uint64_t nowMs, ErrorMsg* err);
    bool SetSeat(int conn, const SetSeatMsg& m, ErrorMsg* err);
    bool Start(int conn, ErrorMsg* err);
    // The connection left or dropped: a person's seat starts to wait, a spectator goes.
    void Leave(int conn, uint64_t nowMs);

    // ---- the game ----
    // A person's intent: checked now against seat, turn and phase, queued, and checked again
    // against the board when it is carried out.
    bool Submit(int conn, const IntentMsg& m, ErrorMsg* err);
    // One step: seats that waited long enough go to the computer, the next queued intent is
    // carried out when the driver can take it, the driver runs a frame, and whoever sees a
    // change gets the new state.
    void Tick(uint64_t nowMs);

    // What the room has to send, taken out.
    std::vector<Outgoing> TakeOutbox();

    // ---- files ----
    bool SaveMeta();
    // A room from its directory; null (with the reason in *why) when its files do not make one.
    static std::unique_ptr<Room> Resume(const std::string& dir, const RoomLimits& limits, uint64_t nowMs,
                                        std::string* why);

    // The game's random source while other rooms run: the server puts it in place around the
    // room's frames, so that each game draws its own sequence (and its record replays).
    bool HasRandom() const { return hasRandom_; }
    const RANDOM_STATE& Random() const { return random_; }
    void KeepRandom(const RANDOM_STATE& state) {
        random_ = state;
        hasRandom_ = true;
    }

    // For tests and the load figures.
    const GAMEMAP* Map() const { return map_.get(); }
    uint32_t TurnsPlayed() const;
    const RoomSeat& Seat(int s) const { return seats_[static_cast<size_t>(s)]; }

private:
    bool Member(int conn) const;
    int SeatOf(int conn) const; // kSpectator when watching, -3 when not in the room
    bool IsHostConn(int conn) const;
    void SendTo(int conn, const std::vector<uint8_t>& payload);
    void Broadcast(const std::vector<uint8_t>& payload);
    void SendRoom();
    void SendJoined(int conn, int seat);
    RoomMsg RoomInfo(uint64_t nowMs) const;
    bool MakeGame(std::string* why);
    std::string ConfigText() const;
    void UpdateSeatKinds(uint64_t nowMs);
    bool CheckIntent(int player, const corv::Intent& in, ErrorCode* code, std::string* why) const;
    void InstallSeats();
    void Outcome(int seat, const corv::Intent& in, bool accepted, const std::string& why, int conn);
    void SendEvents();
    void SendStates(bool force);
    void NoteTurnEnd();
    bool WriteRecord();
    std::string EndLine() const;

    std::string code_;
    std::string dir_;
    RoomLimits limits_;
    RoomPhase phase_ = RoomPhase::Waiting;
    int hostSeat_ = -1;
    int hostConn_ = -1;
    bool timeLimit_ = true;
    std::vector<RoomSeat> seats_;
    std::set<int> spectators_;
    std::vector<Outgoing> outbox_;
    uint64_t lastTickMs_ = 0;
    uint64_t overSinceMs_ = 0;
    uint64_t emptySinceMs_ = 0;

    std::unique_ptr<GAMEMAP> map_;
    GAME_DATA gd_;
    std::array<RemoteSeat*, MAX_PLAYERS>
        remote_{}; // the remote people's seat controllers (the map owns them)
    uint32_t stateSeq_ = 0;
    std::vector<uint8_t> lastState_; // the public part of the last state sent
    std::vector<std::string> record_;
    uint32_t turnsSeen_ = 0; // turns ended in this room
    uint32_t turnBase_ = 0;  // turns ended before the game map was made (a resumed room)
    uint32_t autosavesSeen_ = 0;
    size_t eventsSent_ = 0; // intents of the game's record sent as events
    RANDOM_STATE random_;
    bool hasRandom_ = false;
};

} // namespace netplay
