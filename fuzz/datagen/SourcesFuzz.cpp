// The parsers of data-src/: the first byte selects the format, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FontRaster.h"
#include "Notes.h"
#include "SoundRegistry.h"
#include "SpeechScript.h"
#include "Text.h"

// Feeds one parser per run and ignores whatever it returns, so only a crash, a hang or a sanitizer
// report counts as a finding. The parser works on a copy of the bytes, zero bytes included.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string why;
    // The modulo gives every selector value a parser: 9 picks case 2, while 6 and 13 reach the
    // default. Changing the 7 remaps the inputs already in a corpus.
    switch (data[0] % 7) {
    case 0: {
        std::vector<datagen::NumberedText> t;
        datagen::ParseNumberedTexts(text, &t, &why);
        break;
    }
    case 1: {
        datagen::Tune tune;
        datagen::ParseTune(text, &tune, &why);
        break;
    }
    case 2: {
        std::vector<datagen::SoundIdEntry> reg;
        datagen::ParseSoundRegistry(text, &reg, &why);
        break;
    }
    case 3: {
        std::vector<datagen::VoiceSpec> voices;
        datagen::ParseVoices(text, &voices, &why);
        break;
    }
    case 4: {
        std::vector<datagen::VoiceSpec> voices(1);
        // Entries are parsed against a list that already holds one voice, since no voice text
        // comes with this input.
        voices[0].name = "v";
        std::vector<datagen::VoiceEntry> entries;
        datagen::ParseVoiceEntries(text, 47, &voices, &entries, &why);
        break;
    }
    case 5: {
        std::vector<datagen::FontSpec> fonts;
        datagen::ParseFontList(text, &fonts, &why);
        break;
    }
    default: {
        auto cp = datagen::Utf8ToCp1252(text, &why);
        if (cp) datagen::Cp1252ToUtf8(*cp);
        break;
    }
    }
    return 0;
}
