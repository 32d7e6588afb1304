// Scratch run directories for the application frame's tests: a data tree mirrored from the
// generated data set by symbolic links (with chosen files left out), the settings file, and the
// environment that keeps a run to itself (single-instance lock, closing-program log).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/DataSet.h"

namespace apptest {

namespace fs = std::filesystem;

using corvtest::DataRoot;

// dir/data mirrors the data set; files named in omit (relative, "data/text/error.txt") are left out.
inline void MirrorData(const fs::path& dir, const std::vector<std::string>& omit) {
    const fs::path src = fs::path(DataRoot());
    for (const auto& e : fs::recursive_directory_iterator(src / "data")) {
        const fs::path rel = fs::relative(e.path(), src);
        if (e.is_directory()) {
            fs::create_directories(dir / rel);
            continue;
        }
        bool skip = false;
        for (const std::string& o : omit)
            skip = skip || rel == fs::path(o);
        if (!skip) fs::create_symlink(e.path(), dir / rel);
    }
    fs::copy_file(src / "corvellan.ini", dir / "corvellan.ini", fs::copy_options::overwrite_existing);
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// Threads of this process. The first call starts and ends a thread, so that a sanitizer's own
// helper thread (made at the first thread start) is there before anything is counted.
inline int ThreadCount() {
    static const bool warmed = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warmed;
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Waits until at most n threads run (a detached thread needs a moment to finish after its report).
inline bool ThreadsBackTo(int n, int ms = 3000) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (ThreadCount() <= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ThreadCount() <= n;
}

// A scratch directory that becomes the current directory, with the run environment set.
class RunDir {
public:
    explicit RunDir(const std::vector<std::string>& omit = {}) {
        char tmpl[] = "/tmp/corv_app_XXXXXX";
        dir_ = mkdtemp(tmpl);
        MirrorData(dir_, omit);
        old_ = fs::current_path();
        fs::current_path(dir_);
        setenv("CORV_INSTANCE_DIR", dir_.c_str(), 1);
        setenv("CORV_EXEC", "off", 1);
        setenv("CORV_EXEC_LOG", (dir_ / "exec.log").c_str(), 1);
    }
    ~RunDir() {
        fs::current_path(old_);
        unsetenv("CORV_EXEC_LOG");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;

    const fs::path& Path() const { return dir_; }
    std::string ExecLog() const { return ReadFile(dir_ / "exec.log"); }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }

private:
    fs::path dir_, old_;
};

constexpr const char* kClosingLine = "cinebox.exe 2 data\\video\\Extro.mpg data\\video\\Credits.mpg\n";

} // namespace apptest
