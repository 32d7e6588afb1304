/*
 * Renders synthetic sounds sample by sample and processes finished buffers. The Add functions
 * share one pattern: turn start time and duration into frames, let Ensure lengthen the buffer,
 * then add onto what is there, so calls can overlap in any order of start times. They write to the
 * first channel of each frame only. PeakLimit changes a whole buffer in place and belongs after
 * the mixing, as later additions could exceed its ceiling again; Reverb leaves its input alone and
 * returns a new sound.
 */
#include "Synth.h"

#include <algorithm>
#include <deque>

namespace datagen {

// Only ever lengthens the buffer: existing samples stay and new ones are silent, so a short voice
// added late cannot cut off a longer one.
static void Ensure(Sound& s, size_t frames) {
    if (s.frames() < frames) s.data.resize(frames * static_cast<size_t>(s.channels), 0.0f);
}

// The phase counts cycles, not radians, and only its fraction matters, so callers may let it grow.
// The triangle starts at its low point: 0 gives -1, 0.25 gives 0 and 0.5 gives 1, while the other
// shapes start at 0.
static double WaveAt(Wave w, double ph) {
    double x = ph - std::floor(ph);
    switch (w) {
    case Wave::Sine:
        return std::sin(2 * kPi * x);
    case Wave::Triangle:
        return x < 0.5 ? 4 * x - 1 : 3 - 4 * x;
    case Wave::SoftSquare:
        return std::tanh(3.0 * std::sin(2 * kPi * x)) / std::tanh(3.0);
    case Wave::SoftSaw: {
        // A few harmonics only: bright but without aliasing at the rates used here.
        double v = 0;
        for (int k = 1; k <= 6; ++k)
            v += std::sin(2 * kPi * k * x) / k;
        // The six-harmonic sum peaks at about 1.62, so this factor brings the peak to about 0.89.
        return v * 0.55;
    }
    }
    return 0;
}

// Caps the attack so that the remaining part cannot become negative for very short sounds. With
// sustain, a dur of 1 s and an attack of 0.005 s leave 0.695 s of hold before the 0.3 s release.
// Without it, the attack takes at most half of dur and the decay gets the rest.
static double Envelope(double t, double dur, double attack, bool sustain) {
    if (t < 0 || t >= dur) return 0;
    if (sustain) {
        double rel = 0.3 * dur;
        return EnvASR(t, std::min(attack, dur * 0.3), dur - rel - std::min(attack, dur * 0.3), rel);
    }
    return EnvAD(t, std::min(attack, dur * 0.5), dur - std::min(attack, dur * 0.5));
}

void AddTone(Sound& s, double t0, const ToneParams& p) {
    size_t start = static_cast<size_t>(t0 * s.rate);
    size_t n = static_cast<size_t>(p.dur * s.rate);
    Ensure(s, start + n);
    double ph = 0;
    double ratio = p.f1 / p.f0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / s.rate;
        // Equal times give equal pitch steps: from 440 to 880 Hz the midpoint is about 622 Hz. f0
        // must not be zero, and both ends need the same sign.
        double f = p.f0 * std::pow(ratio, t / p.dur);
        if (p.vibratoHz > 0) f *= std::pow(2.0, p.vibratoDepth / 12.0 * std::sin(2 * kPi * p.vibratoHz * t));
        // The phase is summed up step by step because the frequency changes; computing it as f * t
        // would bend the pitch wrongly during glides and vibrato.
        ph += f / s.rate;
        double v = WaveAt(p.wave, ph) * p.amp * Envelope(t, p.dur, p.attack, p.sustain);
        s.data[(start + i) * s.channels] += static_cast<float>(v);
    }
}

// Makes room for the slowest partial, then adds the partials one after another, each starting at
// phase zero.
void AddPartials(Sound& s, double t0, double freq, double amp, const std::vector<Partial>& parts,
                 double attack) {
    double longest = 0;
    for (const auto& p : parts)
        longest = std::max(longest, p.decay);
    size_t start = static_cast<size_t>(t0 * s.rate);
    size_t n = static_cast<size_t>((longest + attack) * s.rate);
    Ensure(s, start + n);
    for (const auto& p : parts) {
        double f = freq * p.ratio;
        // Partials close to half the sample rate are dropped, since above it they would fold back
        // as false tones. At 44100 Hz the limit is 19845 Hz.
        if (f >= s.rate * 0.45) continue;
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / s.rate;
            double e = EnvAD(t, attack, p.decay);
            // The envelope may also be zero at the very start, so the loop ends only once the
            // attack is over.
            if (e == 0 && t > attack) break;
            s.data[(start + i) * s.channels] +=
                static_cast<float>(amp * p.amp * e * std::sin(2 * kPi * f * t));
        }
    }
}

// Takes its random numbers from the caller's generator, so the number and order of draws here
// affect each later sound that uses the same one. An added draw changes them all.
void AddNoise(Sound& s, double t0, const NoiseParams& p, Rng& rng) {
    size_t start = static_cast<size_t>(t0 * s.rate);
    size_t n = static_cast<size_t>(p.dur * s.rate);
    Ensure(s, start + n);
    Biquad bq;
    double brown = 0;
    double grain = 1, grainTarget = 1;
    size_t grainLeft = 0;
    OnePole grainSmooth;
    grainSmooth.SetLowpass(p.grainHz > 0 ? p.grainHz * 2 : 1000, s.rate);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / s.rate;
        // Filter coefficients are renewed every 32 samples, which saves work while the glide still
        // sounds smooth. Sample 0 is included, so the filter is set before its first use.
        if (i % 32 == 0) {
            double f = p.f0 * std::pow(p.f1 / p.f0, t / p.dur);
            bq.Set(p.kind, f, p.q, s.rate);
        }
        double x = rng.Bipolar();
        if (p.brown) {
            // The factor 0.985 makes the running sum leak. For input within -1..1 it stays within
            // 0.15 / 0.015 = 10, where a plain sum could drift without limit.
            brown = 0.985 * brown + 0.15 * x;
            x = brown;
        }
        if (p.grainHz > 0) {
            if (grainLeft == 0) {
                grainTarget = 0.25 + 0.75 * rng.Uniform();
                // Each loudness level lasts between half and one and a half grain periods, so the
                // roughness has no fixed pitch. At 44100 Hz and a grainHz of 100 that is 220 to
                // 661 samples. The low-pass then rounds the jumps between levels.
                grainLeft = static_cast<size_t>(s.rate / p.grainHz * (0.5 + rng.Uniform()));
            }
            --grainLeft;
            grain = grainSmooth.Lowpass(static_cast<float>(grainTarget));
        }
        double v =
            bq.Process(static_cast<float>(x)) * p.amp * grain * Envelope(t, p.dur, p.attack, p.sustain);
        s.data[(start + i) * s.channels] += static_cast<float>(v);
    }
}

// Fills a delay line one period long with filtered noise and reads it in a circle, averaging
// neighbours on each pass, so the high harmonics fade first.
void AddPluck(Sound& s, double t0, double freq, double dur, double amp, double brightness, Rng& rng) {
    size_t start = static_cast<size_t>(t0 * s.rate);
    size_t n = static_cast<size_t>(dur * s.rate);
    Ensure(s, start + n);
    // The period is a whole number of samples, so 44100 / 440 = 100.2 becomes 100 and high notes
    // are tuned more coarsely. At least two cells are needed to have a neighbour to average.
    size_t len = std::max<size_t>(2, static_cast<size_t>(s.rate / freq));
    std::vector<double> line(len);
    OnePole shape;
    shape.SetLowpass(200 + brightness * 8000, s.rate);
    for (auto& v : line)
        v = shape.Lowpass(static_cast<float>(rng.Bipolar()));
    // A constant offset would pass through the averaging almost undamped and linger under the
    // note, so it is taken out first.
    double mean = 0;
    for (double v : line)
        mean += v;
    mean /= static_cast<double>(len);
    for (auto& v : line)
        v -= mean;
    // The gain per pass runs from 0.985 at brightness 0 to 0.999 at 1. From about 1.07 on it would
    // reach 1 and the string would no longer die away.
    double damp = 0.5 * (0.985 + 0.014 * brightness);
    size_t idx = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / s.rate;
        size_t nx = (idx + 1) % len;
        double out = line[idx];
        line[idx] = damp * (line[idx] + line[nx]);
        idx = nx;
        // attack ramp of 2 ms and a raised-cosine release over the last 15 %
        double e = std::min(1.0, t / 0.002);
        double rel = 0.15 * dur;
        if (t > dur - rel) e *= 0.5 + 0.5 * std::cos(kPi * (t - (dur - rel)) / rel);
        s.data[(start + i) * s.channels] += static_cast<float>(out * amp * e);
    }
}

// One envelope drives both loudness and modulation depth, so the tone gets purer as it fades. dur
// must be longer than attack, because the difference is the decay time.
void AddFm(Sound& s, double t0, double freq, double ratio, double index, double dur, double amp,
           double attack) {
    size_t start = static_cast<size_t>(t0 * s.rate);
    size_t n = static_cast<size_t>(dur * s.rate);
    Ensure(s, start + n);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / s.rate;
        double e = EnvAD(t, attack, dur - attack);
        double m = std::sin(2 * kPi * freq * ratio * t) * index * e;
        s.data[(start + i) * s.channels] += static_cast<float>(amp * e * std::sin(2 * kPi * freq * t + m));
    }
}

// Works in three passes: the gain each frame needs, the smallest such gain within the lookahead on
// both sides, and a smoothed gain. All channels of a frame share one gain, so the stereo image
// does not shift.
void PeakLimit(Sound& s, double ceilingDb, double lookahead, double release) {
    double ceiling = DbToGain(ceilingDb);
    size_t n = s.frames();
    size_t la = std::max<size_t>(1, static_cast<size_t>(lookahead * s.rate));
    // Required gain per frame, then a running minimum over the lookahead window, then release.
    std::vector<double> need(n, 1.0);
    for (size_t f = 0; f < n; ++f) {
        double pk = 0;
        for (int c = 0; c < s.channels; ++c)
            pk = std::max(pk, static_cast<double>(std::fabs(s.data[f * s.channels + c])));
        need[f] = pk > ceiling ? ceiling / pk : 1.0;
    }
    std::vector<double> gmin(n, 1.0);
    std::deque<size_t> dq; // indexes with increasing need
    // Runs la frames past the end so that the last frames get their minimum too. Larger or equal
    // needs are dropped from the back, so the front is the window's minimum; each index enters and
    // leaves once, which keeps the cost linear.
    for (size_t f = 0; f < n + la; ++f) {
        if (f < n) {
            while (!dq.empty() && need[dq.back()] >= need[f])
                dq.pop_back();
            dq.push_back(f);
        }
        if (f >= la) {
            size_t out = f - la;
            while (!dq.empty() && dq.front() + la < out)
                dq.pop_front();
            // window [out - la, out + la]
            gmin[out] = dq.empty() ? 1.0 : need[dq.front()];
        }
    }
    double rel = std::exp(-1.0 / (release * s.rate));
    double g = 1.0;
    // Attack: ramp down across the lookahead so the reduction is in place at the peak.
    std::vector<double> gain(n, 1.0);
    for (size_t f = 0; f < n; ++f) {
        double target = gmin[f];
        // The gain drops to the target in one step, la frames ahead of the peak because gmin
        // already looks forward. It recovers gradually, the gap shrinking to about 37 % in release
        // seconds, and never rises above the target. So the clamp below only has rounding errors
        // to catch.
        if (target < g)
            g = target;
        else
            g = target + (g - target) * rel;
        gain[f] = g;
    }
    for (size_t f = 0; f < n; ++f)
        for (int c = 0; c < s.channels; ++c) {
            double v = s.data[f * s.channels + c] * gain[f];
            s.data[f * s.channels + c] = static_cast<float>(std::clamp(v, -ceiling, ceiling));
        }
}

namespace {

// A feedback delay: the output is the input from buf.size() samples ago, and a low-passed copy of
// it goes back in. The buffer must hold at least one sample, and feedback must stay below 1 for
// the echoes to fade.
struct Comb {
    std::vector<float> buf;
    size_t i = 0;
    float store = 0;
    float Process(float x, float feedback, float damp) {
        float y = buf[i];
        store = y * (1 - damp) + store * damp;
        buf[i] = x + store * feedback;
        if (++i >= buf.size()) i = 0;
        return y;
    }
};

// Thickens the echoes: a delay that feeds half of its output back and subtracts the direct input.
struct AllPass {
    std::vector<float> buf;
    size_t i = 0;
    float Process(float x) {
        float b = buf[i];
        float y = -x + b;
        buf[i] = x + b * 0.5f;
        if (++i >= buf.size()) i = 0;
        return y;
    }
};

} // namespace

Sound Reverb(const Sound& in, double size, double damping, double extra) {
    static const int combT[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int apT[4] = {556, 441, 341, 225};
    Sound out;
    out.rate = in.rate;
    out.channels = in.channels;
    size_t n = in.frames() + static_cast<size_t>(extra * in.rate);
    out.data.assign(n * static_cast<size_t>(in.channels), 0.0f);
    // The delay lengths are meant for 44100 Hz and are scaled to keep their times: 1116 samples
    // become 558 at 22050 Hz.
    double scale = in.rate / 44100.0;
    // Sizes 0..1 give 0.7..0.98; beyond about 1.07 the feedback would reach 1 and the tail would
    // not end.
    float feedback = static_cast<float>(0.7 + 0.28 * size);
    float damp = static_cast<float>(damping * 0.4);
    for (int c = 0; c < in.channels; ++c) {
        // Slightly longer delays for each further channel make the tails differ, which gives the
        // width.
        int spread = c * 23;
        std::vector<Comb> combs(8);
        std::vector<AllPass> aps(4);
        for (int k = 0; k < 8; ++k)
            combs[static_cast<size_t>(k)].buf.assign(static_cast<size_t>((combT[k] + spread) * scale), 0.0f);
        for (int k = 0; k < 4; ++k)
            aps[static_cast<size_t>(k)].buf.assign(static_cast<size_t>((apT[k] + spread) * scale), 0.0f);
        for (size_t f = 0; f < n; ++f) {
            // Past the end of the input silence is fed in, so the tail can ring out. The small
            // input gain offsets the sum of eight resonating combs.
            float x = f < in.frames() ? in.data[f * in.channels + c] * 0.015f : 0.0f;
            float acc = 0;
            for (auto& cb : combs)
                acc += cb.Process(x, feedback, damp);
            for (auto& ap : aps)
                acc = ap.Process(acc);
            out.data[f * in.channels + c] = acc;
        }
    }
    return out;
}

} // namespace datagen
