/*
 * Holds the shared module list, resolves the modules' relative paths below the three root
 * directories of a context, and passes output through one function that records it.
 */
#include "Module.h"

#include <cstdio>

#include "Files.h"

namespace datagen {

std::vector<Module>& Registry() {
    // Built on the first call, so registrars in other source files can add to it in whatever order
    // their statics are initialised.
    static std::vector<Module> modules;
    return modules;
}

static std::string Slashes(const std::string& rel) {
    std::string r = rel;
    for (auto& c : r)
        if (c == '\\') c = '/';
    return r;
}

std::string Context::Src(const std::string& rel) const {
    return JoinPath(srcDir, Slashes(rel));
}
std::string Context::Out(const std::string& rel) const {
    return JoinPath(outDir, Slashes(rel));
}
std::string Context::Preview(const std::string& rel) const {
    return JoinPath(previewDir, Slashes(rel));
}

bool Context::Write(const std::string& rel, const void* data, size_t size) const {
    if (!WriteWholeFile(Out(rel), data, size)) return false;
    // Listed only after a successful write.
    if (written) written->push_back(Slashes(rel));
    if (verbose) std::printf("  wrote %s (%zu bytes)\n", Slashes(rel).c_str(), size);
    return true;
}

void Report(const std::string& line) {
    std::printf("  %s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace datagen
