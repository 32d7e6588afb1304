/*
 * Carries the player slots between the key/value text, the board and the setup page.
 * ApplyPlayerConfig resets the board's slots and then fills those the text marks as active with a
 * valid, unused figure; ReadPlayerConfig loads a file for it. SetPlayerSlots writes the slot
 * values under the same keys, and WritePlayerConfig wraps it between loading and saving the file.
 * Keys count slots from 1 while the arrays count from 0, hence the n - 1 throughout.
 */
#include "Board/PlayerConfig.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/SafeFile.h"
#include "Res/TextInfoLoader.h"
#include "Board/SaveGame.h"

namespace {

// The format must take exactly one int. A key longer than 31 characters would be cut, so new key
// names have to stay below that.
std::string Key(const char* format, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// A name as the key/value text can hold it: no quotation marks or line ends, at most 255 bytes.
std::string CleanName(const char* name) {
    // The name must not be null; SetPlayerSlots checks that before it calls.
    std::string s(name);
    for (char& c : s)
        if (c == '"' || c == '\r' || c == '\n') c = ' ';
    if (s.size() > PLAYER_NAME_SIZE - 1) s.resize(PLAYER_NAME_SIZE - 1);
    return s;
}

} // namespace

void ApplyPlayerConfig(BASEMAP& board, TextInfoLoader& cfg) {
    // Every slot starts as not playing (id -1), so a slot skipped below keeps this state and
    // cannot hold on to a player from an earlier configuration.
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        PLAYER& p = board.players[i];
        p.id = -1;
        std::memset(p.name, 0, sizeof p.name);
        std::snprintf(p.name, sizeof p.name, "PLAYER %d", i + 1);
        p.points = 0;
        p.isAI = 1;
        p.aiLevel = AI_LEVEL_NONE;
        p.magicWandUsed = 0;
        p.goalsLeft = 0;
        board.turn.finishOrder[i] = -1;
    }
    int count = 0;
    for (int n = 1; n <= MAX_PLAYERS; ++n) {
        const std::string idKey = Key("id_player_%d", n);
        // A slot needs both its figure id key and its active flag. FillMissingFigureIds can supply
        // the former beforehand.
        if (!cfg.Exists(idKey.c_str()) || !cfg.GetBool(Key("player_%d_active", n).c_str(), -1)) continue;
        const int figure = cfg.GetInt(idKey.c_str(), -1);
        if (figure < 0 || figure > 3) {
            LogError("PlayerConfig: slot %d has figure id %d; the slot does not play.", n, figure);
            continue;
        }
        // Only earlier slots are compared, so the first one wins: if slots 1 and 3 both name
        // figure 2, slot 3 is left out. Skipped slots hold -1 and never match a figure.
        bool taken = false;
        for (int k = 0; k < n - 1; ++k)
            taken = taken || board.players[k].id == figure;
        if (taken) {
            LogError("PlayerConfig: slot %d has figure id %d of an earlier slot; the slot does not play.", n,
                     figure);
            continue;
        }
        PLAYER& p = board.players[n - 1];
        // Counted after the checks, so refused slots do not add to the number of active players.
        ++count;
        p.id = figure;
        p.position = FigureStartField(figure);
        const std::string aiKey = Key("ai_player_%d", n);
        // Without this key the slot stays a computer player, as set by the reset above.
        if (cfg.Exists(aiKey.c_str())) p.isAI = cfg.GetInt(aiKey.c_str(), -1) > 0 ? 1 : 0;
        // Level 4 holds for human players too; only a computer player's valid level from the text
        // replaces it.
        p.aiLevel = 4;
        const std::string levelKey = Key("ai_level_%d", n);
        if (p.isAI && cfg.Exists(levelKey.c_str())) {
            const int level = cfg.GetInt(levelKey.c_str(), -1);
            if (level >= 0 && level <= 4)
                p.aiLevel = level;
            else
                LogError("PlayerConfig: slot %d has computer level %d; level 4 is used.", n, level);
        }
        const std::string nameKey = Key("name_player_%d", n);
        // Without a name key the slot keeps its "PLAYER n" name.
        if (cfg.Exists(nameKey.c_str())) {
            const char* name = cfg.GetString(nameKey.c_str(), -1);
            std::memset(p.name, 0, sizeof p.name);
            if (name) std::snprintf(p.name, sizeof p.name, "%s", name);
        }
    }
    board.options.aiToHighscore = cfg.GetBool("ai_to_highcore", -1) ? 1 : 0;
    board.options.showAiGoals = cfg.GetBool("show_ai_goals", -1) ? 1 : 0;
    for (int n = 1; n <= MAX_PLAYERS; ++n)
        board.options.itsMagic[n - 1] = cfg.GetBool(Key("its_magic_%d", n).c_str(), -1) ? 1 : 0;
    // Only the exact lower-case word "true", which SetPlayerSlots writes, turns the limit on.
    const char* tlimit = cfg.GetString("tlimit", -1);
    board.turn.timeLimit = (tlimit && std::strcmp(tlimit, "true") == 0) ? 1 : 0;
    // A game needs two players: a single valid slot gives 0, three give 3.
    board.SetActivePlayerCount(count < 2 ? 0 : count);
}

bool ReadPlayerConfig(BASEMAP& board, const char* path) {
    TextInfoLoader cfg;
    const bool loaded = path && cfg.Load(path);
    // a value without its closing quotation mark still leaves the readable lines
    const bool readable = loaded || cfg.FirstEntry() != nullptr;
    if (!readable) LogError("PlayerConfig: cannot read '%s'.", path ? path : "(null)");
    // Runs even when nothing could be read, so the board's old players are reset in that case too.
    // The caller learns of it through the false result.
    ApplyPlayerConfig(board, cfg);
    return readable;
}

bool SetPlayerSlots(TextInfoLoader& cfg, const PLAYER_SLOT_SETTING slots[MAX_PLAYERS], bool timeLimit) {
    if (!slots) return false;
    // Once a value fails, the && chain skips all further SetValue calls. Values set before the
    // failure stay in cfg.
    bool ok = true;
    for (int n = 1; n <= MAX_PLAYERS; ++n) {
        const PLAYER_SLOT_SETTING& s = slots[n - 1];
        ok = ok && cfg.SetValue(Key("player_%d_active", n).c_str(), s.inUse ? "true" : "false");
        // An unused slot only has its active flag changed; its name, figure and level keys are
        // left as they are for when it is used again.
        if (!s.inUse) continue;
        ok = ok && cfg.SetValue(Key("ai_player_%d", n).c_str(), std::to_string(s.aiPlayer).c_str());
        if (s.name) ok = ok && cfg.SetValue(Key("name_player_%d", n).c_str(), CleanName(s.name).c_str());
        // A figure or level outside its range is not written and leaves the key untouched. The
        // ranges match those ApplyPlayerConfig accepts.
        if (s.figureId >= 0 && s.figureId <= 3)
            ok = ok && cfg.SetValue(Key("id_player_%d", n).c_str(), std::to_string(s.figureId).c_str());
        if (s.aiLevel >= 0 && s.aiLevel <= 4)
            ok = ok && cfg.SetValue(Key("ai_level_%d", n).c_str(), std::to_string(s.aiLevel).c_str());
    }
    ok = ok && cfg.SetValue("tlimit", timeLimit ? "true" : "false");
    if (!ok) LogError("PlayerConfig: cannot set the players' values.");
    return ok;
}

bool SavePlayerConfig(const TextInfoLoader& cfg, const char* path) {
    if (!path) return false;
    uint32_t length = 0;
    char* text = cfg.BuildText(&length);
    if (!text) {
        LogError("PlayerConfig: no memory for '%s'.", path);
        return false;
    }
    const bool written =
        WriteFileSafely("PlayerConfig", path, reinterpret_cast<const uint8_t*>(text), length);
    // The text from BuildText belongs to this function and is freed whether or not the write
    // worked.
    FreeMem(text);
    return written;
}

bool WritePlayerConfig(const char* path, const PLAYER_SLOT_SETTING slots[MAX_PLAYERS], bool timeLimit) {
    if (!path || !slots) return false;
    TextInfoLoader cfg;
    cfg.Load(path); // a missing file starts empty
    // On failure nothing is saved, so a half-changed set of values does not reach the file.
    if (!SetPlayerSlots(cfg, slots, timeLimit)) {
        LogError("PlayerConfig: cannot set the values for '%s'.", path);
        return false;
    }
    return SavePlayerConfig(cfg, path);
}

void FillMissingFigureIds(TextInfoLoader& cfg) {
    for (int n = 1; n <= MAX_PLAYERS; ++n) {
        const std::string key = Key("id_player_%d", n);
        // Slot 1 gets figure 0 and slot 4 gets figure 3; an id that is already there is not
        // changed.
        if (!cfg.Exists(key.c_str())) cfg.SetValue(key.c_str(), std::to_string(n - 1).c_str());
    }
}

SETUP_DEFAULTS ReadSetupDefaults(TextInfoLoader& d) {
    SETUP_DEFAULTS out{};
    for (int row = 0; row < MAX_PLAYERS; ++row) {
        // Rows of the page and slots of the text may be ordered differently: keys use the slot
        // number n, results go to row.
        const int n = SETUP_ROW_SLOT[row];
        const char* name = d.GetString(Key("name_player_%d", n).c_str(), -1);
        out.rows[row].name = name ? name : "";
        out.rows[row].kind = SETUP_KIND_OFF;
        if (d.GetBool(Key("player_%d_active", n).c_str(), -1))
            out.rows[row].kind =
                d.GetInt(Key("ai_player_%d", n).c_str(), -1) > 0 ? SETUP_KIND_COMPUTER : SETUP_KIND_HUMAN;
        // Stands when the level key is missing or its value lies outside 0 to SETUP_LEVELS - 1.
        out.rows[row].level = SETUP_DEFAULT_LEVEL;
        const std::string levelKey = Key("ai_level_%d", n);
        if (d.Exists(levelKey.c_str())) {
            const int level = d.GetInt(levelKey.c_str(), -1);
            if (level >= 0 && level < SETUP_LEVELS) out.rows[row].level = level;
        }
    }
    out.timeLimit = d.GetBool("tlimit", -1);
    return out;
}
