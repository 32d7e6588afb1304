// INIFILE: sectioned settings text. Section headers "[name]", lines "key = value", whole-line
// comments starting with ';'. Section names and keys are stored in lower case without blanks
// (space, tab, CR, LF) and found whatever their case and blanks; values keep everything between
// the '=' and the line end except leading and trailing white space.
#pragma once

#include "Common/Tools.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

struct INIFILE_ENTRY {
    char* key;   // owned, normalised
    char* value; // owned
};

struct INIFILE_SECTION {
    char* name;    // owned, normalised
    HTAB* entries; // 1013 buckets keyed by entry key
    PSET* order;   // the entries in file order
};

struct INIFILE {
    HTAB* sections; // 1013 buckets keyed by section name
    PSET* order;    // the sections in file order
};

constexpr uint32_t INIFILE_BUCKETS = 1013;

// Null when the file cannot be opened (nothing logged) or memory runs out.
INIFILE* INIFILE_Load(const char* path);
INIFILE* INIFILE_LoadFromMemory(const char* data, int32_t length);
// The value owned by the table, or null.
const char* INIFILE_Get(const INIFILE* table, const char* section, const char* key);
void INIFILE_Free(INIFILE* table);

// Enumeration in file order (for tools).
int32_t INIFILE_SectionCount(const INIFILE* table);
const INIFILE_SECTION* INIFILE_SectionAt(const INIFILE* table, int32_t i);
int32_t INIFILE_EntryCount(const INIFILE_SECTION* section);
const INIFILE_ENTRY* INIFILE_EntryAt(const INIFILE_SECTION* section, int32_t i);

// Writes sectioned settings text (CR LF lines). It refuses (false, logged) what the reader would
// not give back unchanged: names with white space or line ends, section names with ']', keys
// with '=' or starting with ';' or '[', values with line ends or leading/trailing white space,
// a key repeated within a section, a key before the first section.
class INIFILE_WRITER {
public:
    bool AddSection(const std::string& name);
    bool Add(const std::string& key, const std::string& value);
    bool AddComment(const std::string& text); // "; text"
    const std::string& Text() const { return text; }
    bool Save(const char* path) const;

private:
    std::string text;
    std::string section; // normalised name of the current section
    bool inSection = false;
    std::map<std::string, std::set<std::string>> keys; // normalised keys per section
};
