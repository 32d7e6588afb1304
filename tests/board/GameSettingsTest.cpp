// The player's settings file: what is written reads back, a damaged file keeps every value that
// can still be read, and a missing file gives the defaults.
#include "support/ScratchDirTest.h"

#include "Board/GameSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Volumes 0 and 100 must survive a save and a load, while the case table further down has -1 and
// 120 refused.
GAME_SETTINGS Changed() {
    GAME_SETTINGS s;
    s.musicVolume = 0;
    s.effectsVolume = 35;
    s.speechVolume = 100;
    s.fullScreen = false;
    s.smoothScaling = false;
    s.grabPointer = true;
    s.firstTurnSeen = true;
    return s;
}

using GameSettings = corvtest::ScratchDirTest;

// The length is passed explicitly, so the parser gets raw bytes and a count instead of relying on
// a terminating zero.
SETTINGS_READ Parse(const std::string& text, GAME_SETTINGS* out) {
    return ParseGameSettings(text.data(), static_cast<int32_t>(text.size()), out);
}

} // namespace

TEST_F(GameSettings, WhatIsSavedLoadsBackAndAMissingFileGivesTheDefaults) {
    const std::string path = "settings.ini";
    GAME_SETTINGS s;
    EXPECT_EQ(LoadGameSettings(path.c_str(), &s), SETTINGS_READ::MISSING);
    EXPECT_EQ(s, GAME_SETTINGS{});
    ASSERT_TRUE(SaveGameSettings(path.c_str(), Changed()));
    GAME_SETTINGS back;
    EXPECT_EQ(LoadGameSettings(path.c_str(), &back), SETTINGS_READ::COMPLETE);
    EXPECT_EQ(back, Changed());
    // a second save replaces the file whole
    GAME_SETTINGS louder = Changed();
    louder.musicVolume = 70;
    ASSERT_TRUE(SaveGameSettings(path.c_str(), louder));
    // `back` still holds the first load's volume of 0, so reading 70 proves that the second load
    // overwrote it.
    EXPECT_EQ(LoadGameSettings(path.c_str(), &back), SETTINGS_READ::COMPLETE);
    EXPECT_EQ(back.musicVolume, 70);
    // a damaged file is told and keeps what can be read
    corvtest::WriteBytes(path, std::string("[sound]\nmusic = 5\n[display]\nsmooth = perhaps\n"));
    // "perhaps" is no truth value, so that key falls back while the volume read before it stays 5.
    // Comparing with a fresh GAME_SETTINGS keeps the check valid if the default ever changes.
    GAME_SETTINGS partly;
    EXPECT_EQ(LoadGameSettings(path.c_str(), &partly), SETTINGS_READ::PARTLY);
    EXPECT_EQ(partly.musicVolume, 5);
    EXPECT_EQ(partly.smoothScaling, GAME_SETTINGS{}.smoothScaling);
    EXPECT_TRUE(corvtest::Logged("GameSettings: 'settings.ini' is damaged"));
}

TEST_F(GameSettings, AValueThatCannotBeReadKeepsItsDefaultAndTheOthersAreRead) {
    struct Case {
        const char* text;
        int music;
        bool fullScreen;
    };
    const GAME_SETTINGS d;
    const Case cases[] = {
        {"[sound]\nmusic = 120\n[display]\nfullscreen = false\n", d.musicVolume, false}, // out of range
        {"[sound]\nmusic = -1\n", d.musicVolume, d.fullScreen},
        {"[sound]\nmusic = 40x\n[display]\nfullscreen = maybe\n", d.musicVolume, d.fullScreen},
        {"[SOUND]\n Music = 0 \n[display]\nFullScreen = FALSE\n", 0, false}, // case and blanks
        {"music = 0\n", d.musicVolume, d.fullScreen},                        // no section
        {"\x01\xff[sound\nmusic", d.musicVolume, d.fullScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GAME_SETTINGS s;
        // The result is PARTLY even for the row whose two lines are both readable: keys that are
        // absent count against completeness just as unreadable ones do.
        EXPECT_EQ(Parse(c.text, &s), SETTINGS_READ::PARTLY);
        EXPECT_EQ(s.musicVolume, c.music);
        EXPECT_EQ(s.fullScreen, c.fullScreen);
        // No case mentions the effects key, so it must stay at its default whatever happens to its
        // neighbours.
        EXPECT_EQ(s.effectsVolume, d.effectsVolume);
    }
}

TEST_F(GameSettings, TheTextHoldsEveryKeyInItsSection) {
    const std::string text = GameSettingsText(Changed());
    // This pins the written spelling, one blank on either side of the equals sign and lower-case
    // truth values, which players' existing files also depend on.
    for (const char* line : {"[sound]", "music = 0", "effects = 35", "[display]", "fullscreen = false",
                             "smooth = false", "grab_pointer = true", "[help]", "first_turn_seen = true"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}
