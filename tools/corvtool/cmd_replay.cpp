// corvtool replay: a game record played again headless through the game map and its turn driver,
// every intent at its recorded time and point, and the board, points and finish order it ends
// with as JSON; with --check they are compared with the end the record states (exit code 3 when
// they differ or the record cannot be played to its end, 1 when it cannot be read).
#include "Command.h"

#include "Game/GameRecord.h"
#include "SelfPlay/RecordReplay.h"

namespace corvtool {
namespace {

constexpr int kMismatch = 3;

void EndJson(Json& j, const corv::RecordEnd& e) {
    j.BeginObject().Field("walls", e.walls);
    j.Key("players").BeginArray();
    for (int i = 0; i < e.players; ++i) {
        j.BeginObject().Field("player", i).Field("points", e.points[i]).Field("field", e.positions[i]);
        j.Field("goals_left", e.goalsLeft[i]).EndObject();
    }
    j.EndArray();
    j.Key("finish_order").BeginArray();
    for (int f : e.finish)
        if (f >= 0) j.Int(f);
    j.EndArray();
    j.Key("objects").BeginArray();
    for (int o : e.objects)
        j.Int(o);
    j.EndArray().EndObject();
}

int Replay(const Args& a) {
    const std::string name = "replay";
    std::string path;
    bool check = false;
    for (const std::string& o : a) {
        if (o == "--check")
            check = true;
        else if (!o.empty() && o[0] != '-' && path.empty())
            path = o;
        else
            return Usage(name, "unknown argument " + o);
    }
    if (path.empty()) return Usage(name, "expects RECORD");
    corv::GameRecord record;
    std::string why;
    if (!corv::ReadRecordFile(path.c_str(), record, &why)) return Fail(path, why);
    if (check && !record.end.present) return Fail(path, "the record has no end state to check against");
    REPLAY_RESULT r;
    ReplayRecord(record, REPLAY_OPTIONS{}, r);
    const std::string difference = record.end.present ? corv::CompareEnds(r.end, record.end) : "";
    Json j;
    j.BeginObject().Field("record", path).Field("intents", static_cast<int64_t>(r.intents));
    j.Field("taken", static_cast<int64_t>(r.taken)).Key("ended").Bool(r.ended);
    j.Field("turns", static_cast<int64_t>(r.turns)).Field("seed", static_cast<int64_t>(record.seed));
    if (!r.ok) j.Field("error", r.error);
    j.Key("end");
    EndJson(j, r.end);
    if (check) {
        j.Key("check").BeginObject().Key("same").Bool(r.ok && difference.empty());
        if (!difference.empty()) j.Field("difference", difference);
        j.EndObject();
    }
    j.EndObject();
    Emit(j);
    if (!r.ok) std::fprintf(stderr, "corvtool: %s: %s\n", path.c_str(), r.error.c_str());
    if (check && (!r.ok || !difference.empty())) {
        if (!difference.empty())
            std::fprintf(stderr, "corvtool: %s: the replay ends otherwise: %s\n", path.c_str(),
                         difference.c_str());
        return kMismatch;
    }
    return r.ok ? 0 : kMismatch;
}

const Registrar
    replay({"replay", "RECORD [--check]",
            "plays a game record again headless (every intent at its time) and prints the board,\n"
            "points and finish order it ends with as JSON; --check compares them with the record's\n"
            "own end (exit code 3 when they differ or an intent is refused, with its number and why)",
            Replay});

} // namespace
} // namespace corvtool
