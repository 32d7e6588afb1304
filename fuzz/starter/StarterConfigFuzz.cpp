// Fuzz target: "data\Startercfg.ini" as the launcher reads it.
//
// Whatever the text: the numbered entries are walked up to the first without a name; every entry
// found by its own name is the first of that name (case ignored) and carries that section's
// command lines; a name that no entry has finds nothing; the default program is section 0's.
// The command line's name (the input's first line) loses its quotation marks and is refused
// when longer than the launcher takes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Res/IniFile.h"
#include "Starter.h"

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
    if (size > 0x100000) return 0;
    const auto* text = reinterpret_cast<const char*>(data);
    INIFILE* ini = INIFILE_LoadFromMemory(text, static_cast<int32_t>(size));
    Check(ini != nullptr);
    Check(StarterDefaultPath(ini) == INIFILE_Get(ini, "0", "path"));

    const STARTER_ENTRY none = FindStarterEntry(ini, "\x01no such entry\x01");
    Check(none.id == 0 && none.path == nullptr);
    for (int id = 1; id <= none.entries; ++id) {
        char section[16];
        std::snprintf(section, sizeof section, "%d", id);
        const char* name = INIFILE_Get(ini, section, "name");
        Check(name != nullptr);
        const STARTER_ENTRY e = FindStarterEntry(ini, name);
        Check(e.id >= 1 && e.id <= id);
        char found[16];
        std::snprintf(found, sizeof found, "%d", e.id);
        Check(strcasecmp(INIFILE_Get(ini, found, "name"), name) == 0);
        Check(e.path == INIFILE_Get(ini, found, "path"));
        Check(e.ifQuit == INIFILE_Get(ini, found, "IfQuit"));
        Check(e.ifOk == INIFILE_Get(ini, found, "IfOk"));
    }
    char after[16];
    std::snprintf(after, sizeof after, "%d", none.entries + 1);
    Check(INIFILE_Get(ini, after, "name") == nullptr);
    INIFILE_Free(ini);

    const size_t lineEnd = std::string(text, size).find_first_of("\r\n");
    const std::string line(text, lineEnd == std::string::npos ? size : lineEnd);
    const std::string commandLine(line.c_str()); // up to a zero byte, as a command line ends
    std::string name;
    const bool taken = StarterNameFromCommandLine(commandLine.c_str(), &name);
    size_t unquoted = 0;
    for (char c : commandLine)
        unquoted += c != '"';
    Check(taken == (unquoted <= STARTER_NAME_MAX));
    if (taken) Check(name.size() == unquoted && name.find('"') == std::string::npos);
    return 0;
}
