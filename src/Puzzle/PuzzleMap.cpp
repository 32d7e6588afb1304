#include "Puzzle/PuzzleMap.h"

#include "GameMap.h"

std::unique_ptr<GAMEMAP> MakePuzzleGameMap() {
    auto map = std::make_unique<GAMEMAP>();
    if (!map->IsOk()) return nullptr;
    return map;
}
