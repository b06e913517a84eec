#pragma once
// The two point records of the geometry: Punkt (point or direction vector) and
// Point3 (polygon / face corner with an edge flag), plus the small vector rules
// shared by the lines, planes and matrices.

#include <bit>
#include <cmath>
#include <cstdint>

// The one NaN used for "no result": quiet NaN with the sign bit set.
inline constexpr std::uint64_t kNoPointBits = 0xFFF8000000000000ULL;

inline double NoPointNaN() { return std::bit_cast<double>(kNoPointBits); }

struct Punkt {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Punkt() = default;
    constexpr Punkt(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    // The value every intersection returns when there is none.
    static Punkt NoPoint() { const double n = NoPointNaN(); return {n, n, n}; }

    // One NaN coordinate is enough.
    bool IsNaN() const { return std::isnan(x) || std::isnan(y) || std::isnan(z); }

    // Direction of (x, y) in degrees, (-180, 180]; NaN for a vector shorter than
    // 1e-7 in both coordinates (bound inclusive).
    double AngleXY() const;

    friend constexpr bool operator==(const Punkt&, const Punkt&) = default;
};

constexpr Punkt operator+(Punkt a, Punkt b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Punkt operator-(Punkt a, Punkt b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Punkt operator-(Punkt a) { return {-a.x, -a.y, -a.z}; }
constexpr Punkt operator*(Punkt a, double s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Punkt operator*(double s, Punkt a) { return a * s; }
inline Punkt& operator+=(Punkt& a, Punkt b) { a = a + b; return a; }
inline Punkt& operator-=(Punkt& a, Punkt b) { a = a - b; return a; }
inline Punkt& operator*=(Punkt& a, double s) { a = a * s; return a; }

constexpr double Dot(Punkt p, Punkt q) { return p.x * q.x + p.y * q.y + p.z * q.z; }

constexpr Punkt Cross(Punkt p, Punkt q)
{
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}

// sqrt of the squared length when it is positive, else 0.
inline double Length(Punkt p)
{
    const double s = p.x * p.x + p.y * p.y + p.z * p.z;
    return s > 0.0 ? std::sqrt(s) : 0.0;
}

// A zero vector stays zero (never NaN).
inline Punkt Normalized(Punkt p)
{
    const double len = Length(p);
    if (len == 0.0)
        return p;
    const double inv = 1.0 / len;
    return {p.x * inv, p.y * inv, p.z * inv};
}

inline void Normalize(Punkt& p) { p = Normalized(p); }

// Corner of a polygon or a mesh face. Owners fill all four members; the edge
// flag is per corner and the face derives its edge mask from it.
struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::uint8_t edge = 0;

    friend constexpr bool operator==(const Point3&, const Point3&) = default;
};

// Euclidean distance of x, y, z; the edge flags play no part.
double Distance3D(Point3 a, Point3 b);
double Distance3D(double ax, double ay, double az, double bx, double by, double bz);
