// cinebox [--windowed|--fullscreen|--nearest|--linear] [--data DIR] N file1 ... fileN
//         [program [directory [arguments...]]]
//
// A file named relative to the current directory that is not there is looked for in the game's
// data set, found as the game finds it (Base/GamePaths.h): the game names its closing films
// "data\video\Extro.mpg".
#include "Cinebox.h"

#include "Base/GamePaths.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kHelp =
    "Usage: cinebox [OPTION]... N FILE1 ... FILEN [PROGRAM [DIRECTORY [ARGUMENTS...]]]\n"
    "Plays the N video files one after the other, then starts PROGRAM (in DIRECTORY) when given.\n"
    "Escape or a click goes on with the next file, P pauses.\n"
    "\n"
    "  --windowed       play in a window\n"
    "  --fullscreen     play full screen (the default)\n"
    "  --nearest        scale the picture with sharp pixels\n"
    "  --linear         scale the picture smoothly (the default)\n"
    "  --data DIR       the game's data set, where relative file names not found in the current\n"
    "                   directory are looked for (default: as the game finds it)\n"
    "  --help           show this text and end\n"
    "  --version        show the version and end\n";

} // namespace

int main(int argc, char** argv) {
    // Options come first; everything from N on is the player's own line, passed on whole (an
    // option among the program's arguments belongs to that program).
    int first = 1;
    std::vector<char*> options{argv[0]};
    std::string dataGiven;
    while (first < argc && argv[first][0] == '-' && argv[first][1] == '-') {
        const char* a = argv[first];
        if (std::strcmp(a, "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(a, "--version") == 0) {
            std::puts("cinebox 1.0");
            return 0;
        }
        bool missing = false;
        if (paths::OptionValue(argc, argv, &first, "--data", &dataGiven, &missing)) {
            if (missing) {
                std::fputs("cinebox: --data needs a directory (try --help)\n", stderr);
                return 2;
            }
            ++first;
            continue;
        }
        if (std::strcmp(a, "--windowed") != 0 && std::strcmp(a, "--fullscreen") != 0 &&
            std::strcmp(a, "--nearest") != 0 && std::strcmp(a, "--linear") != 0) {
            std::fprintf(stderr, "cinebox: unknown option '%s' (try --help)\n", a);
            return 2;
        }
        options.push_back(argv[first++]);
    }
    options.push_back(nullptr);
    plat::ApplyMediaOptions(static_cast<int>(options.size()) - 1, options.data());

    const std::vector<std::string> tried = paths::DataDirCandidates(dataGiven);
    const std::string dataDir = paths::FindDataDir(tried, "data");
    if (!dataGiven.empty() && dataDir.empty()) {
        std::fputs(paths::DataNotFoundMessage("cinebox", tried).c_str(), stderr);
        return 1;
    }
    std::string line;
    const int count = first < argc ? std::atoi(argv[first]) : 0;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        if (i > first && i <= first + count && !dataDir.empty() && !plat::IsRegularFile(arg.c_str())) {
            const std::string there = dataDir + "/" + arg;
            if (plat::IsRegularFile(there.c_str())) arg = there;
        }
        if (i > first) line += ' ';
        line += arg;
    }
    return CineboxMain(line);
}
