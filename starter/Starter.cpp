// The launcher's sequence: read the configuration, start the named entry's program, wait for
// it and start the follow-up its exit code selects. Every failure is logged only.
#include "Starter.h"

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"
#include "Res/IniFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// How often the running program's exit code is asked for.
constexpr uint32_t kPollMs = 500;

// A missing configuration reads like a missing key: both give null, which the callers test for.
const char* IniValue(INIFILE* ini, const char* section, const char* key) {
    return ini != nullptr ? INIFILE_Get(ini, section, key) : nullptr;
}

} // namespace

// The process record is cleared before the start and again after a failed one, so a caller never
// finds half-filled data in it. True means only that the start succeeded; a program that has
// already ended by the time this returns still counts.
bool CreateNewProcess(const char* commandLine, plat::Process* process) {
    LogInfo("Creating process");
    *process = plat::Process{};
    const int rc = plat::StartProcess(commandLine, nullptr, false, process);
    if (rc != 0) {
        LogError("ERROR : CreateNewProcess: Modul %s konnte nicht geladen werden", commandLine);
        LogError("CreateNewProcess: %s", strerror(rc));
        *process = plat::Process{};
        return false;
    }
    LogInfo("CreateNewProcess : Modulpath = %s", commandLine);
    LogInfo("CreateNewProcess : Got process : %p",
            reinterpret_cast<void*>(static_cast<intptr_t>(process->pid)));
    // The exit code is asked for only to write the log line; it does not change the result.
    if (plat::ProcessExitCode(process) == plat::ProcessStillActive)
        LogInfo("CreateNewProcess : Process alive");
    return true;
}

// Entries are the sections "1", "2" and so on, tried in order until the first one whose name
// matches. The result starts at 1, so a name that matches no entry still returns 1, and only a
// missing configuration, a missing path or a failed start gives -1.
int16_t ManageLoading(const char* name) {
    LogInfo("ManageLoading : got argv = %s", name);
    INIFILE* ini = INIFILE_Load(STARTER_CONFIG);
    if (ini == nullptr) {
        LogError("ERROR : ManageLoading : No config-file found !");
        return -1;
    }
    LogInfo("ManageLoading : config-file found !");
    int16_t result = 1;
    for (int id = 1;; ++id) {
        char section[16];
        snprintf(section, sizeof section, "%d", id);
        const char* entryName = IniValue(ini, section, "name");
        // The first section without a name ends the search. With sections 1, 2 and 4, section 4 is
        // never reached.
        if (entryName == nullptr) {
            LogInfo("No more ID's found, quit creating ...");
            break;
        }
        LogInfo("Found ID : %d", id);
        if (strcasecmp(entryName, name) != 0) {
            LogInfo("No Loading");
            continue;
        }
        LogInfo("Loading Name = %s", name);
        const char* path = IniValue(ini, section, "path");
        plat::Process process;
        // The path is tested first, so CreateNewProcess is never called with null.
        if (path == nullptr || !CreateNewProcess(path, &process)) {
            if (path == nullptr) LogError("ManageLoading: entry %d has no path", id);
            result = -1;
            break;
        }
        int exitCode = plat::ProcessExitCode(&process);
        // The wait blocks the launcher, and an exit is noticed up to kPollMs (half a second) late.
        while (exitCode == plat::ProcessStillActive) {
            plat::Sleep(kPollMs);
            exitCode = plat::ProcessExitCode(&process);
        }
        LogInfo("Exit Code = %d", exitCode);
        const char* ifQuit = IniValue(ini, section, "IfQuit");
        const char* ifOk = IniValue(ini, section, "IfOk");
        plat::Process followUp;
        // Only exit codes 0 and 1 select a follow-up, and only if its key is present. A follow-up
        // that fails to start is logged by CreateNewProcess but leaves the result at 1.
        if (exitCode == 0 && ifQuit != nullptr) {
            LogInfo("Starting IfQuit ...");
            CreateNewProcess(ifQuit, &followUp);
            LogInfo("Removing Starter");
        } else if (exitCode == 1 && ifOk != nullptr) {
            LogInfo("Starting IfOk ...");
            CreateNewProcess(ifOk, &followUp);
            LogInfo("Removing Starter");
        }
        break; // the follow-up program is not waited for
    }
    // The configuration is released last, after its final value has been used to start a program.
    INIFILE_Free(ini);
    return result;
}

// Section "0" lies outside the numbered search of ManageLoading, which begins at 1, so the default
// cannot be reached by name.
int16_t LoadDefault() {
    INIFILE* ini = INIFILE_Load(STARTER_CONFIG);
    if (ini == nullptr) {
        LogError("ERROR : ManageLoading : No config-file found !");
        return -1;
    }
    LogInfo("ManageLoading : config-file found, loading default !");
    const char* path = IniValue(ini, "0", "path");
    int16_t result = 1;
    plat::Process process;
    // A missing path is turned into EINVAL, so it takes the same logging and -1 branch as a failed
    // start.
    const int rc = path != nullptr ? plat::StartProcess(path, nullptr, false, &process) : EINVAL;
    if (rc != 0) {
        LogError("LoadDefault: cannot start '%s': %s", path != nullptr ? path : "", strerror(rc));
        result = -1;
    }
    INIFILE_Free(ini);
    return result;
}

// Memory, base library and log are set up in this order and taken down in reverse, also when the
// log cannot be created.
int16_t StarterRun(const char* commandLine) {
    BLMEM memory{};
    InitBLMEM(&memory, 8192);
    InitBL();
    // The delivered launcher is silent; CORV_LOG=on keeps its log "LOGFILE.TXT" for diagnosis.
    const char* logSwitch = getenv("CORV_LOG");
    // Only the exact text "on" counts here; "1", which the game program takes for the same
    // variable, leaves this log silent.
    if (logSwitch == nullptr || strcmp(logSwitch, "on") != 0) {
        LogAllOff();
        LogFileOff();
    }
    LOG* log = LogCreate(LOGCFG_TRUNCATE | LOGCFG_REOPEN, LOGOUT_FILE, "LOGFILE.TXT");
    if (log == nullptr) {
        FreeBL();
        FreeBLMEM(&memory);
        return -1;
    }
    LogSetDefault(log);
    LogText(log, LOG_INFO, "Starter Application");

    int16_t result;
    if (commandLine != nullptr && *commandLine != '\0') {
        char name[STARTER_NAME_MAX + 1];
        size_t n = 0;
        bool tooLong = false;
        // Quotation marks are dropped wherever they stand, so "My Game" in quotes looks up the
        // entry My Game.
        for (const char* s = commandLine; *s != '\0'; ++s) {
            if (*s == '"') continue;
            // The test comes before the write: 255 characters fit and leave room for the
            // terminator, and the 256th sets tooLong.
            if (n == STARTER_NAME_MAX) {
                tooLong = true;
                break;
            }
            name[n++] = *s;
        }
        name[n] = '\0';
        if (tooLong) {
            // A cut name could match another entry: nothing is started.
            LogError("StarterRun: name longer than %d characters", STARTER_NAME_MAX);
            result = -1;
        } else {
            result = ManageLoading(name);
        }
    } else {
        result = LoadDefault();
    }

    // The figures are taken while both the memory manager and the log still exist.
    BLMEM_STATISTICS stats{};
    GetMemStatistics(&stats);
    LogInfo("MEMORY RESULT: Highest memory: %ld, GetMem %lu <--> %lu FreeMem",
            static_cast<long>(stats.highest_memory), static_cast<unsigned long>(stats.getmem_count),
            static_cast<unsigned long>(stats.freemem_count));
    // The default is cleared before the log is destroyed, so no later log call can reach it.
    LogClearDefault();
    LogDestroy(log);
    FreeBL();
    FreeBLMEM(&memory);
    return result;
}
