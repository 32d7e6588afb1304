// starter [--data DIR] [name]: starts the configured program of the entry called name, or the
// default program without a name. Exit code 1 when it did its work, 2 when it could not (no
// configuration, a program that cannot be started, wrong usage).
//
// Its configuration is the data set's "data\Startercfg.ini"; the data set is found as the game
// finds it (Base/GamePaths.h) and made the current directory, so the programs it starts find it
// too.
#include "Starter.h"

#include "Base/GamePaths.h"
#include "Platform/Base/PlatBase.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kHelp =
    "Usage: starter [OPTION]... [NAME]\n"
    "Starts the program of the entry NAME of the game's data\\Startercfg.ini (without\n"
    "a name: its default program), and the programs that follow it by exit code.\n"
    "\n"
    "  --data DIR       the game's data set: the directory that holds data/\n"
    "                   (default: PREFIX/share/corvellan, then beside the program,\n"
    "                   then the current directory)\n"
    "  --help           show this text and end\n"
    "  --version        show the version and end\n";

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    std::string dataGiven;
    while (first < argc && std::strncmp(argv[first], "--", 2) == 0) {
        const char* a = argv[first];
        if (std::strcmp(a, "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(a, "--version") == 0) {
            std::puts("starter 1.0");
            return 0;
        }
        bool missing = false;
        if (paths::OptionValue(argc, argv, &first, "--data", &dataGiven, &missing)) {
            if (missing) {
                std::fputs("starter: --data needs a directory (try --help)\n", stderr);
                return 2;
            }
            ++first;
            continue;
        }
        std::fprintf(stderr, "starter: unknown option '%s' (try --help)\n", a);
        return 2;
    }
    const std::vector<std::string> tried = paths::DataDirCandidates(dataGiven);
    const std::string dataDir = paths::FindDataDir(tried, STARTER_CONFIG);
    // Without a data set the launcher still runs, to report the missing configuration its own way.
    if (dataDir.empty()) std::fputs(paths::DataNotFoundMessage("starter", tried).c_str(), stderr);
    // The diagnostic log (CORV_LOG=on) stays where the launcher was started.
    const std::string log = plat::AbsolutePath("LOGFILE.TXT");
    if (!dataDir.empty() && !plat::ChangeDir(dataDir.c_str())) {
        std::fprintf(stderr, "starter: cannot enter the data set's directory '%s'\n", dataDir.c_str());
        return 2;
    }
    // The arguments form one command line again, as the launcher always received it.
    std::string line;
    for (int i = first; i < argc; ++i) {
        if (i > first) line += ' ';
        line += argv[i];
    }
    return StarterRun(line.c_str(), log.c_str()) == 1 ? 1 : 2;
}
