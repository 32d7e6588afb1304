/*
 * Builds a game map on the headless presentation, and reads whether a figure walks from its
 * sprite, counting a missing sprite as standing.
 */
#include "Puzzle/PuzzleMap.h"

#include "Game/GameMap.h"

std::unique_ptr<GAMEMAP> MakePuzzleGameMap() {
    auto map = std::make_unique<GAMEMAP>(corv::MakeHeadlessPresentation());
    if (!map->IsOk()) return nullptr;
    return map;
}

bool FigureWalks(const GAMEMAP& map, int figure) {
    const corv::SPRITEBASE* s =
        map.Sprites() ? map.Sprites()->FindInstanceByDefID(SPRITE_FIGURE_BASE + figure) : nullptr;
    return s != nullptr && s->IsWalking();
}
