// corvellan-server: hosts network games (rooms) for the game and other clients over TCP. Headless:
// the games run on the game logic without the media layer; logs go to standard error.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/GamePaths.h"
#include "Netplay/Server.h"
#include "Platform/Base/PlatBase.h"

namespace {

// A volatile sig_atomic_t is a type that a signal handler may portably write while the main loop
// reads it.
volatile std::sig_atomic_t gStop = 0;

// Just sets the flag: logging or closing the server is not allowed inside a signal handler, so
// Serve does the stopping.
void OnSignal(int) {
    gStop = 1;
}

// The defaults named here are only text. The values in force come from ServerOptions and
// DefaultStateDir, so a change there needs one here.
const char* kUsage =
    "usage: corvellan-server [options]\n"
    "  --port N              TCP port to listen on (default 47340; 0: any free port)\n"
    "  --bind ADDRESS        address to listen on (default 0.0.0.0)\n"
    "  --state-dir DIR       where rooms, records and seat tokens are kept (default\n"
    "                        $STATE_DIRECTORY, else $XDG_STATE_HOME/corvellan-server, else\n"
    "                        ~/.local/state/corvellan-server)\n"
    "  --max-rooms N         rooms waiting or playing at once (default 256)\n"
    "  --max-connections N   connections at once (default 2048)\n"
    "  --rate N              messages per second a connection may send (default 40)\n"
    "  --rejoin-wait SECONDS how long a dropped person's seat waits before the computer\n"
    "                        takes over (default 60)\n"
    "  --clock-speed F       the game clock against real time (default 1; tests run faster)\n"
    "  --port-file FILE      write the port listened on to FILE once listening\n"
    "  --settings FILE       read options from FILE: lines \"name = value\" with the names above\n"
    "                        (without --); options on the command line win\n"
    "  --help                this text\n";

// An empty variable counts as unset. STATE_DIRECTORY, which systemd sets for a service, is used as
// it stands; the other bases get a subdirectory of their own.
std::string DefaultStateDir() {
    const std::string systemd = plat::EnvValue("STATE_DIRECTORY");
    if (!systemd.empty()) return systemd;
    const std::string xdg = plat::EnvValue("XDG_STATE_HOME");
    if (!xdg.empty()) return xdg + "/corvellan-server";
    const std::string home = plat::EnvValue("HOME");
    return (home.empty() ? std::string("/tmp") : home) + "/.local/state/corvellan-server";
}

// Accepts a decimal number only when it fills the text up to its end: "40" passes, "40x" and ""
// fail. A number too large for long comes back as the largest long and fails the upper limit. On
// failure *out is left unchanged.
bool Number(const std::string& text, long lo, long hi, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Sets one option; false (with a message) for an unknown name or a bad value.
bool SetOption(netplay::ServerOptions& o, std::string& portFile, const std::string& name,
               const std::string& value) {
    long n = 0;
    auto bad = [&]() {
        std::fprintf(stderr, "corvellan-server: bad value \"%s\" for %s\n", value.c_str(), name.c_str());
        return false;
    };
    if (name == "port") {
        if (!Number(value, 0, 65535, &n)) return bad();
        o.port = static_cast<uint16_t>(n);
    } else if (name == "bind") {
        o.bind = value;
    } else if (name == "state-dir") {
        o.stateDir = plat::AbsolutePath(value.c_str());
    } else if (name == "max-rooms") {
        if (!Number(value, 1, 100000, &n)) return bad();
        o.maxRooms = static_cast<size_t>(n);
    } else if (name == "max-connections") {
        if (!Number(value, 1, 100000, &n)) return bad();
        o.maxConnections = static_cast<size_t>(n);
    } else if (name == "rate") {
        if (!Number(value, 1, 10000, &n)) return bad();
        o.messagesPerSecond = static_cast<uint32_t>(n);
        // The burst allowance follows the rate at twice its value: a rate of 40 gives 80.
        o.messageBurst = static_cast<uint32_t>(n * 2);
    } else if (name == "rejoin-wait") {
        if (!Number(value, 0, 86400, &n)) return bad();
        // The upper limit of one day becomes 86400000 ms, which fits in 32 bits.
        o.room.rejoinWaitMs = static_cast<uint32_t>(n * 1000);
    } else if (name == "clock-speed") {
        char* end = nullptr;
        const double f = std::strtod(value.c_str(), &end);
        // Written as a negated range so that "nan" is refused too: every comparison with it is
        // false.
        if (value.empty() || *end != 0 || !(f > 0.0 && f <= 1000.0)) return bad();
        o.clockSpeed = static_cast<float>(f);
    } else if (name == "port-file") {
        portFile = value;
    } else {
        // The name "settings" ends up here as well when it stands in a settings file, so such
        // files cannot include one another.
        std::fprintf(stderr, "corvellan-server: unknown option %s\n%s", name.c_str(), kUsage);
        return false;
    }
    return true;
}

// Lines take effect in file order, so a repeated name keeps its last value. The first bad line
// ends the reading with false; options set before it stay set, which does no harm as main then
// exits.
bool ReadSettings(const std::string& path, netplay::ServerOptions& o, std::string& portFile) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "corvellan-server: cannot read the settings file %s\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        // Cuts at the first '#' wherever it stands, so "port = 5000 # test" becomes "port = 5000 "
        // and no value can contain a '#'.
        if (hash != std::string::npos) line.erase(hash);
        // Searched after the cut, so an '=' inside a comment does not count. The first one splits
        // the line; later ones belong to the value.
        const size_t eq = line.find('=');
        auto trim = [](std::string s) {
            // The carriage return is trimmed too, so files with CR LF line ends give clean values.
            const size_t a = s.find_first_not_of(" \t\r");
            const size_t b = s.find_last_not_of(" \t\r");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        // Blank and comment-only lines have no '=' either, so they must be skipped before the
        // check below.
        if (trim(line).empty()) continue;
        if (eq == std::string::npos) {
            std::fprintf(stderr, "corvellan-server: %s: no \"name = value\": %s\n", path.c_str(),
                         line.c_str());
            return false;
        }
        if (!SetOption(o, portFile, trim(line.substr(0, eq)), trim(line.substr(eq + 1)))) return false;
    }
    return true;
}

// Declared here for main and defined below it; both unnamed namespace blocks are the same
// namespace within one source file.
int Serve(netplay::Server& server, const netplay::ServerOptions& options, const std::string& portFile);

} // namespace

int main(int argc, char** argv) {
    netplay::ServerOptions options;
    std::string portFile;
    // The settings file first, so that the command line wins.
    for (int i = 1; i < argc; ++i) {
        std::string value;
        bool missing = false;
        // This pass picks out --settings and leaves other arguments to the next loop. Several
        // files are applied in order, the later one winning. Bad usage exits with 2, a failure to
        // start with 1.
        if (paths::OptionValue(argc, argv, &i, "--settings", &value, &missing)) {
            if (missing || !ReadSettings(value, options, portFile)) return 2;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix "--".
        if (arg.rfind("--", 0) != 0) {
            std::fprintf(stderr, "corvellan-server: unexpected argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        std::string name = arg.substr(2);
        const size_t eq = name.find('=');
        // "--port=5000" is reduced to "port", so that the lookup below asks for "--port".
        if (eq != std::string::npos) name.erase(eq);
        std::string value;
        bool missing = false;
        if (!paths::OptionValue(argc, argv, &i, ("--" + name).c_str(), &value, &missing) || missing) {
            std::fprintf(stderr, "corvellan-server: %s needs a value\n", arg.c_str());
            return 2;
        }
        // Already applied in the first pass. Reading the file again here would override options
        // that stand earlier on the command line.
        if (name == "settings") continue;
        if (!SetOption(options, portFile, name, value)) return 2;
    }
    // Filled in last, so the environment counts only when neither the settings file nor the
    // command line named a directory.
    if (options.stateDir.empty()) options.stateDir = DefaultStateDir();

    // Writing to a connection the other side has closed then returns an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    // The base library's memory and file table: the games load and save through them.
    if (InitBLMEM(nullptr, 0x10000) != 0 || InitBL() != 0) {
        netplay::ServerLog("cannot start: the base library does not start");
        return 1;
    }
    int rc = 0;
    {
        // The inner block destroys the server before the base library is freed, since its games
        // still use that library's memory and files.
        netplay::Server server(options);
        rc = Serve(server, options, portFile);
    }
    FreeBL();
    FreeBLMEM(nullptr);
    return rc;
}

namespace {

// Runs the server until a signal sets gStop. The result is the exit code: 0 after a requested
// stop, 1 when the start or the port file fails.
int Serve(netplay::Server& server, const netplay::ServerOptions& options, const std::string& portFile) {
    std::string why;
    if (!server.Start(&why)) {
        netplay::ServerLog("cannot start: %s", why.c_str());
        return 1;
    }
    netplay::ServerLog("listening on %s port %u, state in %s, %zu rooms resumed", options.bind.c_str(),
                       static_cast<unsigned>(server.Port()), options.stateDir.c_str(), server.ResumedRooms());
    if (!portFile.empty()) {
        // Written under a temporary name and then renamed, so a program waiting for the port file
        // never sees it half written. It holds the port really in use, which matters with --port
        // 0.
        const std::string tmp = portFile + ".tmp";
        FILE* f = std::fopen(tmp.c_str(), "w");
        // Closing is checked as well, because buffered output may fail only when it is flushed.
        if (!f || std::fprintf(f, "%u\n", static_cast<unsigned>(server.Port())) < 0 || std::fclose(f) != 0 ||
            std::rename(tmp.c_str(), portFile.c_str()) != 0) {
            netplay::ServerLog("cannot write the port file %s", portFile.c_str());
            return 1;
        }
    }
    // The flag is tested between rounds, so a stop waits for the current RunOnce to return.
    while (!gStop)
        server.RunOnce(50);
    // Read after the last round, so the totals are final. The casts below make the counters match
    // %llu whatever their own width.
    const netplay::ServerStats& s = server.Stats();
    netplay::ServerLog(
        "stopping: %llu connections taken, %llu dropped, %llu messages refused, %llu turns, %llu games ended",
        static_cast<unsigned long long>(s.accepted), static_cast<unsigned long long>(s.dropped),
        static_cast<unsigned long long>(s.malformed), static_cast<unsigned long long>(s.turns),
        static_cast<unsigned long long>(s.gamesOver));
    return 0;
}

} // namespace
