// corvtool text list / keys dump / ini dump: the three text formats.
#include "Command.h"

#include "Res/Fcf.h"
#include "Res/FileLoad.h"
#include "Res/IniFile.h"
#include "Res/TextInfoLoader.h"

namespace corvtool {
namespace {

int TextList(const Args& a) {
    if (a.size() != 1) return Usage("text list", "expects one FILE");
    FCF_LIBRARY lib;
    // Zero means success here. Asking for the text type is what allows each item to be read as a C
    // string below.
    if (FCF_LoadTextContainer(&lib, a[0].c_str(), 0, FCF_TYPE_TEXT) != 0)
        return Fail(a[0], "cannot read the text container");
    Json j;
    j.BeginArray();
    for (int32_t i = 0; i < lib.Count(); ++i)
        j.String(static_cast<const char*>(lib.GetItem(i)));
    j.EndArray();
    return Emit(j);
}

int KeysDump(const Args& a) {
    if (a.size() != 1) return Usage("keys dump", "expects one FILE");
    const std::string& file = a[0];
    // Tested separately because a false from Load is reported as a missing quotation mark; a file
    // that is not there needs its own message.
    if (!FILE_Exists(file.c_str())) return Fail(file, "cannot open the file");
    TextInfoLoader t;
    const bool clean = t.Load(file.c_str());
    Json j;
    j.BeginObject().Key("keys").BeginArray();
    for (const TIL_ENTRY* e = t.FirstEntry(); e != nullptr; e = e->next) {
        // Lines that are not key lines stay in the entry list and are passed over here, so the
        // output does not show them.
        if (e->plainLine) continue;
        j.BeginObject().Field("key", e->key);
        j.Key("value");
        // A key without a value becomes null, which keeps it apart from a key whose value is an
        // empty string.
        if (e->value != nullptr)
            j.String(e->value);
        else
            j.Null();
        j.Key("items").BeginArray();
        for (int32_t i = 0; i < e->itemCount; ++i)
            j.String(e->items[i]);
        j.EndArray().EndObject();
    }
    j.EndArray().EndObject();
    // The output comes first so that a damaged file still shows its readable keys; the failure
    // below then replaces this exit code.
    const int rc = Emit(j);
    // What could be read is shown; a line without its closing quotation mark still fails.
    if (!clean) return Fail(file, "a key line lacks its closing quotation mark");
    return rc;
}

int IniDump(const Args& a) {
    if (a.size() != 1) return Usage("ini dump", "expects one FILE");
    // The loaded file belongs to this function until INIFILE_Free; null is the only failure it
    // reports.
    INIFILE* t = INIFILE_Load(a[0].c_str());
    if (t == nullptr) return Fail(a[0], "cannot open the file");
    Json j;
    j.BeginObject().Key("sections").BeginArray();
    for (int32_t s = 0; s < INIFILE_SectionCount(t); ++s) {
        const INIFILE_SECTION* sec = INIFILE_SectionAt(t, s);
        j.BeginObject().Field("name", sec->name).Key("keys").BeginArray();
        for (int32_t k = 0; k < INIFILE_EntryCount(sec); ++k) {
            const INIFILE_ENTRY* e = INIFILE_EntryAt(sec, k);
            j.BeginObject().Field("key", e->key).Field("value", e->value).EndObject();
        }
        j.EndArray().EndObject();
    }
    j.EndArray().EndObject();
    // Freed only after the last section and entry has been written, since sec and e are reached
    // through t.
    INIFILE_Free(t);
    return Emit(j);
}

Registrar textList({"text list", "FILE",
                    "The \"TEXT\" entries of a text container in number order, as a JSON array.", TextList});
Registrar
    keysDump({"keys dump", "FILE",
              "The key lines of a key/value text file: {\"keys\":[{\"key\",\"value\",\"items\":[...]}]}\n"
              "in file order (exit 1 after the output when a closing quotation mark is missing).",
              KeysDump});
Registrar
    iniDump({"ini dump", "FILE",
             "Sections and keys of a sectioned settings file, names as stored (lower case, no blanks):\n"
             "{\"sections\":[{\"name\",\"keys\":[{\"key\",\"value\"}]}]} in file order.",
             IniDump});

} // namespace
} // namespace corvtool
