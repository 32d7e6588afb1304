// corvtool replay over the records corvtool selfplay --records writes: a record checks against
// its own end, one edited to hold an illegal intent fails naming the intent, one edited to end
// otherwise fails the check, and what is no record is refused. corvtool render draws a record at
// an intent.
#include <gtest/gtest.h>

#include <string>

#include "support/CorvtoolScratch.h"
#include "support/DataSet.h"
#include "support/Json.h"

namespace {

class CorvtoolReplay : public CorvtoolScratch {
protected:
    void SetUp() override {
        CorvtoolScratch::SetUp();
        ASSERT_EQ(Run("selfplay --players 3 --levels 2,0,4 --games 2 --seed 9 --records recs"), 0) << err;
        record = Read("recs/game-0001.rec");
        ASSERT_FALSE(record.empty());
    }
    // The record with the first line starting with `from` replaced by `to`.
    std::string Edited(const std::string& from, const std::string& to) const {
        std::string s = record;
        const size_t at = s.find("\n" + from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at == std::string::npos) return s;
        const size_t end = s.find('\n', at + 1);
        s.replace(at + 1, end - at - 1, to);
        return s;
    }
    std::string record;
};

TEST_F(CorvtoolReplay, ARecordReplaysToItsOwnEnd) {
    for (const char* name : {"recs/game-0001.rec", "recs/game-0002.rec"}) {
        ASSERT_EQ(Run(std::string("replay ") + name + " --check"), 0) << err;
        const auto j = corvtest::ParseJson(out);
        EXPECT_TRUE(j["check"]["same"].get<bool>());
        EXPECT_TRUE(j["ended"].get<bool>());
        EXPECT_EQ(j["taken"], j["intents"]);
        EXPECT_EQ(j["end"]["players"].size(), 3u);
        EXPECT_EQ(j["end"]["walls"].get<std::string>().size(), 81u);
    }
}

TEST_F(CorvtoolReplay, AnEditedRecordFailsTheCheckAndSaysWhy) {
    // the first push of the game made from the middle of the board: refused, with its number
    const size_t push = record.find(" push hold\n");
    ASSERT_NE(push, std::string::npos);
    const size_t lineStart = record.rfind('\n', push) + 1;
    size_t number = 0;
    for (size_t at = record.find("\ni "); at != std::string::npos && at < lineStart;
         at = record.find("\ni ", at + 1))
        ++number;
    std::string illegal = record;
    illegal.replace(push, std::string(" push hold").size(), " move 40");
    Write("illegal.rec", illegal);
    EXPECT_EQ(Run("replay illegal.rec --check"), 3);
    EXPECT_NE(err.find("intent " + std::to_string(number) + " (move 40) refused: no insert place"),
              std::string::npos)
        << err;
    EXPECT_FALSE(corvtest::ParseJson(out)["check"]["same"].get<bool>());

    // points the game did not end with
    const size_t p = record.find("\nend player 0 ");
    ASSERT_NE(p, std::string::npos);
    const size_t valueAt = p + std::string("\nend player 0 ").size();
    std::string otherEnd = record;
    otherEnd.insert(valueAt, "1");
    Write("other-end.rec", otherEnd);
    EXPECT_EQ(Run("replay other-end.rec --check"), 3);
    EXPECT_NE(err.find("points of player 0"), std::string::npos) << err;
    EXPECT_EQ(Run("replay other-end.rec"), 0) << err; // without --check the replay itself is fine

    Write("bad.rec", Edited("seat 1 ", "seat 1 alien 3"));
    EXPECT_EQ(Run("replay bad.rec --check"), 1);
    EXPECT_NE(err.find("line 8: unknown seat kind 'alien'"), std::string::npos) << err;
    EXPECT_EQ(Run("replay missing.rec"), 1);
    EXPECT_EQ(Run("replay"), 2);
}

TEST_F(CorvtoolReplay, RenderDrawsARecordAtAnIntent) {
    ASSERT_TRUE(corvtest::DataSetHas("data/gfx/back.gro"));
    const std::string data = corvtest::DataRoot();
    ASSERT_EQ(Run("render --record recs/game-0001.rec --intent 12 --data '" + data + "' at12.png"), 0) << err;
    const auto j = corvtest::ParseJson(out);
    EXPECT_EQ(j["taken"], 12);
    EXPECT_EQ(j["mismatches"], 0);
    EXPECT_GT(Read("at12.png").size(), 1000u);
    EXPECT_EQ(Run("render --record recs/game-0001.rec --intent 999999 --data '" + data + "' x.png"), 1);
    EXPECT_EQ(Run("render --intent 3 a.sav b.png"), 2);
}

} // namespace
