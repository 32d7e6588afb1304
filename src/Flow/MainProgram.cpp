/*
 * Builds the game's data and screen, runs a caller's function on them and takes everything down in
 * reverse. MainProgram passes the screen's own loop as that function. The global gameData points
 * at data owned by RunGameScreen, so it is valid only during that call.
 */
#include "Flow/MainProgram.h"

#include "App/App.h"
#include "App/GlobalControlBase.h"
#include "App/LogoProgram.h"
#include "Base/LogSys.h"
#include "Flow/MainMap.h"
#include "Game/GameData.h"
#include "Sound/CdAudio.h"

#include <memory>

namespace {
PresentationFactory g_factory;
} // namespace

void SetPresentationFactory(PresentationFactory factory) {
    // Set this before the screen is built; with no factory a default Presentation is used.
    g_factory = std::move(factory);
}

int16_t MainProgram(GLOBAL_CONTROL_BASE* control) {
    return RunGameScreen(control, [](MAINMAP& screen, GAME_DATA&) { screen.Run(); });
}

int16_t RunGameScreen(GLOBAL_CONTROL_BASE* control, const std::function<void(MAINMAP&, GAME_DATA&)>& run) {
    auto data = std::make_unique<GAME_DATA>();
    gameData = data.get();
    // sounds, texts, the save directory, the logo and the version line
    if (LogoProgramBegin(control) != 0) {
        // The logo program is ended even when its beginning failed.
        LogoProgramEnd(control);
        gameData = nullptr;
        return -1;
    }
    LogInfo("MainPrg: initializing MAINMAP...");
    corv::Presentation presentation = g_factory ? g_factory() : corv::Presentation{};
    auto screen = std::make_unique<MAINMAP>(control, data.get(), std::move(presentation));
    data->main_screen = screen.get();
    int16_t result = 0;
    if (!screen->IsOk()) {
        LogError("MainProgram: MAINMAP IsOK failed.");
        result = -1;
    } else if (!screen->InitLevel("dummy")) {
        LogError("MainProgram: MAINMAP InitLevel failed.");
        result = -1;
    } else {
        run(*screen, *data);
    }
    LogInfo("MainPrg: removing MAINMAP...");
    // The screen goes first because it was given a pointer to data, which must outlive it.
    screen.reset();
    data->main_screen = nullptr;
    CdStopMusic(); // the music would play on after the game

    LogoProgramEnd(control);
    gameData = nullptr;
    return result;
}
