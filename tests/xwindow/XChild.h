// The real-window tests run each body in a child process of the test program in which the leak
// report is off: the X11 client libraries that SDL loads and unloads keep a few allocations for
// the process's life (input method, desktop bus), which are not leaks of this program. Memory
// errors are still caught in the child; the parent checks its exit status.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace xchild {

inline bool InChild() {
    return std::getenv("CORV_XWINDOW_CHILD") != nullptr;
}

inline int RunChild(const std::string& test) {
    std::vector<std::string> env = {"CORV_XWINDOW_CHILD=1"};
    std::string asan = "ASAN_OPTIONS=";
    if (const char* a = std::getenv("ASAN_OPTIONS")) asan += std::string(a) + ":";
    env.push_back(asan + "detect_leaks=0");
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe", filter = "--gtest_filter=" + test;
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace xchild

// Runs the test in a child process and returns in the parent. A body that skips exits with 0.
#define RUN_IN_CHILD()                                                                                       \
    if (!xchild::InChild()) {                                                                                \
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();                          \
        EXPECT_EQ(xchild::RunChild(std::string(info->test_suite_name()) + "." + info->name()), 0);           \
        return;                                                                                              \
    }
