// FILECTRL: turns the program's file ids into paths that exist. It holds the program file table
// and up to eight search paths; a file is found as its relative name (from the current
// directory) or below one of the search paths.
//
// Drives: Linux has none. A drive letter "X:" maps to a directory given by a setting (the key
// drive_x in section file_ctrl of the configuration file, or SetDriveDirectory); there are none
// by default, so a media search finds only what lies in the current directory unless configured.
// Results keep the "X:\" form; the platform layer maps it when the file is opened.
#pragma once

#include "Res/IniFile.h"

#include <cstdint>

// One entry of the program file table (72 bytes).
struct PRGFILE {
    char name[64];      // zero-padded
    uint32_t flags;     // 0x1: the file has been located
    int16_t path_index; // search-path slot it was found under, -1: relative to the current directory
    uint16_t reserved;
};
static_assert(sizeof(PRGFILE) == 72, "PRGFILE is a 72-byte record");

enum : uint32_t {
    FILECTRL_HAS_TABLE = 0x1,
    FILECTRL_MEDIA_SEARCH = 0x2,
    FILECTRL_SKIP_FLOPPIES = 0x4,
};
enum : uint32_t { PRGFILE_FOUND = 0x1 };

constexpr int FILECTRL_PATHS = 8;
constexpr int FILECTRL_PATH_SIZE = 256;

class FILECTRL {
public:
    FILECTRL();
    ~FILECTRL() { Release(); }
    FILECTRL(const FILECTRL&) = delete;
    FILECTRL& operator=(const FILECTRL&) = delete;

    int16_t Init() { return 0; }
    void Release() {}
    void SetFileTable(PRGFILE* fileTable, int16_t entries);
    void ClearFileTable();
    bool HasFileTable() const { return (flags & FILECTRL_HAS_TABLE) != 0; }
    void ClearSearchPaths();
    // 0, or -1 when the path has 256 characters or more or all eight slots are used.
    int16_t AddSearchPath(const char* path);
    // Reads install_path, media_path and media_search (and drive_a .. drive_z) of section
    // file_ctrl. -1 when install_path or media_path is "invalid".
    int16_t ReadConfig(const INIFILE* settings);
    // ReadConfig of the file; -1 when it cannot be read.
    int16_t LoadConfig(const char* fileName);
    // prefix (one backslash between) + name in result, when that file exists; else null.
    const char* BuildPath(const char* prefix, const char* name);
    // The name itself, else under each search path in slot order; marks entry (when given).
    const char* FindFile(const char* name, PRGFILE* entry);
    // While media search is on: the root ("X:\") of the first drive, D: .. Z:, then A:, B:, C:,
    // that holds name (A: and B: skipped while skip-floppies is on); it is added as a search
    // path. When name lies in the current directory, that directory. Null otherwise.
    const char* FindOnDrives(const char* name);
    bool IsMediaSearchOn() const { return (flags & FILECTRL_MEDIA_SEARCH) != 0; }
    void MediaSearchOn() { flags |= FILECTRL_MEDIA_SEARCH; }
    void MediaSearchOff() { flags &= ~FILECTRL_MEDIA_SEARCH; }
    bool IsSkipFloppiesOn() const { return (flags & FILECTRL_SKIP_FLOPPIES) != 0; }
    void SkipFloppiesOn() { flags |= FILECTRL_SKIP_FLOPPIES; }
    void SkipFloppiesOff() { flags &= ~FILECTRL_SKIP_FLOPPIES; }
    // The full path of a table entry, or null (negative id, id beyond the table, file nowhere).
    const char* FileNameById(int32_t id);

    // Maps drive letter to a directory (null or "" removes the mapping).
    static void SetDriveDirectory(char drive, const char* directory);
    const char* SearchPath(int slot) const; // null for an empty or invalid slot

    uint8_t ok = 0;

private:
    uint32_t flags = 0;
    PRGFILE* table = nullptr;
    int16_t count = 0;
    char paths[FILECTRL_PATHS][FILECTRL_PATH_SIZE];
    char result[FILECTRL_PATH_SIZE];
};
