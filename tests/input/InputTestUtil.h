// Shared by the input tests: headless drivers, a log capture and the events of a queue.
#pragma once

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Input/InputEvent.h"

#include <string>
#include <vector>

namespace inputtest {

// Collects the lines written to the default log while it lives.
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

private:
    LOG* log_ = nullptr;
};

// Pops every event (copies them, frees the originals).
inline std::vector<IOEVE> Drain(MTX_QLIST* q) {
    std::vector<IOEVE> out;
    uint32_t size = 0;
    while (void* p = QueuePop(q, &size)) {
        out.push_back(*static_cast<IOEVE*>(p));
        FreeMem(p);
    }
    return out;
}

// The characters of the character events, as the fonts read them (low 8 bits).
inline std::string Chars(const std::vector<IOEVE>& events) {
    std::string s;
    for (const IOEVE& e : events)
        if (e.type == IOEVE_CHAR) s.push_back(static_cast<char>(e.character & 0xFF));
    return s;
}

} // namespace inputtest
