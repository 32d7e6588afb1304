// The game screen inside a whole program start (window, display, sound, input devices, fonts,
// texts; the board on the drawn presentation), driven pass by pass from a test or a benchmark on
// the main thread: input events reach the screen's input callback as the dispatcher delivers them.
#pragma once

#include "App/App.h"
#include "App/GlobalControlBase.h"
#include "Base/BlMem.h"
#include "Base/Timer.h"
#include "Drawn/DrawnPresentation.h"
#include "Flow/MainMap.h"
#include "Flow/MainProgram.h"
#include "Game/GameData.h"
#include "Game/GameMap.h"
#include "Input/DxInput.h"
#include "Input/InputEvent.h"
#include "Sound/QuiSnd.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace screenharness {

using Body = std::function<void(MAINMAP&, GAME_DATA&, GLOBAL_CONTROL_BASE&)>;

inline Body& CurrentBody() {
    static Body body;
    return body;
}
inline bool& BodyRan() {
    static bool ran = false;
    return ran;
}

// The game's own main program with the body in place of the screen's loop; the body gets the
// screen's input frame as the loop would add it.
inline int16_t MainProgramWithBody(GLOBAL_CONTROL_BASE* control) {
    return RunGameScreen(control, [control](MAINMAP& screen, GAME_DATA& data) {
        main_map = &screen;
        control->PRGFRAME_AddNewFrame(&screen, PRGFRAME_GAME_SCREEN, MAINMAP::InputCallback, &screen);
        control->PrgframeDrainEvents();
        BodyRan() = true;
        CurrentBody()(screen, data, *control);
        control->PrgframeDrainEvents();
        control->PrgframeRemove(PRGFRAME_GAME_SCREEN);
        main_map = nullptr;
    });
}

// Starts the program with body as the main thread's work, the board on the drawn presentation as
// main chooses it: 0 when the body ran and the program ended in order.
inline int Run(Body body, bool keepLog = true) {
    CurrentBody() = std::move(body);
    BodyRan() = false;
    SetPresentationFactory([] {
        return corv::MakeDrawnPresentation(global_control != nullptr ? global_control->gsnd : nullptr,
                                           "data\\obj");
    });
    APP_START start;
    start.mainProgram = MainProgramWithBody;
    start.keepLog = keepLog;
    const int rc = WinMain(start);
    SetPresentationFactory(nullptr);
    CurrentBody() = nullptr;
    return BodyRan() ? rc : -1;
}

// One pass of the screen's loop as it runs it: clock, dispatched input, sound, update, draw.
inline void Pass(MAINMAP& screen, GLOBAL_CONTROL_BASE& control) {
    GameClock().Update();
    // a click and a double click count for the pass that takes them, as in the loop
    screen.Data()->left_double = 0;
    screen.Data()->left_click = 0;
    control.PrgframeDispatchEvents();
    if (control.gsnd != nullptr) control.gsnd->Update();
    screen.Update();
    screen.Draw();
}

// Passes until done() holds or ms of real time have gone by; whether it held.
inline bool PassUntil(MAINMAP& screen, GLOBAL_CONTROL_BASE& control, const std::function<bool()>& done,
                      int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Pass(screen, control);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// An event as the input layer delivers it to the screen's callback.
inline void Send(uint32_t type, uint32_t message, uint32_t key = 0) {
    IOEVE e{};
    e.type = type;
    e.message = message;
    e.key = key;
    if (dx_input != nullptr) {
        e.x = static_cast<int16_t>(dx_input->MouseX());
        e.y = static_cast<int16_t>(dx_input->MouseY());
    }
    ApplyButtonMessage(&e, message);
    MAINMAP::InputCallback(&e);
}
// The same event queued as the input devices queue theirs: the next pass dispatches it.
inline void Post(uint32_t type, uint32_t message, uint32_t key = 0) {
    IOEVE* e = NewEvent();
    if (e == nullptr || global_control == nullptr) {
        if (e != nullptr) FreeMem(e);
        return;
    }
    e->type = type;
    e->message = message;
    e->key = key;
    if (dx_input != nullptr) {
        e->x = static_cast<int16_t>(dx_input->MouseX());
        e->y = static_cast<int16_t>(dx_input->MouseY());
    }
    ApplyButtonMessage(e, message);
    if (QueuePush(global_control->readeve, e, IOEVE_PUSH_SIZE) != 0) FreeMem(e);
}
inline void KeyDown(uint32_t key) {
    Send(IOEVE_KEYDOWN, IOMSG_KEYDOWN, key);
}
inline void KeyUp(uint32_t key) {
    Send(IOEVE_KEYUP, IOMSG_KEYUP, key);
}
inline void MoveTo(int x, int y) {
    if (dx_input != nullptr) dx_input->SetMousePosition(x, y);
}
inline void Click(int x, int y, bool right = false) {
    MoveTo(x, y);
    Send(IOEVE_MOUSE | IOEVE_POSITION, right ? IOMSG_RBUTTONDOWN : IOMSG_LBUTTONDOWN);
    Send(IOEVE_MOUSE | IOEVE_POSITION, right ? IOMSG_RBUTTONUP : IOMSG_LBUTTONUP);
}

// Key down and up at once.
inline void PressKey(uint32_t key) {
    KeyDown(key);
    KeyUp(key);
}
// Real time goes by and the game clock takes it.
inline void SleepOnGameClock(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    GameClock().Update();
}
inline void ClickAndPass(MAINMAP& screen, GLOBAL_CONTROL_BASE& control, int x, int y) {
    Click(x, y);
    Pass(screen, control);
    Pass(screen, control);
}
inline bool WaitState(MAINMAP& screen, GLOBAL_CONTROL_BASE& control, SCREEN_STATE state) {
    return PassUntil(
        screen, control, [&] { return screen.State() == state; }, 10000);
}

// The player configuration of slots 1 and 4 (figures Ilsene and Tavrel), both people named Anna
// and Ben, the time limit on or off.
inline std::string TwoPeople(bool timeLimit) {
    return std::string("#id_player_1 = \"0\"\n#id_player_2 = \"1\"\n#id_player_3 = \"2\"\n"
                       "#id_player_4 = \"3\"\n#player_1_active = \"true\"\n"
                       "#player_2_active = \"false\"\n#player_3_active = \"false\"\n"
                       "#player_4_active = \"true\"\n#ai_player_1 = \"0\"\n#ai_player_4 = \"0\"\n"
                       "#name_player_1 = \"Anna\"\n#name_player_4 = \"Ben\"\n#tlimit = \"") +
           (timeLimit ? "true" : "false") + "\"\n";
}

} // namespace screenharness
