/*
 * Builds each sound effect from code: a name picks a recipe from a table, the recipe mixes noise
 * bursts, tones, partials and instrument notes into a silent mono buffer, and SynthesizeFx then
 * treats the edges and sets the level. The random generator is seeded from the effect's name, so
 * an effect does not depend on which others were rendered before it. Since levelling comes last,
 * amplitudes in a recipe chiefly balance its layers, while FxTargetDb decides the loudness. The
 * walk_ prefix in a name marks a loop, which skips trimming and fading so that its length stays
 * exact.
 */
#include "FxRecipes.h"

#include <functional>
#include <map>

#include "Instruments.h"
#include "Notes.h"
#include "Synth.h"

namespace datagen {

namespace {

// For a one-shot the length only has to cover the last layer and its tail, as spare silence is
// trimmed later. For a loop the length is the period itself.
Sound M(double seconds) {
    return Sound::Silence(kFxRate, 1, seconds);
}

// Attack, grainHz, brown and sustain keep the defaults of NoiseParams; a recipe that wants other
// values sets them on the returned struct before it calls AddNoise.
NoiseParams Noise(Biquad::Kind kind, double f0, double f1, double q, double dur, double amp) {
    NoiseParams p;
    p.kind = kind, p.f0 = f0, p.f1 = f1, p.q = q, p.dur = dur, p.amp = amp;
    return p;
}

ToneParams Tone(double f0, double f1, double dur, double amp, Wave w = Wave::Sine) {
    ToneParams p;
    p.f0 = f0, p.f1 = f1, p.dur = dur, p.amp = amp, p.wave = w;
    return p;
}

// The result of RenderNote is dropped, so inst has to be one of the names it handles; any other
// leaves the buffer unchanged. For bell, celesta and marimba RenderNote does not use dur, so
// changing that number in a recipe does not alter those notes.
void Note(Sound& s, const char* inst, double t, double dur, const char* note, double vel, Rng& rng) {
    RenderNote(s, inst, t, dur, ParseNoteName(note), vel, rng);
}

// One footstep of a walking figure; `weight` 0 (light) .. 1 (heavy).
void Step(Sound& s, double t, double centre, double weight, double amp, Rng& rng) {
    // The noise falls to 0.7 of its centre and lasts longer for heavy steps: 34 ms at weight 0.1,
    // 66 ms at 0.9.
    NoiseParams n = Noise(Biquad::BandPass, centre, centre * 0.7, 1.2, 0.03 + 0.04 * weight, amp);
    n.attack = 0.002;
    AddNoise(s, t, n, rng);
    // Light steps are noise alone; above 0.2 a low thump joins in. At weight 0.9 it glides from 68
    // to 49 Hz over 0.132 s at 1.26 times amp, at 0.25 from 120 to 75 Hz over 0.08 s at 0.35 times
    // amp.
    if (weight > 0.2)
        AddTone(
            s, t,
            Tone(60 + 80 * (1 - weight), 45 + 40 * (1 - weight), 0.06 + 0.08 * weight, amp * weight * 1.4));
}

// A seamless loop of steps: the buffer is the loop; steps that run past its end wrap round.
Sound Walk(double loop, const std::vector<double>& at, double centre, double weight, double amp, Rng& rng) {
    Sound s = M(loop);
    for (size_t k = 0; k < at.size(); ++k) {
        // Each step is rendered in a buffer of its own so that its tail can wrap. In a 0.60 s loop
        // with a step at 0.32 the buffer reaches 0.62, and its last 0.02 s land at the start of
        // the loop.
        Sound one = M(0.3);
        // Every second step is duller and softer, which tells the two feet apart. The list should
        // hold an even number of steps: an odd count would put two full-strength steps next to
        // each other across the seam.
        double vary = (k % 2 == 0) ? 1.0 : 0.88;
        Step(one, 0, centre * vary, weight, amp * (k % 2 == 0 ? 1.0 : 0.85), rng);
        MixWrapped(s, one, static_cast<size_t>(at[k] * kFxRate));
    }
    return s;
}

using Recipe = std::function<Sound(Rng&)>;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// A std::map iterates in name order, which is why FxRecipeNames returns sorted names and not the
// order written here. A recipe should take its randomness only from the generator passed in, or
// the effect would no longer be repeatable.
const std::map<std::string, Recipe>& Recipes() {
    static const std::map<std::string, Recipe> r = {
        {"click",
         [](Rng& g) {
             Sound s = M(0.06);
             AddNoise(s, 0, Noise(Biquad::BandPass, 3200, 2800, 2.0, 0.012, 0.5), g);
             AddTone(s, 0, Tone(1800, 1700, 0.035, 0.3));
             return s;
         }},
        {"stack_move",
         [](Rng& g) {
             Sound s = M(0.4);
             NoiseParams n = Noise(Biquad::BandPass, 900, 600, 1.5, 0.14, 0.35);
             n.grainHz = 60, n.attack = 0.02;
             AddNoise(s, 0, n, g);
             // The knock starts at 0.11 s, while the 0.14 s slide is still sounding, so there is
             // no gap between them.
             AddPartials(s, 0.11, 310, 0.45, {{1, 1, 0.12}, {2.9, 0.3, 0.05}, {5.1, 0.1, 0.03}});
             return s;
         }},
        {"stack_rotate",
         [](Rng& g) {
             Sound s = M(0.3);
             // The ticks are 40 ms apart and start at 2600, 2400 and 2200 Hz but share the end
             // point 2400, so the first falls, the second holds and the third rises.
             for (int k = 0; k < 3; ++k)
                 AddNoise(s, 0.04 * k, Noise(Biquad::BandPass, 2600 - 200 * k, 2400, 3.0, 0.008, 0.55), g);
             AddTone(s, 0.02, Tone(380, 540, 0.16, 0.2, Wave::Triangle));
             return s;
         }},
        {"shift",
         [](Rng& g) {
             Sound s = M(0.7);
             NoiseParams rumble = Noise(Biquad::LowPass, 420, 260, 0.7, 0.5, 0.9);
             rumble.brown = true, rumble.grainHz = 35, rumble.sustain = true, rumble.attack = 0.04;
             AddNoise(s, 0, rumble, g);
             NoiseParams grit = Noise(Biquad::BandPass, 1400, 1100, 1.2, 0.48, 0.12);
             grit.grainHz = 90, grit.sustain = true, grit.attack = 0.03;
             AddNoise(s, 0, grit, g);
             // The thud and its dust enter at 0.46 s, under the last 40 ms of the rumble, so the
             // movement ends in an impact instead of dying away.
             AddTone(s, 0.46, Tone(95, 55, 0.2, 0.55));
             AddNoise(s, 0.46, Noise(Biquad::LowPass, 500, 300, 0.7, 0.08, 0.4), g);
             return s;
         }},
        {"ui_click",
         [](Rng& g) {
             Sound s = M(0.07);
             AddPartials(s, 0, 2100, 0.35, {{1, 1, 0.03}, {2.3, 0.3, 0.015}});
             AddNoise(s, 0, Noise(Biquad::HighPass, 4000, 4000, 0.7, 0.006, 0.3), g);
             return s;
         }},
        {"ui_hover",
         [](Rng&) {
             Sound s = M(0.06);
             ToneParams t = Tone(1200, 1500, 0.045, 0.3);
             t.attack = 0.008;
             AddTone(s, 0, t);
             return s;
         }},
        {"refused",
         [](Rng&) {
             Sound s = M(0.3);
             AddTone(s, 0, Tone(190, 185, 0.09, 0.35, Wave::SoftSquare));
             AddTone(s, 0.11, Tone(150, 140, 0.16, 0.35, Wave::SoftSquare));
             // One filter runs over the finished mix, so it softens both tones alike and carries
             // its state through the pause between them.
             Biquad lp;
             lp.Set(Biquad::LowPass, 1400, 0.7, kFxRate);
             for (auto& v : s.data)
                 v = lp.Process(v);
             return s;
         }},
        {"panel_open",
         [](Rng& g) {
             Sound s = M(0.6);
             // The sweep rises from 400 to 2600 Hz, and panel_close runs the same band downwards;
             // change the two together to keep them a pair.
             NoiseParams n = Noise(Biquad::BandPass, 400, 2600, 1.6, 0.35, 0.5);
             n.sustain = true, n.attack = 0.08;
             AddNoise(s, 0, n, g);
             Note(s, "celesta", 0.28, 0.2, "E6", 0.5, g);
             return s;
         }},
        {"panel_close",
         [](Rng& g) {
             Sound s = M(0.5);
             NoiseParams n = Noise(Biquad::BandPass, 2600, 400, 1.6, 0.3, 0.5);
             n.sustain = true, n.attack = 0.04;
             AddNoise(s, 0, n, g);
             AddPartials(s, 0.26, 260, 0.3, {{1, 1, 0.1}, {2.8, 0.2, 0.04}});
             return s;
         }},
        {"walk_ilsene",
         [](Rng& g) {
             // The steps sit half a period apart, 0.35 s in a 0.70 s loop, so the gait stays even
             // over the seam: the first step of the next pass falls at 0.72. The three other
             // two-step walks keep the same rule with their own periods.
             return Walk(0.70, {0.02, 0.37}, 2300, 0.1, 0.5, g);
         }},
        {"walk_brenk",
         [](Rng& g) {
             return Walk(0.90, {0.02, 0.47}, 900, 0.9, 0.5, g);
         }},
        {"walk_sulva",
         [](Rng& g) {
             return Walk(0.60, {0.02, 0.32}, 1100, 0.25, 0.45, g);
         }},
        {"walk_tavrel",
         [](Rng& g) {
             return Walk(0.80, {0.02, 0.42}, 1600, 0.5, 0.5, g);
         }},
        {"walk_object",
         [](Rng& g) {
             Sound s = M(0.48);
             // The gaps vary between 0.07 and 0.09 s, and the one over the seam, from 0.40 to
             // 0.48, is 0.08, so the repeat does not stand out. The last tick's 0.05 s buffer ends
             // at 0.45, inside the loop.
             const double at[] = {0.0, 0.07, 0.15, 0.24, 0.31, 0.40};
             for (double t : at) {
                 Sound one = M(0.05);
                 AddNoise(one, 0, Noise(Biquad::BandPass, g.Range(2800, 3600), 2600, 2.0, 0.014, 0.5), g);
                 MixWrapped(s, one, static_cast<size_t>(t * kFxRate));
             }
             return s;
         }},
        {"arrive_ilsene",
         [](Rng& g) {
             Sound s = M(0.9);
             Note(s, "celesta", 0, 0.15, "B5", 0.6, g);
             Note(s, "celesta", 0.12, 0.3, "E6", 0.7, g);
             // Centre and weight repeat those of walk_ilsene, so the arrival has the same
             // footfall. The other arrive_ recipes match their walk_ recipe in the same way; a
             // change to one belongs in both.
             Step(s, 0, 2300, 0.1, 0.3, g);
             return s;
         }},
        {"arrive_brenk",
         [](Rng& g) {
             Sound s = M(1.0);
             Step(s, 0, 900, 0.9, 0.5, g);
             Note(s, "marimba", 0.05, 0.2, "D3", 0.8, g);
             Note(s, "marimba", 0.2, 0.3, "A3", 0.8, g);
             return s;
         }},
        {"arrive_sulva",
         [](Rng& g) {
             Sound s = M(0.8);
             Step(s, 0, 1100, 0.25, 0.3, g);
             Note(s, "flute", 0.02, 0.12, "A5", 0.6, g);
             Note(s, "flute", 0.15, 0.25, "E6", 0.6, g);
             return s;
         }},
        {"arrive_tavrel",
         [](Rng& g) {
             Sound s = M(0.9);
             Step(s, 0, 1600, 0.5, 0.4, g);
             Note(s, "marimba", 0.03, 0.2, "G4", 0.7, g);
             Note(s, "marimba", 0.17, 0.3, "D5", 0.7, g);
             return s;
         }},
        {"step_grass",
         [](Rng& g) {
             Sound s = M(0.16);
             NoiseParams n = Noise(Biquad::BandPass, 3500, 2500, 0.9, 0.1, 0.5);
             n.grainHz = 160, n.attack = 0.01;
             AddNoise(s, 0, n, g);
             AddTone(s, 0, Tone(110, 80, 0.06, 0.2));
             return s;
         }},
        {"step_stone",
         [](Rng& g) {
             Sound s = M(0.1);
             AddNoise(s, 0, Noise(Biquad::BandPass, 2500, 2200, 1.5, 0.02, 0.6), g);
             AddPartials(s, 0, 620, 0.25, {{1, 1, 0.04}, {2.6, 0.4, 0.02}});
             return s;
         }},
        {"step_wood",
         [](Rng& g) {
             Sound s = M(0.2);
             AddPartials(s, 0, 220, 0.5, {{1, 1, 0.12}, {2.7, 0.35, 0.05}, {5.2, 0.1, 0.02}});
             AddNoise(s, 0, Noise(Biquad::BandPass, 1800, 1500, 1.2, 0.012, 0.3), g);
             return s;
         }},
        {"step_water",
         [](Rng& g) {
             Sound s = M(0.4);
             NoiseParams n = Noise(Biquad::BandPass, 1600, 600, 1.0, 0.26, 0.5);
             n.grainHz = 200, n.attack = 0.005;
             AddNoise(s, 0, n, g);
             for (int k = 0; k < 3; ++k) {
                 // Each bubble is a short tone rising to 1.9 times its random start, for example
                 // from 600 to 1140 Hz.
                 double f = g.Range(500, 800);
                 ToneParams b = Tone(f, f * 1.9, 0.035, 0.15);
                 b.attack = 0.004;
                 // The jitter is small enough to keep the bubbles in order and apart: the first
                 // starts by 0.11 s and, at 0.035 s long, ends by 0.145, while the second starts
                 // at 0.15 at the earliest.
                 AddTone(s, 0.08 + 0.07 * k + g.Range(0, 0.03), b);
             }
             return s;
         }},
        {"step_sand",
         [](Rng& g) {
             Sound s = M(0.16);
             NoiseParams n = Noise(Biquad::BandPass, 4200, 3500, 1.2, 0.12, 0.6);
             n.grainHz = 120, n.attack = 0.008;
             AddNoise(s, 0, n, g);
             return s;
         }},
        {"object_sparkle",
         [](Rng& g) {
             Sound s = M(0.9);
             const char* notes[] = {"C7", "E7", "G6", "D7", "A6"};
             // Each note is late by up to 0.02 s, well under the 0.09 s spacing, so the rhythm
             // loosens but the order of the notes holds.
             for (int k = 0; k < 5; ++k)
                 Note(s, "celesta", 0.09 * k + g.Range(0, 0.02), 0.1, notes[k], 0.4, g);
             return s;
         }},
        {"object_squeak",
         [](Rng&) {
             Sound s = M(0.5);
             for (int k = 0; k < 2; ++k) {
                 // The second chirp spans less, 1550 to 2000 Hz after 1400 to 2100, and starts
                 // 0.04 s after the first has ended.
                 ToneParams t = Tone(1400 + 150 * k, 2100 - 100 * k, 0.16, 0.35);
                 t.vibratoHz = 28, t.vibratoDepth = 0.8, t.attack = 0.015, t.sustain = true;
                 AddTone(s, 0.2 * k, t);
             }
             return s;
         }},
        {"object_clink",
         [](Rng&) {
             Sound s = M(0.6);
             AddPartials(s, 0, 1800, 0.3,
                         {{1, 1, 0.45}, {2.41, 0.6, 0.3}, {4.13, 0.35, 0.2}, {6.62, 0.2, 0.12}});
             return s;
         }},
        {"menu_open",
         [](Rng& g) {
             Sound s = M(0.8);
             // menu_close plays the same two notes in reverse. Both durations lie under the 0.5 s
             // minimum that RenderNote applies to the harp, so 0.1 and 0.2 give strings of equal
             // length.
             Note(s, "harp", 0, 0.1, "G4", 0.6, g);
             Note(s, "harp", 0.08, 0.2, "D5", 0.7, g);
             return s;
         }},
        {"menu_close",
         [](Rng& g) {
             Sound s = M(0.8);
             Note(s, "harp", 0, 0.1, "D5", 0.6, g);
             Note(s, "harp", 0.08, 0.2, "G4", 0.6, g);
             return s;
         }},
        {"turn_chime",
         [](Rng& g) {
             Sound s = M(1.2);
             Note(s, "bell", 0, 0.5, "C5", 0.5, g);
             Note(s, "bell", 0, 0.5, "G5", 0.4, g);
             return s;
         }},
        {"time_warning",
         [](Rng&) {
             Sound s = M(1.1);
             // Even beeps are at 1200 Hz and odd ones at 900, so the warning goes high, low, high,
             // low at 0, 0.25, 0.5 and 0.75 s.
             for (int k = 0; k < 4; ++k)
                 AddPartials(s, 0.25 * k, k % 2 ? 900 : 1200, 0.4, {{1, 1, 0.05}, {2.7, 0.3, 0.02}});
             return s;
         }},
        {"goal_collected",
         [](Rng& g) {
             Sound s = M(1.4);
             const char* notes[] = {"C5", "E5", "G5", "C6"};
             for (int k = 0; k < 4; ++k)
                 Note(s, "celesta", 0.07 * k, 0.2, notes[k], 0.7, g);
             // 0.28 s is the slot after the four run notes (4 x 0.07), so the bell carries on
             // their rhythm; a new spacing needs a new start here. riddle_solved places its bell
             // by the same rule, at 4 x 0.1 s.
             Note(s, "bell", 0.28, 0.6, "C6", 0.4, g);
             Note(s, "celesta", 0.36, 0.1, "G6", 0.3, g);
             Note(s, "celesta", 0.42, 0.1, "E7", 0.25, g);
             return s;
         }},
        {"goal_marker",
         [](Rng& g) {
             Sound s = M(0.9);
             Note(s, "celesta", 0, 0.3, "A5", 0.5, g);
             return s;
         }},
        {"wand_sparkle",
         [](Rng& g) {
             Sound s = M(1.0);
             const char* notes[] = {"C6", "D6", "E6", "G6", "A6", "C7", "D7", "E7", "G7", "A7"};
             for (int k = 0; k < 10; ++k)
                 Note(s, "celesta", 0.05 * k, 0.08, notes[k], 0.45, g);
             // The hiss lasts 0.6 s and so lies under the whole run, whose last note starts at
             // 0.45.
             NoiseParams n = Noise(Biquad::HighPass, 6000, 7000, 0.7, 0.6, 0.12);
             n.grainHz = 40, n.sustain = true;
             AddNoise(s, 0, n, g);
             return s;
         }},
        {"goal_card",
         [](Rng& g) {
             Sound s = M(0.06);
             AddNoise(s, 0, Noise(Biquad::BandPass, 3600, 3000, 1.5, 0.025, 0.5), g);
             AddTone(s, 0, Tone(2400, 2200, 0.02, 0.15));
             return s;
         }},
        {"ceremony_fanfare",
         [](Rng& g) {
             Sound s = M(3.2);
             // Entries with the same start sound as a chord: the three at 1.22 s, joined by the
             // bell below. The opening notes are 0.17 s apart and 0.16 s long, and the horn's 0.18
             // s release bridges the gaps.
             struct N {
                 double t, d;
                 const char* n;
             } ns[] = {{0, 0.16, "C4"},    {0.17, 0.16, "E4"}, {0.34, 0.16, "G4"}, {0.51, 0.5, "C5"},
                       {1.05, 0.16, "G4"}, {1.22, 1.2, "C5"},  {1.22, 1.2, "E4"},  {1.22, 1.2, "G4"}};
             for (const auto& n : ns)
                 Note(s, "horn", n.t, n.d, n.n, 0.8, g);
             Note(s, "bell", 1.22, 1.0, "C6", 0.4, g);
             return s;
         }},
        {"highscore",
         [](Rng& g) {
             Sound s = M(2.2);
             const char* notes[] = {"G5", "B5", "D6", "G6", "B6", "D7"};
             for (int k = 0; k < 6; ++k)
                 Note(s, "celesta", 0.08 * k, 0.2, notes[k], 0.6, g);
             // The chord waits until 0.5 s, after the last run note has started at 0.40, and
             // repeats the first three notes of the run.
             for (const char* n : {"G5", "B5", "D6"})
                 Note(s, "bell", 0.5, 1.0, n, 0.4, g);
             return s;
         }},
        {"riddle_solved",
         [](Rng& g) {
             Sound s = M(2.2);
             const char* notes[] = {"C5", "E5", "G5", "C6"};
             for (int k = 0; k < 4; ++k)
                 Note(s, "harp", 0.1 * k, 0.4, notes[k], 0.7, g);
             Note(s, "bell", 0.4, 0.8, "E6", 0.35, g);
             return s;
         }},
        {"riddle_failed",
         [](Rng& g) {
             Sound s = M(1.8);
             // Velocity falls along with the pitch. For the horn that darkens the tone as well as
             // lowering the volume: its settled cutoff is 700 + 900 x velocity, 1150 Hz for the
             // first note and 1060 for the last.
             Note(s, "horn", 0, 0.3, "G4", 0.5, g);
             Note(s, "horn", 0.32, 0.3, "F4", 0.45, g);
             Note(s, "horn", 0.64, 0.7, "Eb4", 0.4, g);
             return s;
         }},
        {"time_stop",
         [](Rng&) {
             Sound s = M(0.12);
             AddPartials(s, 0, 720, 0.4, {{1, 1, 0.07}, {3.9, 0.2, 0.02}});
             return s;
         }},
        {"reenter",
         [](Rng& g) {
             Sound s = M(0.9);
             ToneParams w = Tone(180, 620, 0.3, 0.4);
             w.attack = 0.08, w.sustain = true;
             AddTone(s, 0, w);
             NoiseParams n = Noise(Biquad::BandPass, 600, 3000, 1.0, 0.3, 0.25);
             n.sustain = true, n.attack = 0.1;
             AddNoise(s, 0, n, g);
             // The first note enters at 0.26 s, before the 0.3 s sweeps of tone and noise end, so
             // the rise leads straight into it.
             Note(s, "celesta", 0.26, 0.1, "E6", 0.5, g);
             Note(s, "celesta", 0.32, 0.1, "B6", 0.4, g);
             return s;
         }},
        {"wand",
         [](Rng& g) {
             Sound s = M(1.7);
             const char* notes[] = {"E6", "G6", "B6", "D7", "E7", "G7"};
             for (int k = 0; k < 6; ++k)
                 Note(s, "celesta", 0.06 * k, 0.08, notes[k], 0.5, g);
             // The effect has three stages: the run starts its last note at 0.30 s, the FM tone
             // follows at 0.35, and rocks and thump fall together at 0.65.
             AddFm(s, 0.35, 440, 1.41, 6, 0.35, 0.25);
             NoiseParams rocks = Noise(Biquad::LowPass, 900, 400, 0.7, 0.6, 0.7);
             rocks.brown = true, rocks.grainHz = 25, rocks.attack = 0.01;
             AddNoise(s, 0.65, rocks, g);
             AddTone(s, 0.65, Tone(85, 50, 0.25, 0.4));
             return s;
         }},
        {"wall_crumble",
         [](Rng& g) {
             Sound s = M(1.1);
             for (int k = 0; k < 5; ++k) {
                 // Cutoff and length are drawn afresh for each piece, so no two need sound alike.
                 // The latest possible end is 0.48 + 0.05 + 0.3 = 0.83 s, inside the 1.1 s buffer.
                 NoiseParams r =
                     Noise(Biquad::LowPass, g.Range(600, 1100), 350, 0.7, g.Range(0.15, 0.3), 0.6);
                 r.brown = true, r.grainHz = 30, r.attack = 0.004;
                 AddNoise(s, 0.12 * k + g.Range(0, 0.05), r, g);
             }
             AddTone(s, 0, Tone(80, 50, 0.3, 0.45));
             return s;
         }},
    };
    return r;
}

} // namespace

bool HasFxRecipe(const std::string& name) {
    return Recipes().count(name) > 0;
}

bool IsLoopFx(const std::string& name) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It goes by the name alone: it is true for a walk_ name without a recipe, and giving a new
    // effect that prefix is what makes it a loop.
    return name.rfind("walk_", 0) == 0;
}

double FxTargetDb(const std::string& name) {
    // The first match wins, and a name that fits no rule, even an unknown one, gets the -19 at the
    // end.
    if (name == "time_stop" || name == "ui_hover") return -27;
    if (name == "goal_card" || name == "ui_click" || name == "click") return -24;
    if (IsLoopFx(name)) return -24;
    if (name.rfind("step_", 0) == 0) return -23;
    return -19;
}

// A name without a recipe returns false before *out is touched.
bool SynthesizeFx(const std::string& name, Sound* out) {
    auto it = Recipes().find(name);
    if (it == Recipes().end()) return false;
    // Renaming an effect changes its noise and jitter, even when its recipe stays the same.
    Rng rng(name);
    Sound s = it->second(rng);
    // The offset goes first, since it could keep a silent tail above the trim threshold, and the
    // fade comes after the trim so that it shapes the edges that remain. A loop skips all three: a
    // new length would upset its rhythm and a faded edge would be heard at the seam.
    if (!IsLoopFx(name)) {
        RemoveDc(s);
        TrimSilence(s, -70, 0.005);
        FadeEdges(s, 0.001, 0.01);
    }
    // The peak limit has to stay last, because a gain applied after it could lift peaks above
    // kCeilingDb again.
    Normalise(s, FxTargetDb(name), kCeilingDb);
    PeakLimit(s, kCeilingDb);
    *out = std::move(s);
    return true;
}

std::vector<std::string> FxRecipeNames() {
    std::vector<std::string> names;
    for (const auto& [k, v] : Recipes())
        names.push_back(k);
    return names;
}

} // namespace datagen
