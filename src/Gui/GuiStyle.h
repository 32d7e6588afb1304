// How GUI objects look. Every GUI_OBJECT owns exactly one style; GUI_STYLE draws nothing, and
// GUI_STYLE_PRIMITIVE draws every control either from the pictures placed in its 44 numbered
// slots or, where a slot is empty, as bevelled boxes in its ten colours. The primitive style
// keeps what it drew as a cached image and rebuilds it only after Invalidate.
//
// A style has one user: handing a style in use to another object gives that object a duplicate,
// and deleting a style in use or making it the default style ends the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GUI_OBJECT;
class OSGFX;
class QUIFONT_BASE;

constexpr int GUI_STYLE_SLOTS = 44;

// Slots of the primitive style
enum : int {
    GUI_SLOT_BUTTON = 0, // 0, 1, 2: normal, hovered, pressed
    GUI_SLOT_FRAME = 3,
    GUI_SLOT_INPUT = 20, // 20, 21: normal, hovered
    GUI_SLOT_ITEM = 22,  // 22, 23: list item normal, selected
    GUI_SLOT_LISTBACK = 24,
    GUI_SLOT_VSCROLL = 26, // 26 … 31: up normal, hovered, pressed; down normal, hovered, pressed
    GUI_SLOT_HSCROLL = 34, // 34 … 39: left …, right …
    GUI_SLOT_COMBO = 41,   // 41, 42: normal, hovered
    GUI_SLOT_ARROW = 43,
};

// A picture in a slot: points at a surface it does not own.
class GUI_GFX_HOLDER {
public:
    explicit GUI_GFX_HOLDER(OSGFX* g = nullptr) : gfx(g) {}
    virtual ~GUI_GFX_HOLDER() = default;
    virtual GUI_GFX_HOLDER* Duplicate() const { return new GUI_GFX_HOLDER(gfx); }
    uint8_t inUse = 0;
    OSGFX* gfx;
};

// Colours as 0xRRGGBB; converted to the display's pixel values when drawn.
enum GUI_COLOUR : int {
    GUI_COL_FACE,
    GUI_COL_HIGHLIGHTFACE,
    GUI_COL_FIELD,
    GUI_COL_SELECTION,
    GUI_COL_SHADOW,
    GUI_COL_LIGHT,
    GUI_COL_TEXT,
    GUI_COL_HIGHLIGHTTEXT,
    GUI_COL_SELECTIONTEXT,
    GUI_COL_DISABLEDTEXT,
    GUI_COLOURS
};

class GUI_STYLE {
public:
    GUI_STYLE() = default;
    // A style in use ends the program (see above); otherwise its holders are deleted.
    virtual ~GUI_STYLE();
    GUI_STYLE(const GUI_STYLE&) = delete;
    GUI_STYLE& operator=(const GUI_STYLE&) = delete;

    // x, y: absolute screen position; w, h: the object's size.
    virtual void DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, int32_t kind) {
        (void)x, (void)y, (void)w, (void)h, (void)kind;
    }
    virtual void DrawButton(int16_t x, int16_t y, int16_t w, int16_t h, const char* text, int32_t state) {
        (void)x, (void)y, (void)w, (void)h, (void)text, (void)state;
    }
    virtual void DrawText(int16_t x, int16_t y, int16_t w, int16_t h, const char* text, int32_t alignment) {
        (void)x, (void)y, (void)w, (void)h, (void)text, (void)alignment;
    }
    virtual void DrawScrollbar(int16_t x, int16_t y, int16_t w, int16_t h, int16_t thumbPos,
                               int16_t thumbSize, bool horizontal, bool trackPressed) {
        (void)x, (void)y, (void)w, (void)h, (void)thumbPos, (void)thumbSize, (void)horizontal,
            (void)trackPressed;
    }
    virtual void DrawInputbox(int16_t x, int16_t y, int16_t w, int16_t h, const char* text, int16_t cursor,
                              int16_t firstVisible, bool cursorShown, bool hovered) {
        (void)x, (void)y, (void)w, (void)h, (void)text, (void)cursor, (void)firstVisible, (void)cursorShown,
            (void)hovered;
    }
    virtual void DrawList(int16_t x, int16_t y, int16_t w, int16_t h, const std::vector<std::string>& items,
                          int16_t marked, bool centred, int16_t firstVisible) {
        (void)x, (void)y, (void)w, (void)h, (void)items, (void)marked, (void)centred, (void)firstVisible;
    }
    virtual void DrawCombobox(int16_t x, int16_t y, int16_t w, int16_t h, const char* text, bool hovered,
                              bool centred) {
        (void)x, (void)y, (void)w, (void)h, (void)text, (void)hovered, (void)centred;
    }
    virtual void Invalidate() {}
    virtual int16_t TextWidth(const char* text) const { return (void)text, 0; }
    virtual int16_t LineHeight() const { return 0; }
    virtual GUI_STYLE* Duplicate() const;

    // Slots outside 0 … 43 are ignored. The slot's holder is deleted; a holder in use is
    // replaced by its duplicate; the owner hears GUI_EV_STYLECHANGED.
    void SetItem(int slot, GUI_GFX_HOLDER* holder);
    GUI_GFX_HOLDER* GetItem(int slot) const;
    // The picture of a slot, or null.
    OSGFX* Gfx(int slot) const;

    uint8_t inUse = 0;
    GUI_GFX_HOLDER* slots[GUI_STYLE_SLOTS] = {};
    GUI_OBJECT* owner = nullptr;

protected:
    void NotifyOwner();
    void CopySlotsTo(GUI_STYLE* other) const;
};

class GUI_STYLE_PRIMITIVE : public GUI_STYLE {
public:
    GUI_STYLE_PRIMITIVE();
    ~GUI_STYLE_PRIMITIVE() override;

    void DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, int32_t kind) override;
    void DrawButton(int16_t x, int16_t y, int16_t w, int16_t h, const char* text, int32_t state) override;
    void DrawText(int16_t x, int16_t y, int16_t w, int16_t h, const char* text, int32_t alignment) override;
    void DrawScrollbar(int16_t x, int16_t y, int16_t w, int16_t h, int16_t thumbPos, int16_t thumbSize,
                       bool horizontal, bool trackPressed) override;
    void DrawInputbox(int16_t x, int16_t y, int16_t w, int16_t h, const char* text, int16_t cursor,
                      int16_t firstVisible, bool cursorShown, bool hovered) override;
    void DrawList(int16_t x, int16_t y, int16_t w, int16_t h, const std::vector<std::string>& items,
                  int16_t marked, bool centred, int16_t firstVisible) override;
    void DrawCombobox(int16_t x, int16_t y, int16_t w, int16_t h, const char* text, bool hovered,
                      bool centred) override;
    void Invalidate() override;
    int16_t TextWidth(const char* text) const override;
    int16_t LineHeight() const override;
    GUI_STYLE* Duplicate() const override;
    virtual void DrawListItem(OSGFX* surface, int16_t x, int16_t y, int16_t w, int16_t h, const char* text,
                              bool selected, bool centred);

    // A null graphic empties the slot.
    void SetGfx(int slot, OSGFX* gfx);
    // Black text would be transparent: (0, 0, 0) is stored as (1, 1, 1) for the text colours.
    void SetTextColours(uint8_t r, uint8_t g, uint8_t b, uint8_t hr, uint8_t hg, uint8_t hb, uint8_t dr,
                        uint8_t dg, uint8_t db);
    void SetFieldBackground(uint8_t r, uint8_t g, uint8_t b);
    void SetSelectionColours(uint8_t r, uint8_t g, uint8_t b, uint8_t tr, uint8_t tg, uint8_t tb);
    // Any of the ten colours (0xRRGGBB, stored as given).
    void SetColour(GUI_COLOUR which, uint32_t rgb) { colours[which] = rgb; }
    uint32_t Colour(GUI_COLOUR which) const { return colours[which]; }
    void SetFont(QUIFONT_BASE* f) { font = f; }
    void SetDisabledFont(QUIFONT_BASE* f) { disabledFont = f; }
    void SetPressedOffset(int16_t px, int16_t py) { pressedX = px, pressedY = py; }
    bool HasCache() const { return cache != nullptr; }
    // The font the owner's text is drawn in (the disabled one for a disabled owner when set, else
    // the font, else font 2 of the program's fonts), or null.
    QUIFONT_BASE* TextFont() const;

    OSGFX* cache = nullptr; // owned
    QUIFONT_BASE* font = nullptr;
    QUIFONT_BASE* disabledFont = nullptr;
    uint32_t colours[GUI_COLOURS];
    int16_t pressedX = 1, pressedY = 1;

private:
    // The cached image of w × h (made empty when missing), or null; fresh: it was just made.
    OSGFX* Cache(int16_t w, int16_t h, bool* fresh);
    void Present(int16_t x, int16_t y);
    void Text(OSGFX* s, int16_t x, int16_t y, const char* text, GUI_COLOUR colour) const;
    uint32_t Pixel(GUI_COLOUR c) const;
    bool OwnerDisabled() const;
};
