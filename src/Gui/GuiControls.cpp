/*
 * Draws and runs the controls of the game's windows: frame, button, text, scroll bar, input box,
 * list and combo box. Events reach a control through HandleEvent, which changes its fields and
 * asks for a redraw; Draw then hands those fields to the style and shows nothing without one. Work
 * that depends on time, such as the blinking cursor and held scroll buttons, is done in Update.
 * The larger controls are built from smaller ones: a combo box holds a list, a list holds a scroll
 * bar, and the bar holds two buttons. Changes travel outwards through callbacks, and notices are
 * sent when a value really changes, which keeps them from going round in circles.
 */
#include "Gui/GuiControls.h"

#include "Gui/GuiStyle.h"
#include "Input/KeyTables.h"

#include <algorithm>
#include <cstring>

namespace {
// Gives 0 while there is no GUI control object. The callers work with unsigned differences, so a
// wrap of the clock does not disturb them.
uint32_t Now() {
    return guicontrol ? guicontrol->Now() : 0;
}
} // namespace

// ---- frame, button, text ---------------------------------------------------------------------

void GUI_FRAME::Draw(int16_t px, int16_t py) {
    if (style) style->DrawFrame(px, py, width, height, frameKind);
}

void GUI_BUTTON::Draw(int16_t px, int16_t py) {
    if (style) style->DrawButton(px, py, width, height, text.c_str(), state);
}

void GUI_BUTTON::SetText(const char* t) {
    text = t ? t : "";
    Invalidate();
}

void GUI_BUTTON::SetState(int32_t s) {
    // No redraw is asked for when nothing changes. The states are 0 at rest, 1 under the pointer
    // and 2 pressed.
    if (s == state) return;
    state = s;
    Invalidate();
}

bool GUI_BUTTON::HandleEvent(GUI_EVENT* e) {
    switch (e->type) {
    case GUI_EV_MOUSEENTER:
        // A pressed button stays pressed when the pointer leaves and comes back. The release ends
        // that state and looks where the pointer is.
        if (state != 2) SetState(1);
        return true;
    case GUI_EV_MOUSELEAVE:
        if (state == 1) SetState(0);
        return true;
    case GUI_EV_PRESS:
        SetState(2);
        return true;
    case GUI_EV_RELEASE:
        SetState(MouseInside() ? 1 : 0);
        return true;
    default:
        return false;
    }
}

void GUI_TEXT::Draw(int16_t px, int16_t py) {
    if (style) style->DrawText(px, py, width, height, text.c_str(), alignment);
}

void GUI_TEXT::SetText(const char* t) {
    text = t ? t : "";
    Invalidate();
}

// ---- scroll bar ------------------------------------------------------------------------------

GUI_SCROLLBAR::GUI_SCROLLBAR() {
    type = GUI_TYPE_SCROLLBAR;
    back = new GUI_BUTTON();
    forward = new GUI_BUTTON();
    // Update tells the two buttons apart by these values when it reads lastClickValue.
    back->SetClickValue(3);
    forward->SetClickValue(4);
    back->SetSize(16, 16);
    forward->SetSize(16, 16);
    back->SetText("^");
    forward->SetText("v");
    AddObject(back);
    AddObject(forward);
}

int16_t GUI_SCROLLBAR::ButtonLength() const {
    return horizontal ? back->width : back->height;
}

int16_t GUI_SCROLLBAR::TrackLength() const {
    const int16_t length = horizontal ? width : height;
    // The part between the two buttons, and 0 when they leave no room: a bar 100 high with buttons
    // of 16 has a track of 68.
    return static_cast<int16_t>(std::max(0, length - 2 * ButtonLength()));
}

// Places the buttons and works out the thumb's length. Draw calls it each time, so sizes are set
// just where they differ.
void GUI_SCROLLBAR::Layout() {
    if (horizontal) {
        back->x = 0, back->y = 0;
        forward->x = static_cast<int16_t>(width - 16), forward->y = 0;
        if (back->width != 16 || back->height != height) back->SetSize(16, height);
        if (forward->width != 16 || forward->height != height) forward->SetSize(16, height);
    } else {
        back->x = 0, back->y = 0;
        forward->x = 0, forward->y = static_cast<int16_t>(height - 16);
        if (back->width != width || back->height != 16) back->SetSize(width, 16);
        if (forward->width != width || forward->height != 16) forward->SetSize(width, 16);
    }
    const int16_t track = TrackLength();
    // A bar without positions shows a thumb over the whole track (no division by a zero range).
    int32_t size = range > 0 ? static_cast<int32_t>(static_cast<int64_t>(pageSize) * track / range) : track;
    // The thumb is at least 1 pixel long and no longer than the track. With a range of 40, a page
    // of 10 and a track of 68 it is 68 * 10 / 40 = 17.
    size = std::clamp<int32_t>(size, 1, std::max<int16_t>(1, track));
    if (size != thumbSize) {
        thumbSize = static_cast<int16_t>(size);
        RecomputeThumb();
    }
}

// Puts the thumb where the position belongs. With range 40, page 10 and track 68, the last
// position 30 gives pixel 51, and the thumb of 17 then ends exactly at the end of the track. The
// product is formed in 64 bits so that a long range does not overflow it.
void GUI_SCROLLBAR::RecomputeThumb() {
    const int16_t track = TrackLength();
    int32_t pos = range > 0 ? static_cast<int32_t>(static_cast<int64_t>(track) * position / range) : 0;
    thumbPos = static_cast<int16_t>(std::clamp<int32_t>(pos, 0, std::max(0, track - thumbSize)));
    Invalidate();
}

void GUI_SCROLLBAR::SetRange(int32_t r, int16_t page) {
    range = std::max(0, r);
    pageSize = std::max<int16_t>(1, page);
    // Passing the present position means that a notice goes out only if the new range forces it to
    // move.
    Clamp(position);
    Layout();
    // Layout places the thumb anew only when its length changed, so this is done here for a
    // changed range with the same length.
    RecomputeThumb();
}

void GUI_SCROLLBAR::SetScrollPosition(int32_t p) {
    const int32_t before = position;
    position = p;
    Clamp(before);
}

// Brings the position into range and sends one notice if it differs from before. Callers can
// therefore write any value first and hand over the old one: with range 25 and page 10, a jump to
// 22 ends at 15.
void GUI_SCROLLBAR::Clamp(int32_t before) {
    // The last position shows a full page: positions run 0 … range - pageSize.
    position = std::clamp(position, 0, std::max(0, range - pageSize));
    if (position != before) {
        RecomputeThumb();
        NotifyChanged();
    }
}

void GUI_SCROLLBAR::ScrollBack() {
    if (position > 0) {
        --position;
        NotifyChanged();
    }
    RecomputeThumb();
}

void GUI_SCROLLBAR::ScrollForward() {
    // Stops when the last line is in view, the same limit as in Clamp.
    if (position + pageSize < range) {
        ++position;
        NotifyChanged();
    }
    RecomputeThumb();
}

void GUI_SCROLLBAR::Update() {
    const int16_t clicked = lastClickValue;
    // Cleared after reading, so that one click scrolls one line and not one in each frame.
    lastClickValue = 0;
    if (clicked == 3) ScrollBack();
    if (clicked == 4) ScrollForward();
    // A button counts as held when it looks pressed and the lowest bit of buttonsDown is set.
    GUI_BUTTON* held = back->state == 2 && (back->buttonsDown & 1)         ? back
                       : forward->state == 2 && (forward->buttonsDown & 1) ? forward
                                                                           : nullptr;
    if (!held) {
        repeatRunning = false;
        return;
    }
    const uint32_t now = Now();
    if (!repeatRunning) {
        repeatRunning = true;
        repeatStart = now;
    } else if (now - repeatStart >= 250) {
        if (held == back) {
            ScrollBack();
        } else {
            ScrollForward();
        }
    }
}

void GUI_SCROLLBAR::Draw(int16_t px, int16_t py) {
    // Done before the drawing, so that the buttons and the thumb fit a size changed since the last
    // frame.
    Layout();
    if (!style) return;
    const int16_t bl = ButtonLength(), track = TrackLength();
    if (track <= 0) return;
    if (horizontal) {
        style->DrawScrollbar(static_cast<int16_t>(px + bl), py, track, height, thumbPos, thumbSize, true,
                             trackPressed);
    } else {
        style->DrawScrollbar(px, static_cast<int16_t>(py + bl), width, track, thumbPos, thumbSize, false,
                             trackPressed);
    }
}

// Gives each button its own copy of the style, with the bar's three pictures for it in the button
// slots. The back button takes slots first to first + 2 and the forward button first + 3 to first
// + 5.
void GUI_SCROLLBAR::ApplyButtonStyles() {
    if (!style) return;
    const int first = horizontal ? GUI_SLOT_HSCROLL : GUI_SLOT_VSCROLL;
    GUI_BUTTON* buttons[2] = {back, forward};
    for (int b = 0; b < 2; ++b) {
        GUI_STYLE* s = style->Duplicate();
        for (int i = 0; i < 3; ++i) {
            GUI_GFX_HOLDER* h = style->GetItem(first + 3 * b + i);
            s->SetItem(GUI_SLOT_BUTTON + i, h ? h->Duplicate() : nullptr);
        }
        buttons[b]->SetStyle(s);
        // A picture shows its own arrow; the plain look shows it as text.
        const char* arrow = b == 0 ? (horizontal ? "<" : "^") : (horizontal ? ">" : "v");
        buttons[b]->SetText(s->GetItem(GUI_SLOT_BUTTON) ? "" : arrow);
    }
}

bool GUI_SCROLLBAR::HandleEvent(GUI_EVENT* e) {
    const int32_t before = position;
    const int16_t bl = ButtonLength(), track = TrackLength();
    // Measured from the end of the back button, so 0 is the first pixel of the track and negative
    // values lie on that button.
    const int16_t along =
        static_cast<int16_t>((horizontal ? e->x - absX : e->y - absY) - bl); // position on the track
    bool result = false;
    switch (e->type) {
    case GUI_EV_RESIZED:
        // The longer side sets the direction. A square bar keeps the one it has.
        if (width < height && horizontal) {
            horizontal = 0;
        } else if (width > height && !horizontal) {
            horizontal = 1;
        }
        ApplyButtonStyles();
        Layout();
        RecomputeThumb();
        break;
    case GUI_EV_STYLECHANGED:
        ApplyButtonStyles();
        break;
    case GUI_EV_PRESS:
    case GUI_EV_DOUBLEPRESS:
        // Presses on the two buttons are not the track's business.
        if (along < 0 || along >= track) break;
        if (along >= thumbPos && along < thumbPos + thumbSize) {
            dragging = 1;
            // Remembers where the thumb was gripped, so that it does not jump to the pointer with
            // its edge.
            dragOffset = static_cast<int16_t>(along - thumbPos);
            dragPixel = thumbPos;
        } else {
            trackPressed = true;
            // May go past either end; Clamp at the end of the method corrects it and sends the
            // notice.
            position += along < thumbPos ? -pageSize : pageSize;
            Invalidate();
        }
        result = true;
        break;
    case GUI_EV_MOUSEMOVE:
        // A thumb as long as the track has no room to move, and the division below would be by 0.
        if (dragging && track > thumbSize) {
            // The list moves only when the pointer moves the thumb: the press itself and moves
            // that leave the thumb where it is (the press's own move event among them) change
            // nothing, so the position is not computed back from a thumb it put there.
            const auto pixel =
                static_cast<int16_t>(std::clamp<int32_t>(along - dragOffset, 0, track - thumbSize));
            if (pixel == dragPixel) break;
            // Keeps the pixel the pointer asked for, since Clamp may put the thumb elsewhere. With
            // track 68, thumb 17, range 40 and page 10, pixel 25 gives 25 * 30 / 51 = 14, and
            // position 14 belongs to pixel 23. A pointer at rest still compares equal to 25.
            dragPixel = pixel;
            thumbPos = pixel;
            // The thumb's travel spans the positions 0 … range - pageSize.
            position = static_cast<int32_t>(static_cast<int64_t>(thumbPos) * std::max(0, range - pageSize) /
                                            (track - thumbSize));
            Invalidate();
        }
        break;
    case GUI_EV_RELEASE:
        if (dragging || trackPressed) Invalidate();
        dragging = 0;
        trackPressed = false;
        // After a drag the thumb may stand between two positions, and this puts it back on the
        // place of the present one.
        if (position == before) RecomputeThumb();
        break;
    default:
        break;
    }
    // One place for all the cases above that changed the position, so a press or a drag sends at
    // most one notice.
    if (e->type != GUI_EV_CHANGED) Clamp(before);
    return result;
}

// ---- input box -------------------------------------------------------------------------------

GUI_INPUTBOX::GUI_INPUTBOX() {
    type = GUI_TYPE_INPUTBOX;
    flags |= GUI_FOCUSABLE;
    buffer.assign(80, 0);
    bufferSize = 80;
}

// Counts up to the first zero byte, so the buffer must keep one at its end.
int16_t GUI_INPUTBOX::Length() const {
    return static_cast<int16_t>(std::strlen(buffer.data()));
}

void GUI_INPUTBOX::SetText(const char* t) {
    if (bufferSize <= 0) {
        if (guicontrol) guicontrol->Log("!ERROR: GUI_INPUTBOX::SetText(): no text array");
        return;
    }
    // Filling the whole buffer with zeros first leaves the last byte 0, as strncpy copies at most
    // bufferSize - 1 characters and does not end a cut text itself.
    std::fill(buffer.begin(), buffer.end(), 0);
    if (t) std::strncpy(buffer.data(), t, static_cast<size_t>(bufferSize - 1));
    // The cursor stands after the text, where a player goes on typing.
    cursor = Length();
    firstVisible = 0;
    Rescroll();
    Invalidate();
}

// Changes the limit for typed text and keeps what fits. Two bytes more than n are set aside
// because the typing check stops at bufferSize - 2: for n = 10 the buffer has 12 bytes, and the
// eleventh character is refused.
void GUI_INPUTBOX::SetTextMax(int16_t n) {
    if (n < 0) n = 0;
    std::string keep(buffer.data());
    if (keep.size() > static_cast<size_t>(n)) keep.resize(static_cast<size_t>(n));
    buffer.assign(static_cast<size_t>(n) + 2, 0);
    bufferSize = static_cast<int16_t>(n + 2);
    std::memcpy(buffer.data(), keep.data(), keep.size());
    // The text may have become shorter, so the cursor and the first visible character are pulled
    // back to it.
    cursor = std::min(cursor, Length());
    firstVisible = std::min(firstVisible, cursor);
    Invalidate();
}

void GUI_INPUTBOX::Update() {
    if (flags & GUI_FOCUSED) {
        const uint32_t now = Now();
        // The cursor changes between shown and hidden about twice a second while the box has the
        // focus. Without the focus it is hidden once, and no further redraw is asked for.
        if (now - blinkTime >= 501) {
            cursorShown = !cursorShown;
            blinkTime = now;
            Invalidate();
        }
    } else if (cursorShown) {
        cursorShown = 0;
        Invalidate();
    }
}

void GUI_INPUTBOX::Draw(int16_t px, int16_t py) {
    if (style)
        style->DrawInputbox(px, py, width, height, buffer.data(), cursor, firstVisible, cursorShown != 0,
                            MouseInside());
}

// Shows the cursor and restarts its blinking after each edit or move, so it does not vanish while
// a player is typing.
void GUI_INPUTBOX::Changed() {
    cursorShown = 1;
    blinkTime = Now();
    Rescroll();
    Invalidate();
}

// Moves the visible part so that the cursor can be seen: back to the cursor if it lies to the
// left, otherwise on by one character at a time until the text up to it fits. Without a style
// widths are not known, so only the first half is done.
void GUI_INPUTBOX::Rescroll() {
    if (cursor < firstVisible) firstVisible = cursor;
    if (!style) return;
    const int16_t room = static_cast<int16_t>(width - 4);
    while (firstVisible < cursor) {
        std::string shown(buffer.data() + firstVisible, static_cast<size_t>(cursor - firstVisible));
        // Leaves room for the cursor behind the text.
        shown += "_";
        if (style->TextWidth(shown.c_str()) <= room) break;
        ++firstVisible;
    }
}

bool GUI_INPUTBOX::TextKey(int32_t key) {
    const int16_t len = Length();
    char* b = buffer.data();
    switch (key) {
    case KEY_BACK:
        if (cursor > 0) {
            // The count includes the ending zero. With length 5 and the cursor at 3, three bytes
            // move one place down: two characters and the zero.
            std::memmove(b + cursor - 1, b + cursor, static_cast<size_t>(len - cursor + 1));
            --cursor;
        }
        break;
    case KEY_INSERT:
        if (bufferSize >= 2) {
            // Insert puts a space at the cursor and moves the rest on by one. In a full buffer the
            // last character drops out: with 80 bytes and 78 characters the zero is written at
            // index 78, so the length stays 78.
            const int16_t keep = std::min<int16_t>(len, static_cast<int16_t>(bufferSize - 2));
            if (cursor <= keep) {
                std::memmove(b + cursor + 1, b + cursor, static_cast<size_t>(keep - cursor));
                b[cursor] = ' ';
                b[std::min<int16_t>(static_cast<int16_t>(keep + 1), static_cast<int16_t>(bufferSize - 2))] =
                    0;
                b[bufferSize - 1] = 0;
            }
        }
        break;
    case KEY_DELETE:
        // Moves the rest with its ending zero one place down. At the end of the text there is
        // nothing to delete.
        if (cursor < len) std::memmove(b + cursor, b + cursor + 1, static_cast<size_t>(len - cursor));
        break;
    case KEY_HOME:
        cursor = 0;
        break;
    case KEY_END:
        cursor = len;
        break;
    case KEY_PGDN:
        // This key empties the whole box; it does not move through the text.
        std::fill(buffer.begin(), buffer.end(), 0);
        cursor = 0;
        firstVisible = 0;
        break;
    case KEY_LEFT:
        if (cursor > 0) --cursor;
        break;
    case KEY_RIGHT:
        if (cursor < len) ++cursor;
        break;
    default:
        return false;
    }
    Changed();
    return true;
}

bool GUI_INPUTBOX::HandleEvent(GUI_EVENT* e) {
    switch (e->type) {
    case GUI_EV_GETFOCUS:
        cursorShown = 1;
        blinkTime = Now();
        Invalidate();
        return false;
    case GUI_EV_LOSEFOCUS:
        cursorShown = 0;
        blinkTime = Now();
        Invalidate();
        return false;
    case GUI_EV_MOUSEENTER:
    case GUI_EV_MOUSELEAVE:
        Invalidate();
        return false;
    case GUI_EV_PRESS: {
        const int16_t len = Length();
        // The distance into the text area, which starts 4 pixels from the edge.
        const int distance = e->x - absX - 4;
        int sum = 0;
        int16_t c = firstVisible;
        while (c < len) {
            const char one[2] = {buffer[static_cast<size_t>(c)], 0};
            const int w = style ? style->TextWidth(one) : 0;
            // The cursor goes to the nearer side of the character that was hit. With characters 8
            // wide and a distance of 11, the first is passed, and the second stops the search
            // since 8 + 4 is more than 11, so the cursor stands at 1.
            if (sum + w / 2 > distance) break;
            sum += w;
            ++c;
        }
        cursor = std::max<int16_t>(0, c);
        Changed();
        return true;
    }
    case GUI_EV_KEYUP:
        repeatState = 0;
        return false;
    case GUI_EV_KEYDOWN: {
        const int32_t k = e->keyCode;
        const uint32_t now = Now();
        // Paces a held key: state 1 waits 230 ms for the first repeat, state 2 lets one through
        // every 45 ms. Pressed at 0, the key acts again at 240, is swallowed at 260 and acts at
        // 290. Swallowed events still count as handled and do not move lastKeyTime.
        if (k == lastKey && repeatState == 2 && now - lastKeyTime < 45) return true;
        if (k == lastKey && repeatState == 1 && now - lastKeyTime < 230) return true;
        if (k == lastKey && repeatState == 1) repeatState = 2;
        // A new key, or the same one after it was let go, starts again with the long wait.
        if (k != lastKey || repeatState == 0) {
            lastKey = k;
            repeatState = 1;
        }
        lastKeyTime = now;
        return TextKey(k);
    }
    case GUI_EV_CHAR: {
        const int32_t c = e->character & 0xFF;
        const int16_t len = Length();
        // Refused: control characters, and the quotation marks that end a name in the player
        // configuration file (which has no escape for them).
        if (c < 32 || c == '\'' || c == '"') return false;
        // Keeps two bytes free after the present text, for the new character and the ending zero.
        if (cursor + 2 >= bufferSize || len + 2 >= bufferSize) return false;
        char* b = buffer.data();
        std::memmove(b + cursor + 1, b + cursor, static_cast<size_t>(len - cursor + 1));
        b[cursor] = static_cast<char>(c);
        ++cursor;
        Changed();
        return true;
    }
    default:
        return false;
    }
}

// ---- list ------------------------------------------------------------------------------------

GUI_LIST::GUI_LIST() {
    type = GUI_TYPE_LIST;
    bar = new GUI_SCROLLBAR();
    bar->SetVisible(false);
    // When the bar moves, the rows in view change, so the list has to be drawn again.
    bar->SetCallback([this](GUI_OBJECT*, GUI_EVENT* e) {
        if (e->type == GUI_EV_CHANGED) Invalidate();
        return false;
    });
    AddObject(bar);
}

int16_t GUI_LIST::LineHeight() const {
    // At least 1, because Layout and the search for the row under the pointer divide by it.
    return style ? std::max<int16_t>(1, style->LineHeight()) : 1;
}

void GUI_LIST::Layout() {
    const int16_t lh = LineHeight();
    // The bar appears when the lines need more than the height. With lines of 16, five items need
    // 80, so a list 64 high shows it with a page of 4.
    const bool show = height < Count() * lh;
    bar->SetVisible(show);
    bar->x = static_cast<int16_t>(width - 16), bar->y = 0;
    bar->SetSize(16, height);
    bar->SetRange(Count(), static_cast<int16_t>(std::max(1, height / lh)));
    // When everything fits, the list goes back to its top, as there would be no bar to scroll
    // with.
    if (!show) bar->SetScrollPosition(0);
    Invalidate();
}

void GUI_LIST::Clear(bool notify) {
    items.clear();
    selected = -1;
    hover = -1;
    bar->SetVisible(false);
    Layout();
    if (notify) NotifyChanged();
}

void GUI_LIST::AddItem(const char* text) {
    items.emplace_back(text ? text : "");
    Layout();
    NotifyChanged();
}

const char* GUI_LIST::GetItem(int16_t index) const {
    return index >= 0 && index < Count() ? items[static_cast<size_t>(index)].c_str() : nullptr;
}

// An index out of range leaves the selection as it is. The result is the selection now in force,
// and the notice goes out only on a change.
int16_t GUI_LIST::Select(int16_t index) {
    if (index >= 0 && index < Count() && index != selected) {
        selected = index;
        NotifyChanged();
    }
    Invalidate();
    return selected;
}

void GUI_LIST::FitHeight() {
    const int16_t lh = LineHeight();
    // An empty list keeps the height of one line.
    SetSize(width, static_cast<int16_t>(Count() > 0 ? lh * Count() : lh));
}

void GUI_LIST::SetCentred(bool on) {
    centred = on;
    Invalidate();
}

void GUI_LIST::Update() {
    if (!autoScrollDir) return;
    const uint32_t now = Now();
    // Scrolls one line about every 100 ms while the pointer is held above or below the list.
    if (now - autoScrollTime > 100) {
        if (autoScrollDir < 0) {
            bar->ScrollBack();
        } else {
            bar->ScrollForward();
        }
        autoScrollTime = now;
    }
}

// Inside a combo box the row under the pointer is highlighted instead of the selected one.
void GUI_LIST::Draw(int16_t px, int16_t py) {
    if (style)
        style->DrawList(px, py, width, height, items, inCombobox ? hover : selected, centred != 0,
                        ScrollPosition());
}

bool GUI_LIST::HandleEvent(GUI_EVENT* e) {
    const int16_t lh = LineHeight();
    // Finds the item under the pointer. It needs at least one item, since the upper bound would
    // otherwise be -1, below the lower one; the callers check Count first. With lines of 16 and a
    // height of 70, the pixels from 64 on belong to the fourth row.
    auto under = [&]() {
        // the empty strip below the last whole row belongs to that row
        const int row = std::min<int>((e->y - absY) / lh, std::max(0, height / lh - 1));
        return static_cast<int16_t>(std::clamp<int>(ScrollPosition() + row, 0, Count() - 1));
    };
    switch (e->type) {
    case GUI_EV_RESIZED:
    case GUI_EV_STYLECHANGED:
        Layout();
        return false;
    case GUI_EV_PARENTSET:
        inCombobox = parent && parent->type == GUI_TYPE_COMBOBOX;
        return false;
    case GUI_EV_CHANGED:
        Invalidate();
        return false;
    case GUI_EV_MOUSEMOVE:
        if (Inside(e->x, e->y)) {
            autoScrollDir = 0;
            if (Count() == 0) return false;
            const int16_t h = under();
            if (h != hover) {
                hover = h;
                Invalidate();
            }
            // With the button held, the selection follows the pointer. In a combo box just the
            // highlight does so.
            if (!inCombobox && (buttonsDown & 1) && selected != hover) {
                selected = hover;
                NotifyChanged();
            }
        } else if (buttonsDown & 1) {
            const int16_t dir = e->y < absY ? -1 : e->y >= absY + height ? 1 : 0;
            // Sets the time back past the 100 ms limit, so that the next Update scrolls at once
            // when the direction changes.
            if (dir != autoScrollDir) autoScrollTime = Now() - 101;
            autoScrollDir = dir;
        } else {
            autoScrollDir = 0;
        }
        return false;
    case GUI_EV_PRESS:
    case GUI_EV_DOUBLEPRESS:
        // An empty list still takes the press as handled, but has no row to select.
        if (Count() == 0) return true;
        hover = under();
        if (selected != hover) {
            selected = hover;
            NotifyChanged();
        }
        Invalidate();
        return true;
    case GUI_EV_RELEASE:
        autoScrollDir = 0;
        if (inCombobox) {
            if (Inside(e->x, e->y) && Count() > 0) {
                hover = under();
                if (selected != hover) {
                    selected = hover;
                    NotifyChanged();
                }
            } else {
                // Let go outside the list, the highlight returns to the selected row.
                hover = selected;
            }
            Invalidate();
        }
        return false;
    default:
        return false;
    }
}

// ---- combo box -------------------------------------------------------------------------------

GUI_COMBOBOX::GUI_COMBOBOX() {
    type = GUI_TYPE_COMBOBOX;
    list = new GUI_LIST();
    list->SetVisible(false);
    // A choice made in the list comes to the combo box through this callback.
    list->SetCallback([this](GUI_OBJECT*, GUI_EVENT* e) {
        if (e->type == GUI_EV_CHANGED) Select(list->selected);
        return false;
    });
    AddObject(list);
}

void GUI_COMBOBOX::Draw(int16_t px, int16_t py) {
    if (style)
        style->DrawCombobox(px, py, width, height, list->GetItem(selected), MouseInside(), centred != 0);
}

void GUI_COMBOBOX::AddItem(const char* text) {
    list->AddItem(text);
    if (autoFit) list->FitHeight();
}

// Keeps the box and its list on the same item with one notice. Selecting in the list calls this
// method again through the callback, and that inner call sets selected and notifies; back here the
// index is already the selected one, so the method ends.
void GUI_COMBOBOX::Select(int16_t index) {
    if (index < 0 || index >= list->Count()) return;
    if (list->selected != index) list->Select(index); // comes back here through the list's notice
    list->hover = index;
    if (index == selected) return;
    selected = index;
    Invalidate();
    NotifyChanged();
}

void GUI_COMBOBOX::SetCentred(bool on) {
    centred = on;
    list->SetCentred(on);
    Invalidate();
}

void GUI_COMBOBOX::SetAutoFit(bool on) {
    autoFit = on;
    if (on) list->FitHeight();
}

void GUI_COMBOBOX::Close() {
    list->SetVisible(false);
    Invalidate();
}

bool GUI_COMBOBOX::HandleEvent(GUI_EVENT* e) {
    switch (e->type) {
    case GUI_EV_MOUSEENTER:
    case GUI_EV_MOUSELEAVE:
    case GUI_EV_CHANGED:
        Invalidate();
        return false;
    case GUI_EV_CLICK:
        if (list->IsVisible()) {
            Close();
        } else {
            list->SetVisible(true);
            // Brings the list in line with the box when it opens. With nothing selected the index
            // is out of range, and the list ignores it.
            list->Select(selected);
            list->hover = selected;
            list->Invalidate();
        }
        return true;
    case GUI_EV_RELEASE:
        // A release outside the box closes an open list.
        if (!Inside(e->x, e->y) && list->IsVisible()) Close();
        return false;
    case GUI_EV_RESIZED:
        // The list opens a fifth of the box's height below it: for a box 20 high it starts at 24.
        list->x = 0, list->y = static_cast<int16_t>(height * 6 / 5);
        list->SetSize(width, list->height);
        if (autoFit) list->FitHeight();
        return false;
    case GUI_EV_STYLECHANGED:
        // A new style can bring another line height, so the fitted height has to be worked out
        // again.
        if (autoFit) list->FitHeight();
        return false;
    default:
        return false;
    }
}
