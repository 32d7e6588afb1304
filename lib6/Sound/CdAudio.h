// CD audio: the game's music tracks (2 in the game, 3 in the tutorial), played by the media
// layer's music service (Platform/Media/PlatAudio.h: track N is "data/music/trackNN.wav").
//
// A handful of free functions around one process-wide device id, each answering 1 for success and
// 0 for failure (the track length answers the length or 0). Each use opens the device, issues one
// or two commands and closes it; playback goes on after the close. Every failure is silent: a
// missing track or a missing sound device leaves the game without music. Main thread only.
#pragma once

#include <cstdint>

namespace plat {
struct Window;
}

constexpr int CD_TRACK_GAME = 2;
constexpr int CD_TRACK_TUTORIAL = 3;

// Opens the device; on success the device id is stored (a failed open keeps the previous id,
// the device stays closed and the following commands fail harmlessly).
int CdOpen();
int CdClose();
int CdStop();
// The track's length as minutes | seconds << 8 | frames << 16 (75 frames a second), 0 when the
// track is missing or the device is not open.
uint32_t CdTrackLength(int track);
// Plays the track from its start to its length cut to whole seconds (a track shorter than a
// second, or one whose length cannot be read, plays nothing). A track playing already starts
// again from its beginning. 1 when the play command was accepted.
int CdPlayTrack(plat::Window* window, int track);
uint32_t CdDeviceId(); // 0 before the first successful open

// Starts reading the track ahead of its first play (the music of the first screen).
void CdPrefetchTrack(int track);

// The game's call sequences.
void CdRestartMusic(plat::Window* window, int track); // open, play, close
void CdSwitchMusic(plat::Window* window, int track);  // open, stop, close, then open, play, close
void CdStopMusic();                                   // open, stop, close
