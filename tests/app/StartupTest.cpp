// The whole program in this process: the start-up failures and what each shows and leaves behind,
// scripted input arriving through the real paths, and a main thread that will not end.
#include "App/App.h"
#include "App/InputScript.h"
#include "App/LogoProgram.h"

#include "AppTestUtil.h"
#include "Base/BlMem.h"
#include "Font/Text/TextLib.h"
#include "Gfx/GfxSys.h"
#include "Input/DxInput.h"
#include "Input/InputEvent.h"
#include "Input/KeyTables.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatDisplay.h"
#include "Platform/Media/PlatWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

using apptest::RunDir;

namespace {

// The error texts of the data set, as the program shows them.
class ErrorTexts {
public:
    // Reads from the data set itself and not from a run directory, so the expected texts are at
    // hand even for the case that leaves error.txt out of its run. LoadFromText reports success as
    // 0.
    ErrorTexts() {
        const std::string text = apptest::ReadFile(apptest::DataRoot() + "/data/text/error.txt");
        loaded_ = lib_.LoadFromText(text.data(), static_cast<int32_t>(text.size()), "error.txt") == 0;
    }
    std::string operator[](int n) const { return TextLibGet(&lib_, n); }
    bool Loaded() const { return loaded_; }

private:
    FCFLIB_TEXT lib_;
    bool loaded_ = false;
};

// What one run gives back: the return value of WinMain and all that was written to standard error
// meanwhile, which is where these tests look for the text of the error boxes.
struct RunResult {
    int code = 0;
    std::string err;
};

// Runs the program to its end on the calling thread. The script is passed by pointer and has to
// outlive the call; null means no scripted input. Calls must not be nested, because gtest allows
// one capture of standard error at a time.
RunResult RunProgram(MAIN_PROGRAM program, const std::vector<SCRIPT_STEP>* script = nullptr) {
    APP_START start;
    start.mainProgram = program;
    start.inputScript = script;
    testing::internal::CaptureStderr();
    RunResult r;
    r.code = WinMain(start);
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

// What every run must leave: nothing of the program alive.
void ExpectAllReleased(int threadsBefore) {
    // The tests share one process, so a global left set here would still be there when the next
    // run starts.
    EXPECT_EQ(global_control, nullptr);
    EXPECT_EQ(gfxsys, nullptr);
    EXPECT_EQ(dx_input, nullptr);
    EXPECT_EQ(main_thread, nullptr);
    EXPECT_EQ(plat::MainWindow(), nullptr);
    EXPECT_EQ(textlib, nullptr);
    EXPECT_EQ(errtextlib, nullptr);
    // Polls instead of comparing once, as a thread that has finished its work may still be counted
    // for a moment. threadsBefore has to be taken before WinMain is called.
    EXPECT_TRUE(apptest::ThreadsBackTo(threadsBefore))
        << apptest::ThreadCount() << " threads, " << threadsBefore << " before";
}

// A faulty script is reported as a test failure, but the steps parsed so far are still returned
// and the test goes on.
std::vector<SCRIPT_STEP> Script(const std::string& text) {
    std::vector<SCRIPT_STEP> steps;
    std::string error;
    EXPECT_TRUE(ParseInputScript(text.data(), text.size(), &steps, &error)) << error;
    return steps;
}

} // namespace

// Fail points and refused colour depths are state of the whole process, not of a test. They are
// reset in TearDown, which gtest also runs after a fatal failure in the body, so one failed test
// does not hand its faults to the next.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the body from running. Without the texts the expected
        // messages could not be built.
        ASSERT_TRUE(texts.Loaded());
        plat::ClearFailPoints();
    }
    void TearDown() override {
        plat::ClearFailPoints();
        plat::SetRefusedDepths(nullptr, 0);
    }
    ErrorTexts texts;
};

TEST_F(Startup, FailuresShowTheirTextAndLeaveNothingRunning) {
    const std::string caption = "CORVELLAN v1.0 -- Critical Error: ";
    // One fault and its expected traces. The fault comes from a named fail point, a file left out,
    // a file cut short or refused depths; text is what must follow the caption.
    struct Case {
        const char* name;
        const char* failPoint;
        std::vector<std::string> omit;
        std::string text; // "" when no box is shown
        bool refuseDepths;
        bool closing;              // the main program failed: the program ends the normal way, with code 3
        std::string truncate = ""; // a data file cut to its first 1000 bytes
    };
    // The order goes roughly from early failures to late ones. Up to "fonts" closing is false: the
    // run returns 0 and starts no films. From "effect sounds" on the main program itself has
    // failed, so the films start and the code is WINMAIN_PROGRAM_FAILED. A text can have two
    // parts, as for "sound", where text 12 and text 4 are joined by a line break.
    const Case cases[] = {
        {"control object", "app.control", {}, "", false, false},
        {"error texts", nullptr, {"data/text/error.txt"}, "Unable to load error.txt File!", false, false},
        {"window", "win.create", {}, texts[4], false, false},
        {"display", "ddraw.create", {}, texts[4], false, false},
        {"display mode", nullptr, {}, texts[5], true, false},
        {"graphics object", "app.gfxsys", {}, "new GFXSYS: " + texts[3], false, false},
        {"main thread", "app.thread", {}, texts[6], false, false},
        {"callback system", "app.vekt", {}, texts[7], false, false},
        {"default channels", "app.vekt.default", {}, texts[8], false, false},
        {"sound", "app.gsnd", {}, texts[12] + "\n" + texts[4], false, false},
        {"input", "dinput.load", {}, texts[9] + "\n" + texts[4], false, false},
        {"fonts", "app.fontctrl", {}, texts[11], false, false},
        {"effect sounds", nullptr, {"data/snd/fx.bcf"}, texts[12], false, true},
        {"generic texts",
         nullptr,
         {"data/text/generic.txt"},
         texts[13] + " 'data\\text\\generic.txt'",
         false,
         true},
        // the pictures of the menus: without them there is nothing to click and no way out
        {"main menu pictures",
         nullptr,
         {"data/gfx/corvmain.bcf"},
         texts[14] + " 'data\\gfx\\corvmain.bcf'",
         false,
         true},
        {"damaged requester pictures",
         nullptr,
         {"data/gfx/winner.bcf"},
         texts[14] + " 'data\\gfx\\winner.bcf'",
         false,
         true,
         "data/gfx/winner.bcf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunDir dir(c.omit);
        // A file to be cut must also be named in omit. The run directory holds symbolic links, and
        // writing through one would shorten the data set's own file; with the link left out, Write
        // creates a separate file of 1000 bytes.
        if (!c.truncate.empty()) {
            const std::string whole = apptest::ReadFile(apptest::DataRoot() + "/" + c.truncate);
            dir.Write(c.truncate, whole.substr(0, 1000));
        }
        // Taken in each pass and before the program starts, so a thread left over is charged to
        // the case that left it.
        const int threadsBefore = apptest::ThreadCount();
        if (c.failPoint != nullptr) plat::SetFailPoint(c.failPoint);
        const int depths[] = {16, 24, 32};
        if (c.refuseDepths) plat::SetRefusedDepths(depths, 3);
        const RunResult r = RunProgram(LogoProgram);
        // SetUp runs once for the whole table, not once per case, so each pass has to undo its own
        // faults before the next begins.
        plat::ClearFailPoints();
        plat::SetRefusedDepths(nullptr, 0);
        EXPECT_EQ(r.code, c.closing ? WINMAIN_PROGRAM_FAILED : 0);
        // Both checks search within the output, so other lines on standard error do no harm. For
        // "error texts" the line sought is "CORVELLAN v1.0 -- Critical Error: Unable to load
        // error.txt File!" with its line break.
        if (c.text.empty())
            EXPECT_EQ(r.err.find("Critical Error"), std::string::npos) << r.err;
        else
            EXPECT_NE(r.err.find(caption + c.text + "\n"), std::string::npos) << r.err;
        // ReadFile gives an empty string for a file that does not exist, so a run that started
        // nothing need not have made a log. Comparing the whole text also catches films started
        // twice.
        EXPECT_EQ(dir.ExecLog(), c.closing ? apptest::kClosingLine : "");
        ExpectAllReleased(threadsBefore);
    }
}

TEST_F(Startup, ClosingEndsTheLogoAndStartsTheClosingFilmsOnce) {
    RunDir dir;
    const int threadsBefore = apptest::ThreadCount();
    const std::vector<SCRIPT_STEP> script = Script("wait 600\ndump logo.png\nquit\n");
    const RunResult r = RunProgram(LogoProgram, &script);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.ExecLog(), apptest::kClosingLine);
    // The script names the picture without a directory; it lands here because RunDir makes its
    // directory the current one.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "logo.png"));
    // MirrorData brings over only the data tree and the settings file, so this directory was made
    // by the run.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "SaveGame"));
    ExpectAllReleased(threadsBefore);
}

// ---- scripted input --------------------------------------------------------------------------------
namespace {

// One event as the frame received it, reduced to what the tests compare.
struct Seen {
    uint32_t message;
    uint32_t detail; // key code, character or button bits
    int x, y;
    uint32_t time;
};
// Guards g_seen while Record fills it during a run. The tests clear the list without the lock,
// which holds only because they do so before WinMain starts.
std::mutex g_seenLock;
std::vector<Seen> g_seen;

// The later test wins when choosing the detail: the key code is the default, a character replaces
// it, and button bits replace both. Character events are stored as IOMSG_CHAR whatever their
// message field says. The time is read on arrival and not taken from the event, so it includes the
// delay of the loop.
int Record(IOEVE* e) {
    uint32_t detail = e->key;
    if (e->type & IOEVE_CHAR) detail = static_cast<uint32_t>(e->character);
    if (e->type & IOEVE_MOUSE) detail = e->buttons;
    std::lock_guard<std::mutex> lock(g_seenLock);
    g_seen.push_back({(e->type & IOEVE_CHAR) ? IOMSG_CHAR : e->message, detail, e->x, e->y, plat::Ticks()});
    return 0;
}

// A main program that records what its frame receives until the window closes; with
// windowMouse the input layer leaves the mouse to the window (the pointer then comes as window
// messages through the window procedure).
int16_t RecordingProgram(GLOBAL_CONTROL_BASE* control, bool windowMouse) {
    if (windowMouse && dx_input != nullptr) plat::MouseUnacquire();
    if (dx_input != nullptr) {
        // Puts the pointer at the middle of the 800 by 600 area, so that motion which is added up
        // starts from a known point.
        dx_input->SetMouseBounds(800, 600);
        dx_input->SetMousePosition(400, 300);
    }
    control->PRGFRAME_AddNewFrame(nullptr, 9, Record, nullptr);
    // Ends only on the exit flag, so a script for this program needs a "quit" as its last step.
    // The sleep of 5 ms bounds how often events are fetched, and the time checks allow for that.
    while (!control->control_flags.Test(CONTROL_EXIT)) {
        // Poll is called only when the input layer is to supply the mouse. In the window mode it
        // is left out, so that a click is not fetched from there as well.
        if (dx_input != nullptr && !windowMouse) dx_input->Poll();
        if (dx_input != nullptr && windowMouse) {
            dx_input->ApplyKeyboard(nullptr, 0, nullptr, 0, plat::Ticks()); // keys are not wanted here
        }
        control->PrgframeDispatchEvents();
        SleepMs(5);
    }
    // The number has to match the one given to PRGFRAME_AddNewFrame above. The frame goes before
    // the font control is released, and GrabProbe makes that same release before it returns.
    control->PrgframeRemove(9);
    control->ReleaseFontCtrl();
    return 0;
}
// A main program receives the control object alone, so this wrapper and the next fix the mouse
// mode.
int16_t DeviceProgram(GLOBAL_CONTROL_BASE* c) {
    return RecordingProgram(c, false);
}
int16_t WindowMouseProgram(GLOBAL_CONTROL_BASE* c) {
    return RecordingProgram(c, true);
}

// Drops a motion event only if the entry kept just before it is a motion to the same point. Two
// moves to (100, 120) in a row become one, but a move there after a button event stays, so the
// order of the rest is untouched.
std::vector<Seen> Collapsed() {
    // motion events repeat while the pointer settles: keep one per position
    std::vector<Seen> out;
    std::lock_guard<std::mutex> lock(g_seenLock);
    for (const Seen& s : g_seen)
        if (!(s.message == IOMSG_MOUSEMOVE && !out.empty() && out.back().message == IOMSG_MOUSEMOVE &&
              out.back().x == s.x && out.back().y == s.y))
            out.push_back(s);
    return out;
}

} // namespace

// The same script, with the pointer free (positions from the system pointer) and confined
// (relative motion that the input layer adds up, as the classic device did).
class ScriptedStartup : public Startup, public ::testing::WithParamInterface<bool> {
protected:
    // The old settings are read before anything is changed, since they belong to the process and
    // TearDown must put them back for later tests.
    void SetUp() override {
        Startup::SetUp();
        saved_ = plat::GetMediaSettings();
        plat::MediaSettings s = saved_;
        s.grabPointer = GetParam();
        // Marks the choice as made by a start option, which takes precedence over the settings
        // file.
        s.grabPointerChosen = true; // the settings file of the data set says OFF
        plat::SetMediaSettings(s);
    }
    void TearDown() override {
        plat::SetMediaSettings(saved_);
        Startup::TearDown();
    }
    plat::MediaSettings saved_;
};

INSTANTIATE_TEST_SUITE_P(Pointer, ScriptedStartup, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             // gtest builds the test name from this, so it must be unique and made
                             // of letters, digits or underscores.
                             return i.param ? "Grabbed" : "Free";
                         });

TEST_P(ScriptedStartup, ScriptedEventsArriveInOrderWithTheirTimes) {
    RunDir dir;
    // The test runs once for each pointer mode in the same process, and events of the first run
    // would otherwise head the list of the second.
    g_seen.clear();
    const std::vector<SCRIPT_STEP> script = Script("wait 300\n"
                                                   "key Space\n"
                                                   "wait 200\n"
                                                   "text xy\n"
                                                   "wait 200\n"
                                                   "move 100 120\n"
                                                   "click left\n"
                                                   "wait 200\n"
                                                   "click right 700 500\n"
                                                   "key Escape\n"
                                                   "wait 100\n"
                                                   "quit\n");
    const RunResult r = RunProgram(DeviceProgram, &script);
    EXPECT_EQ(r.code, 0);
    const std::vector<Seen> seen = Collapsed();
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const Seen& s : seen)
        got.emplace_back(s.message, s.detail);
    // A key gives its character first, then down and up, while "text" gives characters alone.
    // "click right 700 500" produces a motion before its button events, but "click left" has no
    // position and adds none.
    const std::vector<std::pair<uint32_t, uint32_t>> want = {
        {IOMSG_CHAR, ' '},
        {IOMSG_KEYDOWN, KEY_SPACE},
        {IOMSG_KEYUP, KEY_SPACE},
        {IOMSG_CHAR, 'x'},
        {IOMSG_CHAR, 'y'},
        {IOMSG_MOUSEMOVE, 0},
        {IOMSG_LBUTTONDOWN, IOBTN_LEFT | IOBTN_PRESSED},
        {IOMSG_LBUTTONUP, IOBTN_LEFT | IOBTN_RELEASED},
        {IOMSG_MOUSEMOVE, 0},
        {IOMSG_RBUTTONDOWN, IOBTN_RIGHT | IOBTN_PRESSED},
        {IOMSG_RBUTTONUP, IOBTN_RIGHT | IOBTN_RELEASED},
        {IOMSG_CHAR, 27},
        {IOMSG_KEYDOWN, KEY_ESCAPE},
        {IOMSG_KEYUP, KEY_ESCAPE},
    };
    // Fatal, because the checks below pick events by their index in this list.
    ASSERT_EQ(got, want);
    EXPECT_EQ(seen[5].x, 100);
    EXPECT_EQ(seen[5].y, 120);
    EXPECT_EQ(seen[6].x, 100); // the click where the pointer went
    EXPECT_EQ(seen[9].x, 700);
    EXPECT_EQ(seen[9].y, 500);
    // the waits lie between the events (a pass of the loop late at most)
    EXPECT_GE(seen[3].time - seen[1].time, 180u);
    EXPECT_GE(seen[5].time - seen[3].time, 180u);
    EXPECT_GE(seen[9].time - seen[6].time, 180u);
}

// With the mouse left to the window, one click must not reach the frame twice, once as a window
// message and once through the input layer. Hence the counts are compared with exactly one.
TEST_F(Startup, AClickThroughTheWindowArrivesOnce) {
    RunDir dir;
    g_seen.clear();
    const std::vector<SCRIPT_STEP> script = Script("wait 300\nclick left 250 260\nwait 200\nquit\n");
    const RunResult r = RunProgram(WindowMouseProgram, &script);
    EXPECT_EQ(r.code, 0);
    int downs = 0, ups = 0;
    for (const Seen& s : Collapsed()) {
        downs += s.message == IOMSG_LBUTTONDOWN;
        ups += s.message == IOMSG_LBUTTONUP;
        if (s.message == IOMSG_LBUTTONDOWN) {
            EXPECT_EQ(s.x, 250);
            EXPECT_EQ(s.y, 260);
        }
    }
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

// ---- the pointer grab of the settings file ----------------------------------------------------------
namespace {
bool g_relative = false;
// Notes the pointer state while the program is up and returns at once, so WinMain ends without a
// script or a "quit".
int16_t GrabProbe(GLOBAL_CONTROL_BASE* control) {
    g_relative = plat::MouseRelative();
    control->ReleaseFontCtrl();
    return 0;
}
} // namespace

TEST_F(Startup, TheSettingsFileConfinesThePointerUnlessAStartOptionSaysOtherwise) {
    const plat::MediaSettings saved = plat::GetMediaSettings();
    struct Case {
        const char* value;
        int option; // -1 none, 0 --free-pointer, 1 --grab-pointer
        bool relative;
        bool complaint;
    };
    const Case cases[] = {{"ON", -1, true, false},
                          {"off", -1, false, false},
                          {"sometimes", -1, false, true},
                          {"ON", 0, false, false},
                          {"OFF", 1, true, false}};
    for (const Case& c : cases) {
        RunDir dir;
        // Overwriting is possible here because MirrorData copies the settings file instead of
        // linking it.
        dir.Write("corvellan.ini",
                  std::string("[file_ctrl]\nmedia_search = OFF\n[input]\ngrab_pointer = ") + c.value + "\n");
        plat::MediaSettings s = saved;
        // Option -1 leaves both fields false and the file decides. 0 gives a choice of not
        // grabbing, which overrides ON; 1 gives a choice of grabbing, which overrides OFF.
        s.grabPointer = c.option == 1;
        s.grabPointerChosen = c.option >= 0;
        plat::SetMediaSettings(s);
        // Preset to the wrong answer, so a run in which the probe was never called fails the
        // check.
        g_relative = !c.relative;
        APP_START start;
        start.mainProgram = GrabProbe;
        // The log is read after the run, to look for the complaint.
        start.keepLog = true;
        EXPECT_EQ(WinMain(start), 0) << c.value;
        EXPECT_EQ(g_relative, c.relative) << c.value << " option " << c.option;
        const std::string log = apptest::ReadFile(dir.Path() / "LOGFILE.TXT");
        // Checked in both directions: the complaint must appear for "sometimes" and must be absent
        // for the accepted values, of which "off" shows that case does not matter.
        EXPECT_EQ(log.find("[input] grab_pointer is \"sometimes\", neither ON nor OFF") != std::string::npos,
                  c.complaint)
            << c.value;
    }
    plat::SetMediaSettings(saved);
}

// ---- a main thread that does not end ---------------------------------------------------------------
namespace {
int16_t DeafProgram(GLOBAL_CONTROL_BASE*) {
    // Far longer than the script's 300 ms, so the thread is still asleep when the program closes.
    SleepMs(60000); // ignores the exit flag
    return 0;
}
} // namespace

TEST_F(Startup, AMainThreadThatDoesNotEndIsLeftAliveAndTheFilmsStillStart) {
    RunDir dir;
    const std::vector<SCRIPT_STEP> script = Script("wait 300\nquit\n");
    APP_START start;
    start.mainProgram = DeafProgram;
    start.inputScript = &script;
    // the process ends inside the close sequence, without releasing what the thread may use
    EXPECT_EXIT(WinMain(start), ::testing::ExitedWithCode(0), "");
    // The child worked in the same run directory, so its log can be read from this process.
    EXPECT_EQ(dir.ExecLog(), apptest::kClosingLine);
}
