// Small value types of the world: 2D and 3D vectors in world units, colours, and degree helpers.
// Angles are degrees, counter-clockwise positive; x grows right, y up, z is depth.
#pragma once
#include <algorithm>
#include <cmath>

namespace engine {

// Provides scalar helpers first, then vectors and colours whose clamped interpolation and angles
// build on them. Arithmetic returns new values; only the compound operators change their object.
// Equality is approximate, so small rounding differences do not make two values differ.
// Normalising and measuring angles give zero for vectors too short to have a direction, and
// Vector2 and Vector3 convert into each other implicitly.
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kDeg2Rad = kPi / 180.0f;

// NaN fails both comparisons and comes back unchanged. lo must not exceed hi.
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// A t outside 0..1 extrapolates: from 0 to 10, 1.5 gives 15.
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// t wrapped into [0, length).
inline float repeat(float t, float length) {
    // floor, unlike truncation, keeps a negative t in range: -30 over 360 gives -30 + 360 = 330.
    // length must not be zero.
    float r = t - std::floor(t / length) * length;
    // A tiny negative t can round up to length itself, which the half-open range excludes.
    return r >= length ? 0.0f : r;
}
// Shortest signed difference from `current` to `target`, in (-180, 180].
inline float deltaAngle(float current, float target) {
    // From 350 to 10, -340 wraps to 20. From 10 to 350, 340 stays as it is and the next line makes
    // it -20. Exactly 180 stays positive.
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
inline float moveTowards(float current, float target, float maxDelta) {
    // Returning target itself prevents overshoot and leaves no rounding error at the end.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Heads for current + d, not target, so the turn takes the short way across 0: from 350 to 10
    // by 5 it aims at 370 and gives 355. The result is not wrapped into 0..360.
    return moveTowards(current, current + d, maxDelta);
}
// Zero counts as positive; signedAngle relies on this to give exactly opposite vectors 180 and not
// 0.
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 left() { return {-1, 0}; }
    static constexpr Vector2 right() { return {1, 0}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    Vector2& operator/=(float s) { x /= s; y /= s; return *this; }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        float m = magnitude();
        // A very short vector gives zero, not a unit vector, so callers must allow for a result
        // without direction.
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    // Equal when the square of the distance is below 1e-10.
    bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    bool operator!=(Vector2 o) const { return !(*this == o); }

    static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 lerp(Vector2 a, Vector2 b, float t) { t = clamp01(t); return a + (b - a) * t; }
    static Vector2 lerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    // Unsigned angle in degrees, 0..180.
    static float angle(Vector2 from, Vector2 to) {
        // One root of the product equals the product of the two lengths.
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        // A zero-length vector has no angle, and the division below would give NaN.
        if (denom < 1e-15f) return 0.0f;
        // Rounding can push the cosine just past 1 or -1, where acos gives NaN.
        float c = clamp(dot(from, to) / denom, -1.0f, 1.0f);
        return std::acos(c) * kRad2Deg;
    }
    // Signed angle in degrees, counter-clockwise from `from` to `to` positive.
    static float signedAngle(Vector2 from, Vector2 to) {
        // The z part of the cross product: from right to up it is 1 * 1 - 0 * 0 = 1, so the angle
        // is +90; swapped, it is -1 and the angle -90.
        float s = from.x * to.y - from.y * to.x;
        return angle(from, to) * sign(s);
    }
    static Vector2 moveTowards(Vector2 current, Vector2 target, float maxDistance) {
        Vector2 d = target - current;
        float m = d.magnitude();
        // The zero check matters when maxDistance is negative: without it, equal points would lead
        // to a division by zero.
        if (m <= maxDistance || m == 0.0f) return target;
        // From (0, 0) to (3, 4) by 2, the length is 5 and the step is (0.6, 0.8) * 2 = (1.2, 1.6).
        return current + d / m * maxDistance;
    }
    // A quarter turn counter-clockwise: right becomes up, and the length is kept.
    static Vector2 perpendicular(Vector2 v) { return {-v.y, v.x}; }
};
inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vector2 can be passed where a Vector3 is taken and lands at z 0 by
    // default.
    constexpr Vector3(Vector2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    constexpr Vector2 xy() const { return {x, y}; }
    // Implicit like the vector types it mirrors: a 3D value used as 2D drops z.
    constexpr operator Vector2() const { return {x, y}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    // Points within about 1e-5 of each other are equal. This is not transitive: a chain of equal
    // neighbours can join points that differ.
    bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    bool operator!=(Vector3 o) const { return !(*this == o); }

    static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // right cross up gives forward, (0, 0, 1); swapping the arguments flips the sign.
    static constexpr Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 lerp(Vector3 a, Vector3 b, float t) { t = clamp01(t); return a + (b - a) * t; }
    static Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    // Unsigned, since a turn in 3D has no sign without a reference axis. The guards work as in
    // Vector2::angle.
    static float angle(Vector3 from, Vector3 to) {
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        float c = clamp(dot(from, to) / denom, -1.0f, 1.0f);
        return std::acos(c) * kRad2Deg;
    }
    static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDistance) {
        Vector3 d = target - current;
        float m = d.magnitude();
        // z counts towards the distance, so a difference in depth uses up part of the step.
        if (m <= maxDistance || m == 0.0f) return target;
        return current + d / m * maxDistance;
    }
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }
// Mixed arithmetic reads naturally in 2D game code (a position plus a direction).
inline constexpr Vector3 operator+(Vector3 a, Vector2 b) { return {a.x + b.x, a.y + b.y, a.z}; }
// z comes from a alone.
inline constexpr Vector3 operator-(Vector3 a, Vector2 b) { return {a.x - b.x, a.y - b.y, a.z}; }

// Starts as opaque white. Channels are not clamped, so sums and differences can leave 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Alpha is scaled too: white times 0.5 is a half-transparent grey.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    bool operator==(Color o) const {
        // Channels are compared one by one, unlike the combined distance the vectors use.
        return std::fabs(r - o.r) < 1e-5f && std::fabs(g - o.g) < 1e-5f && std::fabs(b - o.b) < 1e-5f &&
               std::fabs(a - o.a) < 1e-5f;
    }
    bool operator!=(Color o) const { return !(*this == o); }

    // y - x can have negative channels, so clamping inside the operators would break this blend.
    // Alpha is blended as well.
    static Color lerp(Color x, Color y, float t) { t = clamp01(t); return x + (y - x) * t; }
    static Color lerpUnclamped(Color x, Color y, float t) { return x + (y - x) * t; }
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

}  // namespace engine
