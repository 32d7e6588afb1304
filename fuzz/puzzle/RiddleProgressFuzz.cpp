// Fuzz target: the riddle progress file ("riddle.cfg") and the riddle list built on it.
//
// Whatever the bytes: the progress read from them lies in 1 .. count <= RIDDLE_SET_MAX and
// survives being written and read again; as a file in a riddle directory, the screen's start-up
// keeps at least that much progress, leaves a whole file behind, the list shows one line per
// unlocked riddle, a chosen line outside it changes nothing, and unlocking never lowers the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Puzzle/Riddles.h"
#include "Res/FileLoad.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

const std::string& Dir() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string d = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corv_fuzz_riddles_" +
                        std::to_string(getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitBLMEM(nullptr, 0);
        InitBL();
        LogAllOff();
        return true;
    }();
    (void)ready;
    if (size > 0x100000) return 0;
    const auto* text = reinterpret_cast<const char*>(data);
    const RIDDLE_PROGRESS p = ParseRiddleProgress(text, static_cast<int32_t>(size));
    Check(p.exists && p.readable);
    Check(p.count >= 1 && p.count <= RIDDLE_SET_MAX);
    Check(p.unlocked >= 1 && p.unlocked <= p.count);
    const std::string again = RiddleProgressText(p.unlocked, p.count);
    const RIDDLE_PROGRESS q = ParseRiddleProgress(again.data(), static_cast<int32_t>(again.size()));
    Check(!q.damaged && q.unlocked == p.unlocked && q.count == p.count);

    // the same bytes as the progress file of a riddle directory
    const std::string dir = Dir();
    std::filesystem::remove(dir + "/riddle.cfg.damaged");
    Check(FILE_Save((dir + "/riddle.cfg").c_str(), data, static_cast<int32_t>(size)) >= 0);
    RIDDLES riddles(dir.c_str());
    riddles.Init();
    const int unlocked = riddles.Unlocked();
    Check(unlocked >= p.unlocked && unlocked <= riddles.Count());
    Check(riddles.Count() == p.count);
    const RIDDLE_PROGRESS onDisk = riddles.ReadProgress();
    Check(!onDisk.damaged && onDisk.unlocked >= p.unlocked);
    Check(std::filesystem::exists(dir + "/riddle.cfg.damaged") == p.damaged);
    if (unlocked <= 64) Check(riddles.ListLines().size() == static_cast<size_t>(unlocked));
    const int line = size > 0 ? static_cast<int>(data[size - 1]) - 8 : -1;
    Check(riddles.ChooseLine(line) == (line >= 0 && line < unlocked));
    if (line >= 0 && line < unlocked) Check(riddles.Current() == line + 1);
    Check(riddles.WriteUnlocked(1));
    Check(riddles.ReadUnlocked() == unlocked);
    return 0;
}
