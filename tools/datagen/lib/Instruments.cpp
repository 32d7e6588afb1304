/*
 * Turns an instrument name, a pitch and a velocity into samples added to a buffer. RenderNote
 * picks the method by name: a plucked string, a set of partials, or RenderSustain, which filters
 * detuned oscillators under an attack and release envelope. RenderPhrase sits on top: it writes
 * its events as a one-voice score, has ParseTune read it and renders the resulting notes. The
 * caller's random generator passes through these calls, so a repeatable result needs the same seed
 * and the same order of notes.
 */
#include "Instruments.h"

#include <algorithm>
#include <cstdlib>

#include "Notes.h"
#include "Synth.h"

namespace datagen {

namespace {

// Has to match the branches of RenderNote: RenderPhrase checks a name against this list and then
// ignores RenderNote's result, so a name without a branch would add no sound.
const char* kNames[] = {"pluck", "harp", "bell",    "celesta", "marimba",
                        "flute", "pad",  "strings", "bass",    "horn"};

// Only ever grows the buffer, with silence, so notes already mixed in are kept.
void Ensure(Sound& s, size_t frames) {
    if (s.frames() < frames) s.data.resize(frames * static_cast<size_t>(s.channels), 0.0f);
}

// A sustained, filtered oscillator stack (pad, strings, horn, flute) with ASR envelope.
struct SustainParams {
    // Needs at least one entry, because RenderSustain divides by their number.
    std::vector<double> detune; // cents per oscillator
    Wave wave = Wave::SoftSaw;
    double attack = 0.1, release = 0.5;
    double cutoff = 1500; // low-pass, Hz (relative to nothing: absolute)
    double cutoffEnv = 0; // extra cut-off at the attack peak, decaying over 0.3 s
    // The depth is in semitones; after the delay the vibrato takes 0.3 s to reach it.
    double vibratoHz = 0, vibratoDepth = 0, vibratoDelay = 0.2;
    double breath = 0; // band-passed noise at the pitch
    double amp = 0.3;
};

// Adds a note of dur plus the release, so it rings on past its nominal end. Only the first channel
// of each frame is written.
void RenderSustain(Sound& s, double t0, double dur, double freq, const SustainParams& p, Rng& rng) {
    size_t start = static_cast<size_t>(t0 * s.rate);
    double total = dur + p.release;
    size_t n = static_cast<size_t>(total * s.rate);
    Ensure(s, start + n);
    std::vector<double> phase(p.detune.size());
    for (auto& ph : phase)
        ph = rng.Uniform();
    std::vector<double> detuneRatio(p.detune.size());
    for (size_t k = 0; k < p.detune.size(); ++k)
        detuneRatio[k] = std::pow(2.0, p.detune[k] / 1200.0);
    Biquad lp1, lp2, breathBp;
    breathBp.Set(Biquad::BandPass, std::min(freq * 2, s.rate * 0.4), 3.0, s.rate);
    // Capped so that the attack is complete when the release begins at dur; a longer one would run
    // past dur and then jump into the release curve. With dur 0 the attack branch, and its
    // division, is never entered.
    double attack = std::min(p.attack, dur);
    // One cycle of the band-limited waveform (harmonics below 0.4 x rate at this pitch).
    constexpr size_t kTable = 2048;
    std::vector<double> table(kTable);
    // The factor 1.06 leaves about a semitone of room for detune and vibrato. At a rate of 22050,
    // a note of 880 Hz gets 8820 / 932.8, so 9 harmonics; low notes stop at 12. The Sine and
    // Triangle shapes ignore this count.
    int harmonics = std::max(1, std::min(12, static_cast<int>(s.rate * 0.4 / (freq * 1.06))));
    for (size_t i = 0; i < kTable; ++i) {
        double ph = static_cast<double>(i) / kTable;
        double v = 0;
        switch (p.wave) {
        case Wave::Sine:
            v = std::sin(2 * kPi * ph) + 0.15 * std::sin(4 * kPi * ph) + 0.05 * std::sin(6 * kPi * ph);
            break;
        case Wave::Triangle:
            v = ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph;
            break;
        default:
            for (int h = 1; h <= harmonics; ++h)
                v += std::sin(2 * kPi * h * ph) / h;
            v *= 0.6;
        }
        table[i] = v;
    }
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / s.rate;
        double env;
        if (t < attack)
            env = 0.5 - 0.5 * std::cos(kPi * t / attack);
        else if (t < dur)
            env = 1.0;
        else
            env = 0.5 + 0.5 * std::cos(kPi * (t - dur) / p.release);
        if (t >= total) env = 0;
        // Without a cutoff envelope the first setting serves the whole note; with one, the filters
        // are updated every 16 samples to save work. For the bass the cutoff starts at 1200 Hz and
        // is down to about 821 after 0.3 s.
        if (i == 0 || (p.cutoffEnv > 0 && i % 16 == 0)) {
            double cut = p.cutoff + p.cutoffEnv * std::exp(-t / 0.3);
            lp1.Set(Biquad::LowPass, cut, 0.7, s.rate);
            lp2.Set(Biquad::LowPass, cut, 0.7, s.rate);
        }
        double vib = 0;
        if (p.vibratoHz > 0 && t > p.vibratoDelay)
            vib = p.vibratoDepth * std::min(1.0, (t - p.vibratoDelay) / 0.3) *
                  std::sin(2 * kPi * p.vibratoHz * t);
        double x = 0;
        double vibRatio = vib != 0 ? std::pow(2.0, vib / 12.0) : 1.0;
        for (size_t k = 0; k < phase.size(); ++k) {
            double f = freq * detuneRatio[k] * vibRatio;
            phase[k] += f / s.rate;
            // Keeps the phase below 1 so that i0 stays inside the table; the modulo below joins
            // the last entry to the first.
            phase[k] -= std::floor(phase[k]);
            double pos = phase[k] * kTable;
            size_t i0 = static_cast<size_t>(pos);
            double frac = pos - static_cast<double>(i0);
            x += table[i0] * (1 - frac) + table[(i0 + 1) % kTable] * frac;
        }
        // Averaging keeps the level from growing with the number of oscillators.
        x /= static_cast<double>(phase.size());
        if (p.breath > 0) x += p.breath * breathBp.Process(static_cast<float>(rng.Bipolar()));
        double y = lp2.Process(lp1.Process(static_cast<float>(x)));
        s.data[(start + i) * s.channels] += static_cast<float>(y * env * p.amp);
    }
}

} // namespace

bool IsInstrument(const std::string& name) {
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

std::vector<std::string> InstrumentNames() {
    return {std::begin(kNames), std::end(kNames)};
}

// Mixes the note into s; for an unknown name it adds nothing and returns false.
bool RenderNote(Sound& s, const std::string& inst, double t0, double dur, int midi, double vel, Rng& rng) {
    double f = MidiToHz(midi);
    // Velocity 0 still gives a quarter of full level, and 0.5 gives 0.625.
    double a = 0.25 + 0.75 * vel;
    if (inst == "pluck") {
        AddPluck(s, t0, f, std::max(dur, 0.25) + 0.6, 0.55 * a, 0.35 + 0.4 * vel, rng);
    } else if (inst == "harp") {
        AddPluck(s, t0, f, std::max(dur, 0.5) + 1.5, 0.5 * a, 0.6 + 0.3 * vel, rng);
    } else if (inst == "bell") {
        AddPartials(
            s, t0, f, 0.22 * a,
            {{1.0, 1.0, 2.8}, {2.0, 0.45, 1.8}, {2.76, 0.35, 1.2}, {5.4, 0.18, 0.6}, {8.93, 0.08, 0.35}},
            0.002);
    } else if (inst == "celesta") {
        AddPartials(s, t0, f, 0.25 * a,
                    {{1.0, 1.0, 1.4}, {2.0, 0.3, 0.7}, {3.0, 0.12, 0.35}, {4.0, 0.06, 0.2}}, 0.002);
    } else if (inst == "marimba") {
        AddPartials(s, t0, f, 0.35 * a, {{1.0, 1.0, 0.9}, {3.93, 0.25, 0.25}, {9.9, 0.06, 0.08}}, 0.003);
    } else if (inst == "flute") {
        SustainParams p;
        p.detune = {0};
        p.wave = Wave::Sine;
        p.attack = 0.06, p.release = 0.15, p.cutoff = 5000;
        p.vibratoHz = 5.2, p.vibratoDepth = 0.12, p.vibratoDelay = 0.25;
        p.breath = 0.25;
        p.amp = 0.3 * a;
        RenderSustain(s, t0, dur, f, p, rng);
    } else if (inst == "pad") {
        SustainParams p;
        p.detune = {-7, 0, 6};
        p.attack = std::min(0.6, dur * 0.5), p.release = 1.2, p.cutoff = 900 + 300 * vel;
        p.amp = 0.2 * a;
        RenderSustain(s, t0, dur, f, p, rng);
    } else if (inst == "strings") {
        SustainParams p;
        p.detune = {-5, 4};
        p.attack = std::min(0.3, dur * 0.4), p.release = 0.6, p.cutoff = 2200;
        p.vibratoHz = 5.5, p.vibratoDepth = 0.08, p.vibratoDelay = 0.2;
        p.amp = 0.22 * a;
        RenderSustain(s, t0, dur, f, p, rng);
    } else if (inst == "bass") {
        SustainParams p;
        p.detune = {0};
        p.wave = Wave::Triangle;
        p.attack = 0.01, p.release = 0.12, p.cutoff = 600, p.cutoffEnv = 600;
        p.amp = 0.5 * a;
        // plucked shape: sustained part decays
        Sound tmp;
        // Rendered alone from time 0, so the decay below counts from the start of this note and
        // leaves the others in s as they are. About 37% of the level remains after 1.5 s.
        tmp.rate = s.rate;
        RenderSustain(tmp, 0, dur, f, p, rng);
        for (size_t i = 0; i < tmp.data.size(); ++i)
            tmp.data[i] = static_cast<float>(tmp.data[i] * std::exp(-static_cast<double>(i) / s.rate / 1.5));
        MixInto(s, tmp, static_cast<size_t>(t0 * s.rate));
    } else if (inst == "horn") {
        SustainParams p;
        p.detune = {-3, 3};
        // Louder notes are brighter: at velocity 0.8 the cutoff starts at 2620 Hz and settles
        // towards 1420.
        p.attack = 0.04, p.release = 0.18, p.cutoff = 700 + 900 * vel, p.cutoffEnv = 1500 * vel;
        p.vibratoHz = 4.8, p.vibratoDepth = 0.06, p.vibratoDelay = 0.3;
        p.amp = 0.35 * a;
        RenderSustain(s, t0, dur, f, p, rng);
    } else {
        return false;
    }
    return true;
}

bool RenderPhrase(const std::string& instrument, double bpm, const std::vector<std::string>& events, int rate,
                  uint64_t seed, Sound* out, std::string* why) {
    if (!IsInstrument(instrument)) {
        if (why) *why = "unknown instrument '" + instrument + "'";
        return false;
    }
    // Reuse the note-list parser: one voice, as many bars of one beat as the phrase needs.
    double beats = 0;
    std::string body;
    for (const auto& e : events) {
        size_t c = e.find(':');
        if (c == std::string::npos) {
            if (why) *why = "event '" + e + "' lacks ':duration'";
            return false;
        }
        std::string d = e.substr(c + 1);
        size_t at = d.find('@');
        // The @ part is cut only to measure the length; the parser gets the event whole.
        if (at != std::string::npos) d = d.substr(0, at);
        size_t sl = d.find('/');
        double v = sl == std::string::npos
                       ? std::atof(d.c_str())
                       : std::atof(d.substr(0, sl).c_str()) / std::atof(d.substr(sl + 1).c_str());
        // Written as !(v > 0) so that the NaN of 0/0 fails too. Text that is no number reads as 0,
        // and a division by zero such as 1/0 gives infinity, which is over 64.
        if (!(v > 0) || v > 64) {
            if (why) *why = "bad duration in '" + e + "'";
            return false;
        }
        beats += v;
        body += " " + e;
    }
    // Pad to whole beats with a rest so the parser's length rule holds.
    double whole = std::ceil(beats - 1e-9);
    if (whole < 1) whole = 1;
    if (whole - beats > 1e-9) {
        char buf[40];
        std::snprintf(buf, sizeof buf, " r:%.6f", whole - beats);
        body += buf;
    }
    std::string src = "tempo " + std::to_string(bpm) + "\nmeter 1\nbars " +
                      std::to_string(static_cast<int>(whole)) + "\nvoice phrase " + instrument + "\n" + body +
                      "\n";
    Tune tune;
    std::string err;
    if (!ParseTune(src, &tune, &err)) {
        if (why) *why = err;
        return false;
    }
    Sound s;
    s.rate = rate;
    s.channels = 1;
    double spb = 60.0 / bpm;
    // One generator serves the whole phrase, so a change to an early note can also alter the
    // random values of later ones.
    Rng rng(seed);
    for (const auto& n : tune.voices[0].notes)
        RenderNote(s, instrument, n.startBeat * spb, n.beats * spb, n.midi, n.velocity, rng);
    *out = std::move(s);
    return true;
}

} // namespace datagen
