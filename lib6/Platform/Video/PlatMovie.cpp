// The movie player over libavformat/libavcodec (demux, decode), libswscale (pictures) and
// libswresample (sound). Everything runs on the caller's thread; only the audio output consumes
// its queue on a thread of its own.
#include "Platform/Video/PlatMovie.h"

#include "Platform/Base/PlatBase.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace plat {

namespace {

constexpr uint32_t kOpenLimitMs = 5000;    // opening and probing a file
constexpr uint32_t kReadLimitMs = 3000;    // one packet read
constexpr uint32_t kDefaultStallMs = 3000; // needing data without getting any
// MoviePump keeps reading until this many pictures wait, so a slow read or an expensive picture
// does not leave the clock without one to show.
constexpr size_t kPicturesAhead = 3;       // decoded pictures kept ready
// Reading on for sound also decodes the pictures stored between the sound packets, so the picture
// queue can grow past kPicturesAhead. From this size on, the need for sound alone no longer causes
// a read.
constexpr size_t kPicturesMax = 64;        // never more, however the streams interleave
constexpr int64_t kAudioAheadMs = 400;     // sound queued ahead of the clock
constexpr int64_t kMaxGapFillMs = 2000;    // longest silence put into a gap of the sound
constexpr int kMaxPictureSide = 16384;

// Falls back to the bare number when the library has no text for the code.
std::string AvErrorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    if (av_strerror(code, buf, sizeof buf) < 0) snprintf(buf, sizeof buf, "error %d", code);
    return buf;
}

// The log level belongs to the whole process, so it is set once, before the first movie opens. An
// unset or empty CORV_AVLOG, or one beginning with 0, silences the libraries.
void QuietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Damaged files make the decoders talk a lot; CORV_AVLOG=1 keeps their messages.
        const char* v = getenv("CORV_AVLOG");
        if (v == nullptr || *v == '\0' || *v == '0') av_log_set_level(AV_LOG_QUIET);
    });
}

// A plain holder without a destructor: copying it copies the pointer. Whoever takes a Picture out
// of the queue must free its frame or hand it on, as MoviePump does when it makes one the current
// picture.
struct Picture {
    AVFrame* frame = nullptr;
    int64_t ptsMs = 0;
    int64_t durMs = 0;
};

// Borrowed bytes with a read position. pos stays within 0 … size, because MemoryRead advances by
// no more than what is left and MemorySeek refuses targets outside that range.
struct MemorySource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

// Read callback for the AVIOContext. The end is reported as AVERROR_EOF, not as 0 bytes. With 10
// bytes and pos at 8, a request for 4096 copies 2 and returns 2; the next call reports the end.
int MemoryRead(void* opaque, uint8_t* buf, int size) {
    MemorySource* s = static_cast<MemorySource*>(opaque);
    if (s->pos >= s->size) return AVERROR_EOF;
    const size_t n = std::min(static_cast<size_t>(size), s->size - s->pos);
    memcpy(buf, s->data + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

int64_t MemorySeek(void* opaque, int64_t offset, int whence) {
    MemorySource* s = static_cast<MemorySource*>(opaque);
    // AVSEEK_FORCE is a flag that can be or-ed onto the mode, so it has to go before the switch
    // compares values.
    whence &= ~AVSEEK_FORCE;
    int64_t base = 0;
    switch (whence) {
    // A question about the length, not a seek: the position stays where it is.
    case AVSEEK_SIZE:
        return static_cast<int64_t>(s->size);
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<int64_t>(s->pos);
        break;
    case SEEK_END:
        base = static_cast<int64_t>(s->size);
        break;
    default:
        return AVERROR(EINVAL);
    }
    // Keeps the addition from overflowing. base is never negative, so a negative offset cannot
    // overflow it and is caught by the range check below.
    if (offset > INT64_MAX - base) return AVERROR(EINVAL);
    const int64_t to = base + offset;
    // A target equal to size is allowed; the next read then reports the end.
    if (to < 0 || static_cast<uint64_t>(to) > s->size) return AVERROR(EINVAL);
    s->pos = static_cast<size_t>(to);
    return to;
}

} // namespace

// The whole state of one movie. Times ending in Ms or Pts are milliseconds from the start of the
// stream, while those ending in Ticks, like lastProgress and deadline, are values of the Ticks()
// counter. The two kinds meet in the anchor pair, from which ClockMs derives the playing position.
struct Movie {
    AVFormatContext* fmt = nullptr;
    AVIOContext* avio = nullptr; // memory input only
    MemorySource memory;
    int vIdx = -1;
    int aIdx = -1;
    AVCodecContext* vdec = nullptr;
    AVCodecContext* adec = nullptr;
    AVRational vtb{1, 1000};
    AVRational atb{1, 1000};
    int64_t startMs = 0; // the stream's start time
    int64_t frameDurMs = 40;
    AVPacket* pkt = nullptr;
    AVFrame* scratch = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    // These three describe the input that swr was built for. PrepareResampler compares them with
    // every frame and rebuilds the converter when the sound format changes in mid-stream.
    AVChannelLayout swrInLayout{};
    int swrInFormat = -1;
    int swrInRate = 0;
    std::vector<uint8_t> pcm;
    // Not owned: closing the movie pauses and clears it but does not delete it, so it must outlive
    // the movie. Null means that the sound is decoded and counted but not played.
    MovieAudioOut* audio = nullptr;
    MovieInfo info;

    std::deque<Picture> pictures;
    // The picture that MovieRender draws, owned here. It stays until MoviePump replaces it or the
    // movie is rewound or closed.
    AVFrame* current = nullptr;
    int64_t currentPts = -1;
    int64_t currentEnd = -1;
    int64_t nextVideoPts = 0;
    uint64_t framesShown = 0;
    // Kept as a fraction, since rounding every sound frame to whole milliseconds would let the
    // clock drift away from the stream.
    double audioEndMs = 0; // stream time up to which sound was decoded (and queued)
    bool audioDecoded = false;

    bool demuxEof = false;
    bool vDrained = false;
    bool aDrained = false;
    bool complete = false;
    bool failed = false;
    std::string error;

    bool running = false;
    bool freeRun = false;
    int64_t anchorPos = 0; // clock value at anchorTicks
    uint32_t anchorTicks = 0;
    int64_t pausedPos = 0;
    // When a frame was last decoded or nothing was needed. MoviePump measures the stall limit from
    // here.
    uint32_t lastProgress = 0;
    uint32_t stallLimit = kDefaultStallMs;
    bool endSeen = false; // everything decoded: the rest is playing out
    uint32_t endTicks = 0;
    int64_t endClock = 0;

    uint32_t deadline = 0; // 0: none
};

namespace {

// libavformat calls this while it may block; 1 makes it give up with AVERROR_EXIT. The signed
// difference survives the wrap of the 32-bit counter: with a deadline of 0xFFFFFFF0 and a tick
// count of 0x10 it is 32, so the time is up.
int Interrupt(void* opaque) {
    const Movie* m = static_cast<const Movie*>(opaque);
    return m->deadline != 0 && static_cast<int32_t>(Ticks() - m->deadline) > 0 ? 1 : 0;
}

void SetDeadline(Movie* m, uint32_t ms) {
    uint32_t d = Ticks() + ms;
    // 0 means "no deadline", so a sum that wraps to exactly 0 is moved on by one millisecond.
    m->deadline = d == 0 ? 1 : d;
}

void Fail(Movie* m, const std::string& why) {
    // The first reason is kept, and a movie that has completed cannot fail afterwards. MovieRewind
    // clears both states.
    if (m->failed || m->complete) return;
    m->failed = true;
    m->error = why;
}

// Converts a time stamp from its stream's unit to milliseconds from the start. For example, 180000
// in units of 1/90000 s is 2000 ms, and with startMs at 500 the result is 1500.
int64_t ToMs(const Movie* m, int64_t ts, AVRational tb) {
    return av_rescale_q(ts, tb, AVRational{1, 1000}) - m->startMs;
}

void FreePictures(Movie* m) {
    for (Picture& p : m->pictures)
        av_frame_free(&p.frame);
    m->pictures.clear();
}

// Also used on a movie that was only partly opened: the library's free functions accept null
// pointers. The audio output is left alone, and the Movie itself is deleted by the caller.
void FreeAll(Movie* m) {
    FreePictures(m);
    av_frame_free(&m->current);
    av_frame_free(&m->scratch);
    av_packet_free(&m->pkt);
    avcodec_free_context(&m->vdec);
    avcodec_free_context(&m->adec);
    sws_freeContext(m->sws);
    m->sws = nullptr;
    swr_free(&m->swr);
    av_channel_layout_uninit(&m->swrInLayout);
    // The format context goes before the AVIOContext because it may still use it while closing.
    avformat_close_input(&m->fmt);
    if (m->avio != nullptr) {
        // The library may have replaced the buffer given to avio_alloc_context, so the one the
        // context holds now is freed, not the original pointer.
        av_freep(&m->avio->buffer);
        avio_context_free(&m->avio);
    }
}

int64_t AudioBytesPerSecond(const Movie* m) {
    // Two channels of 16-bit samples make 4 bytes per sample frame, the format PrepareResampler
    // asks for. A rate of 44100 gives 176400 bytes per second.
    return static_cast<int64_t>(m->audio->Rate()) * 4;
}

// The playing position. While sound is queued, the sound leads: the position is the end of the
// queued sound minus what is still waiting. With audioEndMs at 1400 and 70560 bytes queued at
// 44100 Hz (400 ms), it is 1000. Otherwise the tick counter carries it on from the anchor.
int64_t ClockMs(Movie* m) {
    if (!m->running) return m->pausedPos;
    const uint32_t now = Ticks();
    if (m->audio != nullptr && m->aIdx >= 0 && m->audioDecoded) {
        const uint32_t queued = m->audio->Queued();
        if (queued > 0) {
            const int64_t pos = static_cast<int64_t>(m->audioEndMs - static_cast<double>(queued) * 1000.0 /
                                                                         AudioBytesPerSecond(m));
            // Moving the anchor along with the sound lets the tick clock continue from the last
            // sound position, without a jump, when the queue runs empty.
            m->anchorPos = pos;
            m->anchorTicks = now;
            return pos;
        }
    }
    return m->anchorPos + static_cast<int64_t>(now - m->anchorTicks);
}

// Returns an opened decoder that the caller owns, or null on any failure. FinishOpen treats null
// as if the stream were absent, so a film with an unknown sound format still plays its pictures.
AVCodecContext* OpenDecoder(Movie* m, int idx) {
    AVStream* st = m->fmt->streams[idx];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (ctx == nullptr) return nullptr;
    if (avcodec_parameters_to_context(ctx, st->codecpar) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    // Keeps decoding on the caller's thread.
    ctx->thread_count = 1;
    // Tells the decoder in which unit the packets' time stamps are given.
    ctx->pkt_timebase = st->time_base;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

void DisplaySize(int w, int h, AVRational sar, int* dw, int* dh) {
    *dw = w;
    *dh = h;
    // Only the width is adjusted for pixels that are not square: 720 × 576 with a ratio of 16:15
    // becomes 768 × 576. A missing ratio, or a result that is not positive or exceeds 65536,
    // leaves the stored size.
    if (sar.num > 0 && sar.den > 0 && sar.num != sar.den) {
        const int64_t scaled = av_rescale(w, sar.num, sar.den);
        if (scaled > 0 && scaled <= 4 * kMaxPictureSide) *dw = static_cast<int>(scaled);
    }
}

// ---- sound ---------------------------------------------------------------------------------
bool PrepareResampler(Movie* m, const AVFrame* f) {
    AVChannelLayout in{};
    // Damaged streams can announce absurd values, so channel count, rate and format are checked
    // before they reach the resampler. On false, QueueSound drops the frame.
    if (f->ch_layout.nb_channels <= 0 || f->ch_layout.nb_channels > 64 || f->sample_rate <= 0 ||
        f->sample_rate > 768000 || f->format < 0)
        return false;
    // Some streams give only a channel count. The usual layout for that count is assumed, as the
    // resampler needs to know what the channels are to mix them down to two.
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, f->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&in, &f->ch_layout) < 0)
        return false;
    if (m->swr != nullptr && m->swrInFormat == f->format && m->swrInRate == f->sample_rate &&
        av_channel_layout_compare(&in, &m->swrInLayout) == 0) {
        av_channel_layout_uninit(&in);
        return true;
    }
    swr_free(&m->swr);
    av_channel_layout_uninit(&m->swrInLayout);
    AVChannelLayout out{};
    av_channel_layout_default(&out, 2);
    const int rc = swr_alloc_set_opts2(&m->swr, &out, AV_SAMPLE_FMT_S16, m->audio->Rate(), &in,
                                       static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    // After a failure swr is null again, so the next frame does not match the reuse test above and
    // tries a fresh setup.
    if (rc < 0 || m->swr == nullptr || swr_init(m->swr) < 0) {
        swr_free(&m->swr);
        av_channel_layout_uninit(&in);
        return false;
    }
    m->swrInLayout = in; // takes over the copy
    m->swrInFormat = f->format;
    m->swrInRate = f->sample_rate;
    return true;
}

void QueueSilence(Movie* m, int64_t ms) {
    // Rounded down to a whole stereo sample, or left and right would swap or shift in everything
    // that follows. At 44100 Hz, 33 ms is 5821 bytes and becomes 5820; audioEndMs then advances by
    // those 5820 bytes, not by the 33 ms asked for.
    const int64_t bytes = (ms * AudioBytesPerSecond(m) / 1000) & ~int64_t{3};
    if (bytes <= 0) return;
    std::vector<uint8_t> zero(static_cast<size_t>(bytes), 0);
    m->audio->Queue(zero.data(), static_cast<uint32_t>(zero.size()));
    m->audioEndMs += static_cast<double>(bytes) * 1000.0 / AudioBytesPerSecond(m);
}

// Converts and queues one decoded sound frame (or, with f null, what the resampler still holds).
void QueueSound(Movie* m, const AVFrame* f) {
    // Without an output the sound is still counted, because audioEndMs decides how far MoviePump
    // reads ahead and when the film ends.
    if (m->audio == nullptr) {
        if (f != nullptr && f->sample_rate > 0 && f->nb_samples > 0) {
            double start = m->audioEndMs;
            // A gap counts as much as the silence a sound device would be given for it: a damaged
            // time stamp far ahead must not hold the film's end back by its whole jump.
            if (f->best_effort_timestamp != AV_NOPTS_VALUE)
                start = std::min(static_cast<double>(ToMs(m, f->best_effort_timestamp, m->atb)),
                                 m->audioEndMs + static_cast<double>(kMaxGapFillMs));
            // With audioEndMs at 1000 and a frame stamped 9000, start is held to 3000; 1024
            // samples at 44100 Hz then put the end at about 3023. The end never moves backwards.
            const double end = start + f->nb_samples * 1000.0 / f->sample_rate;
            if (end > m->audioEndMs && end - m->audioEndMs < 3600.0 * 1000.0) m->audioEndMs = end;
            m->audioDecoded = true;
        }
        return;
    }
    if (f != nullptr) {
        if (f->nb_samples <= 0 || !PrepareResampler(m, f)) return;
        if (f->best_effort_timestamp != AV_NOPTS_VALUE) {
            // A gap in the sound is filled with silence so that the queue stays in step with
            // the stream's time; the first frame's gap covers a late start of the sound.
            const int64_t at = ToMs(m, f->best_effort_timestamp, m->atb);
            const double gap = static_cast<double>(at) - m->audioEndMs;
            // Differences up to 30 ms are taken as jitter of the time stamps and left alone. A
            // frame that starts before audioEndMs gives a negative gap and is simply appended.
            if (gap > 30.0) QueueSilence(m, std::min<int64_t>(static_cast<int64_t>(gap), kMaxGapFillMs));
        }
    } else if (m->swr == nullptr) {
        return;
    }
    const int inSamples = f != nullptr ? f->nb_samples : 0;
    // An upper bound that includes samples the resampler held back earlier. The buffer is sized
    // for it, and the number really written comes from swr_convert.
    const int outMax = swr_get_out_samples(m->swr, inSamples);
    if (outMax <= 0) return;
    m->pcm.resize(static_cast<size_t>(outMax) * 4);
    uint8_t* outPlanes[1] = {m->pcm.data()};
    const int n =
        swr_convert(m->swr, outPlanes, outMax,
                    f != nullptr ? const_cast<const uint8_t**>(f->extended_data) : nullptr, inSamples);
    if (n <= 0) return;
    const uint32_t bytes = static_cast<uint32_t>(n) * 4;
    // Queue and audioEndMs have to advance together: ClockMs subtracts the one from the other to
    // find the position.
    m->audio->Queue(m->pcm.data(), bytes);
    m->audioEndMs += static_cast<double>(bytes) * 1000.0 / AudioBytesPerSecond(m);
    m->audioDecoded = true;
}

// Takes every frame the decoder has ready. EAGAIN means that it wants another packet first.
void ReceiveAudio(Movie* m) {
    if (m->adec == nullptr) return;
    for (;;) {
        const int r = avcodec_receive_frame(m->adec, m->scratch);
        if (r == AVERROR(EAGAIN)) return;
        if (r < 0) {
            // The end after the flush; any other error belongs to damaged data and is skipped,
            // unless nothing more can come.
            if (r != AVERROR_EOF && !m->demuxEof) return;
            // The resampler's remainder is queued once. Later calls meet the end again, but
            // aDrained keeps them from doing it twice.
            if (!m->aDrained) QueueSound(m, nullptr);
            m->aDrained = true;
            return;
        }
        m->lastProgress = Ticks();
        QueueSound(m, m->scratch);
        av_frame_unref(m->scratch);
    }
}

// ---- pictures --------------------------------------------------------------------------------
void ReceiveVideo(Movie* m) {
    if (m->vdec == nullptr) return;
    for (;;) {
        const int r = avcodec_receive_frame(m->vdec, m->scratch);
        if (r == AVERROR(EAGAIN)) return;
        if (r < 0) {
            // Before the end of the file an error only stops this round, and the next packet may
            // decode again. After it no packet will follow, so an error ends the stream as well.
            if (r == AVERROR_EOF || m->demuxEof) m->vDrained = true;
            return;
        }
        AVFrame* f = m->scratch;
        if (f->width <= 0 || f->height <= 0 || f->width > kMaxPictureSide || f->height > kMaxPictureSide ||
            f->format < 0 || !sws_isSupportedInput(static_cast<AVPixelFormat>(f->format))) {
            // A picture the scaler could not take is dropped here, before it can reach
            // MovieRender. It does not count as progress towards the stall limit.
            av_frame_unref(f);
            continue;
        }
        // Used when the picture has no time stamp: the previous picture's time plus one nominal
        // frame.
        int64_t pts = m->nextVideoPts;
        if (f->best_effort_timestamp != AV_NOPTS_VALUE) pts = ToMs(m, f->best_effort_timestamp, m->vtb);
        Picture p;
        p.frame = av_frame_alloc();
        if (p.frame == nullptr) {
            av_frame_unref(f);
            Fail(m, "out of memory");
            return;
        }
        // Moves the picture's data without copying it and leaves scratch empty for the next
        // receive.
        av_frame_move_ref(p.frame, f);
        p.ptsMs = pts;
        p.durMs = m->frameDurMs;
        if (!m->pictures.empty()) {
            Picture& prev = m->pictures.back();
            const int64_t d = pts - prev.ptsMs;
            // The distance to the next picture replaces the nominal duration of the previous one,
            // if that is still queued: times of 0 and 33 make the first last 33 ms instead of 40.
            // Steps backwards or beyond 10 s are not believed.
            if (d > 0 && d <= 10000) prev.durMs = d;
        }
        m->nextVideoPts = pts + m->frameDurMs;
        m->pictures.push_back(p);
        m->lastProgress = Ticks();
    }
}

// A null packet starts draining: the decoders hand out the frames they still hold and then report
// AVERROR_EOF.
void SendFlush(Movie* m) {
    if (m->vdec != nullptr) avcodec_send_packet(m->vdec, nullptr);
    if (m->adec != nullptr) avcodec_send_packet(m->adec, nullptr);
}

// receive must belong to dec. EAGAIN means that the decoder's output is full, so its frames are
// taken out before the same packet is offered once more.
void Feed(Movie* m, AVCodecContext* dec, void (*receive)(Movie*)) {
    int r = avcodec_send_packet(dec, m->pkt);
    if (r == AVERROR(EAGAIN)) {
        receive(m);
        r = avcodec_send_packet(dec, m->pkt);
    }
    // Other errors belong to this packet only (damaged data): it is skipped.
    receive(m);
}

// Reads one packet and passes it to its decoder, whose frames land in the picture queue or the
// audio output. EAGAIN changes nothing, so repeated ones run into the stall limit in MoviePump.
void ReadOne(Movie* m) {
    SetDeadline(m, kReadLimitMs);
    const int r = av_read_frame(m->fmt, m->pkt);
    m->deadline = 0;
    if (r == AVERROR(EAGAIN)) return;
    if (r == AVERROR_EXIT) {
        Fail(m, "reading the file takes too long");
        return;
    }
    if (r < 0) { // the end, or a read error treated as the end
        m->demuxEof = true;
        SendFlush(m);
        return;
    }
    if (m->pkt->stream_index == m->vIdx && m->vdec != nullptr)
        Feed(m, m->vdec, ReceiveVideo);
    else if (m->pkt->stream_index == m->aIdx && m->adec != nullptr)
        Feed(m, m->adec, ReceiveAudio);
    // Releases the packet in every case, also when it belongs to neither stream.
    av_packet_unref(m->pkt);
}

// Opens the input, picks the streams and fills info. A negative result comes with a text in
// *error; the caller then frees whatever was set up so far.
int FinishOpen(Movie* m, const char* url, std::string* error) {
    // Set before opening, since opening itself may already block.
    m->fmt->interrupt_callback.callback = Interrupt;
    m->fmt->interrupt_callback.opaque = m;
    AVDictionary* opts = nullptr;
    if (m->avio == nullptr)
        av_dict_set(&opts, "protocol_whitelist", "file", 0); // local files only, whatever the name says
    // One limit covers both opening and probing; it is lifted after avformat_find_stream_info.
    SetDeadline(m, kOpenLimitMs);
    // On failure this frees the context and sets m->fmt to null, which FreeAll copes with.
    int r = avformat_open_input(&m->fmt, url, nullptr, &opts);
    av_dict_free(&opts);
    if (r < 0) {
        *error = r == AVERROR_EXIT ? std::string("opening the file takes too long") : AvErrorText(r);
        return r;
    }
    r = avformat_find_stream_info(m->fmt, nullptr);
    m->deadline = 0;
    if (r < 0) {
        *error = r == AVERROR_EXIT ? std::string("opening the file takes too long") : AvErrorText(r);
        return r;
    }
    // The container's start time is in microseconds: 1400000 gives 1400 ms. ToMs subtracts it, so
    // playback begins near 0 even if the file's time stamps do not.
    if (m->fmt->start_time != AV_NOPTS_VALUE && m->fmt->start_time > 0)
        m->startMs = m->fmt->start_time / 1000;

    int v = av_find_best_stream(m->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (v >= 0) {
        AVStream* st = m->fmt->streams[v];
        const AVCodecParameters* par = st->codecpar;
        // An attached picture is cover art in a sound file, not a film, so it is not treated as
        // video.
        if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 && par->width > 0 && par->height > 0 &&
            par->width <= kMaxPictureSide && par->height <= kMaxPictureSide) {
            m->vdec = OpenDecoder(m, v);
            if (m->vdec != nullptr) {
                m->vIdx = v;
                m->vtb = st->time_base;
                const AVRational fr = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
                if (fr.num > 0 && fr.den > 0) {
                    // Duration of one frame from the rate: 25/1 gives 40 ms and 30000/1001 gives
                    // 33. The clamp keeps it at 1 ms or more, so that estimated times still
                    // advance at very high rates.
                    const int64_t d = av_rescale(1000, fr.den, fr.num);
                    m->frameDurMs = std::clamp<int64_t>(d, 1, 1000);
                }
                m->info.hasVideo = true;
                m->info.width = par->width;
                m->info.height = par->height;
                AVRational sar =
                    st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio : par->sample_aspect_ratio;
                DisplaySize(par->width, par->height, sar, &m->info.displayWidth, &m->info.displayHeight);
            }
        }
    }
    // Passing the video stream makes the search prefer sound that belongs to it.
    int a = av_find_best_stream(m->fmt, AVMEDIA_TYPE_AUDIO, -1, m->vIdx, nullptr, 0);
    if (a >= 0) {
        m->adec = OpenDecoder(m, a);
        if (m->adec != nullptr) {
            m->aIdx = a;
            m->atb = m->fmt->streams[a]->time_base;
            m->info.hasAudio = true;
        }
    }
    if (m->vIdx < 0 && m->aIdx < 0) {
        *error = "no video or audio stream";
        return AVERROR_STREAM_NOT_FOUND;
    }
    if (m->fmt->duration != AV_NOPTS_VALUE && m->fmt->duration > 0)
        m->info.durationMs = m->fmt->duration / 1000;
    m->pkt = av_packet_alloc();
    m->scratch = av_frame_alloc();
    if (m->pkt == nullptr || m->scratch == nullptr) {
        *error = "out of memory";
        return AVERROR(ENOMEM);
    }
    // Only the chosen streams are read.
    for (unsigned i = 0; i < m->fmt->nb_streams; ++i)
        if (static_cast<int>(i) != m->vIdx && static_cast<int>(i) != m->aIdx)
            m->fmt->streams[i]->discard = AVDISCARD_ALL;
    if (m->audio != nullptr) {
        // The movie starts out stopped, so the output has to wait for MovieRun, and nothing left
        // in its queue may be counted by ClockMs.
        m->audio->Pause(true);
        m->audio->Clear();
    }
    m->lastProgress = Ticks();
    return 0;
}

// Takes over m: on failure it is freed here and the callers must not touch it again. *out is
// written on success alone; both callers have set it to null before.
int OpenWith(Movie* m, const char* url, MovieAudioOut* audio, Movie** out, std::string* error) {
    m->audio = audio;
    std::string ignored;
    if (error == nullptr) error = &ignored;
    const int r = FinishOpen(m, url, error);
    if (r < 0) {
        FreeAll(m);
        delete m;
        return r;
    }
    *out = m;
    return 0;
}

int Bpp(MoviePixel f) {
    switch (f) {
    case MOVIE_PIXEL_XRGB8888:
        return 4;
    case MOVIE_PIXEL_RGB888:
        return 3;
    default:
        return 2;
    }
}

AVPixelFormat AvFormat(MoviePixel f) {
    switch (f) {
    case MOVIE_PIXEL_XRGB8888:
        return AV_PIX_FMT_0RGB32;
    case MOVIE_PIXEL_RGB888:
        // This layout has the blue byte first in memory.
        return AV_PIX_FMT_BGR24;
    case MOVIE_PIXEL_RGB565:
        return AV_PIX_FMT_RGB565;
    case MOVIE_PIXEL_RGB555:
        return AV_PIX_FMT_RGB555;
    }
    return AV_PIX_FMT_NONE;
}

} // namespace

int MovieOpen(const char* path, MovieAudioOut* audio, Movie** out, std::string* error) {
    if (out == nullptr) return AVERROR(EINVAL);
    *out = nullptr;
    if (path == nullptr || *path == '\0') {
        if (error != nullptr) *error = "no file name";
        return AVERROR(EINVAL);
    }
    QuietLibraries();
    const std::string resolved = ResolvePath(path);
    // Anything but a regular file is turned away before the library opens it, since a pipe, for
    // instance, could block. A directory gets its own error; everything else is reported as not
    // found.
    if (!IsRegularFile(resolved.c_str())) {
        const int e = IsDirectory(resolved.c_str()) ? EISDIR : ENOENT;
        if (error != nullptr) *error = AvErrorText(AVERROR(e));
        return AVERROR(e);
    }
    Movie* m = new Movie;
    m->fmt = avformat_alloc_context();
    if (m->fmt == nullptr) {
        delete m;
        if (error != nullptr) *error = "out of memory";
        return AVERROR(ENOMEM);
    }
    // The explicit prefix keeps a colon in the file name from being read as the end of a protocol
    // name.
    return OpenWith(m, ("file:" + resolved).c_str(), audio, out, error);
}

// The bytes are not copied: data must stay valid and unchanged until MovieClose.
int MovieOpenBuffer(const uint8_t* data, size_t size, MovieAudioOut* audio, Movie** out, std::string* error) {
    if (out == nullptr) return AVERROR(EINVAL);
    *out = nullptr;
    QuietLibraries();
    Movie* m = new Movie;
    m->memory.data = data;
    m->memory.size = data != nullptr ? size : 0;
    constexpr int kIoBuffer = 4096;
    uint8_t* buf = static_cast<uint8_t*>(av_malloc(kIoBuffer));
    m->fmt = avformat_alloc_context();
    if (buf != nullptr)
        m->avio = avio_alloc_context(buf, kIoBuffer, 0, &m->memory, MemoryRead, nullptr, MemorySeek);
    if (m->fmt == nullptr || m->avio == nullptr) {
        // Once avio_alloc_context succeeds the buffer belongs to the context and FreeAll releases
        // it. Without a context it has to be freed here.
        if (m->avio == nullptr) av_free(buf);
        FreeAll(m);
        delete m;
        if (error != nullptr) *error = "out of memory";
        return AVERROR(ENOMEM);
    }
    m->fmt->pb = m->avio;
    // Marks pb as the caller's own, so closing the format context leaves it for FreeAll.
    m->fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    return OpenWith(m, "", audio, out, error);
}

void MovieClose(Movie* m) {
    if (m == nullptr) return;
    if (m->audio != nullptr) {
        m->audio->Pause(true);
        m->audio->Clear();
    }
    FreeAll(m);
    delete m;
}

MovieInfo MovieGetInfo(const Movie* m) {
    return m != nullptr ? m->info : MovieInfo{};
}

void MovieRun(Movie* m) {
    if (m == nullptr || m->running) return;
    m->running = true;
    m->anchorTicks = Ticks();
    m->anchorPos = m->pausedPos;
    m->lastProgress = m->anchorTicks;
    // If the rest was already playing out, its time allowance starts anew; otherwise the length of
    // the pause would count against it and could end the film early.
    if (m->endSeen) {
        m->endTicks = m->anchorTicks;
        m->endClock = m->pausedPos;
    }
    if (m->audio != nullptr) m->audio->Pause(false);
}

void MoviePause(Movie* m) {
    if (m == nullptr || !m->running) return;
    // Must be read while running is still true, because ClockMs returns the old pausedPos
    // afterwards.
    m->pausedPos = ClockMs(m);
    m->running = false;
    if (m->audio != nullptr) m->audio->Pause(true);
}

bool MovieRunning(const Movie* m) {
    return m != nullptr && m->running;
}

// Goes back to the start and leaves the movie stopped; MovieRun starts it again. The state is
// reset even when seeking fails, and the negative result tells the caller.
int MovieRewind(Movie* m) {
    if (m == nullptr) return AVERROR(EINVAL);
    MoviePause(m);
    const int64_t target = m->fmt->start_time != AV_NOPTS_VALUE ? m->fmt->start_time : 0;
    SetDeadline(m, kReadLimitMs);
    int r = av_seek_frame(m->fmt, -1, target, AVSEEK_FLAG_BACKWARD);
    // Second try for inputs that refuse the first form of seeking: any position at or after the
    // start will do as well.
    if (r < 0) r = avformat_seek_file(m->fmt, -1, INT64_MIN, target, INT64_MAX, 0);
    m->deadline = 0;
    // Drops frames from before the seek and also ends draining: after a film has played to its end
    // the decoders would otherwise accept no more packets.
    if (m->vdec != nullptr) avcodec_flush_buffers(m->vdec);
    if (m->adec != nullptr) avcodec_flush_buffers(m->adec);
    swr_free(&m->swr);
    av_channel_layout_uninit(&m->swrInLayout);
    m->swrInFormat = -1;
    FreePictures(m);
    av_frame_free(&m->current);
    if (m->audio != nullptr) m->audio->Clear();
    m->currentPts = m->currentEnd = -1;
    m->nextVideoPts = 0;
    m->framesShown = 0;
    m->audioEndMs = 0;
    m->audioDecoded = false;
    m->demuxEof = m->vDrained = m->aDrained = false;
    m->complete = m->failed = false;
    m->error.clear();
    m->endSeen = false;
    m->pausedPos = m->anchorPos = 0;
    m->lastProgress = Ticks();
    return r < 0 ? r : 0;
}

// Call repeatedly while playing. One call first decodes ahead, then makes at most one picture
// current, and looks for the end only if no picture became due. The budget is checked after each
// decoding step, so even 0 allows one step, and a slow read can exceed it.
MovieEvent MoviePump(Movie* m, uint32_t budgetMs) {
    if (m == nullptr) return MOVIE_FAILED;
    if (m->failed) return MOVIE_FAILED;
    if (m->complete) return MOVIE_COMPLETE;
    const uint32_t start = Ticks();
    if (!m->running) {
        m->lastProgress = start; // a paused movie is not stalled
        return MOVIE_IDLE;
    }

    for (;;) {
        const int64_t clock = ClockMs(m);
        const bool needVideo = m->vIdx >= 0 && !m->vDrained && m->pictures.size() < kPicturesAhead;
        // Sound is wanted while less than 400 ms of it lies ahead of the clock. Free running
        // ignores the clock, so there only the picture queue limits the reading.
        const bool needAudio = m->aIdx >= 0 && !m->aDrained && m->pictures.size() < kPicturesMax &&
                               (m->freeRun || m->audioEndMs - static_cast<double>(clock) < kAudioAheadMs);
        if (!needVideo && !needAudio) {
            m->lastProgress = Ticks();
            break;
        }
        if (m->demuxEof) {
            // Everything was read: take what the decoders still hold, then the streams are done.
            ReceiveVideo(m);
            ReceiveAudio(m);
            if (m->vdec == nullptr) m->vDrained = true;
            if (m->adec == nullptr) m->aDrained = true;
        } else {
            ReadOne(m);
        }
        if (m->failed) return MOVIE_FAILED;
        const uint32_t now = Ticks();
        // Packets that yield no frame do not renew lastProgress, so an input that delivers data
        // but nothing decodable ends here too.
        if (static_cast<int32_t>(now - m->lastProgress) > static_cast<int32_t>(m->stallLimit)) {
            Fail(m, "decoding makes no progress");
            return MOVIE_FAILED;
        }
        if (now - start >= budgetMs) break;
    }

    const int64_t clock = ClockMs(m);
    MovieEvent event = MOVIE_IDLE;
    // With the clock at 100 and pictures at 0, 40, 80 and 120, the first two are freed, 80 becomes
    // current and 120 stays queued. Free running skips none and hands out one per call.
    while (!m->pictures.empty() && (m->freeRun || m->pictures.front().ptsMs <= clock)) {
        Picture p = m->pictures.front();
        m->pictures.pop_front();
        if (!m->freeRun && !m->pictures.empty() && m->pictures.front().ptsMs <= clock) {
            av_frame_free(&p.frame); // late: a newer picture is due already
            continue;
        }
        av_frame_free(&m->current);
        m->current = p.frame;
        m->currentPts = p.ptsMs;
        m->currentEnd = p.ptsMs + p.durMs;
        ++m->framesShown;
        event = MOVIE_FRAME;
        break;
    }
    if (event != MOVIE_IDLE) return event;

    const bool decodedAll = m->demuxEof && (m->vIdx < 0 || m->vDrained) && (m->aIdx < 0 || m->aDrained);
    if (!decodedAll || !m->pictures.empty()) return MOVIE_IDLE;
    // Reaching the end without a single picture or sound is a failure, not an empty film that
    // completed.
    if (m->framesShown == 0 && !m->audioDecoded) {
        Fail(m, "nothing could be decoded");
        return MOVIE_FAILED;
    }
    // The film lasts until both the last picture has stood for its duration and the sound is over.
    const double endMs = std::max(static_cast<double>(m->currentEnd), m->audioDecoded ? m->audioEndMs : 0.0);
    if (!m->endSeen) {
        m->endSeen = true;
        m->endTicks = Ticks();
        m->endClock = clock;
    }
    bool done = m->freeRun;
    if (!done) {
        const bool soundOut = m->audio == nullptr || !m->audioDecoded || m->audio->Queued() == 0;
        done = soundOut && static_cast<double>(clock) >= endMs;
        // Whatever an output does, the end comes once the rest has had its time and more.
        const double rest = std::max(0.0, endMs - static_cast<double>(m->endClock));
        // Guards against an output whose queue never empties. If 400 ms remained when the end was
        // first seen, the default limit of 3000 ms completes the film after 3400 ms at the latest.
        if (static_cast<double>(Ticks() - m->endTicks) > rest + m->stallLimit) done = true;
    }
    if (!done) return MOVIE_IDLE;
    m->complete = true;
    return MOVIE_COMPLETE;
}

// Draws the current picture centred, with its aspect kept, on black. Without a movie or a picture
// the area is just black, and that counts as success. Bytes between the end of a row and the pitch
// are not cleared.
bool MovieRender(Movie* m, void* pixels, int pitch, int w, int h, MoviePixel format) {
    if (pixels == nullptr || w <= 0 || h <= 0 || pitch < w * Bpp(format)) return false;
    uint8_t* base = static_cast<uint8_t*>(pixels);
    for (int y = 0; y < h; ++y)
        memset(base + static_cast<size_t>(y) * pitch, 0, static_cast<size_t>(w) * Bpp(format));
    if (m == nullptr || m->current == nullptr) return true;
    const AVFrame* f = m->current;
    AVRational sar = f->sample_aspect_ratio;
    if (sar.num <= 0 && m->vIdx >= 0) sar = m->fmt->streams[m->vIdx]->sample_aspect_ratio;
    int dw = 0;
    int dh = 0;
    DisplaySize(f->width, f->height, sar, &dw, &dh);
    int rw = w;
    int rh = h;
    // Compares the two shapes by cross products, without fractions. For 1920 × 1080 in 640 × 480,
    // 691200 is less than 921600, so the full width is used, the height becomes 360 and y is 60.
    if (static_cast<int64_t>(w) * dh <= static_cast<int64_t>(h) * dw)
        rh = static_cast<int>(std::max<int64_t>(1, (static_cast<int64_t>(w) * dh + dw / 2) / dw));
    else
        rw = static_cast<int>(std::max<int64_t>(1, (static_cast<int64_t>(h) * dw + dh / 2) / dh));
    rw = std::min(rw, w);
    rh = std::min(rh, h);
    const int x = (w - rw) / 2;
    const int y = (h - rh) / 2;
    // Returns the same context while sizes and formats stay the same, otherwise frees it and makes
    // a new one; the old pointer must not be used after this call.
    m->sws = sws_getCachedContext(m->sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), rw, rh,
                                  AvFormat(format), SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (m->sws == nullptr) return false;
    uint8_t* dst[4] = {base + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * Bpp(format), nullptr,
                       nullptr, nullptr};
    const int dstStride[4] = {pitch, 0, 0, 0};
    return sws_scale(m->sws, f->data, f->linesize, 0, f->height, dst, dstStride) > 0;
}

int64_t MoviePositionMs(const Movie* m) {
    // ClockMs may move the anchor, which is why the const is cast away; the position reported does
    // not depend on it.
    return m != nullptr ? ClockMs(const_cast<Movie*>(m)) : 0;
}
uint64_t MovieFramesShown(const Movie* m) {
    return m != nullptr ? m->framesShown : 0;
}
int64_t MovieFramePtsMs(const Movie* m) {
    return m != nullptr && m->current != nullptr ? m->currentPts : -1;
}

const std::string& MovieError(const Movie* m) {
    static const std::string none;
    // The reference points into the movie and ends with MovieClose. A null movie gets a shared
    // empty string.
    return m != nullptr ? m->error : none;
}

void MovieSetStallLimit(Movie* m, uint32_t ms) {
    // The same limit also extends the time allowed for playing out the rest at the end.
    if (m != nullptr) m->stallLimit = ms;
}

void MovieSetFreeRun(Movie* m, bool on) {
    // Pictures then come as fast as MoviePump is called, and the film completes once everything is
    // decoded, without waiting for the sound to play out.
    if (m != nullptr) m->freeRun = on;
}

} // namespace plat
