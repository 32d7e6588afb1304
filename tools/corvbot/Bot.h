// One bot client: a connection to the server, a role in a room (host, join, watch, rejoin) and,
// on its seat's turns, legal intents - the goal box opened, the spare tile to the insert place
// and rotation from which its figure reaches its goal (found on a board rebuilt from the state it
// sees, which holds no other seat's goal), the push, the walk and the end of the move. A bot
// whose connection drops connects again (reading the port file anew, for a restarted server) and
// rejoins with its seat's token.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Netplay/Client.h"

namespace corvbot {

enum class Role { Host, Join, Watch, Rejoin };

struct BotOptions {
    Role role = Role::Host;
    std::string server = "127.0.0.1";
    uint16_t port = 0;
    std::string portFile; // read for the port (again on every reconnect) when set
    std::string name = "Bot";
    netplay::HostMsg host;    // Host: the seats
    int startWhenPersons = 1; // Host: start once this many people sit
    std::string code;         // Join, Watch, Rejoin
    int seat = netplay::kAnyOpenSeat;
    std::string tokenHex; // Rejoin
    int exitAtTurn = -1;  // leave abruptly in the shift phase of the seat's first turn from this one
    bool reconnect = true;
    uint32_t reconnectForMs = 60000;
    FILE* log = nullptr; // the lines of docs in tools/corvbot/main.cpp
};

class Bot {
public:
    explicit Bot(BotOptions options);
    // One pass: poll (up to waitMs), handle what came, act. False when the bot is done.
    bool Step(int waitMs);
    bool Done() const { return done_; }
    bool Failed() const { return failed_; }
    const std::string& Code() const { return code_; }
    int Seat() const { return seat_; }
    uint32_t Errors() const { return errors_; }
    uint32_t IntentsSent() const { return intentsSent_; }
    const netplay::StateMsg& LastState() const { return client_.State(); }
    bool Exited() const { return exited_; }
    // "end turns N points ... finish ... board ...", the same line as the server's record.
    std::string EndLine() const;

private:
    bool ConnectNow();
    void Handle(const netplay::ClientMessage& m);
    void Act();
    void PlanShift();
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Send(const corv::Intent& in);

    BotOptions opt_;
    netplay::NetClient client_;
    bool joinedOnce_ = false;
    bool started_ = false;
    bool done_ = false;
    bool failed_ = false;
    bool exited_ = false;
    std::string code_;
    int seat_ = netplay::kSpectator;
    netplay::Token token_{};
    uint64_t lostSinceMs_ = 0;
    uint64_t nextTryMs_ = 0;
    uint32_t errors_ = 0;
    uint32_t intentsSent_ = 0;
    // what was sent for which turn and phase, so that each is sent once
    int64_t actedKey_ = -1;
    bool sawWalking_ = false; // the walk sent this turn has begun
    bool walkRefused_ = false;
    int lastGoalLogged_ = -100;
    int lastGoalsLeft_ = -1;
};

uint64_t NowMs();

} // namespace corvbot
