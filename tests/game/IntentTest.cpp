// Intents as text and as bytes: every kind goes there and back unchanged, and what is not an
// intent is refused with a reason instead of being read as one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Intent.h"

namespace {

using corv::Intent;
using corv::IntentKind;

// Checks that an intent's text form and byte form each restore an equal intent, and that bad input
// in either form is refused with a fitting reason. EveryKind supplies the samples for the round
// trip test, so a kind missing from it is not tested there. The two refusal tests bring their own
// bad input and look for a fragment of the reason, not the full sentence.
std::vector<Intent> EveryKind() {
    const int path[] = {30, 31, 40, 49};
    return {
        Intent::Of(IntentKind::BeginTurn, 0),
        Intent::Of(IntentKind::ShowGoal, 1),
        Intent::Of(IntentKind::HideGoal, 2),
        Intent::MoveSpareTo(3, 20),
        Intent::Of(IntentKind::NextPlace, 0),
        Intent::Of(IntentKind::PrevPlace, 0),
        Intent::Of(IntentKind::Rotate, 1),
        Intent::PushIn(0, false),
        Intent::PushIn(1, true),
        Intent::ZoomTo(0, true),
        Intent::ZoomTo(0, false),
        Intent::WalkTo(2, 31, corv::kWalkFull),
        Intent::WalkTo(2, 80, corv::kWalkOneStep),
        Intent::WalkAlong(1, path, 4),
        Intent::UseWand(0, 40, 4, 0),
        Intent::UseWand(0, 41, 8, 2),
        Intent::Of(IntentKind::EndMove, 3),
        [] {
            // The mode is set by hand with two flags joined, so both forms have to carry the
            // combination and not just one of the flags.
            Intent i = Intent::Of(IntentKind::BeginMove, 1);
            i.mode = corv::kBeginCloseUp | corv::kBeginThroughWand;
            return i;
        }(),
    };
}

TEST(IntentTest, EveryKindGoesThroughTextAndBytesUnchanged) {
    for (const Intent& in : EveryKind()) {
        const std::string text = corv::IntentText(in);
        // The text holds no seat: WalkTo for seat 0 is written as "walk 31 step". The seat must
        // therefore be given beforehand, or the comparison would fail for every sample with a seat
        // other than 0.
        Intent back = Intent::Of(IntentKind::None, in.seat);
        std::string why;
        ASSERT_TRUE(corv::ParseIntent(text, back, &why)) << text << ": " << why;
        EXPECT_EQ(back, in) << text;

        uint8_t bytes[corv::kMaxIntentBytes];
        const size_t n = corv::EncodeIntent(in, bytes, sizeof bytes);
        ASSERT_GT(n, 0u) << text;
        // Nothing is preset here, unlike for the text, because the bytes carry the seat
        // themselves.
        Intent decoded;
        size_t used = 0;
        ASSERT_TRUE(corv::DecodeIntent(bytes, n, decoded, &used, &why)) << text << ": " << why;
        EXPECT_EQ(used, n);
        EXPECT_EQ(decoded, in) << text;
        // every shorter buffer is refused, never read past
        for (size_t cut = 0; cut < n; ++cut)
            EXPECT_FALSE(corv::DecodeIntent(bytes, cut, decoded, &used, &why)) << text << " cut at " << cut;
    }
    // Literal spellings pin the format down. The round trip alone would still pass if writer and
    // parser changed together.
    EXPECT_EQ(corv::IntentText(Intent::WalkTo(0, 31, corv::kWalkOneStep)), "walk 31 step");
    EXPECT_EQ(corv::IntentText(Intent::UseWand(0, 40, 4, 0)), "wand 40 4 0");
    EXPECT_EQ(corv::IntentText(Intent::PushIn(0, true)), "push hold");
}

TEST(IntentTest, TextThatIsNoIntentIsRefusedWithTheReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "empty"},
        {"jump 3", "unknown intent 'jump'"},
        {"move", "takes 1 value"},
        {"move 20 21", "takes 1 value"},
        {"move 81", "not on the board"},
        {"walk -1", "not on the board"},
        {"walk x", "not a number"},
        {"walk 31 run", "not a number"},
        {"path", "1 to 81 fields"},
        {"path 30 99", "not on the board"},
        {"wand 40 3 0", "no wall"},
        {"wand 40 4 5", "no side"},
        {"wand 40 4", "takes 3 values"},
        {"zoom 2", "0 or 1"},
        {"walkon 4", "0 to 3"},
        {"push now", "not a number"},
        {"end 1", "takes 0 values"},
    };
    for (const auto& c : cases) {
        Intent i;
        std::string why;
        EXPECT_FALSE(corv::ParseIntent(c.text, i, &why)) << c.text;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << ": " << why;
    }
}

TEST(IntentTest, BytesThatAreNoIntentAreRefused) {
    // One buffer serves all cases and each step changes only a few bytes, so the order matters: a
    // case relies on what earlier ones left behind.
    uint8_t b[corv::kMaxIntentBytes] = {};
    Intent i;
    std::string why;
    size_t used = 0;
    // The full buffer is always passed, so a refusal cannot come from too few bytes.
    auto refused = [&](const char* reason) {
        const bool read = corv::DecodeIntent(b, sizeof b, i, &used, &why);
        return !read && why.find(reason) != std::string::npos;
    };
    b[2] = b[3] = 0xFF; // field -1: none
    b[0] = 99;          // no such kind
    EXPECT_TRUE(refused("unknown intent kind")) << why;
    b[0] = static_cast<uint8_t>(IntentKind::Push);
    b[1] = 7; // no such seat
    EXPECT_TRUE(refused("seat")) << why;
    b[1] = 0;
    b[7] = 3; // fields on a kind that has none
    EXPECT_TRUE(refused("only a path")) << why;
    b[0] = static_cast<uint8_t>(IntentKind::WalkPath);
    b[7] = 200; // longer than any path
    EXPECT_TRUE(refused("1 to 81")) << why;
    // Byte 7 is the number of path fields and the fields follow from byte 8, one byte each. Here
    // 30 is valid and 90 lies beyond the last field, 80.
    b[7] = 2;
    b[8] = 30;
    b[9] = 90; // off the board
    EXPECT_TRUE(refused("not on the board")) << why;
    b[0] = static_cast<uint8_t>(IntentKind::MoveSpare);
    b[2] = 0xFF;
    b[3] = 0x7F;
    // The path length goes back to 0, so that the field is the only thing wrong.
    b[7] = 0;
    EXPECT_TRUE(refused("not on the board")) << why;
    // a value the kind does not take: one intent has one form
    b[0] = static_cast<uint8_t>(IntentKind::BeginTurn);
    // Field 7 is on the board, so the refusal can only be about a kind that takes no field.
    b[2] = 7;
    b[3] = 0;
    EXPECT_TRUE(refused("'begin' takes no such value")) << why;
}

} // namespace
