// corvtool bcf list / extract / pack: BCF containers.
#include "Command.h"

#include "Base/BlMem.h"
#include "Res/BcfWriter.h"
#include "Res/Fcf.h"
#include "Res/FileLoad.h"

#include <cstdint>
#include <cstring>

namespace corvtool {
namespace {

// The name is a fixed array of BCF_NAME_SIZE bytes. strnlen stops at the first NUL or at the end
// of the array, so a name that fills the whole field without a terminator is still read within
// bounds.
std::string EntryName(const BCF_ENTRY* e) {
    return std::string(e->name, strnlen(e->name, BCF_NAME_SIZE));
}

int List(const Args& a) {
    if (a.size() != 1) return Usage("bcf list", "expects one FILE");
    const std::string& file = a[0];
    FCF_LIBRARY lib;
    // Load answers 0 on success, so any other value ends the command before an entry is asked for.
    if (lib.Load(file.c_str(), FCF_BLOCKMEM) != 0) return Fail(file, "cannot read the BCF container");
    Json j;
    j.BeginObject().Key("entries").BeginArray();
    for (int32_t i = 0; i < lib.EntryCount(); ++i) {
        const BCF_ENTRY* e = lib.GetEntryInfo(i);
        j.BeginObject()
            .Field("index", i)
            .Field("name", EntryName(e))
            .Field("offset", static_cast<int64_t>(e->offset))
            .Field("size", e->size);
        // The attributes go out by position, attr1 to attr5, which is the order Pack takes them in
        // after --attr. Joined with commas, a listed array can be given back to pack.
        j.Key("attr")
            .BeginArray()
            .Int(e->attr1)
            .Int(e->attr2)
            .Int(e->attr3)
            .Int(e->attr4)
            .Int(e->attr5)
            .EndArray();
        j.EndObject();
    }
    j.EndArray().EndObject();
    return Emit(j);
}

int Extract(const Args& a) {
    if (a.size() != 3) return Usage("bcf extract", "expects FILE INDEX OUT");
    const std::string& file = a[0];
    long long index = 0;
    if (!ParseInt(a[1], &index)) return Usage("bcf extract", "INDEX '" + a[1] + "' is not a number");
    FCF_LIBRARY lib;
    if (lib.Load(file.c_str(), FCF_BLOCKMEM) != 0) return Fail(file, "cannot read the BCF container");
    // The range is tested on the long long, before the cast to int32_t below. Cast first, an INDEX
    // of 4294967296 would turn into 0 and the first entry would be written.
    if (index < 0 || index >= lib.EntryCount())
        return Fail(file,
                    "no entry " + a[1] + " (the container has " + std::to_string(lib.EntryCount()) + ")");
    const auto i = static_cast<int32_t>(index);
    const int32_t size = lib.GetEntrySize(i);
    if (FILE_Save(a[2].c_str(), lib.GetItem(i), size) < 0)
        return Fail(a[2], "cannot write the entry's bytes");
    Json j;
    j.BeginObject().Field("file", a[2]).Field("index", i).Field("size", size).EndObject();
    return Emit(j);
}

// OUT, then FILEs in entry order, each optionally preceded by --name NAME and --attr A1,A2,A3,A4,A5.
int Pack(const Args& a) {
    // This catches a call without arguments. OUT on its own passes here and is refused by the
    // count of files after the loop.
    if (a.empty()) return Usage("bcf pack", "expects OUT and at least one FILE");
    const std::string& out = a[0];
    BCF_WRITER w;
    // Options wait here for the next FILE. Given twice before the same FILE, the later value
    // replaces the earlier one.
    std::string pendingName;
    bool haveName = false;
    long long attrs[5] = {0, 0, 0, 0, 0};
    bool haveAttrs = false;
    size_t files = 0;
    for (size_t k = 1; k < a.size(); ++k) {
        if (a[k] == "--name") {
            if (k + 1 >= a.size()) return Usage("bcf pack", "--name needs a NAME");
            // Stepping k over the value keeps the loop from reading NAME as a FILE or as another
            // option.
            pendingName = a[++k];
            haveName = true;
            continue;
        }
        if (a[k] == "--attr") {
            if (k + 1 >= a.size()) return Usage("bcf pack", "--attr needs A1,A2,A3,A4,A5");
            const std::string& list = a[++k];
            size_t pos = 0;
            // The first four numbers must be followed by a comma and the fifth must not: "1,2,3,4"
            // fails at n = 3 because no comma is found, "1,2,3,4,5,6" fails at n = 4 because one
            // is. For the fifth number end is npos, and substr cuts the oversized length to the
            // rest of the text.
            for (int n = 0; n < 5; ++n) {
                const size_t end = list.find(',', pos);
                if ((n < 4) == (end == std::string::npos) ||
                    !ParseInt(list.substr(pos, end - pos), &attrs[n]))
                    return Usage("bcf pack", "--attr '" + list + "' is not five numbers A1,A2,A3,A4,A5");
                pos = end + 1;
            }
            // ParseInt delivers long long, while the entry's fields are narrower. Without this
            // test the casts below would change values silently, for example 256 for A5 into 0.
            if (attrs[3] < INT16_MIN || attrs[3] > INT16_MAX || attrs[4] < 0 || attrs[4] > 255 ||
                attrs[0] < INT32_MIN || attrs[0] > INT32_MAX || attrs[1] < INT32_MIN ||
                attrs[1] > INT32_MAX || attrs[2] < INT32_MIN || attrs[2] > INT32_MAX)
                return Usage("bcf pack",
                             "--attr '" + list + "' out of range (32, 32, 32, 16-bit signed, 0..255)");
            haveAttrs = true;
            continue;
        }
        const std::string& file = a[k];
        int32_t size = 0;
        // The buffer belongs to this function. Its bytes are copied into the entry and it is
        // released with FreeMem before the next possible return.
        void* bytes = FILE_Load(file.c_str(), nullptr, &size);
        if (bytes == nullptr) return Fail(file, "cannot read the file");
        BCF_WRITER_ENTRY e;
        if (haveName) {
            e.name = pendingName;
        } else {
            // Both kinds of separator count, so "gfx/a.tga" and "gfx\a.tga" both give the entry
            // name "a.tga".
            const size_t slash = file.find_last_of("/\\");
            e.name = slash == std::string::npos ? file : file.substr(slash + 1);
        }
        if (haveAttrs) {
            e.attr1 = static_cast<int32_t>(attrs[0]);
            e.attr2 = static_cast<int32_t>(attrs[1]);
            e.attr3 = static_cast<int32_t>(attrs[2]);
            e.attr4 = static_cast<int16_t>(attrs[3]);
            e.attr5 = static_cast<uint8_t>(attrs[4]);
        }
        e.data.assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
        FreeMem(bytes);
        // The entry is moved into the writer and must not be read afterwards, which is why the
        // messages use file.
        if (!w.Add(std::move(e)))
            return Fail(file, "cannot become a container entry (an empty file, or a name of 24 characters or "
                              "more: give --name)");
        // Clearing the flags limits a name and attributes to one FILE. The old numbers stay in
        // attrs but are ignored until --attr sets them again.
        haveName = haveAttrs = false;
        ++files;
    }
    if (files == 0) return Usage("bcf pack", "expects at least one FILE");
    std::vector<uint8_t> image;
    // The image is complete in memory before OUT is opened for writing, so an unreadable FILE or a
    // refused entry leaves an existing OUT untouched, and OUT may also be one of the FILEs.
    if (!w.Build(&image)) return Fail(out, "the container would be too large");
    if (FILE_Save(out.c_str(), image.data(), static_cast<int32_t>(image.size())) < 0)
        return Fail(out, "cannot write the container");
    Json j;
    j.BeginObject().Field("file", out).Field("entries", static_cast<int64_t>(files));
    j.Field("size", static_cast<int64_t>(image.size())).EndObject();
    return Emit(j);
}

Registrar listCommand({"bcf list", "FILE",
                       "The entries of a BCF container: "
                       "{\"entries\":[{\"index\",\"name\",\"offset\",\"size\",\"attr\":[a1..a5]}]}.",
                       List});
Registrar extractCommand({"bcf extract", "FILE INDEX OUT", "Writes the bytes of entry INDEX to OUT.",
                          Extract});
Registrar
    packCommand({"bcf pack", "OUT [--name NAME] [--attr A1,A2,A3,A4,A5] FILE...",
                 "Builds a container from the FILEs in order. --name and --attr apply to the next FILE\n"
                 "(default name: the file's name, at most 23 characters; attributes 0).",
                 Pack});

} // namespace
} // namespace corvtool
