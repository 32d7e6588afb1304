/*
 * Dispatches a command line to one of the registered commands and supplies the output, error and
 * argument helpers they share. Static Registrar objects fill the registry during start-up; Main
 * then sets up the library and its log, matches the leading arguments against the command names
 * and runs the best match with what is left. Messages logged meanwhile pass through CollectLog
 * into one shared list, which Main empties just before the command runs and Fail prints and
 * empties.
 */
#include "Command.h"

#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace corvtool {

namespace {

// A local static is built on first call, so Registrar objects in other source files can add
// commands whatever order the files are initialised in.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

void CollectLog(const char* text) {
    LoggedReasons().emplace_back(text);
}

// Splits at single spaces: "bcf list" gives two words, an empty name gives none. For the last word
// end is npos, and substr cuts the oversized length to what remains.
std::vector<std::string> Words(const std::string& name) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < name.size()) {
        const size_t end = name.find(' ', pos);
        words.push_back(name.substr(pos, end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return words;
}

void PrintHelp(std::ostream& out) {
    out << "corvtool: tools over the game's data files.\n\n"
           "usage: corvtool COMMAND [ARGS...]\n"
           "       corvtool --help | COMMAND --help\n\n"
           "Output is JSON on stdout; errors go to stderr naming the file and what is wrong.\n"
           "Exit codes: 0 success, 1 a file that cannot be read or written, 2 wrong usage.\n\n"
           "commands:\n";
    // Sorted through pointers because the registry is const and its order follows static
    // initialisation, which is not fixed across source files.
    std::vector<const Command*> sorted;
    for (const Command& c : Commands())
        sorted.push_back(&c);
    std::sort(sorted.begin(), sorted.end(),
              [](const Command* a, const Command* b) { return a->name < b->name; });
    for (const Command* c : sorted) {
        out << "  " << c->name << (c->usage.empty() ? "" : " ") << c->usage << "\n";
        std::string help = c->help;
        size_t pos = 0;
        // With <= rather than <, an empty help text still gets one (blank) line.
        while (pos <= help.size()) {
            const size_t end = help.find('\n', pos);
            out << "      " << help.substr(pos, end - pos) << "\n";
            if (end == std::string::npos) break;
            pos = end + 1;
        }
    }
}

} // namespace

Registrar::Registrar(Command command) {
    Registry().push_back(std::move(command));
}

const std::vector<Command>& Commands() {
    return Registry();
}

std::vector<std::string>& LoggedReasons() {
    static std::vector<std::string> reasons;
    return reasons;
}

int Fail(const std::string& file, const std::string& what) {
    std::cerr << "corvtool: " << file << ": " << what << "\n";
    for (const std::string& r : LoggedReasons())
        std::cerr << "  " << r << "\n";
    LoggedReasons().clear();
    return 1;
}

int Usage(const std::string& name, const std::string& what) {
    std::cerr << "corvtool: " << name << ": " << what << "\n";
    for (const Command& c : Commands())
        if (c.name == name) std::cerr << "usage: corvtool " << c.name << " " << c.usage << "\n";
    return 2;
}

int Emit(const Json& json) {
    std::cout << json.Str() << "\n";
    // Flushing first makes a failed write show in the stream state, so it turns into exit code 1.
    std::cout.flush();
    return std::cout ? 0 : 1;
}

bool ParseInt(const std::string& text, long long* out) {
    if (text.empty()) return false;
    // strtoll reports overflow only through errno and never resets it, so an older error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // A stop before the end means trailing text such as "12x", or no digits; *out is then left
    // untouched.
    if (errno != 0 || end == nullptr || *end != '\0') return false;
    *out = v;
    return true;
}

int Main(int argc, char** argv) {
    InitBLMEM(nullptr, 0);
    InitBL();
    // The library's messages become the reasons printed with a failure.
    SetOutputs(BLERR_OUT_CALLBACK);
    SetMessageCallback(CollectLog);
    LOG* log = LogCreate(0, LOGOUT_CALLBACK, nullptr);
    if (log != nullptr) {
        LogEnableLevels(log, 0xFFFFFFFFu);
        LogEnableCategories(log, 0xFFFFFFFFu);
        LogSetCallback(log, CollectLog);
        LogSetDefault(log);
    }

    std::vector<std::string> args(argv + 1, argv + argc);
    int rc = 2;
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(args.empty() ? std::cerr : std::cout);
        rc = args.empty() ? 2 : 0;
    } else {
        const Command* best = nullptr;
        size_t bestWords = 0;
        for (const Command& c : Commands()) {
            const std::vector<std::string> w = Words(c.name);
            // The first test also keeps std::equal from reading past the end of args. The second
            // lets only a longer name replace the match: if "bcf" and "bcf list" both exist, "bcf
            // list F" runs the latter with just F.
            if (w.size() > args.size() || w.size() <= bestWords) continue;
            if (std::equal(w.begin(), w.end(), args.begin())) {
                best = &c;
                bestWords = w.size();
            }
        }
        if (best == nullptr) {
            std::cerr << "corvtool: unknown command '" << args[0] << (args.size() > 1 ? " " + args[1] : "")
                      << "' (corvtool --help lists the commands)\n";
        } else {
            const Args rest(args.begin() + static_cast<long>(bestWords), args.end());
            if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
                std::cout << "usage: corvtool " << best->name << " " << best->usage << "\n"
                          << best->help << "\n";
                rc = 0;
            } else {
                // Drops messages from the set-up above, so that Fail prints only those of this
                // command.
                LoggedReasons().clear();
                rc = best->run(rest);
            }
        }
    }
    LogClearDefault();
    LogDestroy(log);
    FreeBL();
    return rc;
}

} // namespace corvtool
