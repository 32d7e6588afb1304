// corvbot: a test client of the game server.
//
//   corvbot play (--port N | --port-file FILE) [--server ADDRESS] ROLE [--name NAME] [--log FILE]
//                [--exit-at-turn N] [--no-reconnect]
//     ROLE: --host SEATS [--start-when N] [--no-time-limit]   SEATS: four of P (a person's seat,
//                the first is the bot's), C0..C4 (a computer of that level), - (closed), e.g. P,P,C2,-
//           --join CODE [--seat N] | --watch CODE | --rejoin CODE --seat N --token HEX
//     Plays its seat to the end of the game. The log (standard output by default) has a line per
//     event: "joined CODE SEAT TOKEN", "start N", "view TURN SEAT GOAL GOALSLEFT" when the seat's
//     view of its goal changes, "intent TURN TEXT", "error CODE TEXT", "rejoin CODE SEAT", "lost",
//     "exit TURN", and at the end the line "end turns ... points ... finish ... board ..." that the
//     server's record ends with as well.
//
//   corvbot load (--port N | --port-file FILE) [--games 200] [--computers 0] [--server-pid PID]
//                [--state-dir DIR] [--seconds 1200]
//     Plays that many games at once (two bot people each, plus computer seats) and reports the
//     games ended, the server's processor time per game turn and its memory per game (from
//     /proc/PID when the server's pid is given), and whether every game's end as the bots saw it is
//     the end in the server's record (with the server's state directory).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Base/GamePaths.h"
#include "Board/Basemap.h"
#include "Bot.h"

namespace {

// Returns 2 so that callers can pass it on as the exit status, apart from the 1 of a run that
// failed.
int Usage() {
    std::fputs(
        "usage: corvbot play (--port N | --port-file FILE) (--host SEATS | --join CODE | --watch CODE |\n"
        "                    --rejoin CODE --seat N --token HEX) [options]\n"
        "       corvbot load (--port N | --port-file FILE) [--games N] [--computers N]\n"
        "                    [--server-pid PID] [--state-dir DIR] [--seconds N]\n",
        stderr);
    return 2;
}

// "P,P,C2,-" gives two open seats, a computer of level 2 and a closed seat, with hostSeat 0. The
// number of parts must match the seats exactly. On false, h may already be partly filled, so the
// caller must not use it.
bool ParseSeats(const std::string& text, netplay::HostMsg& h) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        parts.push_back(part);
    if (parts.size() != netplay::kSeats) return false;
    // -1 stands for "none found yet", so that only the first P sets the host's seat.
    h.hostSeat = -1;
    for (int s = 0; s < netplay::kSeats; ++s) {
        const std::string& p = parts[static_cast<size_t>(s)];
        netplay::SeatSpec& spec = h.seats[static_cast<size_t>(s)];
        if (p == "P") {
            spec.kind = netplay::SeatKind::Open;
            if (h.hostSeat < 0) h.hostSeat = static_cast<int8_t>(s);
        } else if (p == "-") {
            spec.kind = netplay::SeatKind::Closed;
        } else if (p.size() == 2 && p[0] == 'C' && p[1] >= '0' && p[1] <= '4') {
            spec.kind = netplay::SeatKind::Computer;
            spec.level = static_cast<uint8_t>(p[1] - '0');
        } else {
            return false;
        }
    }
    return true;
}

// The processor time adds up over the life of the process, so only the difference of two readings
// says something about a run. The memory is the level at the moment of reading.
struct ProcFigures {
    double cpuSeconds = 0;
    long rssKb = 0;
};

// False means that the stat file could not be read or parsed, and f is then unchanged. A status
// file without a VmRSS line leaves rssKb as it was and still returns true.
bool ReadProc(int pid, ProcFigures& f) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The process name stands in parentheses and may itself hold spaces or parentheses, so fields
    // can be counted reliably only after the last one.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    // Skips the parenthesis and the space after it, so the first field read is number 3 of the
    // line.
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 14 and 15 are user and system time in clock ticks: 250 and 50 ticks at 100 ticks per
    // second make 3.0 seconds.
    for (int k = 3; k <= 15 && rest >> field; ++k) {
        if (k == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (k == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    f.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // strtol skips the blanks before the number and stops at the unit after it.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) f.rssKb = std::strtol(line.c_str() + 6, nullptr, 10);
    return true;
}

// A missing or empty record gives an empty string. That never equals an end line, so Load counts
// such a game as differing.
std::string LastRecordLine(const std::string& stateDir, const std::string& code) {
    std::ifstream in(stateDir + "/rooms/" + code + "/record.txt");
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

// Exit status 0 means the bot finished, 1 that it failed and 2 that the options or the log file
// were no good; a bot told to leave at a turn ends the process itself with 3.
int Play(int argc, char** argv) {
    corvbot::BotOptions o;
    bool haveRole = false;
    std::string logPath;
    for (int i = 2; i < argc; ++i) {
        std::string v;
        bool missing = false;
        // The index goes in by pointer, so that an option's value can be consumed along with its
        // name. A missing value is checked once, after the whole chain.
        auto opt = [&](const char* name) { return paths::OptionValue(argc, argv, &i, name, &v, &missing); };
        if (opt("--port")) {
            o.port = static_cast<uint16_t>(std::atoi(v.c_str()));
        } else if (opt("--port-file")) {
            o.portFile = v;
        } else if (opt("--server")) {
            o.server = v;
        } else if (opt("--name")) {
            o.name = v;
        } else if (opt("--log")) {
            logPath = v;
        } else if (opt("--host")) {
            o.role = corvbot::Role::Host;
            // Writes only the seats and the host's seat, so a --no-time-limit given earlier keeps
            // its effect.
            haveRole = ParseSeats(v, o.host);
            if (!haveRole) return Usage();
        } else if (opt("--start-when")) {
            o.startWhenPersons = std::atoi(v.c_str());
        } else if (opt("--join")) {
            o.role = corvbot::Role::Join;
            o.code = v;
            haveRole = true;
        } else if (opt("--watch")) {
            o.role = corvbot::Role::Watch;
            o.code = v;
            haveRole = true;
        } else if (opt("--rejoin")) {
            o.role = corvbot::Role::Rejoin;
            o.code = v;
            haveRole = true;
        } else if (opt("--seat")) {
            o.seat = std::atoi(v.c_str());
        } else if (opt("--token")) {
            o.tokenHex = v;
        } else if (opt("--exit-at-turn")) {
            o.exitAtTurn = std::atoi(v.c_str());
        } else if (std::strcmp(argv[i], "--no-reconnect") == 0) {
            o.reconnect = false;
        } else if (std::strcmp(argv[i], "--no-time-limit") == 0) {
            o.host.timeLimit = 0;
        } else {
            std::fprintf(stderr, "corvbot: unknown option %s\n", argv[i]);
            return Usage();
        }
        if (missing) return Usage();
    }
    // Either source of the port will do; when both are given, the bot uses the file.
    if (!haveRole || (o.port == 0 && o.portFile.empty())) return Usage();
    FILE* log = stdout;
    // Opened only after all options have been accepted, because "w" empties an existing file.
    if (!logPath.empty()) {
        log = std::fopen(logPath.c_str(), "w");
        if (!log) {
            std::fprintf(stderr, "corvbot: cannot write %s\n", logPath.c_str());
            return 2;
        }
    }
    o.log = log;
    corvbot::Bot bot(o);
    // All work happens in Step, which waits up to 20 ms for messages, so the empty body does not
    // spin.
    while (bot.Step(20)) {
    }
    // The bot still holds this pointer, so it must not be stepped again after the close.
    if (log != stdout) std::fclose(log);
    return bot.Failed() ? 1 : 0;
}

// Runs all bots in one thread by stepping them in turn. Returns 0 only if every game ended and no
// end line differed, so a script can rely on the status alone.
int Load(int argc, char** argv) {
    uint16_t port = 0;
    std::string portFile, stateDir;
    int games = 200, computers = 0, serverPid = 0, seconds = 1200;
    for (int i = 2; i < argc; ++i) {
        std::string v;
        bool missing = false;
        auto opt = [&](const char* name) { return paths::OptionValue(argc, argv, &i, name, &v, &missing); };
        if (opt("--port"))
            port = static_cast<uint16_t>(std::atoi(v.c_str()));
        else if (opt("--port-file"))
            portFile = v;
        else if (opt("--games"))
            games = std::atoi(v.c_str());
        else if (opt("--computers"))
            computers = std::atoi(v.c_str());
        else if (opt("--server-pid"))
            serverPid = std::atoi(v.c_str());
        else if (opt("--state-dir"))
            stateDir = v;
        else if (opt("--seconds"))
            seconds = std::atoi(v.c_str());
        else
            return Usage();
        if (missing) return Usage();
    }
    // Two seats always go to people, which leaves room for at most two computers.
    if ((port == 0 && portFile.empty()) || games < 1 || computers < 0 || computers > 2) return Usage();
    ProcFigures before, after, peak;
    if (serverPid > 0) ReadProc(serverPid, before);
    // Starting from the first reading keeps the reported growth from falling below zero.
    peak = before;
    const uint64_t t0 = corvbot::NowMs();
    // Index g is the same game in both lists. A joiner stays null until its host's room code is
    // known.
    std::vector<std::unique_ptr<corvbot::Bot>> hosts, joiners;
    for (int g = 0; g < games; ++g) {
        corvbot::BotOptions o;
        o.role = corvbot::Role::Host;
        o.port = port;
        o.portFile = portFile;
        o.name = "Host " + std::to_string(g);
        o.startWhenPersons = 2;
        o.host.hostSeat = 0;
        // With one computer, seats 0 and 1 are open, seat 2 is the computer's and seat 3 is
        // closed.
        for (int s = 0; s < netplay::kSeats; ++s) {
            netplay::SeatSpec& spec = o.host.seats[static_cast<size_t>(s)];
            spec.kind = s < 2 ? netplay::SeatKind::Open
                              : (s < 2 + computers ? netplay::SeatKind::Computer : netplay::SeatKind::Closed);
            spec.level = 1;
        }
        // The constructor already connects, so the hosts connect one after another before the
        // loop, and the time for this is part of wall_s.
        hosts.push_back(std::make_unique<corvbot::Bot>(o));
        joiners.push_back(nullptr);
    }
    uint64_t lastSample = t0;
    for (;;) {
        bool busy = false;
        for (int g = 0; g < games; ++g) {
            corvbot::Bot& h = *hosts[static_cast<size_t>(g)];
            if (!h.Done()) {
                // A wait of 0 keeps one quiet game from holding up all the others.
                h.Step(0);
                busy = true;
            }
            auto& j = joiners[static_cast<size_t>(g)];
            // The code is filled in when the host's Joined message is handled, so the guest is
            // created in that pass at the earliest. A host that fails before this never gets a
            // guest, and its game counts as unfinished.
            if (!j && !h.Code().empty()) {
                corvbot::BotOptions o;
                o.role = corvbot::Role::Join;
                o.port = port;
                o.portFile = portFile;
                o.name = "Guest " + std::to_string(g);
                o.code = h.Code();
                j = std::make_unique<corvbot::Bot>(o);
            }
            if (j && !j->Done()) {
                j->Step(0);
                busy = true;
            }
            if (!j && !h.Done()) busy = true;
        }
        const uint64_t now = corvbot::NowMs();
        // Memory is sampled about once a second, so a shorter peak between two samples can be
        // missed. A failed reading leaves the peak alone.
        if (serverPid > 0 && now - lastSample >= 1000) {
            ProcFigures f;
            if (ReadProc(serverPid, f) && f.rssKb > peak.rssKb) peak.rssKb = f.rssKb;
            lastSample = now;
        }
        // A bot that was stepped in this pass keeps busy true even if it has just finished, so the
        // loop ends one pass later. At the time limit it stops regardless, and open games count as
        // unfinished.
        if (!busy || now - t0 > static_cast<uint64_t>(seconds) * 1000) break;
        // With Step(0) nothing else in the loop is sure to wait, so this pause keeps it from
        // taking a whole core.
        usleep(1000);
    }
    const double wall = static_cast<double>(corvbot::NowMs() - t0) / 1000.0;
    // Read right after the loop, so that the comparison below does not add to the measured span.
    if (serverPid > 0) ReadProc(serverPid, after);
    int ended = 0, failed = 0, differ = 0, checked = 0;
    uint64_t turns = 0;
    for (int g = 0; g < games; ++g) {
        const corvbot::Bot& h = *hosts[static_cast<size_t>(g)];
        const auto& j = joiners[static_cast<size_t>(g)];
        // Done alone is not enough, since it is also set on failure; both sides must have seen the
        // game over state.
        const bool over = h.Done() && !h.Failed() && j && j->Done() && !j->Failed() &&
                          h.LastState().turnState == TURN_GAME_OVER &&
                          j->LastState().turnState == TURN_GAME_OVER;
        if (!over) {
            ++failed;
            continue;
        }
        ++ended;
        turns += h.LastState().turn;
        // This check and the record check count separately, so one game can add 2 to the number of
        // differing ends.
        if (h.EndLine() != j->EndLine()) ++differ;
        if (!stateDir.empty()) {
            ++checked;
            if (LastRecordLine(stateDir, h.Code()) != h.EndLine()) ++differ;
        }
    }
    std::printf("games %d ended %d unfinished %d wall_s %.1f turns %llu\n", games, ended, failed, wall,
                static_cast<unsigned long long>(turns));
    std::printf("records_checked %d ends_differing %d\n", checked, differ);
    // Without a finished turn there is nothing to divide by. For example, 12 s of processor time
    // over 24000 turns is 0.5 ms per turn, and over 60 s of wall time a share of 0.20.
    if (serverPid > 0 && turns > 0) {
        const double cpu = after.cpuSeconds - before.cpuSeconds;
        std::printf("server_cpu_s %.2f cpu_ms_per_turn %.3f cpu_share_of_one_core %.2f\n", cpu,
                    cpu * 1000.0 / static_cast<double>(turns), cpu / wall);
        // The growth is divided by all games started, not only those that ended: from 100000 to
        // 300000 kB with 200 games is 1000 kB each.
        std::printf("server_rss_kb before %ld peak %ld per_game_kb %.0f\n", before.rssKb, peak.rssKb,
                    static_cast<double>(peak.rssKb - before.rssKb) / games);
    }
    return failed == 0 && differ == 0 ? 0 : 1;
}

} // namespace

// The command is argument 1, which is why Play and Load begin reading options at index 2.
int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string cmd = argv[1];
    if (cmd == "play") return Play(argc, argv);
    if (cmd == "load") return Load(argc, argv);
    return Usage();
}
