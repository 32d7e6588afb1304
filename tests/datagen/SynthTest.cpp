// The synthesised effects, the music renderer, the font rasteriser and the process runner.
#include <gtest/gtest.h>

#include <algorithm>

#include "Files.h"
#include "FontRaster.h"
#include "FxRecipes.h"
#include "Music.h"
#include "Process.h"
#include "SoundRegistry.h"
#include "Text.h"

using namespace datagen;

namespace {

// The 99.9th percentile of sample-to-sample steps: what a jump has to exceed to be a click.
float TypicalStep(const Sound& s, int channel) {
    std::vector<float> steps;
    for (size_t f = 1; f < s.frames(); ++f)
        steps.push_back(std::fabs(s.data[f * s.channels + channel] - s.data[(f - 1) * s.channels + channel]));
    std::sort(steps.begin(), steps.end());
    return steps.empty() ? 0.0f : steps[steps.size() * 999 / 1000];
}

} // namespace

TEST(FxRecipes, EveryRegistryNameHasARecipeOrIsAVoice) {
    std::vector<SoundIdEntry> reg;
    std::string why;
    ASSERT_TRUE(LoadSoundRegistry(CORV_DATA_SRC, &reg, &why)) << why;
    for (const auto& e : reg)
        EXPECT_TRUE(HasFxRecipe(e.name) || e.name.rfind("voice_", 0) == 0) << e.name;
}

TEST(FxRecipes, ClickFreeNormalisedAndDeterministic) {
    for (const std::string& name : FxRecipeNames()) {
        SCOPED_TRACE(name);
        Sound a, b;
        ASSERT_TRUE(SynthesizeFx(name, &a));
        ASSERT_TRUE(SynthesizeFx(name, &b));
        EXPECT_EQ(a.data, b.data) << "same recipe, different samples";
        ASSERT_GT(a.frames(), 100u);
        EXPECT_EQ(a.rate, kFxRate);
        EXPECT_EQ(a.channels, 1);
        Loudness l = Measure(a);
        EXPECT_LE(l.peakDb, kCeilingDb + 1e-3);
        EXPECT_GT(l.activeRmsDb, FxTargetDb(name) - 6) << "far below its loudness target";
        EXPECT_LT(l.activeRmsDb, kSpeechTargetDb + 0.5) << "effects stay below speech";
        if (IsLoopFx(name)) {
            // The loop repeats the whole buffer: the step from its end to its start is ordinary.
            float seam = std::fabs(a.data.front() - a.data.back());
            EXPECT_LE(seam, TypicalStep(a, 0) * 1.5f + 1e-4f);
        } else {
            EXPECT_LT(std::fabs(a.data.front()), 0.01f);
            EXPECT_LT(std::fabs(a.data.back()), 0.01f);
        }
    }
}

TEST(FxRecipes, DurationsTheGameRelies) {
    Sound s;
    ASSERT_TRUE(SynthesizeFx("goal_card", &s)); // up to 13 cards, 100 ms apart
    EXPECT_LT(s.seconds(), 0.1);
    ASSERT_TRUE(SynthesizeFx("shift", &s)); // the 500 ms slide
    EXPECT_GT(s.seconds(), 0.45);
    EXPECT_LT(s.seconds(), 0.8);
    ASSERT_TRUE(SynthesizeFx("time_stop", &s)); // every turn end: short and quiet
    EXPECT_LT(s.seconds(), 0.2);
    EXPECT_LT(Measure(s).activeRmsDb, -24);
    EXPECT_FALSE(SynthesizeFx("no_such_sound", &s));
}

TEST(Music, LoopingTuneIsExactAndSeamless) {
    Tune t;
    std::string why;
    // A note that rings past the end and a long pad: both must continue at the start.
    ASSERT_TRUE(ParseTune("tempo 120\nmeter 4\nbars 2\nloop on\nreverb 0.3 0.7\n"
                          "voice a harp\n  r:6 C5:2 |\nvoice b pad\n  r:4 E3+G3:4 |\n",
                          &t, &why))
        << why;
    Sound s;
    ASSERT_TRUE(RenderTune(t, 22050, -20, &s, &why)) << why;
    EXPECT_EQ(s.frames(), 4u * 22050u);
    EXPECT_EQ(s.channels, 2);
    for (int c = 0; c < 2; ++c) {
        float seam =
            std::fabs(s.data[static_cast<size_t>(c)] - s.data[(s.frames() - 1) * 2 + static_cast<size_t>(c)]);
        EXPECT_LE(seam, TypicalStep(s, c) * 1.5f + 1e-4f);
    }
    // The start is not silent: the ring-out of the last bar lies there.
    float start = 0;
    for (size_t i = 0; i < 200; ++i)
        start = std::max(start, std::fabs(s.data[i]));
    EXPECT_GT(start, 1e-3f);
}

TEST(Music, EndingTuneFadesToSilence) {
    Tune t;
    std::string why;
    ASSERT_TRUE(ParseTune("tempo 120\nbars 1\nloop off\ntail 1\nvoice a bell\n  C5:4\n", &t, &why)) << why;
    Sound s;
    ASSERT_TRUE(RenderTune(t, 22050, -20, &s, &why));
    EXPECT_NEAR(s.seconds(), 3.0, 0.01);
    EXPECT_EQ(s.data.back(), 0.0f);
    EXPECT_NEAR(Measure(s).activeRmsDb, -20, 0.5);
}

// Groups opened deeper than allowed are refused with the line they stand on (the fuzz corpus holds
// the input whose too-deep group opened on the voice's very last token).
TEST(Music, RepeatGroupsNestedTooDeeplyAreRefused) {
    for (const char* tail :
         {"[ [ [ [ [ [ [ [ [", "[ [ [ [ [ [ [ [ [ [ C4:4 ]x2 ]x2 ]x2 ]x2 ]x2 ]x2 ]x2 ]x2 ]x2 ]x2"}) {
        Tune t;
        std::string why;
        EXPECT_FALSE(ParseTune(std::string("tempo 120\nbars 1\nvoice a bell\n  ") + tail + "\n", &t, &why))
            << tail;
        EXPECT_NE(why.find("nested too deeply"), std::string::npos) << why;
        EXPECT_EQ(why.rfind("line ", 0), 0u) << why;
    }
}

TEST(Fonts, HardEdgedGlyphsWithOptionalOutline) {
    std::string face = FindFontFile("DejaVuSans.ttf");
    ASSERT_FALSE(face.empty()) << "fonts-dejavu-core is not installed";
    for (bool outline : {false, true}) {
        SCOPED_TRACE(outline);
        FontSpec spec;
        spec.name = "t";
        spec.faceFile = face;
        spec.pixelSize = 14;
        spec.outline = outline;
        RasterFont f;
        std::string why;
        ASSERT_TRUE(RasterizeFont(spec, &f, &why)) << why;
        // Every defined Windows-1252 character, once, in code order, each as high as the line.
        int last = -1;
        for (const auto& g : f.glyphs) {
            EXPECT_GT(g.code, last);
            last = g.code;
            EXPECT_EQ(g.height, f.height);
            ASSERT_EQ(g.pix.size(), static_cast<size_t>(g.width * g.height));
        }
        for (int c = 32; c < 256; ++c)
            if (c == 127 || Cp1252ToUnicode(static_cast<unsigned char>(c)) != 0) {
                EXPECT_NE(f.Find(c), nullptr) << c;
            }
        EXPECT_EQ(f.glyphs[static_cast<size_t>(f.errorGlyph)].code, 127);
        // Outline pixels exist only in outline fonts, and only next to ink.
        int outlinePixels = 0;
        for (const auto& g : f.glyphs)
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    if (g.pix[static_cast<size_t>(y * g.width + x)] != kPixOutline) continue;
                    ++outlinePixels;
                    bool nearInk = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            int nx = x + dx, ny = y + dy;
                            nearInk |= nx >= 0 && ny >= 0 && nx < g.width && ny < g.height &&
                                       g.pix[static_cast<size_t>(ny * g.width + nx)] == kPixInk;
                        }
                    EXPECT_TRUE(nearInk);
                }
        EXPECT_EQ(outlinePixels > 0, outline);
        // Widths: the sum of the glyph widths; unknown characters count as the error glyph.
        const RasterGlyph* A = f.Find('A');
        ASSERT_NE(A, nullptr);
        EXPECT_EQ(f.TextWidth("AA", 1), 2 * A->width + 2);
        EXPECT_EQ(f.TextWidth(std::string(1, '\x81')), f.glyphs[static_cast<size_t>(f.errorGlyph)].width);
        EXPECT_EQ(f.TextWidth(""), 0);
    }
}

TEST(Process, FeedsStdinAndReportsFailures) {
    TempDir tmp;
    ASSERT_TRUE(tmp.ok());
    std::string out = JoinPath(tmp.path(), "out.txt");
    int chunks = 0;
    ProcessResult r = RunProcess(
        {"cat"},
        [&](const WriteFn& w) {
            if (chunks == 3) return false;
            ++chunks;
            return w("abc", 3);
        },
        out, "");
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(*ReadTextFile(out), "abcabcabc");
    ProcessResult missing = RunProcess({"datagen-no-such-program"});
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("not found"), std::string::npos);
    ProcessResult failing = RunProcess({"false"});
    EXPECT_TRUE(failing.started);
    EXPECT_NE(failing.exitCode, 0);
}
