// Small vector and matrix types for the art renderer (float, value semantics).
#pragma once

#include <algorithm>
#include <cmath>

namespace art {

// Serves as point, direction and colour alike, so the operators work component by component.
// Multiplying two vectors therefore tints one by the other; the geometric products are Dot and
// Cross below.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator*(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr Vec3 operator/(const Vec3& o) const { return {x / o.x, y / o.y, z / o.z}; }
    Vec3& operator+=(const Vec3& o) {
        x += o.x, y += o.y, z += o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s, y *= s, z *= s;
        return *this;
    }
};

inline constexpr Vec3 operator*(float s, const Vec3& v) {
    return v * s;
}
inline constexpr float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Vec3& v) {
    return std::sqrt(Dot(v, v));
}
// A zero-length vector comes back as (0, 0, 1), so callers get a unit vector instead of a division
// by zero.
inline Vec3 Normalize(const Vec3& v) {
    float l = Length(v);
    return l > 0 ? v / l : Vec3{0, 0, 1};
}
// t is not clamped: values outside 0..1 run past a or b.
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
inline Vec3 Min(const Vec3& a, const Vec3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
inline Vec3 Max(const Vec3& a, const Vec3& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}
inline Vec3 Clamp01(const Vec3& v) {
    return {std::clamp(v.x, 0.f, 1.f), std::clamp(v.y, 0.f, 1.f), std::clamp(v.z, 0.f, 1.f)};
}
// Eased ramp from 0 at a to 1 at b, flat at both ends and beyond them; a and b must differ.
// Smoothstep(0.2, 1.3, 0.75) has t = 0.5 and gives 0.25 * 2 = 0.5.
inline float Smoothstep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}
inline float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}

// Colour from 8-bit components.
inline constexpr Vec3 Rgb(int r, int g, int b) {
    return {r / 255.f, g / 255.f, b / 255.f};
}

// Rotation matrix stored as three columns (the images of the local x, y and z axes).
struct Mat3 {
    Vec3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1};
    Vec3 operator*(const Vec3& v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
    // Transforms each column of o, so the product applies o first and this matrix second.
    Mat3 operator*(const Mat3& o) const { return {(*this) * o.c0, (*this) * o.c1, (*this) * o.c2}; }
    // Inverse of a rotation: the transpose.
    Vec3 TransposeMul(const Vec3& v) const { return {Dot(c0, v), Dot(c1, v), Dot(c2, v)}; }
};

// Turns x towards y: a quarter turn sends (1, 0, 0) to (0, 1, 0), and (0, -1, 0) to (1, 0, 0).
inline Mat3 RotZ(float a) {
    float c = std::cos(a), s = std::sin(a);
    return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}
// Turns y towards z and leaves x alone.
inline Mat3 RotX(float a) {
    float c = std::cos(a), s = std::sin(a);
    return {{1, 0, 0}, {0, c, s}, {0, -s, c}};
}
// Turns z towards x, hence the minus sign in the first column rather than the last.
inline Mat3 RotY(float a) {
    float c = std::cos(a), s = std::sin(a);
    return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}
// A frame whose local z axis points along `dir` (any perpendicular x).
inline Mat3 AlignZ(Vec3 dir) {
    Vec3 z = Normalize(dir);
    // The helper axis must not be nearly parallel to z, or the cross product shrinks towards zero
    // and x loses its direction. Within about 26 degrees of the vertical (cosine 0.9) the x axis
    // takes over.
    Vec3 t = std::fabs(z.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    Vec3 x = Normalize(Cross(t, z));
    // z and x are perpendicular unit vectors, so y needs no normalising and the frame is
    // right-handed.
    Vec3 y = Cross(z, x);
    return {x, y, z};
}

constexpr float kPi = 3.14159265358979f;

} // namespace art
