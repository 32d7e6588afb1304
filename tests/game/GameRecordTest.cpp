// The game record: what a game writes reads back the same, a bad record is refused with the line
// and the reason, and recorded games played again end exactly as they did (computer games with
// the wand and fleeing goals, and a person's turn given through the screen's input).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "Base/Timer.h"
#include "Game/GameMap.h"
#include "Game/GameRecord.h"
#include "Platform/Base/PlatBase.h"
#include "Res/TextInfoLoader.h"
#include "SelfPlay/RecordReplay.h"
#include "SelfPlay/TurnDriverHarness.h"

namespace {

class GameRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/corv_record_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Plays a self-play game with its record written; the record read back.
    bool Play(int players, const int levels[MAX_PLAYERS], uint32_t seed, corv::GameRecord& record,
              SELFPLAY_RESULT& result) {
        const std::string path =
            dir + "/game-" + std::to_string(seed) + "-" + std::to_string(players) + ".rec";
        SELFPLAY_GAME game;
        game.players = players;
        for (int i = 0; i < MAX_PLAYERS; ++i)
            game.levels[i] = levels[i];
        game.seed = seed;
        game.saveDir = dir.c_str();
        game.recordPath = path.c_str();
        if (!PlaySelfGame(game, result) || !result.ended || !result.recordWritten) return false;
        std::string why;
        const bool read = corv::ReadRecordFile(path.c_str(), record, &why);
        EXPECT_TRUE(read) << why;
        return read;
    }
    std::string dir;
};

// Twenty whole games, two to four computer players at every level: each record replays to the
// end the game had, and the games between them open walls with the wand and have goals that flee.
TEST_F(GameRecordTest, RecordedSelfPlayGamesReplayToTheirEnd) {
    const int two[MAX_PLAYERS] = {3, 0, 2, 2};
    const int four[MAX_PLAYERS] = {0, 1, 2, 4};
    const int three[MAX_PLAYERS] = {4, 2, 1, 2};
    uint32_t wands = 0, flees = 0, games = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        const int players = seed % 3 == 0 ? 3 : (seed % 2 == 0 ? 4 : 2);
        const int* levels = players == 2 ? two : players == 4 ? four : three;
        corv::GameRecord record;
        SELFPLAY_RESULT played;
        ASSERT_TRUE(Play(players, levels, seed, record, played)) << "seed " << seed;
        ASSERT_TRUE(record.end.present);
        wands += played.stats.wandUses;
        flees += played.stats.fleeWalks;
        REPLAY_RESULT replayed;
        EXPECT_TRUE(ReplayRecord(record, REPLAY_OPTIONS{}, replayed))
            << "seed " << seed << ": " << replayed.error;
        EXPECT_TRUE(replayed.ended);
        EXPECT_EQ(replayed.taken, record.intents.size());
        EXPECT_EQ(corv::CompareEnds(replayed.end, record.end), "") << "seed " << seed;
        EXPECT_EQ(replayed.turns, played.turns);
        ++games;
    }
    EXPECT_EQ(games, 20u);
    EXPECT_GT(wands, 0u);
    EXPECT_GT(flees, 0u);
}

// A record edited to hold an intent the rules do not allow then is refused, naming the intent's
// number and the reason; the replay does not go on past it.
TEST_F(GameRecordTest, AnIllegalIntentInARecordIsRefusedWithItsNumberAndReason) {
    const int levels[MAX_PLAYERS] = {2, 2, 2, 2};
    corv::GameRecord record;
    SELFPLAY_RESULT played;
    ASSERT_TRUE(Play(2, levels, 5, record, played));
    size_t k = 0;
    while (k < record.intents.size() && record.intents[k].intent.kind != corv::IntentKind::Push)
        ++k;
    ASSERT_LT(k, record.intents.size());
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"move 40", "no insert place"},          // the middle of the board instead of the push
        {"walk 10", "not in the move phase"},    // a walk before the tile went in
        {"walkon 0", "the spare tile is not in"} // the move phase before the push
    };
    for (const auto& c : cases) {
        corv::GameRecord edited = record;
        std::string why;
        ASSERT_TRUE(corv::ParseIntent(c.text, edited.intents[k].intent, &why)) << why;
        REPLAY_RESULT r;
        EXPECT_FALSE(ReplayRecord(edited, REPLAY_OPTIONS{}, r)) << c.text;
        const std::string number = "intent " + std::to_string(k + 1) + " (" + c.text + ") refused: ";
        EXPECT_NE(r.error.find(number), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        EXPECT_EQ(r.taken, k + 1);
    }
}

// A person's turn, given as the screen gives it (a press on the goal box, a double click on the
// spare tile, a click on a field, Return), is recorded as intents and plays again to the same board.
TEST_F(GameRecordTest, APersonsTurnThroughTheScreensInputReplaysToTheSameBoard) {
    plat::SetManualClock(true);
    GameClock().Reseed(11);
    GameClock().Update();
    GAMEMAP map{corv::MakeHeadlessPresentation()};
    GAME_DATA gd;
    gd.InitLevel();
    std::snprintf(gd.save_dir, sizeof gd.save_dir, "%s", dir.c_str());
    TextInfoLoader cfg;
    const int levels[4] = {0, 0, 0, 0};
    ASSERT_TRUE(HarnessConfig(cfg, 2, levels, false));
    for (int s = 1; s <= 2; ++s)
        cfg.SetValue(("ai_player_" + std::to_string(s)).c_str(), "0");
    map.SetTimePaused(true);
    ASSERT_TRUE(map.NewGame(1, gd, &cfg));
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            map.SetTimePaused(true);
            HarnessFrame(map, gd, 20);
        }
    };
    auto pointAt = [&](int field) {
        int x = 0, y = 0;
        map.FieldToScreen(field, x, y);
        gd.mouse_x = static_cast<int16_t>(x);
        gd.mouse_y = static_cast<int16_t>(y);
    };
    for (int i = 0; i < 500 && map.turn.state != TURN_START; ++i)
        frames(1);
    ASSERT_EQ(map.turn.state, TURN_START);
    gd.mouse_x = 740;
    gd.mouse_y = 70;
    gd.left_down = 1;
    frames(1);
    gd.left_down = 0;
    ASSERT_EQ(map.turn.state, TURN_SHIFT);
    pointAt(map.GetStackField());
    gd.left_double = 1;
    frames(1);
    ASSERT_EQ(map.turn.state, TURN_MOVE);
    frames(40);
    // a click on every field in turn until one is walked to
    const int cp = map.GetCurrentPlayer();
    const int from = map.GetPlayerField(cp);
    for (int f = 10; f < 71 && map.movingData[cp].movingState != 1; ++f) {
        pointAt(f);
        gd.left_click = 1;
        frames(1);
        gd.left_click = 0;
    }
    frames(400);
    gd.continue_pressed = 1;
    frames(1);
    for (int i = 0; i < 1000 && map.GetCurrentPlayer() == cp; ++i)
        frames(1);
    ASSERT_NE(map.GetCurrentPlayer(), cp);
    const corv::GameRecord& record = map.Record();
    ASSERT_GE(record.intents.size(), 3u);
    EXPECT_EQ(record.intents[0].intent.kind, corv::IntentKind::BeginTurn);
    EXPECT_EQ(record.intents[1].intent.kind, corv::IntentKind::Push);
    const corv::RecordEnd now = corv::EndStateOf(map);

    // through the text form, as a file would carry it
    corv::GameRecord read;
    std::string why;
    ASSERT_TRUE(corv::ParseRecord(corv::RecordText(record), read, &why)) << why;
    EXPECT_EQ(corv::RecordText(read), corv::RecordText(record));
    REPLAY_OPTIONS options;
    options.untilMs = map.RecordClock();
    REPLAY_RESULT r;
    ASSERT_TRUE(ReplayRecord(read, options, r)) << r.error;
    EXPECT_EQ(r.taken, read.intents.size());
    EXPECT_EQ(corv::CompareEnds(r.end, now), "");
    EXPECT_NE(now.positions[cp], from); // the person did walk
}

// What the reader refuses, and where it says the fault is.
TEST_F(GameRecordTest, ABadRecordIsRefusedWithTheLineAndTheReason) {
    const int levels[MAX_PLAYERS] = {1, 1, 1, 1};
    corv::GameRecord record;
    SELFPLAY_RESULT played;
    ASSERT_TRUE(Play(2, levels, 3, record, played));
    const std::string good = corv::RecordText(record);
    corv::GameRecord back;
    std::string why;
    ASSERT_TRUE(corv::ParseRecord(good, back, &why)) << why;
    EXPECT_EQ(corv::RecordText(back), good);

    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    const size_t firstIntent = good.find("\ni ") + 1;
    const std::string firstLine = good.substr(firstIntent, good.find('\n', firstIntent) - firstIntent);
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "empty record"},
        {"hello\n", "line 1: not a game record"},
        {replaced("corvellan-record 1", "corvellan-record 7"), "line 1: version '7'"},
        {replaced("\nseat 1 computer", "\nseat 1 robot"), "line 8: unknown seat kind 'robot'"},
        {replaced("\nposition ", "\nposition !"), "'position' needs the saved game in base64"},
        {replaced(firstLine, firstLine.substr(0, 2) + "x" + firstLine.substr(2)), "an intent needs"},
        {replaced(firstLine, "i 0 1 z 0 end"), "unknown point 'z'"},
        {replaced(firstLine, "i 0 3 s 0 end"), "seat 3 is not in the game"},
        {replaced(firstLine, "i 0 1 s 0 fly 3"), "intent 1: unknown intent 'fly'"},
        {replaced(firstLine, "i 999999999 1 s 0 begin"), "intent 2: time goes back"},
        {replaced("\nend finish", "\nend score"), "unknown end line 'score'"},
        {good.substr(0, good.find("\nend objects") + 1), "the end state is incomplete"},
        {good.substr(0, good.find("\nposition") + 1), "the record has no position"},
        {replaced("\nstepdelay 500", "\nstepdelay -5"), "'stepdelay' needs a number from 0 to 60000"},
        {good + "nonsense here\n", "unknown line 'nonsense'"},
    };
    for (const auto& c : cases) {
        corv::GameRecord r;
        EXPECT_FALSE(corv::ParseRecord(c.text, r, &why)) << c.reason;
        EXPECT_NE(why.find(c.reason), std::string::npos)
            << "wanted '" << c.reason << "', got '" << why << "'";
    }
}

} // namespace
