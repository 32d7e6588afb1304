// The tutorial's data files: positions recorded by playing the script, and the two pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"

namespace datagen {

// Plays the script and returns the bytes of tut_undo.sav and tut_25.sav; false with the reason.
bool RecordTutorialPositions(std::vector<uint8_t>& undo, std::vector<uint8_t>& late, std::string& why);
// Plays the whole script with the positions in tutorialDir; false with the reason.
bool CheckTutorialPositions(const std::string& tutorialDir, std::string& why);

// The explanatory pictures: the board (tut00) and the four figures with their homes (tut01).
art::Frame BuildTutorialBoardPicture();
art::Frame BuildTutorialFiguresPicture();

} // namespace datagen
