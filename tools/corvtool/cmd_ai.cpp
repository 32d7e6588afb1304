// corvtool ai: the computer opponent's move for the player on turn in a saved game.
#include "Command.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "Ai/Thinx.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Board/Basemap.h"

namespace corvtool {
namespace {

// The log hands callbacks the bare text: the dump's indentation is added here.
void ToStderr(const char* text) {
    // %*s with an empty string prints only its padding, so an indent width of 4 puts four blanks
    // before the text.
    std::fprintf(stderr, "%*s%s\n", LogIndentWidth(), "", text);
}

int Ai(const Args& a) {
    std::string file;
    long long level = -1, seed = -1;
    bool dump = false;
    for (size_t i = 0; i < a.size(); ++i) {
        // An option needs a following argument to match here; a trailing --level or --seed falls
        // through to the last branch and is reported as unknown, because it starts with a dash. A
        // second file name ends there too.
        if (a[i] == "--level" && i + 1 < a.size()) {
            if (!ParseInt(a[++i], &level) || level < 0 || level >= THINX_LEVEL_COUNT)
                return Usage("ai", "--level takes 0 to 4");
        } else if (a[i] == "--seed" && i + 1 < a.size()) {
            // The limit is that of uint32_t, so the cast for Reseed loses nothing, and -1 stays
            // free to mean that no seed was given.
            if (!ParseInt(a[++i], &seed) || seed < 0 || seed > 0xFFFFFFFFll)
                return Usage("ai", "--seed takes a number from 0 to 4294967295");
        } else if (a[i] == "--dump") {
            dump = true;
        } else if (file.empty() && (a[i].empty() || a[i][0] != '-')) {
            file = a[i];
        } else {
            return Usage("ai", "unknown argument " + a[i]);
        }
    }
    if (file.empty()) return Usage("ai", "expects a saved game FILE");

    BASEMAP board(BOARD_WIDTH, BOARD_HEIGHT);
    if (!board.Load(file.c_str())) return Fail(file, "not a valid saved game");
    const int player = board.GetCurrentPlayer();
    // The index is checked before HasFinished and the AI setters use it as a player number.
    if (board.GetPlayerCount() < 1 || player < 0 || player >= board.GetPlayerCount())
        return Fail(file, "the saved game has no player on turn");
    if (board.HasFinished(player)) return Fail(file, "the player on turn has no goals left");
    // --level makes the player on turn a computer player of that strength
    if (level >= 0) {
        board.SetAIPlayer(player, true);
        board.SetAILevel(player, static_cast<int>(level));
    }
    if (seed >= 0) GameClock().Reseed(static_cast<uint32_t>(seed));

    THINX thinx(THINX_DEFAULT_LEVEL, &board);
    if (!thinx.Prepare(&board)) return Fail(file, "the board cannot be searched");
    // The default log is kept so that it can be put back before dumpLog is destroyed; in the other
    // order the default would for a moment be a log that no longer exists.
    LOG* previous = LogGetDefault();
    LOG* dumpLog = nullptr;
    if (dump) {
        dumpLog = LogCreate(LOGCFG_NOPREFIX, LOGOUT_CALLBACK, nullptr);
        if (dumpLog) {
            LogEnableLevels(dumpLog, 0xFFFFFFFFu);
            LogSetCallback(dumpLog, ToStderr);
            LogSetDefault(dumpLog);
        }
        thinx.SetDumpTree(true);
    }
    // Only Compute is timed, not loading or Prepare, but with --dump the time includes whatever
    // Compute writes to stderr.
    const auto t0 = std::chrono::steady_clock::now();
    const THINX_MOVE* m = thinx.Compute();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (dumpLog) {
        LogSetDefault(previous);
        LogDestroy(dumpLog);
    }

    Json j;
    j.BeginObject().Field("player", player).Field("level", thinx.GetLevel());
    j.Key("found").Bool(m != nullptr);
    j.Field("stackField", m ? m->stackField : -1).Field("rotations", m ? m->rotations : 0);
    // the walk as field indices of the board after the push, the player's field first
    j.Key("path").BeginArray();
    if (m) {
        // The move is replayed on a copy in the order field, rotations, push, because the path
        // holds ids and a push changes which field a tile lies on. Looking the ids up on the
        // unpushed board could give other indices. With no move the array stays empty.
        BASEMAP after(board);
        after.SetStackField(m->stackField);
        for (int r = 0; r < m->rotations; ++r)
            after.RotateTile(true, -1);
        after.ShiftMap(false);
        j.Int(after.GetPlayerField(player));
        for (int i = 0; i < thinx.ResultCount(); ++i)
            j.Int(after.FindFieldOfId(thinx.ResultPath()[i]));
    }
    j.EndArray();
    j.Key("reachesGoal").Bool(m && m->reachesGoal);
    j.Key("usesWand").Bool(m && m->usesWand);
    j.Field("wandField", m ? m->wandField : -1).Field("wandDirection", m ? m->wandDirection : 0);
    j.Key("lostPath").Bool(m && m->lostPath);
    // Rounds to three decimals: 12.34567 becomes 12345.67, then 12346, then 12.346.
    j.Key("ms").Double(std::round(ms * 1000.0) / 1000.0);
    j.Field("nodes", thinx.NodesBuilt());
    j.EndObject();
    return Emit(j);
}

Registrar aiCommand({"ai", "FILE [--level N] [--seed S] [--dump]",
                     "the computer opponent's move for the player on turn in a saved game, as JSON:\n"
                     "stackField, rotations, path (fields, start first), reachesGoal, usesWand, wandField,\n"
                     "wandDirection, lostPath, ms (search time), nodes (decision nodes built).\n"
                     "--level N: the player on turn searches as a computer player of strength N;\n"
                     "--seed S: seeds the game's random source; --dump: the decision tree on stderr",
                     Ai});

} // namespace
} // namespace corvtool
