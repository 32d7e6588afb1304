// The owner of the game's paths: where the data set is looked for and in which order, which
// directory is the player's, and how the player's directory is made ready on a first start and
// takes over the files an older build kept beside its data.
#include "Base/GamePaths.h"
#include "Platform/Base/PlatBase.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// An environment variable set for one test and put back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

class GamePaths : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corv_paths_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = fs::canonical(pattern);
        previous_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(previous_);
        paths::SetPlayerDir("");
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    // A data set as the generator leaves it: the marker and the starting copies.
    fs::path DataSet(const std::string& name) const {
        const fs::path d = dir_ / name;
        Put(d / "data/text/error.txt", "texts");
        Put(d / "data/player.cfg", "players of the data set");
        Put(d / "data/riddles/riddle.cfg", "#dle = \"1\"");
        return d;
    }
    fs::path dir_, previous_;
};

TEST_F(GamePaths, TheDataSetIsLookedForInThePrefixBesideTheProgramAndInTheCurrentDirectory) {
    const fs::path bin = dir_ / "prefix/bin", share = dir_ / "prefix/share/corvellan", here = dir_ / "here";
    fs::create_directories(bin);
    fs::create_directories(here);
    fs::current_path(here);
    const std::vector<std::string> order = paths::DataDirCandidates("", bin.string());
    EXPECT_EQ(order, (std::vector<std::string>{share.string(), bin.string(), here.string()}));
    // --data is the only place looked in, made absolute
    EXPECT_EQ(paths::DataDirCandidates("../prefix/./bin/", bin.string()),
              std::vector<std::string>{bin.string()});
    // the program started from its own directory: that directory once
    fs::current_path(bin);
    EXPECT_EQ(paths::DataDirCandidates("", bin.string()),
              (std::vector<std::string>{share.string(), bin.string()}));

    // the first that holds the marker wins
    struct Case {
        const char* what;
        std::vector<fs::path> holding;
        std::string found;
    } cases[] = {
        {"nowhere", {}, ""},
        {"only in the current directory", {here}, here.string()},
        {"beside the program and here", {bin, here}, bin.string()},
        {"everywhere", {share, bin, here}, share.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& d : {share, bin, here})
            fs::remove_all(d / "data");
        for (const fs::path& d : c.holding)
            Put(d / "data/text/error.txt", "x");
        EXPECT_EQ(paths::FindDataDir(order, paths::kGameDataMarker), c.found);
    }
    const std::string message = paths::DataNotFoundMessage("corvellan", order);
    for (const std::string& d : order)
        EXPECT_NE(message.find("  " + d + "\n"), std::string::npos) << message;
    EXPECT_NE(message.find("--data DIR"), std::string::npos);
}

TEST_F(GamePaths, ThePlayersDirectoryFollowsTheBaseDirectoryRules) {
    fs::current_path(dir_);
    struct Case {
        const char* what;
        const char* given;
        const char* xdg;
        const char* home;
        std::string want;
    } cases[] = {
        {"given", "mine", "/x/data", "/home/a", (dir_ / "mine").string()},
        {"XDG_DATA_HOME", "", "/x/data/", "/home/a", "/x/data/corvellan"},
        {"a relative XDG_DATA_HOME is ignored", "", "rel/data", "/home/a", "/home/a/.local/share/corvellan"},
        {"no XDG_DATA_HOME", "", nullptr, "/home/a", "/home/a/.local/share/corvellan"},
        {"no home", "", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(paths::ChoosePlayerDir(c.given), c.want);
    }

    // the player's files keep their relative names below it; without one they are those names
    EXPECT_EQ(paths::PlayerFile(paths::kPlayerConfig), "data\\player.cfg");
    paths::SetPlayerDir("/p/corvellan");
    EXPECT_EQ(paths::PlayerFile(paths::kPlayerConfig), "/p/corvellan/data/player.cfg");
    EXPECT_EQ(paths::PlayerFile("SaveGame\\autosave.sav"), "/p/corvellan/SaveGame/autosave.sav");
    EXPECT_EQ(paths::PlayerFile(paths::kLogFile), "/p/corvellan/LOGFILE.TXT");
}

TEST_F(GamePaths, AFirstStartCopiesTheStartingFilesOnceAndNeverOverwrites) {
    const fs::path data = DataSet("share/corvellan"), player = dir_ / "home/.local/share/corvellan";
    std::string error;
    ASSERT_TRUE(paths::PreparePlayerDir(player.string(), data.string(), &error)) << error;
    EXPECT_TRUE(fs::is_directory(player / "SaveGame"));
    EXPECT_EQ(Slurp(player / "data/player.cfg"), "players of the data set");
    EXPECT_EQ(Slurp(player / "data/riddles/riddle.cfg"), "#dle = \"1\"");
    EXPECT_FALSE(fs::exists(player / "data/highscore.dat"));
    EXPECT_FALSE(fs::exists(player / ".write-test"));

    // the player's own files stay; a starting copy the player removed does not come back
    Put(player / "data/player.cfg", "the player's players");
    fs::remove(player / "data/riddles/riddle.cfg");
    ASSERT_TRUE(paths::PreparePlayerDir(player.string(), data.string(), &error)) << error;
    EXPECT_EQ(Slurp(player / "data/player.cfg"), "the player's players");
    EXPECT_FALSE(fs::exists(player / "data/riddles/riddle.cfg"));

    // the data set as the player's directory (a scratch copy in the tests): nothing is copied
    const fs::path both = DataSet("both");
    ASSERT_TRUE(paths::PreparePlayerDir(both.string(), both.string(), &error)) << error;
    EXPECT_FALSE(fs::exists(both / paths::kTakenOverList));
}

// The run directory of an older build held the player's files beside the data: they are taken
// over without overwriting what the player's directory already holds, and only once.
TEST_F(GamePaths, AnOlderRunDirectoryIsTakenOverOnceWithoutOverwritingNewerFiles) {
    const fs::path old = DataSet("build/release/run"), player = dir_ / "player";
    Put(old / "data/player.cfg", "players of the old build");
    Put(old / "data/highscore.dat", "old highscores");
    Put(old / "SaveGame/autosave.sav", "old autosave");
    Put(old / "SaveGame/Ilsene.sav", "old Ilsene");
    Put(old / "SaveGame/Ilsene.sav.tmp", "a half write");
    Put(player / "SaveGame/Ilsene.sav", "newer Ilsene");
    std::string error;
    ASSERT_TRUE(paths::PreparePlayerDir(player.string(), old.string(), &error)) << error;
    EXPECT_EQ(Slurp(player / "data/player.cfg"), "players of the old build");
    EXPECT_EQ(Slurp(player / "data/highscore.dat"), "old highscores");
    EXPECT_EQ(Slurp(player / "SaveGame/autosave.sav"), "old autosave");
    EXPECT_EQ(Slurp(player / "SaveGame/Ilsene.sav"), "newer Ilsene");
    EXPECT_FALSE(fs::exists(player / "SaveGame/Ilsene.sav.tmp"));
    EXPECT_EQ(Slurp(player / paths::kTakenOverList), old.string() + "\n");

    // the next start of the same build: a save the player deleted stays deleted
    fs::remove(player / "SaveGame/autosave.sav");
    ASSERT_TRUE(paths::PreparePlayerDir(player.string(), old.string(), &error)) << error;
    EXPECT_FALSE(fs::exists(player / "SaveGame/autosave.sav"));
    // another build's run directory is taken over in its turn
    const fs::path other = DataSet("build/asan/run");
    Put(other / "SaveGame/Brenk.sav", "Brenk");
    ASSERT_TRUE(paths::PreparePlayerDir(player.string(), other.string(), &error)) << error;
    EXPECT_EQ(Slurp(player / "SaveGame/Brenk.sav"), "Brenk");
    EXPECT_EQ(Slurp(player / paths::kTakenOverList), old.string() + "\n" + other.string() + "\n");
}

TEST_F(GamePaths, APlayersDirectoryThatCannotBeWrittenIsRefusedWithItsReason) {
    LogCapture log;
    Put(dir_ / "file", "in the way");
    std::string error;
    EXPECT_FALSE(paths::PreparePlayerDir((dir_ / "file/corvellan").string(), "", &error));
    EXPECT_NE(error.find("cannot create the player's directory '" + (dir_ / "file/corvellan").string() + "'"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    EXPECT_FALSE(paths::PreparePlayerDir("", "", &error));
    EXPECT_NE(error.find("no player's directory"), std::string::npos) << error;
    EXPECT_FALSE(paths::PreparePlayerDir("/" + std::string(paths::kPlayerDirMax, 'x'), "", &error));
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
    if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory; the rest needs another user";
    const fs::path locked = dir_ / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(paths::PreparePlayerDir(locked.string(), "", &error));
    EXPECT_NE(error.find("cannot write to the player's directory"), std::string::npos) << error;
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    fs::permissions(locked, fs::perms::owner_all);
}

} // namespace
