// Fuzz target: HIGHSCORE_TABLE::LoadFromMemory on arbitrary bytes.
//
// Whatever the bytes, the table afterwards is sorted (higher score first, then the better place),
// every name fits the file's bound, and writing the table and reading it back gives the same
// bytes again.
#include <cstddef>
#include <cstdint>

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Board/HighscoreTable.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitBLMEM(nullptr, 0);
        InitBL();
        LogAllOff();
        return true;
    }();
    (void)ready;
    HIGHSCORE_TABLE table;
    const int result = table.LoadFromMemory(data, size);
    Check(result == 0 || result == -1);
    for (int i = 0; i < table.Count(); ++i) {
        const HIGHSCORE_ENTRY* e = table.Entry(i);
        Check(e && e->name.size() < HIGHSCORE_NAME_SIZE);
        if (i > 0) {
            const HIGHSCORE_ENTRY* p = table.Entry(i - 1);
            Check(p->score > e->score || (p->score == e->score && p->place <= e->place));
        }
    }
    Check(table.ShownRows().size() == static_cast<size_t>(table.Count() < 10 ? table.Count() : 10));
    const std::vector<uint8_t> bytes = table.ToBytes();
    HIGHSCORE_TABLE again;
    Check(again.LoadFromMemory(bytes.data(), bytes.size()) == 0);
    Check(again.ToBytes() == bytes);
    return 0;
}
