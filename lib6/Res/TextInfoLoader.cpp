/*
 * Keeps lines of the form #key = "value" and the plain lines between them as one linked list in
 * file order, so that a loaded text can be changed and written again. useData cuts a buffer into
 * lines and appends an entry for each, SetValue and AddPlainLine change the list from code, and
 * BuildText turns it back into text for Save. A key entry holds its value whole and also split at
 * commas. The getters go through Find, which records in notFound whether the key existed.
 */
#include "Res/TextInfoLoader.h"

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Res/FileLoad.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Takes a length because the parser passes pieces of a larger buffer that have no zero of their
// own.
char* CopyText(const char* s, uint32_t length) {
    auto* c = static_cast<char*>(CORV_GETMEM(length + 1));
    if (c == nullptr) return nullptr;
    if (length > 0) std::memcpy(c, s, length);
    c[length] = '\0';
    return c;
}

void FreeEntry(TIL_ENTRY* e) {
    if (e == nullptr) return;
    CORV_FREEMEM(e->key);
    CORV_FREEMEM(e->value);
    if (e->items != nullptr) {
        CORV_FREEMEM(e->items[0]); // the one block all items point into
        CORV_FREEMEM(e->items);
    }
    CORV_FREEMEM(e);
}

TIL_ENTRY* NewEntry() {
    auto* e = static_cast<TIL_ENTRY*>(CORV_GETMEM(sizeof(TIL_ENTRY)));
    // Zeroing lets FreeEntry take an entry that is only partly filled, and leaves a plain line
    // with a null key and no items.
    if (e != nullptr) std::memset(e, 0, sizeof(TIL_ENTRY));
    return e;
}

} // namespace

void TextInfoLoader::Clear() {
    TIL_ENTRY* e = first;
    while (e != nullptr) {
        // The link must be read before the entry that holds it is freed.
        TIL_ENTRY* next = e->next;
        FreeEntry(e);
        e = next;
    }
    first = last = nullptr;
}

bool TextInfoLoader::Append(TIL_ENTRY* e) {
    if (e == nullptr) return false;
    e->next = nullptr;
    if (last != nullptr)
        last->next = e;
    else
        first = e;
    last = e;
    return true;
}

// Sets value and items of a key entry (the value's length bytes; no value for null).
bool TextInfoLoader::SetEntryValue(TIL_ENTRY* e, const char* value, uint32_t length) {
    char* v = nullptr;
    char** items = nullptr;
    int32_t n = 0;
    if (value != nullptr) {
        v = CopyText(value, length);
        char* block = CopyText(value, length);
        // There is one item more than there are commas: "a,,b" has three, the middle one empty,
        // and an empty value has one empty item. The split needs a second copy because it
        // overwrites the commas, which the whole value keeps.
        n = 1;
        for (uint32_t i = 0; i < length; ++i)
            if (value[i] == ',') ++n;
        items = static_cast<char**>(CORV_GETMEM(static_cast<uint32_t>(n) * sizeof(char*)));
        if (v == nullptr || block == nullptr || items == nullptr) {
            CORV_FREEMEM(v);
            CORV_FREEMEM(block);
            CORV_FREEMEM(items);
            return false;
        }
        // The items are the pieces between commas, each zero-terminated in one block.
        int32_t k = 0;
        items[k++] = block;
        for (uint32_t i = 0; i < length; ++i) {
            if (block[i] == ',') {
                block[i] = '\0';
                // For "10,20" the items start at offsets 0 and 3 of the block. The index stays
                // below n because both loops see the same commas.
                items[k++] = block + i + 1;
            }
        }
    }
    // The old storage goes last, so a failed allocation leaves the entry as it was, and value may
    // even point into the entry's own old text.
    CORV_FREEMEM(e->value);
    if (e->items != nullptr) {
        CORV_FREEMEM(e->items[0]);
        CORV_FREEMEM(e->items);
    }
    e->value = v;
    e->items = items;
    e->itemCount = n;
    return true;
}

// Appends to the entries already present; call Clear first to replace them. False can mean a
// missing quotation mark, with the remaining lines still read, or lack of memory, which stops at
// once and keeps the entries made so far.
bool TextInfoLoader::useData(const char* text, int32_t size) {
    if (text == nullptr) return false;
    bool ok = true;
    int32_t pos = 0;
    while (pos < size) {
        // One line: up to CR LF, a lone LF or a lone CR.
        int32_t end = pos;
        while (end < size && text[end] != '\r' && text[end] != '\n')
            ++end;
        int32_t next = end;
        // CR LF is stepped over as one line end, or an empty plain line would appear after each
        // line. A line end at the very end of the data adds no further entry.
        if (next < size) {
            if (text[next] == '\r' && next + 1 < size && text[next + 1] == '\n')
                next += 2;
            else
                next += 1;
        }
        // The line's text ends at a NUL byte as well.
        const auto* nul =
            static_cast<const char*>(std::memchr(text + pos, '\0', static_cast<size_t>(end - pos)));
        const char* line = text + pos;
        const auto lineLen = static_cast<uint32_t>((nul != nullptr ? nul : text + end) - line);
        pos = next;

        TIL_ENTRY* e = NewEntry();
        if (e == nullptr) return false;
        // The key runs from the '#' to the first blank, so #speed = "10,20" has the key "speed".
        const char* blank = lineLen > 0 && line[0] == '#'
                                ? static_cast<const char*>(std::memchr(line + 1, ' ', lineLen - 1))
                                : nullptr;
        if (blank == nullptr) {
            // A plain line, or a '#' line without a blank: stored verbatim.
            e->plainLine = true;
            e->value = CopyText(line, lineLen);
            if (e->value == nullptr) {
                FreeEntry(e);
                return false;
            }
            Append(e);
            continue;
        }
        const char* lineEnd = line + lineLen;
        e->key = CopyText(line + 1, static_cast<uint32_t>(blank - line - 1));
        // What stands between the blank and the opening quotation mark is not examined, so #speed
        // "10" gives the same entry. Text after the closing mark is dropped.
        const auto* open =
            static_cast<const char*>(std::memchr(blank, '"', static_cast<size_t>(lineEnd - blank)));
        const char* close = open != nullptr ? static_cast<const char*>(std::memchr(
                                                  open + 1, '"', static_cast<size_t>(lineEnd - open - 1)))
                                            : nullptr;
        const char* vStart = nullptr;
        const char* vEnd = nullptr;
        if (close != nullptr) {
            vStart = open + 1;
            vEnd = close;
        } else {
            // Without any quotation mark the value starts at the blank itself: #speed = 10 gives "
            // = 10". With an opening mark alone, it runs from there to the line's end.
            vStart = open != nullptr ? open + 1 : blank;
            vEnd = lineEnd;
            LogError("TextInfoLoader::useData, could not find quotation mark ending. (size:%d)",
                     static_cast<int>(size));
            LogError("data dump: %.*s", static_cast<int>(vEnd - vStart), vStart);
            ok = false;
        }
        if (e->key == nullptr || !SetEntryValue(e, vStart, static_cast<uint32_t>(vEnd - vStart))) {
            FreeEntry(e);
            return false;
        }
        Append(e);
    }
    return ok;
}

bool TextInfoLoader::Load(const char* path) {
    if (path == nullptr || !FILE_Exists(path)) return false;
    int32_t size = 0;
    auto* data = static_cast<char*>(FILE_Load(path, nullptr, &size));
    if (data == nullptr) return false;
    const bool r = useData(data, size);
    CORV_FREEMEM(data);
    return r;
}

char* TextInfoLoader::BuildText(uint32_t* lengthOut) const {
    uint64_t total = 0;
    for (const TIL_ENTRY* e = first; e != nullptr; e = e->next) {
        const uint64_t v = e->value != nullptr ? std::strlen(e->value) : 0;
        // The 8 is one '#', four characters between key and value, the closing mark and CR LF:
        // "speed" with "10" takes 5 + 2 + 8 = 15 bytes. This must match what the second loop
        // writes, as put does not check the space left.
        total += e->plainLine ? v + 2 : std::strlen(e->key) + v + 8; // #k = "v" CR LF
    }
    // The sum is kept in 64 bits so that it cannot wrap before this test, which also keeps the
    // length within a signed 32-bit number.
    if (total >= 0x7FFFFFFFu) return nullptr;
    auto* text = static_cast<char*>(CORV_GETMEM(static_cast<uint32_t>(total) + 1));
    if (text == nullptr) return nullptr;
    char* p = text;
    auto put = [&p](const char* s) {
        const size_t n = std::strlen(s);
        std::memcpy(p, s, n);
        p += n;
    };
    for (const TIL_ENTRY* e = first; e != nullptr; e = e->next) {
        const char* v = e->value != nullptr ? e->value : "";
        if (e->plainLine) {
            put(v);
        } else {
            put("#");
            put(e->key);
            put(" = \"");
            put(v);
            put("\"");
        }
        put("\r\n");
    }
    *p = '\0';
    if (lengthOut != nullptr) *lengthOut = static_cast<uint32_t>(p - text);
    return text;
}

bool TextInfoLoader::Save(const char* path, bool overwrite) const {
    if (path == nullptr) return false;
    uint32_t length = 0;
    char* text = BuildText(&length);
    if (text == nullptr) return false;
    int16_t h = -1;
    // Without overwrite the list is added behind the existing content; if the file cannot be
    // opened that way, it is created.
    if (!overwrite) h = OpenFile(path, BL_OPEN_APPEND);
    if (h < 0) h = OpenFile(path, BL_OPEN_NEW);
    bool ok = h >= 0;
    if (ok && length > 0) ok = WriteFile(h, text, length) == 0;
    // A failed close counts as a failed save, since a write error may not show before then.
    if (h >= 0 && CloseFile(h) != 0) ok = false;
    CORV_FREEMEM(text);
    return ok;
}

// Searches from the front and ignores case. If a loaded text repeats a key, the first entry wins,
// though BuildText still writes them all. A null key counts as not found.
TIL_ENTRY* TextInfoLoader::Find(const char* key) {
    notFound = false;
    if (key != nullptr) {
        for (TIL_ENTRY* e = first; e != nullptr; e = e->next)
            if (!e->plainLine && strcasecmp(e->key, key) == 0) return e;
    }
    notFound = true;
    return nullptr;
}

bool TextInfoLoader::Exists(const char* key) {
    return Find(key) != nullptr;
}

// A negative index gives the whole value: for "10,20", -1 gives "10,20", 1 gives "20" and 2 gives
// null. An index beyond the items leaves notFound false, since the key itself exists. The pointer
// is valid until the value is set again or the list is cleared.
const char* TextInfoLoader::GetString(const char* key, int32_t index) {
    TIL_ENTRY* e = Find(key);
    if (e == nullptr) return nullptr;
    if (index < 0) return e->value;
    if (index < e->itemCount) return e->items[index];
    return nullptr;
}

// Reading stops at the first character that is no digit, so "10,20" read whole gives 10. Text
// without a number gives 0 like a missing key; notFound tells the two apart.
int32_t TextInfoLoader::GetInt(const char* key, int32_t index) {
    const char* s = GetString(key, index);
    if (s == nullptr) return 0;
    errno = 0;
    const long v = std::strtol(s, nullptr, 10);
    // Matters where long has 64 bits: "3000000000" becomes 2147483647 instead of being cut to its
    // low 32 bits.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

double TextInfoLoader::GetFloat(const char* key, int32_t index) {
    const char* s = GetString(key, index);
    return s == nullptr ? 0.0 : std::strtod(s, nullptr);
}

bool TextInfoLoader::GetBool(const char* key, int32_t index) {
    const char* s = GetString(key, index);
    if (s == nullptr) return false;
    // The forms with a leading blank match items after a comma and a blank, as in "0, 1", and
    // unquoted lines such as #flag 1, whose value starts at the blank.
    return strcasecmp(s, "true") == 0 || strcasecmp(s, " true") == 0 || std::strcmp(s, "1") == 0 ||
           std::strcmp(s, " 1") == 0;
}

int32_t TextInfoLoader::GetCount(const char* key) {
    TIL_ENTRY* e = Find(key);
    return e == nullptr ? 0 : e->itemCount;
}

bool TextInfoLoader::SetValue(const char* key, const char* value) {
    // A blank would end the key early when the text is read again, and a line end would split the
    // entry.
    if (key == nullptr || key[0] == '\0' || std::strpbrk(key, " \r\n") != nullptr) {
        LogError("TextInfoLoader::SetValue, key '%s' cannot be written.", key != nullptr ? key : "(null)");
        return false;
    }
    if (value != nullptr && std::strpbrk(value, "\"\r\n") != nullptr) {
        LogError("TextInfoLoader::SetValue, value of '%s' holds a quotation mark or a line end.", key);
        return false;
    }
    const bool saveNotFound = notFound;
    TIL_ENTRY* e = Find(key);
    // The search above is internal, so the caller's last lookup result is put back.
    notFound = saveNotFound;
    const uint32_t vlen = value != nullptr ? static_cast<uint32_t>(std::strlen(value)) : 0;
    // A null value leaves the entry without value or items. BuildText writes it as "", which loads
    // again as an empty value with one item.
    if (e != nullptr) return SetEntryValue(e, value, vlen);
    e = NewEntry();
    if (e == nullptr) return false;
    e->key = CopyText(key, static_cast<uint32_t>(std::strlen(key)));
    if (e->key == nullptr || !SetEntryValue(e, value, vlen)) {
        FreeEntry(e);
        return false;
    }
    return Append(e);
}

bool TextInfoLoader::AddPlainLine(const char* text) {
    // A leading '#' is refused because the line could be read again as a key entry.
    if (text == nullptr || text[0] == '#' || std::strpbrk(text, "\r\n") != nullptr) {
        LogError("TextInfoLoader::AddPlainLine, line cannot be written as a plain line.");
        return false;
    }
    TIL_ENTRY* e = NewEntry();
    if (e == nullptr) return false;
    e->plainLine = true;
    e->value = CopyText(text, static_cast<uint32_t>(std::strlen(text)));
    if (e->value == nullptr) {
        FreeEntry(e);
        return false;
    }
    return Append(e);
}
