/*
 * Checks how the new-game settings become players and options on a board. Most tests parse
 * settings from memory and apply them to a fresh board; the last one writes a real file over an
 * existing one and reads it back. Slots keep their index even when others are unused, and a slot's
 * figure, not its number, decides the start field. With fewer than two valid slots the player
 * count is 0.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Board/Basemap.h"
#include "support/LogCapture.h"
#include "Board/PlayerConfig.h"
#include "Res/TextInfoLoader.h"

namespace {

// (a copy of a board starts with cleared options, so the board is handed out as it is)
std::unique_ptr<BASEMAP> Apply(const std::string& text) {
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    TextInfoLoader cfg;
    EXPECT_TRUE(cfg.useData(text.c_str(), static_cast<int32_t>(text.size())));
    auto board = std::make_unique<BASEMAP>(9, 9);
    ApplyPlayerConfig(*board, cfg);
    return board;
}

} // namespace

// Figure 2 in the first slot starts on field 70 and figure 0 in the second on field 10. The blank
// in " 1" does not keep the slot from being active.
TEST(PlayerConfig, TwoActiveSlotsWithoutComputerKeysAreComputerPlayersOfLevelFour) {
    const auto bp = Apply("#id_player_1 = \"2\"\r\n#player_1_active = \"1\"\r\n"
                          "#id_player_2 = \"0\"\r\n#player_2_active = \" 1\"\r\n");
    const BASEMAP& b = *bp;
    EXPECT_EQ(b.GetPlayerCount(), 2);
    EXPECT_EQ(b.players[0].id, 2);
    EXPECT_EQ(b.players[0].position, 70);
    EXPECT_EQ(b.players[1].id, 0);
    EXPECT_EQ(b.players[1].position, 10);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(b.IsAIPlayer(i));
        EXPECT_EQ(b.GetAILevel(i), 4);
        EXPECT_EQ(b.players[i].points, 0);
        EXPECT_EQ(b.players[i].goalsLeft, 0);
    }
    EXPECT_STREQ(b.players[0].name, "PLAYER 1");
    EXPECT_EQ(b.players[2].id, -1);
    EXPECT_EQ(b.turn.finishOrder[0], -1);
}

TEST(PlayerConfig, SlotsNamesLevelsAndOptions) {
    // Slot 2 names figure 3 too but is inactive, so it does not reserve the figure and slot 3 may
    // take it. Truth values are read without regard to case, except for the time limit.
    const auto bp = Apply("; players\r\n"
                          "#id_player_1 = \"1\"\r\n#player_1_active = \"true\"\r\n#ai_player_1 = \"0\"\r\n"
                          "#ai_level_1 = \"2\"\r\n#name_player_1 = \"Ann\"\r\n"
                          "#id_player_2 = \"3\"\r\n#player_2_active = \"false\"\r\n"
                          "#id_player_3 = \"3\"\r\n#player_3_active = \"TRUE\"\r\n#ai_player_3 = \"1\"\r\n"
                          "#ai_level_3 = \"0\"\r\n#name_player_3 = \"Tin Can\"\r\n"
                          "#player_4_active = \"true\"\r\n"
                          "#tlimit = \"True\"\r\n#show_ai_goals = \"TRUE\"\r\n#ai_to_highcore = \"yes\"\r\n"
                          "#its_magic_2 = \"1\"\r\n#its_magic_4 = \"0\"\r\n");
    const BASEMAP& b = *bp;
    EXPECT_EQ(b.GetPlayerCount(), 2);
    EXPECT_EQ(b.players[0].id, 1);
    EXPECT_FALSE(b.IsAIPlayer(0));
    EXPECT_EQ(b.players[0].aiLevel, 4); // a human slot ignores ai_level
    EXPECT_STREQ(b.players[0].name, "Ann");
    EXPECT_EQ(b.players[1].id, -1); // slot 2 inactive, slot 4 has no figure
    EXPECT_EQ(b.players[2].id, 3);
    EXPECT_TRUE(b.IsAIPlayer(2));
    EXPECT_EQ(b.GetAILevel(2), 0);
    EXPECT_STREQ(b.players[2].name, "Tin Can");
    EXPECT_EQ(b.players[3].id, -1);
    EXPECT_EQ(b.turn.timeLimit, 0); // only exactly "true" switches the limit on
    EXPECT_EQ(b.options.showAiGoals, 1);
    EXPECT_EQ(b.options.aiToHighscore, 0);
    // The keys count from 1 and the array from 0, so its_magic_2 sets index 1.
    EXPECT_EQ(b.options.itsMagic[1], 1);
    EXPECT_EQ(b.options.itsMagic[3], 0);
    EXPECT_EQ(Apply("#tlimit = \"true\"\r\n")->turn.timeLimit, 1);
}

// A single active slot is not enough for a game, so the count is 0 and not 1.
TEST(PlayerConfig, FewerThanTwoPlayersDealNoGame) {
    EXPECT_EQ(Apply("#id_player_1 = \"0\"\r\n#player_1_active = \"1\"\r\n")->GetPlayerCount(), 0);
    EXPECT_EQ(Apply("")->GetPlayerCount(), 0);
}

TEST(PlayerConfig, BadFiguresNeverPlay) {
    // The capture has to exist before the settings are applied, or the messages checked below
    // would be missed.
    LogCapture log;
    // Figures 7 and -1 are out of range, and slot 4 repeats the figure of slot 3. The earlier slot
    // keeps it and the later one is dropped.
    const auto bp = Apply("#id_player_1 = \"7\"\r\n#player_1_active = \"1\"\r\n"
                          "#id_player_2 = \"-1\"\r\n#player_2_active = \"1\"\r\n"
                          "#id_player_3 = \"2\"\r\n#player_3_active = \"1\"\r\n"
                          "#id_player_4 = \"2\"\r\n#player_4_active = \"1\"\r\n#ai_level_4 = \"9\"\r\n");
    const BASEMAP& b = *bp;
    EXPECT_EQ(b.GetPlayerCount(), 0); // only slot 3 is left
    EXPECT_EQ(b.players[0].id, -1);
    // Slot 3 keeps its valid figure although the count is 0, so the count, not the ids, tells
    // whether a game can be dealt.
    EXPECT_EQ(b.players[2].id, 2);
    EXPECT_EQ(b.players[3].id, -1);
    EXPECT_TRUE(log.Contains("slot 1 has figure id 7"));
    EXPECT_TRUE(log.Contains("figure id 2 of an earlier slot"));
    const auto cp = Apply("#id_player_1 = \"0\"\r\n#player_1_active = \"1\"\r\n#ai_level_1 = \"9\"\r\n"
                          "#id_player_2 = \"1\"\r\n#player_2_active = \"1\"\r\n");
    const BASEMAP& c = *cp;
    // A level out of range becomes 4, the same as a missing one, and the slot still plays.
    EXPECT_EQ(c.GetAILevel(0), 4);
    EXPECT_TRUE(log.Contains("computer level 9"));
}

TEST(PlayerConfig, WrittenFileKeepsOtherKeysAndReadsBack) {
    // scratch space below the test's working directory (the build tree)
    std::string tmpl = (std::filesystem::current_path() / "corv-cfg-XXXXXX").string();
    // mkdtemp writes the directory's final name over the X characters, so it needs the string's
    // own writable buffer.
    const std::string dir = mkdtemp(tmpl.data());
    const std::string path = dir + "/player.cfg";
    {
        std::ofstream out(path, std::ios::binary);
        // The figure ids 3 and 1 stand only in this file, not in the slot settings below, so
        // finding them on the board later proves that the write kept them.
        out << "; settings of the new-game screen\r\n#id_player_1 = \"3\"\r\n#id_player_2 = \"1\"\r\n"
               "#show_ai_goals = \"true\"\r\n#custom = \"kept\"\r\n";
    }
    // The quote inside the first name would end the quoted value early in the file, so it is
    // written as a blank and reads back as "Quote d".
    PLAYER_SLOT_SETTING slots[MAX_PLAYERS] = {
        {true, 0, "Quote\"d", -1, -1},
        {true, 1, "Bot", -1, 3},
        {false, 0, nullptr, -1, -1},
        {false, 0, nullptr, -1, -1},
    };
    ASSERT_TRUE(WritePlayerConfig(path.c_str(), slots, true));
    // The temporary file must be gone after a successful write.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    TextInfoLoader cfg;
    ASSERT_TRUE(cfg.Load(path.c_str()));
    EXPECT_STREQ(cfg.GetString("custom", -1), "kept");
    // Unused slots are written out as "false" instead of being left out.
    EXPECT_STREQ(cfg.GetString("player_3_active", -1), "false");
    // Reads the same file through the normal path, so that the writer is checked against the
    // reader the game uses and not only against single keys.
    BASEMAP b(9, 9);
    ASSERT_TRUE(ReadPlayerConfig(b, path.c_str()));
    EXPECT_EQ(b.GetPlayerCount(), 2);
    EXPECT_EQ(b.players[0].id, 3);
    EXPECT_STREQ(b.players[0].name, "Quote d");
    EXPECT_FALSE(b.IsAIPlayer(0));
    EXPECT_TRUE(b.IsAIPlayer(1));
    EXPECT_EQ(b.GetAILevel(1), 3);
    EXPECT_EQ(b.turn.timeLimit, 1);
    EXPECT_EQ(b.options.showAiGoals, 1);

    // A missing file is reported by the return value, and a fresh board is left without players.
    BASEMAP none(9, 9);
    LogCapture log;
    EXPECT_FALSE(ReadPlayerConfig(none, (dir + "/missing.cfg").c_str()));
    EXPECT_EQ(none.GetPlayerCount(), 0);
    std::filesystem::remove_all(dir);
}
