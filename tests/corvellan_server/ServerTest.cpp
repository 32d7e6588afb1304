// The game server as its users meet it: the built server on an ephemeral loopback port, bot
// clients as separate programs, and raw connections from the test itself. Games run on a game
// clock twenty times faster than real time; every check is on what the clients received and on
// the server's own record of the game.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Board/Basemap.h"
#include "Netplay/Client.h"
#include "Netplay/RoomCode.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using namespace netplay;

// In milliseconds of real time, as the limit for one client to exit.
constexpr int kGameMs = 400000; // a whole game under the sanitizers, with room to spare

// A missing file gives an empty list, just like an empty one. A last line without a newline is
// returned too, so a log read while it is being written may end in a partial line.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// Splits at any run of white space, so a blank line gives no words. Callers index the result by
// position and need to know the line's format.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string s;
    while (in >> s)
        w.push_back(s);
    return w;
}

// The first match wins, and no match gives an empty string. With position 0, rfind compares only
// at the start of the line, so text further in doesn't count.
std::string LineStarting(const std::string& path, const std::string& start) {
    for (const std::string& l : Lines(path))
        if (l.rfind(start, 0) == 0) return l;
    return {};
}

// The port file ties the programs together: StartServer waits for it and every Bot gets its path.
// Room codes and tokens come out of bot logs through JoinedOf, and ExpectSameEnd compares those
// logs with the record under the state directory.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's files.
        dir_ = fs::temp_directory_path() / ("corv_server_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The child programs are released before the directory goes, since their logs and the
        // server's state lie in it. After a failure the directory stays for reading.
        bots_.clear();
        server_.reset();
        if (!HasFailure()) fs::remove_all(dir_);
    }
    std::string P(const std::string& name) const { return (dir_ / name).string(); }

    // The server on port 0; its port lands in the port file.
    void StartServer(const std::vector<std::string>& extra = {}, const std::string& log = "server.log") {
        // The wait below takes the existence of this file as the sign that the server is up. On a
        // restart, the old file would end the wait at once with the dead server's port. The state
        // directory is left alone, so a second start finds the rooms of the first.
        fs::remove(P("port"));
        std::vector<std::string> argv = {CORV_SERVER_PATH, "--port",        "0",
                                         "--state-dir",    P("state"),      "--port-file",
                                         P("port"),        "--clock-speed", "20"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        server_ = std::make_unique<progrun::Child>(argv, std::vector<std::string>{}, P(log));
        ASSERT_TRUE(server_->Started());
        // 1000 steps of 10 ms allow about ten seconds for the start.
        for (int i = 0; i < 1000 && !fs::exists(P("port")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(P("port"))) << progrun::Slurp(P(log));
        std::ifstream in(P("port"));
        // A failed read leaves 0 here, which the last assertion of this method catches.
        unsigned port = 0;
        in >> port;
        port_ = static_cast<uint16_t>(port);
        ASSERT_NE(port_, 0);
    }
    progrun::Child& Bot(const std::string& name, const std::vector<std::string>& role) {
        std::vector<std::string> argv = {CORV_BOT_PATH, "play", "--port-file", P("port"),
                                         "--name",      name,   "--log",       P(name + ".log")};
        argv.insert(argv.end(), role.begin(), role.end());
        // Using a name again replaces the earlier child and reuses its log paths, so a returning
        // player needs a new name if the old log still matters.
        bots_[name] = std::make_unique<progrun::Child>(argv, std::vector<std::string>{}, P(name + ".err"));
        return *bots_[name];
    }
    // The room code and token of a bot from its "joined" line.
    std::pair<std::string, std::string> JoinedOf(const std::string& name) {
        // An EXPECT, because ASSERT can't be used in a function that returns a value. After a
        // timeout the caller gets two empty strings.
        EXPECT_TRUE(progrun::WaitForText(P(name + ".log"), "joined ", 30000))
            << progrun::Slurp(P(name + ".err"));
        const std::vector<std::string> w = Words(LineStarting(P(name + ".log"), "joined "));
        return w.size() >= 4 ? std::make_pair(w[1], w[3]) : std::make_pair(std::string(), std::string());
    }
    std::string EndOf(const std::string& name) { return LineStarting(P(name + ".log"), "end "); }
    std::string RecordPath(const std::string& code) { return P("state/rooms/" + code + "/record.txt"); }
    std::string RecordEnd(const std::string& code) {
        // The record counts as finished when its last line is the end line; during a game this
        // returns whatever was written last.
        const std::vector<std::string> lines = Lines(RecordPath(code));
        return lines.empty() ? std::string() : lines.back();
    }
    void ExpectSameEnd(const std::string& code, const std::vector<std::string>& names) {
        const std::string record = RecordEnd(code);
        // Checked first, so an unfinished record is reported as such and not as a difference in
        // every client's log.
        ASSERT_EQ(record.rfind("end turns ", 0), 0u) << record.substr(0, 200);
        for (const std::string& n : names)
            EXPECT_EQ(EndOf(n), record) << n;
    }
    // A raw client of the test itself, after Hello and Welcome.
    std::unique_ptr<NetClient> Raw(bool hello = true) {
        auto c = std::make_unique<NetClient>();
        std::string why;
        EXPECT_TRUE(c->Connect("127.0.0.1", port_, 2000, &why, hello)) << why;
        if (!hello) return c;
        ClientMessage m;
        // Polls for up to about two seconds. If nothing arrives, the type check below reports it.
        for (int i = 0; i < 200; ++i) {
            c->Poll(10);
            if (c->Next(m)) break;
        }
        EXPECT_EQ(m.type, MsgType::Welcome);
        return c;
    }
    // The next message (an Error is what these tests wait for), or type Hello when none came.
    ClientMessage Reply(NetClient& c, int ms = 3000) {
        ClientMessage m;
        // Only clients send Hello, so it can't be confused with a real answer from the server.
        m.type = MsgType::Hello;
        for (int t = 0; t < ms; t += 10) {
            // Messages that have already arrived are handed out before the connection is polled
            // again, so one poll may serve several calls.
            if (c.Next(m)) return m;
            if (!c.Poll(10) && !c.Next(m)) return m;
            if (c.Next(m)) return m;
        }
        return m;
    }
    // Whether the server closes the connection within ms.
    bool Closed(NetClient& c, int ms = 3000) {
        // A false result from Poll means that the connection is gone. The method returns as soon
        // as that happens, so a long limit costs time only when the connection stays open.
        for (int t = 0; t < ms; t += 10)
            if (!c.Poll(10)) return true;
        return false;
    }

    fs::path dir_;
    uint16_t port_ = 0;
    std::unique_ptr<progrun::Child> server_;
    std::map<std::string, std::unique_ptr<progrun::Child>> bots_;
};

// The goal sequences of the seats as dealt (from the deal the record starts with).
std::map<int, std::vector<int>> DealtGoals(const std::string& recordPath) {
    std::map<int, std::vector<int>> goals;
    std::string hex;
    for (const std::string& l : Lines(recordPath))
        if (l.rfind("deal ", 0) == 0) hex = l.substr(5);
    std::vector<uint8_t> bytes;
    // Two hex digits make one byte: "0aff" gives 10 and 255. A single digit left at the end is
    // dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    BASEMAP b(BOARD_WIDTH, BOARD_HEIGHT);
    // Without a deal line or with an unreadable board the map stays empty, which the caller
    // notices by its size.
    if (bytes.empty() || !b.LoadFromMemory(bytes.data(), bytes.size())) return goals;
    // Keyed by the player's id and not by the loop index. The board holds the deal as it was
    // before any goal was collected, so goalsLeft is the full count.
    for (int i = 0; i < b.GetPlayerCount(); ++i)
        goals[b.players[i].id] =
            std::vector<int>(b.players[i].goals, b.players[i].goals + b.players[i].goalsLeft);
    return goals;
}

TEST_F(ServerTest, TwoPeopleAndASpectatorSeeTheServersEndOfTheGame) {
    StartServer();
    Bot("alice", {"--host", "P,P,-,-", "--start-when", "2"});
    const auto [code, aliceToken] = JoinedOf("alice");
    // An empty code means that alice never joined; stopping here avoids starting the others with a
    // useless argument.
    ASSERT_EQ(code.size(), 6u);
    Bot("watcher", {"--watch", code});
    // The watcher has to be in the room before bob, because his arrival makes up the two people
    // that alice waits for.
    ASSERT_TRUE(progrun::WaitForText(P("watcher.log"), "joined ", 30000));
    Bot("bob", {"--join", code});
    for (const char* n : {"alice", "bob", "watcher"})
        EXPECT_EQ(bots_[n]->Wait(kGameMs), 0) << n << "\n" << progrun::Slurp(P(std::string(n) + ".err"));
    ExpectSameEnd(code, {"alice", "bob", "watcher"});

    // Every state a client got told it only its own current goal; the watcher none at all.
    const std::map<int, std::vector<int>> dealt = DealtGoals(RecordPath(code));
    ASSERT_EQ(dealt.size(), 2u);
    for (const auto& [name, seat] :
         std::vector<std::pair<std::string, int>>{{"alice", 0}, {"bob", 1}, {"watcher", -2}}) {
        int views = 0;
        for (const std::string& l : Lines(P(name + ".log"))) {
            EXPECT_EQ(l.find("violation"), std::string::npos) << name << ": " << l;
            if (l.rfind("view ", 0) != 0) continue;
            const std::vector<std::string> w = Words(l); // view TURN SEAT GOAL GOALSLEFT
            ASSERT_EQ(w.size(), 5u) << l;
            ++views;
            EXPECT_EQ(std::stoi(w[2]), seat) << name << ": " << l;
            const int goal = std::stoi(w[3]), left = std::stoi(w[4]);
            if (seat < 0) {
                EXPECT_EQ(goal, -1) << name << ": " << l;
                continue;
            }
            const std::vector<int>& mine = dealt.at(seat);
            // Goals are used up from the back of the list. With three left the current one is
            // mine[2], with two left mine[1], and with none left the client must see -1.
            EXPECT_EQ(goal, left > 0 ? mine[static_cast<size_t>(left - 1)] : -1) << name << ": " << l;
            // The check above covers the seat's own goal; this one names the seat whose goal
            // leaked. It relies on no goal being dealt to two seats. A goal of -1 passes, as it is
            // in no list.
            for (const auto& [other, theirs] : dealt) {
                if (other == seat) continue;
                for (int g : theirs)
                    EXPECT_NE(goal, g) << name << " was told a goal of seat " << other;
            }
        }
        // Without this, a log that holds no view lines would pass all the checks in the loop.
        EXPECT_GT(views, 0) << name;
    }
    // the game went to its end: one seat has collected everything
    const std::vector<std::string> end = Words(RecordEnd(code));
    EXPECT_NE(end[8], "-1") << RecordEnd(code).substr(0, 80); // the finish order names a winner
    (void)aliceToken;
#ifdef CORV_CORVTOOL_PATH
    // the game's own record plays again to the same end
    progrun::Child replay(
        {CORV_CORVTOOL_PATH, "replay", P("state/rooms/" + code + "/autosave.rec"), "--check"}, {},
        P("replay.err"));
    EXPECT_EQ(replay.Wait(120000), 0) << progrun::Slurp(P("replay.err"));
#endif
}

TEST_F(ServerTest, HostileMessagesAreRefusedAndTheGameGoesOn) {
    // The rate leaves room for the eight messages per connection sent further down, while the
    // flood of 200 goes well over it.
    StartServer({"--rate", "40"});
    // These two play a normal game while the bad messages arrive, and their common end at the
    // bottom shows that it wasn't disturbed.
    Bot("alice", {"--host", "P,P,-,-", "--start-when", "2"});
    const auto [code, token] = JoinedOf("alice");
    Bot("bob", {"--join", code});

    // With hello false the case's own message is the first thing the server reads. The last field
    // tells whether the connection must be closed after the error or stay usable.
    struct Case {
        const char* what;
        std::function<void(NetClient&)> send;
        bool hello;
        ErrorCode code;
        bool dropped;
    };
    Token wrong{};
    ASSERT_TRUE(TokenFromHex(token, wrong));
    // One flipped bit in a genuine token keeps its form valid, so the refusal can come only from
    // the comparison.
    wrong[5] ^= 0x40;
    IntentMsg push;
    push.intent = corv::Intent::Of(corv::IntentKind::Push);
    const std::vector<Case> cases = {
        {"an intent before Hello", [&](NetClient& c) { c.SendRaw(Encode(push)); }, false, ErrorCode::Order,
         false},
        {"another protocol version",
         [&](NetClient& c) {
             c.SendRaw(Encode(HelloMsg{99, "x"}));
         },
         false, ErrorCode::Version, true},
        {"an unknown message type",
         [&](NetClient& c) {
             // The first byte is the message type, and SendRaw adds the length in front. Cases
             // that need a wrong length use WriteBytes instead.
             c.SendRaw({200, 1, 2});
         },
         true, ErrorCode::Malformed, false},
        {"a message only the server sends",
         [&](NetClient& c) {
             c.SendRaw(Encode(ErrorMsg{ErrorCode::Internal, "x"}));
         },
         true, ErrorCode::Order, false},
        {"a host message cut short",
         [&](NetClient& c) {
             c.SendRaw({2, 1, 2, 1});
         },
         true, ErrorCode::Malformed, false},
        {"a room code that does not exist",
         [&](NetClient& c) {
             // Picks the other code in the unlikely case that the room really is called AAAAAA.
             c.Join(JoinMsg{code == "AAAAAA" ? "CCCCCC" : "AAAAAA", -1, "x"});
         },
         true, ErrorCode::NoRoom, false},
        {"a seat token that does not match",
         [&](NetClient& c) {
             c.Rejoin(RejoinMsg{code, 0, wrong});
         },
         true, ErrorCode::BadToken, false},
        {"a taken seat",
         [&](NetClient& c) {
             c.Join(JoinMsg{code, 0, "x"});
         },
         true, ErrorCode::SeatTaken, false},
        {"a spectator's intent",
         [&](NetClient& c) {
             // This join succeeds, so its normal replies arrive ahead of the error for the intent.
             c.Join(JoinMsg{code, kSpectator, "x"});
             c.SendRaw(Encode(push));
         },
         true, ErrorCode::NotYourTurn, false},
        {"a length above the bound",
         [&](NetClient& c) {
             // The four length bytes are written by hand here. After a bad length the server can't
             // tell where the next message starts, so this case and the two below expect the
             // connection to be closed.
             c.WriteBytes({0x00, 0x10, 0x00, 0x00, 1, 2, 3});
         },
         true, ErrorCode::Malformed, true},
        {"a length of 0",
         [&](NetClient& c) {
             c.WriteBytes({0, 0, 0, 0});
         },
         true, ErrorCode::Malformed, true},
        {"garbage",
         [&](NetClient& c) {
             // The first four characters are read as a length. In either byte order "GET " is over
             // 500 million, far above the bound.
             c.WriteBytes({'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'});
         },
         true, ErrorCode::Malformed, true},
    };
    for (const Case& k : cases) {
        // Each case has its own connection, so errors counted against one don't carry over to the
        // next.
        auto c = Raw(k.hello);
        k.send(*c);
        ClientMessage m = Reply(*c);
        // Hello ends the loop as well: it is what Reply returns when no message came in time.
        while (m.type != MsgType::Error && m.type != MsgType::Hello)
            m = Reply(*c); // Joined, Room and State of the spectator come first
        ASSERT_EQ(m.type, MsgType::Error) << k.what;
        EXPECT_EQ(m.error.code, k.code) << k.what << ": " << m.error.text;
        EXPECT_FALSE(m.error.text.empty()) << k.what;
        // A connection that should stay open is watched for only 200 ms, since that wait always
        // runs its full length. One that should close gets up to three seconds.
        EXPECT_EQ(Closed(*c, k.dropped ? 3000 : 200), k.dropped) << k.what;
    }

    // A flood: more than the rate allows is refused, and the connection goes.
    {
        auto c = Raw();
        for (int i = 0; i < 200; ++i)
            c->SendRaw(EncodeLeave()); // harmless one by one
        bool limited = false;
        // Errors with other codes may come before the rate limit takes hold, so one hit anywhere
        // in the series is enough. The first reply that isn't an error ends the loop.
        for (ClientMessage m = Reply(*c); m.type == MsgType::Error; m = Reply(*c))
            limited = limited || m.error.code == ErrorCode::RateLimit;
        EXPECT_TRUE(limited);
        EXPECT_TRUE(Closed(*c));
    }

    // Ten thousand malformed messages on connections that each go after their eighth.
    int sent = 0, connections = 0;
    // Each round opens 25 connections with 8 messages each, 200 in all, so 50 rounds give 10000
    // messages on 1250 connections. The batch is released at the end of each round, which keeps
    // the number of open connections small.
    while (sent < 10000) {
        std::vector<std::unique_ptr<NetClient>> batch;
        for (int k = 0; k < 25; ++k) {
            batch.push_back(Raw());
            for (int i = 0; i < 8; ++i) {
                // every type a client sends, with fields that no reader takes (lengths and
                // values out of range, extra bytes, cuts)
                std::vector<uint8_t> junk = {static_cast<uint8_t>(1 + (sent + i) % 8)};
                // Lengths run from 2 to 23 bytes and move on by one with each connection, so every
                // type meets many lengths. Type 1 has 2 bytes on the first connection and 3 on the
                // second.
                junk.resize(static_cast<size_t>(2 + (sent / 8 + i) % 22), 0xFF);
                batch.back()->SendRaw(junk);
            }
            sent += 8;
        }
        for (auto& c : batch) {
            EXPECT_TRUE(Closed(*c, 5000));
            ++connections;
        }
    }
    EXPECT_GE(connections, 1250);

    for (const char* n : {"alice", "bob"})
        EXPECT_EQ(bots_[n]->Wait(kGameMs), 0) << n << "\n" << progrun::Slurp(P(std::string(n) + ".err"));
    ExpectSameEnd(code, {"alice", "bob"});
    EXPECT_TRUE(server_->Running());
}

TEST_F(ServerTest, AClientKilledMidTurnRejoinsAndPlaysOn) {
    StartServer({"--rejoin-wait", "1"});
    Bot("alice", {"--host", "P,P,-,-", "--start-when", "2", "--exit-at-turn", "3"});
    const auto [code, token] = JoinedOf("alice");
    Bot("bob", {"--join", code});
    // The planned exit reports status 3, which tells it apart from a game played to its end (0).
    EXPECT_EQ(bots_["alice"]->Wait(kGameMs), 3);
    ASSERT_TRUE(progrun::WaitForText(P("alice.log"), "exit ", 1000));
    // Longer than the seat waits: the computer plays the seat meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // The new name gives the second run its own log, so the intents counted below were all sent
    // after the return. Seat and token are those of the first run.
    Bot("alice2", {"--rejoin", code, "--seat", "0", "--token", token});
    for (const char* n : {"alice2", "bob"})
        EXPECT_EQ(bots_[n]->Wait(kGameMs), 0) << n << "\n" << progrun::Slurp(P(std::string(n) + ".err"));
    ExpectSameEnd(code, {"alice2", "bob"});
    // the person played again after the return
    int intents = 0;
    for (const std::string& l : Lines(P("alice2.log")))
        if (l.rfind("intent ", 0) == 0) ++intents;
    EXPECT_GT(intents, 0);
    EXPECT_TRUE(progrun::Slurp(P("server.log")).find("rejoined room " + code) != std::string::npos);
}

TEST_F(ServerTest, AServerKilledAndRestartedResumesTheGame) {
    StartServer();
    Bot("alice", {"--host", "P,P,-,-", "--start-when", "2"});
    const auto [code, token] = JoinedOf("alice");
    Bot("bob", {"--join", code});
    // the record is written between turns: turn 6's intents are on disk once turn 7 began
    ASSERT_TRUE(progrun::WaitForText(RecordPath(code), "\nintent 6 ", kGameMs))
        << progrun::Slurp(P("alice.log"));
    // SIGKILL can't be caught, so the server has no chance to save on the way out and only what
    // was already on disk survives.
    server_->Signal(SIGKILL);
    // A death by signal is reported the way a shell does it: 128 + 9 = 137.
    EXPECT_EQ(server_->Wait(5000), 128 + SIGKILL);
    const size_t before = Lines(RecordPath(code)).size();
    // The port is a new one, which the running bots have to learn from the rewritten port file.
    // The separate log makes sure that the "resumed" line found below comes from this second
    // server.
    StartServer({}, "server2.log");
    // The bots were never restarted: the same two processes have to get over the lost connection
    // and finish the game.
    for (const char* n : {"alice", "bob"})
        EXPECT_EQ(bots_[n]->Wait(kGameMs), 0) << n << "\n" << progrun::Slurp(P(std::string(n) + ".err"));
    EXPECT_NE(progrun::Slurp(P("server2.log")).find("room " + code + " resumed"), std::string::npos)
        << progrun::Slurp(P("server2.log"));
    ExpectSameEnd(code, {"alice", "bob"});
    EXPECT_GT(Lines(RecordPath(code)).size(), before); // the record went on from where it was
    const std::vector<std::string> end = Words(RecordEnd(code));
    // The third word of the end line is the number of turns. Play had passed turn 6 before the
    // kill, so a smaller number would mean that the game began again.
    EXPECT_GE(std::stoi(end[2]), 7); // the turns before the kill count
    (void)token;
}

TEST_F(ServerTest, RoomsAndConnectionsAreBounded) {
    StartServer({"--max-rooms", "1", "--max-connections", "3"});
    HostMsg h;
    // One open seat for the host and one for the computer; the other two keep their default
    // values.
    h.seats = {SeatSpec{SeatKind::Open, 2}, SeatSpec{SeatKind::Computer, 1}, SeatSpec{}, SeatSpec{}};
    h.hostSeat = 0;
    h.name = "first";
    auto first = Raw();
    first->Host(h);
    ClientMessage m = Reply(*first);
    ASSERT_EQ(m.type, MsgType::Joined);
    // The refused client stays connected and so still counts towards the three allowed
    // connections, as does the first one.
    auto second = Raw();
    second->Host(h);
    m = Reply(*second);
    ASSERT_EQ(m.type, MsgType::Error);
    EXPECT_EQ(m.error.code, ErrorCode::RoomFull);
    auto third = Raw();
    // Sent without Hello, since the server must refuse this one before any greeting. The error
    // code is the same as for too many rooms.
    auto fourth = Raw(false); // one connection more than allowed: told so, and closed
    m = Reply(*fourth);
    ASSERT_EQ(m.type, MsgType::Error);
    EXPECT_EQ(m.error.code, ErrorCode::RoomFull);
    EXPECT_TRUE(Closed(*fourth));
    // The limit turns away only the newcomer; a client that was already connected keeps its place.
    EXPECT_FALSE(Closed(*third, 300));
}

} // namespace
