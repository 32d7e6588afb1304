// Module "sounds": the three sound containers of the game, every entry a sample data block
// (20-byte header + 16-bit mono PCM at 22050 Hz):
//   data\snd\fx.bcf       47 effects by sound id (data-src/sounds/registry.txt), synthesised;
//                         ids 42..46 are the figures' goal voices
//   data\snd\AVATARE.BCF  the figures' greetings, motifs and fanfares (data-src/speech/avatare.txt);
//                         47 entries so that every number the game may ask for exists
//   data\snd\tutorial.bcf the 49 narration lines of the tutorial (data-src/speech/tutorial.txt)
// Speech is rendered with espeak-ng (data-src/speech/voices.txt); without it the module fails
// and says what to install.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "FxRecipes.h"
#include "Instruments.h"
#include "Module.h"
#include "Res/BcfWriter.h"
#include "Res/Fcf.h"
#include "SoundRegistry.h"
#include "SpeechScript.h"
#include "Synth.h"
#include "Text.h"

#include "Files.h"

namespace datagen {
namespace {

constexpr int kTutorialLines = 49;
const char* kFxPath = "data\\snd\\fx.bcf";
const char* kAvatarePath = "data\\snd\\AVATARE.BCF";
const char* kTutorialPath = "data\\snd\\tutorial.bcf";

// One container entry before encoding. WriteContainer turns loop into attr2 and derives the
// duration from the sound.
struct Entry {
    std::string name;
    Sound sound;
    bool loop = false;
};

// Everything the module renders, in container order.
struct SoundSet {
    // The index in each vector is the entry number in its container, so positions must not shift.
    std::vector<Entry> fx, avatare, tutorial;
};

void Fail(const std::string& what) {
    std::fprintf(stderr, "datagen: sounds: %s\n", what.c_str());
}

// Loudness-matched, click-free speech at the effects' rate.
Sound FinishSpeech(const Sound& raw) {
    // Converted to mono first, so that one filter instance serves the whole signal, and resampled
    // before the filter, which is set up for kFxRate.
    Sound s = Resample(ToMono(raw), kFxRate);
    Biquad hp;
    hp.Set(Biquad::HighPass, 75, 0.7, kFxRate);
    // The filter carries state from one sample to the next, so the samples must pass through it in
    // order.
    for (auto& v : s.data)
        v = hp.Process(v);
    // Comes after the high-pass, so that low rumble does not hold a pause above the threshold, and
    // before the level is set, so that the silence cut off here plays no part in it.
    TrimSilence(s, -45, 0.04);
    // Aim a little above the target with a raised ceiling, then let the limiter take the peaks:
    // speech has high peaks for its loudness.
    Normalise(s, kSpeechTargetDb, kCeilingDb + 6);
    // The raised ceiling above lets peaks stand up to 6 dB over kCeilingDb; this brings them back
    // down to it.
    PeakLimit(s, kCeilingDb, 0.002, 0.06);
    // Must follow the trimming, since a cut can leave the signal starting or ending away from
    // zero, which is heard as a click.
    FadeEdges(s, 0.005, 0.02);
    return s;
}

// Builds names such as "av07_unused" or "tut00_narration", cut to 23 characters. The number stands
// near the front, so two entries of one container stay distinct even when the cut shortens the
// rest; Preview relies on that, as it uses the names as file names.
std::string EntryName(const char* prefix, int index, const std::string& what) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%02d_%s", prefix, index, what.c_str());
    std::string n = buf;
    if (n.size() > 23) n.resize(23);
    return n;
}

// Fills all three sets in memory. The scripts are read and cross-checked first, so that a mistake
// in them shows before the slow speech and effect rendering starts; then come AVATARE, fx, which
// copies from it, and the tutorial.
bool Render(const Context& ctx, SoundSet* out) {
    std::string why;
    std::vector<SoundIdEntry> registry;
    if (!LoadSoundRegistry(ctx.srcDir, &registry, &why)) return Fail(why), false;
    auto voicesText = ReadTextFile(ctx.Src("speech/voices.txt"));
    auto avatareText = ReadTextFile(ctx.Src("speech/avatare.txt"));
    auto tutorialText = ReadTextFile(ctx.Src("speech/tutorial.txt"));
    if (!voicesText || !avatareText || !tutorialText)
        return Fail("cannot read data-src/speech/voices.txt, avatare.txt or tutorial.txt"), false;
    std::vector<VoiceSpec> voices;
    if (!ParseVoices(*voicesText, &voices, &why)) return Fail("voices.txt: " + why), false;
    std::vector<VoiceEntry> avatare;
    if (!ParseVoiceEntries(*avatareText, kFxCount, &voices, &avatare, &why))
        return Fail("avatare.txt: " + why), false;
    std::vector<NumberedText> narration;
    if (!ParseNumberedTexts(*tutorialText, &narration, &why)) return Fail("tutorial.txt: " + why), false;
    if (static_cast<int>(narration.size()) != kTutorialLines)
        return Fail("tutorial.txt must have the lines 0.." + std::to_string(kTutorialLines - 1)), false;
    for (int i = 0; i < kTutorialLines; ++i)
        if (narration[static_cast<size_t>(i)].number != i)
            return Fail("tutorial.txt: line " + std::to_string(i) + " is missing"), false;
    // rfind with position 0 is a prefix test. Names beginning with voice_ need no recipe because
    // their audio comes from the AVATARE entries.
    for (const auto& r : registry)
        if (r.name.rfind("voice_", 0) != 0 && !HasFxRecipe(r.name))
            return Fail("no recipe for sound '" + r.name + "' (registry id " + std::to_string(r.id) + ")"),
                   false;

    // Returns a pointer into voices, or null for an unknown name. The jobs hold on to these
    // pointers, so voices must not grow or move from here on.
    auto voiceOf = [&](const std::string& name) -> const VoiceSpec* {
        for (const auto& v : voices)
            if (v.name == name) return &v;
        return nullptr;
    };

    // Speech first (external processes), the effects meanwhile on a second thread.
    std::vector<SpeechJob> jobs;
    std::map<int, size_t> avatareJob; // AVATARE entry -> job
    for (const auto& e : avatare)
        if (!e.say.empty()) {
            // The size before the push is the index the new job will get.
            avatareJob[e.entry] = jobs.size();
            jobs.push_back({voiceOf(e.voice), e.say, {}, {}});
        }
    size_t firstNarration = jobs.size();
    const VoiceSpec* narrator = voiceOf("narrator");
    // Has to be settled before the thread below starts: returning while a std::thread is still
    // joinable ends the program.
    if (!narrator) return Fail("voices.txt has no voice 'narrator'"), false;
    for (const auto& n : narration)
        jobs.push_back({narrator, n.text, {}, {}});

    // Filled by fxThread alone and without a lock, so nothing else may touch it before the join.
    std::map<std::string, Sound> fxSounds;
    std::thread fxThread([&]() {
        for (const auto& r : registry)
            if (r.name.rfind("voice_", 0) != 0) SynthesizeFx(r.name, &fxSounds[r.name]);
    });
    bool spoke = SpeakAll(jobs, 2);
    // Joined before the speech result is looked at, because the failure path returns.
    fxThread.join();
    if (!spoke) {
        // Only the first failed job is printed, as a missing speech program would otherwise repeat
        // the same message for each line.
        for (size_t i = 0; i < jobs.size(); ++i)
            if (!jobs[i].error.empty()) {
                Fail("speech for \"" + jobs[i].text + "\": " + jobs[i].error);
                break;
            }
        return false;
    }

    // AVATARE.BCF
    out->avatare.assign(kFxCount, Entry{});
    // Marks the entries the script fills; the others are given silence further down.
    std::vector<bool> have(kFxCount, false);
    for (const auto& e : avatare) {
        Entry& dst = out->avatare[static_cast<size_t>(e.entry)];
        have[static_cast<size_t>(e.entry)] = true;
        // An entry naming an effect takes a finished copy of it and skips the rest. Otherwise it
        // is a motif (instrument only), spoken words (text only) or a fanfare (both), which the
        // name suffix shows.
        if (!e.fx.empty()) {
            auto it = fxSounds.find(e.fx);
            if (it == fxSounds.end())
                return Fail("avatare.txt line " + std::to_string(e.line) + ": no effect '" + e.fx + "'"),
                       false;
            dst.sound = it->second;
            dst.name = EntryName("av", e.entry, e.fx);
            continue;
        }
        // Starts with no samples: a motif replaces it, while spoken words alone are mixed into it.
        Sound s = Sound::Silence(kFxRate, 1, 0);
        std::string what = e.voice;
        if (!e.instrument.empty()) {
            Sound motif;
            // The hash is taken from the voice name and entry number only, so rendering the same
            // script again passes the same value, while entries of one voice get different input.
            if (!RenderPhrase(e.instrument, e.bpm, e.events, kFxRate,
                              Hash64(e.voice + std::to_string(e.entry)), &motif, &why))
                return Fail("avatare.txt line " + std::to_string(e.line) + ": " + why), false;
            // Done before trimming, since a constant offset would count as signal: an offset of
            // 0.001 is -60 dB and would keep silence above the -70 dB threshold.
            RemoveDc(motif);
            TrimSilence(motif, -70, 0.005);
            Normalise(motif, -19, kCeilingDb);
            FadeEdges(motif, 0.002, 0.05);
            s = motif;
            what += e.say.empty() ? "_motif" : "_fanfare";
        }
        if (!e.say.empty()) {
            // The lookup finds a job because jobs were queued above under the same condition, a
            // non-empty say.
            Sound speech = FinishSpeech(jobs[avatareJob[e.entry]].result);
            // After a fanfare the words follow once its notes have ended (its tail rings on).
            double notes = 0;
            // Adds up the note lengths in beats. The length is the text after the ':', either a
            // plain number or a fraction: ":1.5" adds 1.5 and ":1/2" adds 0.5.
            for (const auto& ev : e.events) {
                std::string d = ev.substr(ev.find(':') + 1);
                size_t sl = d.find('/');
                notes += sl == std::string::npos
                             ? std::atof(d.c_str())
                             : std::atof(d.substr(0, sl).c_str()) / std::atof(d.substr(sl + 1).c_str());
            }
            // Beats become seconds through 60 / bpm, plus a gap of 0.05 s. Lengths 1, 1/2 and 1/2
            // at 120 bpm make 2 beats, so 1.0 + 0.05 = 1.05 s, which is sample 23152 at 22050 Hz.
            // Without an instrument the words start at 0.
            size_t at =
                e.instrument.empty() ? 0 : static_cast<size_t>((notes * 60.0 / e.bpm + 0.05) * kFxRate);
            MixInto(s, speech, at);
            // Motif and speech each keep to the ceiling, but their sum can exceed it where the
            // tail rings under the words.
            PeakLimit(s, kCeilingDb);
            what += e.instrument.empty() ? "_say" : "";
        }
        dst.sound = std::move(s);
        dst.name = EntryName("av", e.entry, what);
    }
    for (int i = 0; i < kFxCount; ++i)
        if (!have[static_cast<size_t>(i)]) {
            // A number the script leaves out still gets 50 ms of real samples, so that the entry
            // is not empty.
            out->avatare[static_cast<size_t>(i)].sound = Sound::Silence(kFxRate, 1, 0.05);
            out->avatare[static_cast<size_t>(i)].name = EntryName("av", i, "unused");
        }

    // fx.bcf
    out->fx.assign(kFxCount, Entry{});
    for (const auto& r : registry) {
        Entry& dst = out->fx[static_cast<size_t>(r.id)];
        dst.name = EntryName("fx", r.id, r.name);
        if (r.name.rfind("voice_", 0) == 0) {
            // Looks in the job map rather than in have, because the entry must contain spoken
            // words; a motif or a copied effect under the same number is refused. If the entry is
            // a fanfare, its motif is copied along with the words.
            auto it = avatareJob.find(r.id);
            if (it == avatareJob.end())
                return Fail("sound " + r.name + " (id " + std::to_string(r.id) +
                            ") needs a spoken AVATARE entry of the same number in avatare.txt"),
                       false;
            dst.sound = out->avatare[static_cast<size_t>(r.id)].sound;
        } else {
            dst.sound = fxSounds[r.name];
            // Only effects can loop; voices and the entries of the other two containers keep
            // false.
            dst.loop = IsLoopFx(r.name);
        }
    }

    // tutorial.bcf
    out->tutorial.clear();
    for (int i = 0; i < kTutorialLines; ++i)
        out->tutorial.push_back({EntryName("tut", i, "narration"),
                                 FinishSpeech(jobs[firstNarration + static_cast<size_t>(i)].result), false});
    return true;
}

std::string Db(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Loudness figures of a container: peak and RMS over all its audio, and the range of the
// entries' active RMS.
void ReportLoudness(const std::string& file, const std::vector<Entry>& entries) {
    // Collects the audio of all entries end to end, so that the container is measured as one
    // signal.
    Sound all;
    all.rate = kFxRate;
    double lo = 0, hi = -200;
    bool first = true;
    for (const auto& e : entries) {
        all.data.insert(all.data.end(), e.sound.data.begin(), e.sound.data.end());
        Loudness l = Measure(e.sound);
        // Silent entries, such as the unused AVATARE numbers, are left out of the range, where
        // they would drag the lower end down. They still count in the totals.
        if (l.peakDb <= -150) continue;
        // lo starts at 0, so the first audible entry replaces it and later ones can only lower it.
        // If no entry is audible, the report shows the starting values 0.0 and -200.0.
        lo = first ? l.activeRmsDb : std::min(lo, l.activeRmsDb);
        hi = std::max(hi, l.activeRmsDb);
        first = false;
    }
    Loudness l = Measure(all);
    Report(file + ": " + std::to_string(entries.size()) + " entries, " + Db(all.seconds()) + " s, peak " +
           Db(l.peakDb) + " dBFS, RMS " + Db(l.rmsDb) + " dBFS, active RMS " + Db(l.activeRmsDb) +
           " dBFS (entries " + Db(lo) + " .. " + Db(hi) + ")");
}

// Adds the entries in vector order, which fixes their numbers, and builds the whole image in
// memory before writing, so a refused entry leaves the file alone.
bool WriteContainer(const Context& ctx, const char* path, const std::vector<Entry>& entries) {
    BCF_WRITER w;
    for (const auto& e : entries) {
        BCF_WRITER_ENTRY be;
        be.name = e.name;
        // Adding 0.5 before the cast rounds to the nearest millisecond: 1.2346 s gives 1235.1,
        // stored as 1235.
        be.attr1 = static_cast<int32_t>(e.sound.seconds() * 1000.0 + 0.5); // duration in ms
        be.attr2 = e.loop ? 1 : 0;
        be.data = EncodeSampleEntry(e.sound);
        // be has been moved from by the time the message is built, so the name comes from e.
        if (!w.Add(std::move(be))) return Fail(std::string("cannot add ") + e.name + " to " + path), false;
    }
    std::vector<uint8_t> image;
    if (!w.Build(&image)) return Fail(std::string("cannot build ") + path), false;
    if (!ctx.Write(path, image)) return false;
    ReportLoudness(path, entries);
    return true;
}

bool Generate(const Context& ctx) {
    SoundSet set;
    // All three sets are rendered before the first write, so a script or speech error leaves the
    // existing containers as they were.
    if (!Render(ctx, &set)) return false;
    return WriteContainer(ctx, kFxPath, set.fx) && WriteContainer(ctx, kAvatarePath, set.avatare) &&
           WriteContainer(ctx, kTutorialPath, set.tutorial);
}

// Loads a container as the game does (whole, owning its items; and each entry alone) and checks
// that every entry is a well-formed sample.
bool CheckContainer(const Context& ctx, const char* rel, int expected) {
    std::string path = ctx.Out(rel);
    auto fail = [&](const std::string& w) {
        std::fprintf(stderr, "datagen: check %s: %s\n", path.c_str(), w.c_str());
        return false;
    };
    FCF_LIBRARY lib;
    if (lib.Load(path.c_str(), FCF_LOAD_OWNED) != 0) return fail("the container does not load");
    // The count is settled first, because the second loop runs to expected and not to
    // EntryCount().
    if (lib.EntryCount() != expected)
        return fail(std::to_string(lib.EntryCount()) + " entries, expected " + std::to_string(expected));
    int rate = -1;
    for (int i = 0; i < lib.EntryCount(); ++i) {
        int32_t size = lib.GetEntrySize(i);
        const auto* data = static_cast<const uint8_t*>(lib.GetItem(i));
        if (size <= 0 || !data) return fail("entry " + std::to_string(i) + " is empty");
        std::string why;
        auto info = ParseSampleEntry(data, static_cast<size_t>(size), &why);
        if (!info) return fail("entry " + std::to_string(i) + " is not a valid sample: " + why);
        // The first entry sets the rate the others must share, while one channel and 16 bits are
        // required outright.
        if (rate < 0) rate = info->rate;
        if (info->rate != rate || info->channels != 1 || info->bits != 16)
            return fail("entry " + std::to_string(i) + " differs from the container's sample format");
    }
    // A fresh library for each entry shows that it loads without its neighbours. The item is asked
    // for by its number in the container, not by 0.
    for (int i = 0; i < expected; ++i) {
        FCF_LIBRARY part;
        if (part.LoadPart(path.c_str(), i, 1, FCF_LOAD_OWNED) != 0 || !part.GetItem(i))
            return fail("entry " + std::to_string(i) + " does not load on its own");
    }
    return true;
}

bool Check(const Context& ctx) {
    bool ok = CheckContainer(ctx, kFxPath, kFxCount);
    // The &= operator does not short-circuit, so all three containers are examined; within one
    // container the first fault ends the check.
    ok &= CheckContainer(ctx, kAvatarePath, kFxCount);
    ok &= CheckContainer(ctx, kTutorialPath, kTutorialLines);
    return ok;
}

// WAV copies of every entry, for listening.
bool Preview(const Context& ctx) {
    // Pairs each container with its folder below the preview directory. The audio is read back
    // from the written containers, so they must have been generated before.
    struct C {
        const char* path;
        const char* dir;
    } cs[] = {{kFxPath, "sounds/fx"}, {kAvatarePath, "sounds/avatare"}, {kTutorialPath, "sounds/tutorial"}};
    for (const auto& c : cs) {
        FCF_LIBRARY lib;
        if (lib.Load(ctx.Out(c.path).c_str(), FCF_LOAD_OWNED) != 0) {
            std::fprintf(stderr, "datagen: preview: cannot load %s\n", ctx.Out(c.path).c_str());
            return false;
        }
        for (int i = 0; i < lib.EntryCount(); ++i) {
            auto s = DecodeSampleEntry(static_cast<const uint8_t*>(lib.GetItem(i)),
                                       static_cast<size_t>(lib.GetEntrySize(i)));
            const BCF_ENTRY* info = lib.GetEntryInfo(i);
            // An entry that cannot be decoded is passed over here; reporting it is left to Check.
            if (!s || !info) continue;
            // The name sits in a fixed-size array, and strnlen keeps the read inside it even if no
            // terminator is present.
            std::string name(info->name, strnlen(info->name, sizeof info->name));
            if (!WriteWholeFile(ctx.Preview(std::string(c.dir) + "/" + name + ".wav"), EncodeWav(*s)))
                return false;
        }
    }
    return true;
}

// Lists both sounds and speech as inputs, since the effects registry and the voice scripts feed
// the same render: a change in either one renders all three containers again.
DatagenRegistrar reg({"sounds", 40, Generate, Check, Preview, {"sounds", "speech"}});

} // namespace
} // namespace datagen
