// Input events and the locked event queue.
//
// Input reaches the game as IOEVE records in one queue (the global control object's `readeve`):
// the window thread pushes pointer events made from window messages, the input layer (DXINPUT)
// pushes keyboard, mouse and game pad events when the game screen polls it, the tutorial pushes
// synthetic pointer events. The main thread pops them and dispatches each to the callback channel of its
// message. MTX_QLIST is a singly linked FIFO guarded by its own mutex, so one thread can push
// while another pops.
//
// Ownership of pushed data passes with the push: the producer never touches an event after
// QueuePush returned 0, the consumer frees it with FreeMem. When QueuePush fails the producer
// still owns the data (and drops the input by freeing it).
#pragma once

#include <cstdint>

struct MTX;

// IOEVE::type bits
enum : uint32_t {
    IOEVE_KEYDOWN = 0x01,  // key pressed
    IOEVE_MOUSE = 0x02,    // mouse button / mouse event
    IOEVE_POSITION = 0x10, // x, y are valid
    IOEVE_KEYUP = 0x20,    // key released
    IOEVE_CHAR = 0x40,     // a typed character
    IOEVE_MOTION = 0x80,   // mouse motion
    IOEVE_PAD = 0x200,     // a game pad button (message IOMSG_KEYDOWN / IOMSG_KEYUP, key an IOPAD_*; 0x100
                           // marks the tutorial's own pointer events)
};

// IOEVE::key of game pad events. A held direction repeats its press (IOEVE::raw 1 on the repeats).
enum : uint32_t {
    IOPAD_A = 0,
    IOPAD_B,
    IOPAD_X,
    IOPAD_Y,
    IOPAD_BACK,
    IOPAD_START,
    IOPAD_LEFT_SHOULDER,
    IOPAD_RIGHT_SHOULDER,
    IOPAD_UP,
    IOPAD_DOWN,
    IOPAD_LEFT,
    IOPAD_RIGHT,
};

// IOEVE::buttons bits
enum : uint32_t {
    IOBTN_PRESSED = 0x01,
    IOBTN_RELEASED = 0x02,
    IOBTN_DOUBLE = 0x04,
    IOBTN_LEFT = 0x08,
    IOBTN_RIGHT = 0x10,
    IOBTN_MIDDLE = 0x20,
};

// Window message numbers the events stand for.
enum : uint32_t {
    IOMSG_KEYDOWN = 0x0100,
    IOMSG_KEYUP = 0x0101,
    IOMSG_CHAR = 0x0102,
    IOMSG_MOUSEMOVE = 0x0200,
    IOMSG_LBUTTONDOWN = 0x0201,
    IOMSG_LBUTTONUP = 0x0202,
    IOMSG_LBUTTONDBLCLK = 0x0203,
    IOMSG_RBUTTONDOWN = 0x0204,
    IOMSG_RBUTTONUP = 0x0205,
    IOMSG_RBUTTONDBLCLK = 0x0206,
    IOMSG_MBUTTONDOWN = 0x0207,
    IOMSG_MBUTTONUP = 0x0208,
    IOMSG_MBUTTONDBLCLK = 0x0209,
    IOMSG_MOUSEWHEEL = 0x020A,
};

constexpr uint32_t IOEVE_PUSH_SIZE = 40; // the size producers push with

struct IOEVE {
    uint32_t type;
    uint32_t reserved0;
    uint32_t reserved1; // 0
    int32_t character;  // character events: the Windows-1252 code, sign-extended from 8 bits
    uint32_t reserved2;
    uint32_t buttons;
    int16_t x, y;     // pointer position in screen pixels
    uint32_t key;     // key events: the game's key code; window mouse events: wParam
    uint32_t raw;     // window events: lParam
    uint32_t message; // the window message number the event stands for
};
static_assert(sizeof(IOEVE) == 40, "IOEVE is ten 32-bit words");

// A zeroed event from the memory manager, or null when memory runs out.
IOEVE* NewEvent();
// ORs the type and button bits of a window button message into the event; -1 (event unchanged)
// for a message that is not a button message.
int16_t ApplyButtonMessage(IOEVE* event, uint32_t message);
// The callback channel of a message, or -1 when it has none.
int32_t ChannelOf(uint32_t message);

struct MTX_QENTRY {
    void* data;
    MTX_QENTRY* next;
    uint32_t size;
};

struct MTX_QLIST {
    MTX_QENTRY* head;
    MTX_QENTRY* tail;
    int16_t length;
    uint32_t total_size; // sum of the sizes pushed
    MTX* lock;
};

constexpr int16_t MTX_QLIST_MAX_LENGTH = 32767; // length is 16-bit: a full queue refuses pushes

// Null without memory or without a mutex.
MTX_QLIST* QueueCreate();
// Under the lock frees every entry (mode bit 0x1: also each entry's data, with FreeMem), then the
// queue and its lock. 0, or -1 when the lock cannot be taken (nothing is freed then). Null: 0.
int16_t QueueDestroy(MTX_QLIST* queue, uint32_t mode);
// Appends data at the tail: 0, or -1 when the lock cannot be taken, no entry can be allocated or
// the queue already holds MTX_QLIST_MAX_LENGTH entries (the caller keeps the data then).
int16_t QueuePush(MTX_QLIST* queue, void* data, uint32_t size);
// Removes the head entry and returns its data (size into sizeOut when not null); null when the
// queue is empty.
void* QueuePop(MTX_QLIST* queue, uint32_t* sizeOut);
int16_t QueueLength(MTX_QLIST* queue); // 0 for null
// Removes the first entry holding data (the data itself is not freed); -1 when absent.
int16_t QueueRemoveData(MTX_QLIST* queue, const void* data);
