// Sound synthesis primitives: each adds one voice (tone, partials, filtered noise, plucked
// string, FM) into a mono buffer at a start time, with envelopes that end at exactly zero, so
// nothing clicks.
#pragma once

#include "Audio.h"

namespace datagen {

enum class Wave { Sine, Triangle, SoftSquare, SoftSaw };

// A tone gliding exponentially from f0 to f1 over its duration; linear attack, exponential
// decay reaching -60 dB at the end of dur.
struct ToneParams {
    double f0 = 440, f1 = 440;
    double dur = 0.2;
    double amp = 0.5;
    double attack = 0.005;
    Wave wave = Wave::Sine;
    double vibratoHz = 0, vibratoDepth = 0; // depth in semitones
    bool sustain = false;                   // true: raised-cosine release over the last 30 % instead
};
void AddTone(Sound& s, double t0, const ToneParams& p);

// Inharmonic or harmonic partials (bells, marimba, glass): ratio, relative amplitude and decay
// time per partial.
struct Partial {
    double ratio, amp, decay;
};
void AddPartials(Sound& s, double t0, double freq, double amp, const std::vector<Partial>& parts,
                 double attack = 0.002);

// Noise through a resonant band-pass (or low-/high-pass) whose centre glides f0 -> f1.
struct NoiseParams {
    Biquad::Kind kind = Biquad::BandPass;
    double f0 = 1000, f1 = 1000;
    double q = 1.0;
    double dur = 0.1;
    double amp = 0.5;
    double attack = 0.002;
    bool brown = false;   // integrate the noise (deep rumble)
    double grainHz = 0;   // >0: rough amplitude modulation at about this rate
    bool sustain = false; // raised-cosine release over the last 30 % instead of a decay
};
void AddNoise(Sound& s, double t0, const NoiseParams& p, Rng& rng);

// Karplus-Strong plucked string.
void AddPluck(Sound& s, double t0, double freq, double dur, double amp, double brightness, Rng& rng);

// Two-operator FM (carrier freq, modulator at ratio x freq, index decaying with the envelope).
void AddFm(Sound& s, double t0, double freq, double ratio, double index, double dur, double amp,
           double attack = 0.003);

// A lookahead peak limiter: gain reduction with instant attack (over the lookahead) and
// exponential release, so peaks stay below ceilingDb without clipping.
void PeakLimit(Sound& s, double ceilingDb, double lookahead = 0.002, double release = 0.08);

// Simple stereo reverb (parallel combs and all-passes per channel, Schroeder style); returns the
// wet signal only, with `extra` seconds added for the tail.
Sound Reverb(const Sound& stereo, double size, double damping, double extra);

} // namespace datagen
