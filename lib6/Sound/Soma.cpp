/*
 * Plays PCM samples through device buffers and tracks which of them are sounding. A sample checks
 * its block, copies the PCM data into a buffer and registers with a manager; Play then asks that
 * manager to start it. The manager keeps two collections: every registered sample, so that it can
 * detach them when it dies, and the list of playing ones, which Update clears of finished sounds.
 * Playing a sample that is already sounding makes a one-shot copy, which the manager deletes when
 * it ends.
 */
#include "Sound/Soma.h"

#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"
#include "Platform/Media/PlatAudio.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Not owned. Samples constructed without a manager fall back to it, and the manager's destructor
// clears it if it still points there.
SOMA* g_global = nullptr;

void SomaLog(uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SomaLog(uint32_t level, const char* format, ...) {
    char text[LOG_FORMAT_BUFFER];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text is passed as an argument, so a percent sign in it is not read as a format
    // again. Longer messages are cut to the buffer.
    LogPrintf(nullptr, level, "SOMA: \"%s\"", text);
}

struct ErrorEntry {
    plat::Result result;
    const char* text;
};

const ErrorEntry kErrors[] = {
    {plat::DSERR_ALLOCATED, "DSERR_ALLOCATED - resources already used by another caller."},
    {plat::DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL - control (vol, pan etc.) not available."},
    {plat::DSERR_INVALIDPARAM, "DSERR_INVALIDPARAM - invalid parameter."},
    {plat::DSERR_INVALIDCALL, "DSERR_INVALIDCALL - call not valid for current state of object."},
    {plat::DSERR_GENERIC, "DSERR_GENERIC - undetermined error."},
    {plat::DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED - caller does not have right priority level."},
    {plat::DSERR_OUTOFMEMORY, "DSERR_OUTOFMEMORY - no comment."},
    {plat::DSERR_BADFORMAT, "DSERR_BADFORMAT - WAVE format not supported."},
    {plat::DSERR_UNSUPPORTED, "DSERR_UNSUPPORTED - function call not supported."},
    {plat::DSERR_NODRIVER, "DSERR_NODRIVER - no sound driver available."},
    {plat::DSERR_ALREADYINITIALIZED, "DSERR_ALREADYINITIALIZED - object was already initialized."},
    {plat::DSERR_NOAGGREGATION, "DSERR_NOAGGREGATION - object does not support aggregation."},
    {plat::DSERR_BUFFERLOST, "DSERR_BUFFERLOST - buffer memory lost."},
    {plat::DSERR_OTHERAPPHASPRIO,
     "DSERR_OTHERAPPHASPRIO - another app with higher priority prevents function call."},
    {plat::DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED - object is not initialized."},
};

uint32_t GetU32(const uint8_t* p) {
    // Built byte by byte, lowest first, so neither alignment nor the machine's byte order matters:
    // 10 27 00 00 (hex) gives 10000.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

SOMA_BLOCK_CHECK SOMA_CheckBlock(const void* block, uint32_t size, SOMA_HEADER* out) {
    if (block == nullptr || size < SOMA_HEADER_SIZE) return SOMA_BLOCK_NO_HEADER;
    const auto* p = static_cast<const uint8_t*>(block);
    SOMA_HEADER h;
    h.channels = p[12];
    h.bits = p[13];
    h.rate = static_cast<uint16_t>(p[14] | p[15] << 8);
    h.length = GetU32(p + 16);
    // Filled before the checks that follow, so the caller can log the values of a refused header.
    // With NO_HEADER it is left untouched.
    if (out != nullptr) *out = h;
    // The subtraction cannot wrap, as size was checked above. With the 20-byte header, an entry of
    // 1020 bytes may claim up to 1000 bytes of PCM data; bytes beyond the claimed length are
    // tolerated.
    if (h.length > size - SOMA_HEADER_SIZE) return SOMA_BLOCK_TRUNCATED;
    if (h.channels < 1 || h.channels > 2 || (h.bits != 8 && h.bits != 16) || h.rate < 100)
        return SOMA_BLOCK_FORMAT;
    // At least one full sample frame is required: 16-bit stereo needs 2 * 16 / 8 = 4 bytes, so a
    // length of 3 counts as empty.
    if (h.length < static_cast<uint32_t>(h.channels * h.bits / 8)) return SOMA_BLOCK_EMPTY;
    return SOMA_BLOCK_OK;
}

const char* SOMA_ErrorText(plat::Result r) {
    for (const ErrorEntry& e : kErrors)
        if (e.result == r) return e.text;
    return nullptr;
}

void SOMA_LogDeviceError(plat::Result r) {
    const char* text = SOMA_ErrorText(r);
    if (text != nullptr)
        LogPrintf(nullptr, LOG_ERROR, "DirectSound error: \"%s\".", text);
    else
        LogPrintf(nullptr, LOG_ERROR, "DirectSound error: unknown (errnum == %lu).",
                  static_cast<unsigned long>(r));
}

SOMA* SomaGlobal() {
    return g_global;
}

void SomaSetGlobal(SOMA* manager) {
    g_global = manager;
}

// ---- manager --------------------------------------------------------------------------------------

SOMA::~SOMA() {
    // One-shot copies are deleted in here and unregister themselves, so this has to come before
    // the walk over samples_. The samples left belong to others and may outlive the manager; with
    // a null pointer their destructors no longer call into it.
    Shutdown();
    for (SOMA_SAMPLE* s : samples_)
        s->manager = nullptr;
    samples_.clear();
    if (g_global == this) g_global = nullptr;
}

void SOMA::Init(plat::Window* /*window*/, int32_t max, int32_t interval_) {
    SomaLog(LOG_INFO, "Initializing...");
    maxPlaying = max;
    checkInterval = interval_;
    TimeoutStart(&interval, 0);
    // A limit of 0 gives a manager without a device: initialized stays as it was and nothing is
    // opened.
    if (max == 0) return;
    if (plat::FailPoint("dsound.load")) {
        LogError("SOMA, failed to access DSOUND.DLL!");
        return;
    }
    if (plat::FailPoint("dsound.entry")) {
        LogError("SOMA, failed to communicate with internal DSOUND.DLL function!");
        return;
    }
    if (!plat::AudioAvailable()) {
        LogError("SOMA, failed to access DSOUND.DLL!");
        return;
    }
    plat::Result r = plat::AudioOpen();
    if (plat::Failed(r)) {
        SOMA_LogDeviceError(r);
        return;
    }
    // The primary format is set only if the first cooperative level is granted. Otherwise the
    // other level is tried and the format is left alone. Each failure after the open closes the
    // device again, since deviceHeld_ is not set yet and Shutdown would not do it.
    if (!plat::Failed(plat::AudioSetCooperativeLevel(true))) {
        r = plat::AudioSetPrimaryFormat(plat::PcmFormat{2, 16, 44100});
        if (plat::Failed(r)) {
            plat::AudioClose();
            SOMA_LogDeviceError(r);
            return;
        }
    } else if (plat::Failed(plat::AudioSetCooperativeLevel(false))) {
        plat::AudioClose();
        return;
    }
    deviceHeld_ = true;
    initialized = 1;
    SomaLog(LOG_INFO, "...initialized.");
}

void SOMA::Shutdown() {
    // Sounds are stopped while the device is still open. A second call finds an empty list and
    // deviceHeld_ false, so it does not close the device twice.
    StopAll();
    if (deviceHeld_) {
        plat::AudioClose();
        deviceHeld_ = false;
    }
    initialized = 0;
}

std::vector<SOMA_SAMPLE*> SOMA::TakeListed() {
    // A snapshot; the list itself is unchanged. Callers remove and delete samples as they go,
    // which would disturb a walk with First and Next.
    std::vector<SOMA_SAMPLE*> out;
    out.reserve(static_cast<size_t>(playing.Count()));
    for (LIST_NODE* n = playing.First(); n != nullptr; n = playing.Next())
        out.push_back(static_cast<SOMA_SAMPLE*>(n));
    return out;
}

bool SOMA::Start(SOMA_SAMPLE* s, int32_t flags) {
    if (s == nullptr) return false;
    if (initialized == 0 || s->ok == 0 || s->buffer == nullptr) {
        s->playing = 0;
        return false;
    }
    // The limit applies only to samples not yet listed. With a limit of 64 and 64 playing, a 65th
    // is refused, but one of the 64 can still be restarted.
    if (!s->listed_ && playingCount >= maxPlaying) {
        s->playing = 0;
        return false;
    }
    s->playFlags = flags;
    // Stopping and rewinding first makes a listed sample begin again from its start instead of
    // carrying on.
    plat::SoundStop(s->buffer);
    plat::SoundSetPosition(s->buffer, 0);
    plat::Result r = plat::SoundPlay(s->buffer, (flags & SOMA_PLAY_LOOP) != 0);
    if (plat::Failed(r)) {
        SomaLog(LOG_ERROR, "Could not play sample.");
        SOMA_LogDeviceError(r);
        // Takes a sample that was already listed off the list, so that a failed restart does not
        // keep its slot. For one not listed it does nothing.
        StopSample(s);
        s->playing = 0;
        return false;
    }
    if (!s->listed_) {
        playing.Append(s);
        s->listed_ = true;
        playingCount++;
    }
    s->playing = 1;
    return true;
}

void SOMA::StopSample(SOMA_SAMPLE* s) {
    // The listed flag makes repeated stops harmless and keeps the count in step with the list.
    if (s == nullptr || !s->listed_) return;
    plat::Result r = plat::SoundStop(s->buffer);
    if (plat::Failed(r)) {
        SomaLog(LOG_ERROR, "Could not stop sample.");
        SOMA_LogDeviceError(r);
    }
    // Unlinked even if the device refused to stop, so the slot is free either way. The sample is
    // not deleted here, not even a one-shot copy; that is left to the caller.
    playing.Remove(s);
    s->listed_ = false;
    s->playing = 0;
    playingCount = std::max(0, playingCount - 1);
}

void SOMA::StopAll() {
    for (SOMA_SAMPLE* s : TakeListed()) {
        s->playing = 0;
        uint32_t status = 0;
        if (!plat::Failed(plat::SoundGetStatus(s->buffer, &status)) &&
            (status & plat::SOUND_STATUS_PLAYING) != 0)
            plat::SoundStop(s->buffer);
        playing.Remove(s);
        s->listed_ = false;
        // By now the sample is unlinked and unmarked, so its destructor's StopSample returns at
        // once. Pointers to copies that Play returned are invalid after this.
        if ((s->playFlags & SOMA_PLAY_ONESHOT) != 0) delete s;
    }
    // The loop unlinks samples without StopSample, so the count is reset here in one go.
    playingCount = 0;
}

bool SOMA::IsPlaying(const SOMA_SAMPLE* s) const {
    return s != nullptr && s->listed_;
}

void SOMA::Update() {
    if (!TimeoutExpired(&interval)) return;
    // A negative interval is raised to 0, as the cast would turn -1 into 4294967295 and put off
    // the next check almost forever.
    TimeoutStart(&interval, static_cast<uint32_t>(std::max(checkInterval, 0)));
    for (SOMA_SAMPLE* s : TakeListed()) {
        uint32_t status = 0;
        plat::Result r = plat::SoundGetStatus(s->buffer, &status);
        if (plat::Failed(r)) {
            SomaLog(LOG_ERROR, "Could not get status of sound buffer.");
            SOMA_LogDeviceError(r);
            // The sample stays listed and is asked again at the next check.
            continue;
        }
        // Loops are left alone whatever their status, so they end only by an explicit stop.
        if ((status & plat::SOUND_STATUS_PLAYING) != 0 || (s->playFlags & SOMA_PLAY_LOOP) != 0) continue;
        StopSample(s);
        // StopSample leaves playFlags as they were, so they can still be read here. Samples
        // without the one-shot flag stay with their owner and can be played again.
        if ((s->playFlags & SOMA_PLAY_ONESHOT) != 0) delete s;
    }
}

void SOMA::Register(SOMA_SAMPLE* s) {
    samples_.push_back(s);
}

void SOMA::Unregister(SOMA_SAMPLE* s) {
    auto it = std::find(samples_.begin(), samples_.end(), s);
    // The last pointer fills the gap, so the order of samples_ is not kept. A sample that is not
    // registered is ignored.
    if (it != samples_.end()) {
        *it = samples_.back();
        samples_.pop_back();
    }
}

// ---- sample ---------------------------------------------------------------------------------------

SOMA_SAMPLE::SOMA_SAMPLE(const void* block, uint32_t blockSize, int16_t tag_, int32_t flags, SOMA* m)
    : manager(m != nullptr ? m : g_global), tag(tag_), playFlags(flags) {
    // Without a block the sample is empty and not ok, but it is not marked malformed and nothing
    // is logged.
    if (block == nullptr) return;
    const SOMA_BLOCK_CHECK check = SOMA_CheckBlock(block, blockSize, &header);
    switch (check) {
    case SOMA_BLOCK_OK:
        break;
    case SOMA_BLOCK_NO_HEADER:
        SomaLog(LOG_ERROR, "Sample data of %u bytes has no complete header.", blockSize);
        SOMA_LogDeviceError(plat::DSERR_INVALIDPARAM);
        break;
    case SOMA_BLOCK_TRUNCATED:
        SomaLog(LOG_ERROR, "Sample header claims %u bytes of PCM data, the entry holds %u.", header.length,
                blockSize - SOMA_HEADER_SIZE);
        SOMA_LogDeviceError(plat::DSERR_INVALIDPARAM);
        break;
    case SOMA_BLOCK_EMPTY:
        SomaLog(LOG_ERROR, "Sample has no PCM data.");
        SOMA_LogDeviceError(plat::DSERR_INVALIDPARAM);
        break;
    case SOMA_BLOCK_FORMAT:
        SomaLog(LOG_ERROR, "Sample format not supported: %u channels, %u bits, %u samples per second.",
                header.channels, header.bits, header.rate);
        SOMA_LogDeviceError(plat::DSERR_BADFORMAT);
        break;
    }
    if (check != SOMA_BLOCK_OK) {
        malformed_ = true;
        // The sample was never registered, so its destructor must not turn to the manager.
        manager = nullptr;
        return;
    }
    if (manager == nullptr) {
        SomaLog(LOG_ERROR, "Sound manager not initialized.");
        return;
    }
    // Registered before the buffer exists, so even a sample whose buffer fails is detached when
    // the manager dies first. The failure paths below leave it registered, without a buffer and
    // not ok.
    manager->Register(this);
    const plat::PcmFormat format{header.channels, header.bits, header.rate};
    plat::Result r = plat::SoundBufferCreate(format, header.length, &buffer);
    if (plat::Failed(r)) {
        SOMA_LogDeviceError(r);
        buffer = nullptr;
        return;
    }
    void* dst = nullptr;
    uint32_t bytes = 0;
    r = plat::SoundBufferLock(buffer, &dst, &bytes);
    if (plat::Failed(r)) {
        SomaLog(LOG_ERROR, "Could not lock sound buffer.");
        SOMA_LogDeviceError(r);
        plat::SoundBufferRelease(buffer);
        buffer = nullptr;
        return;
    }
    if (dst == nullptr) {
        SomaLog(LOG_ERROR, "Got NULL ptr with DSSOUNDBUFFER::Lock().");
        plat::SoundBufferUnlock(buffer);
        plat::SoundBufferRelease(buffer);
        buffer = nullptr;
        return;
    }
    // Copies no more than the smaller of the locked size and the claimed length.
    std::memcpy(dst, static_cast<const uint8_t*>(block) + SOMA_HEADER_SIZE, std::min(bytes, header.length));
    r = plat::SoundBufferUnlock(buffer);
    if (plat::Failed(r)) {
        SomaLog(LOG_ERROR, "Could not unlock sound buffer.");
        SOMA_LogDeviceError(r);
        plat::SoundBufferRelease(buffer);
        buffer = nullptr;
        return;
    }
    // Set last, so Start and SetVolume refuse a sample that failed at an earlier step.
    ok = 1;
}

SOMA_SAMPLE::SOMA_SAMPLE(const SOMA_SAMPLE& other)
    : LIST_NODE(), manager(other.manager), header(other.header), tag(other.tag), playFlags(other.playFlags) {
    // The copy starts with a fresh list node, so it is not linked into the playing list. If the
    // source has no usable buffer or manager, the copy stays not ok and unregistered.
    if (other.ok == 0 || other.buffer == nullptr || manager == nullptr) return;
    manager->Register(this);
    plat::Result r = plat::SoundBufferDuplicate(other.buffer, &buffer);
    if (plat::Failed(r)) {
        SOMA_LogDeviceError(r);
        buffer = nullptr;
        return;
    }
    ok = 1;
}

SOMA_SAMPLE::~SOMA_SAMPLE() {
    if (manager != nullptr) {
        // Stopping uses the buffer, so it comes before the release; unregistering keeps the
        // manager from touching a deleted sample later.
        manager->StopSample(this);
        manager->Unregister(this);
    }
    plat::SoundBufferRelease(buffer);
}

SOMA_SAMPLE* SOMA_SAMPLE::Play(int32_t flags) {
    // Lets one effect overlap itself: the first request sounds in this sample, a second one during
    // it in a copy. The one-shot flag hands the copy to the manager, which deletes it when it has
    // finished. If the copy cannot start, for example at the limit, it is deleted here and null is
    // returned.
    if (playing != 0) {
        auto* copy = new (std::nothrow) SOMA_SAMPLE(*this);
        if (copy == nullptr) return nullptr;
        if (copy->ok != 0 && copy->manager != nullptr &&
            copy->manager->Start(copy, flags | SOMA_PLAY_ONESHOT))
            return copy;
        delete copy;
        return nullptr;
    }
    playFlags = flags;
    if (manager != nullptr) manager->Start(this, flags);
    // Returned even when the start failed or there is no manager, so a non-null result does not
    // prove that anything is sounding.
    return this;
}

void SOMA_SAMPLE::Stop() {
    // Stops this sample only; copies started by Play go on.
    if (manager != nullptr) manager->StopSample(this);
}

bool SOMA_SAMPLE::SetVolume(int32_t v) {
    if (ok == 0 || buffer == nullptr) return false;
    plat::Result r = plat::SoundSetVolume(buffer, v);
    if (plat::Failed(r)) {
        SomaLog(LOG_ERROR, "Couldn't set volume for sfx to %d.", static_cast<int>(v));
        SOMA_LogDeviceError(r);
        return false;
    }
    return true;
}

int32_t SOMA_SAMPLE::GetVolume() const {
    // Stays 0 without a buffer, which reads the same as full volume.
    int32_t v = 0;
    if (buffer != nullptr) plat::SoundGetVolume(buffer, &v);
    return v;
}
