// Audio building blocks of the generator: float buffers, a seeded noise source, filters,
// envelopes, loudness measurement and normalisation, and the encoders for the game's sample
// entries (20-byte header + PCM) and for WAV files.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Bytes.h"

namespace datagen {

constexpr double kPi = 3.14159265358979323846;

// Interleaved float samples, nominal range -1 .. 1.
struct Sound {
    int rate = 22050;
    int channels = 1;
    std::vector<float> data;

    size_t frames() const { return channels > 0 ? data.size() / static_cast<size_t>(channels) : 0; }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
    static Sound Silence(int rate, int channels, double seconds);
};

// Deterministic noise (xorshift64*), seeded from a number or a name.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ULL) {}
    explicit Rng(const std::string& name) : Rng(Hash64(name)) {}
    uint64_t Next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 2685821657736338717ULL;
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    double Bipolar() { return Uniform() * 2.0 - 1.0; }                                          // [-1, 1)
    double Range(double a, double b) { return a + (b - a) * Uniform(); }

private:
    uint64_t s_;
};

// One-pole low-pass / high-pass (cut-off in Hz).
class OnePole {
public:
    void SetLowpass(double cutoff, int rate);
    float Lowpass(float x) {
        z_ += a_ * (x - z_);
        return static_cast<float>(z_);
    }
    float Highpass(float x) { return x - Lowpass(x); }

private:
    double a_ = 1.0;
    double z_ = 0.0;
};

// RBJ biquad (transposed direct form II).
class Biquad {
public:
    enum Kind { LowPass, HighPass, BandPass, Peak, LowShelf, HighShelf };
    void Set(Kind kind, double freq, double q, int rate, double gainDb = 0.0);
    float Process(float x) {
        double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return static_cast<float>(y);
    }
    void Reset() { z1_ = z2_ = 0.0; }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// Envelopes in seconds; both return 0 outside their span.
double EnvAD(double t, double attack, double decay); // linear attack, exponential-ish decay to 0
double EnvASR(double t, double attack, double sustain, double release); // raised-cosine edges

double DbToGain(double db);
double GainToDb(double g);
double MidiToHz(double midi);

// ---- processing on whole buffers ---------------------------------------------------------
void ApplyGain(Sound& s, double gain);
void RemoveDc(Sound& s);                                       // gentle 20 Hz high-pass
void FadeEdges(Sound& s, double inSeconds, double outSeconds); // raised-cosine fades
// Cuts leading/trailing parts quieter than thresholdDb (relative to full scale), keeping pad
// seconds of margin on each side.
void TrimSilence(Sound& s, double thresholdDb, double pad);
void AppendSilence(Sound& s, double seconds);
// Mixes src into dst at frame offset (dst grows as needed); same rate and channels.
void MixInto(Sound& dst, const Sound& src, size_t offset, double gain = 1.0);
// Mixes src into dst at offset, wrapping whatever runs past dst's end to its start (seamless
// loops); dst keeps its length.
void MixWrapped(Sound& dst, const Sound& src, size_t offset, double gain = 1.0);
// Mono to stereo with constant-power pan (-1 left .. 1 right).
Sound Pan(const Sound& mono, double pan);
Sound ToMono(const Sound& s);
// Linear-interpolating resampler (for speech rates differing from the target).
Sound Resample(const Sound& s, int rate);

// ---- loudness ----------------------------------------------------------------------------
struct Loudness {
    double peakDb = -200;      // highest absolute sample, dBFS
    double rmsDb = -200;       // RMS over the whole buffer, dBFS
    double activeRmsDb = -200; // RMS over the 20 ms windows within 40 dB of the loudest window
};
Loudness Measure(const Sound& s);
// Scales so that the active RMS reaches targetDb, then lowers the gain if the peak would pass
// ceilingDb. Silent buffers stay silent.
void Normalise(Sound& s, double targetActiveRmsDb, double ceilingDb);

// ---- encoders ----------------------------------------------------------------------------
std::vector<int16_t> ToPcm16(const Sound& s); // rounded, clipped
Sound FromPcm16(const int16_t* pcm, size_t count, int rate, int channels);

// The game's sample data block: 12 unused bytes (zero), channels, bits (16), rate (u16), PCM byte
// length n, then n bytes of little-endian signed 16-bit PCM. The rate must fit 16 bits.
Bytes EncodeSampleEntry(const Sound& s);

// Reads a sample data block back; nullopt (with the reason in *why) unless it is well formed:
// at least 20 bytes, channels 1 or 2, bits 8 or 16, rate > 0, n > 0, n a multiple of the block
// alignment and exactly the bytes that follow the header.
struct SampleInfo {
    int channels = 0;
    int bits = 0;
    int rate = 0;
    uint32_t pcmBytes = 0;
};
std::optional<SampleInfo> ParseSampleEntry(const uint8_t* data, size_t size, std::string* why = nullptr);
// The PCM of a well-formed 16-bit entry as a float buffer (8-bit entries are unsigned).
std::optional<Sound> DecodeSampleEntry(const uint8_t* data, size_t size, std::string* why = nullptr);

Bytes EncodeWav(const Sound& s); // RIFF/WAVE, PCM 16-bit
// Reads RIFF/WAVE PCM (8/16/24/32-bit integer or 32-bit float, any channel count up to 8);
// nullopt with the reason for anything else or for a truncated file.
std::optional<Sound> DecodeWav(const uint8_t* data, size_t size, std::string* why = nullptr);

} // namespace datagen
