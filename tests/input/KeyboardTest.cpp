// The keyboard side of DXINPUT fed with device records directly: key codes, held keys, the
// character rule of the built-in table, the user's layout (key symbols and typed text), repeat.
#include "InputTestUtil.h"

#include "Input/DxInput.h"
#include "Input/KeyTables.h"
#include "Platform/Base/PlatBase.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

using inputtest::Chars;
using inputtest::Drain;

constexpr uint32_t kBack = 0x0E, kA = 0x1E, kS = 0x1F, kQ = 0x10, kLShift = 0x2A, kRAlt = 0xB8;

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ClearFailPoints();
        queue = QueueCreate();
        ASSERT_NE(queue, nullptr);
        input = std::make_unique<DXINPUT>(nullptr, nullptr, false, queue);
        ASSERT_TRUE(input->KeyboardPresent());
    }
    void TearDown() override {
        input.reset();
        QueueDestroy(queue, 1);
    }
    // A key change; keysym 0: the platform names no symbol (the built-in table decides).
    plat::KeyRecord Key(uint32_t scan, bool down, int32_t keysym = 0) {
        return plat::KeyRecord{scan, down ? 0x80u : 0u, 0, ++seq, keysym, 0};
    }
    plat::TextRecord Text(uint32_t codepoint) { return plat::TextRecord{codepoint, 0, ++seq}; }
    // One poll with these records at time now; returns the events it posted.
    std::vector<IOEVE> Poll(std::vector<plat::KeyRecord> keys, uint32_t now = 0,
                            std::vector<plat::TextRecord> text = {}) {
        input->ApplyKeyboard(keys.data(), static_cast<uint32_t>(keys.size()), text.data(),
                             static_cast<uint32_t>(text.size()), now);
        return Drain(queue);
    }
    static std::vector<int> KeyDowns(const std::vector<IOEVE>& ev) {
        std::vector<int> out;
        for (const IOEVE& e : ev)
            if (e.type == IOEVE_KEYDOWN) out.push_back(static_cast<int>(e.key));
        return out;
    }
    static std::vector<int> KeyUps(const std::vector<IOEVE>& ev) {
        std::vector<int> out;
        for (const IOEVE& e : ev)
            if (e.type == IOEVE_KEYUP) out.push_back(static_cast<int>(e.key));
        return out;
    }
    MTX_QLIST* queue = nullptr;
    std::unique_ptr<DXINPUT> input;
    uint32_t seq = 0;
};

TEST_F(Keyboard, LetterBetweenTwoPollsIsOneCharacterAndNoKeyEvent) {
    auto ev = Poll({Key(kA, true), Key(kA, false)});
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].type, IOEVE_CHAR);
    EXPECT_EQ(ev[0].message, IOMSG_KEYDOWN);
    EXPECT_EQ(ev[0].character, 'a');
    EXPECT_TRUE(Poll({}).empty());
}

TEST_F(Keyboard, BuiltInTableCharacterRule) {
    struct Case {
        std::initializer_list<uint32_t> held;
        uint32_t scan;
        int32_t character; // as posted: sign-extended Windows-1252, or 0 for none
    };
    const Case cases[] = {
        {{kLShift}, 0x0C, '?'},      // Shift + ß
        {{}, 0x0C, -33},             // ß (223) stored sign-extended
        {{kRAlt}, kQ, '@'},          // right Alt + q
        {{kRAlt, kLShift}, kQ, 'Q'}, // right Alt + Shift + q
        {{0x3A}, kA, 'A'},           // Caps Lock held
        {{0x36}, 0x04, -89},         // right Shift + 3: § (167)
        {{}, 0x1A, -4},              // ü (252)
        {{kLShift}, 0x0D, '='},      // no shifted character: the plain one
        {{}, 0x15, 'z'},             // the table's layout: z right of t
        {{}, 0x47, '7'},             // keypad 7
        {{}, 0x9C, 13},              // keypad Enter
        {{}, 0x0F, 0},               // Tab: no character
        {{}, 0x3B, 0},               // F1: no character
    };
    for (const Case& c : cases) {
        input = std::make_unique<DXINPUT>(nullptr, nullptr, false, queue); // fresh keyboard state
        std::vector<plat::KeyRecord> recs;
        for (uint32_t h : c.held)
            recs.push_back(Key(h, true));
        recs.push_back(Key(c.scan, true));
        std::vector<IOEVE> ev = Poll(recs);
        std::vector<int32_t> chars;
        for (const IOEVE& e : ev)
            if (e.type == IOEVE_CHAR) chars.push_back(e.character);
        if (c.character == 0) {
            EXPECT_TRUE(chars.empty()) << std::hex << c.scan;
        } else {
            ASSERT_EQ(chars.size(), 1u) << std::hex << c.scan;
            EXPECT_EQ(chars[0], c.character) << std::hex << c.scan;
        }
    }
}

TEST_F(Keyboard, HeldBackspaceRepeatsKeyEveryPollAndCharacterAfterHalfASecond) {
    auto ev = Poll({Key(kBack, true)}, 1000);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, IOEVE_CHAR);
    EXPECT_EQ(ev[0].character, 8);
    EXPECT_EQ(ev[1].type, IOEVE_KEYDOWN);
    EXPECT_EQ(ev[1].key, static_cast<uint32_t>(KEY_BACK));

    ev = Poll({}, 1100); // held: the key-pressed event again, no character yet
    EXPECT_EQ(Chars(ev), "");
    EXPECT_EQ(KeyDowns(ev), std::vector<int>{KEY_BACK});
    EXPECT_EQ(Chars(Poll({}, 1500)), ""); // due after 1500, not at it
    ev = Poll({}, 1501);
    EXPECT_EQ(Chars(ev), "\b");
    EXPECT_EQ(KeyDowns(ev), std::vector<int>{KEY_BACK});
    EXPECT_EQ(Chars(Poll({}, 1551)), "");
    EXPECT_EQ(Chars(Poll({}, 1552)), "\b");
    EXPECT_EQ(Chars(Poll({}, 1700)), "\b"); // at most one per poll
    EXPECT_EQ(Chars(Poll({}, 1751)), "\b");

    ev = Poll({Key(kBack, false)}, 1900);
    EXPECT_EQ(Chars(ev), "");
    EXPECT_TRUE(KeyDowns(ev).empty());
    EXPECT_EQ(KeyUps(ev), std::vector<int>{KEY_BACK});
    EXPECT_TRUE(Poll({}, 2600).empty());
}

TEST_F(Keyboard, SecondKeySwitchesTheRepeatWithAFreshDelay) {
    EXPECT_EQ(Chars(Poll({Key(kA, true)}, 0)), "a");
    EXPECT_EQ(Chars(Poll({Key(kS, true)}, 300)), "s");
    EXPECT_EQ(Chars(Poll({}, 700)), ""); // 'a' would have been due; 's' is not yet
    EXPECT_EQ(Chars(Poll({}, 801)), "s");
    EXPECT_EQ(Chars(Poll({Key(kS, false)}, 900)), ""); // releasing the repeat key ends the repeat
    EXPECT_EQ(Chars(Poll({}, 2000)), "");
}

TEST_F(Keyboard, ANinthHeldKeyPostsNoKeyEvents) {
    std::vector<plat::KeyRecord> down;
    for (int i = 0; i < 8; ++i)
        down.push_back(Key(0x3B + static_cast<uint32_t>(i), true)); // F1 … F8
    auto ev = Poll(down);
    EXPECT_EQ(KeyDowns(ev), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    ev = Poll({Key(0x43, true)}); // F9: nothing of its own; no key went down, so the held repeat
    EXPECT_EQ(KeyDowns(ev), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    ev = Poll({Key(0x43, false)});
    EXPECT_TRUE(KeyUps(ev).empty());
    ev = Poll({Key(0x3B, false)}); // F1 up frees a slot
    EXPECT_EQ(KeyUps(ev), std::vector<int>{KEY_F1});
    EXPECT_EQ(KeyDowns(ev), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(Keyboard, StaleSequenceNumbersChangeNothing) {
    plat::KeyRecord press = Key(0x01, true); // Escape
    auto ev = Poll({press});
    EXPECT_EQ(KeyDowns(ev), std::vector<int>{KEY_ESCAPE});
    plat::KeyRecord staleUp = press;
    staleUp.data = 0;
    ev = Poll({staleUp}); // same sequence as the press: ignored, the key stays held
    EXPECT_TRUE(KeyUps(ev).empty());
    EXPECT_EQ(KeyDowns(ev), std::vector<int>{KEY_ESCAPE});
    EXPECT_EQ(DXInputKeyboard().keys[0x01].up, 0u);
    ev = Poll({Key(0x01, false)});
    EXPECT_EQ(KeyUps(ev), std::vector<int>{KEY_ESCAPE});
    EXPECT_TRUE(Poll({Key(0x200, true)}).empty()); // scan codes beyond the records are skipped
}

TEST_F(Keyboard, KeySymbolsOfTheUsersLayout) {
    // The platform names each key's symbol in the user's layout (here as a US keyboard would,
    // plus a few symbols of other layouts).
    struct Case {
        bool shift;
        uint32_t scan;
        int32_t keysym;
        int32_t character; // 0: none
    };
    const Case cases[] = {
        {false, 0x15, 'y', 'y'},                                // the key right of T; the table would say 'z'
        {false, 0x2C, 'z', 'z'},        {true, 0x15, 'y', 'Y'}, // letters take Shift
        {true, 0x27, 0xE9, -55},                                // é → É (201)
        {false, 0x0C, '-', '-'},                                // US minus where the table has ß
        {true, 0x0C, '-', 0},                                   // its shifted symbol is unknown: nothing
        {false, 0x10, 0x0142, 0},                               // ł has no Windows-1252 code: dropped
        {false, 0x12, 0x20AC, -128},                            // € is 0x80
        {true, 0x02, '1', '!'},                                 // agrees with the table: the table's Shift
        {false, 0x47, 0x4000005F, '7'},                         // keypad symbols are no characters: table
        {false, 0x0F, '\t', 0},                                 // Tab: no character
        {false, 0x01, 27, 27},                                  // Escape
        {false, 0x1B, ']', ']'},                                // a key the table has no character for
    };
    for (const Case& c : cases) {
        input = std::make_unique<DXINPUT>(nullptr, nullptr, false, queue);
        std::vector<plat::KeyRecord> recs;
        if (c.shift) recs.push_back(Key(kLShift, true, 0x400000E1));
        recs.push_back(Key(c.scan, true, c.keysym));
        std::vector<IOEVE> ev = Poll(recs);
        std::vector<int32_t> chars;
        for (const IOEVE& e : ev)
            if (e.type == IOEVE_CHAR) chars.push_back(e.character);
        if (c.character == 0) {
            EXPECT_TRUE(chars.empty()) << std::hex << c.scan << " " << c.keysym;
        } else {
            ASSERT_EQ(chars.size(), 1u) << std::hex << c.scan << " " << c.keysym;
            EXPECT_EQ(chars[0], c.character) << std::hex << c.scan << " " << c.keysym;
        }
    }
}

TEST_F(Keyboard, TypedTextWinsOnceThePlatformDeliversIt) {
    // First key: its character comes from the symbol; the text the platform typed for that
    // same key right after is not posted twice.
    auto ev = Poll({Key(0x2C, true, 'y')}, 0, {Text('y')});
    EXPECT_EQ(Chars(ev), "y");
    Poll({Key(0x2C, false, 'y')});
    // From now on characters are the typed text: Shift + 2 on this layout types '@' (the table
    // would say '"'), a semicolon key on a German layout types ö.
    ev = Poll({Key(kLShift, true), Key(0x03, true, '2')}, 10, {Text('@')});
    EXPECT_EQ(Chars(ev), "@");
    ev = Poll({Key(0x03, false), Key(kLShift, false), Key(0x27, true, 0xF6)}, 20, {Text(0xF6)});
    EXPECT_EQ(Chars(ev), "\xF6");
    Poll({Key(0x27, false)});
    // Text that arrives in the poll after its key is posted then, once.
    EXPECT_EQ(Chars(Poll({Key(kA, true, 'a')}, 30)), "");
    EXPECT_EQ(Chars(Poll({}, 40, {Text('a')})), "a");
    // Held: the typed character repeats.
    EXPECT_EQ(Chars(Poll({}, 541)), "a");
    Poll({Key(kA, false, 'a')}, 550);
    // A typed character without a Windows-1252 code is dropped; Backspace still types 8.
    ev = Poll({Key(kQ, true, 'q'), Key(kQ, false, 'q')}, 600, {Text(0x0142)});
    EXPECT_EQ(Chars(ev), "");
    EXPECT_EQ(Chars(Poll({Key(kBack, true, 8)}, 700)), "\b");
}

TEST(KeyTables, KeyCodesCoverZeroTo83AndCp1252Case) {
    for (int16_t code = 0; code < KEY_CODE_COUNT; ++code) {
        int16_t scan = ScanOfKeyCode(code);
        ASSERT_GE(scan, 0) << code;
        EXPECT_EQ(KeyCodeOf(static_cast<uint32_t>(scan)), code);
    }
    EXPECT_EQ(KeyCodeOf(kA), -1); // letters have no key code
    EXPECT_EQ(KeyCodeOf(0xB5), KEY_DIVIDE);
    EXPECT_EQ(UnicodeToCp1252(0x85), -1); // C1 controls are not Windows-1252 characters
    EXPECT_EQ(UnicodeToCp1252(0x2026), 0x85);
    EXPECT_EQ(Cp1252ToUpper(0xFF), 0x9F);
    EXPECT_EQ(Cp1252ToUpper(0xDF), -1);
    EXPECT_EQ(Cp1252ToUpper(0xF7), -1);
}

} // namespace
