// Log system: prefixed lines to a file, the console and/or a callback, under a mutex.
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
    LOGCFG_DISABLED = 0x001,
    LOGCFG_CRLF = 0x004,
    LOGCFG_CR = 0x008,
    LOGCFG_NOPREFIX = 0x010,
    LOGCFG_TAG = 0x020,
    LOGCFG_TAG_TIME = 0x040,
    LOGCFG_TAG_CREATED = 0x080,
    LOGCFG_DEFAULT = 0x200,
    LOGCFG_TRUNCATE = 0x400,
    LOGCFG_REOPEN = 0x800,
};

// LOG::outputs bits
enum : uint32_t {
    LOGOUT_CALLBACK = 2,
    LOGOUT_FILE = 4,
    LOGOUT_CONSOLE = 8,
};

struct LOG;
using LogCallback = void (*)(const char* text);

LOG* LogCreate(uint32_t config, uint32_t outputs, const char* fileName);
int16_t LogDestroy(LOG* log);
void LogSetDefault(LOG* log);
void LogClearDefault();
LOG* LogGetDefault();

int16_t LogWrite(LOG* log, uint32_t level, uint32_t category, const char* text);
int16_t LogText(LOG* log, uint32_t level, const char* text);
int16_t LogText64(LOG* log, const char* text);
int16_t LogPrintf(LOG* log, uint32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));
int16_t LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
int16_t LogTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
int16_t LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

void LogIndent(int n);
void LogUnindent(int n);
int LogIndentWidth();
void LogAllOff();
void LogAllOn();
void LogFileOff();
void LogFileOn();
void LogEnableLevels(LOG* log, uint32_t bits);
void LogEnableCategories(LOG* log, uint32_t bits);
void LogSetCallback(LOG* log, LogCallback callback);
