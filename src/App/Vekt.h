// VEKT_CONTROL: the callback system. Numbered channels, each with a list of callback functions;
// an input event dispatched on a channel is handed to every callback registered there, in the
// order of registration. The main thread dispatches the events of the input queue by the channel
// of their message (InputEvent.h ChannelOf); program frames register their input callback on the
// input channels.
//
// Locks: the control's lock is taken before a channel queue's lock and released before the
// callbacks run, which hold only the channel queue's lock. A callback must not register or
// unregister on the channel it is being called from.
#pragma once

#include <cstdint>

struct IOEVE;
struct MTX;
struct MTX_QLIST;

using VEKT_CALLBACK = int (*)(IOEVE* event);

// VEKT_CHANNEL::flags
enum : uint32_t {
    VEKT_CHANNEL_FREE = 1,
    VEKT_CHANNEL_ALLOCATED = 2,
    VEKT_CHANNEL_REGISTERED = 4, // a callback has been registered at some time
};

constexpr int32_t VEKT_DEFAULT_CHANNELS = 128; // channels made for a count of 0 or less
constexpr int32_t VEKT_INPUT_CHANNELS = 14;    // the default channels 0 .. 13

struct VEKT_CHANNEL {
    uint32_t flags;
    uint32_t reserved;
    MTX_QLIST* callbacks; // entries hold VEKT_CALLBACK pointers, size 0
};

struct VEKT_CONTROL {
    uint32_t flags;
    VEKT_CHANNEL* channels;
    MTX* lock;
    int32_t channel_count;
    uint32_t reserved;
};

// count <= 0: 128 channels. Null (everything made so far freed) on failure; fail point "app.vekt".
VEKT_CONTROL* VektCreate(int32_t count);
void VektDestroy(VEKT_CONTROL* control); // null is accepted
// channel -1: the first free channel. The channel's number, or -1 (none free, out of range, or
// the channel is not free).
int32_t VektAllocChannel(VEKT_CONTROL* control, int32_t channel);
// Allocates channels 0 .. 13 in order: 0, or -1 when one of them is not free (fail point
// "app.vekt.default").
int16_t VektCreateDefaultChannels(VEKT_CONTROL* control);
// 0, or -1 for a negative or unallocated channel (the lock is released on every path).
int16_t VektRegister(VEKT_CONTROL* control, int32_t channel, VEKT_CALLBACK callback);
// Removes the first registration of callback on the channel; 0 (-1 for a negative channel).
int16_t VektUnregister(VEKT_CONTROL* control, int32_t channel, VEKT_CALLBACK callback);
// Calls every callback of the channel with the event: 0, or -1 for a negative channel.
int16_t VektDispatch(VEKT_CONTROL* control, int32_t channel, IOEVE* event);
// Callbacks registered on a channel now (0 for an invalid channel).
int32_t VektCallbackCount(VEKT_CONTROL* control, int32_t channel);
