/*
 * Reads, writes and lists files for the generator, and hands out temporary directories. Failures
 * come back as return values: an empty optional, false or an empty list, with a message on stderr
 * where a directory or an oversized write is refused. Writing first creates the parent directories
 * and then passes the data to WriteFileSafely.
 */
#include "Files.h"

#include "Base/SafeFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace datagen {

// The size comes from seeking to the end, where tellg gives -1 on failure. An empty file is a
// success with an empty buffer, distinct from nullopt.
std::optional<Bytes> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    std::streamoff n = in.tellg();
    if (n < 0) return std::nullopt;
    in.seekg(0, std::ios::beg);
    Bytes b(static_cast<size_t>(n));
    if (n > 0 && !in.read(reinterpret_cast<char*>(b.data()), n)) return std::nullopt;
    return b;
}

std::optional<std::string> ReadTextFile(const std::string& path) {
    auto b = ReadWholeFile(path);
    if (!b) return std::nullopt;
    return std::string(b->begin(), b->end());
}

bool MakeDirs(const std::string& dir) {
    // A bare file name such as "out.bin" has an empty parent path, so WriteWholeFile relies on
    // this counting as success.
    if (dir.empty()) return true;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // An error is ignored if the directory is there all the same.
    if (ec && !fs::is_directory(dir)) {
        std::fprintf(stderr, "datagen: cannot create directory %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    fs::path p(path);
    if (!MakeDirs(p.parent_path().string())) return false;
    // The writer takes a 32-bit size; without this check 4294967297 bytes would be cast to 1.
    if (size > UINT32_MAX) {
        std::fprintf(stderr, "datagen: %s is too large to write\n", path.c_str());
        return false;
    }
    // Replaced through a flushed temporary file, as the game writes its own files: an interrupted
    // run leaves the previous file, never half of one.
    return WriteFileSafely("datagen", path.c_str(), data, static_cast<uint32_t>(size));
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::vector<std::string> ListFilesRecursive(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec)) out.push_back(fs::relative(it->path(), dir, ec).generic_string());
    }
    // Directory iteration order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::string JoinPath(const std::string& a, const std::string& b) {
    // An empty a must not add a slash, which would turn the relative b into an absolute path.
    if (a.empty()) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/datagen.XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, zero-terminated copy.
    // On failure path_ stays empty, which is what ok() tests.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()))
        path_ = buf.data();
    else
        std::fprintf(stderr, "datagen: cannot create a temporary directory below %s\n", tmpl.c_str());
}

TempDir::~TempDir() {
    if (!path_.empty()) {
        // The error_code overload reports a failed removal without throwing from the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
}

} // namespace datagen
