// Video layer: a movie player over FFmpeg's libraries, for the video player program.
//
// One movie is demuxed and decoded on the calling thread, a slice at a time, by MoviePump, which
// the program calls between its window messages. Audio is resampled to signed 16-bit stereo at
// the output's rate and queued on an audio output; while audio plays, the audio clock is the
// master and the pictures follow it, otherwise a wall clock runs. Time 0 is the stream's start
// time (MPEG program streams typically start at 0.5 s). A picture is due when its time is at or
// before the clock; late pictures are skipped. MovieRender draws the current picture scaled into
// a pixel buffer of any size, aspect kept, centred between black bars.
//
// Bad input never crashes or hangs the player: opening and every read run under a deadline,
// errors of single packets are skipped, and a movie that needs data but has made no progress for
// the stall limit (3 s by default) fails with a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// ---- audio output --------------------------------------------------------------------------
// Where the decoded sound goes: interleaved signed 16-bit stereo at Rate().
class MovieAudioOut {
public:
    virtual ~MovieAudioOut() = default;
    virtual int Rate() const = 0;
    virtual bool Queue(const void* pcm, uint32_t bytes) = 0;
    virtual uint32_t Queued() const = 0; // bytes queued and not yet played
    virtual void Pause(bool on) = 0;     // a paused output keeps its queue and plays nothing
    virtual void Clear() = 0;            // drops the queue
};

// An output on the system's audio device (SDL, 44.1 kHz); null when there is no device. It
// starts paused. SDL_AUDIODRIVER=dummy gives a device that plays in real time without sound.
std::unique_ptr<MovieAudioOut> MovieAudioOpenDevice();

// ---- movie -------------------------------------------------------------------------------
struct Movie;

struct MovieInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0; // coded picture size
    int height = 0;
    int displayWidth = 0; // the picture size with its pixel aspect ratio applied
    int displayHeight = 0;
    int64_t durationMs = -1; // -1 when the container does not say
};

enum MovieEvent {
    MOVIE_IDLE = 0,     // nothing new to show
    MOVIE_FRAME = 1,    // a new picture is current: render it
    MOVIE_COMPLETE = 2, // the end: every picture was shown and the sound has played out
    MOVIE_FAILED = 3,   // decoding failed or made no progress (MovieError says why)
};

enum MoviePixel {
    MOVIE_PIXEL_XRGB8888, // 32-bit 0x00RRGGBB
    MOVIE_PIXEL_RGB888,   // 24-bit, bytes B, G, R
    MOVIE_PIXEL_RGB565,   // 16-bit 5-6-5
    MOVIE_PIXEL_RGB555,   // 16-bit 5-5-5
};

// Opens a movie file (the name is resolved like every file name: '\' separators, any letter
// case). audio may be null (the sound is decoded and dropped; a wall clock runs). The movie is
// stopped at its start; MovieRun starts it. Returns 0 and *out, or a negative error code with
// *out null and the reason in *error (for example "No such file or directory", "Invalid data
// found when processing input", "no video or audio stream").
int MovieOpen(const char* path, MovieAudioOut* audio, Movie** out, std::string* error);
// The same over a memory buffer, which must stay valid until MovieClose (tests, fuzzing).
int MovieOpenBuffer(const uint8_t* data, size_t size, MovieAudioOut* audio, Movie** out, std::string* error);
void MovieClose(Movie* m); // null is accepted

MovieInfo MovieGetInfo(const Movie* m);
void MovieRun(Movie* m);
void MoviePause(Movie* m);
bool MovieRunning(const Movie* m);
// Back to the start, stopped; pictures and queued sound are dropped. 0 or an error code.
int MovieRewind(Movie* m);

// Decodes and queues what is needed now, for at most about budgetMs, and reports whether a new
// picture is due. A stopped or paused movie decodes nothing. Once COMPLETE or FAILED, it keeps
// returning that until MovieRewind.
MovieEvent MoviePump(Movie* m, uint32_t budgetMs);
// Draws the current picture (black when there is none yet) into pixels (w × h, pitch bytes per
// row) in the given format, scaled to fit with its aspect kept and centred on black.
bool MovieRender(Movie* m, void* pixels, int pitch, int w, int h, MoviePixel format);

int64_t MoviePositionMs(const Movie* m);   // the clock (ms from the stream's start)
uint64_t MovieFramesShown(const Movie* m); // pictures made current since the start
int64_t MovieFramePtsMs(const Movie* m);   // time of the current picture, -1 when none
const std::string& MovieError(const Movie* m);

// Tests and tools: the stall limit in ms (default 3000), and a free-running clock under which
// every decoded picture is due at once and the end comes as soon as everything was decoded.
void MovieSetStallLimit(Movie* m, uint32_t ms);
void MovieSetFreeRun(Movie* m, bool on);

} // namespace plat
