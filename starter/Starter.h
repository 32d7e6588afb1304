// The launcher: starts the programs of "data\Startercfg.ini" and chains them by exit code.
#pragma once

#include "Platform/Base/PlatProcess.h"

#include <cstdint>
#include <string>

struct INIFILE;

// The configuration file, relative to the current directory.
constexpr const char* STARTER_CONFIG = "data\\Startercfg.ini";
// The longest entry name taken from the command line (the name buffer holds 256 characters).
constexpr int STARTER_NAME_MAX = 255;

// Runs the launcher for the command line after the program name. Returns 1 when the
// configuration was read and, if an entry matched, its program ran; -1 when there is no
// configuration, the entry's program could not be started or the command line is unusable.
// logFile: where the log goes when it is kept (CORV_LOG=on).
int16_t StarterRun(const char* commandLine, const char* logFile = "LOGFILE.TXT");

// The entry of a name as the launcher finds it in its configuration: sections "1", "2", … in
// order, up to the first without a name; the first whose name equals the one asked for (case
// ignored). The texts point into the configuration.
struct STARTER_ENTRY {
    int id = 0;                 // its section number, 0 when none matched
    const char* path = nullptr; // the command line to start (null: the entry has none)
    const char* ifQuit = nullptr;
    const char* ifOk = nullptr;
    int entries = 0; // how many numbered sections were looked at
};
STARTER_ENTRY FindStarterEntry(const INIFILE* config, const char* name);
// The command line of section "0" (the program started without a name), or null.
const char* StarterDefaultPath(const INIFILE* config);
// The entry name of the launcher's command line: the line without its quotation marks. False when
// it is longer than STARTER_NAME_MAX (a cut name could match another entry).
bool StarterNameFromCommandLine(const char* commandLine, std::string* name);

// Looks the entry up by name (without regard to case), runs its program, waits for its exit
// code and starts the follow-up program for exit code 0 (IfQuit) or 1 (IfOk).
int16_t ManageLoading(const char* name);
// Starts the program of section "0" without waiting.
int16_t LoadDefault();
// Starts a command line; process is reset when the start failed. Returns true on success.
bool CreateNewProcess(const char* commandLine, plat::Process* process);
