// The controls of the GUI toolkit: frame, button, static text, scroll bar, input box, list and
// combo box. Each draws itself through one operation of its style and tells the outside world
// about changes through NotifyChanged (seen by its callback); buttons report clicks through
// their click value, which the toolkit writes into the parent.
#pragma once

#include "Gui/GuiObject.h"

#include <string>
#include <vector>

class GUI_FRAME : public GUI_OBJECT {
public:
    GUI_FRAME() { type = GUI_TYPE_FRAME; }
    void Draw(int16_t x, int16_t y) override;
    int32_t frameKind = 1; // 0 sunken, 1 raised, 2 double line
};

class GUI_BUTTON : public GUI_OBJECT {
public:
    GUI_BUTTON() { type = GUI_TYPE_BUTTON; }
    void Draw(int16_t x, int16_t y) override;
    bool HandleEvent(GUI_EVENT* event) override;
    void SetText(const char* t);
    const char* GetText() const { return text.c_str(); }
    int32_t state = 0; // 0 normal, 1 hovered, 2 pressed
private:
    void SetState(int32_t s);
    std::string text;
};

class GUI_TEXT : public GUI_OBJECT {
public:
    GUI_TEXT() { type = GUI_TYPE_TEXT; }
    void Draw(int16_t x, int16_t y) override;
    void SetText(const char* t);
    const char* GetText() const { return text.c_str(); }
    void SetAlignment(int32_t a) { alignment = a; }
    int32_t alignment = 0; // 0 left, 1 centred, 2 right
private:
    std::string text;
};

class GUI_SCROLLBAR : public GUI_OBJECT {
public:
    GUI_SCROLLBAR();
    void Update() override;
    void Draw(int16_t x, int16_t y) override;
    bool HandleEvent(GUI_EVENT* event) override;
    void ScrollBack();
    void ScrollForward();
    void RecomputeThumb();
    // Range (number of positions) and page size; the position is kept inside.
    void SetRange(int32_t r, int16_t page);
    void SetScrollPosition(int32_t p);
    int16_t TrackLength() const;

    int32_t horizontal = 0;
    int32_t range = 0;
    int32_t position = 0;
    int16_t pageSize = 1;
    int16_t thumbSize = 1;
    int16_t thumbPos = 0;
    int16_t dragOffset = 0;
    GUI_BUTTON* back = nullptr; // children, owned by the bar
    GUI_BUTTON* forward = nullptr;
    uint8_t dragging = 0;
    uint32_t repeatStart = 0;

private:
    int16_t ButtonLength() const;
    void Layout();
    void ApplyButtonStyles();
    void Clamp(int32_t before);
    bool repeatRunning = false;
    bool trackPressed = false;
    int16_t dragPixel = 0; // where the pointer last put the thumb while dragging
};

class GUI_INPUTBOX : public GUI_OBJECT {
public:
    GUI_INPUTBOX();
    void Update() override;
    void Draw(int16_t x, int16_t y) override;
    bool HandleEvent(GUI_EVENT* event) override;
    void SetText(const char* t);
    // Room for n characters (the buffer becomes n + 2 bytes); keeps what fits.
    void SetTextMax(int16_t n);
    const char* GetText() const { return buffer.data(); }

    std::vector<char> buffer; // bufferSize bytes, zero-terminated text
    int16_t bufferSize = 0;
    int16_t cursor = 0;
    int16_t firstVisible = 0;
    uint32_t blinkTime = 0;
    uint8_t cursorShown = 0;
    uint32_t lastKeyTime = 0;
    int32_t lastKey = -1;
    int16_t repeatState = 0; // 0 idle, 1 first press, 2 repeating

private:
    int16_t Length() const;
    void Changed();
    void Rescroll();
    bool TextKey(int32_t key);
};

class GUI_LIST : public GUI_OBJECT {
public:
    GUI_LIST();
    void Update() override;
    void Draw(int16_t x, int16_t y) override;
    bool HandleEvent(GUI_EVENT* event) override;
    void Clear(bool notify);
    void AddItem(const char* text);
    // The text of item index, or null.
    const char* GetItem(int16_t index) const;
    // Selects index (0 … count - 1; others leave the selection); the selection.
    int16_t Select(int16_t index);
    void FitHeight();
    void SetCentred(bool on);
    int16_t Count() const { return static_cast<int16_t>(items.size()); }
    int16_t ScrollPosition() const { return bar ? static_cast<int16_t>(bar->position) : 0; }
    int16_t ItemHeight() const { return LineHeight(); } // the height of one row

    std::vector<std::string> items;
    uint8_t centred = 0;
    uint8_t inCombobox = 0;
    int16_t selected = -1;
    int16_t hover = -1;
    GUI_SCROLLBAR* bar = nullptr; // child
    uint32_t autoScrollTime = 0;
    int16_t autoScrollDir = 0;

private:
    void Layout();
    int16_t LineHeight() const;
};

class GUI_COMBOBOX : public GUI_OBJECT {
public:
    GUI_COMBOBOX();
    void Draw(int16_t x, int16_t y) override;
    bool HandleEvent(GUI_EVENT* event) override;
    void AddItem(const char* text);
    // Selects index (0 … count - 1) and notifies when the selection changed.
    void Select(int16_t index);
    void SetCentred(bool on);
    void SetAutoFit(bool on);
    bool IsOpen() const { return list && list->IsVisible(); }
    void Close();

    uint8_t centred = 0;
    uint8_t autoFit = 0;
    int16_t selected = -1;
    GUI_LIST* list = nullptr; // child
};
