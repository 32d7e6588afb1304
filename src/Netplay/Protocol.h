// The messages of the network game (docs/protocol.md is their description for other clients).
// Every message is one frame of the network module (a four-byte length, then the payload); the
// payload's first byte is the message type and its fields follow in network byte order. The
// readers refuse what they cannot read with a reason and never read past the payload; the
// server answers such a message with an Error and counts it against the connection.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Board/MapField.h"
#include "Game/Intent.h"

namespace netplay {

constexpr uint16_t kProtocolVersion = 1;
constexpr size_t kMaxClientPayload = 512;       // what a client may send in one message
constexpr size_t kMaxServerPayload = 16 * 1024; // what the server sends in one message
constexpr size_t kMaxNameLength = 24;
constexpr size_t kMaxErrorText = 200;
constexpr int kSeats = MAX_PLAYERS;
constexpr size_t kTokenBytes = 16;
using Token = std::array<uint8_t, kTokenBytes>;

enum class MsgType : uint8_t {
    // client to server
    Hello = 1,
    Host = 2,
    Join = 3,
    Rejoin = 4,
    SetSeat = 5,
    Start = 6,
    Intent = 7,
    Leave = 8,
    // server to client
    Welcome = 64,
    Error = 65,
    Joined = 66,
    Room = 67,
    State = 68,
    Event = 69,
};

// A seat of a room. In Host and SetSeat a seat is Closed, Open (for a person who joins) or
// Computer; the server reports Person for a seat a person has taken.
enum class SeatKind : uint8_t {
    Closed = 0,
    Open = 1,
    Computer = 2,
    Person = 3,
};

enum class ErrorCode : uint8_t {
    Malformed = 1,    // the message could not be read (the text says why)
    Version = 2,      // no common protocol version
    Order = 3,        // the message does not fit the connection's state (Host before Hello, ...)
    NoRoom = 4,       // no room with that code
    SeatTaken = 5,    // the seat is not open
    BadToken = 6,     // the seat's token does not match
    NotHost = 7,      // only the host may do this
    RoomFull = 8,     // too many rooms, spectators or connections
    RateLimit = 9,    // too many messages
    NotYourTurn = 10, // the intent's seat is not on turn, or is played by the computer
    Refused = 11,     // the intent is not legal now (phase, place, path, time)
    Stale = 12,       // the intent was meant for an earlier turn
    Busy = 13,        // too many intents wait for the game
    Internal = 14,    // the server could not do it (saving, dealing)
};

enum class RoomPhase : uint8_t { Waiting = 0, Playing = 1, Over = 2 };

struct HelloMsg {
    uint16_t version = kProtocolVersion;
    std::string client;
};
struct WelcomeMsg {
    uint16_t version = kProtocolVersion;
    std::string server;
};
struct SeatSpec {
    SeatKind kind = SeatKind::Closed;
    uint8_t level = 2; // computer level 0..4
};
struct HostMsg {
    std::array<SeatSpec, kSeats> seats{};
    int8_t hostSeat = 0; // the seat the host takes (one of the Open seats), -1: the host watches
    uint8_t timeLimit = 1;
    std::string name;
};
constexpr int8_t kAnyOpenSeat = -1;
constexpr int8_t kSpectator = -2;
struct JoinMsg {
    std::string code;
    int8_t seat = kAnyOpenSeat; // a seat 0..3, kAnyOpenSeat or kSpectator
    std::string name;
};
struct RejoinMsg {
    std::string code;
    int8_t seat = 0;
    Token token{};
};
struct SetSeatMsg {
    int8_t seat = 0;
    SeatSpec spec;
};
struct IntentMsg {
    uint32_t turn = 0; // the turn number of the state the client acts on
    corv::Intent intent;
};
struct ErrorMsg {
    ErrorCode code = ErrorCode::Malformed;
    std::string text;
};
struct JoinedMsg {
    std::string code;
    int8_t seat = kSpectator;
    Token token{}; // zero for a spectator
};
struct SeatInfo {
    SeatKind kind = SeatKind::Closed;
    uint8_t level = 2;
    std::string name;
    uint8_t connected = 0;
    uint8_t standIn = 0;     // the computer plays the seat until its person rejoins
    uint32_t waitLeftMs = 0; // a dropped person's seat: time left before the computer takes over
};
struct RoomMsg {
    std::string code;
    RoomPhase phase = RoomPhase::Waiting;
    int8_t hostSeat = -1;
    uint8_t timeLimit = 1;
    std::array<SeatInfo, kSeats> seats{};
    uint16_t spectators = 0;
};

// One field of the board as everybody sees it.
struct TileView {
    int16_t id = -1; // unique id of the tile, -1: no tile
    uint8_t type = 0;
    uint8_t bounds = 0;
    int8_t object = -1; // goal object lying on it
};
struct PlayerView {
    int8_t seat = -1; // the room's seat (the figure)
    std::string name;
    uint8_t position = 0;
    uint8_t goalsLeft = 0;
    int32_t points = 0;
    uint8_t computer = 0;
    uint8_t finished = 0;
    uint8_t wandUsed = 0;
};
// What a client sees of the game: the board, the spare tile's place, the players without their
// goal cards, and only the receiving seat's current goal.
struct StateMsg {
    uint32_t seq = 0;
    uint32_t turn = 0; // turns ended so far; an intent names the turn it is meant for
    uint8_t turnState = 0;
    int8_t currentSeat = -1;
    int8_t stackSlot = 0;
    int8_t blockedSlot = -1;
    uint8_t zoom = 0;
    uint8_t turnOver = 0;
    uint8_t walking = 0;
    uint16_t turnSeconds = 0; // the turn's time so far
    uint8_t timeLimit = 0;
    int8_t yourSeat = kSpectator;
    int8_t yourGoal = -1; // the receiving seat's current goal object, -1 for a spectator
    std::array<int8_t, kSeats> finishOrder{-1, -1, -1, -1}; // seats
    std::array<TileView, BOARD_FIELDS> tiles{};
    std::vector<PlayerView> players; // in turn order
};
struct EventMsg {
    int8_t seat = -1;
    uint32_t turn = 0;
    corv::Intent intent;
};

// The type byte of a payload; false for an empty payload or an unknown type.
bool PeekType(const std::vector<uint8_t>& payload, MsgType& type);
const char* MsgTypeName(MsgType type);

std::vector<uint8_t> Encode(const HelloMsg& m);
std::vector<uint8_t> Encode(const WelcomeMsg& m);
std::vector<uint8_t> Encode(const HostMsg& m);
std::vector<uint8_t> Encode(const JoinMsg& m);
std::vector<uint8_t> Encode(const RejoinMsg& m);
std::vector<uint8_t> Encode(const SetSeatMsg& m);
std::vector<uint8_t> EncodeStart();
std::vector<uint8_t> Encode(const IntentMsg& m);
std::vector<uint8_t> EncodeLeave();
std::vector<uint8_t> Encode(const ErrorMsg& m);
std::vector<uint8_t> Encode(const JoinedMsg& m);
std::vector<uint8_t> Encode(const RoomMsg& m);
std::vector<uint8_t> Encode(const StateMsg& m);
std::vector<uint8_t> Encode(const EventMsg& m);

// Each reader takes a whole payload (the type byte included) and fails with the reason in *why.
bool Decode(const std::vector<uint8_t>& p, HelloMsg& m, std::string* why);
bool Decode(const std::vector<uint8_t>& p, WelcomeMsg& m, std::string* why);
bool Decode(const std::vector<uint8_t>& p, HostMsg& m, std::string* why);
bool Decode(const std::vector<uint8_t>& p, JoinMsg& m, std::string* why);
bool Decode(const std::vector<uint8_t>& p, RejoinMsg& m, std::string* why);
bool Decode(const std::vector<uint8_t>& p, SetSeatMsg& m, std::string* why);
bool DecodeEmpty(const std::vector<uint8_t>& p, MsgType type, std::string* why); // Start, Leave
bool Decode(const std::vector<uint8_t>& p, IntentMsg& m, std::string* why);
bool Decode(const std::vector<uint8_t>& p, ErrorMsg& m, std::string* why);
bool Decode(const std::vector<uint8_t>& p, JoinedMsg& m, std::string* why);
bool Decode(const std::vector<uint8_t>& p, RoomMsg& m, std::string* why);
bool Decode(const std::vector<uint8_t>& p, StateMsg& m, std::string* why);
bool Decode(const std::vector<uint8_t>& p, EventMsg& m, std::string* why);

// A player's name as the server keeps it: printable ASCII without quotes, backslashes or '#'
// (the name goes into the room's player configuration), blanks squeezed, at most kMaxNameLength
// characters; "Player" when nothing is left.
std::string CleanName(const std::string& name);

} // namespace netplay
