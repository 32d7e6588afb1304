/*
 * Runs a tree of screen objects: input becomes GUI events, events find their object, and parents
 * update, draw and delete what they hold. HandleInput passes events through Send to the top modal
 * object, or to the root when no modal is open. Dispatch offers them to the children front to
 * back, and DispatchSelf applies the focus, hover and click rules before Deliver calls the
 * handlers. The global control ties this together with the focus pointer, the id counter and the
 * default style. Init has to run before the control accepts objects.
 */
#include "Gui/GuiObject.h"

#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Gfx/GfxSys.h"
#include "Gui/GuiStyle.h"
#include "Input/InputEvent.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

GUI_CONTROL* guicontrol = nullptr;

namespace {
// Ids for objects added while no control runs (tests of single objects).
int32_t looseIds = 1;

// The class decides the route: Dispatch offers classes above GUI_CLASS_SYSTEM to the children,
// while a system event stays with the object it was sent to. A new event type that is not listed
// here becomes a system event and will not travel down the tree.
int32_t ClassOf(int32_t type) {
    switch (type) {
    case GUI_EV_GETFOCUS:
    case GUI_EV_LOSEFOCUS:
        return GUI_CLASS_FOCUS;
    case GUI_EV_MOUSEMOVE:
    case GUI_EV_MOUSEENTER:
    case GUI_EV_MOUSELEAVE:
    case GUI_EV_CLICK:
    case GUI_EV_DOUBLEPRESS:
    case GUI_EV_PRESS:
    case GUI_EV_RELEASE:
        return GUI_CLASS_MOUSE;
    case GUI_EV_KEYDOWN:
    case GUI_EV_KEYUP:
    case GUI_EV_CHAR:
        return GUI_CLASS_KEY;
    default:
        return GUI_CLASS_SYSTEM;
    }
}

void GuiLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void GuiLog(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf cuts the message at 1023 characters. The finished text goes in as an argument, so
    // a percent sign inside it is not read as a format again.
    LogInfo("%s", buffer);
}
} // namespace

GUI_EVENT GUI_EVENT::Make(int32_t type) {
    GUI_EVENT e;
    e.type = type;
    e.cls = ClassOf(type);
    return e;
}

GUI_EVENT GUI_EVENT::Mouse(int32_t type, int16_t x, int16_t y, uint8_t buttons) {
    GUI_EVENT e = Make(type);
    e.x = x, e.y = y, e.buttons = buttons;
    return e;
}

void GUI_Fatal(const char* const* lines, int count) {
    const char* rule = "===============================================================================";
    LogError("%s", rule);
    for (int i = 0; i < count; ++i)
        LogError("%s", lines[i]);
    LogError("%s", rule);
    std::exit(-1);
}

// ---- GUI_OBJECT ------------------------------------------------------------------------------

GUI_OBJECT::GUI_OBJECT() = default;

GUI_OBJECT::~GUI_OBJECT() {
    // The parent or the control clears the lock just before its own delete, so a lock still set
    // here means the delete came from somewhere else.
    if (flags & GUI_LOCKED) {
        char first[96];
        std::snprintf(first, sizeof first,
                      "! ERROR:GUI_OBJECT: You just tried to delete a locked object (ID [%d])!",
                      static_cast<int>(id));
        const char* lines[] = {
            first, "! ERROR:GUI_OBJECT: Only use GUI_CONTROL/GUI_OBJECT functions to delete objects",
            "! ERROR:GUI_OBJECT: which have been added to the GUI or another object already!",
            "! ERROR:GUI_OBJECT: -- Program execution terminated - CHECK YOUR CODE!!"};
        GUI_Fatal(lines, 4);
    }
    Detach();
    // Each child's destructor removes the child from this list, so the loop shrinks it by one per
    // turn. An iterator kept across the delete would be invalid.
    while (!children.empty()) {
        GUI_OBJECT* c = children.back();
        c->flags &= ~GUI_LOCKED;
        delete c; // leaves the list through Detach
    }
    ReleaseStyle();
    if (guicontrol) {
        // Only the pointer is dropped, without GUI_EV_LOSEFOCUS: the derived part of the object is
        // already destroyed, so its HandleEvent can no longer run.
        if (guicontrol->focus == this) guicontrol->focus = nullptr;
    }
}

void GUI_OBJECT::Detach() {
    if (!parent) return;
    auto& list = parent->children;
    // remove keeps the order of the remaining siblings, which is their drawing order and,
    // reversed, the order in which they hear events.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    parent = nullptr;
}

void GUI_OBJECT::ReleaseStyle() {
    if (!style) return;
    // The style's destructor ends the program while inUse is set, so the mark must go before the
    // delete.
    style->inUse = 0;
    style->owner = nullptr;
    delete style;
    style = nullptr;
}

int32_t GUI_OBJECT::AddObject(GUI_OBJECT* child) {
    if (!child || child == this) return -1;
    // Detaching first keeps the object out of two lists at once. Adding an existing child again
    // moves it to the end, and so to the front on screen.
    child->Detach();
    children.push_back(child);
    child->parent = this;
    GUI_EVENT e = GUI_EVENT::Make(GUI_EV_PARENTSET);
    // The handler of this event can rely on the parent pointer, but not yet on the new id, the
    // lock or the inherited style, which follow below.
    child->DispatchSelf(&e);
    child->id = guicontrol ? guicontrol->nextId++ : looseIds++;
    child->flags |= GUI_LOCKED;
    if (!(child->flags & GUI_OWNSTYLE)) child->SetStyle(nullptr);
    return child->id;
}

bool GUI_OBJECT::DeleteObject(GUI_OBJECT* child) {
    if (children.empty()) {
        GuiLog("! ERROR: GUI_OBJECT:DeleteObject(): no children to delete");
        return false;
    }
    if (!child || child->parent != this) {
        GuiLog("! ERROR: GUI_OBJECT:DeleteObject(): object [%p] is no child of [%p]",
               static_cast<void*>(child), static_cast<void*>(this));
        return false;
    }
    child->flags &= ~GUI_LOCKED;
    delete child;
    return true;
}

void GUI_OBJECT::SetSize(int16_t w, int16_t h) {
    if (w <= 0 || h <= 0) {
        GuiLog("! WARNING: tried to size object to (%d, %d) OBJID[%d]", w, h, static_cast<int>(id));
        return;
    }
    width = w, height = h;
    // The cached image still has the old size. It is dropped before the event, so a handler
    // already finds the new size and no stale picture.
    Invalidate();
    GUI_EVENT e = GUI_EVENT::Make(GUI_EV_RESIZED);
    DispatchSelf(&e);
}

void GUI_OBJECT::SetPosition(int16_t px, int16_t py) {
    // A move leaves the cached image valid, so there is no Invalidate. absX and absY follow with
    // the next DrawTree or Dispatch.
    x = px, y = py;
    GUI_EVENT e = GUI_EVENT::Make(GUI_EV_MOVED);
    DispatchSelf(&e);
}

void GUI_OBJECT::SetVisible(bool on) {
    if (on) {
        flags |= GUI_VISIBLE;
    } else {
        // A hidden object gets no more mouse moves from its parent and could not notice the mouse
        // leaving. Clearing the flag here lets a fresh GUI_EV_MOUSEENTER come once it is shown
        // again.
        flags &= ~(GUI_VISIBLE | GUI_MOUSEINSIDE);
    }
}

void GUI_OBJECT::SetDisabled(bool on) {
    if (on) {
        flags |= GUI_DISABLED;
    } else {
        flags &= ~GUI_DISABLED;
    }
    // Disabled objects are drawn with another text colour and possibly another font, so the cached
    // image no longer fits.
    Invalidate();
}

void GUI_OBJECT::Inherit() {
    ReleaseStyle();
    flags &= ~GUI_OWNSTYLE;
    // The look comes from the parent, else from the control's default, else from a plain primitive
    // style. The first two are duplicated because a style has just one owner, which deletes it.
    const GUI_STYLE* from = parent && parent->style ? parent->style
                            : guicontrol            ? guicontrol->defaultStyle
                                                    : nullptr;
    style = from ? from->Duplicate() : new GUI_STYLE_PRIMITIVE();
    style->inUse = 1;
    style->owner = this;
}

void GUI_OBJECT::SetStyle(GUI_STYLE* s) {
    // Setting the style already held must stop here: ReleaseStyle below would delete s before it
    // is used.
    if (s && s == style) return;
    if (s) {
        ReleaseStyle();
        if (s->inUse) s = s->Duplicate();
        style = s;
        flags |= GUI_OWNSTYLE;
        style->inUse = 1;
        style->owner = this;
    } else {
        Inherit();
    }
    // The new look runs down the tree, each child copying its parent's style, and stops at
    // children that have a style of their own.
    for (GUI_OBJECT* c : children)
        if (!(c->flags & GUI_OWNSTYLE)) c->SetStyle(nullptr);
    GUI_EVENT e = GUI_EVENT::Make(GUI_EV_STYLECHANGED);
    // This goes straight to HandleEvent, so the callback does not hear of it, unlike a style
    // change reported by the style itself through DispatchSelf.
    HandleEvent(&e);
}

void GUI_OBJECT::DrawTree(int16_t parentX, int16_t parentY) {
    // Hiding an object hides its whole subtree, whatever the flags of the children say.
    if (!(flags & GUI_VISIBLE)) return;
    absX = static_cast<int16_t>(parentX + x);
    absY = static_cast<int16_t>(parentY + y);
    // The parent is painted before its children and later children over earlier ones. A child at x
    // 20 in a parent at absolute x 100 is drawn at 120.
    Draw(absX, absY);
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->DrawTree(absX, absY);
}

void GUI_OBJECT::UpdateTree() {
    // A child's Update may add or delete siblings: walk a copy of the list.
    std::vector<GUI_OBJECT*> list = children;
    for (GUI_OBJECT* c : list) {
        // An earlier sibling may have deleted c by now, so the pointer is only compared with the
        // live list before it is used.
        if (std::find(children.begin(), children.end(), c) == children.end()) continue;
        c->Update();
        c->UpdateTree();
    }
}

bool GUI_OBJECT::Deliver(GUI_EVENT* event) {
    bool r = HandleEvent(event);
    // The callback runs even when HandleEvent has already consumed the event.
    if (callback && callback(this, event)) r = true;
    return r;
}

void GUI_OBJECT::Invalidate() {
    if (style) style->Invalidate();
}

bool GUI_OBJECT::Dispatch(GUI_EVENT* event, int16_t parentX, int16_t parentY) {
    // A disabled object also cuts off its children, since they are reached only through it here.
    if (flags & GUI_DISABLED) return false;
    // Refreshing the position here keeps the hit test right even when the object has moved since
    // it was last drawn.
    absX = static_cast<int16_t>(parentX + x);
    absY = static_cast<int16_t>(parentY + y);
    if (!children.empty() && event->cls > GUI_CLASS_SYSTEM) {
        // The child drawn last lies on top: it hears the event first.
        std::vector<GUI_OBJECT*> list = children;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            GUI_OBJECT* c = *it;
            if (std::find(children.begin(), children.end(), c) == children.end()) continue;
            if (!(c->flags & GUI_VISIBLE)) continue;
            if (c->Dispatch(event, absX, absY)) return true;
        }
    }
    return DispatchSelf(event);
}

bool GUI_OBJECT::DispatchSelf(GUI_EVENT* event) {
    switch (event->cls) {
    case GUI_CLASS_MOUSE: {
        const bool inside = Inside(event->x, event->y);
        switch (event->type) {
        case GUI_EV_MOUSEMOVE: {
            // The flag remembers the last known side of the edge, so one crossing makes one enter
            // or leave event. The move itself is delivered inside and outside alike and is not
            // consumed, so objects further back can notice a leave too.
            if (!(flags & GUI_MOUSEINSIDE) && inside) {
                flags |= GUI_MOUSEINSIDE;
                GUI_EVENT e = GUI_EVENT::Mouse(GUI_EV_MOUSEENTER, event->x, event->y, event->buttons);
                Deliver(&e);
            } else if ((flags & GUI_MOUSEINSIDE) && !inside) {
                flags &= ~GUI_MOUSEINSIDE;
                GUI_EVENT e = GUI_EVENT::Mouse(GUI_EV_MOUSELEAVE, event->x, event->y, event->buttons);
                Deliver(&e);
            }
            Deliver(event);
            return false;
        }
        case GUI_EV_DOUBLEPRESS:
        case GUI_EV_PRESS: {
            if (!inside) return false;
            Deliver(event);
            // Remembers that the press began here; GUI_EV_RELEASE needs this bit to make a click.
            buttonsDown = static_cast<uint16_t>(buttonsDown | event->buttons);
            if (flags & GUI_FOCUSABLE) RequestFocus();
            // With type 0 the press is not consumed, so it goes on to the objects behind and then
            // to the parent.
            return type > 0;
        }
        case GUI_EV_RELEASE: {
            // A click needs press and release over the same object: pressing here and letting go
            // elsewhere makes none. The click is delivered before the release.
            if (inside && (buttonsDown & event->buttons)) {
                GUI_EVENT click = GUI_EVENT::Mouse(GUI_EV_CLICK, event->x, event->y, event->buttons);
                Deliver(&click);
                // The parent keeps the value until it is overwritten. The default clickValue of -1
                // reports nothing.
                if (clickValue >= 0 && parent) parent->lastClickValue = clickValue;
            }
            // Done outside the object as well, so a press that was dragged away does not turn into
            // a click later.
            buttonsDown = static_cast<uint16_t>(buttonsDown & ~event->buttons);
            Deliver(event);
            return false;
        }
        default:
            return false; // enter, leave and click are made here, never taken from outside
        }
    }
    case GUI_CLASS_FOCUS:
        if (event->type == GUI_EV_GETFOCUS) {
            if (!(flags & GUI_FOCUSABLE) || (guicontrol && guicontrol->focus == this)) return false;
            // The old holder gives up first: its handler hears GUI_EV_LOSEFOCUS before this object
            // hears GUI_EV_GETFOCUS, and the focus pointer still names the old holder when it
            // checks.
            if (guicontrol && guicontrol->focus) guicontrol->focus->ReleaseFocus();
            if (guicontrol) guicontrol->focus = this;
            flags |= GUI_FOCUSED;
            Deliver(event);
            return true;
        }
        if (event->type == GUI_EV_LOSEFOCUS) {
            if (!(flags & GUI_FOCUSED)) return false;
            if (guicontrol && guicontrol->focus != this)
                GuiLog("! ERROR: GUI_OBJECT: internal focus mismatch");
            // Pointer and flag are cleared before the delivery, so the handler already sees an
            // object without focus.
            if (guicontrol && guicontrol->focus == this) guicontrol->focus = nullptr;
            flags &= ~GUI_FOCUSED;
            Deliver(event);
            return true;
        }
        return false;
    case GUI_CLASS_KEY:
        // Key events walk the tree like mouse events, and the objects without focus let them pass.
        if (!(flags & GUI_FOCUSED)) return false;
        return Deliver(event);
    case GUI_CLASS_NOTICE:
        HandleEvent(event);
        return false;
    default:
        Deliver(event);
        return false;
    }
}

bool GUI_OBJECT::RequestFocus() {
    if (!(flags & GUI_FOCUSABLE)) return true;
    GUI_EVENT e = GUI_EVENT::Make(GUI_EV_GETFOCUS);
    // DispatchSelf skips the disabled test made in Dispatch, so it is repeated here.
    return !(flags & GUI_DISABLED) && DispatchSelf(&e);
}

void GUI_OBJECT::ReleaseFocus() {
    GUI_EVENT e = GUI_EVENT::Make(GUI_EV_LOSEFOCUS);
    DispatchSelf(&e);
}

void GUI_OBJECT::NotifyChanged() {
    // The flag is set even on a disabled object; only the event to handler and callback is held
    // back.
    flags |= GUI_CHANGED;
    GUI_EVENT e = GUI_EVENT::Make(GUI_EV_CHANGED);
    if (!(flags & GUI_DISABLED)) DispatchSelf(&e);
}

// ---- GUI_CONTROL -----------------------------------------------------------------------------

GUI_CONTROL::GUI_CONTROL() = default;

GUI_CONTROL::~GUI_CONTROL() {
    Shutdown();
}

bool GUI_CONTROL::Init(int16_t x, int16_t y, int16_t w, int16_t h) {
    Shutdown();
    // This must come before the root gets its style, because Inherit finds the default style
    // through guicontrol.
    guicontrol = this;
    if (!defaultStyle) {
        defaultStyle = new GUI_STYLE_PRIMITIVE();
        defaultStyle->inUse = 1;
    }
    top = new GUI_OBJECT();
    if (!top) {
        Log("! ERROR: GUI_CONTROL:Init(): unable to create 'top'");
        return false;
    }
    top->id = 0;
    top->SetStyle(nullptr);
    top->SetPosition(x, y);
    top->SetSize(w, h);
    top->flags |= GUI_LOCKED;
    return true;
}

void GUI_CONTROL::Shutdown() {
    if (guicontrol != this && guicontrol != nullptr) return;
    // Objects go before the default style, and guicontrol is cleared last because their
    // destructors use it to drop the focus.
    while (modal)
        PopModal();
    if (top) {
        top->flags &= ~GUI_LOCKED;
        delete top;
        top = nullptr;
    }
    if (defaultStyle) {
        defaultStyle->inUse = 0;
        delete defaultStyle;
        defaultStyle = nullptr;
    }
    focus = nullptr;
    nextId = 1;
    mouseState = 0;
    lastPressTime = 0;
    everPressed = false;
    if (guicontrol == this) guicontrol = nullptr;
}

int32_t GUI_CONTROL::AddObject(GUI_OBJECT* object) {
    return top ? top->AddObject(object) : -1;
}

bool GUI_CONTROL::DeleteObject(GUI_OBJECT* object) {
    return top ? top->DeleteObject(object) : false;
}

bool GUI_CONTROL::PushModal(GUI_OBJECT* object) {
    if (!object) return false;
    object->flags |= GUI_LOCKED;
    object->nextModal = modal;
    modal = object;
    // A modal object has no parent, so it takes its look from the default style. One that brings
    // its own style keeps it.
    if (!object->style) object->SetStyle(nullptr);
    return true;
}

bool GUI_CONTROL::PopModal() {
    if (!modal) return false;
    GUI_OBJECT* m = modal;
    // The stack is relinked before the delete, so it does not point at a dying object while the
    // destructor runs.
    modal = m->nextModal;
    m->nextModal = nullptr;
    m->flags &= ~GUI_LOCKED;
    delete m;
    return true;
}

void GUI_CONTROL::SetDefaultStyle(GUI_STYLE* s) {
    if (!s) return;
    if (s->inUse) {
        const char* lines[] = {"! ERROR:GUI_STYLE: You just tried to use a style more than once!",
                               "! ERROR:GUI_STYLE: If you need the same style for serveral objects,",
                               "! ERROR:GUI_STYLE: use the GUI_STYLE* Duplicate() method!",
                               "! ERROR:GUI_STYLE: -- Program execution terminated - CHECK YOUR CODE!!"};
        GUI_Fatal(lines, 4);
    }
    if (defaultStyle) {
        defaultStyle->inUse = 0;
        delete defaultStyle;
    }
    defaultStyle = s;
    // The root gets a copy, because the control and the root each delete their own style. SetStyle
    // then hands the look on to the objects below that have none of their own.
    if (top) top->SetStyle(s->Duplicate());
    s->inUse = 1;
}

OSGFX* GUI_CONTROL::Target() const {
    if (target) return target;
    return gfxsys ? gfxsys->drawSurface : nullptr;
}

uint32_t GUI_CONTROL::Now() const {
    if (clock) return clock();
    return static_cast<uint32_t>(GameClock().Now());
}

bool GUI_CONTROL::Send(GUI_EVENT* event) {
    GUI_OBJECT* target = modal ? modal : top;
    if (!target) return false;
    return target->Dispatch(event, 0, 0);
}

bool GUI_CONTROL::HandleInput(const IOEVE* input) {
    if (!input) return false;
    bool result = false;
    if (input->type & IOEVE_MOUSE) {
        GUI_EVENT move =
            GUI_EVENT::Mouse(GUI_EV_MOUSEMOVE, input->x, input->y, static_cast<uint8_t>(mouseState & 1));
        // Movement is measured from the previous mouse input: from x 100 to x 130 gives dx 30.
        move.dx = static_cast<int16_t>(input->x - lastMouseX);
        move.dy = static_cast<int16_t>(input->y - lastMouseY);
        lastMouseX = input->x, lastMouseY = input->y;
        // The move goes out before any press or release, so hover state and enter events are up to
        // date when the button event arrives.
        result = Send(&move);
        if (input->buttons & IOBTN_LEFT) {
            // Bit 0 of mouseState holds the left button. A repeated press without a release
            // between, or a release without a press, sends no button event.
            if ((input->buttons & IOBTN_PRESSED) && !(mouseState & 1)) {
                mouseState |= 1;
                const uint32_t now = Now();
                int32_t type = GUI_EV_PRESS;
                // With the default of 300 ms, presses at 1000 and 1200 make a press and a double
                // press. The time stays at 1000 after the double press, so one at 1350 is a plain
                // press again. The unsigned difference also holds when the clock wraps around.
                if (everPressed && now - lastPressTime < static_cast<uint32_t>(doubleClickTime)) {
                    type = GUI_EV_DOUBLEPRESS;
                } else {
                    lastPressTime = now;
                }
                everPressed = true;
                GUI_EVENT e = GUI_EVENT::Mouse(type, input->x, input->y, 1);
                result = Send(&e);
            } else if ((input->buttons & IOBTN_RELEASED) && (mouseState & 1)) {
                mouseState &= ~1u;
                GUI_EVENT e = GUI_EVENT::Mouse(GUI_EV_RELEASE, input->x, input->y, 1);
                result = Send(&e);
            }
        }
    }
    // A character 0xE4 that arrives as -28 becomes 228 again.
    const int32_t character = input->character & 0xFF; // sign-extended Windows-1252 code
    auto key = [&](int32_t type) {
        GUI_EVENT e = GUI_EVENT::Make(type);
        e.character = character;
        e.keyCode = static_cast<int32_t>(input->key);
        result = Send(&e);
    };
    if (input->type & IOEVE_KEYDOWN) key(GUI_EV_KEYDOWN);
    if (input->type & IOEVE_KEYUP) key(GUI_EV_KEYUP);
    if (input->type & IOEVE_CHAR) key(GUI_EV_CHAR);
    return result;
}

void GUI_CONTROL::DrawAll() {
    if (top) top->DrawTree(0, 0);
    // Drawn after the root and so on top of it. Of the modal stack only the top object is drawn;
    // those below wait until it is popped.
    if (modal) modal->DrawTree(0, 0);
}

void GUI_CONTROL::UpdateAll() {
    if (top) {
        top->Update();
        // UpdateTree covers the children only, so the root's own Update is called separately.
        top->UpdateTree();
    }
    if (modal) {
        modal->Update();
        modal->UpdateTree();
    }
}

void GUI_CONTROL::Log(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    LogInfo("%s", buffer);
}
