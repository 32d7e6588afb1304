// Shared by the input tests: headless drivers, a log capture and the events of a queue.
#pragma once

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "support/LogCapture.h"
#include "Input/InputEvent.h"

#include <string>
#include <vector>

namespace inputtest {

using ::LogCapture;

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
