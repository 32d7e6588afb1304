// Collects the lines written to the default log while an instance lives (logging is switched on
// for it, as programs switch it off at start).
#pragma once

#include <string>
#include <vector>

#include "Base/LogSys.h"

class LogCapture {
public:
    LogCapture() {
        Lines().clear();
        LogAllOn();
        log_ = LogCreate(LOGCFG_NOPREFIX, LOGOUT_CALLBACK, nullptr);
        LogSetCallback(log_, [](const char* text) { Lines().emplace_back(text); });
        LogSetDefault(log_);
    }
    ~LogCapture() { LogDestroy(log_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    bool Contains(const std::string& part) const {
        for (const std::string& l : Lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    void Clear() { Lines().clear(); }

private:
    LOG* log_ = nullptr;
};
