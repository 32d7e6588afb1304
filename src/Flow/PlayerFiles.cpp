#include "Flow/PlayerFiles.h"

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/SafeFile.h"
#include "Platform/Base/PlatBase.h"
#include "Res/TextInfoLoader.h"

namespace flow {

namespace {

// Loads the file into out only when it reads whole; out is left empty otherwise.
bool LoadWhole(TextInfoLoader& out, const char* path) {
    out.Clear();
    if (path && out.Load(path)) return true;
    out.Clear();
    return false;
}

} // namespace

PLAYERS_FROM PlayersToPlay(TextInfoLoader& out, const char* playerPath, const char* defaultPath) {
    if (LoadWhole(out, playerPath)) return PLAYERS_FROM::PLAYER_FILE;
    if (playerPath)
        LogError("PlayerFiles: '%s' cannot be read; the default players of '%s' play.", playerPath,
                 defaultPath ? defaultPath : "");
    TextInfoLoader defaults;
    if (!LoadWhole(defaults, defaultPath)) {
        LogError("PlayerFiles: '%s' cannot be read either.", defaultPath ? defaultPath : "");
        return PLAYERS_FROM::NOTHING;
    }
    // the keys only: the defaults file's comments speak of that file
    for (const TIL_ENTRY* e = defaults.FirstEntry(); e; e = e->next)
        if (!e->plainLine && e->key) out.SetValue(e->key, e->value);
    FillMissingFigureIds(out);
    return PLAYERS_FROM::DEFAULTS;
}

SETUP_START StartFromSetup(TextInfoLoader& out, const PLAYER_SLOT_SETTING slots[MAX_PLAYERS], bool timeLimit,
                           const char* playerPath, const char* defaultPath) {
    SETUP_START r{PlayersToPlay(out, playerPath, defaultPath), false};
    if (!SetPlayerSlots(out, slots, timeLimit) || !playerPath) return r;
    if (r.base == PLAYERS_FROM::PLAYER_FILE || !plat::IsRegularFile(playerPath)) {
        r.written = SavePlayerConfig(out, playerPath);
        return r;
    }
    // the file that could not be read stays beside the new one
    uint32_t length = 0;
    char* text = out.BuildText(&length);
    if (!text) return r;
    r.written = ReplaceDamagedFile("PlayerFiles", playerPath, text, length);
    FreeMem(text);
    return r;
}

} // namespace flow
