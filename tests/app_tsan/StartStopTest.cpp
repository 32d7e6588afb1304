// Start and stop cycles of the program in one process: the window thread, the main thread, the
// script player and the presenter meet at the start signal, the control flags, the event queue,
// the frame hand-over and the end report. Under ThreadSanitizer (make tsan) every cycle must be
// free of races; in the other builds the cycles must leave nothing behind.
#include "App/App.h"
#include "App/InputScript.h"
#include "App/LogoProgram.h"

#include "AppTestUtil.h"
#include "Gfx/GfxSys.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatWindow.h"

#include <gtest/gtest.h>

namespace {

int16_t QuitAtOnce(GLOBAL_CONTROL_BASE* control) {
    control->ReleaseFontCtrl();
    return 0;
}

std::vector<SCRIPT_STEP> Script(const std::string& text) {
    std::vector<SCRIPT_STEP> steps;
    std::string error;
    EXPECT_TRUE(ParseInputScript(text.data(), text.size(), &steps, &error)) << error;
    return steps;
}

} // namespace

TEST(StartStop, CyclesOfStartAndEndInOneProcess) {
    const std::vector<SCRIPT_STEP> closeWindow =
        Script("wait 250\nmove 300 200\nclick left\nkey Space\nquit\n");
    const std::vector<SCRIPT_STEP> escape = Script("wait 250\nkey Escape\n");
    struct Cycle {
        const char* name;
        MAIN_PROGRAM program;
        const std::vector<SCRIPT_STEP>* script;
        const char* failPoint;
        bool closing;
    } cycles[] = {
        {"window closed", LogoProgram, &closeWindow, nullptr, true},
        {"escape", LogoProgram, &escape, nullptr, true},
        {"main program ends", QuitAtOnce, nullptr, nullptr, true},
        {"start-up fails with the thread waiting", LogoProgram, nullptr, "app.vekt", false},
        {"window closed again", LogoProgram, &closeWindow, nullptr, true},
    };
    for (const Cycle& c : cycles) {
        SCOPED_TRACE(c.name);
        apptest::RunDir dir;
        const int threadsBefore = apptest::ThreadCount();
        if (c.failPoint != nullptr) plat::SetFailPoint(c.failPoint);
        APP_START start;
        start.mainProgram = c.program;
        start.inputScript = c.script;
        testing::internal::CaptureStderr();
        const int code = WinMain(start);
        testing::internal::GetCapturedStderr();
        plat::ClearFailPoints();
        EXPECT_EQ(code, 0);
        EXPECT_EQ(dir.ExecLog(), c.closing ? apptest::kClosingLine : "");
        EXPECT_EQ(global_control, nullptr);
        EXPECT_EQ(gfxsys, nullptr);
        EXPECT_EQ(plat::MainWindow(), nullptr);
        EXPECT_TRUE(apptest::ThreadsBackTo(threadsBefore));
    }
}
