// corvellan [--windowed|--fullscreen|--nearest|--linear]
//
// The game program. This is the one place that chooses the real classes: the main program that
// the main thread runs is chosen here.
//
// Test hooks (environment): CORV_INPUT_SCRIPT=FILE plays scripted input (App/InputScript.h);
// CORV_LOG=1 leaves the log on (LOGFILE.TXT in the current directory).
#include "App/App.h"
#include "App/InputScript.h"
#include "App/LogoProgram.h"
#include "App/GlobalControlBase.h"
#include "Drawn/DrawnPresentation.h"
#include "Flow/FirstGameAids.h"
#include "Flow/MainProgram.h"
#include "Flow/PlayerFiles.h"
#include "Platform/Media/PlatWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The player's settings first: the start options below still decide over them.
    flow::LoadSettingsAtStart(flow::kSettingsFile);
    plat::ApplyMediaOptions(argc, argv);

    APP_START start;
    // The board is drawn by the game's presentation; main is the one place that chooses it.
    SetPresentationFactory([] {
        return corv::MakeDrawnPresentation(global_control != nullptr ? global_control->gsnd : nullptr,
                                           "data\\obj");
    });
    start.mainProgram = MainProgram;
    const char* log = std::getenv("CORV_LOG");
    start.keepLog = log != nullptr && std::strcmp(log, "1") == 0;

    std::vector<SCRIPT_STEP> script;
    if (const char* path = std::getenv("CORV_INPUT_SCRIPT"); path != nullptr && *path != '\0') {
        std::string error;
        if (!LoadInputScript(path, &script, &error)) {
            std::fprintf(stderr, "corvellan: input script %s: %s\n", path, error.c_str());
            return 2;
        }
        start.inputScript = &script;
    }
    return WinMain(start);
}
