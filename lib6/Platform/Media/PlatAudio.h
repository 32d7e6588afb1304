// Media layer, audio part: the sound device with its mixer, sound buffers and music tracks.
//
// The device runs at 44100 Hz, 16-bit stereo (SDL converts to what the hardware takes). One mixer
// callback on SDL's audio thread sums every playing buffer with its volume, pan and frequency
// (linear interpolation) in 32 bits and clips to 16 bits. Any thread may call these functions;
// buffer state is changed under the device lock. Under SDL_AUDIODRIVER=dummy the mixer runs in
// real time, so "finished playing" is observable in tests without a sound card. Without a working
// driver AudioOpen fails with DSERR_NODRIVER and the callers run silently.
//
// Sound buffers hold PCM as given (8-bit unsigned or 16-bit signed little-endian, any channel
// count — channels beyond two are ignored — any rate of 100 … 200000 Hz). A duplicate shares the
// PCM block and has its own position, volume, pan, frequency and play state; the block goes with
// the last buffer that uses it.
//
// Music replaces audio CD tracks: track N is the file "trackNN.wav" (two digits) in the music
// directory (default "data/music", found case-insensitively); any WAV that SDL reads works. A
// missing track is silent. Track lengths and play ranges are in the CD time formats: lengths as
// minutes | seconds << 8 | frames << 16, positions as track | minutes << 8 | seconds << 16 |
// frames << 24, with 75 frames per second.
//
// Fail points: dsound.load (AudioAvailable), dsound.create (AudioOpen → DSERR_NODRIVER),
// dsound.prio, dsound.normal (AudioSetCooperativeLevel → DSERR_ALLOCATED), dsound.primary
// (AudioSetPrimaryFormat → DSERR_BADFORMAT), dsound.buffer (→ DSERR_OUTOFMEMORY), dsound.lock,
// dsound.unlock, dsound.play, dsound.stop, dsound.status, dsound.volume (→ DSERR_GENERIC),
// mci.open (MusicOpen → 0).
#pragma once

#include "Platform/Media/MediaResult.h"

#include <cstdint>

namespace plat {

struct PcmFormat {
    int channels = 2;
    int bits = 16;
    int rate = 44100;
};

constexpr uint32_t SOUND_STATUS_PLAYING = 0x1;
constexpr uint32_t SOUND_STATUS_LOOPING = 0x4;

constexpr int32_t SOUND_VOLUME_MIN = -10000; // hundredths of a decibel: silence
constexpr int32_t SOUND_VOLUME_MAX = 0;      // full volume
constexpr int32_t SOUND_PAN_LEFT = -10000;   // right channel silent
constexpr int32_t SOUND_PAN_RIGHT = 10000;   // left channel silent

// ---- device ------------------------------------------------------------------------------------------
// Whether an audio service exists (starts SDL's audio subsystem). Fail point "dsound.load".
bool AudioAvailable();
// Opens the device, or adds a hold on the open one. DSERR_NODRIVER when no device can be opened.
Result AudioOpen();
// Drops one hold; the device closes with the last.
void AudioClose();
bool AudioIsOpen();
// Always granted unless refused by the fail points.
Result AudioSetCooperativeLevel(bool priority);
// Accepts the formats the device can take (1–2 channels, 8/16 bits, 100–200000 Hz).
Result AudioSetPrimaryFormat(const PcmFormat& f);
int AudioDeviceRate();

// ---- sound buffers --------------------------------------------------------------------------------------
struct SoundBuffer;
// An empty (silent) buffer of `bytes` PCM bytes in format f; fill it with Lock/Unlock. Needs the
// device open (DSERR_UNINITIALIZED). Bad formats → DSERR_BADFORMAT; 0 bytes → DSERR_INVALIDPARAM.
Result SoundBufferCreate(const PcmFormat& f, uint32_t bytes, SoundBuffer** out);
// The same, filled with a copy of pcm.
Result SoundBufferCreateFrom(const PcmFormat& f, const void* pcm, uint32_t bytes, SoundBuffer** out);
// The buffer's PCM bytes for writing (shared with its duplicates). DSERR_INVALIDCALL when locked.
Result SoundBufferLock(SoundBuffer* b, void** data, uint32_t* bytes);
Result SoundBufferUnlock(SoundBuffer* b);
Result SoundBufferDuplicate(SoundBuffer* src, SoundBuffer** out);
// Null is accepted. Stops the buffer first.
void SoundBufferRelease(SoundBuffer* b);

// Plays from the current position (a buffer that played to its end is back at 0). loop: from the
// end back to the start until stopped.
Result SoundPlay(SoundBuffer* b, bool loop);
Result SoundStop(SoundBuffer* b); // keeps the position
Result SoundSetPosition(SoundBuffer* b, uint32_t byteOffset);
Result SoundGetPosition(SoundBuffer* b, uint32_t* byteOffset);
Result SoundGetStatus(SoundBuffer* b, uint32_t* status); // SOUND_STATUS_* bits
// Volume in hundredths of a decibel, −10000 … 0 (gain 10^(v/2000); −10000 is silence).
Result SoundSetVolume(SoundBuffer* b, int32_t centibels);
Result SoundGetVolume(SoundBuffer* b, int32_t* centibels);
// Pan −10000 … 10000: attenuates the other channel by that many hundredths of a decibel.
Result SoundSetPan(SoundBuffer* b, int32_t pan);
// Playback rate 100 … 200000 Hz, 0 = the buffer's own rate.
Result SoundSetFrequency(SoundBuffer* b, uint32_t hz);
Result SoundGetFrequency(SoundBuffer* b, uint32_t* hz);
// Frames of this buffer the mixer has produced since it last started (tests, latency probes).
uint64_t SoundMixedFrames(SoundBuffer* b);

// ---- volume groups --------------------------------------------------------------------------------------
// Every buffer belongs to one group (effects unless told otherwise), the music to its own; the
// player's volume of a group (0 … 100 %, 0 silent) scales every voice of it as it is mixed, the
// ones playing included. Any thread.
enum class MixGroup { EFFECTS = 0, SPEECH = 1, MUSIC = 2 };
constexpr int kMixGroups = 3;
void SetGroupVolume(MixGroup group, int percent);
int GroupVolume(MixGroup group);
Result SoundSetGroup(SoundBuffer* b, MixGroup group);

// ---- music ----------------------------------------------------------------------------------------------
void SetMusicDirectory(const char* dir);
int MusicOpen();  // 1, or 0 (fail point "mci.open")
int MusicClose(); // 1; playback goes on
int MusicStop();  // 1; stopping when nothing plays is harmless
// The track's length (see above), 0 when the file is missing or unreadable.
uint32_t MusicTrackLength(int track);
// Any thread: reads and converts the track on a worker thread now, so that the first length or
// play call of that track finds it ready (or waits only for the rest). False when no worker could
// be started.
bool MusicPrefetch(int track);
// Plays the track from its start to the position `to` (track, minutes, seconds, frames); a track
// playing already starts again. 1 when accepted, 0 when the track is missing or there is no device.
int MusicPlay(int track, uint32_t to);
bool MusicPlaying();
// The track that plays (0 when none does).
int MusicPlayingTrack();

// ---- test hooks -------------------------------------------------------------------------------------------
// With manual mixing on, the device outputs silence and the buffers advance only through
// AudioTestMix, which mixes `frames` stereo frames into out (2 × frames values).
void AudioTestSetManualMix(bool on);
void AudioTestMix(int16_t* out, int frames);

} // namespace plat
