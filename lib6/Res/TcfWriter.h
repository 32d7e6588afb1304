// TCF_WRITER: writes text containers, one entry per line: `#TYPE(paren){brace}` CR LF. It
// refuses what the reader would not give back unchanged: a type code that is not four
// characters, a '#' anywhere (it starts the next entry), a '}' in the brace text, a ')' or '{'
// in the parenthesised text, and zero bytes. Line ends inside the braces are allowed.
#pragma once

#include <string>

class TCF_WRITER {
public:
    // An entry of the type "TEXT" whose parenthesised part is its number among the texts.
    bool AddText(const std::string& text);
    bool Add(const std::string& type, const std::string& paren, const std::string& brace);
    void AddComment(const std::string& text); // free text before the next '#'; '#' is dropped
    const std::string& Text() const { return text; }
    bool Save(const char* path) const;

private:
    std::string text;
    int texts = 0;
};
