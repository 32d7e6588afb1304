// Sectioned settings text: every enumerated entry is found by lookup, the first of a key wins.
#include "FuzzCommon.h"
#include "Res/IniFile.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfmt::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    INIFILE* t = INIFILE_LoadFromMemory(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    FUZZ_CHECK(t != nullptr);
    for (int32_t s = 0; s < INIFILE_SectionCount(t); ++s) {
        const INIFILE_SECTION* sec = INIFILE_SectionAt(t, s);
        for (int32_t k = 0; k < INIFILE_EntryCount(sec); ++k) {
            const INIFILE_ENTRY* e = INIFILE_EntryAt(sec, k);
            const char* v = INIFILE_Get(t, sec->name, e->key);
            FUZZ_CHECK(v != nullptr);
            // The value found is that of the first entry with this key.
            for (int32_t j = 0; j < INIFILE_EntryCount(sec); ++j) {
                const INIFILE_ENTRY* f = INIFILE_EntryAt(sec, j);
                if (std::strcmp(f->key, e->key) == 0) {
                    FUZZ_CHECK(f->value == v);
                    break;
                }
            }
        }
    }
    INIFILE_Get(t, "file_ctrl", "install_path");
    INIFILE_Free(t);
    return 0;
}
