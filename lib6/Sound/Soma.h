// SOMA: the sound manager and its samples, over the media layer's sound device
// (Platform/Media/PlatAudio.h).
//
// One manager opens the device, keeps the list of samples that are playing, limits how many may
// play at once (the game allows 64) and removes finished samples in Update. A sample is one
// sound buffer made from a sample data block — a 20-byte header and PCM data:
//
//   offset 0   12 bytes  not read
//          12  u8        channels (1 or 2)
//          13  u8        bits per sample (8 unsigned, or 16 signed little-endian)
//          14  u16       samples per second (100 … 65535)
//          16  u32       byte length n of the PCM data
//          20  n bytes   PCM data
//
// A block whose header claims more PCM than the block holds, that has no PCM, or whose format
// the device cannot take is refused with a logged reason and the DirectSound error line
// (DSERR_INVALIDPARAM / DSERR_BADFORMAT); nothing beyond the block is read. Bytes after the
// announced PCM are ignored.
//
// A sample plays once or in a loop, with its own volume in hundredths of a decibel (0 full,
// -10000 silence). Playing a sample that is still playing plays a copy of it (a duplicate buffer
// sharing its PCM) that deletes itself when it has finished. Messages go to the default log as
// `SOMA: "text"` (errors at level 16, progress at level 4). All calls come from one thread (the
// game's main thread); the layer's mixer runs on its own.
#pragma once

#include "Base/Thread.h"
#include "Containers/List.h"
#include "Platform/Media/MediaResult.h"

#include <cstdint>
#include <vector>

namespace plat {
struct SoundBuffer;
struct Window;
} // namespace plat

constexpr uint32_t SOMA_HEADER_SIZE = 20;
constexpr int32_t SOMA_MAX_PLAYING = 64; // what the game passes

// Sample play flags
enum : int32_t {
    SOMA_PLAY_LOOP = 0x1,
    SOMA_PLAY_ONESHOT = 0x2, // the manager deletes the sample when it has finished
};

// The fields of a sample header, decoded.
struct SOMA_HEADER {
    uint8_t channels;
    uint8_t bits;
    uint16_t rate;
    uint32_t length; // PCM bytes
};

enum SOMA_BLOCK_CHECK {
    SOMA_BLOCK_OK,
    SOMA_BLOCK_NO_HEADER, // fewer than 20 bytes
    SOMA_BLOCK_TRUNCATED, // the header claims more PCM than the block holds
    SOMA_BLOCK_EMPTY,     // not one whole frame of PCM
    SOMA_BLOCK_FORMAT,    // channels, bits or rate the device cannot take
};

// Decodes and checks a sample data block of size bytes (header into out when not null).
SOMA_BLOCK_CHECK SOMA_CheckBlock(const void* block, uint32_t size, SOMA_HEADER* out);

// The table text of a DirectSound result ("DSERR_NODRIVER - no sound driver available."), or
// null for a result that is not in the table.
const char* SOMA_ErrorText(plat::Result r);
// Logs the device error line `DirectSound error: "<text>".` or `DirectSound error: unknown (errnum == <n>).`
void SOMA_LogDeviceError(plat::Result r);

class SOMA_SAMPLE;

class SOMA {
public:
    SOMA() = default;
    ~SOMA(); // Shutdown; samples still alive are detached (they stay silent)
    SOMA(const SOMA&) = delete;
    SOMA& operator=(const SOMA&) = delete;

    // Opens the device (window is not needed by the layer). maxPlaying 0 leaves the manager off;
    // checkInterval: ms between two looks for finished samples in Update (0: every call).
    void Init(plat::Window* window, int32_t maxPlaying, int32_t checkInterval);
    // Stops every sample (deleting playing copies), empties the list and closes the device.
    void Shutdown();
    bool IsInitialized() const { return initialized != 0; }

    // Plays the sample from its start (looping with SOMA_PLAY_LOOP) and lists it; false when
    // maxPlaying samples are playing already (no message), the manager is off, the sample is not
    // ok or the buffer refuses. A sample listed already starts again from its beginning.
    bool Start(SOMA_SAMPLE* sample, int32_t flags);
    void StopSample(SOMA_SAMPLE* sample); // listed samples only
    // Stops and unlists every sample; playing copies are deleted.
    void StopAll();
    bool IsPlaying(const SOMA_SAMPLE* sample) const;
    // Unlists every sample that finished (and deletes finished copies); looping samples stay.
    void Update();
    int32_t PlayingCount() const { return playingCount; }

    int32_t initialized = 0;
    int32_t maxPlaying = 0;
    int32_t playingCount = 0;
    List playing; // of SOMA_SAMPLE
    int32_t checkInterval = 0;
    TIMEOUT interval{};

private:
    friend class SOMA_SAMPLE;
    void Register(SOMA_SAMPLE* s);
    void Unregister(SOMA_SAMPLE* s);
    std::vector<SOMA_SAMPLE*> TakeListed(); // unlists every sample, in list order
    bool deviceHeld_ = false;
    std::vector<SOMA_SAMPLE*> samples_; // every live sample of this manager
};

// The process-wide manager that samples use when they are given none (null when there is none).
SOMA* SomaGlobal();
void SomaSetGlobal(SOMA* manager);

class SOMA_SAMPLE : public LIST_NODE {
public:
    // A sample from a data block of blockSize bytes (see above). The PCM is copied into the
    // buffer; the block stays the caller's and is not used afterwards. Without a manager (and no
    // global one) logs "Sound manager not initialized." and stays not ok; a null block leaves it
    // empty; a malformed block is refused (Malformed()).
    SOMA_SAMPLE(const void* block, uint32_t blockSize, int16_t tag, int32_t flags, SOMA* manager = nullptr);
    // A copy for playing over: same manager, tag and flags, a duplicate buffer sharing the PCM
    // (only when other is ok).
    SOMA_SAMPLE(const SOMA_SAMPLE& other);
    SOMA_SAMPLE& operator=(const SOMA_SAMPLE&) = delete;
    ~SOMA_SAMPLE() override; // stops it; releases the buffer

    // Plays it (flags SOMA_PLAY_*). When it is playing already a copy plays instead (deleting
    // itself when finished) and is returned, or null when the copy cannot play. Otherwise the
    // sample itself is returned, also when the manager refused to start it.
    SOMA_SAMPLE* Play(int32_t flags);
    void Stop();
    // v in hundredths of a decibel, -10000 … 0; false (logged) when the buffer refuses.
    bool SetVolume(int32_t v);
    int32_t GetVolume() const; // 0 for a sample without buffer

    bool Malformed() const { return malformed_; }
    plat::SoundBuffer* Buffer() const { return buffer; }
    const SOMA_HEADER& Header() const { return header; }

    int32_t ok = 0;
    SOMA* manager = nullptr;
    SOMA_HEADER header{};
    int32_t playing = 0;
    int16_t tag = 0;
    int32_t playFlags = 0;
    plat::SoundBuffer* buffer = nullptr;

private:
    friend class SOMA;
    bool listed_ = false;
    bool malformed_ = false;
};
