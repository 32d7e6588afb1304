// Module "texts": the two text containers data\text\error.txt and data\text\generic.txt, from
// the numbered sources data-src/texts/*.txt (UTF-8, written out in Windows-1252). Numbers the
// source leaves out get a placeholder entry so that every text keeps its number.
//
// The check reads both files back through the game's text-container reader and measures every
// text the game shows with the font of its control.
#include <cstdio>
#include <cstring>

#include "FontMetrics.h"
#include "Files.h"
#include "Module.h"
#include "Res/Fcf.h"
#include "Res/TcfWriter.h"
#include "Text.h"

namespace datagen {
namespace {

const char* kPlaceholder = "-";
constexpr int kErrorCount = 15; // error texts 0..14
constexpr int kGenericMin = 92; // generic texts 0..91 are used by the program
constexpr int kRiddleTitleFirst = 100;
constexpr int kRiddleTitles = 50; // one per riddle of the set

void Fail(const std::string& what) {
    std::fprintf(stderr, "datagen: texts: %s\n", what.c_str());
}

// Numbered source -> list of Windows-1252 texts, index = number.
bool LoadSource(const Context& ctx, const std::string& rel, int minCount, std::vector<std::string>* out) {
    auto src = ReadTextFile(ctx.Src(rel));
    if (!src) return Fail("cannot read data-src/" + rel), false;
    std::vector<NumberedText> texts;
    std::string why;
    if (!ParseNumberedTexts(*src, &texts, &why)) return Fail(rel + ": " + why), false;
    int count = texts.empty() ? 0 : texts.back().number + 1;
    out->assign(static_cast<size_t>(std::max(count, minCount)), kPlaceholder);
    for (const auto& t : texts) {
        auto cp = Utf8ToCp1252(t.text, &why);
        if (!cp) return Fail(rel + " line " + std::to_string(t.line) + ": " + why), false;
        if (cp->empty())
            return Fail(rel + " line " + std::to_string(t.line) +
                        ": empty text (write '-' for an unused number)"),
                   false;
        for (char c : *cp)
            if (c == '#' || c == '}')
                return Fail(rel + " line " + std::to_string(t.line) + ": a text cannot contain '#' or '}'"),
                       false;
        (*out)[static_cast<size_t>(t.number)] = *cp;
    }
    return true;
}

bool WriteContainer(const Context& ctx, const std::string& rel, const std::string& source,
                    const std::vector<std::string>& texts) {
    TCF_WRITER w;
    w.AddComment("Generated from data-src/" + source +
                 " - text number n is the n-th TEXT entry, from 0.\r\n");
    for (const auto& t : texts)
        if (!w.AddText(t))
            return Fail(rel + ": the text-container writer refused \"" + Cp1252ToUtf8(t) + "\""), false;
    return ctx.WriteText(rel, w.Text());
}

bool Generate(const Context& ctx) {
    std::vector<std::string> errors, generic;
    if (!LoadSource(ctx, "texts/error.txt", kErrorCount, &errors) ||
        !LoadSource(ctx, "texts/generic.txt", kGenericMin, &generic))
        return false;
    if (static_cast<int>(errors.size()) != kErrorCount)
        return Fail("error.txt must hold exactly the texts 0.." + std::to_string(kErrorCount - 1)), false;
    if (!WriteContainer(ctx, "data\\text\\error.txt", "texts/error.txt", errors) ||
        !WriteContainer(ctx, "data\\text\\generic.txt", "texts/generic.txt", generic))
        return false;
    Report("error.txt: " + std::to_string(errors.size()) +
           " texts; generic.txt: " + std::to_string(generic.size()) + " texts");
    return true;
}

// ---- check ---------------------------------------------------------------------------------

// Where the program shows a generic text: the font (index into the program's font list) and
// the room it has. The game screen names the texts it shows in src/Flow/ScreenTexts.h; a text
// added there gets its line here. Buttons keep a margin on each side; combo boxes also leave room for their
// arrow; text lines use their whole width.
struct Use {
    int first, last;
    int font;
    int width;  // room for the text in pixels
    int height; // height of the control (the font must fit)
    const char* where;
};

constexpr int kButtonMargin = 12;
constexpr int kHintLineWidth = 206; // the hint plate (226 wide) less its frame
const Use kUses[] = {
    {1, 7, 6, 244 - 2 * kButtonMargin, 74, "main menu button 244 x 74"},
    {8, 8, 4, 108 - 8, 30, "set-up slot caption 108 x 30"},
    {8, 8, 7, 100, 26, "highscore column header, 100 wide"},
    {9, 11, 4, 156 - 4 - 28, 35, "set-up combo box 156 x 35 (text at x 4, arrow at the right)"},
    {12, 13, 4, 168 - 2 * kButtonMargin, 41, "set-up button 168 x 41"},
    {14, 16, 5, 212 - 2 * kButtonMargin, 81, "in-game menu button 212 x 81"},
    {17, 40, 3, 300, 16, "set-up help line 300 x 16"},
    {41, 41, 4, 143 - 2 * kButtonMargin, 45, "requester button 143 x 45"},
    {42, 43, 3, 292, 26, "requester line 292 x 26"},
    {44, 45, 4, 143 - 2 * kButtonMargin, 45, "requester button 143 x 45"},
    {46, 47, 3, 292, 26, "requester line 292 x 26"},
    {48, 49, 4, 143 - 2 * kButtonMargin, 45, "requester button 143 x 45"},
    {52, 54, 4, 196 - 2 * kButtonMargin, 66, "list screen button 196 x 66"},
    {56, 57, 7, 100, 26, "highscore column header, 100 wide"},
    {58, 58, 4, 168 - 2 * kButtonMargin, 41, "highscore screen button 168 x 41"},
    {59, 59, 4, 143 - 2 * kButtonMargin, 45, "requester button 143 x 45"},
    {61, 62, 3, 292, 26, "requester line 292 x 26"},
    {63, 64, 4, 143 - 2 * kButtonMargin, 45, "requester button 143 x 45"},
    {65, 66, 3, 292, 26, "requester line 292 x 26"},
    {71, 72, 3, 292, 26, "requester line 292 x 26"},
    {82, 82, 3, 480, 26, "winner requester line 480 x 26"},
    {87, 87, 3, 292, 26, "requester line 292 x 26"},
    {88, 91, 3, 292, 26, "requester line 292 x 26"},
    {160, 161, 3, 292, 26, "requester line 292 x 26"},
    {162, 163, 4, 143 - 2 * kButtonMargin, 45, "requester button 143 x 45"},
    {164, 168, 3, 292, 26, "requester line 292 x 26"},
    {169, 172, 3, kHintLineWidth, 16, "hint plate line"},
    {180, 195, 3, 292, 26, "requester line 292 x 26"},
    {201, 202, 3, 292, 26, "requester line 292 x 26"},
    {220, 224, 4, 156 - 4 - 28, 35, "set-up combo box 156 x 35 (a computer strength)"},
    {225, 225, 4, 120 - 2 * kButtonMargin, 41, "set-up settings button 120 x 41"},
    {226, 226, 6, 400, 40, "settings page title"},
    {227, 232, 4, 210, 34, "settings page caption"},
    {233, 238, 4, 168 - 2 * kButtonMargin, 41, "settings page value button 168 x 41"},
    {239, 239, 4, 120, 34, "settings page volume"},
    {240, 240, 4, 168 - 2 * kButtonMargin, 41, "settings page button 168 x 41"},
    {241, 241, 4, 120, 34, "settings page volume"},
    {245, 245, 3, 520, 18, "controls help closing line"},
    {246, 249, 3, 84, 18, "controls help column label"},
    {250, 250, 4, 520, 24, "controls help title"},
    {251, 258, 3, 430, 18, "controls help line"},
    {260, 260, 4, 520, 24, "controls help title"},
    {261, 268, 3, 430, 18, "controls help line"},
    {270, 270, 4, 520, 24, "controls help title"},
    {271, 278, 3, 430, 18, "controls help line"},
    {280, 280, 4, 520, 24, "controls help title"},
    {281, 288, 3, 430, 18, "controls help line"},
    {290, 292, 3, 188, 18, "first-turn plate line"},
    {300, 305, 3, 300, 18, "hint line beside the buttons"},
    {306, 306, 3, 429, 17, "load list item (a finished game)"},
    {307, 310, 3, 300, 18, "watch line above the buttons"},
    {311, 311, 3, 360, 18, "highscore screen's watch offer"},
};

bool Check(const Context& ctx) {
    bool ok = true;
    auto fail = [&](const std::string& w) {
        std::fprintf(stderr, "datagen: check texts: %s\n", w.c_str());
        ok = false;
    };
    FCF_LIBRARY errors, generic;
    if (errors.LoadTextContainer(ctx.Out("data\\text\\error.txt").c_str(), 0, FCF_TYPE_TEXT) != 0)
        return fail("data/text/error.txt does not load"), false;
    if (generic.LoadTextContainer(ctx.Out("data\\text\\generic.txt").c_str(), 0, FCF_TYPE_TEXT) != 0)
        return fail("data/text/generic.txt does not load"), false;
    auto text = [](const FCF_LIBRARY& lib, int n) -> std::string {
        const char* t = static_cast<const char*>(lib.GetItem(n));
        return t ? t : "";
    };
    auto used = [&](const FCF_LIBRARY& lib, const char* file, int n) {
        std::string t = text(lib, n);
        if (!lib.GetItem(n) || t.empty() || t == kPlaceholder)
            fail(std::string(file) + ": text " + std::to_string(n) + " is used by the program but missing");
        return t;
    };
    for (int n = 1; n < kErrorCount; ++n)
        used(errors, "error.txt", n);
    // Texts 12 and 9 are shown with text 4 on a second line; the box holds 511 characters.
    for (int n : {9, 12})
        if (text(errors, n).size() + 1 + text(errors, 4).size() > 511)
            fail("error.txt: texts " + std::to_string(n) + " and 4 together are longer than 511 characters");
    if (("CORVELLAN " + text(errors, 10)).size() > 511) fail("error.txt: text 10 is too long");

    FontMetrics fonts[8];
    for (int i = 0; i < 8; ++i) {
        std::string why;
        if (!LoadFontMetrics(ctx.outDir, kProgramFonts[i], &fonts[i], &why))
            return fail("cannot measure texts: " + why), false;
    }
    auto fits = [&](int n, const std::string& t, const Use& u) {
        const FontMetrics& f = fonts[u.font];
        for (unsigned char c : t)
            if (!f.has[c] && c != '\n')
                fail("generic.txt: text " + std::to_string(n) + " \"" + Cp1252ToUtf8(t) +
                     "\" uses character " + std::to_string(c) + " that font " + f.name + " lacks");
        int w = f.TextWidth(t);
        if (w > u.width)
            fail("generic.txt: text " + std::to_string(n) + " \"" + Cp1252ToUtf8(t) + "\" is " +
                 std::to_string(w) + " px wide in " + f.name + "; the " + u.where + " has room for " +
                 std::to_string(u.width));
        if (f.height > u.height)
            fail("generic.txt: font " + f.name + " (" + std::to_string(f.height) +
                 " px) is higher than the " + u.where);
    };
    for (const Use& u : kUses)
        for (int n = u.first; n <= u.last; ++n)
            fits(n, used(generic, "generic.txt", n), u);
    // Text 4 before a number: the riddle list line "%s %d  %s" (429 wide, font 3) for every
    // riddle title, the score panel "%s %d" (font 3) and the tutorial's "%s?" with text 16.
    std::string riddle = text(generic, 4);
    for (int k = 0; k < kRiddleTitles; ++k) {
        int n = kRiddleTitleFirst + k;
        std::string title = used(generic, "generic.txt", n);
        char line[600];
        std::snprintf(line, sizeof line, "%s %d  %s", riddle.c_str(), k + 1, title.c_str());
        fits(n, line, {n, n, 3, 429 - 8, 26, "riddle list line (429 wide)"});
    }
    fits(4, riddle + " 50", {4, 4, 3, 200, 26, "score panel riddle number"});
    fits(16, text(generic, 16) + "?", {16, 16, 3, 292, 26, "tutorial quit question"});
    // The texts that take a name, with the longest the game makes: a save name of a figure with
    // "_ai" and a number, a player name of eight wide letters.
    auto filled = [&](int n, const char* value) {
        std::string line = text(generic, n);
        const size_t at = line.find("%s");
        if (at == std::string::npos)
            fail("generic.txt: text " + std::to_string(n) + " has no %s for the name it shows");
        else
            line.replace(at, 2, value);
        return line;
    };
    for (int n : {160, 161, 164})
        fits(n, filled(n, "Tavrel_ai_99.sav"), {n, n, 3, 292, 26, "requester line with a save name"});
    fits(169, filled(169, "WWWWWWWW"), {169, 169, 3, kHintLineWidth, 16, "hint plate line with a name"});
    // The lines with a file name: the program falls back to text 201, or to the first name alone,
    // when the name is too long; the usual names must fit.
    char line[600];
    std::snprintf(line, sizeof line, used(generic, "generic.txt", 200).c_str(), "Tavrel_ai.sav");
    fits(200, line, {200, 200, 3, 292, 26, "requester line with a saved game's name"});
    std::snprintf(line, sizeof line, used(generic, "generic.txt", 203).c_str(), "s066_spider.bcf", 12);
    fits(203, line, {203, 203, 3, 292, 26, "requester line with a sprite file's name"});
    return ok;
}

DatagenRegistrar reg({"texts", 20, Generate, Check, nullptr, {"texts"}});

} // namespace
} // namespace datagen
