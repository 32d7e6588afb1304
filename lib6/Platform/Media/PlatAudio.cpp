// Sound device, mixer, sound buffers and music tracks over SDL's audio callback.
#include "Platform/Media/PlatAudio.h"

#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

namespace {

// Sound effects and music end up as SoundBuffer voices, which the mixer adds together into 16-bit
// stereo at 44100 Hz. SoundPlay and MusicPlay enter a voice in the mixer's active list; SDL's
// audio thread then runs MixerCallback, MixInto and MixVoice, which move the voices on and drop
// the finished ones. A device must be open before a buffer is created or played, and opens and
// closes are counted. Voice state is guarded by the mixer's mutex and device state by g_dev, and
// the two are not held together. The music functions take g_music before either of them.
constexpr int kDeviceRate = 44100; // the mixer's rate; SDL converts for the hardware
constexpr int kDeviceFrames = 512; // frames per callback (≈ 11.6 ms)

// Held through shared_ptr, so duplicated buffers, the music cache and the music voice can use the
// same samples, which live until the last of them lets go.
struct PcmBlock {
    std::vector<uint8_t> bytes;
};

} // namespace

// One voice: its own position, gains and play state over samples it may share with others.
struct SoundBuffer {
    std::shared_ptr<PcmBlock> pcm;
    PcmFormat format;
    int blockAlign = 0;
    uint32_t frames = 0;
    bool locked = false;
    // voice state, guarded by Mixer().mutex
    bool playing = false;
    bool looping = false;
    // True exactly while the list holds this pointer, so a voice is entered once and can be
    // removed before it is deleted.
    bool active = false; // in Mixer().active
    // The low 16 bits are the fraction between two frames: 0x18000 is halfway from frame 1 to
    // frame 2.
    uint64_t pos = 0;    // frames << 16
    // Only MusicPlay sets this; for other buffers the huge default leaves the buffer's own length
    // as the limit.
    uint64_t endFrame = UINT64_MAX;
    uint32_t frequency = 0; // 0: the format's rate
    int32_t volume = 0, pan = 0;
    int32_t gainL = 32768, gainR = 32768; // 1.0 = 32768
    // Output frames mixed since the voice last started, counted at the device's rate and not reset
    // when it loops.
    uint64_t mixed = 0;
    MixGroup group = MixGroup::EFFECTS;
};

namespace {

std::mutex g_dev; // device open/close
SDL_AudioDeviceID g_deviceId = 0;
// Successful AudioOpen calls not yet matched by AudioClose; the device exists while this is above
// 0.
int g_deviceRefs = 0;
// Stays set once SDL's audio subsystem is up; closing the device does not shut the subsystem down.
bool g_subsystem = false;

// The mixer's state lives as long as the process: SDL's audio thread may still run the callback
// while static objects are destroyed at exit.
struct MixerState {
    std::mutex mutex; // voices; also taken by the mixer callback
    // Pointers the list does not own: a buffer has to leave it, under the mutex, before it is
    // freed.
    std::vector<SoundBuffer*> active;
    // While set, the device plays silence and only AudioTestMix moves the voices on.
    bool manual = false;
};
MixerState& Mixer() {
    static MixerState* state = new MixerState;
    return *state;
}

// The groups' gains (1.0 = 32768), read by the mixer without a lock.
std::atomic<int32_t> g_groupGain[kMixGroups] = {32768, 32768, 32768};
// The percentages as set, kept beside the gains because squaring and truncating would not always
// give the same number back.
std::atomic<int> g_groupPercent[kMixGroups] = {100, 100, 100};

// Turns hundredths of a decibel into a factor where 32768 is full level; the minimum and below is
// exact silence, 0 and above is unchanged.
int32_t GainOf(int32_t centibels) {
    if (centibels <= SOUND_VOLUME_MIN) return 0;
    if (centibels >= 0) return 32768;
    // Dividing by 2000 is by 100 for decibels and by 20 for amplitude: −600 gives 10^−0.3 × 32768,
    // rounded to 16423, about half.
    return static_cast<int32_t>(std::lround(std::pow(10.0, centibels / 2000.0) * 32768.0));
}

// Has to run after each change of volume or pan, since the mixer reads only gainL and gainR. For a
// buffer the mixer can reach, the caller holds the mixer's mutex.
void UpdateGains(SoundBuffer* b) {
    int32_t g = GainOf(b->volume);
    int32_t l = g, r = g;
    // Panning only lowers the opposite side and never raises the near one: volume 0 with pan 600
    // gives left 16423 and right 32768.
    if (b->pan > 0)
        l = static_cast<int32_t>((static_cast<int64_t>(g) * GainOf(-b->pan)) >> 15);
    else if (b->pan < 0)
        r = static_cast<int32_t>((static_cast<int64_t>(g) * GainOf(b->pan)) >> 15);
    b->gainL = l;
    b->gainR = r;
}

// Admits only the sample sizes FrameAt can decode. The rate limits are the same as those of
// SoundSetFrequency.
bool FormatOk(const PcmFormat& f) {
    return f.channels >= 1 && f.channels <= 8 && (f.bits == 8 || f.bits == 16) && f.rate >= 100 &&
           f.rate <= 200000;
}

// Reads frame i as two values in 16-bit range. The caller keeps i below the frame count; mono goes
// to both sides, and channels after the second are not read.
inline void FrameAt(const SoundBuffer* b, uint32_t i, int32_t* l, int32_t* r) {
    const uint8_t* p = b->pcm->bytes.data() + static_cast<size_t>(i) * b->blockAlign;
    // Unsigned 8-bit samples are centred on 128: 128 becomes 0, 0 becomes −32768 and 255 becomes
    // 32512. The 16-bit ones are put together from little-endian bytes.
    if (b->format.bits == 8) {
        *l = (static_cast<int32_t>(p[0]) - 128) * 256;
        *r = b->format.channels > 1 ? (static_cast<int32_t>(p[1]) - 128) * 256 : *l;
    } else {
        *l = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
        *r = b->format.channels > 1 ? static_cast<int16_t>(static_cast<uint16_t>(p[2] | (p[3] << 8))) : *l;
    }
}

// The caller holds the mixer's mutex. Position and the playing flag are left alone, so each caller
// decides what stopping means for them.
void Deactivate(SoundBuffer* b) {
    if (b->active) {
        Mixer().active.erase(std::remove(Mixer().active.begin(), Mixer().active.end(), b),
                             Mixer().active.end());
        b->active = false;
    }
}

// Adds one voice into acc (2 × frames values); false when it stopped.
bool MixVoice(SoundBuffer* b, int32_t* acc, int frames) {
    // The voice ends at whichever comes first, the end of its samples or the end MusicPlay asked
    // for.
    const uint64_t limit = std::min<uint64_t>(b->frames, b->endFrame);
    if (limit == 0) {
        b->playing = false;
        b->pos = 0;
        return false;
    }
    // Returning true keeps the voice in the active list, so it carries on from the same position
    // after the unlock.
    if (b->locked) return true; // being written: silent for now, keeps its place
    const uint32_t rate = b->frequency != 0 ? b->frequency : static_cast<uint32_t>(b->format.rate);
    // Source frames per output frame in 16.16 fixed point: 22050 Hz gives 32768, half a frame, and
    // 44100 Hz gives 65536. Even the lowest rate, 100 Hz, gives 148, so the position always moves.
    const uint64_t step = (static_cast<uint64_t>(rate) << 16) / kDeviceRate;
    // Read once per call, so a changed group volume is heard from the next chunk. Relaxed order is
    // enough because no other data depends on this value.
    const int64_t group = g_groupGain[static_cast<int>(b->group)].load(std::memory_order_relaxed);
    const int64_t gainL = (static_cast<int64_t>(b->gainL) * group) >> 15;
    const int64_t gainR = (static_cast<int64_t>(b->gainR) * group) >> 15;
    for (int n = 0; n < frames; ++n) {
        uint64_t i = b->pos >> 16;
        if (i >= limit) {
            // A voice that runs out goes back to the start, so the next SoundPlay begins afresh;
            // SoundStop, in contrast, keeps the position.
            if (!b->looping) {
                b->playing = false;
                b->pos = 0;
                return false;
            }
            // Subtracting the length instead of setting 0 keeps the overshoot, so the loop stays
            // in step: with 100 frames, position 100.5 goes on at 0.5.
            b->pos -= limit << 16;
            i = b->pos >> 16;
            if (i >= limit) { // a step longer than the whole buffer
                b->pos = 0;
                i = 0;
            }
        }
        uint32_t frac = static_cast<uint32_t>(b->pos & 0xFFFF);
        int32_t l0, r0;
        FrameAt(b, static_cast<uint32_t>(i), &l0, &r0);
        if (frac != 0) {
            // The last frame has no successor: a looping voice blends towards frame 0, a single
            // play towards itself, so nothing past the limit is read.
            uint64_t j = i + 1 < limit ? i + 1 : (b->looping ? 0 : i);
            int32_t l1, r1;
            FrameAt(b, static_cast<uint32_t>(j), &l1, &r1);
            // Linear blend: 1000 and 2000 with fraction 32768 give 1500. The product needs 64
            // bits, as a difference of up to 65535 times the fraction overflows 32.
            l0 += static_cast<int32_t>((static_cast<int64_t>(l1 - l0) * frac) >> 16);
            r0 += static_cast<int32_t>((static_cast<int64_t>(r1 - r0) * frac) >> 16);
        }
        // Sums stay unclipped here so that loud voices can cancel out. Each adds at most 32768 in
        // size, which leaves room for tens of thousands of voices.
        acc[2 * n] += static_cast<int32_t>((static_cast<int64_t>(l0) * gainL) >> 15);
        acc[2 * n + 1] += static_cast<int32_t>((static_cast<int64_t>(r0) * gainR) >> 15);
        b->pos += step;
        b->mixed++;
    }
    return true;
}

// Mixes every active voice into out (called with the mixer lock held), in chunks on the stack.
void MixInto(int16_t* out, int frames) {
    // Bounds the stack buffer whatever number of frames is asked for; positions live in the
    // voices, so the chunks join without a gap.
    constexpr int kChunk = 512;
    int32_t acc[kChunk * 2];
    std::vector<SoundBuffer*>& active = Mixer().active;
    for (int done = 0; done < frames; done += kChunk) {
        const int n = std::min(kChunk, frames - done);
        std::fill(acc, acc + n * 2, 0);
        // No step in the loop header: after an erase the next voice has moved into slot k, and
        // stepping on would skip it.
        for (size_t k = 0; k < active.size();) {
            SoundBuffer* b = active[k];
            if (!MixVoice(b, acc, n)) {
                b->active = false;
                active.erase(active.begin() + static_cast<ptrdiff_t>(k));
            } else {
                ++k;
            }
        }
        // Clamping makes overload clip instead of wrapping: 40000 becomes 32767, where a plain
        // cast would give −25536.
        for (int i = 0; i < n * 2; ++i)
            out[done * 2 + i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
    }
}

// Runs on SDL's audio thread. A stereo frame of 16-bit samples takes 4 bytes, hence len / 4.
void SDLCALL MixerCallback(void*, Uint8* stream, int len) {
    int frames = len / 4;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    // Silence is written without touching the voices, so their positions change only through
    // AudioTestMix.
    if (Mixer().manual) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    MixInto(reinterpret_cast<int16_t*>(stream), frames);
}

Result CheckBuffer(SoundBuffer* b) {
    return b == nullptr ? DSERR_INVALIDPARAM : RESULT_OK;
}

} // namespace

// ---- device ------------------------------------------------------------------------------------------
bool AudioAvailable() {
    // Asked before the early return below, so a fail point works even after the subsystem has
    // started. No device is opened here.
    if (FailPoint("dsound.load") || FailPoint("dsound.entry")) return false;
    std::lock_guard<std::mutex> lock(g_dev);
    if (g_subsystem) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogPrintf(nullptr, LOG_WARNING, "PLATFORM: no audio service: %s", SDL_GetError());
        return false;
    }
    g_subsystem = true;
    return true;
}

// The first call opens and starts the device, later ones only count; each success needs its own
// AudioClose. A failed open leaves the count at 0.
Result AudioOpen() {
    std::lock_guard<std::mutex> lock(g_dev);
    if (g_deviceRefs > 0) {
        ++g_deviceRefs;
        return RESULT_OK;
    }
    if (FailPoint("dsound.create")) return DSERR_NODRIVER;
    if (!g_subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
        g_subsystem = true;
    }
    SDL_AudioSpec want, have;
    std::memset(&want, 0, sizeof want);
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = MixerCallback;
    // The final 0 allows no change of format, so SDL converts where the hardware differs and the
    // callback can rely on 44100 Hz, 16-bit stereo.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        LogPrintf(nullptr, LOG_WARNING, "PLATFORM: cannot open the audio device: %s", SDL_GetError());
        return DSERR_NODRIVER;
    }
    g_deviceId = id;
    g_deviceRefs = 1;
    // SDL opens devices paused; the callback starts running only from here.
    SDL_PauseAudioDevice(id, 0);
    return RESULT_OK;
}

// Calls beyond the number of opens do nothing. Only the call that brings the count to 0 closes the
// device.
void AudioClose() {
    SDL_AudioDeviceID id = 0;
    {
        std::lock_guard<std::mutex> lock(g_dev);
        if (g_deviceRefs == 0) return;
        if (--g_deviceRefs > 0) return;
        id = g_deviceId;
        g_deviceId = 0;
    }
    // The callback takes the mixer's mutex, so holding it across this wait could leave both
    // threads waiting for each other.
    SDL_CloseAudioDevice(id); // waits for a running callback; Mixer().mutex is not held here
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    // The buffers still belong to their callers and keep their positions, but after a new
    // AudioOpen each needs SoundPlay again to be heard.
    for (SoundBuffer* b : Mixer().active) {
        b->active = false;
        b->playing = false;
    }
    Mixer().active.clear();
}

bool AudioIsOpen() {
    std::lock_guard<std::mutex> lock(g_dev);
    return g_deviceRefs > 0;
}

// Nothing is stored: apart from the fail points, the answer depends only on whether a device is
// open.
Result AudioSetCooperativeLevel(bool priority) {
    if (FailPoint(priority ? "dsound.prio" : "dsound.normal")) return DSERR_ALLOCATED;
    return AudioIsOpen() ? RESULT_OK : DSERR_UNINITIALIZED;
}

// The format is checked but not applied; the mixer's output stays as AudioOpen set it.
Result AudioSetPrimaryFormat(const PcmFormat& f) {
    if (FailPoint("dsound.primary")) return DSERR_BADFORMAT;
    if (!FormatOk(f) || f.channels > 2) return DSERR_BADFORMAT;
    return AudioIsOpen() ? RESULT_OK : DSERR_UNINITIALIZED;
}

int AudioDeviceRate() {
    return kDeviceRate;
}

// ---- sound buffers --------------------------------------------------------------------------------------
Result SoundBufferCreate(const PcmFormat& f, uint32_t bytes, SoundBuffer** out) {
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (!AudioIsOpen()) return DSERR_UNINITIALIZED;
    if (!FormatOk(f)) return DSERR_BADFORMAT;
    // Bytes per frame: 2 channels of 16 bits give 4.
    const int blockAlign = f.channels * f.bits / 8;
    // At least one whole frame has to fit, so a created buffer never has a length of 0 frames.
    if (bytes == 0 || bytes < static_cast<uint32_t>(blockAlign) || bytes > 0x7FFFFFFF)
        return DSERR_INVALIDPARAM;
    if (FailPoint("dsound.buffer")) return DSERR_OUTOFMEMORY;
    auto* b = new SoundBuffer;
    b->pcm = std::make_shared<PcmBlock>();
    // silence: 0x80 for unsigned 8-bit samples, 0 for 16-bit
    b->pcm->bytes.assign(bytes, f.bits == 8 ? 0x80 : 0);
    b->format = f;
    b->blockAlign = blockAlign;
    // A partial frame at the end is stored but not played: 10 bytes at 4 per frame make 2 frames.
    b->frames = bytes / static_cast<uint32_t>(blockAlign);
    *out = b;
    return RESULT_OK;
}

Result SoundBufferCreateFrom(const PcmFormat& f, const void* pcm, uint32_t bytes, SoundBuffer** out) {
    if (pcm == nullptr) return DSERR_INVALIDPARAM;
    Result r = SoundBufferCreate(f, bytes, out);
    if (r != RESULT_OK) return r;
    // No lock is needed, since the new buffer is not yet in the active list and no other thread
    // knows it.
    std::memcpy((*out)->pcm->bytes.data(), pcm, bytes);
    return RESULT_OK;
}

// Hands out the whole sample block, not a range. Until SoundBufferUnlock the mixer passes over
// this voice, and a second lock is refused.
Result SoundBufferLock(SoundBuffer* b, void** data, uint32_t* bytes) {
    if (b == nullptr || data == nullptr) return DSERR_INVALIDPARAM;
    *data = nullptr;
    if (FailPoint("dsound.lock")) return DSERR_GENERIC;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    if (b->locked) return DSERR_INVALIDCALL;
    b->locked = true;
    *data = b->pcm->bytes.data();
    if (bytes != nullptr) *bytes = static_cast<uint32_t>(b->pcm->bytes.size());
    return RESULT_OK;
}

Result SoundBufferUnlock(SoundBuffer* b) {
    if (b == nullptr) return DSERR_INVALIDPARAM;
    if (FailPoint("dsound.unlock")) return DSERR_GENERIC;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    if (!b->locked) return DSERR_INVALIDCALL;
    b->locked = false;
    return RESULT_OK;
}

// The copy shares the samples and takes over volume, pan, frequency and group, but starts stopped
// at position 0. Its gains are worked out anew from the copied settings.
Result SoundBufferDuplicate(SoundBuffer* src, SoundBuffer** out) {
    if (src == nullptr || out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (FailPoint("dsound.buffer")) return DSERR_OUTOFMEMORY;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    auto* b = new SoundBuffer;
    b->pcm = src->pcm;
    b->format = src->format;
    b->blockAlign = src->blockAlign;
    b->frames = src->frames;
    b->volume = src->volume;
    b->group = src->group;
    b->pan = src->pan;
    b->frequency = src->frequency;
    UpdateGains(b);
    *out = b;
    return RESULT_OK;
}

// Leaving the active list under the mutex comes first: afterwards the mixer can no longer reach
// the buffer, so the delete can follow outside the lock.
void SoundBufferRelease(SoundBuffer* b) {
    if (b == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(Mixer().mutex);
        Deactivate(b);
    }
    delete b;
}

// Goes on from the current position. On a voice already playing only the loop flag changes, and
// the count of mixed frames carries on.
Result SoundPlay(SoundBuffer* b, bool loop) {
    if (Result r = CheckBuffer(b); r != RESULT_OK) return r;
    if (FailPoint("dsound.play")) return DSERR_GENERIC;
    if (!AudioIsOpen()) return DSERR_UNINITIALIZED;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    if (!b->playing) b->mixed = 0;
    b->playing = true;
    b->looping = loop;
    // A second entry in the list would mix the voice twice per chunk, at double loudness and
    // speed.
    if (!b->active) {
        Mixer().active.push_back(b);
        b->active = true;
    }
    return RESULT_OK;
}

// The position stays where it was, so SoundPlay resumes there; SoundSetPosition with 0 rewinds.
Result SoundStop(SoundBuffer* b) {
    if (Result r = CheckBuffer(b); r != RESULT_OK) return r;
    if (FailPoint("dsound.stop")) return DSERR_GENERIC;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    b->playing = false;
    Deactivate(b);
    return RESULT_OK;
}

Result SoundSetPosition(SoundBuffer* b, uint32_t byteOffset) {
    if (Result r = CheckBuffer(b); r != RESULT_OK) return r;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    // An offset inside a frame is rounded down to its start: byte 10 at 4 bytes per frame is frame
    // 2. The exact end is accepted, and the next mix then loops or stops.
    uint64_t frame = byteOffset / static_cast<uint32_t>(b->blockAlign);
    if (frame > b->frames) return DSERR_INVALIDPARAM;
    b->pos = frame << 16;
    return RESULT_OK;
}

Result SoundGetPosition(SoundBuffer* b, uint32_t* byteOffset) {
    if (b == nullptr || byteOffset == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    *byteOffset = static_cast<uint32_t>((b->pos >> 16) * static_cast<uint64_t>(b->blockAlign));
    return RESULT_OK;
}

// The loop flag outlives the playback, so it is reported only together with playing.
Result SoundGetStatus(SoundBuffer* b, uint32_t* status) {
    if (b == nullptr || status == nullptr) return DSERR_INVALIDPARAM;
    if (FailPoint("dsound.status")) return DSERR_GENERIC;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    *status = (b->playing ? SOUND_STATUS_PLAYING : 0) | (b->playing && b->looping ? SOUND_STATUS_LOOPING : 0);
    return RESULT_OK;
}

// Both gains change under the mixer's mutex, so a chunk is not mixed with one old and one new
// side.
Result SoundSetVolume(SoundBuffer* b, int32_t centibels) {
    if (Result r = CheckBuffer(b); r != RESULT_OK) return r;
    if (FailPoint("dsound.volume")) return DSERR_GENERIC;
    if (centibels < SOUND_VOLUME_MIN || centibels > SOUND_VOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    b->volume = centibels;
    UpdateGains(b);
    return RESULT_OK;
}

// Out-of-range percentages are clamped, an unknown group is ignored. 50 percent gives 32768 × 50 ×
// 50 / 10000 = 8192, a quarter of full gain. The values are atomic, so no mixer lock is taken.
void SetGroupVolume(MixGroup group, int percent) {
    const int g = static_cast<int>(group);
    if (g < 0 || g >= kMixGroups) return;
    percent = std::clamp(percent, 0, 100);
    g_groupPercent[g].store(percent);
    // squared: the steps sound even to the ear
    g_groupGain[g].store(static_cast<int32_t>(int64_t{32768} * percent * percent / 10000));
}

int GroupVolume(MixGroup group) {
    const int g = static_cast<int>(group);
    return g >= 0 && g < kMixGroups ? g_groupPercent[g].load() : 0;
}

Result SoundSetGroup(SoundBuffer* b, MixGroup group) {
    if (Result r = CheckBuffer(b); r != RESULT_OK) return r;
    const int g = static_cast<int>(group);
    if (g < 0 || g >= kMixGroups) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    b->group = group;
    return RESULT_OK;
}

Result SoundGetVolume(SoundBuffer* b, int32_t* centibels) {
    if (b == nullptr || centibels == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    *centibels = b->volume;
    return RESULT_OK;
}

Result SoundSetPan(SoundBuffer* b, int32_t pan) {
    if (Result r = CheckBuffer(b); r != RESULT_OK) return r;
    if (pan < SOUND_PAN_LEFT || pan > SOUND_PAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    b->pan = pan;
    UpdateGains(b);
    return RESULT_OK;
}

// 0 goes back to the format's own rate. The position is kept, so a playing voice changes pitch
// from where it is.
Result SoundSetFrequency(SoundBuffer* b, uint32_t hz) {
    if (Result r = CheckBuffer(b); r != RESULT_OK) return r;
    if (hz != 0 && (hz < 100 || hz > 200000)) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    b->frequency = hz;
    return RESULT_OK;
}

Result SoundGetFrequency(SoundBuffer* b, uint32_t* hz) {
    if (b == nullptr || hz == nullptr) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    *hz = b->frequency != 0 ? b->frequency : static_cast<uint32_t>(b->format.rate);
    return RESULT_OK;
}

uint64_t SoundMixedFrames(SoundBuffer* b) {
    if (b == nullptr) return 0;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    return b->mixed;
}

void AudioTestSetManualMix(bool on) {
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    Mixer().manual = on;
}

// Mixes on the calling thread and moves the voices on just as the callback would; with manual
// mixing off, both use up the same voices.
void AudioTestMix(int16_t* out, int frames) {
    if (out == nullptr || frames <= 0) return;
    std::lock_guard<std::mutex> lock(Mixer().mutex);
    MixInto(out, frames);
}

// ---- music ----------------------------------------------------------------------------------------------
namespace {

std::mutex g_music; // taken before Mixer().mutex
std::string g_musicDir = "data/music";
int g_cachedTrack = -1;
int g_playingTrack = 0; // the track of the last accepted play
// The music voice holds its own reference, so loading another track here does not cut off the one
// playing.
std::shared_ptr<PcmBlock> g_cached;
SoundBuffer* g_musicVoice = nullptr;
// Music counts as at most one open of the device, however many tracks are played before MusicStop.
bool g_musicHoldsDevice = false;

// Loads track into the cache (g_music held); false when missing or unreadable.
bool LoadTrack(int track) {
    // A cached track is used without looking at the file again.
    if (track == g_cachedTrack && g_cached) return true;
    // The file name has two digits, so track 7 is track07.wav and 99 is the highest.
    if (track < 0 || track > 99) return false;
    char name[32];
    std::snprintf(name, sizeof name, "/track%02d.wav", track);
    std::string path = ResolvePath((g_musicDir + name).c_str());
    if (!IsRegularFile(path.c_str())) return false;
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (SDL_LoadWAV(path.c_str(), &spec, &buf, &len) == nullptr) {
        LogPrintf(nullptr, LOG_WARNING, "PLATFORM: cannot read music track %s: %s", path.c_str(),
                  SDL_GetError());
        return false;
    }
    SDL_AudioStream* stream =
        SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2, kDeviceRate);
    // The stream keeps the last stretch of input back even when flushed: feed silence after the
    // track and cut the output to the exact converted length.
    const int frameBytes = std::max(1, static_cast<int>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels);
    // Output length at 4 bytes per stereo frame: 44100 bytes of 16-bit mono at 22050 Hz are 22050
    // frames, which become 44100 frames or 176400 bytes. The lower bounds of 1 keep both divisions
    // from dividing by zero.
    const uint64_t expectBytes = static_cast<uint64_t>(len / static_cast<uint32_t>(frameBytes)) *
                                 kDeviceRate / std::max(spec.freq, 1) * 4;
    std::vector<uint8_t> tail(static_cast<size_t>(frameBytes) * 4096, spec.silence);
    bool ok = stream != nullptr && SDL_AudioStreamPut(stream, buf, static_cast<int>(len)) == 0 &&
              SDL_AudioStreamPut(stream, tail.data(), static_cast<int>(tail.size())) == 0 &&
              SDL_AudioStreamFlush(stream) == 0;
    auto block = std::make_shared<PcmBlock>();
    while (ok) {
        int avail = SDL_AudioStreamAvailable(stream);
        if (avail <= 0) break;
        size_t at = block->bytes.size();
        block->bytes.resize(at + static_cast<size_t>(avail));
        int got = SDL_AudioStreamGet(stream, block->bytes.data() + at, avail);
        ok = got >= 0;
        // Shrinks the block to what really arrived, so no unfilled bytes stay at its end.
        block->bytes.resize(at + static_cast<size_t>(std::max(got, 0)));
        if (got <= 0) break;
    }
    // Cuts off the converted silence and rounds down to whole 4-byte frames, which CachedFrames
    // relies on.
    block->bytes.resize(ok ? std::min<size_t>(block->bytes.size(), expectBytes) & ~static_cast<size_t>(3)
                           : 0);
    if (stream != nullptr) SDL_FreeAudioStream(stream);
    SDL_FreeWAV(buf);
    if (!ok) return false;
    // Replaced only after full success, so a failed load leaves the previous track in the cache.
    g_cached = block;
    g_cachedTrack = track;
    return true;
}

uint32_t CachedFrames() {
    return g_cached ? static_cast<uint32_t>(g_cached->bytes.size() / 4) : 0;
}

} // namespace

// Forgetting the cached number forces the next load to read from the new directory, even for the
// same track. A track that is playing goes on.
void SetMusicDirectory(const char* dir) {
    std::lock_guard<std::mutex> lock(g_music);
    g_musicDir = dir != nullptr ? dir : "data/music";
    g_cachedTrack = -1;
    g_cached.reset();
}

int MusicOpen() {
    return FailPoint("mci.open") ? 0 : 1;
}
int MusicClose() {
    return 1;
}

// Rewinds the voice but keeps the object for the next play. A track that ended by itself still
// holds the device until this is called.
int MusicStop() {
    std::lock_guard<std::mutex> lock(g_music);
    if (g_musicVoice != nullptr) {
        std::lock_guard<std::mutex> mix(Mixer().mutex);
        g_musicVoice->playing = false;
        g_musicVoice->pos = 0;
        Deactivate(g_musicVoice);
    }
    // The inner block has released the mixer's mutex by now, which matters because AudioClose
    // takes it too.
    if (g_musicHoldsDevice) { // the music's hold on the device ends with it
        g_musicHoldsDevice = false;
        AudioClose();
    }
    return 1;
}

namespace {
// The prefetch workers still running. The program's end waits for them (the object is made on
// the first prefetch, after the cache, so it goes before it): they write the cache.
struct Prefetches {
    std::mutex m;
    std::condition_variable cv;
    int running = 0;
    ~Prefetches() {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return running == 0; });
    }
};
Prefetches& RunningPrefetches() {
    static Prefetches p;
    return p;
}
} // namespace

// Loads the track on a worker thread so that a later MusicPlay finds it cached. True means only
// that the worker started; a missing track is not reported.
bool MusicPrefetch(int track) {
    Prefetches& p = RunningPrefetches();
    {
        std::lock_guard<std::mutex> lock(p.m);
        // Counted before the thread starts, so the destructor cannot see 0 while a worker is on
        // its way.
        ++p.running;
    }
    Thread* t = ThreadStart(
        [](void* arg) {
            SetCurrentThreadName("corv-music");
            {
                // This scope ends before the count goes down, so whoever waits for 0 knows the
                // worker is done with the cache.
                std::lock_guard<std::mutex> lock(g_music);
                LoadTrack(static_cast<int>(reinterpret_cast<intptr_t>(arg)));
            }
            Prefetches& p = RunningPrefetches();
            std::lock_guard<std::mutex> lock(p.m);
            --p.running;
            // Notifying with the mutex held keeps the destructor from finishing, and the condition
            // variable from vanishing, during this call.
            p.cv.notify_all();
        },
        reinterpret_cast<void*>(static_cast<intptr_t>(track)), 0, false, "mci.prefetch");
    // No worker will lower the count in this case, so it is taken back here; otherwise the
    // program's end would wait forever.
    if (t == nullptr) {
        std::lock_guard<std::mutex> lock(p.m);
        --p.running;
        return false;
    }
    ThreadRelease(t);
    return true;
}

// Packs minutes, seconds and 1/75-second frames into bytes 0, 1 and 2; 0 means the track cannot be
// loaded. 5534550 samples per channel are 2 min 5 s and 37 frames: 0x250502.
uint32_t MusicTrackLength(int track) {
    std::lock_guard<std::mutex> lock(g_music);
    if (!LoadTrack(track)) return 0;
    uint32_t frames = CachedFrames();
    uint32_t seconds = frames / kDeviceRate;
    uint32_t cdFrames = static_cast<uint32_t>(static_cast<uint64_t>(frames % kDeviceRate) * 75 / kDeviceRate);
    uint32_t minutes = std::min<uint32_t>(seconds / 60, 255);
    return minutes | ((seconds % 60) << 8) | (cdFrames << 16);
}

// Plays from the track's start up to position "to"; returns 1 when accepted, 0 on failure. A
// running track is replaced.
int MusicPlay(int track, uint32_t to) {
    std::lock_guard<std::mutex> lock(g_music);
    if (!LoadTrack(track)) return 0;
    if (!g_musicHoldsDevice) {
        if (AudioOpen() != RESULT_OK) return 0;
        g_musicHoldsDevice = true;
    } else if (!AudioIsOpen()) {
        return 0;
    }
    // The fields sit one byte higher than in MusicTrackLength, and the low byte is not read:
    // 0x25050200 means 2 min 5 s and 37 frames, which ends at 5534256.
    uint64_t minutes = (to >> 8) & 0xFF, seconds = (to >> 16) & 0xFF, cdFrames = (to >> 24) & 0xFF;
    uint64_t end = (minutes * 60 + seconds) * kDeviceRate + cdFrames * kDeviceRate / 75;
    std::lock_guard<std::mutex> mix(Mixer().mutex);
    if (g_musicVoice == nullptr) {
        g_musicVoice = new SoundBuffer;
        // Fixed for every track, because LoadTrack converts them all to this form.
        g_musicVoice->format = PcmFormat{2, 16, kDeviceRate};
        g_musicVoice->blockAlign = 4;
        g_musicVoice->group = MixGroup::MUSIC;
    }
    SoundBuffer* v = g_musicVoice;
    // Samples, length and position change together under the mixer's mutex, so the callback cannot
    // read the new track at the old position.
    v->pcm = g_cached;
    v->frames = CachedFrames();
    v->endFrame = end;
    v->pos = 0;
    v->mixed = 0;
    v->looping = false;
    // An end of 0 plays nothing, yet the call still counts as accepted and returns 1.
    v->playing = std::min<uint64_t>(v->frames, end) > 0;
    g_playingTrack = track;
    if (v->playing && !v->active) {
        Mixer().active.push_back(v);
        v->active = true;
    } else if (!v->playing) {
        Deactivate(v);
    }
    return 1;
}

// Turns false by itself when the mixer reaches the end of the track, without a MusicStop.
bool MusicPlaying() {
    std::lock_guard<std::mutex> lock(g_music);
    if (g_musicVoice == nullptr) return false;
    std::lock_guard<std::mutex> mix(Mixer().mutex);
    return g_musicVoice->playing;
}

// 0 stands for no music playing, both before the first play and after a track has ended.
int MusicPlayingTrack() {
    std::lock_guard<std::mutex> lock(g_music);
    if (g_musicVoice == nullptr) return 0;
    std::lock_guard<std::mutex> mix(Mixer().mutex);
    return g_musicVoice->playing ? g_playingTrack : 0;
}

} // namespace plat
