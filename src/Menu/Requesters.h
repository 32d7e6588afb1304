// The dialogs over the board: the in-game menu (three buttons: resume 1, save 2, leave 3) and the
// message boxes that go on the GUI's modal stack: one button (COR_OK_REQUESTER), two buttons
// (COR_OKCANCEL_REQUESTER, 1 and 2) and the end-of-game box (COR_WINNER_REQUESTER). The caller
// fills the two text lines and the button texts, pushes the box with
// guicontrol->PushModal(box) and reads GetResult each pass; PopModal deletes it.
//
// A box whose graphics container cannot be loaded logs that and still gets its buttons, drawn
// as plain bevelled boxes: a modal box without buttons would lock all input.
#pragma once

#include "Menu/MenuScreen.h"

// Click values of the in-game menu, in the order of its buttons.
enum : int16_t { INGAME_RESUME = 1, INGAME_SAVE = 2, INGAME_LEAVE = 3 };
// Click values of a message box: its first button (OK) and its second (Cancel).
enum : int16_t { REQUESTER_FIRST = 1, REQUESTER_SECOND = 2 };
// The kinds of message box.
enum class REQUESTER_KIND { OK, OK_CANCEL, WINNER };

class COR_INGAME_REQUESTER : public COR_SCREEN {
public:
    bool Build() override;
    void DisableSecondButton();
    GUI_BUTTON* Button(int i) const { return i >= 0 && i < 3 ? buttons[i] : nullptr; }

private:
    GUI_BUTTON* buttons[3] = {};
};

class COR_REQUESTER : public GUI_FRAME {
public:
    ~COR_REQUESTER() override;
    // The outer object is only the container on the modal stack: it draws nothing itself.
    void Draw(int16_t x, int16_t y) override { (void)x, (void)y; }
    virtual bool Build();
    int16_t GetResult() const;
    GUI_TEXT* GetTextLine(int i) const { return i == 0 ? line1 : i == 1 ? line2 : nullptr; }
    void SetButtonText(const char* text);
    void SetSecondButtonText(const char* text);
    GUI_FRAME* Inner() const { return inner; }
    GUI_BUTTON* FirstButton() const { return button1; }
    GUI_BUTTON* SecondButton() const { return button2; }
    // Whether the box has its pictures (false: drawn in the plain look).
    bool HasPictures() const { return gfx != nullptr; }

protected:
    struct Layout {
        int32_t fileId;
        const char* who;
        int16_t frameX, frameY, frameW, frameH;
        int16_t button1X, button1Y, button2X, button2Y; // button2X < 0: one button
        int16_t lineX, line1Y, line2Y, lineW;
        int16_t boxW, boxH; // the painted box inside the frame (for the plain look)
    };
    virtual Layout GetLayout() const;
    FCFLIB_GFX* gfx = nullptr; // owned
    QUIFONT_BASE* font = nullptr;
    QUIFONT_BASE* small = nullptr;
    GUI_FRAME* inner = nullptr;
    GUI_TEXT* line1 = nullptr;
    GUI_TEXT* line2 = nullptr;
    GUI_BUTTON* button1 = nullptr;
    GUI_BUTTON* button2 = nullptr;
};

class COR_OK_REQUESTER : public COR_REQUESTER {};

class COR_OKCANCEL_REQUESTER : public COR_REQUESTER {
protected:
    Layout GetLayout() const override;
};

class COR_WINNER_REQUESTER : public COR_REQUESTER {
protected:
    Layout GetLayout() const override;
};
