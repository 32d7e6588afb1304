// corvtool blocks dump: the block tree of a block file (saved games and the like).
#include "Command.h"

#include "Res/BlockLoader.h"

#include <cstdio>

namespace corvtool {
namespace {

// Writes one JSON array for the list and calls itself for each record's children, so the recursion
// goes as deep as the blocks are nested. A null list gives an empty array.
void DumpList(Json& j, const DLList* list, bool withData) {
    j.BeginArray();
    if (list != nullptr) {
        DLLIST_ITER it = nullptr;
        for (void* p = list->IterFirst(&it); p != nullptr; p = list->IterNext(&it)) {
            const auto* r = static_cast<const BLOCK_RECORD*>(p);
            j.BeginObject()
                .Field("id", r->id)
                .Field("flags", r->flags)
                .Field("size", static_cast<int64_t>(r->dataLength))
                .Field("total", static_cast<int64_t>(r->totalSize));
            if (withData) {
                std::string hex;
                // Two hex digits and the terminating NUL; a byte of 10 becomes "0a".
                char b[3];
                for (uint32_t i = 0; i < r->dataLength; ++i) {
                    std::snprintf(b, sizeof(b), "%02x", r->data[i]);
                    hex += b;
                }
                j.Field("data", hex);
            }
            j.Key("children");
            // The children pointer is read only when the flag says there are children. Other
            // records pass null, so "children" is present in every object, if need be as [].
            DumpList(j, (r->flags & BLOCK_HAS_CHILDREN) ? r->children : nullptr, withData);
            j.EndObject();
        }
    }
    j.EndArray();
}

int Dump(const Args& a) {
    bool withData = false;
    std::string file;
    for (const std::string& s : a) {
        if (s == "--data")
            withData = true;
        else if (file.empty())
            file = s;
        else
            return Usage("blocks dump", "expects one FILE");
    }
    if (file.empty()) return Usage("blocks dump", "expects one FILE");
    BLOCKLOADER b;
    // Load answers true on success here, the reverse of the 0 that FCF_LIBRARY's Load gives in the
    // bcf commands.
    if (!b.Load(file.c_str(), 0)) return Fail(file, "cannot read the block file");
    Json j;
    j.BeginObject().Key("blocks");
    // The records are read straight from the loader's list, so b has to live until the dump is
    // done.
    DumpList(j, &b.Blocks(), withData);
    j.EndObject();
    return Emit(j);
}

Registrar
    dumpCommand({"blocks dump", "FILE [--data]",
                 "The block tree of a block file: {\"blocks\":[{\"id\",\"flags\",\"size\" (data bytes),\n"
                 "\"total\",\"children\":[...]}]}; --data adds each block's bytes in hex as \"data\".",
                 Dump});

} // namespace
} // namespace corvtool
