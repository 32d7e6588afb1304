/*
 * Turns the registry text into a checked list of sounds and answers name lookups from it. A lookup
 * loads the file, parses its text and then searches the list, and a fault passes back up through
 * the same layers, gaining the line number and then the path. Nothing is cached, so each FxId call
 * reads and checks the whole registry again.
 */
#include "SoundRegistry.h"

#include <cstdio>

#include "Files.h"
#include "Text.h"

namespace datagen {

bool ParseSoundRegistry(const std::string& text, std::vector<SoundIdEntry>* out, std::string* why) {
    out->clear();
    // One flag per id serves two checks: duplicates inside the loop, gaps after it.
    std::vector<bool> seen(kFxCount, false);
    for (const SourceLine& line : SourceLines(text)) {
        auto fail = [&](const std::string& w) {
            if (why) *why = line.Fault(w);
            return false;
        };
        // SourceLines leaves out blank lines, so there is at least one word here.
        const std::string idText = line.words[0];
        const std::string name = line.words.size() > 1 ? line.words[1] : "";
        const std::string desc = line.After(2);
        // One to three digits and no sign, so std::stoi can neither throw nor overflow; "007" is
        // read as 7.
        if (idText.empty() || idText.size() > 3 ||
            idText.find_first_not_of("0123456789") != std::string::npos)
            return fail("expected a sound id");
        int id = std::stoi(idText);
        if (id >= kFxCount)
            return fail("sound id " + idText + " is outside 0.." + std::to_string(kFxCount - 1));
        if (seen[static_cast<size_t>(id)]) return fail("sound id " + idText + " appears twice");
        if (name.empty() ||
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
            return fail("expected a name of [a-z0-9_] after the id");
        for (const auto& e : *out)
            if (e.name == name) return fail("name " + name + " appears twice");
        seen[static_cast<size_t>(id)] = true;
        out->push_back({id, name, desc});
    }
    // A gap belongs to no line, so this reason names the lowest missing id instead of a line.
    for (int i = 0; i < kFxCount; ++i)
        if (!seen[static_cast<size_t>(i)]) {
            if (why) *why = "sound id " + std::to_string(i) + " is missing";
            return false;
        }
    return true;
}

bool LoadSoundRegistry(const std::string& srcDir, std::vector<SoundIdEntry>* out, std::string* why) {
    std::string path = JoinPath(srcDir, "sounds/registry.txt");
    auto text = ReadTextFile(path);
    if (!text) {
        if (why) *why = "cannot read " + path;
        return false;
    }
    std::string w;
    if (!ParseSoundRegistry(*text, out, &w)) {
        if (why) *why = path + ": " + w;
        return false;
    }
    return true;
}

int FxId(const std::string& srcDir, const std::string& name) {
    std::vector<SoundIdEntry> reg;
    std::string why;
    if (!LoadSoundRegistry(srcDir, &reg, &why)) {
        std::fprintf(stderr, "datagen: %s\n", why.c_str());
        return -1;
    }
    for (const auto& e : reg)
        if (e.name == name) return e.id;
    std::fprintf(stderr, "datagen: no sound named '%s' in the registry\n", name.c_str());
    return -1;
}

} // namespace datagen
