// Text helpers: Windows-1252 conversion of the UTF-8 sources and the parser of numbered text
// sources (data-src/texts/*.txt).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace datagen {

// UTF-8 to Windows-1252. nullopt when the input is not valid UTF-8 or holds a character the code
// page lacks; *why names it (with its byte offset).
std::optional<std::string> Utf8ToCp1252(const std::string& utf8, std::string* why = nullptr);
std::string Cp1252ToUtf8(const std::string& cp);
// The Unicode code point of a Windows-1252 byte (0 for the five undefined bytes).
unsigned Cp1252ToUnicode(unsigned char c);

// A numbered text source: one text per line, "<number> <text>", numbers strictly increasing;
// blank lines and lines starting with ';' are ignored; "\n" in a text is a line break and "\\" a
// backslash. The text is taken from the first non-blank character after the number up to the
// end of the line, trailing blanks removed.
struct NumberedText {
    int number = 0;
    std::string text; // UTF-8 as in the source
    int line = 0;
};
bool ParseNumberedTexts(const std::string& src, std::vector<NumberedText>* out, std::string* why);

// Splits text into lines (LF, CR LF or CR), without the line ends.
std::vector<std::string> SplitLines(const std::string& text);
std::string Trim(const std::string& s);

// One line of a data-source file that carries content (see SourceLines).
struct SourceLine {
    int number = 0;                 // from 1
    std::string text;               // without leading and trailing blanks and tabs
    std::vector<std::string> words; // the text split at blanks and tabs
    // The text after the first n words, without leading and trailing blanks (the whole text for 0).
    std::string After(size_t n) const;
    // "line N: why": how every parser of a data-source file names a fault.
    std::string Fault(const std::string& why) const;
};
// The lines of a data-source file (LF, CR LF or CR) with their numbers, leaving out the blank lines
// and the comment lines (';' as the first character after the blanks).
std::vector<SourceLine> SourceLines(const std::string& text);

} // namespace datagen
