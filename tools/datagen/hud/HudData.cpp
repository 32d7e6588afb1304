/*
 * Turns lists of frames into container bytes, writes them through the datagen context, and reads
 * finished files back from disk to verify them. The write and check halves share no state except
 * the files, so a check only makes sense after the matching write. Container and sprite group
 * checks both end in CheckFrames, which parses the entries and examines their pixels, while a bare
 * graphic object has its own, shorter check. Failures go to stderr and come back as false.
 */
#include "HudData.h"

#include "Check.h"
#include "Gro.h"

#include "Grob/Format/GroFile.h"
#include "Res/BcfWriter.h"
#include "Res/Fcf.h"
#include "Res/TextInfoLoader.h"

#include <cstdio>

namespace hudart {

namespace {

// Returns nothing, so callers write "return Fail(...), false": the comma operator prints the
// message first and then yields false as the result.
void Fail(const std::string& module, const std::string& what) {
    std::fprintf(stderr, "datagen: %s: %s\n", module.c_str(), what.c_str());
}

// Checks the graphic objects of a loaded container; false after printing the problems.
bool CheckFrames(const std::string& module, const std::string& name, const FCF_LIBRARY& lib, int expected,
                 const std::vector<std::pair<int, int>>& sizes) {
    // Problems are collected rather than returned at once, so a single run reports every bad entry
    // of the container.
    std::vector<std::string> problems;
    if (lib.EntryCount() != expected)
        problems.push_back(name + ": " + std::to_string(lib.EntryCount()) + " entries, expected " +
                           std::to_string(expected));
    // Runs over the entries actually present, not the expected number, so a wrong count still gets
    // its contents checked.
    for (int i = 0; i < lib.EntryCount(); ++i) {
        GRO_VIEW v;
        const std::string entry = name + " entry " + std::to_string(i);
        if (!lib.GetItem(i) ||
            GRO_Parse(lib.GetItem(i), uint32_t(lib.GetEntrySize(i)), &v, entry.c_str()) != 0) {
            // v holds no usable picture after a failed parse, so the size and pixel steps must be
            // skipped for this entry.
            problems.push_back(entry + ": not a graphic object");
            continue;
        }
        // sizes may be shorter than the container, and a width of 0 leaves an entry unconstrained.
        // With {{0, 0}, {64, 48}}, entry 0 may have any size, entry 1 must be 64 x 48, and entries
        // from 2 on are not measured.
        if (size_t(i) < sizes.size() && sizes[size_t(i)].first &&
            (v.width != sizes[size_t(i)].first || v.height != sizes[size_t(i)].second))
            problems.push_back(entry + ": " + std::to_string(v.width) + " x " + std::to_string(v.height) +
                               ", expected " + std::to_string(sizes[size_t(i)].first) + " x " +
                               std::to_string(sizes[size_t(i)].second));
        // The picture check takes an art::Image, so the parsed view is copied pixel by pixel into
        // RGB first; findings are appended to the same problem list.
        art::Image img(v.width, v.height);
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) {
                uint8_t r, g, b;
                v.PixelRGB(x, y, &r, &g, &b);
                img.Set(x, y, r, g, b);
            }
        art::CheckPicture(img, entry, false, problems);
    }
    for (const std::string& p : problems)
        Fail(module, p);
    return problems.empty();
}

} // namespace

bool WriteFrames(const datagen::Context& ctx, const std::string& path, const std::vector<art::Frame>& frames,
                 const std::string& label) {
    const std::vector<uint8_t> bytes = art::FramesBcf(frames, label);
    // An empty result is treated as an encoding failure, and nothing is written to the path.
    if (bytes.empty()) return Fail("hud", "cannot encode " + path), false;
    return ctx.Write(path, bytes);
}

// Nests one container inside another: the outer one holds name, description and frames, in that
// order. CheckSpriteGroup fetches the description by index 1 and the frames by index 2, so the
// order of the Add calls must not change.
bool WriteSpriteGroup(const datagen::Context& ctx, const std::string& path, int id, const std::string& name,
                      const std::vector<art::Frame>& frames) {
    const std::vector<uint8_t> frameBcf = art::FramesBcf(frames, name);
    // The description is text with CRLF line ends: a title line, then quoted values such as #ID =
    // "100", which CheckSpriteGroup reads back by key.
    std::string text = "Sprite group " + std::to_string(id) + ": " + name + "\r\n";
    text += "#ID = \"" + std::to_string(id) + "\"\r\n";
    text += "#Name = \"" + name + "\"\r\n";
    text += "#Type = \"0\"\r\n#Speed = \"0\"\r\n#Animations = \"0\"\r\n";
    BCF_WRITER w;
    BCF_WRITER_ENTRY e0, e1, e2;
    e0.name = "name", e0.attr4 = 3, e0.data.assign(name.begin(), name.end());
    e1.name = "description", e1.attr4 = 1, e1.data.assign(text.begin(), text.end());
    e2.name = "frames", e2.attr4 = 2, e2.data = frameBcf;
    std::vector<uint8_t> out;
    // The || chain stops at the first failure, so Build runs only when the frames were encoded and
    // all three entries were accepted.
    if (frameBcf.empty() || !w.Add(e0) || !w.Add(e1) || !w.Add(e2) || !w.Build(&out))
        return Fail("hud", "cannot build " + path), false;
    return ctx.Write(path, out);
}

bool CheckContainer(const datagen::Context& ctx, const std::string& module, const std::string& path,
                    int expectedEntries, const std::vector<std::pair<int, int>>& sizes) {
    FCF_LIBRARY lib;
    // Load reports success as 0, unlike the bool functions here.
    if (lib.Load(ctx.Out(path).c_str(), FCF_LOAD_OWNED) != 0)
        return Fail(module, path + ": does not load"), false;
    return CheckFrames(module, path, lib, expectedEntries, sizes);
}

bool CheckSpriteGroup(const datagen::Context& ctx, const std::string& module, const std::string& path, int id,
                      int expectedFrames, const std::vector<std::pair<int, int>>& sizes) {
    FCF_LIBRARY file;
    // The count test comes before any GetItem call, which guarantees that indexes 1 and 2 exist
    // below.
    if (file.Load(ctx.Out(path).c_str(), FCF_LOAD_OWNED) != 0 || file.EntryCount() != 3)
        return Fail(module, path + ": not a sprite file of three entries"), false;
    TextInfoLoader desc;
    if (!desc.useData(static_cast<const char*>(file.GetItem(1)), file.GetEntrySize(1)) ||
        desc.GetInt("ID", 0) != id || desc.GetInt("Animations", 0) != 0)
        return Fail(module, path + ": the description does not read as sprite " + std::to_string(id)), false;
    // The inner container is parsed from the bytes of the outer file's entry 2. Since file is
    // declared earlier, it outlives frames for the whole check.
    FCF_LIBRARY frames;
    if (frames.LoadFromMemory(file.GetItem(2), file.GetEntrySize(2), FCF_LOAD_OWNED) != 0)
        return Fail(module, path + ": the frame container does not load"), false;
    return CheckFrames(module, path, frames, expectedFrames, sizes);
}

// For a file that is one graphic object with no container around it; only parsing and the exact
// size are tested, not the pixels.
bool CheckGro(const datagen::Context& ctx, const std::string& module, const std::string& path, int w, int h) {
    FILE* fp = std::fopen(ctx.Out(path).c_str(), "rb");
    if (!fp) return Fail(module, path + ": missing"), false;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    // Reads in blocks until fread returns 0, appending just the n bytes received: a 150000-byte
    // file arrives as 65536, 65536 and 18928.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, fp)) > 0;)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(fp);
    GRO_VIEW v;
    // The parse must stay first in the condition, because v.width and v.height are meaningful only
    // once it has succeeded.
    if (GRO_Parse(bytes.data(), uint32_t(bytes.size()), &v, path.c_str()) != 0 || v.width != w ||
        v.height != h)
        return Fail(module,
                    path + ": not a " + std::to_string(w) + " x " + std::to_string(h) + " graphic object"),
               false;
    return true;
}

} // namespace hudart
