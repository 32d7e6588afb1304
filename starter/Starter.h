// The launcher: starts the programs of "data\Startercfg.ini" and chains them by exit code.
#pragma once

#include "Platform/Base/PlatProcess.h"

#include <cstdint>

// The configuration file, relative to the current directory.
constexpr const char* STARTER_CONFIG = "data\\Startercfg.ini";
// The longest entry name taken from the command line (the name buffer holds 256 characters).
constexpr int STARTER_NAME_MAX = 255;

// Runs the launcher for the command line after the program name. Returns 1 when the
// configuration was read and, if an entry matched, its program ran; -1 when there is no
// configuration, the entry's program could not be started or the command line is unusable.
int16_t StarterRun(const char* commandLine);

// Looks the entry up by name (without regard to case), runs its program, waits for its exit
// code and starts the follow-up program for exit code 0 (IfQuit) or 1 (IfOk).
int16_t ManageLoading(const char* name);
// Starts the program of section "0" without waiting.
int16_t LoadDefault();
// Starts a command line; process is reset when the start failed. Returns true on success.
bool CreateNewProcess(const char* commandLine, plat::Process* process);
