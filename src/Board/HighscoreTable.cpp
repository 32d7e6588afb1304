#include "Board/HighscoreTable.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/SafeFile.h"
#include "Platform/Base/PlatBase.h"
#include "Res/FileLoad.h"

namespace {

// Size of an entry's fixed part: score, place, name size.
constexpr size_t kEntryHead = 12;

bool SameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// a ranks before b: higher score, or equal score and better (lower) place.
bool Better(int32_t scoreA, int32_t placeA, int32_t scoreB, int32_t placeB) {
    return scoreA > scoreB || (scoreA == scoreB && placeA < placeB);
}

} // namespace

int HIGHSCORE_TABLE::Load(const char* path) {
    entries_.clear();
    damaged_ = false;
    // a file that is there but cannot be opened counts as damaged too: it must not be overwritten
    if (!path || !plat::IsRegularFile(path)) return -1;
    damaged_ = true; // until it has read whole
    int32_t size = 0;
    void* data = FILE_Load(path, nullptr, &size);
    if (!data) {
        LogError("HIGHSCORE_TABLE::Load: %s cannot be read", path);
        return -1;
    }
    const int result = LoadFromMemory(static_cast<const uint8_t*>(data), static_cast<size_t>(size));
    FreeMem(data);
    damaged_ = result != 0;
    if (result != 0) LogError("HIGHSCORE_TABLE::Load: %s is damaged; %d entries kept", path, Count());
    return result;
}

int HIGHSCORE_TABLE::LoadFromMemory(const uint8_t* data, size_t size) {
    entries_.clear();
    if (!data || size < 4) return -1;
    const int32_t count = static_cast<int32_t>(FILE_GetU32(data));
    if (count < 0) {
        LogError("HIGHSCORE_TABLE::Load: refused entry count %d", count);
        return -1;
    }
    // A count that promises more than the file holds is a cut file: the entries up to the cut
    // stay. Every entry takes at least its fixed part and the name's zero, so the loop ends at
    // the file's end whatever the count says.
    size_t at = 4;
    for (int32_t i = 0; i < count; ++i) {
        if (size - at < kEntryHead) return -1; // short file: the entries read so far stay
        const int32_t score = static_cast<int32_t>(FILE_GetU32(data + at));
        const int32_t place = static_cast<int32_t>(FILE_GetU32(data + at + 4));
        const uint32_t nameSize = FILE_GetU32(data + at + 8);
        at += kEntryHead;
        if (nameSize == 0 || nameSize > HIGHSCORE_NAME_SIZE || nameSize > size - at) return -1;
        const char* name = reinterpret_cast<const char*>(data + at);
        if (name[nameSize - 1] != '\0') return -1;
        Insert(score, name, place);
        at += nameSize;
    }
    return 0;
}

std::vector<uint8_t> HIGHSCORE_TABLE::ToBytes() const {
    std::vector<uint8_t> out(4);
    FILE_PutU32(out.data(), static_cast<uint32_t>(entries_.size()));
    for (const HIGHSCORE_ENTRY& e : entries_) {
        const uint32_t nameSize = static_cast<uint32_t>(e.name.size() + 1);
        const size_t at = out.size();
        out.resize(at + kEntryHead + nameSize);
        FILE_PutU32(&out[at], static_cast<uint32_t>(e.score));
        FILE_PutU32(&out[at + 4], static_cast<uint32_t>(e.place));
        FILE_PutU32(&out[at + 8], nameSize);
        std::memcpy(&out[at + kEntryHead], e.name.c_str(), nameSize);
    }
    return out;
}

bool HIGHSCORE_TABLE::Save(const char* path) {
    const std::vector<uint8_t> bytes = ToBytes();
    const auto length = static_cast<uint32_t>(bytes.size());
    lastSaveOk_ = damaged_ ? ReplaceDamagedFile("HIGHSCORE_TABLE::Save", path, bytes.data(), length)
                           : WriteFileSafely("HIGHSCORE_TABLE::Save", path, bytes.data(), length);
    if (lastSaveOk_) damaged_ = false;
    return lastSaveOk_;
}

void HIGHSCORE_TABLE::Insert(int32_t score, const char* name, int32_t place) {
    HIGHSCORE_ENTRY e;
    e.score = score;
    e.place = place;
    e.name = name ? name : "";
    // a name ends at its first zero and must fit the file's bound
    e.name.resize(std::strlen(e.name.c_str()));
    if (e.name.size() >= HIGHSCORE_NAME_SIZE) e.name.resize(HIGHSCORE_NAME_SIZE - 1);
    auto it = entries_.begin();
    while (it != entries_.end() && !Better(score, place, it->score, it->place))
        ++it;
    entries_.insert(it, std::move(e));
}

const HIGHSCORE_ENTRY* HIGHSCORE_TABLE::Entry(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return &entries_[static_cast<size_t>(i)];
}

void HIGHSCORE_TABLE::RemoveName(const char* name) {
    if (!name) return;
    std::erase_if(entries_, [name](const HIGHSCORE_ENTRY& e) { return SameName(e.name, name); });
}

bool HIGHSCORE_TABLE::EnterWinner(const char* winner, bool computer, int32_t points, int32_t place,
                                  const char* path) {
    char name[HIGHSCORE_NAME_SIZE];
    std::snprintf(name, sizeof name, computer ? "%s (AI)" : "%s", winner ? winner : "");
    const int k = Count() < HIGHSCORE_SHOWN ? Count() : HIGHSCORE_SHOWN;
    bool found = false;
    for (int i = 0; i < k; ++i) {
        LogInfo(">>>entry %d checking name...", i);
        const HIGHSCORE_ENTRY& e = entries_[static_cast<size_t>(i)];
        if (!SameName(e.name, name)) continue;
        LogInfo(">>>name is equal %s == %s", e.name.c_str(), name);
        if (Better(points, place, e.score, e.place)) {
            LogInfo(">>>score is higher or.... add");
            RemoveName(name);
            Insert(points, name, place);
            Save(path);
            return true;
        }
        LogInfo(">>>equal name found but existing entry is better");
        found = true;
    }
    if (found) return false;
    if (k == HIGHSCORE_SHOWN) {
        const HIGHSCORE_ENTRY& tenth = entries_[HIGHSCORE_SHOWN - 1];
        if (!Better(points, place, tenth.score, tenth.place)) return false;
        LogInfo(">>>NAME DOES NOT EXIST score higher than 10. or.... add");
        // the name may still stand further down, with a result below the tenth: the new one
        // replaces it, so that a name occurs once
        RemoveName(name);
    } else {
        LogInfo(">>>NAME DOES NOT EXIST entry < 10. not exists.... add");
    }
    Insert(points, name, place);
    Save(path);
    return true;
}

std::vector<HIGHSCORE_ROW> HIGHSCORE_TABLE::ShownRows() const {
    std::vector<HIGHSCORE_ROW> rows;
    for (int i = 0; i < Count() && i < HIGHSCORE_SHOWN; ++i) {
        const HIGHSCORE_ENTRY& e = entries_[static_cast<size_t>(i)];
        rows.push_back({e.name, std::to_string(e.score), std::to_string(e.place)});
    }
    return rows;
}
