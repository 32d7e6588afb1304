// The object model: clicks, double presses, modal capture, focus and keys, sizes, drawing order,
// the fatal misuse, and the styles' ownership and cache.
#include "GuiTestUtil.h"

#include "Input/KeyTables.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using guitest::GuiTest;
using inputtest::LogCapture;

// The button covers x 100 to 149 and y 100 to 119, so 120 and 130 are on it and 300 is only on the
// frame.
TEST_F(GuiTest, AClickWritesItsValueIntoTheParentOnlyWhenPressAndReleaseAreOnTheButton) {
    struct Case {
        const char* what;
        int16_t pressX, releaseX;
        int16_t expected;
    } cases[] = {{"press and release inside", 120, 130, 3},
                 {"press inside, release outside", 120, 300, 0},
                 {"press outside, release inside", 300, 120, 0}};
    for (const Case& c : cases) {
        // A new frame for each case, so that a click value from the case before can't satisfy the
        // next one.
        GUI_FRAME* frame = Add<GUI_FRAME>(gui.top, 0, 0, 400, 400);
        GUI_BUTTON* button = Add<GUI_BUTTON>(frame, 100, 100, 50, 20);
        button->SetClickValue(3);
        Move(c.pressX, 110);
        Press(c.pressX, 110);
        Move(c.releaseX, 110);
        Release(c.releaseX, 110);
        EXPECT_EQ(frame->GetLastClickValue(), c.expected) << c.what;
        // The state follows the pointer, not the click: the third case ends at 120 with state 1
        // although no value was written.
        EXPECT_EQ(button->state, c.releaseX < 150 ? 1 : 0) << c.what; // hovered when released over it
        gui.DeleteObject(frame);
    }
}

TEST_F(GuiTest, TwoPressesWithin300MsMakeADoublePress) {
    GUI_BUTTON* button = Add<GUI_BUTTON>(gui.top, 10, 10, 50, 20);
    std::vector<int32_t> seen;
    button->SetCallback([&](GUI_OBJECT*, GUI_EVENT* e) {
        // Other events, such as the release, are left out so that the list holds just the kinds of
        // press.
        if (e->type == GUI_EV_PRESS || e->type == GUI_EV_DOUBLEPRESS) seen.push_back(e->type);
        return false;
    });
    // The limit is exclusive: 299 ms still make a double press, 300 ms make two single ones.
    for (uint32_t gap : {299u, 300u}) {
        seen.clear();
        // Moves the clock well past the last press of the previous round, which could otherwise
        // pair with the first press of this one.
        now += 1000;
        Press(20, 20);
        Release(20, 20);
        now += gap;
        Press(20, 20);
        Release(20, 20);
        // The double press takes the place of the second press; it is not sent in addition to it.
        const std::vector<int32_t> expected = {GUI_EV_PRESS, gap < 300 ? GUI_EV_DOUBLEPRESS : GUI_EV_PRESS};
        EXPECT_EQ(seen, expected) << gap << " ms";
    }
}

TEST_F(GuiTest, AModalObjectTakesAllInputAndPopModalDeletesIt) {
    GUI_FRAME* below = Add<GUI_FRAME>(gui.top, 0, 0, 800, 600);
    GUI_BUTTON* covered = Add<GUI_BUTTON>(below, 10, 10, 100, 40);
    covered->SetClickValue(1);
    auto* box = new GUI_FRAME();
    gui.PushModal(box);
    GUI_BUTTON* ok = Add<GUI_BUTTON>(box, 300, 300, 100, 40);
    ok->SetClickValue(1);
    Click(20, 20);
    EXPECT_EQ(below->GetLastClickValue(), 0);
    // The covered button doesn't even get the hover state, so moves are withheld from it as well
    // as presses.
    EXPECT_EQ(covered->state, 0);
    Click(310, 310);
    EXPECT_EQ(box->GetLastClickValue(), 1);
    // box and its button are gone after this call, so neither pointer may be used below. The same
    // click at (20, 20) then reaches the covered button again.
    EXPECT_TRUE(gui.PopModal());
    EXPECT_EQ(gui.modal, nullptr);
    Click(20, 20);
    EXPECT_EQ(below->GetLastClickValue(), 1);
}

TEST_F(GuiTest, KeysReachOnlyTheFocusedObjectAndAClickMovesTheFocus) {
    GUI_INPUTBOX* a = Add<GUI_INPUTBOX>(gui.top, 10, 10, 150, 30);
    GUI_INPUTBOX* b = Add<GUI_INPUTBOX>(gui.top, 10, 60, 150, 30);
    // No object has been clicked yet, and being added to the tree does not give an input box the
    // focus, so this character is lost.
    Char('x');
    EXPECT_STREQ(a->GetText(), "");
    Click(20, 20);
    EXPECT_EQ(gui.focus, a);
    Char('x');
    Click(20, 70);
    EXPECT_EQ(gui.focus, b);
    EXPECT_FALSE(a->HasFocus());
    Char('y');
    EXPECT_STREQ(a->GetText(), "x");
    EXPECT_STREQ(b->GetText(), "y");
}

TEST_F(GuiTest, AZeroSizeIsRefusedWithAWarning) {
    LogCapture log;
    GUI_BUTTON* b = Add<GUI_BUTTON>(gui.top, 0, 0, 40, 30);
    // One zero is enough to refuse the whole call: the valid height of 20 is not taken over
    // either.
    b->SetSize(0, 20);
    EXPECT_EQ(b->width, 40);
    EXPECT_EQ(b->height, 30);
    EXPECT_TRUE(
        log.Contains("! WARNING: tried to size object to (0, 20) OBJID[" + std::to_string(b->id) + "]"));
}

TEST_F(GuiTest, TheToolkitLogCutsLongMessages) {
    LogCapture log;
    const std::string name(3000, 'x');
    gui.Log("object %s done", name.c_str());
    // A fatal check, since back() on an empty list would be undefined behaviour.
    ASSERT_FALSE(LogCapture::Lines().empty());
    const std::string& line = LogCapture::Lines().back();
    EXPECT_LT(line.size(), 1024u);
    // rfind with position 0 matches only at the start of the line: the beginning of the message
    // survives and the tail is cut.
    EXPECT_EQ(line.rfind("object xxx", 0), 0u);
}

TEST_F(GuiTest, LaterChildrenCoverEarlierOnesAndTakeTheirClicks) {
    GUI_FRAME* under = Add<GUI_FRAME>(gui.top, 0, 0, 100, 100);
    GUI_FRAME* over = Add<GUI_FRAME>(gui.top, 50, 50, 100, 100);
    static_cast<GUI_STYLE_PRIMITIVE*>(under->Style())->SetColour(GUI_COL_FACE, 0xC00000);
    static_cast<GUI_STYLE_PRIMITIVE*>(over->Style())->SetColour(GUI_COL_FACE, 0x00C000);
    over->SetClickValue(2);
    under->SetClickValue(1);
    gui.DrawAll();
    // The frames overlap from 50 to 99 on both axes. (75, 75) lies in both and shows the later
    // one; (25, 25) lies only in the earlier one.
    EXPECT_EQ(Pixel(75, 75), Rgb(0, 0xC0, 0));
    EXPECT_EQ(Pixel(25, 25), Rgb(0xC0, 0, 0));
    Click(75, 75);
    EXPECT_EQ(gui.top->GetLastClickValue(), 2);
    // An invisible object hides its subtree from drawing and from events.
    GUI_BUTTON* inner = Add<GUI_BUTTON>(over, 10, 10, 20, 20);
    // The button sits at 60 to 79 on the screen, so the click at (65, 65) would hit it if its
    // parent were visible. Instead it falls through to the earlier frame, which writes 1 into
    // gui.top.
    inner->SetClickValue(5);
    over->SetVisible(false);
    // Cleared so that the pixels read below can only come from the second drawing.
    screen->DirectFill(0u);
    gui.DrawAll();
    EXPECT_EQ(Pixel(75, 75), Rgb(0xC0, 0, 0));
    EXPECT_EQ(Pixel(65, 65), Rgb(0xC0, 0, 0));
    Click(65, 65);
    EXPECT_EQ(over->GetLastClickValue(), 0);
    EXPECT_EQ(gui.top->GetLastClickValue(), 1);
}

// The log of a dying child goes to stderr, where the death test reads it.
void LogToStderr() {
    // Called only inside EXPECT_EXIT, whose statement runs in a child process; the default log of
    // the test process stays as it is.
    LOG* log = LogCreate(LOGCFG_NOPREFIX, LOGOUT_CALLBACK, nullptr);
    LogSetCallback(log, [](const char* text) { std::fprintf(stderr, "%s\n", text); });
    LogSetDefault(log);
}

TEST_F(GuiTest, DeletingALockedObjectEndsTheProgram) {
    GUI_BUTTON* b = Add<GUI_BUTTON>(gui.top, 0, 0, 10, 10);
    // The delete happens in the child process, so b still exists here and serves the second check.
    // The pattern accepts any object id and any number of equals signs.
    EXPECT_EXIT(
        {
            LogToStderr();
            delete b;
        },
        ::testing::ExitedWithCode(255),
        "=+\n! ERROR:GUI_OBJECT: You just tried to delete a locked object \\(ID \\[[0-9]+\\]\\)!\n"
        "! ERROR:GUI_OBJECT: Only use.*\n! ERROR:GUI_OBJECT: which have.*\n"
        "! ERROR:GUI_OBJECT: -- Program execution terminated - CHECK YOUR CODE!!\n=+");
    // A style that already belongs to an object is fatal as the default style, whereas SetStyle on
    // a second object makes a duplicate.
    EXPECT_EXIT(
        {
            LogToStderr();
            gui.SetDefaultStyle(b->Style());
        },
        ::testing::ExitedWithCode(255), "You just tried to use a style more than once");
}

TEST_F(GuiTest, AStyleInUseIsDuplicatedAndEachOwnerKeepsItsOwn) {
    auto* style = new GUI_STYLE_PRIMITIVE();
    // The middle triple is the highlight text: 10, 20, 30 gives 0x0A141E. The black triples are
    // stored as 0x010101, which keeps them apart from 0, the value that keyed drawing leaves out.
    style->SetTextColours(0, 0, 0, 10, 20, 30, 0, 0, 0);
    EXPECT_EQ(style->Colour(GUI_COL_TEXT), 0x010101u);
    EXPECT_EQ(style->Colour(GUI_COL_DISABLEDTEXT), 0x010101u);
    EXPECT_EQ(style->Colour(GUI_COL_HIGHLIGHTTEXT), 0x0A141Eu);
    style->SetColour(GUI_COL_FACE, 0x204060);
    GUI_BUTTON* a = Add<GUI_BUTTON>(gui.top, 0, 0, 40, 20);
    GUI_BUTTON* b = Add<GUI_BUTTON>(gui.top, 100, 0, 40, 20);
    // The first object takes the style itself and becomes its owner, so the test never deletes it.
    // The second one gets a copy with the same colours.
    a->SetStyle(style);
    b->SetStyle(style);
    EXPECT_EQ(a->Style(), style);
    ASSERT_NE(b->Style(), style);
    EXPECT_EQ(static_cast<GUI_STYLE_PRIMITIVE*>(b->Style())->Colour(GUI_COL_FACE), 0x204060u);
    // Takes a's style along, so style dangles from here on. If b shared it, the drawing below
    // would use freed memory.
    gui.DeleteObject(a);
    gui.DrawAll();
    EXPECT_EQ(Pixel(120, 10), Rgb(0x20, 0x40, 0x60));
}

TEST_F(GuiTest, PrimitiveLooksAndTheCachedImage) {
    // A frame with a picture only in slot 5 draws nothing at all.
    GUI_FRAME* frame = Add<GUI_FRAME>(gui.top, 0, 0, 50, 50);
    std::unique_ptr<OSGFX> pic(gfx->CreateOSGFX());
    ASSERT_EQ(pic->Create(0, 0, 8, 8, 0), 0);
    pic->DirectFill(Rgb(255, 0, 0));
    // The picture stays owned by the test through pic and must live as long as the style may draw
    // it.
    static_cast<GUI_STYLE_PRIMITIVE*>(frame->Style())->SetGfx(5, pic.get());
    // A button without pictures: a grey raised box, lighter and sunken while pressed.
    GUI_BUTTON* button = Add<GUI_BUTTON>(gui.top, 100, 100, 60, 30);
    gui.DrawAll();
    EXPECT_EQ(Pixel(10, 10), 0u);
    EXPECT_EQ(Pixel(0, 0), 0u);
    EXPECT_EQ(Pixel(130, 115), Rgb(100, 100, 100));
    EXPECT_EQ(Pixel(100, 100), Rgb(140, 140, 140)); // light edge top left
    EXPECT_EQ(Pixel(159, 129), Rgb(78, 78, 78));    // shadow bottom right
    Move(130, 115);
    // While pressed, the edges change places: the top left corner goes from the light 140 to the
    // shadow's 78, and the face from 100 to 120.
    Press(130, 115);
    gui.DrawAll();
    EXPECT_EQ(Pixel(130, 115), Rgb(120, 120, 120));
    EXPECT_EQ(Pixel(100, 100), Rgb(78, 78, 78));
    // Without Invalidate a changed colour is not shown; after it, it is.
    auto* s = static_cast<GUI_STYLE_PRIMITIVE*>(button->Style());
    // The button is still held down, so the highlight face is the colour on show. Changing it in
    // the style leaves the cached image alone.
    s->SetColour(GUI_COL_HIGHLIGHTFACE, 0x336699);
    gui.DrawAll();
    EXPECT_EQ(Pixel(130, 115), Rgb(120, 120, 120));
    button->Invalidate();
    gui.DrawAll();
    EXPECT_EQ(Pixel(130, 115), Rgb(0x33, 0x66, 0x99));
}

TEST_F(GuiTest, AFreshCacheIsClearedBeforeASmallerPictureGoesIn) {
    std::unique_ptr<OSGFX> pic(gfx->CreateOSGFX());
    ASSERT_EQ(pic->Create(0, 0, 10, 10, 0), 0);
    pic->DirectFill(Rgb(0, 200, 0));
    // The blue background goes on before the button is drawn; it can only remain at (30, 30) if
    // the part of the cache outside the 10 x 10 picture is transparent.
    screen->DirectFill(Rgb(0, 0, 200));
    GUI_BUTTON* button = Add<GUI_BUTTON>(gui.top, 0, 0, 40, 40);
    static_cast<GUI_STYLE_PRIMITIVE*>(button->Style())->SetGfx(GUI_SLOT_BUTTON, pic.get());
    gui.DrawAll();
    EXPECT_EQ(Pixel(5, 5), Rgb(0, 200, 0));
    EXPECT_EQ(Pixel(30, 30), Rgb(0, 0, 200)); // the rest of the button is see-through
}

} // namespace
