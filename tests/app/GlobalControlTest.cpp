// The global control object: its tables, members, program frames and input dispatch, and the
// window procedure that feeds it from the window thread.
#include "App/App.h"
#include "App/GlobalControlBase.h"

#include "AppTestUtil.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Input/InputEvent.h"
#include "Platform/Media/PlatWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The list is a function-local static because the log callback set in SetUp captures nothing and
// needs a place it can reach. It outlives the fixture, so SetUp has to empty it.
std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}

// A control object with its event queue and callback system, made the process-wide one, and the
// log lines written meanwhile.
class Control : public ::testing::Test {
protected:
    // The callback log becomes the default before the control object is constructed, so lines
    // written during construction are collected too. global_control is set last, when the event
    // queue and the default channels exist.
    void SetUp() override {
        LogAllOn();
        LogLines().clear();
        log_ = LogCreate(LOGCFG_NOPREFIX, LOGOUT_CALLBACK, nullptr);
        LogSetCallback(log_, [](const char* t) { LogLines().emplace_back(t); });
        LogSetDefault(log_);
        control = new GLOBAL_CONTROL_BASE;
        ASSERT_EQ(control->ok, 1);
        ASSERT_EQ(control->InitReadeve(), 0);
        control->vekt = VektCreate(64);
        ASSERT_EQ(VektCreateDefaultChannels(control->vekt), 0);
        global_control = control;
    }
    // The process-wide pointer goes first, so nothing finds the control while its parts are being
    // released. The log goes last, because release calls write lines to it.
    void TearDown() override {
        global_control = nullptr;
        VektDestroy(control->vekt);
        control->ReleaseReadeve();
        delete control;
        LogDestroy(log_);
        // Tests change these two process-wide variables, so they go back to suspended and inactive
        // for the next test.
        window_suspended = 1;
        app_active = 0;
    }
    bool Logged(const std::string& part) const {
        for (const std::string& l : LogLines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Empties the queue and returns copies. Each event is copied before its memory is freed, so
    // the caller owns no event memory, and the next call sees only what was queued since.
    std::vector<IOEVE> Queued() {
        std::vector<IOEVE> out;
        while (auto* e = static_cast<IOEVE*>(QueuePop(control->readeve, nullptr))) {
            out.push_back(*e);
            FreeMem(e);
        }
        return out;
    }
    // Queues an event as the input side would, with only the message and key set. After a
    // successful push the event belongs to the queue, and whoever pops it has to free it.
    void Push(uint32_t message, uint32_t key = 0) {
        IOEVE* e = NewEvent();
        e->message = message;
        e->key = key;
        ASSERT_EQ(QueuePush(control->readeve, e, IOEVE_PUSH_SIZE), 0);
    }

    GLOBAL_CONTROL_BASE* control = nullptr;
    LOG* log_ = nullptr;
};

// The frame callbacks receive nothing but the event, so what they saw is kept in globals. A test
// clears the lists it uses before it sends anything.
std::vector<uint32_t> g_seenA, g_seenB;
int FrameA(IOEVE* e) {
    g_seenA.push_back(e->message);
    return 0;
}
int FrameB(IOEVE* e) {
    g_seenB.push_back(e->message);
    return 0;
}

} // namespace

TEST(ProgramTables, FileTableAndFontTable) {
    // Work with the file control leaves marks such as PRGFILE_FOUND in this process-wide table, so
    // the defaults can be checked only after a reset.
    ResetProgramFiles();
    EXPECT_STREQ(program_files[0].name, "INVALID.???");
    EXPECT_STREQ(program_files[1].name, "data\\text\\error.txt");
    EXPECT_STREQ(program_files[4].name, "data\\gfx\\logo.gro");
    EXPECT_STREQ(program_files[20].name, "data\\font\\mael18_w.txt");
    EXPECT_STREQ(program_files[33].name, "data\\snd\\musik.bcf");
    for (const PRGFILE& f : program_files) {
        EXPECT_EQ(f.flags, 0u);
        EXPECT_EQ(f.path_index, -1);
    }
    // The first entry is the number of fonts, and the id pairs follow it.
    EXPECT_EQ(program_fonts[0], 8);
    // font i: the pair of ids 5 + 2i, 6 + 2i (glyphs in a .bcf, metrics in the .txt beside it)
    for (int i = 0; i < 8; ++i) {
        // For i = 7 this reads entries 15 and 16, which are ids 19 and 20; id 20 is the
        // mael18_w.txt checked above.
        const PRGFILE& bcf = program_files[program_fonts[1 + 2 * i]];
        const PRGFILE& txt = program_files[program_fonts[2 + 2 * i]];
        EXPECT_NE(std::strstr(bcf.name, ".bcf"), nullptr) << i;
        // Without the last four characters, the extension, both names must be the same path, which
        // shows that glyphs and metrics belong to one font.
        EXPECT_EQ(std::string(bcf.name).substr(0, std::strlen(bcf.name) - 4),
                  std::string(txt.name).substr(0, std::strlen(txt.name) - 4))
            << i;
    }
}

TEST_F(Control, FileNamesByIdInsideTheTableOnly) {
    // The run directory becomes the current one, so the relative ini name and the data paths
    // resolve inside it. It has to exist before InitFileCtrl.
    apptest::RunDir dir;
    ResetProgramFiles();
    ASSERT_EQ(control->InitFileCtrl("corvellan.ini", program_files, PROGRAM_FILE_COUNT), 0);
    ASSERT_NE(control->FileNameById(1), nullptr);
    EXPECT_NE(std::string(control->FileNameById(1)).find("error.txt"), std::string::npos);
    EXPECT_NE(program_files[1].flags & PRGFILE_FOUND, 0u);
    // The table test knows ids up to 33, so 34 and -1 probe just outside both ends.
    EXPECT_EQ(control->FileNameById(34), nullptr);
    EXPECT_EQ(control->FileNameById(-1), nullptr);
    EXPECT_EQ(control->FileNameById(0), nullptr); // "INVALID.???" is nowhere
    control->ReleaseFileCtrl();
    EXPECT_EQ(control->file_ctrl, nullptr);
    // An id that was valid before gives null once the file control is gone, so lookups may come
    // after the release.
    EXPECT_EQ(control->FileNameById(1), nullptr);
}

TEST_F(Control, ReleasingMembersThatWereNeverMadeStillReports) {
    // SetUp makes only the queue and the callback system, so these calls meet members that are
    // still null. They must accept that and still write their line.
    control->ReleaseDXInput();
    control->ReleaseGsnd();
    control->ReleaseFontCtrl();
    control->ReleaseText();
    control->ReleaseErrorText();
    EXPECT_TRUE(Logged("GLOBAL_CONTROL_BASE: DXInput released."));
    EXPECT_TRUE(Logged("GLOBAL_CONTROL_BASE: gsnd released."));
    EXPECT_EQ(dx_input, nullptr);
    EXPECT_EQ(control->gsnd, nullptr);
}

TEST_F(Control, FontManagerWithoutItsFirstFontFails) {
    // The glyph files of all eight fonts are left out while their .txt metrics stay, so the file
    // control still starts and the failure belongs to the font manager.
    apptest::RunDir dir({"data/font/std12.bcf", "data/font/std16.bcf", "data/font/console.bcf",
                         "data/font/mael12.bcf", "data/font/mael14.bcf", "data/font/mael14_w.bcf",
                         "data/font/mael18.bcf", "data/font/mael18_w.bcf"});
    ResetProgramFiles();
    ASSERT_EQ(control->InitFileCtrl("corvellan.ini", program_files, PROGRAM_FILE_COUNT), 0);
    EXPECT_EQ(control->InitFontCtrl(program_fonts, PROGRAM_FONT_COUNT), -1);
    EXPECT_EQ(control->font_ctrl, nullptr);
    EXPECT_FALSE(Logged("FONT MANAGER initialized"));
    control->ReleaseFileCtrl();
}

TEST(ControlFlags, BitOperations) {
    CONTROL_FLAGS f;
    EXPECT_EQ(f.Get(), 0u);
    f.Set(CONTROL_REDRAW | CONTROL_EXIT);
    EXPECT_TRUE(f.Test(CONTROL_EXIT));
    // Test asks whether at least one of the given bits is set: REDRAW is set and INACTIVE is not,
    // yet the pair passes. Code that needs both bits has to test them separately.
    EXPECT_TRUE(f.Test(CONTROL_INACTIVE | CONTROL_REDRAW));
    EXPECT_FALSE(f.Test(CONTROL_INACTIVE));
    f.Clear(CONTROL_REDRAW);
    EXPECT_EQ(f.Get(), CONTROL_EXIT);
    f.SetAll();
    EXPECT_EQ(f.Get(), 0xFFFFFFFFu);
    f.ClearAll();
    EXPECT_EQ(f.Get(), 0u);
}

TEST_F(Control, FrameReceivesTheInputChannelsAndIsRemovedCleanly) {
    ASSERT_EQ(control->PRGFRAME_AddNewFrame(this, PRGFRAME_GAME_SCREEN, FrameA, nullptr), 0);
    EXPECT_EQ(control->PrgframeGetResult(), 0);
    control->PrgframeSetResult(2);
    EXPECT_EQ(control->PrgframeGetResult(), 2);
    // The frame gets one callback on each of these eight channels and none on the six below. A
    // second callback on a channel would deliver its events twice.
    for (int c : {0, 3, 2, 5, 6, 12, 7, 8})
        EXPECT_EQ(VektCallbackCount(control->vekt, c), 1) << c;
    for (int c : {1, 4, 9, 10, 11, 13})
        EXPECT_EQ(VektCallbackCount(control->vekt, c), 0) << c;

    g_seenA.clear();
    const uint32_t sent[] = {IOMSG_LBUTTONDOWN, IOMSG_MBUTTONDOWN, IOMSG_KEYDOWN,
                             IOMSG_MOUSEWHEEL,  IOMSG_CHAR,        0x9999,
                             IOMSG_RBUTTONUP};
    for (uint32_t m : sent)
        Push(m);
    // Seven events go in and four come out, in the order sent. The middle button, the wheel and
    // 0x9999 reach no callback, but dispatching still takes them off the queue.
    control->PrgframeDispatchEvents();
    EXPECT_EQ(g_seenA,
              (std::vector<uint32_t>{IOMSG_LBUTTONDOWN, IOMSG_KEYDOWN, IOMSG_CHAR, IOMSG_RBUTTONUP}));
    EXPECT_EQ(QueueLength(control->readeve), 0);

    // Removal has to undo everything the registration did, including the result set to 2 above, or
    // the next frame would start with leftovers.
    control->PrgframeRemove(PRGFRAME_GAME_SCREEN);
    EXPECT_EQ(control->active_frame, nullptr);
    EXPECT_EQ(control->registered_callback, nullptr);
    EXPECT_EQ(control->PrgframeGetResult(), 0);
    for (int c : {0, 3, 2, 5, 6, 12, 7, 8})
        EXPECT_EQ(VektCallbackCount(control->vekt, c), 0) << c;
    control->PrgframeRemove(77); // no such frame: nothing happens
}

TEST_F(Control, SecondFrameIsRefusedSoThatNoEventArrivesTwice) {
    ASSERT_EQ(control->PRGFRAME_AddNewFrame(this, PRGFRAME_GAME_SCREEN, FrameA, nullptr), 0);
    // The refusal depends neither on the id nor on the callback: a new id with FrameB and a new id
    // with FrameA both fail while a frame is active.
    EXPECT_EQ(control->PRGFRAME_AddNewFrame(this, 5, FrameB, nullptr), -1);
    EXPECT_EQ(control->PRGFRAME_AddNewFrame(this, 6, FrameA, nullptr), -1);
    EXPECT_TRUE(Logged("PRGFRAME_AddNewFrame: frame 5 refused"));
    g_seenA.clear();
    g_seenB.clear();
    Push(IOMSG_LBUTTONDOWN);
    control->PrgframeDispatchEvents();
    EXPECT_EQ(g_seenA.size(), 1u);
    EXPECT_TRUE(g_seenB.empty());
    // once the first is gone, another frame may come
    control->PrgframeRemove(PRGFRAME_GAME_SCREEN);
    EXPECT_EQ(control->PRGFRAME_AddNewFrame(this, 5, FrameB, nullptr), 0);
    Push(IOMSG_KEYUP);
    control->PrgframeDispatchEvents();
    EXPECT_EQ(g_seenB, std::vector<uint32_t>{IOMSG_KEYUP});
    // The count is still 1, so the removed frame did not see the key event.
    EXPECT_EQ(g_seenA.size(), 1u);
}

TEST_F(Control, DrainFreesWithoutDispatching) {
    // A frame is registered so that a drain that dispatched by mistake would show up in g_seenA.
    ASSERT_EQ(control->PRGFRAME_AddNewFrame(this, PRGFRAME_GAME_SCREEN, FrameA, nullptr), 0);
    g_seenA.clear();
    Push(IOMSG_LBUTTONDOWN);
    Push(IOMSG_KEYDOWN);
    control->PrgframeDrainEvents();
    EXPECT_EQ(QueueLength(control->readeve), 0);
    EXPECT_TRUE(g_seenA.empty());
}

TEST_F(Control, WindowProcedureTurnsPointerMessagesIntoEvents) {
    // A suspended window procedure makes no events, and suspended is the state TearDown leaves
    // behind.
    window_suspended = 0;
    const intptr_t at = plat::PackPoint(123, 456);
    // The button values add up from bits: 0x08 left, 0x10 right, 0x20 middle, with 0x01 for down,
    // 0x02 for released and 0x04 for a double click. A left double click is 0x08 + 0x04 + 0x01 =
    // 0x0D. For moves the buttons come from wParam; for button messages the message itself
    // decides, so a middle release with wParam 0 still gives 0x22.
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        uint32_t type;
        uint32_t buttons;
    } cases[] = {
        {plat::MSG_MOUSEMOVE, 0, 0x92, 0},
        {plat::MSG_MOUSEMOVE, plat::MK_LBUTTON, 0x92, 0x09},
        {plat::MSG_MOUSEMOVE, plat::MK_RBUTTON | plat::MK_MBUTTON, 0x92, 0x31},
        {plat::MSG_LBUTTONDOWN, plat::MK_LBUTTON, 0x12, 0x09},
        {plat::MSG_LBUTTONUP, 0, 0x12, 0x0A},
        {plat::MSG_RBUTTONDOWN, plat::MK_RBUTTON, 0x12, 0x11},
        {plat::MSG_MBUTTONUP, 0, 0x12, 0x22},
        {plat::MSG_LBUTTONDBLCLK, plat::MK_LBUTTON, 0x12, 0x0D},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowProcedure(nullptr, c.message, c.wParam, at), 0);
        std::vector<IOEVE> got = Queued();
        ASSERT_EQ(got.size(), 1u) << std::hex << c.message;
        EXPECT_EQ(got[0].type, c.type) << std::hex << c.message;
        EXPECT_EQ(got[0].buttons, c.buttons) << std::hex << c.message;
        EXPECT_EQ(got[0].message, c.message);
        EXPECT_EQ(got[0].x, 123);
        EXPECT_EQ(got[0].y, 456);
        EXPECT_EQ(got[0].key, c.wParam);
        EXPECT_EQ(got[0].raw, static_cast<uint32_t>(at));
    }
    // right and middle double clicks make no event
    WindowProcedure(nullptr, plat::MSG_RBUTTONDBLCLK, 0, at);
    WindowProcedure(nullptr, plat::MSG_MBUTTONDBLCLK, 0, at);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(Control, WindowProcedureFlagsAndSuspension) {
    // suspended: no events, no flags
    window_suspended = 1;
    WindowProcedure(nullptr, plat::MSG_LBUTTONDOWN, 0, 0);
    WindowProcedure(nullptr, plat::MSG_MOUSEMOVE, 0, 0);
    WindowProcedure(nullptr, plat::MSG_ACTIVATE, 0, 0);
    // Set by hand so that only the suspension can keep the paint message from asking for a redraw.
    // It also gives the deactivation further down something to clear.
    app_active = 1;
    WindowProcedure(nullptr, plat::MSG_PAINT, 0, 0);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(control->control_flags.Get(), 0u);

    window_suspended = 0;
    WindowProcedure(nullptr, plat::MSG_ACTIVATE, 0, 0);
    EXPECT_TRUE(control->control_flags.Test(CONTROL_INACTIVE));
    EXPECT_EQ(app_active, 0);
    WindowProcedure(nullptr, plat::MSG_PAINT, 0, 0); // inactive: no redraw
    EXPECT_FALSE(control->control_flags.Test(CONTROL_REDRAW));
    WindowProcedure(nullptr, plat::MSG_ACTIVATE, 0x10001, 0); // activated though minimised word set
    EXPECT_FALSE(control->control_flags.Test(CONTROL_INACTIVE));
    // The same message that was ignored while inactive now sets the redraw flag, because the
    // activation before it took effect.
    WindowProcedure(nullptr, plat::MSG_PAINT, 0, 0);
    EXPECT_TRUE(control->control_flags.Test(CONTROL_REDRAW));
    WindowProcedure(nullptr, plat::MSG_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(app_active, 0);
}

TEST(CriticalError, TextIsCutToItsBuffer) {
    // The formatted text would be 10 + 2000 characters. The start is kept and the end is cut,
    // leaving room for the terminating zero.
    const std::string longText(2000, 'x');
    SetCriticalError("%s %s", "CORVELLAN", longText.c_str());
    EXPECT_EQ(std::strlen(critical_error_text), static_cast<size_t>(APP_CRITICAL_TEXT_SIZE - 1));
    EXPECT_EQ(std::string(critical_error_text).substr(0, 10), "CORVELLAN ");
    // The text is process-wide, so it is emptied for whatever runs next.
    critical_error_text[0] = '\0';
}
