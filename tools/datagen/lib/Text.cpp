/*
 * Converts between UTF-8 and Windows-1252 and cuts data-source text into numbered, trimmed lines.
 * Both conversions go through one code point at a time and share a single table for the bytes
 * where the code page departs from Unicode. The line side is layered: text is split at its line
 * ends, blank and comment lines are dropped while the original numbers are kept, and parsers work
 * on what remains. The parser of numbered texts here is built that way and leaves its texts in
 * UTF-8.
 */
#include "Text.h"

#include <cstdio>

namespace datagen {

// Code points of 0x80..0x9F in Windows-1252 (0 = undefined).
static const unsigned kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

unsigned Cp1252ToUnicode(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
    return c;
}

// Inverse of Cp1252ToUnicode, or -1 when the code page lacks the character. U+20AC is found at
// index 0 and gives 0x80; U+0080..U+009F are not in the table and give -1.
static int UnicodeToCp1252(unsigned cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp && cp != 0) return 0x80 + i;
    return -1;
}

std::optional<std::string> Utf8ToCp1252(const std::string& s, std::string* why) {
    std::string out;
    size_t i = 0;
    auto fail = [&](const char* what, size_t at) -> std::optional<std::string> {
        if (why) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s at byte %zu", what, at);
            *why = buf;
        }
        return std::nullopt;
    };
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned cp = 0;
        size_t len = 0;
        if (c < 0x80)
            cp = c, len = 1;
        else if ((c & 0xE0) == 0xC0)
            cp = c & 0x1F, len = 2;
        else if ((c & 0xF0) == 0xE0)
            cp = c & 0x0F, len = 3;
        else if ((c & 0xF8) == 0xF0)
            cp = c & 0x07, len = 4;
        else
            return fail("invalid UTF-8 lead byte", i);
        // Checked before the continuation bytes are read, since the lead byte alone decides how
        // many must follow.
        if (i + len > s.size()) return fail("truncated UTF-8 sequence", i);
        for (size_t k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return fail("invalid UTF-8 continuation byte", i + k);
            cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest code point that needs each length. The bytes C1 81 decode to 0x41, which is
        // below 0x80 and belongs in one byte, so they are refused.
        static const unsigned kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len]) return fail("overlong UTF-8 sequence", i);
        int b = UnicodeToCp1252(cp);
        if (b < 0) {
            char what[80];
            std::snprintf(what, sizeof what, "character U+%04X has no Windows-1252 code", cp);
            return fail(what, i);
        }
        out.push_back(static_cast<char>(b));
        i += len;
    }
    return out;
}

std::string Cp1252ToUtf8(const std::string& cp) {
    std::string out;
    for (unsigned char c : cp) {
        unsigned u = Cp1252ToUnicode(c);
        if (u == 0) u = 0xFFFD;
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            // Three bytes are enough: neither the table nor U+FFFD goes past U+FFFF.
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            // CR LF is one line end; without this skip it would add an empty line and shift the
            // later line numbers.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur.push_back(c);
        }
    }
    // Only a last line without a line end is left over here, so "a\n" gives one line, not two.
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Steps over n words and keeps the spacing inside the rest, which joining the split words would
// lose. With n or fewer words the result is empty.
std::string SourceLine::After(size_t n) const {
    size_t p = 0;
    for (size_t k = 0; k < n && p < text.size(); ++k) {
        p = text.find_first_not_of(" \t", p);
        if (p == std::string::npos) return "";
        p = text.find_first_of(" \t", p);
        if (p == std::string::npos) return "";
    }
    return Trim(text.substr(p));
}

std::string SourceLine::Fault(const std::string& why) const {
    return "line " + std::to_string(number) + ": " + why;
}

std::vector<SourceLine> SourceLines(const std::string& text) {
    std::vector<SourceLine> out;
    const std::vector<std::string> lines = SplitLines(text);
    for (size_t ln = 0; ln < lines.size(); ++ln) {
        SourceLine l;
        l.text = Trim(lines[ln]);
        // Only a ';' at the start drops the line; one further on stays part of the text.
        if (l.text.empty() || l.text[0] == ';') continue;
        // Counted over all lines, including those left out, so a reported number matches the
        // source file.
        l.number = static_cast<int>(ln + 1);
        for (size_t p = 0; p < l.text.size();) {
            size_t q = l.text.find_first_of(" \t", p);
            if (q == std::string::npos) q = l.text.size();
            // In a run of blanks q equals p, so no empty word is stored.
            if (q > p) l.words.push_back(l.text.substr(p, q - p));
            p = q + 1;
        }
        out.push_back(std::move(l));
    }
    return out;
}

bool ParseNumberedTexts(const std::string& src, std::vector<NumberedText>* out, std::string* why) {
    out->clear();
    // Starts below zero so that 0 is allowed as the first number.
    int last = -1;
    for (const SourceLine& source : SourceLines(src)) {
        const std::string& line = source.text;
        auto fail = [&](const std::string& what) {
            if (why) *why = source.Fault(what);
            return false;
        };
        size_t p = 0;
        long n = 0;
        while (p < line.size() && line[p] >= '0' && line[p] <= '9') {
            n = n * 10 + (line[p] - '0');
            // Tested after each digit, so n cannot overflow however long the digits run; 100000
            // itself still passes.
            if (n > 100000) return fail("number too large");
            ++p;
        }
        if (p == 0) return fail("expected a text number at the start of the line");
        if (p < line.size() && line[p] != ' ' && line[p] != '\t')
            return fail("expected a blank after the number");
        if (n <= last)
            return fail("number " + std::to_string(n) + " does not follow " + std::to_string(last));
        // Trimmed before the escapes are resolved, so a "\n" written at the end of a text
        // survives. A number with nothing after it gives an empty text.
        std::string raw = Trim(line.substr(p));
        std::string text;
        for (size_t i = 0; i < raw.size(); ++i) {
            // A single backslash as the last character has nothing to escape and is kept as it is.
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                char e = raw[i + 1];
                if (e == 'n')
                    text.push_back('\n');
                else if (e == '\\')
                    text.push_back('\\');
                else
                    return fail(std::string("unknown escape \\") + e);
                ++i;
            } else {
                text.push_back(raw[i]);
            }
        }
        NumberedText t;
        t.number = static_cast<int>(n);
        t.text = text;
        t.line = source.number;
        out->push_back(t);
        last = static_cast<int>(n);
    }
    return true;
}

} // namespace datagen
