// The list screens: the saved games to load (COR_LOADGAME), the riddles to play
// (COR_RIDDLE_LIST) — both a list with OK (1) and Cancel (2) — and the ten best results
// (COR_HIGHSCORE, OK 1), whose rows the caller fills as plain data.
#pragma once

#include "Menu/MenuScreen.h"

// Click values of the list screens (the highscores have only OK).
enum : int16_t { LIST_OK = 1, LIST_CANCEL = 2 };

class COR_LISTSCREEN : public COR_SCREEN {
public:
    bool Build() override;
    GUI_LIST* GetList() const { return list; }
    // The text of item index (null outside the list).
    const char* GetItem(int16_t index) const;
    // The selected item's index, or -1.
    int16_t Selected() const { return list ? list->selected : int16_t{-1}; }

protected:
    virtual int32_t FileId() const = 0;
    virtual const char* Who() const = 0;
    virtual int32_t OkText() const = 0;
    QUIFONT_BASE* big = nullptr;
    GUI_BUTTON* ok = nullptr;
    GUI_BUTTON* cancel = nullptr;
    GUI_LIST* list = nullptr;
};

class COR_LOADGAME : public COR_LISTSCREEN {
protected:
    int32_t FileId() const override { return MENU_FILE_LOADLIST; }
    const char* Who() const override { return "COR_LOADGAME"; }
    int32_t OkText() const override { return 54; }
};

class COR_RIDDLE_LIST : public COR_LISTSCREEN {
protected:
    int32_t FileId() const override { return MENU_FILE_RIDDLES; }
    const char* Who() const override { return "COR_RIDDLE_LIST"; }
    int32_t OkText() const override { return 52; }
};

class COR_HIGHSCORE : public COR_SCREEN {
public:
    bool Build() override;
    // Rows 0 … 9; other rows are ignored. Numbers are shown as decimal text.
    void SetName(int i, const char* text);
    void SetSecondValue(int i, int32_t n);
    void SetThirdValue(int i, int32_t n);
    GUI_TEXT* Field(int column, int row) const;

private:
    GUI_BUTTON* ok = nullptr;
    GUI_TEXT* header[3] = {};
    GUI_TEXT* place[10] = {};
    GUI_TEXT* names[10] = {};
    GUI_TEXT* second[10] = {};
    GUI_TEXT* third[10] = {};
};
