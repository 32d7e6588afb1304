// Fuzz target: corv::ParseGroundInfo on arbitrary text.
//
// Whatever the text, an accepted description has a bounded object count with one offset per
// object, close-up offsets either one per object or none, and the set built from it answers every
// lookup without harm.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Model/GroundInfo.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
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
    const std::string text(reinterpret_cast<const char*>(data), size);
    corv::GROUND_INFO g;
    const corv::GroundParse p = corv::ParseGroundInfo(text.data(), static_cast<int32_t>(text.size()), 7, &g);
    if (p == corv::GroundParse::Ok) {
        Check(g.number == 7);
        Check(g.objIds.size() <= static_cast<size_t>(corv::kGroundMaxObjects));
        Check(g.objOffset.size() == g.objIds.size());
        Check(g.objZoomOffset.empty() || g.objZoomOffset.size() == g.objIds.size());
    }
    corv::GroundInfoSet set;
    std::vector<std::string> texts(corv::kGroundFiles, text);
    const bool ok = set.LoadTexts(texts);
    Check(ok == (p == corv::GroundParse::Ok));
    Check(set.All().size() == (p == corv::GroundParse::Ok ? 12u : 0u));
    for (int id = -1; id <= 13; ++id)
        set.Get(id);
    Check(ok == (set.FindByExits(g.exits) != nullptr));
    return 0;
}
