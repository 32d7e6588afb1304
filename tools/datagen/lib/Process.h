// Runs the external programs the generator uses at build time (the speech synthesiser and the
// video encoder) without a shell: argv as given, stdin fed from a callback through a pipe (or
// /dev/null), stdout and stderr to files (or /dev/null).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct ProcessResult {
    bool started = false;
    int exitCode = -1; // 128 + signal for a signal death
    std::string error; // why it did not start, or the tail of its stderr when it failed
};

// feed: called repeatedly with a write function until it returns false; the write function
// returns false once the child closed its end (the feed should stop then).
using WriteFn = std::function<bool(const void* data, size_t n)>;
using FeedFn = std::function<bool(const WriteFn& write)>;

ProcessResult RunProcess(const std::vector<std::string>& argv, const FeedFn& feed = nullptr,
                         const std::string& stdoutPath = "", const std::string& stderrPath = "");

// The full path of a program found along PATH, or "" when there is none.
std::string FindOnPath(const std::string& name);

} // namespace datagen
