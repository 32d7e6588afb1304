// The tile description reader: one file's keys, and the loading rule over the twelve files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Model/GroundInfo.h"
#include "support/LogCapture.h"

namespace {

using corv::GROUND_INFO;
using corv::GroundInfoSet;
using corv::GroundParse;

// Line("id", "203") gives #id = "203" ended by a carriage return and a line feed. Desc builds its
// text from such lines, and the cases append more of them through its extra argument.
std::string Line(const std::string& key, const std::string& value) {
    return "#" + key + " = \"" + value + "\"\r\n";
}

// A complete description with n objects; `extra` is appended, `drop` names a key left out.
std::string Desc(int n, const std::string& extra = "", const std::string& drop = "") {
    std::string ids, offs;
    // For n = 3 the ids become "10, 11, 12" and the offsets "0, 0, 1, -1, 2, -2", so object i sits
    // at (i, -i) and a mix-up of x and y would show. For n = 0 both lists are empty, but their
    // keys are still written.
    for (int i = 0; i < n; ++i) {
        ids += (i ? ", " : "") + std::to_string(10 + i);
        offs += (i ? ", " : "") + std::to_string(i) + ", " + std::to_string(-i);
    }
    std::string t = "Tile description\r\n";
    const std::pair<std::string, std::string> keys[] = {
        {"id", "203"},           {"obj_cnt", std::to_string(n)},
        {"obj_id", ids},         {"obj_offset", offs},
        {"exits", "1, 0, 0, 1"}, {"stands", "288, 148, 288, 252, 172, 252, 172, 148, 230, 200"}};
    // The default drop is an empty string, which matches no key, so all six lines are written
    // unless a case names one.
    for (const auto& [k, v] : keys)
        if (k != drop) t += Line(k, v);
    return t + extra;
}

// The fixed 3 is the file number that the parsed description must carry. g may be null when only
// the result matters, as in the negative count check below.
GroundParse Parse(const std::string& text, GROUND_INFO* g) {
    return corv::ParseGroundInfo(text.data(), static_cast<int32_t>(text.size()), 3, g);
}

TEST(GroundInfo, OneDescription) {
    GROUND_INFO g;
    ASSERT_EQ(Parse(Desc(3, Line("obj_offset_zoom", "1, 2, 3, 4, 5, 6")), &g), GroundParse::Ok);
    EXPECT_EQ(g.number, 3);
    EXPECT_EQ(g.spriteId, 203);
    EXPECT_EQ(g.objIds, (std::vector<int32_t>{10, 11, 12}));
    ASSERT_EQ(g.objOffset.size(), 3u);
    // The third pair of "0, 0, 1, -1, 2, -2".
    EXPECT_EQ(g.objOffset[2].x, 2);
    EXPECT_EQ(g.objOffset[2].y, -2);
    ASSERT_EQ(g.objZoomOffset.size(), 3u);
    // The second pair of "1, 2, 3, 4, 5, 6", so the values are taken as x, y per object and not as
    // all x before all y.
    EXPECT_EQ(g.objZoomOffset[1].x, 3);
    EXPECT_EQ(g.objZoomOffset[1].y, 4);
    EXPECT_EQ(g.exits[0], 1);
    EXPECT_EQ(g.exits[3], 1);
    // The ten stands values are five x, y pairs: the last is (230, 200), the second (288, 252).
    EXPECT_EQ(g.stands[4].x, 230);
    EXPECT_EQ(g.stands[1].y, 252);

    struct Case {
        const char* what;
        std::string text;
        GroundParse result;
        size_t zoomOffsets;
        // Tells an empty close-up list that is present from one that is absent or has the wrong
        // length, as the number of offsets is 0 in all of these cases. Only cases with a usable
        // list set it.
        bool hasZoomOffsets = false;
    };
    // The close-up list must hold exactly two values per object, or it is ignored and the
    // description still counts as Ok. A missing key or a count outside 0 to 100 refuses the
    // description. The unclosed value gives NoId although a good id line stands before it.
    const Case cases[] = {
        {"close-up offsets one value short mean none", Desc(3, Line("obj_offset_zoom", "1, 2, 3, 4, 5")),
         GroundParse::Ok, 0},
        {"close-up offsets one value too many mean none",
         Desc(3, Line("obj_offset_zoom", "1, 2, 3, 4, 5, 6, 7")), GroundParse::Ok, 0},
        {"no objects", Desc(0), GroundParse::Ok, 0},
        // the figures stand by the close-up offsets, also on a tile without decorations
        {"no objects with an empty close-up list", Desc(0, Line("obj_offset_zoom", "")), GroundParse::Ok, 0,
         true},
        {"close-up offsets two per object", Desc(2, Line("obj_offset_zoom", "0, 0, 0, 0")), GroundParse::Ok,
         2, true},
        {"the most objects a field numbers", Desc(100), GroundParse::Ok, 0},
        {"an object count reaching the reserved kinds", Desc(101), GroundParse::BadCount, 0},
        {"without id", Desc(2, "", "id"), GroundParse::NoId, 0},
        {"without obj_cnt", Desc(2, "", "obj_cnt"), GroundParse::Incomplete, 0},
        {"without obj_id", Desc(2, "", "obj_id"), GroundParse::Incomplete, 0},
        {"without exits", Desc(2, "", "exits"), GroundParse::Incomplete, 0},
        {"without stands", Desc(2, "", "stands"), GroundParse::Incomplete, 0},
        {"a value without its closing quotation mark", Desc(1, "#broken = \"1, 2\r\n"), GroundParse::NoId, 0},
        {"empty text", "", GroundParse::NoId, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, so no offsets from an earlier case can satisfy the size
        // checks.
        GROUND_INFO h;
        EXPECT_EQ(Parse(c.text, &h), c.result);
        // The contents are compared only after Ok; nothing is expected of them after a refusal.
        if (c.result == GroundParse::Ok) {
            EXPECT_EQ(h.objZoomOffset.size(), c.zoomOffsets);
            EXPECT_EQ(h.hasZoomOffsets, c.hasZoomOffsets);
            EXPECT_EQ(h.objOffset.size(), h.objIds.size());
        }
    }
    std::string negative = Desc(1);
    // The search includes both quotation marks, so it hits the value of obj_cnt and not the 1 that
    // opens the exits list.
    negative.replace(negative.find("\"1\""), 3, "\"-1\"");
    EXPECT_EQ(Parse(negative, nullptr), GroundParse::BadCount);
    // a list shorter than its count reads the missing values as 0
    std::string shortIds = Desc(3);
    shortIds.replace(shortIds.find("10, 11, 12"), 10, "10");
    // g still holds 10, 11, 12 from the first parse, so the zeros also show that old ids are
    // replaced.
    ASSERT_EQ(Parse(shortIds, &g), GroundParse::Ok);
    EXPECT_EQ(g.objIds, (std::vector<int32_t>{10, 0, 0}));
}

TEST(GroundInfo, LoadingRuleAndLookups) {
    struct Case {
        const char* what;
        std::vector<std::string> texts; // files 0..11 ("" = missing)
        bool result;
        // The number of descriptions kept, which can differ from what the result suggests: true
        // with 11 kept is possible.
        size_t loaded;
    };
    auto all = [](const std::string& t) { return std::vector<std::string>(12, t); };
    std::vector<std::string> lastMissing = all(Desc(1));
    lastMissing[11] = "";
    std::vector<std::string> lastIncomplete = all(Desc(1));
    // File 11 is incomplete and file 10 missing, so ten are kept. The incomplete file leaves the
    // result as it was, and the false from file 10 stands.
    lastIncomplete[11] = Desc(1, "", "stands");
    lastIncomplete[10] = "";
    std::vector<std::string> onlyFirst(12, "");
    onlyFirst[0] = Desc(1);
    std::vector<std::string> missingThenIncomplete = onlyFirst;
    // Files 1 to 4 and 6 to 11 lack their exits and file 5 is missing. The false set at file 5 has
    // to last through the six incomplete files after it.
    for (int n = 1; n < 12; ++n)
        missingThenIncomplete[size_t(n)] = n == 5 ? "" : Desc(1, "", "exits");
    const Case cases[] = {
        {"twelve complete files", all(Desc(2)), true, 12},
        {"the last file missing makes the load fail", lastMissing, false, 11},
        {"an incomplete last file keeps the word of the one before (missing)", lastIncomplete, false, 10},
        {"an incomplete last file keeps the word of the one before (complete)",
         [&] {
             // With file 10 complete again, its true is what the incomplete file 11 leaves
             // standing.
             auto t = lastIncomplete;
             t[10] = Desc(1);
             return t;
         }(),
         true, 11},
        {"only the first file", onlyFirst, false, 1},
        {"a missing file in the middle, incomplete ones after it", missingThenIncomplete, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so the error line of a failed load cannot be found in the
        // next one.
        LogCapture log;
        GroundInfoSet set;
        EXPECT_EQ(set.LoadTexts(c.texts), c.result);
        EXPECT_EQ(set.All().size(), c.loaded);
        EXPECT_EQ(log.Contains("ERROR! FieldManager::LoadIniFiles: could not get info from file!"),
                  !c.result);
    }

    GroundInfoSet set;
    std::vector<std::string> texts = all(Desc(1));
    // One object over the limit of 100. The refusal is logged, but the load still succeeds because
    // the files after it are complete. The gap stays: file 5 is found under 5 and does not move up
    // to 4.
    texts[4] = Desc(101);
    LogCapture log;
    EXPECT_TRUE(set.LoadTexts(texts));
    EXPECT_TRUE(log.Contains("ground4.txt: object count out of bounds"));
    EXPECT_EQ(set.Get(4), nullptr);
    ASSERT_NE(set.Get(5), nullptr);
    EXPECT_EQ(set.Get(5)->number, 5);
    // The message about ground4.txt also contains "out of bounds" and would make the check after
    // Get(12) fail.
    log.Clear();
    EXPECT_EQ(set.Get(12), nullptr); // within the bound, no file
    EXPECT_FALSE(log.Contains("out of bounds"));
    EXPECT_EQ(set.Get(13), nullptr);
    EXPECT_TRUE(
        log.Contains("ERROR! FieldManager::GetRawField: rawfield id 13 out of bounds!(max id is 12)"));
    EXPECT_EQ(set.Get(-1), nullptr);
    const int16_t exits[4] = {1, 0, 0, 1};
    ASSERT_NE(set.FindByExits(exits), nullptr);
    EXPECT_EQ(set.FindByExits(exits)->number, 0); // the first in file order
    const int16_t none[4] = {1, 1, 1, 1};
    EXPECT_EQ(set.FindByExits(none), nullptr);
}

} // namespace
