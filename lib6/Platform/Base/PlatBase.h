// Platform base layer: the operating-system services the base library needs, over POSIX only.
// Everything above this header is platform independent; nothing here touches SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// ---- time ---------------------------------------------------------------------------------
// Milliseconds of a monotonic clock, truncated to 32 bits (wraps after ~49.7 days).
// Valid before main(): the process-wide game clock is constructed statically.
uint32_t Ticks();
// Test hooks: a constant added to every tick (reaches the wrap-around cases), and a manual mode
// in which time only moves when the harness advances it (self-play and turn-driver tests).
// CORV_TICK_OFFSET=<n> in the environment sets the offset at start.
// The offset is read lazily (first call of Ticks or of these hooks); a value set here wins.
void TestSetTickOffset(uint32_t offset);
uint32_t TickOffset();
// Switching the manual clock on freezes the tick count at its present value (no jump); switching
// it off returns to the monotonic clock.
void SetManualClock(bool on);
void AdvanceManualClock(uint32_t ms);
bool ManualClock();

// Sleeps ms milliseconds; 0 yields the rest of the time slice. In manual clock mode a sleep
// advances the manual clock instead of waiting.
void Sleep(uint32_t ms);

// ---- random -------------------------------------------------------------------------------
// The classic 15-bit linear congruential generator: values 0..32767.
// state = state * 214013 + 2531011; value = (state >> 16) & 0x7FFF. Process-wide, locked.
constexpr int RandMax = 32767;
// The state before the first Srand is 1.
void Srand(uint32_t seed);
int Rand();
// Seeds and draws count values in one step, so that no other thread's draw falls between.
void SrandAndDraw(uint32_t seed, int* out, size_t count);
// The generator's state as it is now, and setting it back (a recorded game replays its draws).
uint32_t RandState();
void SetRandState(uint32_t state);

// ---- threads and mutexes ------------------------------------------------------------------
struct Thread;
using ThreadFn = void (*)(void* arg);
// Starts fn(arg) on a new detached thread with a stack of at least stackBytes (0: the system
// default). A suspended thread waits at a start gate until ThreadResume. Returns null on failure
// (fail points "thread.create" and, for the caller-chosen name, failPoint when not null).
Thread* ThreadStart(ThreadFn fn, void* arg, size_t stackBytes, bool suspended,
                    const char* failPoint = nullptr);
void ThreadResume(Thread* t);
uint32_t ThreadId(Thread* t);
// Releases the handle; the thread itself runs on (it is detached). A thread never resumed is let
// go without running fn. cleanup(cleanupArg), when given, runs once the thread has finished: at
// once when it already has, else on the thread after fn returns (for what fn may still use).
void ThreadRelease(Thread* t, ThreadFn cleanup = nullptr, void* cleanupArg = nullptr);
uint32_t CurrentThreadId();
// Names the calling thread for the system's tools (at most 15 characters are kept).
void SetCurrentThreadName(const char* name);

// Recursive, owner-bound mutex with time-outs. Only the holding thread can release it; a mutex
// still held when its holder's thread ends is abandoned and goes to the next locker.
struct Mutex;
Mutex* MutexCreate(bool heldByCaller); // null on failure (fail point "mutex.create")
// ms < 0: wait forever. Returns true when acquired.
bool MutexLock(Mutex* m, int32_t ms);
bool MutexUnlock(Mutex* m); // false on failure (fail point "mutex.unlock")
// The caller holds m or m is free. Returns false on failure (fail point "mutex.close"); m is
// freed either way.
bool MutexDestroy(Mutex* m);
bool MutexHeldByCaller(Mutex* m);

// ---- files --------------------------------------------------------------------------------
// Resolves a path written the Windows way: '\' becomes '/', and every component that does not
// exist with its exact spelling is looked up case-insensitively in its directory (the exact
// spelling wins; among several case variants the smallest by bytes). Once a component is not
// found at all, it and the rest are kept as written, so a new file can be created under a
// resolved directory ("SaveGame\\NEW.sav" → "savegame/NEW.sav"). A drive
// prefix "X:" maps to the directory set by SetDriveMapping (none by default: the path is
// returned with '/' and stays unresolvable). The result is the path to use with POSIX calls.
std::string ResolvePath(const char* path);
void SetDriveMapping(char drive, const char* directory); // directory null or "" removes it

// Open modes of the file layer: 1 read, 2 write/create (no truncate), 3 read-write existing,
// 4 append/create (read-write), 8 read-write create/truncate. Returns a descriptor or -1;
// errno is kept (EINVAL for an unknown mode, EISDIR for a directory, which is no file here). Files are
// created 0666 less the process's umask and opened O_CLOEXEC. Fail points: "file.open", "file.read",
// "file.write", "file.close" (the descriptor is closed anyway), "file.seek", "file.sync"; each fails with
// errno EIO.
int FileOpen(const char* path, int mode);
int FileClose(int fd);
long FileRead(int fd, void* buf, size_t n);        // -1 on failure, else bytes read (short at EOF)
long FileWrite(int fd, const void* buf, size_t n); // -1 on failure, else bytes written
long FileSeek(int fd, long pos);                   // from the start; -1 on failure
long FileLength(int fd);                           // -1 on failure
bool FileSync(int fd);
// Flushes a directory's entries (a rename into it) to disk; false when it cannot be opened or synced.
bool DirSync(const char* path);

bool IsRegularFile(const char* path); // resolved; a directory is not a file
bool IsDirectory(const char* path);
bool MakeDir(const char* path); // 0777 less the umask; true if it exists afterwards
// Every missing directory of path (the path itself included); true when it is a directory then.
bool MakeDirs(const char* path);
// The permission bits of a file or directory (st_mode & 07777), or -1 when it does not exist.
int FileMode(const char* path);
bool SetFileMode(const char* path, int mode); // false when the file is missing or refuses
// Both paths name the same existing file or directory (through links too).
bool SameFile(const char* a, const char* b);

bool RemoveFile(const char* path);
bool RenameFile(const char* from, const char* to); // atomic replace within one file system
// Names (not paths) of the entries of dir whose name matches pattern ('*' and '?',
// case-insensitive; "*.*" also matches names without a dot), in case-insensitive order.
// "." and ".." are never listed. Ties (names equal but for case) are ordered by their bytes.
std::vector<std::string> ListDir(const char* dir, const char* pattern);
struct DirEntry {
    std::string name;
    bool isDirectory = false;
    uint64_t size = 0;    // regular files only
    int64_t modified = 0; // seconds since 1970
};
std::vector<DirEntry> ListDirEntries(const char* dir, const char* pattern);
std::string CurrentDir();
bool ChangeDir(const char* path);
std::string ExecutableDir();
// A relative path made absolute against the current directory ('\' becomes '/'; an absolute
// path is returned as it is). Neither needs to exist.
std::string AbsolutePath(const char* path);
// The value of an environment variable, or "" when it is not set.
std::string EnvValue(const char* name);

// ---- fail points ---------------------------------------------------------------------------
// A named failure switched on for tests: CORV_FAILPOINTS="name,name:N,..." in the environment
// (":N" fails only the N-th call, counting from 1), or SetFailPoint from a test.
bool FailPoint(const char* name);
// Setting a point again restarts its call count.
void SetFailPoint(const char* name, int nth = 0); // nth 0: every call
void ClearFailPoint(const char* name);
void ClearFailPoints();

} // namespace plat
