// The data generator's module registry. Each asset group (texts, fonts, sounds, music, art, ...)
// is one module in its own source file that registers itself with a static DatagenRegistrar;
// the driver runs the modules in order of their `order` value.
//
// Module sources must be linked into the datagen executable as objects (directly, or through a
// CMake OBJECT library): a static registrar inside a static library would be dropped by the
// linker.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct Context {
    std::string srcDir;     // data-src/ (hand-written sources)
    std::string outDir;     // the directory that receives data/ and corvellan.ini
    std::string previewDir; // set for --preview, else empty
    bool verbose = false;
    // Files written through Write/WriteText below (relative to outDir); the driver uses the list
    // to tell whether a module's output is still complete.
    std::vector<std::string>* written = nullptr;

    // rel may use '\' (as the game writes paths) or '/'.
    std::string Src(const std::string& rel) const;
    std::string Out(const std::string& rel) const;
    std::string Preview(const std::string& rel) const;
    // Writes a file below outDir (creating directories; atomically); false after printing why.
    bool Write(const std::string& rel, const void* data, size_t size) const;
    bool Write(const std::string& rel, const std::vector<unsigned char>& bytes) const {
        return Write(rel, bytes.data(), bytes.size());
    }
    bool WriteText(const std::string& rel, const std::string& text) const {
        return Write(rel, text.data(), text.size());
    }
};

struct Module {
    std::string name;
    int order = 100; // lower runs first (e.g. fonts before anything that measures text)
    // Writes the module's files below ctx.outDir; returns false after printing the reason.
    std::function<bool(const Context& ctx)> generate;
    // Loads the module's generated files through the game's own loaders and checks the rules
    // (optional); returns false after printing the file and the reason.
    std::function<bool(const Context& ctx)> check;
    // Writes PNG previews into ctx.previewDir (optional).
    std::function<bool(const Context& ctx)> preview;
    // What the module reads from data-src (files or directories, relative to it). A module is
    // generated again when one of them or the generator itself changed, or when a file it wrote
    // is missing. Empty: the whole of data-src counts.
    std::vector<std::string> inputs;
};

std::vector<Module>& Registry();

struct DatagenRegistrar {
    explicit DatagenRegistrar(Module m) { Registry().push_back(std::move(m)); }
};

// Reports for the driver's summary (e.g. loudness per container); printed as they come.
void Report(const std::string& line);

} // namespace datagen
