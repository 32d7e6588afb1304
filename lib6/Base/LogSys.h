// Log system: prefixed lines to a file, the console and/or a callback, under a mutex per log.
// Every module writes through the default log with LogText/LogInfo/LogError/LogTrace.
#pragma once

#include <cstdint>

enum : uint32_t {
    LOG_DEBUG = 1,
    LOG_MESSAGE = 2,
    LOG_INFO = 4,
    LOG_WARNING = 8,
    LOG_ERROR = 16,
    LOG_FAILURE = 32,
    LOG_PLAIN = 64,
    LOG_TRACE = 128,
};

// LOG::config bits
enum : uint32_t {
    LOGCFG_DISABLED = 0x001,    // nothing is written
    LOGCFG_CRLF = 0x004,        // lines end with CR LF (the default)
    LOGCFG_CR = 0x008,          // lines end with CR
    LOGCFG_NOPREFIX = 0x010,    // neither tag nor time
    LOGCFG_TAG = 0x020,         // tag only (the default)
    LOGCFG_TAG_TIME = 0x040,    // tag and "(hh:mm:ss:mmm) " of the current time
    LOGCFG_TAG_CREATED = 0x080, // tag and the creation time
    LOGCFG_DEFAULT = 0x200,     // this log is the process-wide default
    LOGCFG_TRUNCATE = 0x400,    // new file at creation (else append)
    LOGCFG_REOPEN = 0x800,      // open and close the file around every line
};

// LOG::outputs bits
enum : uint32_t {
    LOGOUT_CALLBACK = 2,
    LOGOUT_FILE = 4,
    LOGOUT_CONSOLE = 8, // standard output
};

constexpr int LOG_FORMAT_BUFFER = 500; // LogPrintf and friends cut longer texts
constexpr int LOG_MAX_INDENT = 100;    // the indentation width stays below this

struct LOG;
using LogCallback = void (*)(const char* text);

// fileName null: "LOGFILE.TXT" when output 4 is used. Null when the file cannot be opened.
LOG* LogCreate(uint32_t config, uint32_t outputs, const char* fileName);
int16_t LogDestroy(LOG* log); // also clears the default when log is the default
void LogSetDefault(LOG* log);
void LogClearDefault();
LOG* LogGetDefault();
uint32_t LogConfig(const LOG* log);
uint32_t LogOutputs(const LOG* log);

// log null: the default log (-1 when there is none). 0 when written or filtered out, -1 when the
// file output failed.
int16_t LogWrite(LOG* log, uint32_t level, uint32_t category, const char* text);
int16_t LogText(LOG* log, uint32_t level, const char* text);
int16_t LogText64(LOG* log, const char* text);
int16_t LogPrintf(LOG* log, uint32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
int16_t LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
int16_t LogTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
int16_t LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

void LogIndent(int n);   // unless the width would reach 100
void LogUnindent(int n); // n > 0; the width does not go below 0
int LogIndentWidth();
void LogAllOff();
void LogAllOn();
void LogFileOff(); // objects created afterwards get no file output
void LogFileOn();
void LogEnableLevels(LOG* log, uint32_t bits);     // ORs bits into the level mask (255 at creation)
void LogEnableCategories(LOG* log, uint32_t bits); // ORs bits into the category mask (all at creation)
void LogSetLevelMask(LOG* log, uint32_t bits);     // replaces the level mask
void LogSetCategoryMask(LOG* log, uint32_t bits);  // replaces the category mask
void LogSetCallback(LOG* log, LogCallback callback);
