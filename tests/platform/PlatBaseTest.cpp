// Platform base layer: ticks, the 15-bit generator, fail points, threads, mutexes and files.
#include "Platform/Base/PlatBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives the plat layer through its public calls and checks results, errno and the files left on
// disk. Fixtures isolate the shared state: one gives each of its tests a fresh directory under
// /tmp and clears the fail points afterwards, the other switches to the manual clock and puts the
// real one back. Thread and mutex tests pass a stack object to the started thread and poll an
// atomic in it, so that object must outlive the thread's last store. Settings taken from the
// environment are checked in a child process that reports through its exit code.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/corv_plat_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // Also runs after a test stopped at an ASSERT, so a fail point still armed at that moment
        // cannot fire in the next test.
        plat::ClearFailPoints();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string P(const std::string& rel) const { return dir_ + "/" + rel; }
    void Touch(const std::string& rel, const std::string& content = "x") const {
        std::ofstream(P(rel), std::ios::binary) << content;
    }
    std::string Read(const std::string& rel) const {
        std::ifstream f(P(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::string dir_;
};

// ---- time ---------------------------------------------------------------------------------
class ManualTicks : public ::testing::Test {
protected:
    void SetUp() override { plat::SetManualClock(true); }
    void TearDown() override {
        plat::SetManualClock(false);
        plat::TestSetTickOffset(0);
    }
    // Places the tick count at v (manual clock).
    static void SetTicks(uint32_t v) { plat::TestSetTickOffset(v - (plat::Ticks() - plat::TickOffset())); }
};

TEST_F(ManualTicks, OffsetWrapsAndSleepAdvancesManualClock) {
    // SetTicks works modulo 2^32: with an underlying count of 100 the offset becomes 0xFFFFFFF0 -
    // 100 = 0xFFFFFF8C, and count plus offset gives the wanted value. Sixteen ticks are then left
    // before the wrap, so advancing by 0x20 lands on 0x10.
    SetTicks(0xFFFFFFF0u);
    EXPECT_EQ(plat::Ticks(), 0xFFFFFFF0u);
    plat::AdvanceManualClock(0x20);
    EXPECT_EQ(plat::Ticks(), 0x10u);
    plat::Sleep(1000); // returns at once, the clock moves instead
    EXPECT_EQ(plat::Ticks(), 0x10u + 1000u);
    EXPECT_EQ(plat::Ticks(), 0x10u + 1000u); // and only then
}

TEST(Ticks, MonotonicClockAdvances) {
    const uint32_t a = plat::Ticks();
    plat::Sleep(20);
    const uint32_t b = plat::Ticks();
    // The unsigned difference stays right if the counter wraps between the two reads: 0x10 -
    // 0xFFFFFFF8 is 24. A clock running backwards would give a huge value and fail the upper
    // bound.
    EXPECT_GE(b - a, 20u);
    EXPECT_LT(b - a, 5000u);
}

// Settings read once per process from the environment are checked in a fresh copy of this test
// program: gtest's "threadsafe" death-test style starts one, with the environment of the moment.
void InFreshProcess(const char* name, const char* value, bool (*check)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Must come before EXPECT_EXIT, because the child inherits the environment as it is when
    // started. The check runs in that child alone, so its result can come back only as the exit
    // code, and nothing it changes is seen here.
    setenv(name, value, 1);
    EXPECT_EXIT(std::exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "") << name << "=" << value;
    unsetenv(name);
}

TEST(Ticks, EnvironmentOffset) {
    // CORV_TICK_OFFSET places the tick count just below the wrap.
    InFreshProcess("CORV_TICK_OFFSET", "-5000",
                   [] { return plat::TickOffset() == static_cast<uint32_t>(-5000); });
}

// ---- random -------------------------------------------------------------------------------
TEST(Rand, FirstValuesOfTheGenerator) {
    struct Case {
        uint32_t seed;
        int values[6];
    };
    // The rows fit state = state * 214013 + 2531011 with bits 16 to 30 as the result. Seed 0 gives
    // 2531011 >> 16 = 38, and seed 12345 gives 2644521496 >> 16 = 40352, which is 7584 once cut to
    // 15 bits.
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169, 15724}},
        {0, {38, 7719, 21238, 2437, 8855, 11797}},
        {12345, {7584, 19164, 25795, 22125, 5828, 23405}},
    };
    for (const Case& c : cases) {
        plat::Srand(c.seed);
        for (int v : c.values)
            EXPECT_EQ(plat::Rand(), v) << "seed " << c.seed;
        int drawn[6];
        // Seeds again by itself, so the six values already drawn do not matter; it has to give the
        // same sequence as Srand followed by six Rand calls.
        plat::SrandAndDraw(c.seed, drawn, 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(drawn[i], c.values[i]) << "seed " << c.seed;
    }
}

// ---- fail points --------------------------------------------------------------------------
TEST(FailPoints, EveryCallOrOnlyTheNth) {
    plat::SetFailPoint("t.every");
    // The number is a call count starting at 1: the point fires on that call alone, while a point
    // set without a number fires on every call.
    plat::SetFailPoint("t.third", 3);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(plat::FailPoint("t.every"));
        EXPECT_EQ(plat::FailPoint("t.third"), i == 3) << i;
        EXPECT_FALSE(plat::FailPoint("t.other"));
    }
    plat::SetFailPoint("t.third", 1); // setting again restarts the count
    EXPECT_TRUE(plat::FailPoint("t.third"));
    plat::ClearFailPoint("t.every");
    EXPECT_FALSE(plat::FailPoint("t.every"));
    plat::ClearFailPoints();
    EXPECT_FALSE(plat::FailPoint("t.third"));
}

TEST(FailPoints, FromEnvironment) {
    // Every call, only the second one, and empty names left out.
    InFreshProcess("CORV_FAILPOINTS", "env.a,env.b:2,,", [] {
        // The order of the terms is part of the check, since each call on env.b advances its
        // count: the first is false, the second true, the third false again. The && chain
        // evaluates left to right and stops at the first wrong answer.
        return plat::FailPoint("env.a") && plat::FailPoint("env.a") && !plat::FailPoint("env.b") &&
               plat::FailPoint("env.b") && !plat::FailPoint("env.b") && !plat::FailPoint("");
    });
}

// ---- threads ------------------------------------------------------------------------------
struct Flag {
    std::atomic<int> runs{0};
    std::atomic<uint32_t> id{0};
    std::atomic<size_t> stack{0};
};

// Thread body that stores its findings first and increments runs last. A test that has seen runs
// go up can therefore read id and stack, and the Flag may go out of scope because it is not
// touched again.
void Record(void* p) {
    Flag* f = static_cast<Flag*>(p);
    f->id = plat::CurrentThreadId();
    pthread_attr_t attr;
    // Asks the running thread for its real attributes. If this fails, stack stays 0 and the size
    // test fails instead of passing unnoticed.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        size_t size = 0;
        pthread_attr_getstacksize(&attr, &size);
        f->stack = size;
        pthread_attr_destroy(&attr);
    }
    f->runs.fetch_add(1);
}

// Polls without a time limit, so a thread that never runs hangs the test. It relies on the real
// clock, as under the manual one Sleep returns at once and this would spin.
void WaitRuns(const Flag& f, int n) {
    while (f.runs.load() < n)
        plat::Sleep(1);
}

TEST(Threads, SuspendedWaitsForResumeAndIdIsTheThreads) {
    Flag f;
    plat::Thread* t = plat::ThreadStart(Record, &f, 0, true);
    ASSERT_NE(t, nullptr);
    // That something did not run can only be shown by waiting: the pause gives a thread that
    // wrongly started time to count itself.
    plat::Sleep(30);
    EXPECT_EQ(f.runs.load(), 0);
    plat::ThreadResume(t);
    WaitRuns(f, 1);
    EXPECT_EQ(plat::ThreadId(t), f.id.load());
    EXPECT_NE(f.id.load(), plat::CurrentThreadId());
    plat::ThreadRelease(t);
}

TEST(Threads, ReleasedBeforeResumeNeverRuns) {
    Flag f;
    plat::Thread* t = plat::ThreadStart(Record, &f, 0, true);
    ASSERT_NE(t, nullptr);
    plat::ThreadRelease(t);
    plat::Sleep(30);
    EXPECT_EQ(f.runs.load(), 0);
}

TEST(Threads, StackSizeIsHonoured) {
    // The sizes cover one below the system minimum, one that is no multiple of the page size and
    // one of 16 MiB. A request may be rounded up but not down: for 65537 bytes, a stack of 65536
    // would fail.
    for (size_t want : {size_t(1), size_t(64 * 1024 + 1), size_t(16u << 20)}) {
        Flag f;
        plat::Thread* t = plat::ThreadStart(Record, &f, want, false);
        ASSERT_NE(t, nullptr);
        WaitRuns(f, 1);
        plat::ThreadRelease(t);
        EXPECT_GE(f.stack.load(), want);
        EXPECT_GE(f.stack.load(), static_cast<size_t>(PTHREAD_STACK_MIN));
    }
}

TEST(Threads, FailPoints) {
    Flag f;
    plat::SetFailPoint("thread.create", 1);
    EXPECT_EQ(plat::ThreadStart(Record, &f, 0, false), nullptr);
    // The last argument of ThreadStart names the fail point to check, with "thread.create" used
    // when it is left out. The count of 1 is spent by the first call, so the second start
    // succeeds, and a final runs of 1 shows that the refused starts did not call Record.
    plat::SetFailPoint("thread.named", 1);
    EXPECT_EQ(plat::ThreadStart(Record, &f, 0, false, "thread.named"), nullptr);
    plat::Thread* t = plat::ThreadStart(Record, &f, 0, false, "thread.named");
    ASSERT_NE(t, nullptr);
    WaitRuns(f, 1);
    plat::ThreadRelease(t);
    plat::ClearFailPoints();
    EXPECT_EQ(f.runs.load(), 1);
}

// ---- mutex --------------------------------------------------------------------------------
struct LockProbe {
    plat::Mutex* m;
    int32_t ms;
    // -1 means the thread has not finished its attempt, 0 that the lock was refused and 1 that it
    // was obtained.
    std::atomic<int> result{-1};
    bool keep = false; // end the thread while holding the mutex
};

void TryLock(void* p) {
    LockProbe* probe = static_cast<LockProbe*>(p);
    const bool got = plat::MutexLock(probe->m, probe->ms);
    // Unlocks before the result is published, so a caller that sees 1 finds the mutex free again
    // unless keep was set. Storing the result is the last access to the probe, which lives on the
    // caller's stack.
    if (got && !probe->keep) plat::MutexUnlock(probe->m);
    probe->result = got ? 1 : 0;
}

// Tries the lock on a second thread and returns 1 if it was obtained, 0 if not, and -2 if no
// thread could be started, which matches neither expectation. The thread may still be on its way
// out when this returns, so with keep set the mutex is not necessarily abandoned yet.
int LockFromOtherThread(plat::Mutex* m, int32_t ms, bool keep = false) {
    LockProbe probe{m, ms};
    probe.keep = keep;
    plat::Thread* t = plat::ThreadStart(TryLock, &probe, 0, false);
    if (t == nullptr) return -2;
    while (probe.result.load() < 0)
        plat::Sleep(1);
    plat::ThreadRelease(t);
    return probe.result.load();
}

TEST(Mutex, RecursiveAndOwnerBound) {
    // Passing true creates the mutex already held by the caller, with a count of one. The lock
    // below makes it two, so the other thread is refused after the first unlock and gets in only
    // after the second.
    plat::Mutex* m = plat::MutexCreate(true);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(plat::MutexHeldByCaller(m));
    EXPECT_TRUE(plat::MutexLock(m, 0)); // again, recursively
    EXPECT_EQ(LockFromOtherThread(m, 20), 0);
    EXPECT_TRUE(plat::MutexUnlock(m));
    EXPECT_EQ(LockFromOtherThread(m, 0), 0); // still held once
    EXPECT_TRUE(plat::MutexUnlock(m));
    EXPECT_FALSE(plat::MutexUnlock(m)); // not held any more
    EXPECT_EQ(LockFromOtherThread(m, -1), 1);
    EXPECT_TRUE(plat::MutexDestroy(m));
}

TEST(Mutex, AbandonedByAnEndedThreadGoesToTheNextLocker) {
    plat::Mutex* m = plat::MutexCreate(false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(LockFromOtherThread(m, 0, true), 1);
    // The holder's thread ends; the wait returns once its thread-exit handling has run.
    EXPECT_TRUE(plat::MutexLock(m, 10000));
    EXPECT_TRUE(plat::MutexUnlock(m));
    EXPECT_TRUE(plat::MutexDestroy(m));
}

TEST(Mutex, NonOwnerCannotUnlock) {
    plat::Mutex* m = plat::MutexCreate(false);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(plat::MutexLock(m, -1));
    // The lambda must not capture anything to convert to a thread function, so the mutex and the
    // result travel through this struct. The -1 marks an answer still to come.
    struct Arg {
        plat::Mutex* m;
        std::atomic<int> r{-1};
    } arg{m};
    plat::Thread* t = plat::ThreadStart(
        [](void* p) {
            Arg* a = static_cast<Arg*>(p);
            a->r = plat::MutexUnlock(a->m) ? 1 : 0;
        },
        &arg, 0, false);
    ASSERT_NE(t, nullptr);
    while (arg.r.load() < 0)
        plat::Sleep(1);
    plat::ThreadRelease(t);
    EXPECT_EQ(arg.r.load(), 0);
    // The refused unlock must leave ownership alone, so the real owner still holds the mutex and
    // can release it.
    EXPECT_TRUE(plat::MutexHeldByCaller(m));
    EXPECT_TRUE(plat::MutexUnlock(m));
    EXPECT_TRUE(plat::MutexDestroy(m));
}

TEST(Mutex, FailPoints) {
    plat::SetFailPoint("mutex.create", 1);
    EXPECT_EQ(plat::MutexCreate(false), nullptr);
    plat::Mutex* m = plat::MutexCreate(false);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(plat::MutexLock(m, -1));
    plat::SetFailPoint("mutex.unlock", 1);
    EXPECT_FALSE(plat::MutexUnlock(m));
    EXPECT_TRUE(plat::MutexHeldByCaller(m)); // a failed release leaves it held
    EXPECT_TRUE(plat::MutexUnlock(m));
    plat::SetFailPoint("mutex.close", 1);
    EXPECT_FALSE(plat::MutexDestroy(m)); // freed anyway (the leak check would see it)
    plat::ClearFailPoints();
}

// ---- files --------------------------------------------------------------------------------
TEST_F(TempDir, ResolvePathFoldsCaseAndBackslashes) {
    // The three spellings of both.txt are separate files only on a case-sensitive file system. The
    // directory data2 beside Data shows that a component is matched as a whole name and not as a
    // prefix.
    fs::create_directories(P("Data/Snd"));
    fs::create_directories(P("data2"));
    Touch("Data/Snd/fx.BCF");
    Touch("Data/both.txt");
    Touch("Data/BOTH.txt");
    Touch("Data/Both.TXT");
    struct Case {
        const char* in;
        const char* out;
    };
    // Each component is matched in turn. For bOTH.txt no exact spelling exists, so the byte order
    // decides: B (0x42) sorts before b (0x62), and O (0x4F) before o (0x6F), which leaves BOTH.txt
    // ahead of Both.TXT. The components . and .. and a trailing slash stay in the result, while a
    // doubled slash becomes one.
    const Case cases[] = {
        {"Data\\Snd\\fx.BCF", "Data/Snd/fx.BCF"},
        {"data\\snd\\FX.bcf", "Data/Snd/fx.BCF"},
        {"DATA/SND//Fx.Bcf", "Data/Snd/fx.BCF"},
        {"data\\snd\\NEW.sav", "Data/Snd/NEW.sav"},              // new file under a resolved directory
        {"data\\missing\\Sub\\X.txt", "Data/missing/Sub/X.txt"}, // kept as written from the first miss
        {"data\\both.txt", "Data/both.txt"},                     // exact spelling wins
        {"data\\Both.TXT", "Data/Both.TXT"},
        {"data\\bOTH.txt", "Data/BOTH.txt"}, // smallest by bytes among the variants
        {"Data2\\", "data2/"},
        {"data\\.\\snd\\..\\snd\\fx.bcf", "Data/./Snd/../Snd/fx.BCF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ResolvePath((dir_ + "\\" + c.in).c_str()), dir_ + "/" + c.out) << c.in;

    // Relative paths resolve against the current directory.
    const std::string old = plat::CurrentDir();
    ASSERT_TRUE(plat::ChangeDir(dir_.c_str()));
    // The current directory comes back with symbolic links resolved, and /tmp can be such a link,
    // so the expected path is made canonical too.
    EXPECT_EQ(plat::CurrentDir(), fs::canonical(dir_).string());
    EXPECT_EQ(plat::ResolvePath("DATA\\snd\\FX.BCF"), "Data/Snd/fx.BCF");
    EXPECT_TRUE(plat::IsRegularFile("data\\SND\\fx.bcf"));
    // The current directory belongs to the whole process, so it is put back before TearDown
    // deletes this one.
    ASSERT_TRUE(plat::ChangeDir(old.c_str()));

    EXPECT_EQ(plat::ResolvePath(""), "");
    EXPECT_EQ(plat::ResolvePath(nullptr), "");
}

TEST_F(TempDir, DriveMapping) {
    fs::create_directories(P("Game/Data"));
    // Without a mapping only the backslashes change; data keeps its lower case although the
    // directory on disk is Data.
    EXPECT_EQ(plat::ResolvePath("q:\\Game\\data"), "q:/Game/data"); // no mapping: not resolvable
    plat::SetDriveMapping('Q', dir_.c_str());
    EXPECT_EQ(plat::ResolvePath("q:\\GAME\\data"), dir_ + "/Game/Data");
    EXPECT_TRUE(plat::IsDirectory("Q:\\game\\DATA"));
    // A null target removes the mapping, and the drive letter is matched in either case. TearDown
    // does not reset mappings, so the test has to do it.
    plat::SetDriveMapping('q', nullptr);
    EXPECT_FALSE(plat::IsDirectory("Q:\\game\\DATA"));
}

TEST_F(TempDir, RegularFileIsNotADirectory) {
    fs::create_directories(P("Dir"));
    Touch("File.txt");
    EXPECT_TRUE(plat::IsRegularFile(P("file.TXT").c_str()));
    EXPECT_FALSE(plat::IsDirectory(P("file.TXT").c_str()));
    EXPECT_FALSE(plat::IsRegularFile(P("dir").c_str()));
    EXPECT_TRUE(plat::IsDirectory(P("dir").c_str()));
    EXPECT_FALSE(plat::IsRegularFile(P("none").c_str()));
    EXPECT_FALSE(plat::IsRegularFile(nullptr));
}

TEST_F(TempDir, ListDirPatternsAndOrder) {
    for (const char* n : {"b.txt", "a.TXT", "README", "c.dat", "x", "X", "ab.txt.bak"})
        Touch(n);
    fs::create_directories(P("Sub"));
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // Names sort without regard to case, and names equal that way sort by bytes, so X (0x58) comes
    // before x (0x78). A pattern must cover the whole name, which keeps ab.txt.bak out of *.txt,
    // yet a final .* also accepts a name without a dot, as README shows.
    const Case cases[] = {
        {"*.*", {"a.TXT", "ab.txt.bak", "b.txt", "c.dat", "README", "Sub", "X", "x"}},
        {"*", {"a.TXT", "ab.txt.bak", "b.txt", "c.dat", "README", "Sub", "X", "x"}},
        {"*.txt", {"a.TXT", "b.txt"}},
        {"?.dat", {"c.dat"}},
        {"readme.*", {"README"}},
        {"*.t?t*", {"a.TXT", "ab.txt.bak", "b.txt"}},
        {"nothing*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ListDir(dir_.c_str(), c.pattern), c.names) << c.pattern;
    // The path folds SUB to Sub and steps back out through .., so it lists the test directory
    // itself, where s* matches Sub alone.
    auto entries = plat::ListDirEntries((dir_ + "\\SUB\\..").c_str(), "s*");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_TRUE(plat::ListDir(P("missing").c_str(), "*").empty());
}

TEST_F(TempDir, OpenModes) {
    auto open = [&](const char* name, int mode) { return plat::FileOpen(P(name).c_str(), mode); };
    auto write = [](int fd, const char* s) { return plat::FileWrite(fd, s, strlen(s)); };

    // 1: read only, must exist; a directory is not a file.
    EXPECT_EQ(open("none", 1), -1);
    EXPECT_EQ(errno, ENOENT);
    fs::create_directories(P("Dir"));
    EXPECT_EQ(open("dir", 1), -1);
    EXPECT_EQ(errno, EISDIR);
    // 2: write, created with the umask's mode and close-on-exec, not truncated.
    const mode_t mask = umask(022);
    int fd = open("two", 2);
    ASSERT_GE(fd, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(write(fd, "abcdef"), 6);
    EXPECT_EQ(plat::FileClose(fd), 0);
    struct stat st;
    ASSERT_EQ(stat(P("two").c_str(), &st), 0);
    // The umask of 022 takes the write bits of group and others from 0666, which leaves 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    umask(mask);
    // The name folds to the existing file two. Writing XY over abcdef without truncation gives
    // XYcdef; a second file named TWO would leave the old content and fail the check.
    fd = open("TWO", 2);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "XY"), 2);
    char buf[16];
    EXPECT_EQ(plat::FileRead(fd, buf, 1), -1); // write-only
    plat::FileClose(fd);
    EXPECT_EQ(Read("two"), "XYcdef");
    // 3: read-write, existing only.
    EXPECT_EQ(open("none", 3), -1);
    fd = open("two", 3);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(plat::FileSeek(fd, 4), 4);
    EXPECT_EQ(write(fd, "Z"), 1);
    EXPECT_EQ(plat::FileSeek(fd, 0), 0);
    EXPECT_EQ(plat::FileRead(fd, buf, sizeof buf), 6); // short at the end of the file
    EXPECT_EQ(std::string(buf, 6), "XYcdZf");
    EXPECT_EQ(plat::FileLength(fd), 6);
    EXPECT_TRUE(plat::FileSync(fd));
    plat::FileClose(fd);
    // 4: append, created when missing; writes go to the end whatever the position.
    fd = open("four", 4);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "12"), 2);
    // The seek itself succeeds, but append mode still puts 34 after 12; a write at the position
    // would have left just 34.
    EXPECT_EQ(plat::FileSeek(fd, 0), 0);
    EXPECT_EQ(write(fd, "34"), 2);
    plat::FileClose(fd);
    EXPECT_EQ(Read("four"), "1234");
    // 8: read-write, created, truncated.
    fd = open("Four", 8);
    ASSERT_GE(fd, 0);
    // Four resolves to the existing four, whose length was 4, so a length of 0 proves the
    // truncation.
    EXPECT_EQ(plat::FileLength(fd), 0);
    plat::FileClose(fd);
    // Unknown modes.
    for (int mode : {0, 5, 6, 7, 9, 16, -1}) {
        // Reset in each round, because the EINVAL of the round before would otherwise satisfy the
        // check.
        errno = 0;
        EXPECT_EQ(open("two", mode), -1) << mode;
        EXPECT_EQ(errno, EINVAL) << mode;
    }
}

TEST_F(TempDir, FileFailPoints) {
    Touch("f", "hello");
    const std::string f = P("f");
    char buf[8];
    const char* points[] = {"file.open", "file.read", "file.write", "file.seek", "file.sync", "file.close"};
    for (const char* point : points) {
        plat::SetFailPoint(point, 1);
        const int fd = plat::FileOpen(f.c_str(), 3);
        if (std::string(point) == "file.open") {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, EIO);
            plat::ClearFailPoints();
            continue;
        }
        ASSERT_GE(fd, 0) << point;
        // Each line compares "the call failed" with "this is the armed point", so one body checks
        // both the failure and the unaffected calls. With file.read armed, the read gives -1 and
        // both sides are true; the write gives 2 and both sides are false.
        EXPECT_EQ(plat::FileRead(fd, buf, 2) == -1, std::string(point) == "file.read") << point;
        EXPECT_EQ(plat::FileWrite(fd, "ab", 2) == -1, std::string(point) == "file.write") << point;
        EXPECT_EQ(plat::FileSeek(fd, 1) == -1, std::string(point) == "file.seek") << point;
        EXPECT_EQ(!plat::FileSync(fd), std::string(point) == "file.sync") << point;
        EXPECT_EQ(plat::FileClose(fd) == -1, std::string(point) == "file.close") << point;
        // Asking for the flags of a closed descriptor gives -1. This holds only while nothing else
        // opens a file after the close, since the number could then be in use again.
        EXPECT_EQ(fcntl(fd, F_GETFD), -1) << point; // closed in every case
        plat::ClearFailPoints();
    }
}

TEST_F(TempDir, DirectoriesRenameAndRemove) {
    EXPECT_TRUE(plat::MakeDir(P("New").c_str()));
    EXPECT_TRUE(plat::MakeDir(P("new").c_str())); // exists (case folded): still true
    Touch("file");
    EXPECT_FALSE(plat::MakeDir(P("FILE").c_str())); // a file is in the way
    Touch("a", "old");
    Touch("b", "new");
    EXPECT_TRUE(plat::RenameFile(P("B").c_str(), P("A").c_str())); // replaces the target
    EXPECT_EQ(Read("a"), "new");
    EXPECT_FALSE(plat::IsRegularFile(P("b").c_str()));
    EXPECT_TRUE(plat::RemoveFile(P("A").c_str()));
    EXPECT_FALSE(plat::RemoveFile(P("A").c_str()));
    EXPECT_FALSE(plat::ChangeDir(P("missing").c_str()));
}

TEST(Files, ExecutableDirHoldsThisProgram) {
    const std::string dir = plat::ExecutableDir();
    ASSERT_FALSE(dir.empty());
    // Depends on the name of the built test program, so renaming that executable means changing
    // this string too.
    EXPECT_TRUE(plat::IsRegularFile((dir + "/test_platform").c_str()));
}

} // namespace
