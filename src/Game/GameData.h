// GAME_DATA: the shared state of one program run through which the game screen, the tutorial and
// the game map talk: input flags set by the screen's input callback (or a harness), read and
// cleared once a pass by the screen's input translator (corv::ScreenInput, which turns them into
// the person's intents), the goal box and zoom count the turn driver keeps, the save and load
// names, the pause flag and the time stamp of the turn-time accounting. One record per run; only
// the main thread touches it.
#pragma once

#include "Base/GamePaths.h"

#include <cstdint>
#include <cstdio>

struct GAME_DATA {
    uint32_t reserved0 = 0;
    // The game screen while it exists. The screen lives in a layer above this record, so the
    // pointer is opaque here; only the screen layer casts it back.
    void* main_screen = nullptr;
    uint8_t paused = 0;
    uint8_t continue_pressed = 0;
    int16_t preview_board = -1;
    char status_text[258] = {};
    int16_t zoom_toggles = 0;
    uint8_t no_path_yet = 1;
    uint32_t ai_step_delay = 0;
    char save_dir[256] = {};
    char save_name[256] = {};
    char riddle_text[256] = {};
    char riddle_title[256] = {};
    uint8_t save_requested = 0;
    uint8_t left_double = 0;
    uint8_t left_click = 0;
    uint8_t right_click = 0;
    uint8_t left_down = 0;
    uint8_t right_down = 0;
    int16_t mouse_x = 320;
    int16_t mouse_y = 240;
    uint16_t wheel_up = 0;
    uint16_t wheel_down = 0;
    uint8_t rotate_pressed = 0;
    uint8_t rotate_right = 0;
    uint8_t push_pressed = 0;
    uint8_t return_pressed = 0;
    uint8_t goal_box_open = 0;
    uint8_t score_panel_open = 0;
    uint8_t cursor_moved = 0;
    uint8_t cursor_forced = 0;
    uint8_t cursor_extra = 0; // cleared with the input flags
    int32_t cursor_field = -1;
    uint32_t time_stamp = 0;

    // Clears the input flags (all but the pointer position and the held buttons).
    void ClearInputFlags() {
        left_double = left_click = right_click = 0;
        wheel_up = wheel_down = 0;
        rotate_pressed = rotate_right = push_pressed = return_pressed = 0;
        cursor_moved = cursor_forced = cursor_extra = 0;
        continue_pressed = 0;
        cursor_field = -1;
    }
    // What InitLevel sets before a game: the computer's step delay, no pause, the save directory
    // (the player's "SaveGame").
    void InitLevel() {
        ai_step_delay = 500;
        paused = 0;
        std::snprintf(save_dir, sizeof save_dir, "%s", paths::PlayerFile(paths::kSaveGameDir).c_str());
    }
};

// The record of the running program (null while none exists).
extern GAME_DATA* gameData;
