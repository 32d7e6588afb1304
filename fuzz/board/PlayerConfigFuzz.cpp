// Fuzz target: a player configuration ("data\player.cfg") and the set-up's defaults
// ("data\default.cfg") applied as the game applies them.
//
// Whatever the text: the board gets no game or two to four players with figures 0..3 each used
// once, standing on their start fields, computer levels 0..4 and names that end within their
// record. Read as the defaults, the set-up's rows have a kind each; their choice written into the
// configuration reads back whole and deals exactly the rows that play (each on its own figure).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Board/Basemap.h"
#include "Board/PlayerConfig.h"
#include "Res/TextInfoLoader.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The dealt players' count, checking every record on the way.
int CheckBoard(const BASEMAP& b) {
    const int n = b.GetPlayerCount();
    Check(n == 0 || (n >= 2 && n <= MAX_PLAYERS));
    bool used[4] = {};
    int active = 0;
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        const PLAYER& p = b.players[i];
        Check(std::memchr(p.name, 0, sizeof p.name) != nullptr);
        if (p.id < 0) continue;
        Check(p.id <= 3 && !used[p.id]);
        used[p.id] = true;
        Check(p.position == FigureStartField(p.id));
        Check(p.aiLevel >= 0 && p.aiLevel <= 4);
        ++active;
    }
    Check(n == 0 ? active < 2 : active == n);
    return n;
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
    TextInfoLoader cfg;
    cfg.useData(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    BASEMAP board(BOARD_WIDTH, BOARD_HEIGHT);
    ApplyPlayerConfig(board, cfg);
    CheckBoard(board);

    // the same text as the set-up's defaults: its rows, then its choice over the configuration
    const SETUP_DEFAULTS d = ReadSetupDefaults(cfg);
    PLAYER_SLOT_SETTING slots[MAX_PLAYERS];
    int playing = 0;
    for (int row = 0; row < MAX_PLAYERS; ++row) {
        const SETUP_ROW& r = d.rows[row];
        Check(r.kind == SETUP_KIND_HUMAN || r.kind == SETUP_KIND_COMPUTER || r.kind == SETUP_KIND_OFF);
        const int slot = SETUP_ROW_SLOT[row];
        const bool plays = r.kind != SETUP_KIND_OFF;
        playing += plays;
        slots[slot - 1] = {plays, r.kind == SETUP_KIND_COMPUTER ? 1 : 0, r.name.c_str(), slot - 1, -1};
    }
    FillMissingFigureIds(cfg);
    Check(SetPlayerSlots(cfg, slots, d.timeLimit));
    uint32_t length = 0;
    char* text = cfg.BuildText(&length);
    Check(text != nullptr);
    TextInfoLoader back;
    Check(back.useData(text, static_cast<int32_t>(length)));
    FreeMem(text);
    BASEMAP dealt(BOARD_WIDTH, BOARD_HEIGHT);
    ApplyPlayerConfig(dealt, back);
    Check(CheckBoard(dealt) == (playing >= 2 ? playing : 0));
    Check((dealt.turn.timeLimit != 0) == d.timeLimit);
    return 0;
}
