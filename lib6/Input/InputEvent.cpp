/*
 * Creates zeroed input events, maps window messages to event bits and callback channels, and
 * implements the locked FIFO that carries events between threads. Each queue entry is a separate
 * small block that points to the caller's data, so adding or removing an entry never copies the
 * data. The queue functions go through Lock, which also rejects a null queue, and change the links
 * and the length only while holding it. After QueueCreate, head and tail are either both null or
 * both set, and each function that removes an entry must keep that true.
 */
#include "Input/InputEvent.h"

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/Thread.h"

#include <cstring>

namespace {

struct ButtonBits {
    uint32_t message;
    uint32_t type;
    uint32_t buttons;
};

// Double-click rows include the pressed bit, so code that tests only for a press reacts to them
// too. IOMSG_LBUTTONDBLCLK gives 0x08 | 0x04 | 0x01 = 0x0D.
constexpr ButtonBits kButtons[] = {
    {IOMSG_LBUTTONDOWN, IOEVE_MOUSE, IOBTN_LEFT | IOBTN_PRESSED},
    {IOMSG_LBUTTONUP, IOEVE_MOUSE, IOBTN_LEFT | IOBTN_RELEASED},
    {IOMSG_LBUTTONDBLCLK, IOEVE_MOUSE, IOBTN_LEFT | IOBTN_DOUBLE | IOBTN_PRESSED},
    {IOMSG_RBUTTONDOWN, IOEVE_MOUSE, IOBTN_RIGHT | IOBTN_PRESSED},
    {IOMSG_RBUTTONUP, IOEVE_MOUSE, IOBTN_RIGHT | IOBTN_RELEASED},
    {IOMSG_RBUTTONDBLCLK, IOEVE_MOUSE, IOBTN_RIGHT | IOBTN_DOUBLE | IOBTN_PRESSED},
    {IOMSG_MBUTTONDOWN, IOEVE_MOUSE, IOBTN_MIDDLE | IOBTN_PRESSED},
    {IOMSG_MBUTTONUP, IOEVE_MOUSE, IOBTN_MIDDLE | IOBTN_RELEASED},
    {IOMSG_MBUTTONDBLCLK, IOEVE_MOUSE, IOBTN_MIDDLE | IOBTN_DOUBLE | IOBTN_PRESSED},
};

// False for a null queue, for one without a mutex and for a failed wait. After true, every way out
// of the caller must go through Unlock.
bool Lock(MTX_QLIST* q) {
    return q != nullptr && q->lock != nullptr && MutexLock(q->lock, -1) == 1;
}

void Unlock(MTX_QLIST* q) {
    MutexUnlock(q->lock);
}

} // namespace

IOEVE* NewEvent() {
    auto* e = static_cast<IOEVE*>(CORV_GETMEM(sizeof(IOEVE)));
    if (e != nullptr) std::memset(e, 0, sizeof(IOEVE));
    return e;
}

int16_t ApplyButtonMessage(IOEVE* event, uint32_t message) {
    for (const ButtonBits& b : kButtons) {
        if (b.message != message) continue;
        // A null event is allowed: the result then only tells whether the message is a button
        // message. Bits already set in an event are kept.
        if (event != nullptr) {
            event->type |= b.type;
            event->buttons |= b.buttons;
        }
        return 0;
    }
    return -1;
}

// A press and a double click of the same button share one channel, while each button's release has
// its own.
int32_t ChannelOf(uint32_t message) {
    switch (message) {
    case IOMSG_LBUTTONDOWN:
    case IOMSG_LBUTTONDBLCLK:
        return 0;
    case IOMSG_MBUTTONDOWN:
    case IOMSG_MBUTTONDBLCLK:
        return 1;
    case IOMSG_RBUTTONDOWN:
    case IOMSG_RBUTTONDBLCLK:
        return 2;
    case IOMSG_LBUTTONUP:
        return 3;
    case IOMSG_MBUTTONUP:
        return 4;
    case IOMSG_RBUTTONUP:
        return 5;
    case IOMSG_MOUSEMOVE:
        return 6;
    case IOMSG_KEYUP:
        return 7;
    case IOMSG_KEYDOWN:
        return 8;
    case IOMSG_CHAR:
        return 12;
    case IOMSG_MOUSEWHEEL:
        return 13;
    default:
        return -1;
    }
}

MTX_QLIST* QueueCreate() {
    auto* q = static_cast<MTX_QLIST*>(CORV_GETMEM(sizeof(MTX_QLIST)));
    if (q == nullptr) return nullptr;
    // All zero is a valid empty queue: no head, no tail, length 0.
    std::memset(q, 0, sizeof(MTX_QLIST));
    // Held while the queue is being set up, so no other thread can see it half made.
    q->lock = MutexCreate(1);
    if (q->lock == nullptr) {
        LogError("QueueCreate: Cannot create the queue's mutex.");
        CORV_FREEMEM(q);
        return nullptr;
    }
    MutexUnlock(q->lock);
    return q;
}

int16_t QueueDestroy(MTX_QLIST* queue, uint32_t mode) {
    if (queue == nullptr) return 0;
    // No other thread may use the queue from here on, since both the mutex and the queue itself
    // are freed below.
    if (!Lock(queue)) return -1;
    MTX_QENTRY* e = queue->head;
    while (e != nullptr) {
        // The link must be read before the entry holding it is freed.
        MTX_QENTRY* next = e->next;
        if ((mode & 0x1) != 0) FreeMem(e->data);
        CORV_FREEMEM(e);
        e = next;
    }
    queue->head = queue->tail = nullptr;
    queue->length = 0;
    // Kept in a local because the queue's own pointer is cleared before the mutex is destroyed.
    MTX* lock = queue->lock;
    queue->lock = nullptr;
    MutexDestroy(lock, true); // takes the (recursive) lock once more, then frees it
    CORV_FREEMEM(queue);
    return 0;
}

int16_t QueuePush(MTX_QLIST* queue, void* data, uint32_t size) {
    if (!Lock(queue)) return -1;
    // Checked before allocating; one more entry would overflow the 16-bit length.
    if (queue->length >= MTX_QLIST_MAX_LENGTH) {
        Unlock(queue);
        return -1;
    }
    auto* e = static_cast<MTX_QENTRY*>(CORV_GETMEM(sizeof(MTX_QENTRY)));
    if (e == nullptr) {
        Unlock(queue);
        return -1;
    }
    e->data = data;
    e->next = nullptr;
    e->size = size;
    if (queue->tail != nullptr)
        queue->tail->next = e;
    else
        queue->head = e;
    queue->tail = e;
    queue->length++;
    // Grows with each push only; QueuePop and QueueRemoveData leave it unchanged, so it is not the
    // size of what is queued now.
    queue->total_size += size;
    Unlock(queue);
    return 0;
}

void* QueuePop(MTX_QLIST* queue, uint32_t* sizeOut) {
    if (sizeOut != nullptr) *sizeOut = 0;
    if (!Lock(queue)) return nullptr;
    MTX_QENTRY* e = queue->head;
    if (e == nullptr) {
        Unlock(queue);
        return nullptr;
    }
    queue->head = e->next;
    // Without this, the next push would link its entry behind the one freed below and the queue
    // would lose it.
    if (queue->head == nullptr) queue->tail = nullptr;
    queue->length--;
    Unlock(queue);
    // The entry is unlinked by now, so no other thread can reach it and it can be read and freed
    // outside the lock.
    void* data = e->data;
    if (sizeOut != nullptr) *sizeOut = e->size;
    CORV_FREEMEM(e);
    return data;
}

int16_t QueueLength(MTX_QLIST* queue) {
    if (!Lock(queue)) return 0;
    // A snapshot: another thread may push or pop as soon as the lock is released.
    int16_t n = queue->length;
    Unlock(queue);
    return n;
}

int16_t QueueRemoveData(MTX_QLIST* queue, const void* data) {
    if (!Lock(queue)) return -1;
    MTX_QENTRY* prev = nullptr;
    for (MTX_QENTRY* e = queue->head; e != nullptr; prev = e, e = e->next) {
        // Compares the pointers, not the contents.
        if (e->data != data) continue;
        if (prev != nullptr)
            prev->next = e->next;
        else
            queue->head = e->next;
        // Removing the last entry moves the tail back to its predecessor, or to null when it was
        // the only one, matching the null head.
        if (queue->tail == e) queue->tail = prev;
        queue->length--;
        Unlock(queue);
        CORV_FREEMEM(e);
        return 0;
    }
    Unlock(queue);
    return -1;
}
