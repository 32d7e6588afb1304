// Error texts of the base library: messages built from a level, a location, a sentence of word
// numbers and a data text, sent to the console, the message log file and/or a callback.
#pragma once

#include <cstdint>

// Message levels (one bit each); the prefix is chosen by the lowest set bit.
enum : uint32_t {
    BLERR_FAILURE = 1,  // "! FAILURE:"
    BLERR_CRITICAL = 2, // "! CRITICAL:"
    BLERR_ERROR = 4,    // "ERROR:"
    BLERR_WARNING = 8,  // "WARNING:"
    BLERR_INFO = 16,    // "INFO:"
};

// Output bits
enum : uint32_t {
    BLERR_OUT_CONSOLE = 1,  // print the message and a newline
    BLERR_OUT_LOGFILE = 2,  // append the message and a CR to the message log
    BLERR_OUT_CALLBACK = 4, // call the message callback
};

constexpr int BLERR_WORD_COUNT = 101;
constexpr int BLERR_MAX_WORDS = 8;     // words per message
constexpr int BLERR_BUFFER_SIZE = 256; // message, data and location buffers
constexpr int BLERR_LOGNAME_MAX = 15;  // longest message log name accepted

using BlMessageCallback = void (*)(const char* message);
using BlAbortFunction = void (*)(int code);

// The location of the next message: " source module function :" with the null parts left out.
void SetLocation(const char* source, const char* module, const char* function);
// The data text of the next SendDataErrorMsg (printf format, cut at 255 characters).
void SetErrorData(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Builds and sends a message of count word numbers (1..8, passed as int). SendDataErrorMsg
// appends " (data)." with the data text. Result 0, or -1 when the message log could not be written.
int16_t SendDataErrorMsg(uint32_t level, int count, ...);
int16_t SendBasicErrorMsg(uint32_t level, int count, ...);
// Sends "ERROR: n." at level 4.
int16_t SendErrorNumber(int n);

void SetMessageCallback(BlMessageCallback callback);
void SetOutputs(uint32_t bits);
void SetLevelMask(uint32_t bits);
void SetAbortMask(uint32_t bits);
void SetAbortFunction(BlAbortFunction function); // null restores the default (exit(-1))
void SetMessageLogName(const char* name);        // ignored when null or longer than 15 characters

uint32_t GetOutputs();
// The word of a number (0..100) as it stands in the table now, "???" for others.
const char* BlErrorWord(int number);
// Tests: back to the state at process start (outputs, masks, functions, log name, banner flag,
// buffers, the words' case).
void BlErrorResetForTest();
