// Error texts of the base library.
//
// Messages are built from a level prefix, an optional location, up to eight words of the word
// table and an optional data text, then sent to the enabled outputs. The data and location of
// the next message are kept per thread, so that a thread's SetErrorData/SetLocation and its
// following Send always belong together even when another thread fails at the same moment; the
// shared settings are atomics and the message log is written under its own lock.
#include "Base/BlError.h"

#include "Base/BlIO.h"

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr int kSlot = 16;

constexpr char kInitialWords[BLERR_WORD_COUNT][kSlot] = {
    "???",       "open",       "close",    "alloc",    "lock",     "fill",    "seek",       "append",
    "read",      "write",      "get",      "put",      "check",    "file",    "memory",     "handle",
    "parameter", "object",     "checksum", "block",    "missing",  "failed",  "enough",     "possible",
    "found",     "unexpected", "range",    "can not",  "free",     "not",     "no",         "out of",
    "left",      "corrupt",    "error",    "DOS",      "size",     "wrong",   "library",    "module",
    "system",    "path",       "valid",    "access",   "load",     "save",    "initilized", "offset",
    "pack",      "depack",     "copy",     "delete",   "buffer",   "option",  "directory",  "clear",
    "is",        "data",       "mode",     "new",      "old",      "format",  "insert",     "search",
    "max",       "min",        "stack",    "name",     "move",     "replace", "sort",       "syntax",
    "set",       "count",      "in",       "use",      "function", "list",    "queue",      "complete",
    "driver",    "input",      "output",   "availble", "already",  "address", "table",      "for",
    "screen",    "display",    "status",   "array",    "bit",      "byte",    "text",       "map",
    "image",     "gfx",        "sound",    "music",    "stream",
};

constexpr char kPrefixes[5][kSlot] = {"! FAILURE:", "! CRITICAL:", "ERROR:", "WARNING:", "INFO:"};

constexpr char kDefaultLogName[] = "MSG.LOG";
constexpr size_t kWordsLimit = 254; // a message's text before the full stop stays within this
// Prefix, location, words, full stop and the data part always fit.
constexpr size_t kMessageSize = 4 * BLERR_BUFFER_SIZE;

// The word table: each use sets the case of a word's first letter in the table itself.
char gWords[BLERR_WORD_COUNT][kSlot];
std::once_flag gWordsInit;
std::mutex gWordsLock;

std::atomic<uint32_t> gOutputs{BLERR_OUT_CONSOLE};
std::atomic<uint32_t> gLevelMask{0x1F};
std::atomic<uint32_t> gAbortMask{BLERR_FAILURE};
std::atomic<BlAbortFunction> gAbort{nullptr}; // null: exit(-1)
std::atomic<BlMessageCallback> gCallback{nullptr};

// The message log: its name and the banner flag, under the log lock.
std::mutex gLogLock;
char gLogName[BLERR_LOGNAME_MAX + 1] = "MSG.LOG";
bool gFirstWrite = true;

// Per-thread pending data and location of the next message.
thread_local char tData[BLERR_BUFFER_SIZE];
thread_local char tLocation[BLERR_BUFFER_SIZE];
thread_local bool tLocationSet = false;
// Set while this thread runs the outputs of a message: a message raised by those outputs (a
// failing open of the message log, a failing write of the callback's log) reaches the console
// only, instead of recursing into the same outputs again.
thread_local int tSending = 0;

void InitWords() {
    std::call_once(gWordsInit, [] { std::memcpy(gWords, kInitialWords, sizeof gWords); });
}

// Appends text to buf (capacity size) as far as it fits; returns the new length.
size_t Append(char* buf, size_t len, size_t size, const char* text) {
    while (*text != '\0' && len + 1 < size)
        buf[len++] = *text++;
    buf[len] = '\0';
    return len;
}

const char* PrefixOf(uint32_t level) {
    for (int bit = 0; bit < 5; ++bit) {
        if (level & (1u << bit)) return kPrefixes[bit];
    }
    return "";
}

size_t BeginMessage(char* msg, uint32_t level) {
    msg[0] = '\0';
    size_t len = Append(msg, 0, kMessageSize, PrefixOf(level));
    if (tLocationSet) {
        len = Append(msg, len, kMessageSize, tLocation);
        tLocation[0] = '\0';
        tLocationSet = false;
    }
    return len;
}

size_t AppendWords(char* msg, size_t len, int count, va_list args) {
    InitWords();
    std::lock_guard<std::mutex> lk(gWordsLock);
    for (int i = 0; i < count; ++i) {
        int number = va_arg(args, int);
        if (number < 0 || number >= BLERR_WORD_COUNT) number = 0;
        char* word = gWords[number];
        if (len + 1 + std::strlen(word) > kWordsLimit) break;
        const unsigned char first = static_cast<unsigned char>(word[0]);
        word[0] = static_cast<char>(i == 0 ? std::toupper(first) : std::tolower(first));
        len = Append(msg, len, kMessageSize, " ");
        len = Append(msg, len, kMessageSize, word);
    }
    return len;
}

int16_t WriteMessageLog(const char* msg) {
    static const char kBanner[] = "-------------------\r Start of log file \r-------------------\r";
    std::lock_guard<std::mutex> lk(gLogLock);
    const int16_t h = OpenFile(gLogName, BL_OPEN_APPEND);
    if (h < 0) return -1;
    int16_t rc = 0;
    if (gFirstWrite) {
        if (WriteFile(h, kBanner, sizeof kBanner - 1) < 0) rc = -1;
        gFirstWrite = false;
    }
    if (WriteFile(h, msg, static_cast<uint32_t>(std::strlen(msg))) < 0 || WriteFile(h, "\r", 1) < 0) rc = -1;
    if (CloseFile(h) < 0) rc = -1;
    return rc;
}

// Sends a finished message. When the message log cannot be written the result is -1, but the
// callback and the abort still run: a failure must not be lost because a file was not writable.
int16_t Send(uint32_t level, const char* msg) {
    if ((level & gLevelMask.load(std::memory_order_relaxed)) == 0) return 0;
    const uint32_t outputs = gOutputs.load(std::memory_order_relaxed);
    const bool nested = tSending > 0;
    int16_t rc = 0;
    ++tSending;
    if (outputs & BLERR_OUT_CONSOLE) {
        flockfile(stdout); // one whole line, also when another thread prints
        std::fputs(msg, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        funlockfile(stdout);
    }
    if (!nested && (outputs & BLERR_OUT_LOGFILE)) rc = WriteMessageLog(msg);
    if (!nested && (outputs & BLERR_OUT_CALLBACK)) {
        if (BlMessageCallback cb = gCallback.load(std::memory_order_acquire)) cb(msg);
    }
    --tSending;
    tData[0] = '\0';
    tLocation[0] = '\0';
    tLocationSet = false;
    if (level & gAbortMask.load(std::memory_order_relaxed)) {
        BlAbortFunction fn = gAbort.load(std::memory_order_acquire);
        if (fn != nullptr)
            fn(-1);
        else
            std::exit(-1);
    }
    return rc;
}

int16_t SendWords(const char* caller, bool withData, uint32_t level, int count, va_list args) {
    char msg[kMessageSize];
    if (count <= 0 || count > BLERR_MAX_WORDS) {
        std::snprintf(msg, sizeof msg, "ERROR: BLERROR, %s: Wrong argument count.", caller);
        return Send(BLERR_ERROR, msg);
    }
    size_t len = BeginMessage(msg, level);
    len = AppendWords(msg, len, count, args);
    len = Append(msg, len, sizeof msg, ".");
    if (withData) {
        len = Append(msg, len, sizeof msg, " (");
        len = Append(msg, len, sizeof msg, tData);
        Append(msg, len, sizeof msg, ").");
    }
    return Send(level, msg);
}

} // namespace

void SetLocation(const char* source, const char* module, const char* function) {
    size_t len = Append(tLocation, 0, sizeof tLocation, " ");
    for (const char* part : {source, module, function}) {
        if (part == nullptr) continue;
        len = Append(tLocation, len, sizeof tLocation, part);
        len = Append(tLocation, len, sizeof tLocation, " ");
    }
    Append(tLocation, len, sizeof tLocation, ":");
    tLocationSet = true;
}

void SetErrorData(const char* format, ...) {
    if (format == nullptr) {
        tData[0] = '\0';
        return;
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(tData, sizeof tData, format, args);
    va_end(args);
}

int16_t SendDataErrorMsg(uint32_t level, int count, ...) {
    va_list args;
    va_start(args, count);
    const int16_t rc = SendWords("SendDataErrorMsg", true, level, count, args);
    va_end(args);
    return rc;
}

int16_t SendBasicErrorMsg(uint32_t level, int count, ...) {
    va_list args;
    va_start(args, count);
    const int16_t rc = SendWords("SendBasicErrorMsg", false, level, count, args);
    va_end(args);
    return rc;
}

int16_t SendErrorNumber(int n) {
    char msg[kMessageSize];
    std::snprintf(msg, sizeof msg, "%s %d.", PrefixOf(BLERR_ERROR), n);
    return Send(BLERR_ERROR, msg);
}

void SetMessageCallback(BlMessageCallback callback) {
    gCallback.store(callback, std::memory_order_release);
}
void SetOutputs(uint32_t bits) {
    gOutputs.store(bits, std::memory_order_relaxed);
}
void SetLevelMask(uint32_t bits) {
    gLevelMask.store(bits, std::memory_order_relaxed);
}
void SetAbortMask(uint32_t bits) {
    gAbortMask.store(bits, std::memory_order_relaxed);
}
void SetAbortFunction(BlAbortFunction function) {
    gAbort.store(function, std::memory_order_release);
}

void SetMessageLogName(const char* name) {
    if (name == nullptr || std::strlen(name) > BLERR_LOGNAME_MAX) return;
    std::lock_guard<std::mutex> lk(gLogLock);
    std::strcpy(gLogName, name);
}

uint32_t GetOutputs() {
    return gOutputs.load(std::memory_order_relaxed);
}

const char* BlErrorWord(int number) {
    InitWords();
    if (number < 0 || number >= BLERR_WORD_COUNT) return gWords[0];
    return gWords[number];
}

void BlErrorResetForTest() {
    InitWords();
    {
        std::lock_guard<std::mutex> lk(gWordsLock);
        std::memcpy(gWords, kInitialWords, sizeof gWords);
    }
    gOutputs.store(BLERR_OUT_CONSOLE);
    gLevelMask.store(0x1F);
    gAbortMask.store(BLERR_FAILURE);
    gAbort.store(nullptr);
    gCallback.store(nullptr);
    {
        std::lock_guard<std::mutex> lk(gLogLock);
        std::strcpy(gLogName, kDefaultLogName);
        gFirstWrite = true;
    }
    tData[0] = '\0';
    tLocation[0] = '\0';
    tLocationSet = false;
}
