// The controls: the input box's limits, refusals and key repeat, the scroll bar's guards, the
// list's scroll bar and the combo box's one change notice.
#include "GuiTestUtil.h"

#include "Input/KeyTables.h"

#include <string>

namespace {

using guitest::GuiTest;

class Controls : public GuiTest {
protected:
    GUI_INPUTBOX* Field(int16_t max = -1) {
        GUI_INPUTBOX* f = Add<GUI_INPUTBOX>(gui.top, 10, 10, 600, 30);
        if (max >= 0) f->SetTextMax(max);
        f->RequestFocus();
        return f;
    }
};

TEST_F(Controls, TheInputBoxTakes78CharactersAndANameField8) {
    struct Case {
        int16_t max; // -1: the default buffer of 80
        size_t accepted;
    } cases[] = {{-1, 78}, {8, 8}};
    for (const Case& c : cases) {
        GUI_INPUTBOX* f = Field(c.max);
        for (int i = 0; i < 100; ++i)
            Char(static_cast<char>('a' + i % 26));
        EXPECT_EQ(std::string(f->GetText()).size(), c.accepted) << c.max;
        gui.DeleteObject(f);
    }
}

TEST_F(Controls, QuotesAndControlCharactersAreRefusedLettersOfTheCodePageTaken) {
    GUI_INPUTBOX* f = Field(8);
    for (char c : std::string("J'o\"\x08\x1F\xE4l"))
        Char(c);
    EXPECT_STREQ(f->GetText(), "Jo\xE4l");
    EXPECT_EQ(f->cursor, 4);
}

TEST_F(Controls, EditingKeys) {
    GUI_INPUTBOX* f = Field();
    for (char c : std::string("abcd"))
        Char(c);
    struct Step {
        int32_t key;
        const char* text;
        int16_t cursor;
    } steps[] = {{KEY_LEFT, "abcd", 3},  {KEY_BACK, "abd", 2}, {KEY_DELETE, "ab", 2}, {KEY_HOME, "ab", 0},
                 {KEY_INSERT, " ab", 0}, {KEY_END, " ab", 3},  {KEY_RIGHT, " ab", 3}, {KEY_PGDN, "", 0}};
    for (const Step& s : steps) {
        now += 1000; // every key a fresh press
        Key(s.key);
        Key(s.key, IOEVE_KEYUP);
        EXPECT_STREQ(f->GetText(), s.text) << s.key;
        EXPECT_EQ(f->cursor, s.cursor) << s.key;
    }
}

TEST_F(Controls, HeldBackspaceRepeatsAfter230MsThenEvery45Ms) {
    GUI_INPUTBOX* f = Field();
    for (int i = 0; i < 20; ++i)
        Char('x');
    // The input layer repeats the key-pressed event at every poll (here every 15 ms).
    auto lengthAfter = [&](uint32_t ms) {
        const uint32_t end = now + ms;
        while (now < end) {
            now += 15;
            Key(KEY_BACK);
        }
        return std::string(f->GetText()).size();
    };
    Key(KEY_BACK);
    EXPECT_EQ(std::string(f->GetText()).size(), 19u);
    EXPECT_EQ(lengthAfter(210), 19u); // 210 ms after the press: still waiting
    EXPECT_EQ(lengthAfter(30), 18u);  // 240 ms: the first repeat
    EXPECT_EQ(lengthAfter(90), 16u);  // then one every 45 ms
    Key(KEY_BACK, IOEVE_KEYUP);
    now += 15;
    Key(KEY_BACK);
    EXPECT_EQ(std::string(f->GetText()).size(), 15u); // a new press acts at once
}

TEST_F(Controls, ScrollBarGuards) {
    // No positions: the thumb fills the track; a bar shorter than its two buttons has no track.
    GUI_SCROLLBAR* empty = Add<GUI_SCROLLBAR>(gui.top, 0, 0, 16, 100);
    gui.DrawAll();
    EXPECT_EQ(empty->thumbSize, empty->TrackLength());
    EXPECT_EQ(empty->thumbPos, 0);
    GUI_SCROLLBAR* tiny = Add<GUI_SCROLLBAR>(gui.top, 100, 0, 16, 30);
    tiny->SetRange(10, 3);
    gui.DrawAll();
    EXPECT_EQ(tiny->TrackLength(), 0);
    Move(108, 15);
    Press(108, 15);
    Move(108, 25);
    Release(108, 25);
    EXPECT_GE(tiny->position, 0);
    EXPECT_LE(tiny->position, 7);
    // Range 10, page 5: position 5 shows the last page and does not scroll further.
    GUI_SCROLLBAR* bar = Add<GUI_SCROLLBAR>(gui.top, 200, 0, 16, 200);
    bar->SetRange(10, 5);
    bar->SetScrollPosition(5);
    bar->ScrollForward();
    EXPECT_EQ(bar->position, 5);
    bar->ScrollBack();
    EXPECT_EQ(bar->position, 4);
    // Dragging the thumb to the end reaches the last page, not beyond it.
    gui.DrawAll();
    const int16_t y = static_cast<int16_t>(16 + bar->thumbPos + 2);
    Move(208, y);
    Press(208, y);
    Move(208, 199);
    Release(208, 199);
    EXPECT_EQ(bar->position, 5);
}

// A press and release on the thumb that does not move it leaves the list where it is, at every
// position and for ranges whose thumb travel is no multiple of the positions; a move of the
// thumb scrolls.
TEST_F(Controls, ClickingTheThumbWithoutMovingItDoesNotScroll) {
    struct Case {
        int32_t range;
        int16_t page, height;
    } cases[] = {{30, 12, 210}, {13, 12, 210}, {57, 9, 150}, {200, 12, 210}};
    for (const Case& c : cases) {
        GUI_SCROLLBAR* bar = Add<GUI_SCROLLBAR>(gui.top, 300, 20, 16, c.height);
        bar->SetRange(c.range, c.page);
        for (int32_t p = 0; p <= c.range - c.page; ++p) {
            SCOPED_TRACE("range " + std::to_string(c.range) + ", position " + std::to_string(p));
            bar->SetScrollPosition(p);
            gui.DrawAll();
            const int16_t y = static_cast<int16_t>(20 + 16 + bar->thumbPos + bar->thumbSize / 2);
            Move(308, y);
            Press(308, y);
            Move(308, y);
            Release(308, y);
            gui.UpdateAll();
            EXPECT_EQ(bar->position, p);
        }
        // dragging the thumb from the top to the end scrolls to the last page
        bar->SetScrollPosition(0);
        gui.DrawAll();
        const int16_t y = static_cast<int16_t>(20 + 16 + bar->thumbSize / 2);
        Move(308, y);
        Press(308, y);
        Move(308, static_cast<int16_t>(20 + c.height));
        Release(308, static_cast<int16_t>(20 + c.height));
        EXPECT_EQ(bar->position, c.range - c.page);
        gui.DeleteObject(bar);
    }
}

TEST_F(Controls, AListShowsItsBarOnlyWhenTheItemsDoNotFit) {
    std::unique_ptr<OSGFX> item(gfx->CreateOSGFX());
    ASSERT_EQ(item->Create(0, 0, 10, 18, 0), 0); // slot 22's height + 2: lines of 20
    for (int16_t h : {100, 200}) {
        GUI_LIST* list = Add<GUI_LIST>(gui.top, 10, 10, 200, h);
        static_cast<GUI_STYLE_PRIMITIVE*>(list->Style())->SetGfx(GUI_SLOT_ITEM, item.get());
        for (int i = 0; i < 10; ++i)
            list->AddItem(("game " + std::to_string(i)).c_str());
        EXPECT_EQ(list->bar->IsVisible(), h == 100) << h;
        if (h == 100) {
            EXPECT_EQ(list->bar->pageSize, 5);
            EXPECT_EQ(list->bar->range, 10);
            Click(20, 10 + 2 * 20 + 5); // the third line
            EXPECT_EQ(list->selected, 2);
            list->bar->SetScrollPosition(3);
            Click(20, 10 + 5);
            EXPECT_EQ(list->selected, 3); // the first line shown is item 3
            EXPECT_STREQ(list->GetItem(list->selected), "game 3");
        }
        gui.DeleteObject(list);
    }
}

TEST_F(Controls, AComboBoxOpensOnItsSelectionAndSendsOneChangeNotice) {
    GUI_COMBOBOX* box = Add<GUI_COMBOBOX>(gui.top, 10, 10, 150, 30);
    box->SetAutoFit(true);
    for (const char* k : {"Human", "Computer", "Off"})
        box->AddItem(k);
    box->Select(1);
    int notices = 0;
    box->SetCallback([&](GUI_OBJECT*, GUI_EVENT* e) {
        notices += e->type == GUI_EV_CHANGED;
        return false;
    });
    Click(50, 20);
    ASSERT_TRUE(box->IsOpen());
    EXPECT_EQ(box->list->hover, 1);
    const int16_t lh = box->list->Style()->LineHeight();
    const int16_t top = static_cast<int16_t>(10 + box->list->y);
    Move(50, static_cast<int16_t>(top + 2 * lh + 1));
    EXPECT_EQ(box->list->hover, 2);
    Press(50, static_cast<int16_t>(top + 2 * lh + 1));
    Release(50, static_cast<int16_t>(top + 2 * lh + 1));
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(box->selected, 2);
    EXPECT_EQ(notices, 1);
}

} // namespace
