/*
 * Turns numbered key/value texts into tile descriptions and answers lookups on them. Loading from
 * a directory only gathers the texts and hands them to the in-memory loader, so both ways share
 * one path: parse each text, then let the set store the description or pass over it while a
 * running success flag is carried along. Lookups return pointers into the set's own vector, so a
 * new load makes earlier results invalid.
 */
#include "Model/GroundInfo.h"

#include <cstdio>

#include "Base/LogSys.h"
#include "Res/FileLoad.h"
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Res/TextInfoLoader.h"

namespace corv {

namespace {

// Point i occupies values 2i and 2i + 1 of the list: point 3 is read from values 6 and 7.
GroundPoint Pair(TextInfoLoader& t, const char* key, int i) {
    return {static_cast<int16_t>(t.GetInt(key, 2 * i)), static_cast<int16_t>(t.GetInt(key, 2 * i + 1))};
}

} // namespace

GroundParse ParseGroundInfo(const char* text, int32_t size, int number, GROUND_INFO* out) {
    TextInfoLoader t;
    // a text the key reader refuses (a value without its closing quotation mark) counts as
    // unreadable
    if (!text || size <= 0 || !t.useData(text, size)) return GroundParse::NoId;
    // Tested before the other keys because the two verdicts differ for the caller: NoId clears the
    // running result, Incomplete leaves it.
    if (!t.Exists("id")) return GroundParse::NoId;
    if (!t.Exists("obj_cnt") || !t.Exists("obj_id") || !t.Exists("exits") || !t.Exists("stands"))
        return GroundParse::Incomplete;
    const int32_t count = t.GetInt("obj_cnt", 0);
    if (count < 0 || count > kGroundMaxObjects) return GroundParse::BadCount;
    GROUND_INFO g;
    g.number = number;
    g.spriteId = t.GetInt("id", 0);
    const bool offsets = t.Exists("obj_offset");
    // close-up offsets only when there are exactly two values per object (an empty list holds
    // none, for a tile without decorations)
    const char* zoomList = t.GetString("obj_offset_zoom", -1);
    // A missing key gives -1, which can never equal 2 * count, while an empty list gives 0 and
    // matches only a count of 0. With three objects exactly six values are needed; five or seven
    // turn the close-up offsets off.
    const int32_t zoomValues = zoomList == nullptr ? -1
                               : *zoomList == '\0' ? 0
                                                   : t.GetCount("obj_offset_zoom");
    const bool zoom = zoomValues == 2 * count;
    g.hasZoomOffsets = zoom;
    for (int i = 0; i < count; ++i) {
        g.objIds.push_back(t.GetInt("obj_id", i));
        g.objOffset.push_back(offsets ? Pair(t, "obj_offset", i) : GroundPoint{});
        if (zoom) g.objZoomOffset.push_back(Pair(t, "obj_offset_zoom", i));
    }
    for (int s = 0; s < 4; ++s)
        g.exits[s] = static_cast<int16_t>(t.GetInt("exits", s));
    for (int k = 0; k < 5; ++k)
        g.stands[k] = Pair(t, "stands", k);
    // Written only on success, so after any other verdict the caller's description is untouched.
    if (out) *out = std::move(g);
    return GroundParse::Ok;
}

// Returns the new running result. Descriptions stored earlier stay even when it turns false:
// eleven good files and an unreadable last one give false with eleven entries.
bool GroundInfoSet::Add(GroundParse parse, const GROUND_INFO& info, bool running, int number) {
    switch (parse) {
    case GroundParse::Ok:
        infos_.push_back(info);
        return true;
    case GroundParse::NoId:
        return false;
    case GroundParse::BadCount:
        LogError("ERROR! FieldManager::LoadIniFiles: ground%d.txt: object count out of bounds (0..%d)",
                 number, kGroundMaxObjects);
        return running;
    case GroundParse::Incomplete:
        break;
    }
    return running;
}

bool GroundInfoSet::Load(const char* directory) {
    std::vector<std::string> texts;
    for (int n = 0; n < kGroundFiles; ++n) {
        char path[1024];
        std::snprintf(path, sizeof path, "%sground%d.txt", directory ? directory : "", n);
        std::string text;
        if (ExistFile(path)) {
            int32_t size = 0;
            if (void* data = FILE_Load(path, nullptr, &size)) {
                text.assign(static_cast<const char*>(data), static_cast<size_t>(size));
                FreeMem(data);
            }
        }
        // Pushed even when empty, since the position in the vector is the file number.
        texts.push_back(std::move(text));
    }
    return LoadTexts(texts);
}

bool GroundInfoSet::LoadTexts(const std::vector<std::string>& texts) {
    infos_.clear();
    bool running = false;
    // Texts beyond kGroundFiles are ignored; missing ones count as NoId.
    for (int n = 0; n < kGroundFiles; ++n) {
        const std::string* text =
            n < static_cast<int>(texts.size()) ? &texts[static_cast<size_t>(n)] : nullptr;
        GROUND_INFO info;
        const GroundParse p =
            text ? ParseGroundInfo(text->data(), static_cast<int32_t>(text->size()), n, &info)
                 : GroundParse::NoId;
        running = Add(p, info, running, n);
    }
    if (!running) LogError("ERROR! FieldManager::LoadIniFiles: could not get info from file!");
    return running;
}

const GROUND_INFO* GroundInfoSet::Get(int id) const {
    if (id < 0 || id > kGroundMaxId) {
        LogError("ERROR! FieldManager::GetRawField: rawfield id %d out of bounds!(max id is %d)", id,
                 kGroundMaxId);
        return nullptr;
    }
    // Searched by number because skipped files leave gaps, so position and id can differ.
    for (const GROUND_INFO& g : infos_)
        if (g.number == id) return &g;
    return nullptr;
}

const GROUND_INFO* GroundInfoSet::FindByExits(const int16_t exits[4]) const {
    for (const GROUND_INFO& g : infos_)
        if (g.exits[0] == exits[0] && g.exits[1] == exits[1] && g.exits[2] == exits[2] &&
            g.exits[3] == exits[3])
            return &g;
    return nullptr;
}

} // namespace corv
