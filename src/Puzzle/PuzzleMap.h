// The one place where the riddles' and the tutorial's harnesses (tests, the data generator)
// make a game map, so a change of its construction is made here only.
#pragma once

#include <memory>

class GAMEMAP;

// A headless game map (the presentation that draws nothing); null when it cannot be made.
std::unique_ptr<GAMEMAP> MakePuzzleGameMap();

// Whether the figure's sprite (definition 50 + figure id) is walking.
bool FigureWalks(const GAMEMAP& map, int figure);
