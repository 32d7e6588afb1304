// A small deterministic software renderer for the board art: analytic solids are cast with
// parallel rays into a supersampled buffer (depth test per sample), lit by one light from the
// upper left with a shadow map, soft ambient and rim light, inked at silhouettes and part edges,
// and resolved to opaque/transparent pixels by a coverage threshold (never blended towards black).
#pragma once

#include "Image.h"
#include "Vec.h"

#include <functional>
#include <vector>

namespace art {

// An orthographic view along the screen's diagonals: world x (east, column + 1) runs down-right,
// world y (south, row + 1) down-left, z up. `scale` is pixels per world unit along a screen-
// parallel direction, `elevation` the angle of the view above the ground.
struct Camera {
    float scale = 64, elevation = 0.6f;
    Vec3 sx, sy, dir; // world directions of screen x, screen y (unit) and of the view rays
    static Camera Make(float scale, float elevation);
    // The board's camera for a field pitch of one world unit: a step along x moves
    // (stepX, stepY) pixels.
    static Camera Board(float stepX, float stepY);
    float ScreenX(Vec3 p) const { return scale * Dot(p, sx); }
    float ScreenY(Vec3 p) const { return scale * Dot(p, sy); }
};

struct Hit {
    Vec3 p;   // world position
    Vec3 n;   // world normal (unit)
    Vec3 lp;  // position in the solid's local frame (before scaling)
    int prim; // index of the solid
};

struct Material {
    Vec3 color{0.7f, 0.7f, 0.7f};
    float spec = 0.08f, shininess = 24;
    float emissive = 0; // 1 = shows its colour unlit
    float ink = 1;      // weight of the ink lines drawn at this material's edges
    // Optional procedural texture: may change the albedo, the normal, the specular strength.
    std::function<void(const Hit&, Vec3& albedo, Vec3& normal, float& spec)> tex;
};

inline Material Mat(Vec3 color, float spec = 0.08f, float shininess = 24, float emissive = 0) {
    Material m;
    m.color = color, m.spec = spec, m.shininess = shininess, m.emissive = emissive;
    return m;
}
inline Material Mat(Vec3 color, std::function<void(const Hit&, Vec3&, Vec3&, float&)> tex,
                    float spec = 0.08f) {
    Material m;
    m.color = color, m.tex = std::move(tex), m.spec = spec;
    return m;
}

enum class Shape { Sphere, Cylinder, Cone, Box, Capsule, Convex, Sdf };

struct Plane {
    Vec3 n;
    float d; // inside: Dot(n, p) <= d
};

struct Prim {
    Shape shape = Shape::Sphere;
    Mat3 rot;                             // local -> world rotation
    Vec3 pos;                             // world position of the local origin
    Vec3 scale{1, 1, 1};                  // local axis scale (applied before rotation)
    float r0 = 1, r1 = 1;                 // cone radii at local z = 0 and z = 1
    float bevel = 0;                      // box: rounded look of the edges, world units
    Vec3 a, b;                            // capsule segment (world)
    float radius = 0;                     // capsule radius
    std::vector<Plane> planes;            // convex solid, local
    std::function<float(Vec3)> sdf;       // signed distance, local
    Vec3 bmin{-1, -1, -1}, bmax{1, 1, 1}; // local bounds of a convex or SDF solid
    int material = 0;
    int group = -1;      // ink lines are drawn between different groups (-1: own group)
    bool visible = true; // false: casts a shadow only
    bool castShadow = true;
};

struct Light {
    Vec3 dir = Normalize(Vec3{-0.62f, 0.3f, 1.25f}); // towards the light: upper left on screen
    Vec3 color = Rgb(255, 244, 222);
    Vec3 sky = Rgb(150, 160, 185);  // ambient from above
    Vec3 ground = Rgb(110, 90, 60); // ambient bounced from below
    float ambient = 0.5f, diffuse = 0.74f, rim = 0.16f;
};

struct Scene {
    std::vector<Prim> prims;
    std::vector<Material> materials;
    Light light;

    int AddMaterial(const Material& m) {
        materials.push_back(m);
        return int(materials.size()) - 1;
    }
    Prim& Add(const Prim& p) {
        prims.push_back(p);
        return prims.back();
    }
    // Shorthands; all return the added solid for further tweaks.
    Prim& Sphere(Vec3 c, Vec3 radii, int mat, const Mat3& rot = {});
    Prim& Box(Vec3 c, Vec3 half, int mat, const Mat3& rot = {}, float bevel = 0);
    // Cylinder / cone frustum from `base` along `axis` (length = |axis|), radii r0 at the base,
    // r1 at the top; `squash` scales the second cross-section axis.
    Prim& Cone(Vec3 base, Vec3 axis, float r0, float r1, int mat, float squash = 1);
    Prim& Capsule(Vec3 a, Vec3 b, float r, int mat);
    Prim& Convex(const std::vector<Plane>& planes, Vec3 bmin, Vec3 bmax, Vec3 pos, int mat,
                 const Mat3& rot = {}, Vec3 scale = {1, 1, 1});
    Prim& Sdf(std::function<float(Vec3)> f, Vec3 bmin, Vec3 bmax, Vec3 pos, int mat, const Mat3& rot = {});
};

struct RenderOptions {
    int ss = 3;                 // samples per pixel along each axis
    float coverage = 0.5f;      // fraction of covered samples that makes a pixel opaque
    float silhouetteInk = 0.6f; // darkening of opaque pixels that border transparency (0 = none)
    float innerInk = 0.5f;      // darkening of ink lines between parts (0 = none)
    float inkDepth = 0.04f;     // depth step (world units) that makes an inner ink line
    bool shadows = true;
    float shadowSoft = 1.5f;       // shadow map filter radius in texels
    float dither = 1.0f;           // ordered dither strength when quantising
    float shadowFloor = 0.f;       // light left in full shadow (besides the ambient light)
    bool shadeOncePerPixel = true; // shade pixels covered by one solid with a single sample
    float shadowTexel = 1.0f;      // shadow map texel size in output pixels
};

// A screen window in pixels, relative to the projection of the world origin.
struct Window {
    int x = 0, y = 0, w = 0, h = 0;
};

// The window that holds every visible solid (+1 pixel of margin).
Window Bounds(const Scene& scene, const Camera& cam);

// Renders into a frame whose offset is the window's position relative to the world origin's
// projection; the frame is quantised for 16-bit colour but not cropped.
Frame Render(const Scene& scene, const Camera& cam, const Window& win, const RenderOptions& opt);
Frame Render(const Scene& scene, const Camera& cam, const RenderOptions& opt);

// Runs fn(i) for i in [0, n) on the worker threads (at most the machine's core count).
void ParallelFor(int n, const std::function<void(int)>& fn);

} // namespace art
