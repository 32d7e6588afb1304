/*
 * Collects text container entries in one string for Save to write, with Add checking and appending
 * every entry, also those that AddText numbers.
 */
#include "Res/TcfWriter.h"

#include "Base/LogSys.h"
#include "Res/FileLoad.h"

bool TCF_WRITER::Add(const std::string& type, const std::string& paren, const std::string& brace) {
    // Built by count, since a literal "\0" would turn into an empty string and the zero byte would
    // be missing from the sets below.
    const std::string zero(1, '\0');
    if (type.size() != 4 || type.find_first_of("#" + zero) != std::string::npos) {
        LogError("TCF_WRITER::Add, type code '%s' is not four characters.", type.c_str());
        return false;
    }
    if (paren.find_first_of("#){" + zero) != std::string::npos) {
        LogError("TCF_WRITER::Add, parenthesised text '%s' holds '#', ')', '{' or a zero byte.",
                 paren.c_str());
        return false;
    }
    if (brace.find_first_of("#}" + zero) != std::string::npos) {
        LogError("TCF_WRITER::Add, text '%s' holds '#', '}' or a zero byte.", brace.c_str());
        return false;
    }
    text += "#" + type + "(" + paren + "){" + brace + "}\r\n";
    // Direct calls with "TEXT" count too, so numbers start at 0 and a refused text uses none up.
    if (type == "TEXT") ++texts;
    return true;
}

bool TCF_WRITER::AddText(const std::string& brace) {
    return Add("TEXT", std::to_string(texts), brace);
}

void TCF_WRITER::AddComment(const std::string& comment) {
    for (char c : comment)
        if (c != '#') text += c;
    text += "\r\n";
}

bool TCF_WRITER::Save(const char* path) const {
    return FILE_Save(path, text.data(), static_cast<int32_t>(text.size())) >= 0;
}
