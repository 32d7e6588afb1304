// Log system.
//
// Each log object writes its lines under its own mutex (the recursive MTX of the thread
// module), so lines of different threads never interleave within one log. The process-wide
// switches, the default pointer and the indentation are atomics; the 500-character format buffer
// of LogPrintf and its short forms is per thread, so threads may format at the same time.
#include "Base/LogSys.h"

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/DateTime.h"
#include "Base/Thread.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int kSlot = 16;
// Indexed by the bit number of the level, so the order must match the LOG_ level bits: LOG_ERROR =
// 16 is bit 4 and gives "! ERROR: ". Bit 6 (LOG_PLAIN) prints only ": " and bit 7 (LOG_TRACE)
// nothing.
constexpr char kTags[8][kSlot] = {
    "**DEBUG: ", "MESSAGE: ", "INFO: ", "WARNING: ", "! ERROR: ", "! FAILURE: ", ": ", ""};
constexpr char kDefaultFileName[] = "LOGFILE.TXT";

// Does not own the log: LogDestroy resets it when the log it points to goes away.
std::atomic<LOG*> gDefault{nullptr};
std::atomic<int16_t> gLoggingOff{0};
std::atomic<int16_t> gLogFileOff{0};
std::atomic<int> gIndent{0};
thread_local char tFormat[LOG_FORMAT_BUFFER];

} // namespace

// Lives in raw memory from CORV_GETMEM, built by placement new in LogCreate and ended by FreeLog.
// The atomic members may be changed without the lock; the file handle and the two text buffers are
// used under it once the log is in use.
struct LOG {
    std::atomic<uint32_t> config{0};
    MTX* lock = nullptr;
    std::atomic<uint32_t> level_mask{255};
    std::atomic<uint32_t> category_mask{0xFFFFFFFFu};
    uint32_t outputs = 0;
    char* file_name = nullptr;
    int16_t file_handle = -1; // -1 while the file is not held open
    char prefix_buffer[128] = {};
    char time_text[128] = {};
    DATETIME created_at;
    std::atomic<LogCallback> callback{nullptr};
};

namespace {

// The lowest set bit wins, so a level of 4 | 16 is tagged "INFO: ". A level with none of the low
// eight bits gets no tag.
const char* TagOf(uint32_t level) {
    for (int bit = 0; bit < 8; ++bit) {
        if (level & (1u << bit)) return kTags[bit];
    }
    return "";
}

// The tag and time prefix of one line, into log->prefix_buffer.
const char* BuildPrefix(LOG* log, uint32_t level) {
    const uint32_t config = log->config.load(std::memory_order_relaxed);
    // One buffer per log, overwritten by the next line, so the caller must hold log->lock for as
    // long as it uses the result.
    char* buf = log->prefix_buffer;
    buf[0] = '\0';
    if (config & LOGCFG_NOPREFIX) return buf;
    std::snprintf(buf, sizeof log->prefix_buffer, "%s", TagOf(level));
    // The tag-only bit outranks both time bits: LOGCFG_TAG | LOGCFG_TAG_TIME prints no time.
    if (config & LOGCFG_TAG) return buf;
    if (config & LOGCFG_TAG_CREATED) {
        log->created_at.FormatTime(log->time_text);
    } else {
        DATETIME now;
        now.Now();
        now.FormatTime(log->time_text);
    }
    const size_t len = std::strlen(buf);
    std::snprintf(buf + len, sizeof log->prefix_buffer - len, "(%s) ", log->time_text);
    return buf;
}

// Closes neither the file nor the mutex, so callers deal with those first. The destructor is
// called by hand because the object came from placement new.
void FreeLog(LOG* log) {
    if (log->file_name != nullptr) CORV_FREEMEM(log->file_name);
    log->~LOG();
    CORV_FREEMEM(log);
}

int16_t WriteFileLine(LOG* log, const char* prefix, const char* text) {
    const uint32_t config = log->config.load(std::memory_order_relaxed);
    int16_t h = log->file_handle;
    // Opening for append puts the line after the existing content, even for a log created with
    // LOGCFG_TRUNCATE, which acts only once in LogCreate.
    if (config & LOGCFG_REOPEN) {
        h = OpenFile(log->file_name, BL_OPEN_APPEND);
        if (h < 0) return -1;
    }
    if (h < 0) return -1;
    // Indentation and prefix go out in one piece: indentation < 100, prefix < 128.
    char head[LOG_MAX_INDENT + sizeof log->prefix_buffer];
    // Read once, so that the fill and the length agree when another thread changes the width
    // meanwhile. The largest case, 99 spaces and 127 prefix characters, fits into head.
    const int indent = gIndent.load(std::memory_order_relaxed);
    size_t len = 0;
    if (indent > 0) {
        std::memset(head, ' ', static_cast<size_t>(indent));
        len = static_cast<size_t>(indent);
    }
    if (!(config & LOGCFG_NOPREFIX)) {
        const size_t n = std::strlen(prefix);
        std::memcpy(head + len, prefix, n);
        len += n;
    }
    // CR LF wins when both line-end bits are set.
    const char* end = (config & LOGCFG_CRLF) ? "\r\n" : "\r";
    int16_t rc = 0;
    // The first failing piece skips the rest, so a failed line may be in the file in part.
    if ((len > 0 && WriteFile(h, head, static_cast<uint32_t>(len)) < 0) ||
        WriteFile(h, text, static_cast<uint32_t>(std::strlen(text))) < 0 ||
        WriteFile(h, end, static_cast<uint32_t>(std::strlen(end))) < 0)
        rc = -1;
    // Also closed after a failed write, otherwise each such line would leave a handle open.
    if (config & LOGCFG_REOPEN) {
        if (CloseFile(h) < 0) rc = -1;
    }
    return rc;
}

// The switch is tested before formatting, so disabled logging costs no formatting. A missing
// default log gives -1 even while logging is off.
int16_t FormatAndWrite(LOG* log, uint32_t level, const char* format, va_list args) {
    if (log == nullptr) log = gDefault.load(std::memory_order_acquire);
    if (log == nullptr) return -1;
    if (gLoggingOff.load(std::memory_order_relaxed)) return 0;
    std::vsnprintf(tFormat, sizeof tFormat, format, args);
    return LogText(log, level, tFormat);
}

} // namespace

LOG* LogCreate(uint32_t config, uint32_t outputs, const char* fileName) {
    void* mem = CORV_GETMEM(sizeof(LOG));
    if (mem == nullptr) return nullptr;
    LOG* log = new (mem) LOG;
    if (!(config & (LOGCFG_CRLF | LOGCFG_CR))) config |= LOGCFG_CRLF;
    // Config 0 thus becomes LOGCFG_CRLF | LOGCFG_TAG = 0x024. LOGCFG_NOPREFIX still wins over the
    // tag added here, because BuildPrefix tests it first.
    if (!(config & (LOGCFG_TAG | LOGCFG_TAG_TIME | LOGCFG_TAG_CREATED))) config |= LOGCFG_TAG;
    // The default bit is left to LogSetDefault, which keeps it in step with gDefault.
    log->config.store(config & ~LOGCFG_DEFAULT, std::memory_order_relaxed);
    // The switch is looked at only here: a log created while it is set stays without file output
    // after LogFileOn, and its creation succeeds without opening anything.
    if (gLogFileOff.load(std::memory_order_relaxed)) outputs &= ~LOGOUT_FILE;
    log->outputs = outputs;
    log->created_at.Now();
    log->lock = MutexCreate(0);
    if (log->lock == nullptr) {
        FreeLog(log);
        return nullptr;
    }
    if (outputs & LOGOUT_FILE) {
        const char* name = fileName != nullptr ? fileName : kDefaultFileName;
        const size_t n = std::strlen(name) + 1;
        // A copy of its own, because LOGCFG_REOPEN needs the name for every later line, when the
        // caller's string may be gone.
        log->file_name = static_cast<char*>(CORV_GETMEM(static_cast<uint32_t>(n)));
        if (log->file_name != nullptr) {
            std::memcpy(log->file_name, name, n);
            log->file_handle = OpenFile(name, (config & LOGCFG_TRUNCATE) ? BL_OPEN_NEW : BL_OPEN_APPEND);
        }
        // Catches a failed name allocation too, since the handle then still has its initial -1.
        if (log->file_handle < 0) {
            MutexDestroy(log->lock, true);
            FreeLog(log);
            return nullptr;
        }
        // The open above has shown that the file can be opened and has done any truncation; from
        // here each line opens it again.
        if (config & LOGCFG_REOPEN) {
            CloseFile(log->file_handle);
            log->file_handle = -1;
        }
    }
    return log;
}

// No other thread may still use the pointer, as the object is freed here. The result reflects only
// the closing of the mutex.
int16_t LogDestroy(LOG* log) {
    if (log == nullptr) return -1;
    LOG* expected = log;
    // Clears the default only if it is this log, and before the lock is taken, so that new calls
    // with a null log no longer find it.
    gDefault.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    // Waits until a line in progress is finished before the file is closed.
    MutexLock(log->lock, -1);
    if ((log->outputs & LOGOUT_FILE) && log->file_handle >= 0) {
        CloseFile(log->file_handle);
        log->file_handle = -1;
    }
    MutexUnlock(log->lock);
    const int16_t rc = MutexDestroy(log->lock, true) < 0 ? -1 : 0;
    log->lock = nullptr;
    FreeLog(log);
    return rc;
}

void LogSetDefault(LOG* log) {
    if (log == nullptr) return;
    log->config.fetch_or(LOGCFG_DEFAULT, std::memory_order_relaxed);
    LOG* previous = gDefault.exchange(log, std::memory_order_acq_rel);
    // Setting the current default again must not strip the bit just set.
    if (previous != nullptr && previous != log)
        previous->config.fetch_and(~LOGCFG_DEFAULT, std::memory_order_relaxed);
}

void LogClearDefault() {
    LOG* previous = gDefault.exchange(nullptr, std::memory_order_acq_rel);
    if (previous != nullptr) previous->config.fetch_and(~LOGCFG_DEFAULT, std::memory_order_relaxed);
}

LOG* LogGetDefault() {
    // Acquire pairs with the exchange in LogSetDefault, so the log's fields are seen as they were
    // set up before it became the default.
    return gDefault.load(std::memory_order_acquire);
}

uint32_t LogConfig(const LOG* log) {
    return log != nullptr ? log->config.load(std::memory_order_relaxed) : 0;
}
uint32_t LogOutputs(const LOG* log) {
    return log != nullptr ? log->outputs : 0;
}

int16_t LogWrite(LOG* log, uint32_t level, uint32_t category, const char* text) {
    if (log == nullptr) log = gDefault.load(std::memory_order_acquire);
    if (log == nullptr) return -1;
    if (gLoggingOff.load(std::memory_order_relaxed)) return 0;
    if (text == nullptr) text = "";
    if (MutexLock(log->lock, -1) != 1) return -1;
    const uint32_t config = log->config.load(std::memory_order_relaxed);
    // Level and category each need one bit in common with their mask: with level mask 16, a
    // LOG_INFO line (4) is dropped. A level or category of 0 never passes.
    if ((config & LOGCFG_DISABLED) || (category & log->category_mask.load(std::memory_order_relaxed)) == 0 ||
        (level & log->level_mask.load(std::memory_order_relaxed)) == 0) {
        MutexUnlock(log->lock);
        return 0;
    }
    int16_t rc = 0;
    const char* prefix = BuildPrefix(log, level);
    if (log->outputs & LOGOUT_CONSOLE) {
        // The log's own mutex does not cover other logs printing to standard output; this keeps
        // prefix, text and line end together.
        flockfile(stdout);
        if (!(config & LOGCFG_NOPREFIX) && prefix[0] != '\0') std::fputs(prefix, stdout);
        std::fputs(text, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        funlockfile(stdout);
    }
    if (log->outputs & LOGOUT_FILE) rc = WriteFileLine(log, prefix, text);
    if (log->outputs & LOGOUT_CALLBACK) {
        // The callback gets the bare text, without prefix or line end, on the writing thread and
        // with the log still locked, so a slow one holds up other writers of this log.
        if (LogCallback cb = log->callback.load(std::memory_order_acquire)) cb(text);
    }
    MutexUnlock(log->lock);
    return rc;
}

int16_t LogText(LOG* log, uint32_t level, const char* text) {
    // All category bits set: the line passes unless the category mask is 0.
    return LogWrite(log, level, 0xFFFFFFFFu, text);
}

int16_t LogText64(LOG* log, const char* text) {
    return LogWrite(log, LOG_PLAIN, 0xFFFFFFFFu, text);
}

int16_t LogPrintf(LOG* log, uint32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int16_t rc = FormatAndWrite(log, level, format, args);
    va_end(args);
    return rc;
}

int16_t LogInfo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int16_t rc = FormatAndWrite(nullptr, LOG_INFO, format, args);
    va_end(args);
    return rc;
}

int16_t LogTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int16_t rc = FormatAndWrite(nullptr, LOG_TRACE, format, args);
    va_end(args);
    return rc;
}

int16_t LogError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int16_t rc = FormatAndWrite(nullptr, LOG_ERROR, format, args);
    va_end(args);
    return rc;
}

void LogIndent(int n) {
    int width = gIndent.load(std::memory_order_relaxed);
    // All or nothing: from width 96, n = 3 gives 99, while n = 4 changes nothing. A failed
    // exchange reloads width, so the limits are tested again on the new value.
    while (width + n < LOG_MAX_INDENT && width + n >= 0 &&
           !gIndent.compare_exchange_weak(width, width + n, std::memory_order_relaxed)) {
    }
}

void LogUnindent(int n) {
    // A negative n would widen the indentation here without the limit that LogIndent keeps.
    if (n <= 0) return;
    int width = gIndent.load(std::memory_order_relaxed);
    // Stops at 0 instead of refusing: width 3 less 5 gives 0.
    while (!gIndent.compare_exchange_weak(width, width > n ? width - n : 0, std::memory_order_relaxed)) {
    }
}

int LogIndentWidth() {
    return gIndent.load(std::memory_order_relaxed);
}
void LogAllOff() {
    gLoggingOff.store(1, std::memory_order_relaxed);
}
void LogAllOn() {
    gLoggingOff.store(0, std::memory_order_relaxed);
}
void LogFileOff() {
    gLogFileOff.store(1, std::memory_order_relaxed);
}
void LogFileOn() {
    gLogFileOff.store(0, std::memory_order_relaxed);
}

void LogEnableLevels(LOG* log, uint32_t bits) {
    if (log != nullptr) log->level_mask.fetch_or(bits, std::memory_order_relaxed);
}

void LogEnableCategories(LOG* log, uint32_t bits) {
    if (log != nullptr) log->category_mask.fetch_or(bits, std::memory_order_relaxed);
}

void LogSetLevelMask(LOG* log, uint32_t bits) {
    if (log != nullptr) log->level_mask.store(bits, std::memory_order_relaxed);
}

void LogSetCategoryMask(LOG* log, uint32_t bits) {
    if (log != nullptr) log->category_mask.store(bits, std::memory_order_relaxed);
}

void LogSetCallback(LOG* log, LogCallback callback) {
    // Takes effect only for a log created with LOGOUT_CALLBACK; null stops the calls.
    if (log != nullptr) log->callback.store(callback, std::memory_order_release);
}
