// Moving between controls with a direction pad: which places a click can reach, where each
// direction leads on the title menu's layout, and the focus frame.
#include "GuiTestUtil.h"

#include "Gui/GuiNavigator.h"

#include <string>
#include <vector>

namespace {

using guitest::GuiTest;

class Navigator : public GuiTest {
protected:
    // The title menu's seven buttons (244 × 74) where the menu puts them.
    void BuildTitleMenu() {
        frame = Add<GUI_FRAME>(gui.top, 0, 0, 800, 600);
        const int16_t at[7][2] = {{167, 133}, {137, 220}, {154, 300}, {414, 182},
                                  {438, 252}, {416, 331}, {323, 441}};
        for (int i = 0; i < 7; ++i)
            buttons[i] = Add<GUI_BUTTON>(frame, at[i][0], at[i][1], 244, 74);
        title = Add<GUI_TEXT>(frame, 0, 0, 800, 40); // no place to click
    }
    // The button a target stands for (-1: none or another control).
    int ButtonOf(const std::vector<gui::Target>& t, int i) const {
        if (i < 0) return -1;
        for (int b = 0; b < 7; ++b)
            if (t[static_cast<size_t>(i)].object == buttons[b]) return b;
        return -1;
    }
    GUI_FRAME* frame = nullptr;
    GUI_BUTTON* buttons[7] = {};
    GUI_TEXT* title = nullptr;
};

enum { kPlay, kNewGame, kLoad, kRiddles, kHighscores, kTutorial, kQuit };

TEST_F(Navigator, EachDirectionLeadsToTheNearestButtonThatWay) {
    BuildTitleMenu();
    const std::vector<gui::Target> t = gui::Targets(gui);
    ASSERT_EQ(t.size(), 7u); // the buttons, not the frame or the text
    struct Case {
        int from; // a button, or -1: the pointer at the screen's centre
        int dx, dy;
        int to; // -1: nowhere
    };
    const Case cases[] = {
        {kPlay, 0, 1, kNewGame},
        {kNewGame, 0, 1, kLoad},
        {kLoad, 0, 1, kQuit},
        {kPlay, 0, -1, -1},
        {kPlay, 1, 0, kRiddles},
        {kRiddles, -1, 0, kPlay},
        {kRiddles, 0, 1, kHighscores},
        {kHighscores, 0, 1, kTutorial},
        {kTutorial, 0, 1, kQuit},
        {kQuit, 0, -1, kTutorial},
        {kNewGame, 1, 0, kRiddles},
        {kQuit, 1, 0, -1},
        {kLoad, -1, 0, -1},
        {-1, 0, -1, kNewGame},
        {-1, -1, 0, kLoad},
    };
    for (const Case& c : cases) {
        int x = 400, y = 300;
        if (c.from >= 0) {
            x = buttons[c.from]->x + 100;
            y = buttons[c.from]->y + 30;
        }
        EXPECT_EQ(ButtonOf(t, gui::Step(t, x, y, c.dx, c.dy)), c.to)
            << "from " << c.from << " by " << c.dx << "," << c.dy;
    }
    // From a point on no button with nothing that way, the nearest button at all.
    EXPECT_EQ(ButtonOf(t, gui::Step(t, 500, 590, 0, 1)), kQuit);
    EXPECT_EQ(ButtonOf(t, gui::TargetAt(t, 300, 480)), -1);
    EXPECT_EQ(ButtonOf(t, gui::TargetAt(t, 400, 480)), kQuit);
}

TEST_F(Navigator, OnlyWhatAClickCanReachIsATarget) {
    BuildTitleMenu();
    buttons[kRiddles]->SetVisible(false);
    buttons[kTutorial]->SetDisabled(true);
    std::vector<gui::Target> t = gui::Targets(gui);
    EXPECT_EQ(t.size(), 5u);
    EXPECT_EQ(ButtonOf(t, gui::Step(t, buttons[kPlay]->x + 100, buttons[kPlay]->y + 30, 1, 0)), kHighscores);

    // A frame opened over the menu hides the buttons it covers.
    auto* over = Add<GUI_FRAME>(gui.top, 380, 150, 420, 200);
    auto* back = Add<GUI_BUTTON>(over, 10, 10, 80, 30);
    t = gui::Targets(gui);
    EXPECT_EQ(t.size(), 5u); // Highscores lies under it, Riddles is hidden anyway, Tutorial disabled
    EXPECT_EQ(ButtonOf(t, gui::TargetAt(t, buttons[kHighscores]->x + 100, buttons[kHighscores]->y + 30)), -1);
    EXPECT_EQ(t.back().object, back);
    gui.DeleteObject(over);

    // A modal object takes all input: its controls alone.
    auto* req = new GUI_FRAME();
    req->SetPosition(200, 200);
    req->SetSize(400, 200);
    auto* ok = new GUI_BUTTON();
    ok->SetPosition(150, 150);
    ok->SetSize(100, 30);
    req->AddObject(ok);
    ASSERT_TRUE(gui.PushModal(req));
    t = gui::Targets(gui);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].object, ok);
    EXPECT_EQ(t[0].x, 350); // on the screen, the parent's position added
    EXPECT_EQ(t[0].y, 350);
    gui.PopModal();

    // A list's rows on show are targets one by one; an open combo box's rows are the only ones.
    auto* list = Add<GUI_LIST>(frame, 20, 500, 200, 60);
    for (int i = 0; i < 10; ++i)
        list->AddItem(("game " + std::to_string(i)).c_str());
    const int16_t lh = list->ItemHeight();
    ASSERT_GT(lh, 0);
    list->SetSize(200, static_cast<int16_t>(3 * lh)); // three rows on show, the bar beside them
    t = gui::Targets(gui);
    int rows = 0;
    for (const gui::Target& r : t)
        if (r.object == list) {
            EXPECT_EQ(r.y, 500 + r.item * lh);
            EXPECT_LT(r.w, 200); // the scroll bar beside the rows is not a row
            ++rows;
        }
    EXPECT_EQ(rows, 3);
    auto* box = Add<GUI_COMBOBOX>(frame, 500, 20, 150, 30);
    for (const char* k : {"Human", "Computer", "Off"})
        box->AddItem(k);
    Click(520, 30); // opens it
    ASSERT_TRUE(box->IsOpen());
    t = gui::Targets(gui);
    ASSERT_EQ(t.size(), 3u);
    for (const gui::Target& r : t)
        EXPECT_EQ(r.object, box->list);
    // a click on the second row picks it and closes the box, as the pad's A does there
    Click(static_cast<int16_t>(t[1].CentreX()), static_cast<int16_t>(t[1].CentreY()));
    EXPECT_EQ(box->selected, 1);
    EXPECT_FALSE(box->IsOpen());
}

TEST_F(Navigator, TheFocusFrameLiesJustOutsideTheTargetAndStaysOnTheSurface) {
    const uint32_t gold = Rgb(255, 214, 80);
    gui::DrawFocus(screen.get(), gui::Target{100, 100, 50, 20, nullptr, -1}, gold);
    EXPECT_EQ(Pixel(97, 97), gold);
    EXPECT_EQ(Pixel(98, 110), gold);
    EXPECT_EQ(Pixel(152, 122), gold);
    EXPECT_NE(Pixel(100, 100), gold); // the control itself stays as it is
    EXPECT_NE(Pixel(96, 110), gold);
    gui::DrawFocus(screen.get(), gui::Target{0, 580, 800, 30, nullptr, -1}, gold);
    EXPECT_EQ(Pixel(0, 577), gold);
    EXPECT_EQ(Pixel(799, 590), gold);
    EXPECT_EQ(Pixel(400, 599), gold);
}

} // namespace
