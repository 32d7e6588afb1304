// The states of the game screen: what it shows and does on each pass of its loop. The game screen
// keeps one of these; the riddles and the tutorial return the one to go on with. The numbers are
// not stored in a file nor written to the log: nothing depends on them but this list.
#pragma once

#include <cstdint>

enum class SCREEN_STATE : int16_t {
    LOADING = 0,         // a saved game is being loaded (nothing else runs)
    MAIN_MENU = 1,       // the title menu
    GAME = 2,            // the game in play (also a riddle and the tutorial)
    LOAD_RIDDLE = 3,     // the current riddle is loaded, or its failure told
    QUIT = 6,            // the program ends
    SETUP = 7,           // the set-up menu of a new game
    INGAME_MENU = 8,     // the game paused under the in-game menu
    TOO_FEW_PLAYERS = 9, // the set-up's message: fewer than two players
    RIDDLE_LIST = 10,    // the riddles to choose from
    CEREMONY = 11,       // the end of a game: the figures on the podium
    HIGHSCORE = 12,      // the ten best results
    LOAD_LIST = 13,      // the saved games to load
    GAME_OVER = 14,      // the game has ended: the highscore entry and the winner requester
    TUTORIAL_QUIT = 15,  // the tutorial asks whether to leave it
    EMPTY_NAME = 16,     // the set-up's message: a player has no name
};
