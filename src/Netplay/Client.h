// The client's side of a network game, for the game screen and the bot: one connection to a
// server, the messages to send (host, join, rejoin, seats, start, intents, leave) and what came
// back, in order, with the latest room and game state kept. Nothing blocks but Connect; Poll
// reads and writes what the socket allows (waiting up to the time given), and Next hands out the
// messages received.
//
//   NetClient c;
//   c.Connect("host", port, 3000, &why);      // sends Hello
//   c.Host(hostMsg);  or  c.Join(join);  or  c.Rejoin(rejoin);
//   while (c.Poll(16)) while (c.Next(msg)) ... // Joined, Room, State, Event, Error
//   c.SendIntent(corv::Intent::Of(corv::IntentKind::Push));  // for the turn of the last state
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Net/Connection.h"
#include "Netplay/Protocol.h"

namespace netplay {

struct ClientMessage {
    MsgType type = MsgType::Error;
    std::vector<uint8_t> raw; // the payload as it came
    WelcomeMsg welcome;
    ErrorMsg error;
    JoinedMsg joined;
    RoomMsg room;
    StateMsg state;
    EventMsg event;
};

class NetClient {
public:
    NetClient() = default;
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // Connects and sends Hello (hello false: sends nothing, for tests of the server's order).
    bool Connect(const std::string& host, uint16_t port, int timeoutMs, std::string* why, bool hello = true);
    bool Connected() const { return conn_ && conn_->Open(); }
    void Close();

    void Host(const HostMsg& m) { Send(Encode(m)); }
    void Join(const JoinMsg& m) { Send(Encode(m)); }
    void Rejoin(const RejoinMsg& m) { Send(Encode(m)); }
    void SetSeat(const SetSeatMsg& m) { Send(Encode(m)); }
    void StartGame() { Send(EncodeStart()); }
    void Leave() { Send(EncodeLeave()); }
    // The intent for the turn of the last state received.
    void SendIntent(const corv::Intent& intent);
    // Sends any payload as it is (tests of the server's reader).
    void SendRaw(const std::vector<uint8_t>& payload) { Send(payload); }
    // Writes raw bytes to the socket as they are, with no frame (tests).
    bool WriteBytes(const std::vector<uint8_t>& bytes);

    // Reads and writes; waits up to waitMs for the socket. False once the connection is gone.
    bool Poll(int waitMs);
    bool Next(ClientMessage& m);
    // A message the client could not read (the server sent something else than the protocol).
    const std::string& Fault() const { return fault_; }

    bool HasState() const { return hasState_; }
    const StateMsg& State() const { return state_; }
    bool HasRoom() const { return hasRoom_; }
    const RoomMsg& Room() const { return room_; }
    bool HasJoined() const { return hasJoined_; }
    const JoinedMsg& Joined() const { return joined_; }

private:
    void Send(const std::vector<uint8_t>& payload);
    void Take(const std::vector<uint8_t>& payload);

    std::unique_ptr<net::Connection> conn_;
    std::deque<ClientMessage> inbox_;
    std::string fault_;
    StateMsg state_;
    bool hasState_ = false;
    RoomMsg room_;
    bool hasRoom_ = false;
    JoinedMsg joined_;
    bool hasJoined_ = false;
};

} // namespace netplay
