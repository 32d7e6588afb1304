// Fuzz target: "corvellan.ini" as the file control reads it at start-up.
//
// Whatever the text: the settings are read (or refused) as the game reads them, the result says
// whether a search path was switched off with "invalid", every search path taken fits its slot,
// and finding the program's files under them (and on the drives when media search is on) answers
// with a path that fits the result buffer or with nothing.
#include "FuzzCommon.h"
#include "Res/FileCtrl.h"
#include "Res/IniFile.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfmt::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    for (char d = 'A'; d <= 'Z'; ++d)
        FILECTRL::SetDriveDirectory(d, nullptr);
    const char* path = fuzzfmt::WriteScratch(data, size, ".ini");
    FILECTRL files;
    const int16_t r = files.LoadConfig(path);
    FUZZ_CHECK(r == 0 || r == -1);

    INIFILE* ini = INIFILE_LoadFromMemory(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    FUZZ_CHECK(ini != nullptr);
    const char* install = INIFILE_Get(ini, "file_ctrl", "install_path");
    const char* media = INIFILE_Get(ini, "file_ctrl", "media_path");
    const char* search = INIFILE_Get(ini, "file_ctrl", "media_search");
    const bool invalid =
        (install && std::strcmp(install, "invalid") == 0) || (media && std::strcmp(media, "invalid") == 0);
    FUZZ_CHECK((r == -1) == invalid);
    FUZZ_CHECK(files.IsMediaSearchOn() == (search != nullptr && std::strcmp(search, "ON") == 0));
    INIFILE_Free(ini);
    int paths = 0;
    for (int slot = 0; slot < FILECTRL_PATHS; ++slot)
        if (const char* p = files.SearchPath(slot)) {
            FUZZ_CHECK(std::strlen(p) < FILECTRL_PATH_SIZE);
            ++paths;
        }
    FUZZ_CHECK(paths <= 2);

    PRGFILE table[3] = {};
    std::strcpy(table[0].name, "corvellan.ini");
    std::strcpy(table[1].name, "data\\text\\generic.txt");
    std::strcpy(table[2].name, "data\\gfx\\logo.gro");
    files.SetFileTable(table, 3);
    for (int id = -1; id <= 3; ++id)
        if (const char* found = files.FileNameById(id)) FUZZ_CHECK(std::strlen(found) < FILECTRL_PATH_SIZE);
    if (files.IsMediaSearchOn()) {
        files.SkipFloppiesOn();
        files.FindOnDrives("corvellan.ini");
    }
    for (char d = 'A'; d <= 'Z'; ++d)
        FILECTRL::SetDriveDirectory(d, nullptr);
    return 0;
}
