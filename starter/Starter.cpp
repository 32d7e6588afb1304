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

// A null configuration reads like one without the key, so the lookups below need no check of their
// own.
const char* IniValue(const INIFILE* ini, const char* section, const char* key) {
    return ini != nullptr ? INIFILE_Get(ini, section, key) : nullptr;
}

} // namespace

STARTER_ENTRY FindStarterEntry(const INIFILE* ini, const char* name) {
    STARTER_ENTRY entry;
    // Section numbers must run without a gap: with names in 1, 2 and 4, the missing 3 ends the
    // search and 4 is not found. A null name skips the loop and returns the empty entry with id 0.
    for (int id = 1; name != nullptr; ++id) {
        char section[16];
        snprintf(section, sizeof section, "%d", id);
        const char* entryName = IniValue(ini, section, "name");
        if (entryName == nullptr) {
            LogInfo("No more ID's found, quit creating ...");
            break;
        }
        LogInfo("Found ID : %d", id);
        // Counts sections that have a name, including the matching one; the unnamed section that
        // ends the search is not counted.
        entry.entries = id;
        if (strcasecmp(entryName, name) != 0) {
            LogInfo("No Loading");
            continue;
        }
        // The first match ends the search, so a later section with the same name has no effect.
        // Keys that are absent leave null texts, which ManageLoading checks before use.
        entry.id = id;
        entry.path = IniValue(ini, section, "path");
        entry.ifQuit = IniValue(ini, section, "IfQuit");
        entry.ifOk = IniValue(ini, section, "IfOk");
        break;
    }
    return entry;
}

const char* StarterDefaultPath(const INIFILE* ini) {
    return IniValue(ini, "0", "path");
}

bool StarterNameFromCommandLine(const char* commandLine, std::string* name) {
    name->clear();
    for (const char* s = commandLine; s != nullptr && *s != '\0'; ++s) {
        // Quotation marks are dropped wherever they stand and do not count towards the length;
        // blanks are kept and must match the entry's name.
        if (*s == '"') continue;
        // Checked before appending, so 255 characters pass and the 256th fails. The name is
        // emptied then, so that no cut name is left for the caller.
        if (name->size() == STARTER_NAME_MAX) {
            name->clear();
            return false;
        }
        name->push_back(*s);
    }
    return true;
}

bool CreateNewProcess(const char* commandLine, plat::Process* process) {
    LogInfo("Creating process");
    *process = plat::Process{};
    // The result is an error number, 0 for success, which is why strerror can turn it into text
    // below.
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
    // Asked for the log alone; a program that has already ended still counts as started.
    if (plat::ProcessExitCode(process) == plat::ProcessStillActive)
        LogInfo("CreateNewProcess : Process alive");
    return true;
}

int16_t ManageLoading(const char* name) {
    LogInfo("ManageLoading : got argv = %s", name);
    INIFILE* ini = INIFILE_Load(STARTER_CONFIG);
    if (ini == nullptr) {
        LogError("ERROR : ManageLoading : No config-file found !");
        return -1;
    }
    LogInfo("ManageLoading : config-file found !");
    // Stays 1 when no entry matches: an unknown name starts nothing but is not reported as an
    // error.
    int16_t result = 1;
    const STARTER_ENTRY entry = FindStarterEntry(ini, name);
    if (entry.id != 0) {
        LogInfo("Loading Name = %s", name);
        plat::Process process;
        if (entry.path == nullptr || !CreateNewProcess(entry.path, &process)) {
            if (entry.path == nullptr) LogError("ManageLoading: entry %d has no path", entry.id);
            result = -1;
        } else {
            int exitCode = plat::ProcessExitCode(&process);
            // Blocks until the program ends, with no time limit. Its end is noticed up to kPollMs
            // late, which also delays the follow-up.
            while (exitCode == plat::ProcessStillActive) {
                plat::Sleep(kPollMs);
                exitCode = plat::ProcessExitCode(&process);
            }
            LogInfo("Exit Code = %d", exitCode);
            plat::Process followUp;
            // Exit code 0 selects IfQuit and 1 selects IfOk; any other code, or a missing text,
            // starts nothing. A follow-up that fails to start is logged by CreateNewProcess and
            // leaves the result at 1.
            if (exitCode == 0 && entry.ifQuit != nullptr) {
                LogInfo("Starting IfQuit ...");
                CreateNewProcess(entry.ifQuit, &followUp);
                LogInfo("Removing Starter");
            } else if (exitCode == 1 && entry.ifOk != nullptr) {
                LogInfo("Starting IfOk ...");
                CreateNewProcess(entry.ifOk, &followUp);
                LogInfo("Removing Starter");
            }
            // the follow-up program is not waited for
        }
    }
    // Freed last, because the entry's path and follow-up texts point into the configuration and
    // are used until here.
    INIFILE_Free(ini);
    return result;
}

int16_t LoadDefault() {
    INIFILE* ini = INIFILE_Load(STARTER_CONFIG);
    if (ini == nullptr) {
        LogError("ERROR : ManageLoading : No config-file found !");
        return -1;
    }
    LogInfo("ManageLoading : config-file found, loading default !");
    const char* path = StarterDefaultPath(ini);
    int16_t result = 1;
    plat::Process process;
    // A missing path is turned into EINVAL so that it takes the same error branch as a failed
    // start.
    const int rc = path != nullptr ? plat::StartProcess(path, nullptr, false, &process) : EINVAL;
    if (rc != 0) {
        LogError("LoadDefault: cannot start '%s': %s", path != nullptr ? path : "", strerror(rc));
        result = -1;
    }
    // path points into the configuration, so it is released after the start and the error message.
    INIFILE_Free(ini);
    return result;
}

int16_t StarterRun(const char* commandLine, const char* logFile) {
    BLMEM memory{};
    // Memory and base library come up before the log and go down after it; the early return below
    // undoes just these two.
    InitBLMEM(&memory, 8192);
    InitBL();
    // The delivered launcher is silent; CORV_LOG=on keeps its log "LOGFILE.TXT" for diagnosis.
    const char* logSwitch = getenv("CORV_LOG");
    // Only the exact text "on" keeps the log; unset, "ON" or "1" turn it off.
    if (logSwitch == nullptr || strcmp(logSwitch, "on") != 0) {
        LogAllOff();
        LogFileOff();
    }
    LOG* log = LogCreate(LOGCFG_TRUNCATE | LOGCFG_REOPEN, LOGOUT_FILE, logFile);
    // Checked even when logging is switched off: without a log object no program is started.
    if (log == nullptr) {
        FreeBL();
        FreeBLMEM(&memory);
        return -1;
    }
    LogSetDefault(log);
    LogText(log, LOG_INFO, "Starter Application");

    int16_t result;
    // An empty line means the default program. A line holding just quotation marks is not empty,
    // so it goes to ManageLoading with an empty name instead.
    if (commandLine != nullptr && *commandLine != '\0') {
        std::string name;
        if (!StarterNameFromCommandLine(commandLine, &name)) {
            // A cut name could match another entry: nothing is started.
            LogError("StarterRun: name longer than %d characters", STARTER_NAME_MAX);
            result = -1;
        } else {
            result = ManageLoading(name.c_str());
        }
    } else {
        result = LoadDefault();
    }

    // Read and logged while the log and the memory system still exist.
    BLMEM_STATISTICS stats{};
    GetMemStatistics(&stats);
    LogInfo("MEMORY RESULT: Highest memory: %ld, GetMem %lu <--> %lu FreeMem",
            static_cast<long>(stats.highest_memory), static_cast<unsigned long>(stats.getmem_count),
            static_cast<unsigned long>(stats.freemem_count));
    // The log stops being the default before it is destroyed, so no later message can reach a
    // destroyed log.
    LogClearDefault();
    LogDestroy(log);
    FreeBL();
    FreeBLMEM(&memory);
    return result;
}
