// Shared set-up of the format fuzz targets: the file table, the log and the base library's
// messages switched off, a scratch file per process, and a check that aborts on a broken
// invariant (libFuzzer reports the abort as a crash with its input).
#pragma once

#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Res/FileLoad.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzfmt {

inline void Init() {
    SetOutputs(0);
    LogAllOff();
    InitBL();
}

// A file of the fuzz input in the temporary directory, one per process.
inline const char* WriteScratch(const uint8_t* data, size_t size, const char* ext) {
    static std::string path;
    if (path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corv_fuzz_" +
               std::to_string(getpid()) + ext;
    }
    if (FILE_Save(path.c_str(), data, static_cast<int32_t>(size)) < 0) std::abort();
    return path.c_str();
}

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                   \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

} // namespace fuzzfmt
