// corvellan [--windowed|--fullscreen] [--nearest|--linear] [--grab-pointer|--free-pointer]
//           [--data DIR] [--user-dir DIR] [--help] [--version]
//
// The game program. This is the one place that chooses the real classes: the main program that
// the main thread runs is chosen here. Before the start-up it finds the data set and the player's
// directory (Base/GamePaths.h) and makes the data set the current directory.
//
// Test hooks (environment): CORV_INPUT_SCRIPT=FILE plays scripted input (App/InputScript.h);
// CORV_LOG=1 leaves the log on (LOGFILE.TXT in the player's directory).
#include "App/App.h"
#include "App/InputScript.h"
#include "App/LogoProgram.h"
#include "App/GlobalControlBase.h"
#include "Base/GamePaths.h"
#include "Drawn/DrawnPresentation.h"
#include "Flow/FirstGameAids.h"
#include "Flow/MainProgram.h"
#include "Flow/PlayerFiles.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Exit codes of the start before the game: wrong usage, and a start that cannot find its files.
constexpr int kExitUsage = 2;
constexpr int kExitNoFiles = 3;

constexpr const char* kHelp =
    "Usage: corvellan [OPTION]...\n"
    "A moving-maze board game for two to four players, people or computer opponents.\n"
    "\n"
    "  --windowed       start in a window (Alt+Enter switches at any time)\n"
    "  --fullscreen     start full screen, scaled (the default)\n"
    "  --nearest        scale the picture with sharp pixels\n"
    "  --linear         scale the picture smoothly (the default)\n"
    "  --grab-pointer   keep the mouse pointer inside the window and read its motion\n"
    "                   (also grab_pointer=ON under [input] in corvellan.ini)\n"
    "  --free-pointer   let the mouse pointer leave the window (the default)\n"
    "  --data DIR       the game's data set: the directory that holds data/ and corvellan.ini\n"
    "                   (default: PREFIX/share/corvellan, then beside the program, then the\n"
    "                   current directory)\n"
    "  --user-dir DIR   the player's directory: saved games, player settings, highscores,\n"
    "                   riddle progress (default: $XDG_DATA_HOME/corvellan, else\n"
    "                   ~/.local/share/corvellan)\n"
    "  --help           show this text and end\n"
    "  --version        show the version and end\n";

// A start that cannot go on: said on stderr, and in a box where boxes are shown.
int StartFailed(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    if (plat::GetMediaSettings().msgboxInteractive)
        plat::MessageBox(nullptr, text.c_str(), "CORVELLAN", plat::MSGBOX_OK);
    return kExitNoFiles;
}

} // namespace

int main(int argc, char** argv) {
    // the start options as given: they are applied again after the player's settings, which they
    // decide over
    std::vector<char*> given(argv, argv + argc);
    given.push_back(nullptr);
    argc = plat::ApplyMediaOptions(argc, argv);

    std::string dataGiven, userGiven;
    for (int i = 1; i < argc; ++i) {
        bool missing = false;
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("corvellan %s (build %d, %s)\n", APP_VERSION, APP_BUILD, APP_BUILD_DATE);
            return 0;
        }
        if (paths::OptionValue(argc, argv, &i, "--data", &dataGiven, &missing) ||
            paths::OptionValue(argc, argv, &i, "--user-dir", &userGiven, &missing)) {
            if (!missing) continue;
            std::fprintf(stderr, "corvellan: %s needs a directory (try --help)\n", argv[i]);
            return kExitUsage;
        }
        std::fprintf(stderr, "corvellan: unknown %s '%s' (try --help)\n",
                     argv[i][0] == '-' ? "option" : "argument", argv[i]);
        return kExitUsage;
    }

    // The script and its dumps are named from where the program was started.
    std::vector<SCRIPT_STEP> script;
    const bool scripted = !plat::EnvValue("CORV_INPUT_SCRIPT").empty();
    if (scripted) {
        const std::string path = plat::EnvValue("CORV_INPUT_SCRIPT");
        std::string error;
        if (!LoadInputScript(path.c_str(), &script, &error)) {
            std::fprintf(stderr, "corvellan: input script %s: %s\n", path.c_str(), error.c_str());
            return kExitUsage;
        }
        for (SCRIPT_STEP& step : script)
            if (step.op == SCRIPT_OP::Dump) step.text = plat::AbsolutePath(step.text.c_str());
    }

    const std::vector<std::string> tried = paths::DataDirCandidates(dataGiven);
    const std::string dataDir = paths::FindDataDir(tried, paths::kGameDataMarker);
    if (dataDir.empty()) return StartFailed(paths::DataNotFoundMessage("corvellan", tried));
    const std::string playerDir = paths::ChoosePlayerDir(userGiven);
    std::string error;
    if (!paths::PreparePlayerDir(playerDir, dataDir, &error))
        return StartFailed("corvellan: " + error +
                           ".\nName a directory you can write to with --user-dir DIR.\n");
    paths::SetPlayerDir(playerDir);
    if (!plat::ChangeDir(dataDir.c_str()))
        return StartFailed("corvellan: cannot enter the data set's directory '" + dataDir + "'.\n");
    // The player's settings, then the start options once more: those decide over them.
    flow::LoadSettingsAtStart(paths::PlayerFile(flow::kSettingsFile).c_str());
    plat::ApplyMediaOptions(static_cast<int>(given.size()) - 1, given.data());

    APP_START start;
    // The board is drawn by the game's presentation; main is the one place that chooses it.
    SetPresentationFactory([] {
        return corv::MakeDrawnPresentation(global_control != nullptr ? global_control->gsnd : nullptr,
                                           "data\\obj");
    });
    start.mainProgram = MainProgram;
    start.keepLog = plat::EnvValue("CORV_LOG") == "1";
    if (scripted) start.inputScript = &script;
    return WinMain(start);
}
