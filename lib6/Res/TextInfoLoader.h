// TextInfoLoader: key/value text. Key lines are `#key = "value"`; every other line is kept
// verbatim, so a file can be changed and written back unchanged apart from the changed values.
//
// Line rule: a line ends at CR LF, at a lone LF or at a lone CR; the line end is not part of the
// line. (Files are written with CR LF; files with LF only read the same way.) A NUL byte ends
// the line's text.
// Key line: '#', the key up to the first blank (space), then the value between the first and
// the next quotation mark after that blank. Values are cut at commas into items, nothing
// trimmed. A line starting with '#' without any blank is no key line: it is kept as a plain
// line. Lookups compare keys without regard to case and take the first in file order.
#pragma once

#include <cstdint>

struct TIL_ENTRY {
    bool plainLine;    // not a key line: value holds the line
    char* key;         // owned; null for plain lines
    char* value;       // owned; null for a key set without a value
    int32_t itemCount; // 1 + commas in value for key lines; 0 for plain lines
    char** items;      // itemCount pointers into one owned block
    TIL_ENTRY* next;
};

class TextInfoLoader {
public:
    TextInfoLoader() = default;
    explicit TextInfoLoader(const char* path) { Load(path); }
    ~TextInfoLoader() { Clear(); }
    TextInfoLoader(const TextInfoLoader&) = delete;
    TextInfoLoader& operator=(const TextInfoLoader&) = delete;

    // Reads the file and appends its entries. False when the file cannot be opened (nothing
    // logged) or a closing quotation mark is missing (logged; the line is still stored).
    bool Load(const char* path);
    // Appends the entries parsed from size bytes of text. False for missing text, for a missing
    // closing quotation mark, or when memory runs out; true for size 0.
    bool useData(const char* text, int32_t size);
    // Writes every entry as one CR LF line: plain lines as stored, key entries as
    // #key = "value". overwrite: create or truncate; else append (creating the file).
    bool Save(const char* path, bool overwrite) const;
    // The text Save writes, in a new block from the memory manager (release with FreeMem).
    char* BuildText(uint32_t* lengthOut) const;

    bool Exists(const char* key);
    // index < 0: the whole value; 0 <= index < count: that item; else null.
    const char* GetString(const char* key, int32_t index);
    int32_t GetInt(const char* key, int32_t index);
    double GetFloat(const char* key, int32_t index);
    bool GetBool(const char* key, int32_t index); // "true", " true", "1", " 1" (any case)
    int32_t GetCount(const char* key);
    // Replaces the value of the first entry with key, or appends a new key entry. value null:
    // the entry keeps no value and 0 items. Refused (false, logged) for what a reader could not
    // read back: an empty key, a key with a blank, CR or LF, a value with a quotation mark, CR
    // or LF.
    bool SetValue(const char* key, const char* value);
    // Appends a plain line (a comment or blank line). Refused for a line with CR or LF, or one
    // that starts with '#' (it would read back as a key line).
    bool AddPlainLine(const char* text);
    void Clear();

    const TIL_ENTRY* FirstEntry() const { return first; }
    bool notFound = false;

private:
    TIL_ENTRY* Find(const char* key);
    bool Append(TIL_ENTRY* e);
    static bool SetEntryValue(TIL_ENTRY* e, const char* value, uint32_t length);

    TIL_ENTRY* first = nullptr;
    TIL_ENTRY* last = nullptr;
};
