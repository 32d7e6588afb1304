/*
 * Shapes, mixes, measures and converts sounds held as interleaved float samples, where a frame is
 * one sample per channel. Envelopes and filter settings serve synthesis, and most of the editing
 * functions change a Sound in place. Normalise relies on Measure, and both encoders go through
 * ToPcm16, which is where values beyond full scale are clipped. The sample entry format has a
 * 20-byte header and is parsed strictly, while WAV input is walked chunk by chunk. Decoders return
 * nothing on bad input and put the reason in why, if given.
 */
#include "Audio.h"

#include <algorithm>
#include <cstring>

namespace datagen {

// The length is rounded to whole frames before multiplying by the channels, so the data never ends
// inside a frame: 0.1 s of stereo at 22050 gives 2205 frames, 4410 values.
Sound Sound::Silence(int rate, int channels, double seconds) {
    Sound s;
    s.rate = rate;
    s.channels = channels;
    s.data.assign(static_cast<size_t>(std::llround(seconds * rate)) * static_cast<size_t>(channels), 0.0f);
    return s;
}

// Turns the cutoff into the share of the new input taken per sample; 20 Hz at 44100 gives about
// 0.0028.
void OnePole::SetLowpass(double cutoff, int rate) {
    double x = std::exp(-2.0 * kPi * cutoff / rate);
    a_ = 1.0 - x;
}

// Computes the coefficients only and leaves the filter's running state alone. q must not be 0, as
// it is divided by; gainDb matters only to the peak and shelf kinds.
void Biquad::Set(Kind kind, double freq, double q, int rate, double gainDb) {
    // Keeps the frequency just under half the sample rate, where sin(w0) and so alpha would drop
    // to 0.
    freq = std::clamp(freq, 1.0, rate * 0.49);
    double w0 = 2.0 * kPi * freq / rate;
    double cw = std::cos(w0), sw = std::sin(w0);
    double alpha = sw / (2.0 * q);
    // Divided by 40, not 20, because the peak and shelf formulas apply A twice: +6 dB gives A =
    // 1.41 and a gain of about 2.
    double A = std::pow(10.0, gainDb / 40.0);
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (kind) {
    case LowPass:
        b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case HighPass:
        b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case BandPass:
        b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case Peak:
        b0 = 1 + alpha * A, b1 = -2 * cw, b2 = 1 - alpha * A;
        a0 = 1 + alpha / A, a1 = -2 * cw, a2 = 1 - alpha / A;
        break;
    case LowShelf: {
        double s = 2 * std::sqrt(A) * alpha;
        b0 = A * ((A + 1) - (A - 1) * cw + s), b1 = 2 * A * ((A - 1) - (A + 1) * cw);
        b2 = A * ((A + 1) - (A - 1) * cw - s), a0 = (A + 1) + (A - 1) * cw + s;
        a1 = -2 * ((A - 1) + (A + 1) * cw), a2 = (A + 1) + (A - 1) * cw - s;
        break;
    }
    case HighShelf: {
        double s = 2 * std::sqrt(A) * alpha;
        b0 = A * ((A + 1) + (A - 1) * cw + s), b1 = -2 * A * ((A - 1) + (A + 1) * cw);
        b2 = A * ((A + 1) + (A - 1) * cw - s), a0 = (A + 1) - (A - 1) * cw + s;
        a1 = 2 * ((A - 1) - (A + 1) * cw), a2 = (A + 1) - (A - 1) * cw - s;
        break;
    }
    }
    // Scaled so that a0 becomes 1, which is why no a0 is stored.
    b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

// Rises in a straight line to 1 over attack, then decays; times before the start give 0.
double EnvAD(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return attack > 0 ? t / attack : 1.0;
    double u = t - attack;
    if (decay <= 0) return 0;
    // exponential decay reaching -60 dB at `decay`, faded to exactly 0 over its last 10 %.
    double e = std::exp(-6.9 * u / decay);
    // Without this factor the sound would stop with a small step. For a decay of 1 s it is 0.5 at
    // 0.95 s, and the max holds it at 0 after the end.
    double tail = u > 0.9 * decay ? std::max(0.0, (decay - u) / (0.1 * decay)) : 1.0;
    return e * tail;
}

// Both slopes are half cosines that start and end flat, so they join the sustain without a corner.
// Each phase is subtracted from t in turn; a phase of length 0 is skipped before its division.
double EnvASR(double t, double attack, double sustain, double release) {
    if (t < 0) return 0;
    if (t < attack) return 0.5 - 0.5 * std::cos(kPi * t / attack);
    t -= attack;
    if (t < sustain) return 1.0;
    t -= sustain;
    if (t < release) return 0.5 + 0.5 * std::cos(kPi * t / release);
    return 0;
}

double DbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}
// Zero would give minus infinity, so it returns -200, the value the formula itself has at 1e-10.
double GainToDb(double g) {
    return g > 1e-10 ? 20.0 * std::log10(g) : -200.0;
}
// Note 69 is 440 Hz and 12 notes double it, so note 60 gives about 261.6 Hz.
double MidiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

void ApplyGain(Sound& s, double gain) {
    for (auto& v : s.data)
        v = static_cast<float>(v * gain);
}

void RemoveDc(Sound& s) {
    // Each channel gets its own filter, because the filter carries state from sample to sample and
    // must not mix channels.
    for (int c = 0; c < s.channels; ++c) {
        OnePole lp;
        lp.SetLowpass(20.0, s.rate);
        for (size_t i = static_cast<size_t>(c); i < s.data.size(); i += static_cast<size_t>(s.channels))
            s.data[i] = lp.Highpass(s.data[i]);
    }
}

void FadeEdges(Sound& s, double inSeconds, double outSeconds) {
    size_t n = s.frames();
    // Each fade is capped at the sound's length. In a short sound the two can overlap, and both
    // gains then apply.
    size_t fin = std::min(n, static_cast<size_t>(inSeconds * s.rate));
    size_t fout = std::min(n, static_cast<size_t>(outSeconds * s.rate));
    // The gain starts at exactly 0, so the first frame is silent. A fade of 0 frames never enters
    // the loop, which avoids dividing by 0.
    for (size_t i = 0; i < fin; ++i) {
        double g = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(fin));
        for (int c = 0; c < s.channels; ++c)
            s.data[i * s.channels + c] = static_cast<float>(s.data[i * s.channels + c] * g);
    }
    for (size_t i = 0; i < fout; ++i) {
        double g = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(fout));
        // Counts back from the end, so the last frame gets gain 0.
        size_t f = n - 1 - i;
        for (int c = 0; c < s.channels; ++c)
            s.data[f * s.channels + c] = static_cast<float>(s.data[f * s.channels + c] * g);
    }
}

void TrimSilence(Sound& s, double thresholdDb, double pad) {
    size_t n = s.frames();
    double thr = DbToGain(thresholdDb);
    // One channel above the threshold makes the whole frame loud, which keeps the channels aligned
    // when trimming.
    auto loud = [&](size_t f) {
        for (int c = 0; c < s.channels; ++c)
            if (std::fabs(s.data[f * s.channels + c]) > thr) return true;
        return false;
    };
    size_t first = 0;
    while (first < n && !loud(first))
        ++first;
    // A sound that is silent or empty becomes empty. Returning here also keeps n - 1 below from
    // wrapping around at 0 frames.
    if (first == n) {
        s.data.clear();
        return;
    }
    size_t last = n - 1;
    while (last > first && !loud(last))
        --last;
    // Keeps some quiet around the loud part: with first 1000, last 4999 and 0.01 s at 22050,
    // frames 780 to 5219 stay, if the sound is that long.
    size_t padF = static_cast<size_t>(pad * s.rate);
    size_t a = first > padF ? first - padF : 0;
    size_t b = std::min(n, last + 1 + padF);
    s.data = std::vector<float>(s.data.begin() + static_cast<long>(a * s.channels),
                                s.data.begin() + static_cast<long>(b * s.channels));
}

// Cuts the length down to a whole frame, where Silence rounds to the nearest.
void AppendSilence(Sound& s, double seconds) {
    s.data.insert(s.data.end(), static_cast<size_t>(seconds * s.rate) * static_cast<size_t>(s.channels),
                  0.0f);
}

// offset counts frames, and dst grows when src reaches past its end. Samples are added one to one,
// so both need the same rate and channel count; sums may pass full scale.
void MixInto(Sound& dst, const Sound& src, size_t offset, double gain) {
    size_t need = (offset + src.frames()) * static_cast<size_t>(dst.channels);
    if (dst.data.size() < need) dst.data.resize(need, 0.0f);
    size_t base = offset * static_cast<size_t>(dst.channels);
    for (size_t i = 0; i < src.data.size(); ++i)
        dst.data[base + i] += static_cast<float>(src.data[i] * gain);
}

// Keeps dst's length and carries the overhang round to the start, as a loop needs: 300 frames
// placed at 900 of 1000 put their last 200 at the beginning. An empty dst has no length to wrap
// at.
void MixWrapped(Sound& dst, const Sound& src, size_t offset, double gain) {
    size_t n = dst.data.size();
    if (n == 0) return;
    size_t base = (offset * static_cast<size_t>(dst.channels)) % n;
    for (size_t i = 0; i < src.data.size(); ++i)
        dst.data[(base + i) % n] += static_cast<float>(src.data[i] * gain);
}

Sound Pan(const Sound& mono, double pan) {
    Sound out;
    out.rate = mono.rate;
    out.channels = 2;
    // Maps pan -1 to 1 onto a quarter circle, so the squares of both gains add up to 1. The centre
    // gives 0.707 on each side, and -1 gives the left side alone. The input is read as a single
    // channel.
    double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    double gl = std::cos(a), gr = std::sin(a);
    out.data.resize(mono.data.size() * 2);
    for (size_t i = 0; i < mono.data.size(); ++i) {
        out.data[2 * i] = static_cast<float>(mono.data[i] * gl);
        out.data[2 * i + 1] = static_cast<float>(mono.data[i] * gr);
    }
    return out;
}

Sound ToMono(const Sound& s) {
    if (s.channels == 1) return s;
    Sound out;
    out.rate = s.rate;
    out.channels = 1;
    size_t n = s.frames();
    out.data.resize(n);
    for (size_t f = 0; f < n; ++f) {
        double sum = 0;
        for (int c = 0; c < s.channels; ++c)
            sum += s.data[f * s.channels + c];
        // Divides by the channel count, so the mix cannot be louder than the loudest channel.
        out.data[f] = static_cast<float>(sum / s.channels);
    }
    return out;
}

Sound Resample(const Sound& s, int rate) {
    // An empty sound has to leave here, as inN - 1 below would wrap around.
    if (s.rate == rate || s.frames() == 0) {
        Sound out = s;
        out.rate = rate;
        return out;
    }
    Sound out;
    out.rate = rate;
    out.channels = s.channels;
    size_t inN = s.frames();
    size_t outN = static_cast<size_t>(static_cast<double>(inN) * rate / s.rate);
    out.data.resize(outN * static_cast<size_t>(s.channels));
    double step = static_cast<double>(s.rate) / rate;
    for (size_t f = 0; f < outN; ++f) {
        // Position in the input for this output frame. From 22050 to 44100 the step is 0.5, so
        // frame 3 reads 1.5, half of frame 1 and half of frame 2.
        double pos = f * step;
        size_t i = static_cast<size_t>(pos);
        double frac = pos - static_cast<double>(i);
        // At the last input frame there is no next one, so it is blended with itself.
        size_t j = std::min(i + 1, inN - 1);
        for (int c = 0; c < s.channels; ++c)
            out.data[f * s.channels + c] = static_cast<float>(s.data[i * s.channels + c] * (1 - frac) +
                                                              s.data[j * s.channels + c] * frac);
    }
    return out;
}

// activeRmsDb leaves out pauses: a sound that is half silence has an rmsDb 3 dB lower than its
// loud half, but the same active level. An empty sound returns the defaults.
Loudness Measure(const Sound& s) {
    Loudness l;
    double peak = 0, sum = 0;
    for (float v : s.data) {
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
        sum += static_cast<double>(v) * v;
    }
    if (s.data.empty()) return l;
    l.peakDb = GainToDb(peak);
    l.rmsDb = GainToDb(std::sqrt(sum / static_cast<double>(s.data.size())));
    // Windows of 20 ms, at least one frame, counted in values across the channels.
    size_t win = std::max<size_t>(1, static_cast<size_t>(0.02 * s.rate)) * static_cast<size_t>(s.channels);
    std::vector<double> ms;
    for (size_t i = 0; i < s.data.size(); i += win) {
        size_t e = std::min(s.data.size(), i + win);
        double w = 0;
        for (size_t k = i; k < e; ++k)
            w += static_cast<double>(s.data[k]) * s.data[k];
        // The last window may be shorter, so the sum is divided by its real length.
        ms.push_back(w / static_cast<double>(e - i));
    }
    double top = *std::max_element(ms.begin(), ms.end());
    double floor = top * 1e-4; // 40 dB below the loudest window
    double acc = 0;
    size_t cnt = 0;
    // For pure silence the floor is 0 and every window would pass; the m > 0 test leaves cnt at 0
    // and the active level at its default.
    for (double m : ms)
        if (m >= floor && m > 0) acc += m, ++cnt;
    if (cnt > 0) l.activeRmsDb = GainToDb(std::sqrt(acc / static_cast<double>(cnt)));
    return l;
}

void Normalise(Sound& s, double targetActiveRmsDb, double ceilingDb) {
    Loudness l = Measure(s);
    // Silence measures -200 dB, and raising it to the target would need an enormous gain.
    if (l.peakDb <= -150) return;
    double g = DbToGain(targetActiveRmsDb - l.activeRmsDb);
    // The ceiling wins over the target. From an active level of -30 to a target of -18 is +12 dB,
    // but with a peak at -6 and a ceiling of -1 only +5 dB is applied.
    if (l.peakDb + GainToDb(g) > ceilingDb) g = DbToGain(ceilingDb - l.peakDb);
    ApplyGain(s, g);
}

std::vector<int16_t> ToPcm16(const Sound& s) {
    std::vector<int16_t> out(s.data.size());
    for (size_t i = 0; i < s.data.size(); ++i) {
        // Scales by 32767 while decoding divides by 32768, so a decoded sample beyond half of full
        // scale comes back one step smaller when encoded again.
        double v = std::nearbyint(static_cast<double>(s.data[i]) * 32767.0);
        out[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    return out;
}

// count is the number of values over all channels, not frames.
Sound FromPcm16(const int16_t* pcm, size_t count, int rate, int channels) {
    Sound s;
    s.rate = rate;
    s.channels = channels;
    s.data.resize(count);
    for (size_t i = 0; i < count; ++i)
        s.data[i] = static_cast<float>(pcm[i] / 32768.0);
    return s;
}

// Layout: 12 zero bytes, channels at 12, bits at 13, rate at 14, PCM byte length at 16 and samples
// from 20. The rate field has 16 bits, so 65535 is the highest it can hold.
Bytes EncodeSampleEntry(const Sound& s) {
    std::vector<int16_t> pcm = ToPcm16(s);
    Bytes b;
    b.reserve(20 + pcm.size() * 2);
    PutZeros(b, 12);
    PutU8(b, static_cast<uint32_t>(s.channels));
    PutU8(b, 16);
    PutU16(b, static_cast<uint32_t>(s.rate));
    PutU32(b, static_cast<uint32_t>(pcm.size() * 2));
    for (int16_t v : pcm)
        PutI16(b, v);
    return b;
}

// why may be null when the caller does not want the reason.
static bool Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

std::optional<SampleInfo> ParseSampleEntry(const uint8_t* data, size_t size, std::string* why) {
    // Comes before any field is read, so all header reads stay inside the data.
    if (!data || size < 20) {
        Fail(why, "shorter than the 20-byte sample header");
        return std::nullopt;
    }
    SampleInfo info;
    info.channels = data[12];
    info.bits = data[13];
    info.rate = GetU16(data + 14);
    info.pcmBytes = GetU32(data + 16);
    if (info.channels != 1 && info.channels != 2) {
        Fail(why, "channel count is not 1 or 2");
        return std::nullopt;
    }
    if (info.bits != 8 && info.bits != 16) {
        Fail(why, "bits per sample is not 8 or 16");
        return std::nullopt;
    }
    if (info.rate == 0) {
        Fail(why, "sample rate is 0");
        return std::nullopt;
    }
    if (info.pcmBytes == 0) {
        Fail(why, "no PCM data");
        return std::nullopt;
    }
    // Has to match exactly: both missing and trailing bytes are refused. DecodeSampleEntry relies
    // on this to read without further bounds checks.
    if (info.pcmBytes != size - 20) {
        Fail(why, "PCM length in the header differs from the bytes after it");
        return std::nullopt;
    }
    // Bytes per frame, 4 for 16-bit stereo. Channels and bits have been checked by now, so it is
    // at least 1.
    uint32_t align = static_cast<uint32_t>(info.channels * info.bits / 8);
    if (info.pcmBytes % align != 0) {
        Fail(why, "PCM length is not a whole number of frames");
        return std::nullopt;
    }
    return info;
}

std::optional<Sound> DecodeSampleEntry(const uint8_t* data, size_t size, std::string* why) {
    auto info = ParseSampleEntry(data, size, why);
    if (!info) return std::nullopt;
    Sound s;
    s.rate = info->rate;
    s.channels = info->channels;
    const uint8_t* p = data + 20;
    if (info->bits == 16) {
        s.data.resize(info->pcmBytes / 2);
        for (size_t i = 0; i < s.data.size(); ++i)
            s.data[i] = static_cast<float>(GetI16(p + 2 * i) / 32768.0);
    } else {
        s.data.resize(info->pcmBytes);
        // 8-bit samples are unsigned with 128 as zero, so 0 becomes -1 and 255 becomes 0.992.
        for (size_t i = 0; i < s.data.size(); ++i)
            s.data[i] = static_cast<float>((p[i] - 128) / 128.0);
    }
    return s;
}

Bytes EncodeWav(const Sound& s) {
    std::vector<int16_t> pcm = ToPcm16(s);
    uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    Bytes b;
    b.reserve(44 + dataBytes);
    PutBytes(b, "RIFF", 4);
    // The RIFF length leaves out its own 8-byte chunk header: 44 header bytes less 8. The 16-bit
    // data is always even in length, so no padding byte is needed.
    PutU32(b, 36 + dataBytes);
    PutBytes(b, "WAVEfmt ", 8);
    PutU32(b, 16);
    PutU16(b, 1);
    PutU16(b, static_cast<uint32_t>(s.channels));
    PutU32(b, static_cast<uint32_t>(s.rate));
    // Bytes per second, then bytes per frame: 16-bit stereo at 44100 gives 176400 and 4.
    PutU32(b, static_cast<uint32_t>(s.rate * s.channels * 2));
    PutU16(b, static_cast<uint32_t>(s.channels * 2));
    PutU16(b, 16);
    PutBytes(b, "data", 4);
    PutU32(b, dataBytes);
    for (int16_t v : pcm)
        PutI16(b, v);
    return b;
}

std::optional<Sound> DecodeWav(const uint8_t* data, size_t size, std::string* why) {
    auto fail = [&](const char* t) -> std::optional<Sound> {
        Fail(why, t);
        return std::nullopt;
    };
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    size_t pos = 12;
    bool haveFmt = false;
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    // Goes on while a full 8-byte chunk header is left. Chunks other than fmt and data are
    // skipped, and the first data chunk ends the search.
    while (pos + 8 <= size) {
        const uint8_t* ck = data + pos;
        uint32_t len = GetU32(ck + 4);
        size_t body = pos + 8;
        size_t avail = size - body;
        if (std::memcmp(ck, "fmt ", 4) == 0) {
            // The reads below go up to byte 16 of the chunk, so a shorter or cut-off one is
            // refused first.
            if (len < 16 || len > avail) return fail("truncated fmt chunk");
            format = GetU16(data + body);
            channels = GetU16(data + body + 2);
            rate = GetU32(data + body + 4);
            bits = GetU16(data + body + 14);
            if (format == 0xFFFE && len >= 40)
                format = GetU16(data + body + 24); // WAVE_FORMAT_EXTENSIBLE: sub-format tag
            haveFmt = true;
        } else if (std::memcmp(ck, "data", 4) == 0) {
            // Samples cannot be interpreted without the format, so the order of the two chunks
            // matters.
            if (!haveFmt) return fail("data chunk before fmt chunk");
            // Streaming writers leave a placeholder length: take what is there.
            size_t n = std::min<size_t>(len, avail);
            if (channels < 1 || channels > 8) return fail("unsupported channel count");
            if (rate == 0 || rate > 384000) return fail("unsupported sample rate");
            int bytesPer = bits / 8;
            bool ok = (format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                      (format == 3 && bits == 32);
            // Passing this and the channel test means frameBytes is at least 1, so the division
            // below is valid.
            if (!ok || bits % 8 != 0) return fail("unsupported sample format");
            size_t frameBytes = static_cast<size_t>(bytesPer) * static_cast<size_t>(channels);
            // Rounds down, so an incomplete frame at the end is dropped.
            size_t frames = n / frameBytes;
            Sound s;
            s.rate = static_cast<int>(rate);
            s.channels = channels;
            s.data.resize(frames * static_cast<size_t>(channels));
            const uint8_t* p = data + body;
            for (size_t i = 0; i < s.data.size(); ++i, p += bytesPer) {
                double v = 0;
                if (format == 3) {
                    uint32_t u = GetU32(p);
                    float f;
                    std::memcpy(&f, &u, 4);
                    // Infinite and NaN samples become 0, as they would spread through later mixing
                    // and level measurement.
                    v = std::isfinite(f) ? f : 0.0;
                } else if (bits == 8) {
                    v = (p[0] - 128) / 128.0;
                } else if (bits == 16) {
                    v = GetI16(p) / 32768.0;
                } else if (bits == 24) {
                    // The three bytes go into the top of a 32-bit value so that its sign bit is
                    // the sample's; shifting right by 8 then extends the sign. Bytes FF FF FF give
                    // -1, not 16777215.
                    int32_t x = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) |
                                                     (static_cast<uint32_t>(p[1]) << 16) |
                                                     (static_cast<uint32_t>(p[2]) << 24));
                    v = (x >> 8) / 8388608.0;
                } else {
                    v = GetI32(p) / 2147483648.0;
                }
                s.data[i] = static_cast<float>(v);
            }
            return s;
        }
        // Any other chunk that claims more bytes than remain ends the search, and the result is
        // the missing data error.
        if (len > avail) break;
        // Chunks are padded to an even length: one of 5 bytes moves on by 6.
        pos = body + len + (len & 1);
    }
    return fail("no data chunk");
}

} // namespace datagen
