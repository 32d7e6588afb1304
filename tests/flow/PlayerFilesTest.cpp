// The player configuration as the game screen deals with it ("Play" and the set-up's "Start")
// when player.cfg is missing, damaged or cannot be written, and the notices that tell the player
// about the player's own files once per kind of trouble.
#include "Flow/FileNotices.h"
#include "Flow/PlayerFiles.h"

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Board/Basemap.h"
#include "Platform/Base/PlatBase.h"
#include "Res/TextInfoLoader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Two people in slots 1 and 4 (Anna, Ben).
constexpr const char* kPlayers =
    "#id_player_1 = \"0\"\r\n#id_player_4 = \"3\"\r\n#player_1_active = \"true\"\r\n"
    "#player_2_active = \"false\"\r\n#player_3_active = \"false\"\r\n"
    "#player_4_active = \"true\"\r\n#ai_player_1 = \"0\"\r\n#ai_player_4 = \"0\"\r\n"
    "#name_player_1 = \"Anna\"\r\n#name_player_4 = \"Ben\"\r\n";
// The set-up's defaults: Player (slot 4, a person), Ilsene and Sulva (slots 1, 3, computers); no
// figure ids, as an older defaults file has them.
constexpr const char* kDefaults =
    "; starting values\r\n#name_player_1 = \"Ilsene\"\r\n#name_player_2 = \"Brenk\"\r\n"
    "#name_player_3 = \"Sulva\"\r\n#name_player_4 = \"Player\"\r\n"
    "#player_1_active = \"true\"\r\n#player_2_active = \"false\"\r\n"
    "#player_3_active = \"true\"\r\n#player_4_active = \"true\"\r\n"
    "#ai_player_1 = \"1\"\r\n#ai_player_3 = \"1\"\r\n#ai_player_4 = \"0\"\r\n"
    "#tlimit = \"false\"\r\n";

class PlayerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // the base library as a program start sets it up (this suite's other tests start the
        // whole program, which sets it up itself)
        InitBLMEM(nullptr, 0);
        InitBL();
        char tmpl[] = "/tmp/corv_playerfiles_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        players_ = dir_ + "/player.cfg";
        defaults_ = dir_ + "/default.cfg";
        Write(defaults_, kDefaults);
    }
    void TearDown() override {
        plat::ClearFailPoints();
        fs::remove_all(dir_);
        FreeBL();
        FreeBLMEM(nullptr);
    }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // The names of the players a configuration deals, in slot order.
    static std::vector<std::string> Dealt(TextInfoLoader& config) {
        BASEMAP board(9, 9);
        ApplyPlayerConfig(board, config);
        std::vector<std::string> names;
        for (int i = 0; i < MAX_PLAYERS; ++i)
            if (board.players[i].id >= 0) names.push_back(board.players[i].name);
        if (board.GetPlayerCount() < 2) names.push_back("(no game)");
        return names;
    }
    std::string dir_, players_, defaults_;
};

} // namespace

// "Play": a player.cfg that reads whole is dealt; one that is missing, cut or lacks a closing
// quotation mark is not used, and the default players play (each slot its own figure).
TEST_F(PlayerFiles, PlayDealsThePlayerFileOrTheDefaultPlayers) {
    const std::string cut = std::string(kPlayers).substr(0, std::string(kPlayers).find("Ben") + 1);
    std::string noQuote = kPlayers;
    noQuote.erase(noQuote.find("Anna") + 4, 1);
    struct Case {
        const char* what;
        const char* file; // null: no file
        flow::PLAYERS_FROM from;
        std::vector<std::string> dealt;
    } cases[] = {
        {"a whole file", kPlayers, flow::PLAYERS_FROM::PLAYER_FILE, {"Anna", "Ben"}},
        {"no file", nullptr, flow::PLAYERS_FROM::DEFAULTS, {"Ilsene", "Sulva", "Player"}},
        {"a file cut short", cut.c_str(), flow::PLAYERS_FROM::DEFAULTS, {"Ilsene", "Sulva", "Player"}},
        {"a missing quote", noQuote.c_str(), flow::PLAYERS_FROM::DEFAULTS, {"Ilsene", "Sulva", "Player"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(players_);
        if (c.file) Write(players_, c.file);
        TextInfoLoader config;
        EXPECT_EQ(flow::PlayersToPlay(config, players_.c_str(), defaults_.c_str()), c.from);
        EXPECT_EQ(Dealt(config), c.dealt);
        if (c.file) {
            EXPECT_EQ(Read(players_), c.file) << "Play leaves the file alone";
        }
    }
    // neither file: nothing to deal
    fs::remove(players_);
    fs::remove(defaults_);
    TextInfoLoader config;
    EXPECT_EQ(flow::PlayersToPlay(config, players_.c_str(), defaults_.c_str()), flow::PLAYERS_FROM::NOTHING);
}

// "Start" in the set-up deals what the menu shows. When player.cfg cannot be written, the old file
// stays as it was and the game still plays the set-up's players; a damaged player.cfg is kept
// aside when the new one is written.
TEST_F(PlayerFiles, StartPlaysTheSetUpWhetherOrNotTheFileTakesIt) {
    PLAYER_SLOT_SETTING slots[MAX_PLAYERS] = {{true, 1, "Ilsene", 0, -1},
                                              {false, 0, nullptr, 1, -1},
                                              {true, 0, "Carla", 2, -1},
                                              {true, 0, "Dora", 3, -1}};
    const std::vector<std::string> chosen = {"Ilsene", "Carla", "Dora"};

    Write(players_, kPlayers);
    plat::SetFailPoint("file.write");
    TextInfoLoader config;
    const flow::SETUP_START unwritten =
        flow::StartFromSetup(config, slots, true, players_.c_str(), defaults_.c_str());
    plat::ClearFailPoint("file.write");
    EXPECT_FALSE(unwritten.written);
    EXPECT_EQ(Dealt(config), chosen);
    EXPECT_EQ(Read(players_), kPlayers) << "the old file is intact";

    TextInfoLoader written;
    EXPECT_TRUE(flow::StartFromSetup(written, slots, true, players_.c_str(), defaults_.c_str()).written);
    TextInfoLoader back(players_.c_str());
    EXPECT_EQ(Dealt(back), chosen);
    EXPECT_STREQ(back.GetString("tlimit", -1), "true");

    std::string damaged = kPlayers;
    damaged.erase(damaged.find("Ben") + 3, 1);
    Write(players_, damaged);
    TextInfoLoader overDamaged;
    const flow::SETUP_START replaced =
        flow::StartFromSetup(overDamaged, slots, false, players_.c_str(), defaults_.c_str());
    EXPECT_EQ(replaced.base, flow::PLAYERS_FROM::DEFAULTS);
    EXPECT_TRUE(replaced.written);
    EXPECT_EQ(Read(players_ + ".damaged"), damaged);
    TextInfoLoader mended;
    ASSERT_TRUE(mended.Load(players_.c_str()));
    EXPECT_EQ(Dealt(mended), chosen);
    EXPECT_EQ(mended.FirstEntry()->plainLine, false) << "the defaults' comments stay in their file";
}

// Each kind of trouble is told once, however often it happens, and again once a success of that
// kind lay between; kinds are told in the order they happened.
TEST(FileNotices, EachKindIsToldOnceUntilItSucceedsAgain) {
    using flow::FILE_TROUBLE;
    flow::FileNotices n;
    EXPECT_FALSE(n.Pending());
    EXPECT_EQ(n.Next(), FILE_TROUBLE::COUNT);
    for (int turn = 0; turn < 5; ++turn)
        n.Failed(FILE_TROUBLE::AUTOSAVE_FAILED);
    n.Failed(FILE_TROUBLE::PLAYERS_UNSAVED);
    n.Failed(FILE_TROUBLE::AUTOSAVE_FAILED);
    EXPECT_EQ(n.Next(), FILE_TROUBLE::AUTOSAVE_FAILED);
    EXPECT_EQ(n.Next(), FILE_TROUBLE::PLAYERS_UNSAVED);
    EXPECT_FALSE(n.Pending());
    n.Failed(FILE_TROUBLE::AUTOSAVE_FAILED);
    EXPECT_FALSE(n.Pending()) << "told already";
    n.Succeeded(FILE_TROUBLE::AUTOSAVE_FAILED);
    n.Failed(FILE_TROUBLE::AUTOSAVE_FAILED);
    EXPECT_EQ(n.Next(), FILE_TROUBLE::AUTOSAVE_FAILED);
    // every kind has its two lines of text, none shared
    std::vector<int> texts;
    for (int k = 0; k < static_cast<int>(FILE_TROUBLE::COUNT); ++k) {
        int a = 0, b = 0;
        flow::NoticeTexts(static_cast<FILE_TROUBLE>(k), &a, &b);
        texts.push_back(a);
        texts.push_back(b);
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end());
}
