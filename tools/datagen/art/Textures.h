// Procedural surface textures shared by the board art (grass, sand paths with flagstones, tile
// sides, hedges, stone walls, the board's wood).
#pragma once

#include "Render.h"

namespace art {

// Grass and moss of a tile's top face; `path` (signed distance, < 0 inside) lays a sand path
// with flagstones over it.
void GrassPath(const Hit& h, float pathDist, Vec3& albedo, Vec3& normal);
// Layered earth and stone of a tile slab's side, with the grass lip at the top.
void SlabSide(const Hit& h, Vec3& albedo, Vec3& normal);
// Clipped hedge leaves.
void HedgeLeaves(const Hit& h, Vec3& albedo, Vec3& normal, float& spec);
// Dressed stone blocks in courses; u runs along the wall, v up, both in world units.
void StoneBlocks(float u, float v, uint32_t seed, Vec3 base, Vec3& albedo, Vec3& normal, const Vec3& faceU,
                 const Vec3& faceV);
// Dark oiled wood of the board with grain along `grainDir`; (x, y) world; `period` > 0 makes it
// repeat every `period` world units (for the close-up ground tiles).
Vec3 BoardWood(float x, float y, int period);
// Warm table planks for the area around the board.
Vec3 TableWood(float x, float y);

} // namespace art
