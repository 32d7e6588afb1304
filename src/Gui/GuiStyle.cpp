/*
 * Paints the toolkit's controls from pictures, fonts and colours. Most draw calls ask Cache for a
 * surface of the object's size, paint into it only when it was just made, and let Present copy it
 * to the target with pixel value 0 left see-through. The cache is recognised by its size alone, so
 * a change of text, state or scroll position shows only after Invalidate. The slot and colour
 * setters below call it themselves; code that changes anything else must do so. Plain text and
 * picture frames bypass the cache and go straight to the target.
 */
#include "Gui/GuiStyle.h"

#include "Font/Font.h"
#include "Gfx/GfxSys.h"
#include "Gui/GuiObject.h"

#include <algorithm>
#include <cstring>

// ---- GUI_STYLE -------------------------------------------------------------------------------

GUI_STYLE::~GUI_STYLE() {
    // Whoever holds the style has to clear inUse before deleting it. GUI_Fatal does not return, so
    // the holders below are freed only for a style nobody uses.
    if (inUse) {
        const char* lines[] = {"! ERROR:GUI_STYLE: You just tried to delete a locked style!",
                               "! ERROR:GUI_STYLE: As soon as you are using a style in an object",
                               "! ERROR:GUI_STYLE: you are not allowed to delete it anymore!",
                               "! ERROR:GUI_STYLE: -- Program execution terminated - CHECK YOUR CODE!!"};
        GUI_Fatal(lines, 4);
    }
    for (GUI_GFX_HOLDER*& h : slots) {
        delete h;
        h = nullptr;
    }
}

GUI_STYLE* GUI_STYLE::Duplicate() const {
    return new GUI_STYLE();
}

// The cache goes first, even without an owner, so that an owner redrawing in answer to the event
// cannot get the old image. DispatchSelf keeps the event from the owner's children, which have
// styles of their own.
void GUI_STYLE::NotifyOwner() {
    Invalidate();
    if (!owner) return;
    GUI_EVENT e = GUI_EVENT::Make(GUI_EV_STYLECHANGED);
    owner->DispatchSelf(&e);
}

void GUI_STYLE::SetItem(int slot, GUI_GFX_HOLDER* holder) {
    if (slot < 0 || slot >= GUI_STYLE_SLOTS) return;
    // Duplicating before the delete matters when a slot is given the holder it already contains:
    // that holder is in use, so the copy is made while it still exists. A holder not yet in use is
    // taken over as it is and belongs to the style from here on.
    if (holder && holder->inUse) holder = holder->Duplicate();
    delete slots[slot];
    slots[slot] = holder;
    if (holder) holder->inUse = 1;
    NotifyOwner();
}

GUI_GFX_HOLDER* GUI_STYLE::GetItem(int slot) const {
    return slot >= 0 && slot < GUI_STYLE_SLOTS ? slots[slot] : nullptr;
}

OSGFX* GUI_STYLE::Gfx(int slot) const {
    const GUI_GFX_HOLDER* h = GetItem(slot);
    return h ? h->gfx : nullptr;
}

// The target's slots are overwritten without being deleted, so they must be empty, as in a style
// just constructed. The plain holder's Duplicate copies only the surface pointer: both styles then
// show the same surface, but each deletes its own holder.
void GUI_STYLE::CopySlotsTo(GUI_STYLE* other) const {
    for (int i = 0; i < GUI_STYLE_SLOTS; ++i)
        if (slots[i]) {
            other->slots[i] = slots[i]->Duplicate();
            other->slots[i]->inUse = 1;
        }
}

// ---- GUI_STYLE_PRIMITIVE ---------------------------------------------------------------------

namespace {
uint32_t NotBlack(uint8_t r, uint8_t g, uint8_t b) {
    // Pixel value 0 is skipped by the keyed copy, so black text would become holes in the cached
    // image. (0, 0, 0) becomes 0x010101, while a colour such as (0, 0, 1) is kept.
    if (!r && !g && !b) r = g = b = 1;
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}
uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}
} // namespace

GUI_STYLE_PRIMITIVE::GUI_STYLE_PRIMITIVE() {
    // The colour array has no initialiser in the class, so each of its ten entries needs a value
    // here. Rgb packs red into the high byte: (0, 0, 150) is stored as 0x000096.
    colours[GUI_COL_FACE] = Rgb(100, 100, 100);
    colours[GUI_COL_HIGHLIGHTFACE] = Rgb(120, 120, 120);
    colours[GUI_COL_FIELD] = Rgb(255, 255, 255);
    colours[GUI_COL_SELECTION] = Rgb(0, 0, 150);
    colours[GUI_COL_SHADOW] = Rgb(78, 78, 78);
    colours[GUI_COL_LIGHT] = Rgb(140, 140, 140);
    colours[GUI_COL_TEXT] = Rgb(30, 30, 30);
    colours[GUI_COL_HIGHLIGHTTEXT] = Rgb(80, 80, 80);
    colours[GUI_COL_SELECTIONTEXT] = Rgb(255, 255, 255);
    colours[GUI_COL_DISABLEDTEXT] = Rgb(150, 150, 150);
}

GUI_STYLE_PRIMITIVE::~GUI_STYLE_PRIMITIVE() {
    // The cache has to go here, because the base destructor cannot reach it: a virtual call made
    // there would run the empty base Invalidate.
    Invalidate();
}

// The copy starts without cache, owner or inUse mark, so it can be handed to another object and
// paints its own image at that object's size. Fonts are shared by pointer.
GUI_STYLE* GUI_STYLE_PRIMITIVE::Duplicate() const {
    auto* s = new GUI_STYLE_PRIMITIVE();
    s->font = font;
    s->disabledFont = disabledFont;
    std::memcpy(s->colours, colours, sizeof colours);
    s->pressedX = pressedX, s->pressedY = pressedY;
    CopySlotsTo(s);
    return s;
}

void GUI_STYLE_PRIMITIVE::SetGfx(int slot, OSGFX* gfx) {
    if (slot < 0 || slot >= GUI_STYLE_SLOTS) return;
    if (!gfx) {
        delete slots[slot];
        slots[slot] = nullptr;
    } else if (slots[slot]) {
        // An existing holder is kept and only pointed at the new surface. The former surface is
        // not deleted, since holders do not own what they show.
        slots[slot]->gfx = gfx;
    } else {
        slots[slot] = new GUI_GFX_HOLDER(gfx);
        slots[slot]->inUse = 1;
    }
    NotifyOwner();
}

// Only the cache is dropped here; unlike a slot change, a colour change sends the owner no event.
void GUI_STYLE_PRIMITIVE::SetTextColours(uint8_t r, uint8_t g, uint8_t b, uint8_t hr, uint8_t hg, uint8_t hb,
                                         uint8_t dr, uint8_t dg, uint8_t db) {
    colours[GUI_COL_TEXT] = NotBlack(r, g, b);
    colours[GUI_COL_HIGHLIGHTTEXT] = NotBlack(hr, hg, hb);
    colours[GUI_COL_DISABLEDTEXT] = NotBlack(dr, dg, db);
    Invalidate();
}

void GUI_STYLE_PRIMITIVE::SetFieldBackground(uint8_t r, uint8_t g, uint8_t b) {
    colours[GUI_COL_FIELD] = Rgb(r, g, b);
    Invalidate();
}

void GUI_STYLE_PRIMITIVE::SetSelectionColours(uint8_t r, uint8_t g, uint8_t b, uint8_t tr, uint8_t tg,
                                              uint8_t tb) {
    // The background may stay black, unlike the text: DrawListItem skips the fill for pixel value
    // 0, so a black selection leaves whatever lies behind the row visible.
    colours[GUI_COL_SELECTION] = Rgb(r, g, b);
    colours[GUI_COL_SELECTIONTEXT] = NotBlack(tr, tg, tb);
    Invalidate();
}

void GUI_STYLE_PRIMITIVE::Invalidate() {
    delete cache;
    cache = nullptr;
}

bool GUI_STYLE_PRIMITIVE::OwnerDisabled() const {
    return owner && (owner->flags & GUI_DISABLED);
}

QUIFONT_BASE* GUI_STYLE_PRIMITIVE::TextFont() const {
    if (OwnerDisabled() && disabledFont) return disabledFont;
    if (font) return font;
    if (guicontrol && guicontrol->Fonts()) return guicontrol->Fonts()->GetFont(2);
    return nullptr;
}

// Measures in the font TextFont picks at this moment, the same one Text draws with, so centring
// also fits a disabled owner whose font differs. Without a font or text the width is 0.
int16_t GUI_STYLE_PRIMITIVE::TextWidth(const char* text) const {
    QUIFONT_BASE* f = TextFont();
    return f && text ? f->TextWidth(text, 0) : 0;
}

int16_t GUI_STYLE_PRIMITIVE::LineHeight() const {
    // The row height follows the normal item picture if there is one, else the font, plus 2
    // pixels: a font 12 high gives rows of 14. The selected picture has no influence on it.
    if (OSGFX* g = Gfx(GUI_SLOT_ITEM)) return static_cast<int16_t>(g->height + 2);
    QUIFONT_BASE* f = TextFont();
    return static_cast<int16_t>((f ? f->Height() : 0) + 2);
}

// Splits 0xRRGGBB into its bytes for the display's conversion; each cast keeps the low 8 bits of
// the shifted value. Without a graphics system the result is 0, which DrawList and DrawListItem
// take as nothing to fill.
uint32_t GUI_STYLE_PRIMITIVE::Pixel(GUI_COLOUR c) const {
    if (!gfxsys) return 0;
    const uint32_t v = colours[c];
    return gfxsys->ColorRGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v));
}

OSGFX* GUI_STYLE_PRIMITIVE::Cache(int16_t w, int16_t h, bool* fresh) {
    *fresh = false;
    // Only the size decides whether the image is reused: an image of 100 × 20 serves the next 100
    // × 20 request whatever the text or state, while 100 × 24 discards it and starts anew.
    if (cache && cache->width == w && cache->height == h) return cache;
    Invalidate();
    if (!gfxsys || w <= 0 || h <= 0) return nullptr;
    OSGFX* s = gfxsys->CreateOSGFX();
    if (!s) return nullptr;
    // A surface that could not be created is never stored, so the cache stays null and the next
    // draw tries again.
    if (s->Create(0, 0, w, h, 0) != 0) {
        delete s;
        return nullptr;
    }
    // A fresh surface holds whatever the memory held: clear it to the transparent colour, so a
    // smaller slot picture leaves the rest see-through.
    s->DirectFill(0u);
    cache = s;
    *fresh = true;
    return cache;
}

void GUI_STYLE_PRIMITIVE::Present(int16_t x, int16_t y) {
    OSGFX* target = guicontrol ? guicontrol->Target() : gfxsys ? gfxsys->drawSurface : nullptr;
    if (!cache || !target) return;
    // Copy takes no position, so the surface itself carries the place on the target and must be
    // given it before each copy.
    cache->x = x, cache->y = y;
    cache->Copy(target, OSGFX_KEYED);
}

void GUI_STYLE_PRIMITIVE::Text(OSGFX* s, int16_t x, int16_t y, const char* text, GUI_COLOUR colour) const {
    QUIFONT_BASE* f = TextFont();
    if (!f || !text || !*text) return;
    // The owner's disabled state overrides the colour asked for, so the draw methods can pass
    // their normal or hovered colour without checking it.
    if (OwnerDisabled()) colour = GUI_COL_DISABLEDTEXT;
    f->DrawText(s, x, y, Pixel(colour), 0, text, 0);
}

namespace {
// The bottom and right lines come last, so the top right and bottom left corner pixels take the
// second colour. Light before shadow looks raised, the reverse sunken. For a height of 20 the
// bottom line lies at y + 19.
void Bevel(OSGFX* s, int16_t x, int16_t y, int16_t w, int16_t h, uint32_t topLeft, uint32_t bottomRight) {
    s->HLine(x, y, w, topLeft);
    s->VLine(x, y, h, topLeft);
    s->HLine(x, static_cast<int16_t>(y + h - 1), w, bottomRight);
    s->VLine(static_cast<int16_t>(x + w - 1), y, h, bottomRight);
}
void Picture(OSGFX* picture, OSGFX* onto, int16_t x, int16_t y) {
    if (picture && onto) picture->CopyPartTo(0, 0, 0, 0, onto, x, y, OSGFX_KEYED);
}
int16_t FontHeight(const QUIFONT_BASE* f) {
    return static_cast<int16_t>(f ? f->Height() : 0);
}
} // namespace

void GUI_STYLE_PRIMITIVE::DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, int32_t kind) {
    bool anyPicture = false;
    // One filled slot from 3 to 11 is enough to replace the drawn box by the picture way.
    for (int i = 3; i <= 11; ++i)
        anyPicture = anyPicture || slots[i];
    if (anyPicture) {
        // The frame's picture is drawn as it is: it needs no cached copy of itself.
        OSGFX* pic = Gfx(GUI_SLOT_FRAME);
        OSGFX* target = guicontrol ? guicontrol->Target() : gfxsys ? gfxsys->drawSurface : nullptr;
        if (pic && target) {
            // The surface may be shared with other styles, each placing it elsewhere, so its
            // position is set anew for every draw.
            pic->x = x, pic->y = y;
            pic->Copy(target, OSGFX_KEYED);
        }
        return;
    }
    bool fresh = false;
    OSGFX* s = Cache(w, h, &fresh);
    if (!s) return;
    if (fresh && s->Lock() == 0) {
        s->FillRect(0, 0, w, h, Pixel(GUI_COL_FACE));
        // Kind 1 is a raised box and kind 0 a sunken one; other kinds get a double border, whose
        // inner rectangle is 98 × 48 for a frame of 100 × 50.
        if (kind == 1) {
            Bevel(s, 0, 0, w, h, Pixel(GUI_COL_LIGHT), Pixel(GUI_COL_SHADOW));
        } else if (kind == 0) {
            Bevel(s, 0, 0, w, h, Pixel(GUI_COL_SHADOW), Pixel(GUI_COL_LIGHT));
        } else {
            s->Rectangle(0, 0, w, h, Pixel(GUI_COL_SHADOW));
            s->Rectangle(1, 1, static_cast<int16_t>(w - 2), static_cast<int16_t>(h - 2),
                         Pixel(GUI_COL_HIGHLIGHTFACE));
        }
        s->Unlock();
    }
    Present(x, y);
}

void GUI_STYLE_PRIMITIVE::DrawButton(int16_t x, int16_t y, int16_t w, int16_t h, const char* text,
                                     int32_t state) {
    bool fresh = false;
    OSGFX* s = Cache(w, h, &fresh);
    if (!s) return;
    if (fresh) {
        // The clamp keeps the slot within the three button pictures whatever state the caller
        // passes.
        const int slot = GUI_SLOT_BUTTON + std::clamp(state, 0, 2);
        if (OSGFX* pic = Gfx(slot)) {
            Picture(pic, s, 0, 0);
        } else if (s->Lock() == 0) {
            s->FillRect(0, 0, w, h, Pixel(state == 0 ? GUI_COL_FACE : GUI_COL_HIGHLIGHTFACE));
            if (state == 2) {
                Bevel(s, 0, 0, w, h, Pixel(GUI_COL_SHADOW), Pixel(GUI_COL_LIGHT));
            } else {
                Bevel(s, 0, 0, w, h, Pixel(GUI_COL_LIGHT), Pixel(GUI_COL_SHADOW));
            }
            s->Unlock();
        }
        if (text && *text) {
            QUIFONT_BASE* f = TextFont();
            // Centres the label: a 41 pixel text in a button 100 wide starts at 50 - 20 = 30. When
            // pressed it moves by the pressed offset, by default to 31, so that it seems to sink
            // with the button.
            int16_t tx = static_cast<int16_t>(w / 2 - TextWidth(text) / 2);
            int16_t ty = static_cast<int16_t>(h / 2 - FontHeight(f) / 2);
            if (state == 2)
                tx = static_cast<int16_t>(tx + pressedX), ty = static_cast<int16_t>(ty + pressedY);
            Text(s, tx, ty, text, state == 0 ? GUI_COL_TEXT : GUI_COL_HIGHLIGHTTEXT);
        }
    }
    Present(x, y);
}

// Nothing is cached here, so a new text shows at the next draw without Invalidate. With x = 10, w
// = 100 and a text 40 wide, alignment 1 starts at 40, alignment 2 at 70 and other values at 10.
void GUI_STYLE_PRIMITIVE::DrawText(int16_t x, int16_t y, int16_t w, int16_t /*h*/, const char* text,
                                   int32_t alignment) {
    OSGFX* target = guicontrol ? guicontrol->Target() : gfxsys ? gfxsys->drawSurface : nullptr;
    QUIFONT_BASE* f = TextFont();
    if (!target || !f || !text || !*text) return;
    int16_t tx = x;
    if (alignment == 1) tx = static_cast<int16_t>(x + w / 2 - TextWidth(text) / 2);
    if (alignment == 2) tx = static_cast<int16_t>(x + w - TextWidth(text));
    // The text's top stands at y whatever the field's height: the screens place their text
    // fields where the artwork wants the line.
    Text(target, tx, y, text, GUI_COL_TEXT);
}

void GUI_STYLE_PRIMITIVE::DrawScrollbar(int16_t x, int16_t y, int16_t w, int16_t h, int16_t thumbPos,
                                        int16_t thumbSize, bool horizontal, bool trackPressed) {
    bool fresh = false;
    OSGFX* s = Cache(w, h, &fresh);
    if (!s) return;
    if (fresh && s->Lock() == 0) {
        s->FillRect(0, 0, w, h, Pixel(trackPressed ? GUI_COL_FACE : GUI_COL_HIGHLIGHTFACE));
        Bevel(s, 0, 0, w, h, Pixel(GUI_COL_SHADOW), Pixel(GUI_COL_LIGHT));
        // thumbPos and thumbSize are pixels along the bar, counted from its own start; across it
        // the thumb fills the full thickness. A horizontal bar 16 high with position 30 and size
        // 20 gets its thumb at (30, 0), 20 × 16. A moved thumb needs Invalidate to show.
        const int16_t tx = horizontal ? thumbPos : 0, ty = horizontal ? 0 : thumbPos;
        const int16_t tw = horizontal ? thumbSize : w, th = horizontal ? h : thumbSize;
        s->FillRect(tx, ty, tw, th, Pixel(GUI_COL_FACE));
        Bevel(s, tx, ty, tw, th, Pixel(GUI_COL_LIGHT), Pixel(GUI_COL_SHADOW));
        s->Unlock();
    }
    Present(x, y);
}

void GUI_STYLE_PRIMITIVE::DrawInputbox(int16_t x, int16_t y, int16_t w, int16_t h, const char* text,
                                       int16_t cursor, int16_t firstVisible, bool cursorShown, bool hovered) {
    bool fresh = false;
    OSGFX* s = Cache(w, h, &fresh);
    if (!s) return;
    if (fresh) {
        // The hovered picture is optional: without it the normal one is used, and the drawn field
        // appears only when that is missing too.
        OSGFX* pic = Gfx(hovered && Gfx(GUI_SLOT_INPUT + 1) ? GUI_SLOT_INPUT + 1 : GUI_SLOT_INPUT);
        if (pic) {
            Picture(pic, s, 0, 0);
        } else if (s->Lock() == 0) {
            s->FillRect(0, 0, w, h, Pixel(GUI_COL_FIELD));
            Bevel(s, 0, 0, w, h, Pixel(GUI_COL_SHADOW), Pixel(GUI_COL_LIGHT));
            s->Unlock();
        }
        QUIFONT_BASE* f = TextFont();
        const int len = text ? static_cast<int>(std::strlen(text)) : 0;
        // The clamp keeps text + firstVisible inside the string, at most on its terminating zero.
        firstVisible = static_cast<int16_t>(std::clamp<int>(firstVisible, 0, len));
        const int16_t ty = static_cast<int16_t>(h / 2 - FontHeight(f) / 2);
        if (text) Text(s, 4, ty, text + firstVisible, GUI_COL_TEXT);
        if (cursorShown && f) {
            // Only the characters between the first visible one and the cursor are measured. With
            // 10 characters, firstVisible 3 and cursor 7, that is 4 characters from index 3. A
            // cursor left of the visible part is clamped to 0 and stands at the left edge. A null
            // text has length 0, which keeps the count at 0 as well.
            std::string before(
                text ? text + firstVisible : "",
                static_cast<size_t>(std::clamp<int>(cursor - firstVisible, 0, len - firstVisible)));
            // The text starts at 4, so adding 3 puts the cursor one pixel before the next
            // character.
            const int16_t cx = static_cast<int16_t>(TextWidth(before.c_str()) + 3);
            if (s->Lock() == 0) {
                s->VLine(cx, ty, FontHeight(f), Pixel(GUI_COL_TEXT));
                s->Unlock();
            }
        }
    }
    Present(x, y);
}

void GUI_STYLE_PRIMITIVE::DrawListItem(OSGFX* s, int16_t x, int16_t y, int16_t w, int16_t h, const char* text,
                                       bool selected, bool centred) {
    if (OSGFX* pic = Gfx(selected ? GUI_SLOT_ITEM + 1 : GUI_SLOT_ITEM)) {
        Picture(pic, s, x, y);
    } else {
        const uint32_t c = Pixel(selected ? GUI_COL_SELECTION : GUI_COL_FIELD);
        // With pixel value 0 the row is not filled, so a black field colour lets the list's
        // background picture show through the unselected rows.
        if (c && s->Lock() == 0) {
            s->FillRect(x, y, w, h, c);
            s->Unlock();
        }
    }
    if (!text || !*text) return;
    QUIFONT_BASE* f = TextFont();
    const int16_t tx =
        centred ? static_cast<int16_t>(x + w / 2 - TextWidth(text) / 2) : static_cast<int16_t>(x + 4);
    const int16_t ty = static_cast<int16_t>(y + h / 2 - FontHeight(f) / 2);
    Text(s, tx, ty, text, selected ? GUI_COL_SELECTIONTEXT : GUI_COL_TEXT);
}

void GUI_STYLE_PRIMITIVE::DrawList(int16_t x, int16_t y, int16_t w, int16_t h,
                                   const std::vector<std::string>& items, int16_t marked, bool centred,
                                   int16_t firstVisible) {
    bool fresh = false;
    OSGFX* s = Cache(w, h, &fresh);
    if (!s) return;
    if (fresh) {
        const uint32_t field = Pixel(GUI_COL_FIELD);
        if (field && s->Lock() == 0) {
            s->FillRect(0, 0, w, h, field);
            s->Unlock();
        }
        // The background lies over the field colour and under the rows, so this order must stay.
        // An empty slot gives null, which Picture ignores.
        Picture(Gfx(GUI_SLOT_LISTBACK), s, 0, 0);
        const int16_t lh = LineHeight();
        // The scroll bar (when shown) lies over the right edge: items leave room for it.
        int16_t itemW = w;
        // The width left for items becomes part of the cached image, so showing or hiding the
        // scroll bar takes effect only after Invalidate. A list 200 wide with a visible bar of 16
        // gets rows of 184.
        if (owner)
            for (GUI_OBJECT* c : owner->Children())
                if (c->type == GUI_TYPE_SCROLLBAR && c->IsVisible())
                    itemW = static_cast<int16_t>(w - c->width);
        // Whole rows only: a list whose height is no multiple of the row leaves the rest of its
        // field empty instead of showing the next row cut in half (the scroll bar's page is the
        // rows that fit whole).
        int16_t iy = 0;
        // With h = 50 and rows of 16, rows start at 0, 16 and 32; a fourth would end at 64 and is
        // left out. The test for lh above 0 is needed because iy would otherwise never advance. A
        // negative firstVisible starts at item 0, and a marked index of -1 selects nothing.
        for (int i = std::max<int>(0, firstVisible);
             i < static_cast<int>(items.size()) && lh > 0 && iy + lh <= h; ++i) {
            DrawListItem(s, 0, iy, itemW, lh, items[static_cast<size_t>(i)].c_str(), i == marked, centred);
            iy = static_cast<int16_t>(iy + lh);
        }
    }
    Present(x, y);
}

void GUI_STYLE_PRIMITIVE::DrawCombobox(int16_t x, int16_t y, int16_t w, int16_t h, const char* text,
                                       bool hovered, bool centred) {
    bool fresh = false;
    OSGFX* s = Cache(w, h, &fresh);
    if (!s) return;
    if (fresh) {
        OSGFX* pic = Gfx(hovered && Gfx(GUI_SLOT_COMBO + 1) ? GUI_SLOT_COMBO + 1 : GUI_SLOT_COMBO);
        if (pic) {
            Picture(pic, s, 0, 0);
        } else if (s->Lock() == 0) {
            s->FillRect(0, 0, w, h, Pixel(GUI_COL_FACE));
            Bevel(s, 0, 0, w, h, Pixel(GUI_COL_LIGHT), Pixel(GUI_COL_SHADOW));
            s->Unlock();
        }
        // The arrow goes on top of either background, 5 pixels from the right edge and 2 above the
        // middle: a 10 × 8 arrow in a box of 120 × 20 lands at (105, 4).
        if (OSGFX* arrow = Gfx(GUI_SLOT_ARROW))
            Picture(arrow, s, static_cast<int16_t>(w - arrow->width - 5),
                    static_cast<int16_t>(h / 2 - arrow->height / 2 - 2));
        if (text && *text) {
            QUIFONT_BASE* f = TextFont();
            // The arrow's width is not subtracted, so centred text is centred on the whole box.
            const int16_t tx = centred ? static_cast<int16_t>(w / 2 - TextWidth(text) / 2) : int16_t{4};
            Text(s, tx, static_cast<int16_t>(h / 2 - FontHeight(f) / 2), text,
                 hovered ? GUI_COL_HIGHLIGHTTEXT : GUI_COL_TEXT);
        }
    }
    Present(x, y);
}
