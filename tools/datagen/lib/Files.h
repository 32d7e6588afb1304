// File helpers of the data generator (a build-host tool: plain POSIX and std::filesystem).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Bytes.h"

namespace datagen {

std::optional<Bytes> ReadWholeFile(const std::string& path);
std::optional<std::string> ReadTextFile(const std::string& path);
// Creates the parent directories and writes through a temporary file renamed into place, so an
// interrupted run never leaves a half-written file under the final name. False after printing
// the reason to stderr.
bool WriteWholeFile(const std::string& path, const void* data, size_t size);
inline bool WriteWholeFile(const std::string& path, const Bytes& b) {
    return WriteWholeFile(path, b.data(), b.size());
}
inline bool WriteWholeFile(const std::string& path, const std::string& s) {
    return WriteWholeFile(path, s.data(), s.size());
}
bool MakeDirs(const std::string& dir);
bool FileExists(const std::string& path);
// Regular files below dir (recursively), as paths relative to dir with '/', sorted.
std::vector<std::string> ListFilesRecursive(const std::string& dir);
std::string JoinPath(const std::string& a, const std::string& b);

// A private temporary directory removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace datagen
