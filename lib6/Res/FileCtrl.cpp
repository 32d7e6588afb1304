/*
 * Turns a file name or a table id into a path that exists, trying the name as given first and then
 * below each used search path in slot order. ReadConfig fills the slots and the drive mappings.
 * FileNameById goes through FindFile, which marks the table entry with the slot that matched, so
 * later calls for that id can skip the search. Lookups return a pointer to one shared buffer,
 * result, and the next successful lookup overwrites it, so a path that must last has to be copied.
 */
#include "Res/FileCtrl.h"

#include "Base/BlIO.h"
#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"

#include <cstring>
#include <string>

FILECTRL::FILECTRL() {
    std::memset(result, 0, sizeof(result));
    ClearSearchPaths();
    ok = 1;
}

// The table is used in place, not copied. It must stay valid while it is set, and FileNameById
// writes the found mark and the slot into its entries. A null table or a count below 1 is stored
// as 0 entries, so every id is refused.
void FILECTRL::SetFileTable(PRGFILE* fileTable, int16_t entries) {
    table = fileTable;
    count = fileTable != nullptr && entries > 0 ? entries : 0;
    flags |= FILECTRL_HAS_TABLE;
}

void FILECTRL::ClearFileTable() {
    table = nullptr;
    count = 0;
    flags &= ~FILECTRL_HAS_TABLE;
}

void FILECTRL::ClearSearchPaths() {
    std::memset(paths, 0, sizeof(paths));
}

int16_t FILECTRL::AddSearchPath(const char* path) {
    // The limit leaves room for the terminating zero: 255 characters fit a slot, 256 do not.
    if (path == nullptr || std::strlen(path) >= FILECTRL_PATH_SIZE) return -1;
    for (auto& slot : paths) {
        if (slot[0] == '\0') {
            std::strcpy(slot, path);
            return 0;
        }
    }
    return -1;
}

const char* FILECTRL::SearchPath(int slot) const {
    if (slot < 0 || slot >= FILECTRL_PATHS || paths[slot][0] == '\0') return nullptr;
    return paths[slot];
}

void FILECTRL::SetDriveDirectory(char drive, const char* directory) {
    plat::SetDriveMapping(drive, directory);
}

int16_t FILECTRL::ReadConfig(const INIFILE* settings) {
    // An "invalid" value only sets the return code; the remaining settings are still applied.
    // Slots already in use are kept, so new paths are tried after them.
    int16_t r = 0;
    const char* install = INIFILE_Get(settings, "file_ctrl", "install_path");
    if (install != nullptr) {
        if (std::strcmp(install, "invalid") == 0)
            r = -1;
        else
            AddSearchPath(install);
    }
    const char* media = INIFILE_Get(settings, "file_ctrl", "media_path");
    if (media != nullptr) {
        if (std::strcmp(media, "invalid") == 0)
            r = -1;
        else
            AddSearchPath(media);
    }
    // Switched off first, so a missing key or any value other than exactly "ON" leaves the search
    // off.
    MediaSearchOff();
    const char* search = INIFILE_Get(settings, "file_ctrl", "media_search");
    if (search != nullptr && std::strcmp(search, "ON") == 0) MediaSearchOn();
    // Drive letters have no meaning of their own here: each may be mapped to a directory.
    for (char d = 'a'; d <= 'z'; ++d) {
        // For d = 'c' the key is "drive_c" and the mapped letter is 'C'.
        const char key[] = {'d', 'r', 'i', 'v', 'e', '_', d, '\0'};
        const char* dir = INIFILE_Get(settings, "file_ctrl", key);
        if (dir != nullptr && dir[0] != '\0') SetDriveDirectory(static_cast<char>(d - 'a' + 'A'), dir);
    }
    return r;
}

int16_t FILECTRL::LoadConfig(const char* fileName) {
    INIFILE* settings = INIFILE_Load(fileName);
    if (settings == nullptr) return -1;
    const int16_t r = ReadConfig(settings);
    INIFILE_Free(settings);
    return r;
}

const char* FILECTRL::BuildPath(const char* prefix, const char* name) {
    if (name == nullptr) return nullptr;
    std::string path;
    if (prefix != nullptr) {
        path = prefix;
        if (!path.empty() && path.back() != '\\' && path.back() != '/')
            path += '\\';
        else if (path.empty())
            path += '\\';
    }
    path += name;
    // The path is put together in a local string and result is written only after both tests, so a
    // failed try leaves the earlier result intact and name may itself point into result.
    if (path.size() >= sizeof(result) || ExistFile(path.c_str()) != 1) return nullptr;
    std::memcpy(result, path.c_str(), path.size() + 1);
    return result;
}

const char* FILECTRL::FindFile(const char* name, PRGFILE* entry) {
    if (name == nullptr) return nullptr;
    if (const char* p = BuildPath(nullptr, name)) {
        if (entry != nullptr) {
            entry->flags |= PRGFILE_FOUND;
            entry->path_index = -1;
        }
        return p;
    }
    for (int slot = 0; slot < FILECTRL_PATHS; ++slot) {
        if (paths[slot][0] == '\0') continue;
        if (const char* p = BuildPath(paths[slot], name)) {
            if (entry != nullptr) {
                entry->flags |= PRGFILE_FOUND;
                entry->path_index = static_cast<int16_t>(slot);
            }
            return p;
        }
    }
    return nullptr;
}

const char* FILECTRL::FindOnDrives(const char* name) {
    if (!IsMediaSearchOn() || name == nullptr) return nullptr;
    // This case adds no search path: FindFile tries the bare name before the slots anyway.
    if (ExistFile(name) == 1) {
        const std::string cwd = plat::CurrentDir();
        if (cwd.empty() || cwd.size() >= sizeof(result)) return nullptr;
        std::memcpy(result, cwd.c_str(), cwd.size() + 1);
        return result;
    }
    // The drives are tested by their mapped directories; the current directory never changes.
    static const char kOrder[] = "DEFGHIJKLMNOPQRSTUVWXYZABC";
    for (const char* d = kOrder; *d != '\0'; ++d) {
        if ((*d == 'A' || *d == 'B') && IsSkipFloppiesOn()) continue;
        const char root[] = {*d, ':', '\\', '\0'};
        const std::string path = std::string(root) + name;
        if (ExistFile(path.c_str()) == 1) {
            std::strcpy(result, root);
            // The root is copied into a slot, so a later FindFile reaches the file through it.
            // With "D:\" and "a.dat" BuildPath gives "D:\a.dat", as the root already ends in a
            // backslash.
            AddSearchPath(result);
            return result;
        }
    }
    return nullptr;
}

const char* FILECTRL::FileNameById(int32_t id) {
    if (table == nullptr || id < 0 || id >= count) return nullptr;
    PRGFILE* e = &table[id];
    // A name of 64 characters fills its field without a terminating zero, hence the extra byte.
    char name[sizeof(e->name) + 1];
    std::memcpy(name, e->name, sizeof(e->name));
    name[sizeof(e->name)] = '\0';
    // A file found below a slot earlier is rebuilt from that slot without testing the disk again.
    // Index -1 or a slot emptied since then goes through FindFile, which marks the entry anew.
    if ((e->flags & PRGFILE_FOUND) && e->path_index >= 0 && e->path_index < FILECTRL_PATHS &&
        paths[e->path_index][0] != '\0') {
        std::string path = paths[e->path_index];
        if (path.back() != '\\' && path.back() != '/') path += '\\';
        path += name;
        if (path.size() < sizeof(result)) {
            std::memcpy(result, path.c_str(), path.size() + 1);
            return result;
        }
        return nullptr;
    }
    return FindFile(name, e);
}
