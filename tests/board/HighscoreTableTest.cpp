// The highscore table: entering a finished game's winner, the order of entries, the file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Board/HighscoreTable.h"
#include "Platform/Base/PlatBase.h"
#include "support/ScratchDirTest.h"

namespace {

using corvtest::ScratchDirTest;

// The order here is name, score, place, while Insert takes score, name, place; Make does the
// reordering.
struct Row {
    const char* name;
    int32_t score, place;
};

// Builds a table in memory only. Insert puts each row in its sorted place, so rows may be given in
// any order; among full ties the given order decides.
HIGHSCORE_TABLE Make(const std::vector<Row>& rows) {
    HIGHSCORE_TABLE t;
    for (const Row& r : rows)
        t.Insert(r.score, r.name, r.place);
    return t;
}

// Flattens each entry to "name:score/place", for example "d:300/4", so that one vector comparison
// checks the order and all three fields together.
std::vector<std::string> Names(const HIGHSCORE_TABLE& t) {
    std::vector<std::string> out;
    for (int i = 0; i < t.Count(); ++i)
        out.push_back(t.Entry(i)->name + ":" + std::to_string(t.Entry(i)->score) + "/" +
                      std::to_string(t.Entry(i)->place));
    return out;
}

// Ten entries n0..n9 with scores 1000, 900, ..., 100.
std::vector<Row> Ten() {
    // Row keeps bare pointers; they stay valid after the return because string literals live as
    // long as the program.
    static const char* names[] = {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"};
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({names[i], 1000 - 100 * i, 1});
    return rows;
}

// Takes a std::string so that bytes of zero can be passed, but a literal converted implicitly
// stops at its first zero. Content with zeros inside needs the constructor with an explicit
// length.
std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

using HighscoreTable = ScratchDirTest;

// Each case starts from a given table and no file, enters one winner, and then checks the return
// value, the table, the shown rows and the file against each other.
TEST_F(HighscoreTable, EnteringAWinner) {
    struct Case {
        const char* what;
        std::vector<Row> before;
        const char* name;
        bool computer;
        int32_t points, place;
        bool entered;
        int count;
        int at;               // index of the entered name afterwards (-1: not in the table)
        const char* shownAt9; // name shown in the tenth row afterwards (null: fewer rows)
    };
    // Twelve entries, two more than are shown. Entering Ilsene with 555 must remove her hidden 20,
    // so the count stays 12; the new entry lands at index 5, behind n4 with 600, and pushes n8
    // into the tenth row.
    std::vector<Row> tenPlusLow = Ten();
    tenPlusLow.push_back({"x", 50, 1});
    tenPlusLow.push_back({"Ilsene", 20, 2});
    // Replaces n3 with the same score of 700, so the table still has ten entries in order. A new
    // 650 would beat the tenth entry's 100 but not her own 700, and must be refused.
    std::vector<Row> tenWithIlsene = Ten();
    tenWithIlsene[3] = {"Ilsene", 700, 1};
    const Case cases[] = {
        {"an empty table takes the first winner", {}, "Ilsene", false, 120, 1, true, 1, 0, nullptr},
        {"a computer winner is entered with its suffix", {}, "Brenk", true, 80, 1, true, 1, 0, nullptr},
        {"a better entry of the name stays, even when the new result beats the tenth", tenWithIlsene,
         "Ilsene", false, 650, 1, false, 10, 3, "n9"},
        {"a better result replaces the name's entry",
         {{"Ilsene", 100, 2}, {"Sulva", 300, 1}},
         "Ilsene",
         false,
         400,
         1,
         true,
         2,
         0,
         nullptr},
        {"names compare without case", {{"ILSENE", 100, 2}}, "Ilsene", false, 100, 1, true, 1, 0, nullptr},
        {"below the tenth nothing is entered", Ten(), "Tavrel", false, 90, 1, false, 10, -1, "n9"},
        {"equal to the tenth with a worse place is not entered", Ten(), "Tavrel", false, 100, 2, false, 10,
         -1, "n9"},
        {"above the tenth the table grows and the former tenth leaves the list", Ten(), "Tavrel", false, 150,
         1, true, 11, 9, "Tavrel"},
        {"a name below the shown rows is replaced, not doubled", tenPlusLow, "Ilsene", false, 555, 1, true,
         12, 5, "n8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a file saved by an earlier case would make a refused entry look as if it
        // had been written.
        std::filesystem::remove("hs.dat");
        HIGHSCORE_TABLE t = Make(c.before);
        EXPECT_EQ(t.EnterWinner(c.name, c.computer, c.points, c.place, "hs.dat"), c.entered);
        EXPECT_EQ(t.Count(), c.count);
        // The caller passes the plain name and the table adds the suffix for computer players, so
        // the search has to use the suffixed form.
        const std::string name = std::string(c.name) + (c.computer ? " (AI)" : "");
        // The search ignores case as the table does, and counts the hits, so that an old "ILSENE"
        // left beside a new "Ilsene" would show up as two.
        int at = -1, seen = 0;
        for (int i = 0; i < t.Count(); ++i)
            if (strcasecmp(t.Entry(i)->name.c_str(), name.c_str()) == 0) at = i, ++seen;
        EXPECT_LE(seen, 1) << "a name occurs once";
        EXPECT_EQ(at, c.at);
        // Only an accepted result must match the points: when the better old entry stays, the name
        // is found but its score is 700, not the offered 650.
        if (at >= 0 && c.entered) {
            EXPECT_EQ(t.Entry(at)->name, name);
            EXPECT_EQ(t.Entry(at)->score, c.points);
        }
        const auto rows = t.ShownRows();
        // The table itself may hold more than ten entries; only the list for display is capped.
        EXPECT_EQ(rows.size(), static_cast<size_t>(std::min(c.count, 10)));
        if (c.shownAt9) {
            EXPECT_EQ(rows.at(9).name, c.shownAt9);
        }
        // a new entry is saved at once; no entry, no file written
        HIGHSCORE_TABLE onDisk;
        // Load gives 0 only for a file read whole and -1 for a missing one, so this comparison
        // tells whether EnterWinner saved.
        EXPECT_EQ(onDisk.Load("hs.dat") == 0, c.entered);
        if (c.entered) {
            EXPECT_EQ(Names(onDisk), Names(t));
        }
    }
}

TEST_F(HighscoreTable, OrderAndShownRows) {
    // Higher scores come first, then the better (smaller) place, then the earlier insertion: b
    // leads the three entries of 100 with place 1, and a stays ahead of c. A negative score is
    // allowed and sorts last.
    HIGHSCORE_TABLE t = Make({{"a", 100, 2}, {"b", 100, 1}, {"c", 100, 2}, {"d", 300, 4}, {"e", -5, 1}});
    EXPECT_EQ(Names(t), (std::vector<std::string>{"d:300/4", "b:100/1", "a:100/2", "c:100/2", "e:-5/1"}));
    const auto rows = t.ShownRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4].name, "e");
    EXPECT_EQ(rows[4].score, "-5");
    EXPECT_EQ(rows[1].place, "1");
    // Indices just past either end give null instead of an entry.
    EXPECT_EQ(t.Entry(5), nullptr);
    EXPECT_EQ(t.Entry(-1), nullptr);
    // The capital letter removes the entry "a", so RemoveName ignores case too.
    t.RemoveName("A");
    EXPECT_EQ(t.Count(), 4);
}

TEST_F(HighscoreTable, FileRoundTripAndDamagedFiles) {
    HIGHSCORE_TABLE t = Make({{"Ilsene", 420, 1}, {"Brenk (AI)", 380, 2}});
    ASSERT_TRUE(t.Save("hs.dat"));
    const std::vector<uint8_t> good = t.ToBytes();
    EXPECT_EQ(corvtest::ReadBytes("hs.dat"), std::string(good.begin(), good.end()));
    // The file is a 4-byte count, then per entry a 12-byte head and the name with its terminating
    // zero: 7 bytes for "Ilsene", 11 for "Brenk (AI)", 46 in all. The offsets used for the damage
    // below rest on this layout.
    ASSERT_EQ(good.size(), 4u + 12 + 7 + 12 + 11);
    HIGHSCORE_TABLE back;
    EXPECT_EQ(back.Load("hs.dat"), 0);
    EXPECT_EQ(Names(back), Names(t));

    // Overwrites four bytes in a copy of the good file, leaving the original for the next case.
    // Offset 0 is the count; 4 + 8 and 4 + 12 + 7 + 8 are the name sizes in the first and second
    // entry heads.
    auto withU32 = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    std::vector<uint8_t> noZero = good;
    noZero[4 + 12 + 6] = 'x'; // the first name's terminating zero
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
        // Number of entries in front of the damage, which Load must still deliver although it
        // returns -1.
        int kept;
    };
    // A count of 4 over two intact entries keeps both. A second name size of 40 fails because only
    // 11 bytes follow that head, and the first entry is kept.
    const Damage damaged[] = {
        {"a negative count", withU32(0, 0xFFFFFFFFu), 0},
        {"a count the file cannot hold", withU32(0, 4), 2},
        {"a name without its zero", noZero, 0},
        {"a name size beyond the bound", withU32(4 + 8, HIGHSCORE_NAME_SIZE + 1), 0},
        {"a name size beyond the file", withU32(4 + 12 + 7 + 8, 40), 1},
        {"a name size of zero", withU32(4 + 12 + 7 + 8, 0), 1},
        {"a file cut inside the second entry", std::vector<uint8_t>(good.begin(), good.end() - 3), 1},
        {"a file too short for the count", Bytes("\x01\x00"), 0},
    };
    for (const Damage& d : damaged) {
        SCOPED_TRACE(d.what);
        corvtest::WriteBytes("bad.dat", d.bytes);
        // The table starts with an entry of its own to show that Load drops earlier contents even
        // when it fails; a leftover "old" would upset the count or the first name.
        HIGHSCORE_TABLE u = Make({{"old", 1, 1}});
        EXPECT_EQ(u.Load("bad.dat"), -1);
        EXPECT_EQ(u.Count(), d.kept);
        if (d.kept) {
            EXPECT_EQ(u.Entry(0)->name, "Ilsene");
        }
    }
    HIGHSCORE_TABLE missing = Make({{"old", 1, 1}});
    EXPECT_EQ(missing.Load("absent.dat"), -1);
    EXPECT_EQ(missing.Count(), 0);
    // The length is given because the content is all zeros. A count of zero is a whole, empty
    // table, not damage.
    corvtest::WriteBytes("empty.dat", Bytes(std::string("\0\0\0\0", 4)));
    EXPECT_EQ(missing.Load("empty.dat"), 0);

    // the longest name a file may hold is kept whole; a longer one is cut to it
    const std::string longName(400, 'q');
    HIGHSCORE_TABLE big = Make({{longName.c_str(), 5, 1}});
    // One byte of the bound is left for the terminating zero, so the saved name just fits what
    // Load accepts.
    EXPECT_EQ(big.Entry(0)->name.size(), HIGHSCORE_NAME_SIZE - 1);
    ASSERT_TRUE(big.Save("big.dat"));
    EXPECT_EQ(back.Load("big.dat"), 0);
    EXPECT_EQ(Names(back), Names(big));
}

// A table that could not be read whole is never lost: the save after it keeps the damaged file
// beside the new one (once; a whole table is then replaced in place), and a failed save is told.
TEST_F(HighscoreTable, SavingADamagedTableKeepsTheDamagedFileAside) {
    const std::vector<uint8_t> whole = Make({{"Ilsene", 420, 1}, {"Brenk (AI)", 380, 2}}).ToBytes();
    // Three bytes less cuts into the second name, so only Ilsene's entry can still be read.
    const std::string cut(whole.begin(), whole.end() - 3);
    corvtest::WriteBytes("hs.dat", cut);
    HIGHSCORE_TABLE t;
    EXPECT_EQ(t.Load("hs.dat"), -1);
    EXPECT_TRUE(t.Damaged());
    EXPECT_TRUE(t.EnterWinner("Sulva", false, 500, 1, "hs.dat"));
    EXPECT_TRUE(t.LastSaveOk());
    EXPECT_FALSE(t.Damaged());
    EXPECT_EQ(corvtest::ReadBytes("hs.dat.damaged"), cut);
    HIGHSCORE_TABLE back;
    EXPECT_EQ(back.Load("hs.dat"), 0);
    // The unreadable second entry is gone from the new file; its remaining bytes exist only in the
    // file kept aside.
    EXPECT_EQ(Names(back), (std::vector<std::string>{"Sulva:500/1", "Ilsene:420/1"}));
    // The save before has cleared the damaged state, so this one must neither make another copy
    // nor overwrite the first one.
    EXPECT_TRUE(t.EnterWinner("Brenk", false, 600, 1, "hs.dat"));
    EXPECT_FALSE(std::filesystem::exists("hs.dat.damaged2"));
    EXPECT_EQ(corvtest::ReadBytes("hs.dat.damaged"), cut);

    // a missing file is no damage; a file there that cannot be read is
    HIGHSCORE_TABLE fresh;
    // Load returns -1 for a missing file as well as for a damaged one; only Damaged tells whether
    // there is something to keep aside.
    EXPECT_EQ(fresh.Load("none.dat"), -1);
    EXPECT_FALSE(fresh.Damaged());
    std::filesystem::create_directory("dir.dat");
    EXPECT_EQ(fresh.Load("dir.dat"), -1);
    EXPECT_FALSE(fresh.Damaged()) << "a directory is no highscore file";
    if (geteuid() != 0) { // root reads every file
        corvtest::WriteBytes("locked.dat", whole);
        std::filesystem::permissions("locked.dat", std::filesystem::perms::none);
        EXPECT_EQ(fresh.Load("locked.dat"), -1);
        EXPECT_TRUE(fresh.Damaged()) << "a file that cannot be opened must not be overwritten unkept";
        std::filesystem::permissions("locked.dat", std::filesystem::perms::owner_all);
    }
    plat::SetFailPoint("file.open");
    EXPECT_FALSE(fresh.Save("new.dat"));
    EXPECT_FALSE(fresh.LastSaveOk());
    // The fail point has to be cleared before the next save, which then shows that LastSaveOk
    // reflects the latest attempt and not an earlier failure.
    plat::ClearFailPoints();
    EXPECT_TRUE(fresh.Save("new.dat"));
    EXPECT_TRUE(fresh.LastSaveOk());
}

// A table of three cut anywhere inside its third entry (the count still says 3) shows the first
// two, and the next finished game is entered beside them: the saved table keeps all of them.
TEST_F(HighscoreTable, AFileCutInsideItsThirdEntryKeepsTheFirstTwoAndTheNextGameKeepsThem) {
    HIGHSCORE_TABLE three = Make({{"Ilsene", 420, 1}, {"Brenk (AI)", 380, 2}, {"Sulva", 300, 1}});
    const std::vector<uint8_t> whole = three.ToBytes();
    // 4 + 19 + 23 = 46, and the third entry takes 18 bytes more. The cuts therefore run from 46,
    // where nothing of it is left, to 63, where just its last byte is missing.
    const size_t thirdStart = 4 + (12 + 7) + (12 + 11);
    ASSERT_EQ(whole.size(), thirdStart + 12 + 6);
    for (size_t cut = thirdStart; cut < whole.size(); ++cut) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        corvtest::WriteBytes("hs.dat", std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        HIGHSCORE_TABLE t;
        t.Load("hs.dat");
        EXPECT_EQ(Names(t), (std::vector<std::string>{"Ilsene:420/1", "Brenk (AI):380/2"}));
        EXPECT_TRUE(t.EnterWinner("Tavrel", false, 100, 1, "hs.dat"));
        HIGHSCORE_TABLE after;
        // The result 0 shows that the new file's count matches its entries; the old count of 3 was
        // not carried over with an entry missing.
        EXPECT_EQ(after.Load("hs.dat"), 0);
        EXPECT_EQ(Names(after),
                  (std::vector<std::string>{"Ilsene:420/1", "Brenk (AI):380/2", "Tavrel:100/1"}));
    }
}

// A process killed while it saves leaves a file that loads as the old or the new table.
TEST_F(HighscoreTable, KilledWhileSavingLeavesTheOldOrTheNewTable) {
    // large enough that writing takes a while
    HIGHSCORE_TABLE a, b;
    // The two tables share no name, so a file mixing parts of both could not compare equal to
    // either.
    for (int i = 0; i < 3000; ++i) {
        a.Insert(i, ("player a " + std::to_string(i)).c_str(), 1);
        b.Insert(i * 2, ("player b " + std::to_string(i)).c_str(), 2);
    }
    ASSERT_TRUE(a.Save("hs.dat"));
    const auto na = Names(a), nb = Names(b);
    int interrupted = 0;
    for (int round = 0; round < 10; ++round) {
        // The child saves the two tables in turn without end and never returns to the test
        // framework; only the kill below stops it.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                (i & 1 ? a : b).Save("hs.dat");
        }
        // Waits for the temporary file as the sign that a save is under way. The limit of 200000
        // looks keeps the test from hanging if it never appears.
        for (int looks = 0; looks < 200000 && !std::filesystem::exists("hs.dat.tmp"); ++looks)
            usleep(50);
        // Each round waits a little longer, from 0 to 360 looks at the file, so that the kills
        // fall at different moments of a save.
        for (int spin = 0; spin < round * 40; ++spin)
            (void)std::filesystem::exists("hs.dat");
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the file is read, or it could still be changing it; the
        // status also proves that the signal ended it.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        interrupted += std::filesystem::exists("hs.dat.tmp");
        HIGHSCORE_TABLE loaded;
        ASSERT_EQ(loaded.Load("hs.dat"), 0) << "round " << round;
        const auto n = Names(loaded);
        EXPECT_TRUE(n == na || n == nb) << "round " << round << ": " << n.size() << " entries";
    }
    // Recorded but not asserted, since timing decides how many kills leave a temporary file
    // behind.
    RecordProperty("killed_mid_save", interrupted);
}

} // namespace
