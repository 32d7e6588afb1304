/*
 * Passes music requests to the media layer, while g_open records whether the device is open. Stop,
 * length, play and close test that flag first, so CdOpen must have succeeded; prefetching needs no
 * open device. The sequences at the end ignore their steps' results.
 */
#include "Sound/CdAudio.h"

#include "Platform/Media/PlatAudio.h"

namespace {
uint32_t g_device = 0; // the id of the last successful open
uint32_t g_lastId = 0; // ids handed out so far
bool g_open = false;   // the device is open
} // namespace

int CdOpen() {
    if (plat::MusicOpen() == 0) {
        g_open = false;
        return 0;
    }
    g_device = ++g_lastId;
    // Zero means no open has succeeded yet, so a counter that wraps skips it.
    if (g_device == 0) g_device = ++g_lastId;
    g_open = true;
    return 1;
}

int CdClose() {
    if (!g_open) return 0;
    plat::MusicClose();
    g_open = false;
    return 1;
}

int CdStop() {
    if (!g_open) return 0;
    return plat::MusicStop() != 0 ? 1 : 0;
}

uint32_t CdTrackLength(int track) {
    if (!g_open) return 0;
    return plat::MusicTrackLength(track & 0xFF);
}

int CdPlayTrack(plat::Window* /*window*/, int track) {
    // The mask drops the frames. Track 2 with 3:25 gives length 0x1903 and the end position
    // 0x190302: track, minutes, seconds from the low byte up.
    const uint32_t length = CdTrackLength(track) & 0xFFFF;
    const uint32_t minutes = length & 0xFF;
    const uint32_t seconds = (length >> 8) & 0xFF;
    if (!g_open) return 0; // setting the time format fails on a closed device
    const uint32_t t = static_cast<uint32_t>(track) & 0xFF;
    const uint32_t to = t | minutes << 8 | seconds << 16;
    return plat::MusicPlay(static_cast<int>(t), to) != 0 ? 1 : 0;
}

uint32_t CdDeviceId() {
    return g_device;
}

void CdPrefetchTrack(int track) {
    plat::MusicPrefetch(track & 0xFF);
}

void CdRestartMusic(plat::Window* window, int track) {
    CdOpen();
    CdPlayTrack(window, track);
    CdClose();
}

void CdSwitchMusic(plat::Window* window, int track) {
    CdOpen();
    CdStop();
    CdClose();
    CdRestartMusic(window, track);
}

void CdStopMusic() {
    CdOpen();
    CdStop();
    CdClose();
}
