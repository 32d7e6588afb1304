// Platform base layer: starting other programs and waiting for them, and the single-instance
// lock. Command lines are written the Windows way ("prog.exe arg \"two words\"") and are split
// here into a program and its arguments; no shell ever sees them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// The exit code reported for a process that has not ended yet (no real exit code on this
// system can take the value: they are 0..255).
constexpr int ProcessStillActive = 259;

struct Process {
    int pid = 0;           // 0: nothing was started
    bool ended = false;    // reaped; exitCode holds the result
    bool recorded = false; // CORV_EXEC=off: only written to the exec log, never run
    int exitCode = 0;
};

// Splits a command line on blanks and tabs. A double quote starts or ends a group in which
// blanks belong to the argument; the quotes themselves are removed ("" inside a group gives
// one literal quote). Backslashes are ordinary characters (they are path separators here).
std::vector<std::string> SplitCommandLine(const char* commandLine);

// Finds the file to run for a program name, trying in order:
//   1. the name as given (a relative name with a directory part is taken from workDir, or from
//      the current directory when workDir is null or empty; a bare name from that directory,
//      then along PATH);
//   2. the same without a trailing ".exe" (any case);
//   3. the last component of both forms in the directory of the running executable.
// Windows-style separators and letter case are resolved as for every other path. Returns the
// path of an executable regular file, or "" when there is none.
std::string FindProgram(const char* name, const char* workDir = nullptr);

// Starts a program with its arguments (args[0] is the program name as the caller wrote it and
// becomes argv[0]; the file is found with FindProgram). workDir, when not null or empty, is the
// new process's current directory. wait: block until it ends (out->ended, out->exitCode set).
// Returns 0, or an errno value (ENOENT when no program was found; the spawn's own error
// otherwise); out is reset to "nothing started" on failure.
// Hooks: CORV_EXEC_LOG=<file> appends the command line of every start (and "\tcwd=<dir>" when
// a directory is given) to the file; CORV_EXEC=off records only and starts nothing (the start
// then counts as a success whose process has ended with exit code 0). Fail point
// "process.start" makes the start fail with EAGAIN.
int StartProgram(const std::vector<std::string>& args, const char* workDir, bool wait, Process* out);
// The same for a whole command line (SplitCommandLine). An empty line gives EINVAL.
int StartProcess(const char* commandLine, const char* workDir, bool wait, Process* out);

// The exit code of a started process without waiting: ProcessStillActive while it runs, the
// exit status once it ended (128 + signal number when a signal ended it), -1 when p names no
// process of ours.
int ProcessExitCode(Process* p);
// Waits for the end and returns the exit code as above.
int ProcessWait(Process* p);

// Joins arguments back into one command line, quoting those with blanks or quotes; the
// inverse of SplitCommandLine (used for logging).
std::string JoinCommandLine(const std::vector<std::string>& args);

// ---- single-instance lock ------------------------------------------------------------------
// An exclusive, non-blocking lock on "<dir>/<name>.lock", where dir is CORV_INSTANCE_DIR, else
// XDG_RUNTIME_DIR, else TMPDIR, else /tmp. The lock ends with the process (or Release), so a
// crashed program never leaves a stale lock behind. The descriptor is close-on-exec.
struct InstanceLock {
    int fd = -1;
};
// 1: taken; 0: already held (by another process, or by another lock of this one); -1: the lock
// file cannot be created.
int InstanceLockTake(const char* name, InstanceLock* lock);
void InstanceLockRelease(InstanceLock* lock);
std::string InstanceLockPath(const char* name);

} // namespace plat
