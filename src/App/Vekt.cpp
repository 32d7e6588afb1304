/*
 * Keeps numbered channels, each with a queue of callbacks, and hands an event to the callbacks of
 * one channel. A channel must be allocated before VektRegister accepts a callback for it, and
 * VektDispatch then walks its queue. Channel flags are changed under the control's lock, while the
 * callbacks run under the queue's lock alone.
 */
#include "App/Vekt.h"

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/Thread.h"
#include "Input/InputEvent.h"
#include "Platform/Base/PlatBase.h"

namespace {

// The queue stores untyped pointers, so a callback goes in through this cast and comes back
// through FromData.
void* ToData(VEKT_CALLBACK callback) {
    return reinterpret_cast<void*>(callback);
}

VEKT_CALLBACK FromData(void* data) {
    return reinterpret_cast<VEKT_CALLBACK>(data);
}

bool ValidChannel(const VEKT_CONTROL* control, int32_t channel) {
    return control != nullptr && channel >= 0 && channel < control->channel_count;
}

// A control without a lock counts as a failed lock, and the callers then return without touching a
// channel.
bool LockControl(VEKT_CONTROL* control) {
    return control->lock != nullptr && MutexLock(control->lock, -1) == 1;
}

// made is the number of channels that already have a queue; when creating queue 5 fails, queues 0
// to 4 are destroyed.
void FreeChannels(VEKT_CHANNEL* channels, int32_t made) {
    for (int32_t i = 0; i < made; ++i)
        QueueDestroy(channels[i].callbacks, 0); // the entries hold function pointers, nothing to free
    CORV_FREEMEM(channels);
}

} // namespace

VEKT_CONTROL* VektCreate(int32_t count) {
    if (count <= 0) count = VEKT_DEFAULT_CHANNELS;
    if (plat::FailPoint("app.vekt")) return nullptr;
    auto* control = static_cast<VEKT_CONTROL*>(CORV_GETMEM(sizeof(VEKT_CONTROL)));
    if (control == nullptr) return nullptr;
    *control = VEKT_CONTROL{};
    control->lock = MutexCreate(0);
    if (control->lock == nullptr) {
        CORV_FREEMEM(control);
        return nullptr;
    }
    control->channels =
        static_cast<VEKT_CHANNEL*>(CORV_GETMEM(static_cast<uint32_t>(count) * sizeof(VEKT_CHANNEL)));
    if (control->channels == nullptr) {
        MutexDestroy(control->lock, true);
        CORV_FREEMEM(control);
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        control->channels[i] = VEKT_CHANNEL{VEKT_CHANNEL_FREE, 0, QueueCreate()};
        if (control->channels[i].callbacks == nullptr) {
            FreeChannels(control->channels, i);
            MutexDestroy(control->lock, true);
            CORV_FREEMEM(control);
            return nullptr;
        }
    }
    // Set only after every channel has its queue, so that the range checks admit finished channels
    // only.
    control->channel_count = count;
    control->flags = 0;
    return control;
}

// Takes no lock, so no other thread may still be using the control.
void VektDestroy(VEKT_CONTROL* control) {
    if (control == nullptr) return;
    FreeChannels(control->channels, control->channel_count);
    MutexDestroy(control->lock, true);
    CORV_FREEMEM(control);
}

int32_t VektAllocChannel(VEKT_CONTROL* control, int32_t channel) {
    if (control == nullptr || channel < -1 || channel >= control->channel_count) return -1;
    if (!LockControl(control)) return -1;
    int32_t found = -1;
    if (channel == -1) {
        // Stops at the lowest free channel, because found is then no longer negative.
        for (int32_t i = 0; i < control->channel_count && found < 0; ++i)
            if (control->channels[i].flags & VEKT_CHANNEL_FREE) found = i;
    } else if (control->channels[channel].flags & VEKT_CHANNEL_FREE) {
        found = channel;
    }
    // Assigning instead of adding the bit also removes VEKT_CHANNEL_FREE, so the channel cannot be
    // handed out twice.
    if (found >= 0) control->channels[found].flags = VEKT_CHANNEL_ALLOCATED;
    MutexUnlock(control->lock);
    return found;
}

// Needs a control with at least 14 channels. After a failure the channels allocated so far stay
// allocated.
int16_t VektCreateDefaultChannels(VEKT_CONTROL* control) {
    if (plat::FailPoint("app.vekt.default")) return -1;
    for (int32_t i = 0; i < VEKT_INPUT_CHANNELS; ++i)
        if (VektAllocChannel(control, i) != i) return -1;
    return 0;
}

int16_t VektRegister(VEKT_CONTROL* control, int32_t channel, VEKT_CALLBACK callback) {
    if (!ValidChannel(control, channel)) return -1;
    if (!LockControl(control)) return -1;
    int16_t result = -1;
    VEKT_CHANNEL& c = control->channels[channel];
    if (c.flags & VEKT_CHANNEL_ALLOCATED) {
        // Set before the push and kept even if the push fails; VektDispatch then simply walks
        // whatever the queue holds.
        c.flags |= VEKT_CHANNEL_REGISTERED;
        result = QueuePush(c.callbacks, ToData(callback), 0);
    }
    MutexUnlock(control->lock);
    return result;
}

// Returns 0 also when the channel has no registrations.
int16_t VektUnregister(VEKT_CONTROL* control, int32_t channel, VEKT_CALLBACK callback) {
    if (!ValidChannel(control, channel)) return -1;
    if (!LockControl(control)) return -1;
    VEKT_CHANNEL& c = control->channels[channel];
    if (c.flags & VEKT_CHANNEL_REGISTERED) QueueRemoveData(c.callbacks, ToData(callback));
    MutexUnlock(control->lock);
    return 0;
}

int16_t VektDispatch(VEKT_CONTROL* control, int32_t channel, IOEVE* event) {
    if (!ValidChannel(control, channel)) return -1;
    if (!LockControl(control)) return -1;
    VEKT_CHANNEL& c = control->channels[channel];
    MTX_QLIST* queue = c.callbacks;
    const bool registered = (c.flags & VEKT_CHANNEL_REGISTERED) != 0;
    // The queue is locked before the control is released, so no registration can slip in between
    // reading the flag and walking the list.
    if (MutexLock(queue->lock, -1) != 1) {
        MutexUnlock(control->lock);
        return -1;
    }
    MutexUnlock(control->lock);
    // The next link is read after the callback returns, so the current entry must still exist
    // then. The callbacks' return values are ignored.
    if (registered)
        for (MTX_QENTRY* e = queue->head; e != nullptr; e = e->next)
            FromData(e->data)(event);
    MutexUnlock(queue->lock);
    return 0;
}

// Reads the queue pointer without the control's lock; it is set in VektCreate and stays the same
// until VektDestroy.
int32_t VektCallbackCount(VEKT_CONTROL* control, int32_t channel) {
    if (!ValidChannel(control, channel)) return 0;
    return QueueLength(control->channels[channel].callbacks);
}
