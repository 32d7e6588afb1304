// datagen: writes the game's data set (data/ and corvellan.ini) from the hand-written sources in
// data-src/, and checks a generated set through the game's own loaders.
//
//   datagen [--out DIR] [--src DIR] [--check DIR] [--preview DIR] [--only MODULE[,MODULE...]]
//           [--force] [--list] [-v]
//
// Generation is incremental per module: a module runs again only when the generator binary,
// one of its inputs in data-src or one of the files it wrote changed or went missing (the stamp
// files live in DIR/.datagen/).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Base/BlIO.h"
#include "Base/LogSys.h"
#include "Bytes.h"
#include "Files.h"
#include "Module.h"

#ifndef CORV_DATA_SRC_DEFAULT
// The build may define this to point elsewhere. The fallback is a relative path, so it works only
// when the tool is started from the directory that holds data-src.
#define CORV_DATA_SRC_DEFAULT "data-src"
#endif

using namespace datagen;

namespace {

// An empty out, check or preview means that this phase does not run, and an empty only selects all
// modules.
struct Options {
    std::string out;
    std::string src = CORV_DATA_SRC_DEFAULT;
    std::string check;
    std::string preview;
    std::set<std::string> only;
    bool force = false;
    bool list = false;
    bool verbose = false;
};

void Usage() {
    std::fprintf(
        stderr,
        "usage: datagen [--out DIR] [--src DIR] [--check DIR] [--preview DIR] [--only MODULE[,...]]\n"
        "               [--force] [--list] [-v]\n"
        "  --out DIR      write the data set below DIR (default: the current directory)\n"
        "  --src DIR      hand-written sources (default: %s)\n"
        "  --check DIR    load every generated file below DIR through the game's loaders\n"
        "  --preview DIR  write PNG previews (fonts, ...) into DIR\n"
        "  --only M,...   run only these modules\n"
        "  --force        regenerate even when a module's stamp is current\n"
        "  --list         list the modules and exit\n",
        CORV_DATA_SRC_DEFAULT);
}

// Returns false after printing the reason, and main then shows the usage and exits with 2. Asking
// for help ends the process right here with 0.
bool ParseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the value, so the loop does not read it as an option. The next argument is
        // taken whatever it looks like, even when it starts with a dash.
        auto value = [&](std::string* dst) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "datagen: %s needs a value\n", a.c_str());
                return false;
            }
            *dst = argv[++i];
            return true;
        };
        if (a == "--out") {
            if (!value(&o->out)) return false;
        } else if (a == "--src") {
            if (!value(&o->src)) return false;
        } else if (a == "--check") {
            if (!value(&o->check)) return false;
        } else if (a == "--preview") {
            if (!value(&o->preview)) return false;
        } else if (a == "--only") {
            std::string v;
            if (!value(&v)) return false;
            std::stringstream ss(v);
            std::string m;
            // Empty names are dropped, so "a,,b" selects two modules. Repeated --only options add
            // up.
            while (std::getline(ss, m, ','))
                if (!m.empty()) o->only.insert(m);
        } else if (a == "--force") {
            o->force = true;
        } else if (a == "--list") {
            o->list = true;
        } else if (a == "-v" || a == "--verbose") {
            o->verbose = true;
        } else if (a == "-h" || a == "--help") {
            Usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "datagen: unknown argument '%s'\n", a.c_str());
            return false;
        }
    }
    // Generation into the current directory is the default, but a run with only --check must not
    // write anything there. A run with only --preview does generate first.
    if (o->out.empty() && o->check.empty() && !o->list) o->out = ".";
    return true;
}

// Always gives 16 digits with leading zeros, so the text can be compared directly with the line in
// a stamp.
std::string Hex(uint64_t h) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// An unreadable file is mixed in as a marker instead of being skipped, so the hash changes when
// the file appears or vanishes.
uint64_t HashFileInto(const std::string& path, uint64_t h) {
    auto b = ReadWholeFile(path);
    if (!b) return Hash64("<missing>", h);
    return Hash64(b->data(), b->size(), h);
}

// The generator binary's own contents: a rebuilt generator may write different bytes.
uint64_t BinaryHash() {
    // Computed on the first call and kept, as each module's hash starts from it. The path exists
    // on Linux; where it cannot be read, the marker is hashed instead and a rebuilt generator goes
    // unnoticed.
    static uint64_t h = HashFileInto("/proc/self/exe", 1469598103934665603ULL);
    return h;
}

// Chains everything a module depends on into one value: the generator, the module name, then each
// input's path and contents. Paths are included so that a renamed file counts as a change. The
// order of inputs and files matters too, so the file listing must come in a stable order.
uint64_t InputHash(const Module& m, const std::string& src) {
    uint64_t h = Hash64(m.name, BinaryHash());
    std::vector<std::string> inputs = m.inputs;
    // A module that names no inputs depends on the whole source tree.
    if (inputs.empty()) inputs.push_back("");
    for (const std::string& in : inputs) {
        std::string p = in.empty() ? src : JoinPath(src, in);
        std::vector<std::string> files = ListFilesRecursive(p);
        h = Hash64(in, h);
        // An empty list means that the input is a single file, or is missing or an empty
        // directory, so the path itself is hashed.
        if (files.empty()) {
            h = HashFileInto(p, h);
            continue;
        }
        for (const std::string& f : files) {
            h = Hash64(f, h);
            h = HashFileInto(JoinPath(p, f), h);
        }
    }
    return h;
}

std::string StampPath(const std::string& out, const std::string& module) {
    return JoinPath(out, ".datagen/" + module + ".stamp");
}

// The first line must match the hash exactly, and each further line names a file that must exist
// below out. Only the presence of those files is tested, not their contents. A missing stamp
// counts as stale.
bool StampCurrent(const std::string& out, const Module& m, uint64_t hash) {
    auto text = ReadTextFile(StampPath(out, m.name));
    if (!text) return false;
    std::stringstream ss(*text);
    std::string line;
    if (!std::getline(ss, line) || line != "hash " + Hex(hash)) return false;
    while (std::getline(ss, line))
        if (!line.empty() && !FileExists(JoinPath(out, line))) return false;
    return true;
}

// Writes the format StampCurrent reads: "hash " and 16 digits, then one path per line, relative to
// out. Change the two together.
bool WriteStamp(const std::string& out, const Module& m, uint64_t hash,
                const std::vector<std::string>& files) {
    std::string s = "hash " + Hex(hash) + "\n";
    for (const auto& f : files)
        s += f + "\n";
    return WriteWholeFile(StampPath(out, m.name), s);
}

double Seconds(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

} // namespace

// Runs up to three phases in a fixed order: generate, preview, check. A failed phase keeps the
// later ones from starting. The exit code is 0 for success, 1 for a failed phase and 2 for bad
// arguments.
int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, &opt)) {
        Usage();
        return 2;
    }
    std::vector<Module> modules = Registry();
    // Gives a fixed order that does not depend on how the registry was filled: by order number,
    // and by name where the numbers are equal.
    std::stable_sort(modules.begin(), modules.end(), [](const Module& a, const Module& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    if (opt.list) {
        for (const auto& m : modules)
            std::printf("%4d %s%s%s\n", m.order, m.name.c_str(), m.check ? " [check]" : "",
                        m.preview ? " [preview]" : "");
        return 0;
    }
    // Done before any work starts. Without it a mistyped name would select nothing, and the run
    // would end as a success.
    for (const auto& name : opt.only) {
        if (std::none_of(modules.begin(), modules.end(), [&](const Module& m) { return m.name == name; })) {
            std::fprintf(stderr, "datagen: no module '%s' (see --list)\n", name.c_str());
            return 2;
        }
    }
    auto selected = [&](const Module& m) { return opt.only.empty() || opt.only.count(m.name) > 0; };

    // The checks run the game's loaders, which report through the base library's file table and
    // the default log: give them both, with the log on the console.
    InitBL();
    LOG* log = LogCreate(LOGCFG_NOPREFIX, LOGOUT_CONSOLE, nullptr);
    if (log) {
        LogSetDefault(log);
        // Lets only warnings, errors and failures through, so the loaders' other messages do not
        // clutter the output.
        LogSetLevelMask(log, LOG_WARNING | LOG_ERROR | LOG_FAILURE);
    }
    int status = 0;
    auto total = std::chrono::steady_clock::now();

    if (!opt.out.empty()) {
        if (!MakeDirs(opt.out)) {
            status = 1;
        }
        for (const Module& m : modules) {
            if (status != 0) break;
            if (!selected(m) || !m.generate) continue;
            Context ctx;
            ctx.srcDir = opt.src;
            ctx.outDir = opt.out;
            ctx.verbose = opt.verbose;
            // Taken before the module runs. If a source is edited meanwhile, the stamp holds the
            // old hash and the next run generates again.
            uint64_t hash = InputHash(m, opt.src);
            if (!opt.force && StampCurrent(opt.out, m, hash)) {
                std::printf("datagen: %s is up to date\n", m.name.c_str());
                continue;
            }
            std::printf("datagen: %s\n", m.name.c_str());
            // Pushes the module's name out now, so that it appears before messages the generator
            // sends to stderr, and also if the generator crashes.
            std::fflush(stdout);
            std::vector<std::string> written;
            // The module lists its files through this pointer and they end up in the stamp; a file
            // it leaves out would not be missed when deleted. The preview and check phases do not
            // set it.
            ctx.written = &written;
            auto t0 = std::chrono::steady_clock::now();
            // A stale stamp must not survive a failed run.
            std::remove(StampPath(opt.out, m.name).c_str());
            if (!m.generate(ctx)) {
                std::fprintf(stderr, "datagen: module %s failed\n", m.name.c_str());
                status = 1;
                // Later modules do not run after a failure. The ones already finished keep their
                // stamps, so a repeated run can pass over them.
                break;
            }
            WriteStamp(opt.out, m, hash, written);
            std::printf("datagen: %s done in %.2f s (%zu files)\n", m.name.c_str(), Seconds(t0),
                        written.size());
        }
        if (status == 0) std::printf("datagen: generation took %.2f s\n", Seconds(total));
    }

    if (status == 0 && !opt.preview.empty()) {
        for (const Module& m : modules) {
            if (!selected(m) || !m.preview) continue;
            Context ctx;
            ctx.srcDir = opt.src;
            // Without an output directory the previews use the set being checked. One of the two
            // is filled in here, because ParseArgs sets out when both are empty.
            ctx.outDir = opt.out.empty() ? opt.check : opt.out;
            ctx.previewDir = opt.preview;
            ctx.verbose = opt.verbose;
            if (!m.preview(ctx)) {
                std::fprintf(stderr, "datagen: preview of %s failed\n", m.name.c_str());
                // The remaining previews still run, but the checks are then left out.
                status = 1;
            }
        }
    }

    // Comes after generation, so giving the same directory to --out and --check tests the files
    // just written.
    if (status == 0 && !opt.check.empty()) {
        int failed = 0;
        for (const Module& m : modules) {
            if (!selected(m) || !m.check) continue;
            Context ctx;
            ctx.srcDir = opt.src;
            ctx.outDir = opt.check;
            ctx.verbose = opt.verbose;
            auto t0 = std::chrono::steady_clock::now();
            bool ok = m.check(ctx);
            std::printf("datagen: check %s: %s (%.2f s)\n", m.name.c_str(), ok ? "ok" : "FAILED",
                        Seconds(t0));
            // Failures are counted instead of ending the loop, so one run reports on all selected
            // modules.
            if (!ok) ++failed;
        }
        if (failed) {
            std::fprintf(stderr, "datagen: %d check(s) failed\n", failed);
            status = 1;
        }
    }

    // Released in the reverse order of creation: the log first, then the base library it was
    // created under.
    if (log) LogDestroy(log);
    FreeBL();
    return status;
}
