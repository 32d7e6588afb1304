// The GUI toolkit's object model: GUI_OBJECT (a node of the tree of menus, requesters and
// controls), the events sent down the tree (GUI_EVENT) and GUI_CONTROL, the one root that owns
// the tree, the stack of modal objects, the focus, the mouse state and the default style.
//
// Each pass of its screen the game feeds every input event (IOEVE) to GUI_CONTROL::HandleInput,
// then calls UpdateAll and DrawAll. Objects report clicks by writing their click value into the
// parent (GetLastClickValue) and changes through their callback.
//
// Ownership: an object added to a parent (AddObject) or pushed on the modal stack is locked and
// belongs to it; only DeleteObject / PopModal may delete it. Deleting a locked object directly
// is a programming error that ends the program.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class GUI_STYLE;
class GUI_CONTROL;
class OSGFX;
class QUIFONTCTRL_BASE;
struct IOEVE;

// Object types (GUI_OBJECT::type). A type above 0 makes a press on the object count as consumed.
enum : int32_t {
    GUI_TYPE_OBJECT = 0,
    GUI_TYPE_FRAME = 1,
    GUI_TYPE_BUTTON = 2,
    GUI_TYPE_TEXT = 4,
    GUI_TYPE_SCROLLBAR = 6,
    GUI_TYPE_INPUTBOX = 7,
    GUI_TYPE_LIST = 8,
    GUI_TYPE_COMBOBOX = 9,
};

// Flag bits (GUI_OBJECT::flags)
enum : uint32_t {
    GUI_DISABLED = 0x1,
    GUI_VISIBLE = 0x2,
    GUI_MOUSEINSIDE = 0x4,
    GUI_FOCUSABLE = 0x8,
    GUI_FOCUSED = 0x10,
    GUI_CHANGED = 0x40,
    GUI_LOCKED = 0x100,
    GUI_OWNSTYLE = 0x200,
};

// Event types
enum : int32_t {
    GUI_EV_GETFOCUS = 1,
    GUI_EV_LOSEFOCUS = 2,
    GUI_EV_MOUSEMOVE = 3,
    GUI_EV_MOUSEENTER = 4,
    GUI_EV_MOUSELEAVE = 5,
    GUI_EV_CLICK = 6,
    GUI_EV_DOUBLEPRESS = 7,
    GUI_EV_PRESS = 8,
    GUI_EV_RELEASE = 9,
    GUI_EV_KEYDOWN = 11,
    GUI_EV_KEYUP = 12,
    GUI_EV_CHAR = 13,
    GUI_EV_CHANGED = 15,
    GUI_EV_PARENTSET = 16,
    GUI_EV_RESIZED = 17,
    GUI_EV_MOVED = 18,
    GUI_EV_STYLECHANGED = 19,
};

// Event classes
enum : int32_t {
    GUI_CLASS_SYSTEM = 0,
    GUI_CLASS_FOCUS = 1,
    GUI_CLASS_MOUSE = 2,
    GUI_CLASS_KEY = 3,
    GUI_CLASS_NOTICE = 4,
};

struct GUI_EVENT {
    int32_t type = 0;
    int32_t cls = 0;
    int16_t x = 0, y = 0; // mouse events: screen coordinates
    uint8_t buttons = 0;  // bit 0: the left button
    int16_t dx = 0, dy = 0;
    int32_t character = 0; // GUI_EV_CHAR: the Windows-1252 code (0 … 255)
    int32_t keyCode = 0;   // key events: the game's key code

    static GUI_EVENT Make(int32_t type); // the class follows the type
    static GUI_EVENT Mouse(int32_t type, int16_t x, int16_t y, uint8_t buttons = 0);
};

class GUI_OBJECT {
public:
    using Callback = std::function<bool(GUI_OBJECT* object, GUI_EVENT* event)>;

    GUI_OBJECT();
    // A locked object ends the program (see the header comment); otherwise the object leaves its
    // parent, deletes its children and its style and gives up the focus.
    virtual ~GUI_OBJECT();
    GUI_OBJECT(const GUI_OBJECT&) = delete;
    GUI_OBJECT& operator=(const GUI_OBJECT&) = delete;

    virtual void Update() {}
    virtual void Draw(int16_t x, int16_t y) { (void)x, (void)y; }
    virtual bool HandleEvent(GUI_EVENT* event) { return (void)event, false; }

    // Appends child (taking it from a former parent), gives it the next id of the control, locks
    // it and lets it inherit the style unless it has its own. The id, or -1.
    int32_t AddObject(GUI_OBJECT* child);
    // Unlocks and deletes a child; false (logged) for an object that is not a child.
    bool DeleteObject(GUI_OBJECT* child);
    // Both above 0, else a logged warning and no change.
    void SetSize(int16_t w, int16_t h);
    void SetPosition(int16_t px, int16_t py);
    // A style in use is replaced by its duplicate; null inherits the parent's (or the default).
    void SetStyle(GUI_STYLE* s);
    void DrawTree(int16_t parentX, int16_t parentY);
    void UpdateTree();
    // Sends an event down from this object (children first); parentX/Y: the parent's absolute
    // position. Whether the event was consumed.
    bool Dispatch(GUI_EVENT* event, int16_t parentX, int16_t parentY);
    // Dispatch's own part: the event for this object only (no children).
    bool DispatchSelf(GUI_EVENT* event);
    bool RequestFocus();
    void ReleaseFocus();
    void NotifyChanged();
    // Tells the style to drop its cached image (the look changed).
    void Invalidate();
    int16_t GetLastClickValue() const { return lastClickValue; }
    void SetLastClickValue(int16_t v) { lastClickValue = v; }
    void SetClickValue(int16_t v) { clickValue = v; }
    void SetCallback(Callback cb) { callback = std::move(cb); }
    void SetVisible(bool on);
    void SetDisabled(bool on);
    bool IsVisible() const { return (flags & GUI_VISIBLE) != 0; }
    bool IsDisabled() const { return (flags & GUI_DISABLED) != 0; }
    bool HasFocus() const { return (flags & GUI_FOCUSED) != 0; }
    bool MouseInside() const { return (flags & GUI_MOUSEINSIDE) != 0; }
    GUI_STYLE* Style() const { return style; }
    GUI_OBJECT* Parent() const { return parent; }
    const std::vector<GUI_OBJECT*>& Children() const { return children; }

    int32_t type = GUI_TYPE_OBJECT;
    int32_t id = -1;
    uint32_t flags = GUI_VISIBLE;
    int16_t x = 0, y = 0, width = 10, height = 10;
    int16_t absX = 0, absY = 0;
    GUI_STYLE* style = nullptr; // owned
    GUI_OBJECT* parent = nullptr;
    GUI_OBJECT* nextModal = nullptr;
    Callback callback;
    int16_t clickValue = -1;
    int16_t lastClickValue = 0;
    uint16_t buttonsDown = 0;

protected:
    // The event to HandleEvent, then to the callback; the results ORed.
    bool Deliver(GUI_EVENT* event);
    bool Inside(int16_t px, int16_t py) const {
        return px >= absX && py >= absY && px < absX + width && py < absY + height;
    }

private:
    friend class GUI_CONTROL;
    void Inherit();
    void ReleaseStyle();
    void Detach();
    std::vector<GUI_OBJECT*> children; // owned
};

class GUI_CONTROL {
public:
    GUI_CONTROL();
    ~GUI_CONTROL(); // Shutdown
    GUI_CONTROL(const GUI_CONTROL&) = delete;
    GUI_CONTROL& operator=(const GUI_CONTROL&) = delete;

    // Makes the root object with the default look at (x, y, w, h) and becomes the process-wide
    // control (`guicontrol`). False (logged) when it cannot.
    bool Init(int16_t x, int16_t y, int16_t w, int16_t h);
    void Shutdown();
    int32_t AddObject(GUI_OBJECT* object);
    bool DeleteObject(GUI_OBJECT* object);
    // The object goes on top of the modal stack (locked, owned); while any is there it receives
    // all input. PopModal deletes the top one. False for null / an empty stack.
    bool PushModal(GUI_OBJECT* object);
    bool PopModal();
    // A style already in use is a fatal error; the previous default is deleted.
    void SetDefaultStyle(GUI_STYLE* s);
    GUI_STYLE* DefaultStyle() const { return defaultStyle; }
    // Turns one input event into GUI events for the modal top (or the root). The result of the
    // last event sent.
    bool HandleInput(const IOEVE* input);
    void DrawAll();
    void UpdateAll();
    // Logs a toolkit message (information level), formatted into a bounded buffer.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Where the toolkit draws (null: the display's draw surface).
    void SetTarget(OSGFX* t) { target = t; }
    OSGFX* Target() const;
    // The program's fonts (the global control object's font manager); null: no fonts.
    void SetFonts(QUIFONTCTRL_BASE* f) { fonts = f; }
    QUIFONTCTRL_BASE* Fonts() const { return fonts; }
    // The clock of the toolkit, in milliseconds (default: the game clock). Tests set their own.
    void SetClock(std::function<uint32_t()> c) { clock = std::move(c); }
    uint32_t Now() const;

    GUI_OBJECT* top = nullptr;
    GUI_OBJECT* modal = nullptr;
    GUI_OBJECT* focus = nullptr;
    int32_t nextId = 1;
    GUI_STYLE* defaultStyle = nullptr; // owned
    int16_t lastMouseX = 0, lastMouseY = 0;
    uint16_t mouseState = 0;
    uint32_t lastPressTime = 0;
    int32_t doubleClickTime = 300;

private:
    bool Send(GUI_EVENT* event);
    OSGFX* target = nullptr;
    QUIFONTCTRL_BASE* fonts = nullptr;
    std::function<uint32_t()> clock;
    bool everPressed = false;
};

// The process-wide control (set by Init, cleared by Shutdown); null while none runs.
extern GUI_CONTROL* guicontrol;

// Logs the given lines, one per log line, framed by lines of 79 "=", and ends the program with
// exit code -1: the toolkit's answer to a misuse that would corrupt the tree.
[[noreturn]] void GUI_Fatal(const char* const* lines, int count);
