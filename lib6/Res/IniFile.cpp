/*
 * Reads sectioned settings text into hash tables and, in its second half, writes such text. Both
 * loaders open a stream and pass it to Parse, which feeds ParseLine line by line and carries the
 * current section from one call to the next. Sections and entries are held in a hash table for
 * lookup by normalised name and in a pointer set for file order; the hash table is the one that
 * releases them. The writer collects its text in memory and remembers the keys written, so that it
 * can refuse what the parser would alter.
 */
#include "Res/IniFile.h"

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"
#include "Res/FileLoad.h"

#include <cstdio>
#include <cstring>

namespace {

// The characters Normalise removes from names. Vertical tab and form feed are not among them, so
// these stay part of a name although IsSpace trims them around lines and values.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A copy without blanks, ASCII letters in lower case.
char* Normalise(const char* s, size_t length) {
    // Normalising can drop characters but not add any, so the input length plus the zero is
    // enough.
    auto* out = static_cast<char*>(CORV_GETMEM(static_cast<uint32_t>(length) + 1));
    if (out == nullptr) return nullptr;
    size_t k = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = s[i];
        if (IsBlank(c)) continue;
        // Letters outside A-Z keep their case, whatever the locale.
        out[k++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    out[k] = '\0';
    return out;
}

// A plain strcmp is enough because stored keys and lookup keys have both been through Normalise.
int CompareText(const void* key, const void* itemKey) {
    return std::strcmp(static_cast<const char*>(key), static_cast<const char*>(itemKey));
}
const void* SectionKey(const void* item) {
    return static_cast<const INIFILE_SECTION*>(item)->name;
}
const void* EntryKey(const void* item) {
    return static_cast<const INIFILE_ENTRY*>(item)->key;
}

void FreeEntry(void* p) {
    auto* e = static_cast<INIFILE_ENTRY*>(p);
    CORV_FREEMEM(e->key);
    CORV_FREEMEM(e->value);
    CORV_FREEMEM(e);
}

void FreeSection(void* p) {
    auto* s = static_cast<INIFILE_SECTION*>(p);
    htab_destroy(s->entries, FreeEntry);
    // The set lists the same entries htab_destroy has just released, so it gets no release
    // function; passing one would free them twice.
    pset_free(s->order, nullptr);
    CORV_FREEMEM(s->name);
    CORV_FREEMEM(s);
}

INIFILE* NewTable() {
    auto* t = static_cast<INIFILE*>(CORV_GETMEM(sizeof(INIFILE)));
    if (t == nullptr) return nullptr;
    t->sections = htab_create(INIFILE_BUCKETS, CompareText, htab_hashString, SectionKey);
    t->order = pset_new();
    if (t->sections == nullptr || t->order == nullptr) {
        INIFILE_Free(t);
        return nullptr;
    }
    return t;
}

// Handles one line (zero-terminated, without its LF). False when memory runs out.
bool ParseLine(INIFILE* t, const char* line, INIFILE_SECTION** current) {
    while (IsSpace(*line))
        ++line;
    // A ';' starts a comment just at the beginning of a line: "a = b ; c" has the value "b ; c".
    if (*line == '\0' || *line == ';') return true;
    const size_t len = std::strlen(line);
    if (*line == '[') {
        char* stripped = Normalise(line, len); // lower case does not change the brackets
        if (stripped == nullptr) return false;
        const size_t n = std::strlen(stripped);
        // The bracket must be the last character left, so "[a] ; note" is ignored as well, and the
        // lines after it go to the section before.
        if (n < 2 || stripped[n - 1] != ']') {
            CORV_FREEMEM(stripped);
            return true; // no closing bracket: ignored, the current section stays
        }
        // Cutting off the closing bracket leaves the bare name behind the opening one: "[ Main
        // Menu ]" gives "mainmenu", and "[]" gives an empty name, which is accepted.
        stripped[n - 1] = '\0';
        const char* name = stripped + 1;
        auto* s = static_cast<INIFILE_SECTION*>(htab_find(t->sections, name));
        // A header that repeats a known name reopens that section, and it keeps its first place in
        // the file order.
        if (s == nullptr) {
            s = static_cast<INIFILE_SECTION*>(CORV_GETMEM(sizeof(INIFILE_SECTION)));
            if (s == nullptr) {
                CORV_FREEMEM(stripped);
                return false;
            }
            s->name = static_cast<char*>(CORV_GETMEM(static_cast<uint32_t>(std::strlen(name)) + 1));
            s->entries = htab_create(INIFILE_BUCKETS, CompareText, htab_hashString, EntryKey);
            s->order = pset_new();
            if (s->name == nullptr || s->entries == nullptr || s->order == nullptr) {
                CORV_FREEMEM(stripped);
                if (s->name == nullptr) s->name = static_cast<char*>(CORV_GETMEM(1));
                FreeSection(s);
                return false;
            }
            // The name must be filled in before the insertion, because the table reaches an item's
            // key through SectionKey.
            std::strcpy(s->name, name);
            if (htab_insert(t->sections, s) != 0) {
                CORV_FREEMEM(stripped);
                FreeSection(s);
                return false;
            }
            if (pset_append(t->order, s) != 0) {
                CORV_FREEMEM(stripped);
                return false; // the section is in the table and released with it
            }
        }
        CORV_FREEMEM(stripped);
        *current = s;
        return true;
    }
    // The first '=' divides the line, so "a = b=c" has the value "b=c". A line without '=' or
    // ahead of the first section is skipped and does not count as an error.
    const char* eq = std::strchr(line, '=');
    if (eq == nullptr || *current == nullptr) return true;
    const char* v = eq + 1;
    while (IsSpace(*v))
        ++v;
    const char* vEnd = line + len;
    // The lower bound stops the trimming at an empty value: for "a =" both pointers meet at the
    // line's end and the value becomes "".
    while (vEnd > v && IsSpace(vEnd[-1]))
        --vEnd;
    auto* e = static_cast<INIFILE_ENTRY*>(CORV_GETMEM(sizeof(INIFILE_ENTRY)));
    if (e == nullptr) return false;
    e->key = Normalise(line, static_cast<size_t>(eq - line));
    e->value = static_cast<char*>(CORV_GETMEM(static_cast<uint32_t>(vEnd - v) + 1));
    if (e->key == nullptr || e->value == nullptr) {
        FreeEntry(e);
        return false;
    }
    std::memcpy(e->value, v, static_cast<size_t>(vEnd - v));
    e->value[vEnd - v] = '\0';
    if (htab_insert((*current)->entries, e) != 0) {
        FreeEntry(e);
        return false;
    }
    // Once inserted, the entry belongs to the section's table. A failed append must not free it
    // here, since Parse then releases the whole table.
    return pset_append((*current)->order, e) == 0;
}

INIFILE* Parse(FILE* f) {
    INIFILE* t = NewTable();
    if (t == nullptr) return nullptr;
    INIFILE_SECTION* current = nullptr;
    while (char* line = tools_getline(f)) {
        const bool ok = ParseLine(t, line, &current);
        // The line is freed before the result is examined, so the error path does not leak it.
        // Entries hold their own copies.
        CORV_FREEMEM(line);
        // ParseLine reports nothing but lack of memory, so malformed lines do not end up here, and
        // a partly filled table is not returned.
        if (!ok) {
            LogError("INIFILE_Load: no memory.");
            INIFILE_Free(t);
            return nullptr;
        }
    }
    return t;
}

} // namespace

INIFILE* INIFILE_Load(const char* path) {
    if (path == nullptr) return nullptr;
    const std::string real = plat::ResolvePath(path);
    // Keeps out directories, which fopen can open for reading on some systems.
    if (!plat::IsRegularFile(path)) return nullptr;
    FILE* f = std::fopen(real.c_str(), "rb");
    if (f == nullptr) return nullptr;
    INIFILE* t = Parse(f);
    std::fclose(f);
    return t;
}

INIFILE* INIFILE_LoadFromMemory(const char* data, int32_t length) {
    // No data gives an empty table instead of null. fmemopen is allowed to refuse a size of zero,
    // so that case must not reach it.
    if (data == nullptr || length <= 0) return NewTable();
    // The cast is needed for fmemopen's signature; the read mode leaves data untouched.
    FILE* f = fmemopen(const_cast<char*>(data), static_cast<size_t>(length), "rb");
    if (f == nullptr) return nullptr;
    INIFILE* t = Parse(f);
    std::fclose(f);
    return t;
}

// Both names are normalised as in the parser, so "Screen Width" finds the key "screenwidth". Null
// means not found or out of memory, while "a =" yields an empty string. The result points into the
// table and is valid until INIFILE_Free.
const char* INIFILE_Get(const INIFILE* table, const char* section, const char* key) {
    if (table == nullptr || section == nullptr || key == nullptr) return nullptr;
    char* s = Normalise(section, std::strlen(section));
    char* k = Normalise(key, std::strlen(key));
    const char* value = nullptr;
    if (s != nullptr && k != nullptr) {
        const auto* sec = static_cast<const INIFILE_SECTION*>(htab_find(table->sections, s));
        if (sec != nullptr) {
            const auto* e = static_cast<const INIFILE_ENTRY*>(htab_find(sec->entries, k));
            if (e != nullptr) value = e->value;
        }
    }
    CORV_FREEMEM(s);
    CORV_FREEMEM(k);
    return value;
}

void INIFILE_Free(INIFILE* table) {
    if (table == nullptr) return;
    htab_destroy(table->sections, FreeSection);
    pset_free(table->order, nullptr);
    CORV_FREEMEM(table);
}

int32_t INIFILE_SectionCount(const INIFILE* table) {
    return table == nullptr ? 0 : pset_count(table->order);
}

const INIFILE_SECTION* INIFILE_SectionAt(const INIFILE* table, int32_t i) {
    return table == nullptr ? nullptr : static_cast<const INIFILE_SECTION*>(pset_get(table->order, i));
}

int32_t INIFILE_EntryCount(const INIFILE_SECTION* section) {
    return section == nullptr ? 0 : pset_count(section->order);
}

const INIFILE_ENTRY* INIFILE_EntryAt(const INIFILE_SECTION* section, int32_t i) {
    return section == nullptr ? nullptr : static_cast<const INIFILE_ENTRY*>(pset_get(section->order, i));
}

// ---- writer -------------------------------------------------------------------------------------

namespace {

// Tests for white space and the zero byte; other control characters, such as 0x01, pass.
bool HasBlankOrControl(const std::string& s) {
    for (char c : s)
        if (IsSpace(c) || c == '\0') return true;
    return false;
}

// Folds case as Normalise does. Blanks need no removal, because names that hold them have been
// refused by then.
std::string Lower(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

bool INIFILE_WRITER::AddSection(const std::string& name) {
    if (HasBlankOrControl(name) || name.find(']') != std::string::npos) {
        LogError("INIFILE_WRITER::AddSection, section name '%s' cannot be read back.", name.c_str());
        return false;
    }
    text += "[" + name + "]\r\n";
    inSection = true;
    // The lower-case name selects the key set, so "[Main]" after "[main]" goes on with the same
    // set, just as the reader merges both into one section.
    section = Lower(name);
    return true;
}

bool INIFILE_WRITER::Add(const std::string& key, const std::string& value) {
    if (!inSection) {
        LogError("INIFILE_WRITER::Add, key '%s' before the first section.", key.c_str());
        return false;
    }
    if (HasBlankOrControl(key) || key.find('=') != std::string::npos ||
        (!key.empty() && (key[0] == ';' || key[0] == '['))) {
        LogError("INIFILE_WRITER::Add, key '%s' cannot be read back.", key.c_str());
        return false;
    }
    // The explicit length 3 puts the zero byte into the set; without it the string would end
    // before that byte.
    if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos ||
        (!value.empty() && (IsSpace(value.front()) || IsSpace(value.back())))) {
        LogError("INIFILE_WRITER::Add, value of '%s' cannot be read back.", key.c_str());
        return false;
    }
    // This check comes last because it records the key: an entry refused above does not block a
    // later, valid one with the same key.
    if (!keys[section].insert(Lower(key)).second) {
        LogError("INIFILE_WRITER::Add, key '%s' repeated in its section.", key.c_str());
        return false;
    }
    text += key + " = " + value + "\r\n";
    return true;
}

bool INIFILE_WRITER::AddComment(const std::string& comment) {
    if (comment.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        LogError("INIFILE_WRITER::AddComment, comment holds a line end.");
        return false;
    }
    text += "; " + comment + "\r\n";
    return true;
}

bool INIFILE_WRITER::Save(const char* path) const {
    // FILE_Save returns the length written, so 0 for an empty text is a success too.
    return FILE_Save(path, text.data(), static_cast<int32_t>(text.size())) >= 0;
}
