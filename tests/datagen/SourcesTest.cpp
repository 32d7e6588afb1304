// The parsers of the hand-written sources in data-src/ and the sources themselves.
#include <gtest/gtest.h>

#include "Files.h"
#include "FontRaster.h"
#include "Notes.h"
#include "SoundRegistry.h"
#include "SpeechScript.h"
#include "Text.h"

using namespace datagen;

// Conversion is checked in both directions, so the table must be its own inverse for what it
// accepts. The euro sign (three UTF-8 bytes) becomes the single byte 80 and the en dash 96; both
// lie in the range where the code page departs from Latin-1.
TEST(Cp1252, ConvertsTheCodePageAndRefusesTheRest) {
    auto ok = Utf8ToCp1252("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xE2\x82\xAC \xE2\x80\x93 caf\xC3\xA9");
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, "\xE4\xF6\xFC\xDF \x80 \x96 caf\xE9");
    EXPECT_EQ(Cp1252ToUtf8(*ok), "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xE2\x82\xAC \xE2\x80\x93 caf\xC3\xA9");
    // The last entry, a continuation byte with no lead byte, is split into two literals because a
    // hex escape takes in every hex digit after it, and a, b and c are hex digits.
    const char* bad[] = {"\xE2\x86\x92", // an arrow: not in the code page
                         "\xC3",         // truncated
                         "\xC0\x80",     // overlong
                         "\xFF",
                         "\x80"
                         "abc"};
    for (const char* b : bad) {
        // Declared inside the loop so that a message left by an earlier case cannot satisfy the
        // check below.
        std::string why;
        EXPECT_FALSE(Utf8ToCp1252(b, &why)) << b;
        EXPECT_FALSE(why.empty());
    }
}

TEST(SourceLines, LeaveOutBlankAndCommentLinesAndKeepTheNumbers) {
    // CR LF counts as one line end, and skipped lines still count: comment 1, blank 2, the words
    // 3, the indented comment 4 (ended by CR alone), "last" 5. Blanks at both ends are cut, those
    // between words stay.
    const auto lines = SourceLines("; comment\r\n\r\n  a\tb  c d \n\t; indented comment\rlast\n   \n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[0].text, "a\tb  c d");
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(lines[1].number, 5) << "CR alone ends a line too";
    EXPECT_EQ(lines[1].Fault("what"), "line 5: what");
    // The rest of a line after its first words keeps the blanks inside it.
    const struct {
        size_t words;
        const char* rest;
    } cases[] = {{0, "a\tb  c d"}, {1, "b  c d"}, {2, "c d"}, {4, ""}, {9, ""}};
    // Asking for the rest after as many words as there are, or after more (4 and 9 here), gives an
    // empty text.
    for (const auto& c : cases)
        EXPECT_EQ(lines[0].After(c.words), c.rest) << c.words;
}

TEST(NumberedTexts, ParsesNumbersTextsAndEscapes) {
    std::vector<NumberedText> t;
    std::string why;
    ASSERT_TRUE(ParseNumberedTexts("; comment\n\n0 -\n  3\tTwo words \nx\n", &t, &why) == false);
    // Numbers may leave gaps (0, 3, 5) but must rise. Trailing blanks go while the double blank
    // inside stays, and the C++ literal's doubled backslashes reach the parser as \n and \\, which
    // become a line feed and one backslash.
    ASSERT_TRUE(ParseNumberedTexts("; comment\r\n\r\n0 -\r\n  3\tTwo  words  \r\n5 a\\nb\\\\c\n", &t, &why))
        << why;
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].number, 3);
    EXPECT_EQ(t[1].text, "Two  words");
    EXPECT_EQ(t[2].text, "a\nb\\c");
    struct Bad {
        const char* src;
        const char* why;
    } bad[] = {{"2 a\n1 b\n", "does not follow"},
               {"1 a\n1 b\n", "does not follow"},
               {"1a\n", "blank after the number"},
               {"text\n", "text number"},
               {"1 a\\x\n", "unknown escape"}};
    // Each case names a piece of the message, so a text refused for another reason than the
    // intended one fails too.
    for (const auto& b : bad) {
        EXPECT_FALSE(ParseNumberedTexts(b.src, &t, &why)) << b.src;
        EXPECT_NE(why.find(b.why), std::string::npos) << why;
    }
}

TEST(Notes, NoteNames) {
    // The number is 12 * (octave + 1) plus the semitone: Bb2 is 36 + 10 = 46, G9 is 120 + 7 = 127,
    // the top of the MIDI range. A result of -1 means refused, and Cb-1 belongs there since it
    // would fall one below note 0.
    struct C {
        const char* n;
        int midi;
    } cases[] = {{"C4", 60}, {"A4", 69}, {"Bb2", 46}, {"F#3", 54}, {"c-1", 0},   {"G9", 127}, {"H4", -1},
                 {"C", -1},  {"C#", -1}, {"C44", -1}, {"Ab-1", 8}, {"Cb-1", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseNoteName(c.n), c.midi) << c.n;
}

TEST(Notes, TuneTimingRepeatsAndRules) {
    // Two bars of 4 beats are 8 beats, at 120 a minute 4 seconds. Voice a fills them with 4 half
    // beats from the repeat, a chord of 2 beats up to the bar sign, and a rest of 4; voice b does
    // it with one note and needs no bar sign.
    const char* src = "tempo 120\nmeter 4\nbars 2\nloop on\n"
                      "voice a pluck gain=-6 pan=0.5\n"
                      "  [C4:1/2 E4:1/2]x2 G4+B4:2 | r:4 |\n"
                      "voice b bass\n  C2:8\n";
    Tune t;
    std::string why;
    ASSERT_TRUE(ParseTune(src, &t, &why)) << why;
    EXPECT_DOUBLE_EQ(t.seconds(), 4.0);
    ASSERT_EQ(t.voices.size(), 2u);
    const auto& a = t.voices[0];
    EXPECT_EQ(a.gainDb, -6);
    EXPECT_EQ(a.pan, 0.5);
    ASSERT_EQ(a.notes.size(), 6u); // four from the repeat, two in the chord
    // The repeat starts its notes at beats 0, 0.5, 1 and 1.5, so the chord begins at 2. Its two
    // notes are stored separately, and the rest adds none.
    EXPECT_DOUBLE_EQ(a.notes[3].startBeat, 1.5);
    EXPECT_DOUBLE_EQ(a.notes[4].startBeat, 2.0);
    EXPECT_EQ(a.notes[5].midi, 71);

    // The second case has 3 + 5 = 8 beats, the right length for two bars of 4, so only the bar
    // sign at beat 3 is wrong. The nested repeats ask for 256^4 = 4294967296 notes, which must be
    // refused by the event limit and not by the length.
    struct Bad {
        const char* src;
        const char* why;
    } bad[] = {
        {"bars 1\nvoice a pluck\nC4:3\n", "lasts 3"},
        {"bars 2\nvoice a pluck\nC4:3 | C4:5\n", "not on a bar boundary"},
        {"bars 1\nvoice a pluck\nX4:4\n", "bad note"},
        {"bars 1\nvoice a pluck\nC4:0\n", "bad duration"},
        {"bars 1\nvoice a pluck\nC4:4@2\n", "bad velocity"},
        {"bars 1\nvoice a pluck\n[C4:4\n", "without matching"},
        {"bars 1\nvoice a pluck\nC4:4]x2\n", "without '['"},
        {"bars 1\nvoice a pluck\n[[[[C4:1/64]x256]x256]x256]x256\n", "too many events"},
        {"voice a pluck\nC4:4\n", "'bars' must come"},
        {"bars 1\nvoice a pluck\nC4:4\ntempo 90\n", "after the first voice"},
        {"tempo 10\n", "tempo"},
        {"bars 1\nvoice a pluck loud=3\nC4:4\n", "bad voice option"},
        {"bars 1\n", "no voices"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(ParseTune(b.src, &t, &why)) << b.src;
        EXPECT_NE(why.find(b.why), std::string::npos) << b.src << " -> " << why;
    }
}

TEST(SoundRegistry, RulesOfTheIdTable) {
    // A complete table, one line for each id from 0 to kFxCount - 1; the cases below mostly spoil
    // this one in a single place.
    std::string full;
    for (int i = 0; i < kFxCount; ++i)
        full += std::to_string(i) + " s" + std::to_string(i) + " sound " + std::to_string(i) + "\n";
    std::vector<SoundIdEntry> reg;
    std::string why;
    ASSERT_TRUE(ParseSoundRegistry(full, &reg, &why)) << why;
    EXPECT_EQ(reg.size(), static_cast<size_t>(kFxCount));
    EXPECT_EQ(reg[7].description, "sound 7");
    EXPECT_FALSE(ParseSoundRegistry(full + "3 again x\n", &reg, &why));
    EXPECT_FALSE(ParseSoundRegistry(full + "47 extra x\n", &reg, &why));
    EXPECT_FALSE(ParseSoundRegistry(full.substr(full.find('\n') + 1), &reg, &why)); // id 0 missing
    EXPECT_NE(why.find("sound id 0 is missing"), std::string::npos);
    std::string dupName = full;
    // The blank in the search text keeps it from matching s10 and the like; id 1 then carries the
    // name of id 2.
    dupName.replace(dupName.find("s1 "), 3, "s2 ");
    EXPECT_FALSE(ParseSoundRegistry(dupName, &reg, &why));
    EXPECT_FALSE(ParseSoundRegistry("0 Bad-Name x\n", &reg, &why));
}

TEST(SpeechScript, VoicesAndEntries) {
    std::vector<VoiceSpec> voices;
    std::string why;
    // The second voice leaves out the last two numbers, and its amplitude falls back to 100.
    ASSERT_TRUE(ParseVoices("; c\nnarrator en-gb+m1 44 148 100 1\nx en-us 50 160\n", &voices, &why)) << why;
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].wordGap, 1);
    EXPECT_EQ(voices[1].amplitude, 100);
    EXPECT_FALSE(ParseVoices("a en 100 160\n", &voices, &why));   // pitch
    EXPECT_FALSE(ParseVoices("a en;rm 50 160\n", &voices, &why)); // voice name
    EXPECT_FALSE(ParseVoices("a en 50 160\na en 50 160\n", &voices, &why));

    // The refused lists above went into the same vector, so it is filled anew with the one speaker
    // the entries below refer to.
    ParseVoices("ilsene en 50 160\n", &voices, &why);
    std::vector<VoiceEntry> e;
    // Ids need not rise here, unlike in the numbered texts, and entries keep the order of the
    // source: e[0] is id 8. The 47 passed in is an exclusive bound, which is why id 47 is refused
    // further down.
    ASSERT_TRUE(ParseVoiceEntries("8 ilsene say Here I go!\n"
                                  "1 ilsene play horn 168 B4:1/2 E5:3/2 say I made  it!\n"
                                  "0 ilsene play bell 200 E5:1\n"
                                  "30 fx goal_collected\n",
                                  47, &voices, &e, &why))
        << why;
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].say, "Here I go!");
    EXPECT_EQ(e[1].instrument, "horn");
    EXPECT_EQ(e[1].events.size(), 2u);
    EXPECT_EQ(e[1].say, "I made  it!");
    EXPECT_TRUE(e[2].say.empty());
    EXPECT_EQ(e[3].fx, "goal_collected");
    const char* bad[] = {"47 ilsene say x\n",
                         "1 nobody say x\n",
                         "1 ilsene play kazoo 100 C4:1\n",
                         "1 ilsene play horn 100\n",
                         "1 ilsene sing x\n",
                         "1 ilsene say\n",
                         "1 ilsene say a\n1 ilsene say b\n"};
    for (const char* b : bad)
        EXPECT_FALSE(ParseVoiceEntries(b, 47, &voices, &e, &why)) << b;
}

TEST(FontList, Rules) {
    std::vector<FontSpec> f;
    std::string why;
    // Tracking and embolden may be left out, as in the first line; the outline word may not.
    ASSERT_TRUE(ParseFontList("a DejaVuSans.ttf 12 no\nb_w X.otf 16 yes 1 yes\n", &f, &why)) << why;
    ASSERT_EQ(f.size(), 2u);
    EXPECT_TRUE(f[1].outline);
    EXPECT_EQ(f[1].tracking, 1);
    EXPECT_TRUE(f[1].embolden);
    const char* bad[] = {"A x.ttf 12 no\n",
                         "a dir/x.ttf 12 no\n",
                         "a x.ttf 4 no\n",
                         "a x.ttf 12 maybe\n",
                         "a x.ttf 12 no\na x.ttf 12 no\n",
                         "a x.ttf\n"};
    for (const char* b : bad)
        EXPECT_FALSE(ParseFontList(b, &f, &why)) << b;
}

// The project's own sources must parse (the generator would fail on them otherwise).
TEST(DataSources, AllParse) {
    std::string src = CORV_DATA_SRC;
    std::string why;
    std::vector<SoundIdEntry> reg;
    EXPECT_TRUE(LoadSoundRegistry(src, &reg, &why)) << why;
    std::vector<VoiceSpec> voices;
    // Asserted, not just expected, because the entries below are checked against these voices.
    ASSERT_TRUE(ParseVoices(*ReadTextFile(src + "/speech/voices.txt"), &voices, &why)) << why;
    std::vector<VoiceEntry> entries;
    EXPECT_TRUE(
        ParseVoiceEntries(*ReadTextFile(src + "/speech/avatare.txt"), kFxCount, &voices, &entries, &why))
        << why;
    for (const char* rel : {"/speech/tutorial.txt", "/texts/error.txt", "/texts/generic.txt"}) {
        std::vector<NumberedText> t;
        EXPECT_TRUE(ParseNumberedTexts(*ReadTextFile(src + rel), &t, &why)) << rel << ": " << why;
        // Parsing alone is not enough: each text must also fit the code page, and the message
        // gives the source line, which differs from the text's number.
        for (const auto& x : t)
            EXPECT_TRUE(Utf8ToCp1252(x.text)) << rel << " line " << x.line;
    }
    for (const char* rel : {"/music/track02.txt", "/music/track03.txt", "/video/extro.txt"}) {
        Tune tune;
        EXPECT_TRUE(ParseTune(*ReadTextFile(src + rel), &tune, &why)) << rel << ": " << why;
    }
    std::vector<FontSpec> fonts;
    EXPECT_TRUE(ParseFontList(*ReadTextFile(src + "/fonts/fonts.txt"), &fonts, &why)) << why;
}
