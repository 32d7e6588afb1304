// The game server's core: one thread, one poll loop. It listens for TCP connections, reads their
// frames, answers Hello, hands the room messages to the rooms, ticks every room's game on the
// game clock and writes the rooms' messages back. It bounds what a client can cost: the size of a
// message, the messages per second, the connections and the rooms; a malformed or out-of-place
// message gets an Error, and a connection that keeps sending them is dropped. Nothing a client
// sends becomes a path or a command: a room's directory is named by its code, which the server
// draws itself, and a name is cleaned before it is kept.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Net/Connection.h"
#include "Netplay/Room.h"

namespace netplay {

struct ServerOptions {
    std::string bind = "0.0.0.0";
    uint16_t port = 47340; // 0: the system picks one
    std::string stateDir;  // rooms live in stateDir/rooms/<code>/
    size_t maxRooms = 256; // rooms waiting or playing at once
    size_t maxConnections = 2048;
    uint32_t messagesPerSecond = 40; // sustained per connection
    uint32_t messageBurst = 80;
    uint32_t maxStrikes = 8; // malformed or out-of-place messages before the connection goes
    uint32_t helloTimeoutMs = 10000;
    uint32_t frameMs = 20;   // the games' frame
    float clockSpeed = 1.0f; // the game clock against real time (tests run it faster)
    RoomLimits room;
};

struct ServerStats {
    uint64_t accepted = 0;
    uint64_t dropped = 0;   // connections the server cut off
    uint64_t malformed = 0; // messages refused as unreadable or out of place
    uint64_t intents = 0;   // intents taken
    uint64_t frames = 0;    // game frames run (all rooms together)
    uint64_t turns = 0;     // game turns ended (all rooms together)
    uint64_t gamesOver = 0;
};

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens and resumes the rooms found in the state directory. False with the reason.
    bool Start(std::string* why);
    uint16_t Port() const { return port_; }
    // One pass: waits up to waitMs for the sockets, reads, handles, ticks the rooms when a frame
    // is due, writes.
    void RunOnce(int waitMs);
    size_t Rooms() const { return rooms_.size(); }
    size_t ActiveRooms() const;
    size_t Connections() const { return clients_.size(); }
    const ServerStats& Stats() const { return stats_; }
    size_t ResumedRooms() const { return resumed_; }

private:
    struct Client {
        int id = 0;
        std::unique_ptr<net::Connection> conn;
        std::string peer;
        bool hello = false;
        std::string room; // code of the room it is in, "" none
        uint32_t strikes = 0;
        double allowance = 0; // token bucket of messages
        uint64_t lastRefillMs = 0;
        uint64_t connectedMs = 0;
    };

    void Accept();
    void Handle(Client& c, const std::vector<uint8_t>& payload);
    void Refuse(Client& c, ErrorCode code, const std::string& text, bool strike);
    void Send(Client& c, const std::vector<uint8_t>& payload);
    void Drop(Client& c, const std::string& why);
    Room* RoomOf(const std::string& code);
    std::string NewCode();
    void TickRooms(uint64_t nowMs);
    void Deliver();
    void ResumeRooms(uint64_t nowMs);
    uint64_t NowMs() const;

    ServerOptions opt_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    int nextId_ = 1;
    std::map<int, Client> clients_;
    std::map<std::string, std::unique_ptr<Room>> rooms_;
    uint64_t nextFrameMs_ = 0;
    uint32_t frameGameMs_ = 20;
    ServerStats stats_;
    size_t resumed_ = 0;
};

// Writes a line "corvellan-server: ..." with the time to standard error.
void ServerLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace netplay
