// Module "settings": the settings files of the data set, from the templates in
// data-src/settings/, written with CR LF line ends through the game's own writers:
//   corvellan.ini            search paths (sectioned settings)
//   data\Startercfg.ini      the launcher's programs (sectioned settings)
//   data\default.cfg         the set-up screen's starting values (key/value)
//   data\player.cfg          the player slots (key/value; the game rewrites it)
//   data\riddles\riddle.cfg  riddle progress (key/value; the game rewrites it)
// player.cfg and riddle.cfg hold the player's own state once the game has run: an existing copy
// in the output directory is kept, not overwritten.
#include <cstdio>
#include <cstring>

#include "Files.h"
#include "Module.h"
#include "Res/IniFile.h"
#include "Res/TextInfoLoader.h"
#include "Base/BlMem.h"
#include "Text.h"

namespace datagen {
namespace {

constexpr int kRiddleSet = 50; // riddles in the set (data\riddles\rid0001 .. rid0050)

// Returns nothing; callers write "return Fail(...), false", where the comma operator prints the
// message first and then yields false.
void Fail(const std::string& what) {
    std::fprintf(stderr, "datagen: settings: %s\n", what.c_str());
}

// Feeds the template to the writer line by line and writes the file only once every line has been
// accepted.
bool WriteIni(const Context& ctx, const std::string& src, const std::string& out) {
    auto text = ReadTextFile(ctx.Src("settings/" + src));
    if (!text) return Fail("cannot read data-src/settings/" + src), false;
    INIFILE_WRITER w;
    std::vector<std::string> lines = SplitLines(*text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = Trim(lines[i]);
        bool ok = true;
        // Blank lines are not carried over; skipping them here also keeps line[0] and line.back()
        // below valid.
        if (line.empty()) continue;
        // The order of the tests decides: a leading ';' wins, so ";a=b" stays a comment.
        // "[file_ctrl]" has 11 characters, and substr(1, 9) leaves file_ctrl. Otherwise the first
        // '=' splits the line, so "a=b=c" gives key a and value b=c. Anything else, such as a lone
        // "[", is refused.
        if (line[0] == ';')
            ok = w.AddComment(Trim(line.substr(1)));
        else if (line[0] == '[' && line.back() == ']')
            ok = w.AddSection(line.substr(1, line.size() - 2));
        else if (line.find('=') != std::string::npos)
            ok = w.Add(Trim(line.substr(0, line.find('='))), Trim(line.substr(line.find('=') + 1)));
        else
            ok = false;
        // i counts blank lines too, so i + 1 is the line's number in the template.
        if (!ok)
            return Fail(src + " line " + std::to_string(i + 1) +
                        ": not a line the settings reader takes back"),
                   false;
    }
    return ctx.WriteText(out, w.Text());
}

// With keepExisting set, a file already in the output directory ends the call before the template
// is even read. Otherwise the template is parsed into entries, rebuilt by the writer and written.
bool WriteKeyValue(const Context& ctx, const std::string& src, const std::string& out, bool keepExisting) {
    if (keepExisting && FileExists(ctx.Out(out))) {
        Report(out + ": kept (it holds the player's own settings)");
        // A kept file still counts as this module's output, although nothing was written.
        if (ctx.written) ctx.written->push_back(out);
        return true;
    }
    auto text = ReadTextFile(ctx.Src("settings/" + src));
    if (!text) return Fail("cannot read data-src/settings/" + src), false;
    TextInfoLoader til;
    // Rebuild entry by entry, so the writer refuses anything a reader could not take back.
    TextInfoLoader in;
    if (!in.useData(text->data(), static_cast<int32_t>(text->size())))
        return Fail(src + ": not valid key/value text"), false;
    // Walking the list from its first entry hands the lines over in list order. Entries marked
    // plainLine go in as bare text, with a null value turned into an empty line.
    for (const TIL_ENTRY* e = in.FirstEntry(); e; e = e->next) {
        bool ok = e->plainLine ? til.AddPlainLine(e->value ? e->value : "") : til.SetValue(e->key, e->value);
        if (!ok) return Fail(src + ": the key/value writer refused a line"), false;
    }
    uint32_t length = 0;
    char* built = til.BuildText(&length);
    if (!built) return Fail(src + ": cannot build the text"), false;
    // The bytes are copied with their explicit length before FreeMem releases the buffer that
    // BuildText returned.
    std::string bytes(built, length);
    FreeMem(built);
    return ctx.WriteText(out, bytes);
}

bool Generate(const Context& ctx) {
    // The chain stops at the first failure, and files written before it stay in place. Only the
    // two files with the player's own state pass true.
    return WriteIni(ctx, "corvellan.ini", "corvellan.ini") &&
           WriteIni(ctx, "Startercfg.ini", "data\\Startercfg.ini") &&
           WriteKeyValue(ctx, "default.cfg", "data\\default.cfg", false) &&
           WriteKeyValue(ctx, "player.cfg", "data\\player.cfg", true) &&
           WriteKeyValue(ctx, "riddle.cfg", "data\\riddles\\riddle.cfg", true);
}

// ---- check ---------------------------------------------------------------------------------

struct Checker {
    bool ok = true;
    // Prints and lets the check go on, so one run can list several faults. ok only ever turns
    // false, so a later good file cannot hide an earlier failure.
    void Fail(const std::string& file, const std::string& w) {
        std::fprintf(stderr, "datagen: check %s: %s\n", file.c_str(), w.c_str());
        ok = false;
    }
};

// Every line of a key/value file must end in CR LF: the original reader takes a line up to the
// second line-end character, so a bare LF would merge two lines.
void CheckCrLf(Checker& c, const std::string& path) {
    auto b = ReadWholeFile(path);
    if (!b) {
        c.Fail(path, "missing");
        return;
    }
    for (size_t i = 0; i < b->size(); ++i) {
        // A CR needs an LF right after it, and an LF needs a CR right before it. In "a\r\nb\n" the
        // LF at byte 4 follows the 'b', so byte 4 is reported. The bounds tests come first so that
        // no neighbour outside the buffer is read.
        bool cr = (*b)[i] == '\r', lf = (*b)[i] == '\n';
        if ((cr && (i + 1 >= b->size() || (*b)[i + 1] != '\n')) || (lf && (i == 0 || (*b)[i - 1] != '\r'))) {
            c.Fail(path, "a line does not end in CR LF (byte " + std::to_string(i) + ")");
            return;
        }
    }
    // The loop has already tied each LF to a CR, so the last byte alone settles it. An empty file
    // passes.
    if (!b->empty() && b->back() != '\n') c.Fail(path, "the last line has no CR LF");
}

// defaults selects the rules for default.cfg: names of at most 8 characters, and no figure or
// level keys looked at. For player.cfg names may have 255 characters, and both keys are required
// in each slot.
void CheckPlayers(Checker& c, const std::string& path, bool defaults) {
    CheckCrLf(c, path);
    TextInfoLoader t;
    if (!t.Load(path.c_str())) {
        c.Fail(path, "does not load");
        return;
    }
    bool figureUsed[4] = {};
    for (int n = 1; n <= 4; ++n) {
        std::string k = std::to_string(n);
        // A std::string must not be built from a null pointer, so a missing name becomes an empty
        // one and the next test reports both cases alike.
        std::string name = t.GetString(("name_player_" + k).c_str(), -1)
                               ? t.GetString(("name_player_" + k).c_str(), -1)
                               : "";
        if (name.empty()) c.Fail(path, "name_player_" + k + " is missing or empty");
        if (name.size() > (defaults ? 8u : 255u)) c.Fail(path, "name_player_" + k + " is too long");
        // The value is dropped; the call is made for notFound, which is read before the next
        // lookup.
        t.GetBool(("player_" + k + "_active").c_str(), -1);
        if (t.notFound) c.Fail(path, "player_" + k + "_active is missing");
        t.GetInt(("ai_player_" + k).c_str(), -1);
        if (t.notFound) c.Fail(path, "ai_player_" + k + " is missing");
        if (defaults) continue;
        int id = t.GetInt(("id_player_" + k).c_str(), -1);
        // The range tests must come before figureUsed[id], which has four elements. With ids 0, 1,
        // 1, 3 slot 3 fails, because slot 2 has already taken figure 1.
        if (t.notFound || id < 0 || id > 3 || figureUsed[id])
            c.Fail(path, "id_player_" + k + " must name a figure 0..3 not used by another slot");
        else
            figureUsed[id] = true;
        int level = t.GetInt(("ai_level_" + k).c_str(), -1);
        if (t.notFound || level < 0 || level > 4) c.Fail(path, "ai_level_" + k + " must be 0..4");
    }
    // Compared as text, so only these two lower-case spellings pass.
    const char* tl = t.GetString("tlimit", -1);
    if (!tl || (std::strcmp(tl, "true") != 0 && std::strcmp(tl, "false") != 0))
        c.Fail(path, "tlimit must be \"true\" or \"false\"");
    int active = 0;
    for (int n = 1; n <= 4; ++n)
        active += t.GetBool(("player_" + std::to_string(n) + "_active").c_str(), -1) ? 1 : 0;
    if (active < 2) c.Fail(path, "fewer than two players are active: no game could be dealt");
}

// Goes through all five files even after a failure.
bool Check(const Context& ctx) {
    Checker c;
    std::string ini = ctx.Out("corvellan.ini");
    if (INIFILE* t = INIFILE_Load(ini.c_str())) {
        for (const char* k : {"install_path", "media_path", "media_search"})
            if (!INIFILE_Get(t, "file_ctrl", k)) c.Fail(ini, std::string("file_ctrl has no ") + k);
        INIFILE_Free(t);
    } else {
        c.Fail(ini, "does not load");
    }
    std::string starter = ctx.Out("data\\Startercfg.ini");
    if (INIFILE* t = INIFILE_Load(starter.c_str())) {
        if (!INIFILE_Get(t, "0", "path")) c.Fail(starter, "section 0 has no path");
        int entries = 0;
        // Counts up from 1 until a section has no name: with sections 1, 2 and 4, entries ends at
        // 2 and section 4 is not looked at. Section 0 is tested separately and needs only a path.
        for (int id = 1; INIFILE_Get(t, std::to_string(id).c_str(), "name"); ++id, ++entries)
            if (!INIFILE_Get(t, std::to_string(id).c_str(), "path"))
                c.Fail(starter, "section " + std::to_string(id) + " has no path");
        if (entries == 0) c.Fail(starter, "no numbered entries");
        INIFILE_Free(t);
    } else {
        c.Fail(starter, "does not load");
    }
    CheckPlayers(c, ctx.Out("data\\player.cfg"), false);
    CheckPlayers(c, ctx.Out("data\\default.cfg"), true);
    std::string riddle = ctx.Out("data\\riddles\\riddle.cfg");
    CheckCrLf(c, riddle);
    TextInfoLoader r;
    if (!r.Load(riddle.c_str())) {
        c.Fail(riddle, "does not load");
    } else {
        int set = r.GetInt("set", -1);
        // The same constant fixes set and bounds dle, so a different number of riddles needs this
        // constant and the template changed together.
        if (r.notFound || set != kRiddleSet) c.Fail(riddle, "set must be " + std::to_string(kRiddleSet));
        int dle = r.GetInt("dle", -1);
        if (r.notFound || dle < 1 || dle > kRiddleSet)
            c.Fail(riddle, "dle must be 1.." + std::to_string(kRiddleSet));
    }
    return c.ok;
}

// Runs before the sounds (40) and the music (50), and offers no preview.
DatagenRegistrar reg({"settings", 30, Generate, Check, nullptr, {"settings"}});

} // namespace
} // namespace datagen
