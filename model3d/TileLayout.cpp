/*
 * Gives the four-cornered faces of a layer texture coordinates counted in tiles, so that a picture
 * repeats once per tile. The stretched mapping builds a matrix whose axes are one tile long and
 * sends each corner through its inverse. The tile-grid mapping picks an axis from each face's
 * normal and divides positions by the tile size, from the model's origin or, for walls and tile
 * inserts, from the bounds of the faces. Both record the tile size on the layer, read corners from
 * the store and write the coordinates back there. In the stretched and wall mappings
 * FacesMappedApart decides whether faces share one starting point.
 */
#include "model3d/TileLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model3d/Object3DLayer.h"

namespace {

// Divides by the length only when it is not 0.
Punkt NormalizedOrZero(Punkt p)
{
    const double len = Length(p);
    if (len == 0.0)
        return p;
    return {p.x / len, p.y / len, p.z / len};
}

enum Axis { AxisX = 0, AxisY = 1, AxisZ = 2 };

// Largest absolute component; equal values go to z over y over x.
Axis DominantByMagnitude(const Punkt& n)
{
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    const double m = std::max({ax, ay, az});
    // The exact comparison works because m is one of the three values. A normal of (1, 1, 0) gives
    // y here, while DominantByAngle gives x.
    if (az == m)
        return AxisZ;
    if (ay == m)
        return AxisY;
    return AxisX;
}

// Smallest angle to an axis, a back-facing normal (more than 0.3 rad past a
// right angle) folded onto the axis; equal angles go to the earlier axis. A
// zero normal has no angle to anything and counts as facing x.
Axis DominantByAngle(const Punkt& n)
{
    // About 107 degrees. A normal of (-1, 0, 0) lies 180 degrees from x, folds to 0 and counts as
    // facing x; one at 100 degrees is left as it is.
    constexpr double kFold = std::numbers::pi / 2 + 0.3;
    const Punkt axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double len = Length(n);
    Axis best = AxisX;
    double bestAngle = 1000.0;
    for (int a = 0; a < 3; ++a) {
        double c = Dot(n, axes[a]) / (len * Length(axes[a]));
        // A zero normal divides 0 by 0 for each axis, so all three are skipped and the initial x
        // stands.
        if (std::isnan(c))
            continue;
        // Rounding can push the cosine just past 1, where acos would return NaN.
        c = std::clamp(c, -1.0, 1.0);
        double angle = std::acos(c);
        if (angle > kFold && angle <= std::numbers::pi)
            angle -= std::numbers::pi;
        if (std::fabs(angle) < bestAngle) {
            bestAngle = std::fabs(angle);
            best = static_cast<Axis>(a);
        }
    }
    return best;
}

bool StartsWith(const std::string& s, const char* prefix)
{
    // Searching backwards from position 0 tests only the start of the string.
    return s.rfind(prefix, 0) == 0;
}

}  // namespace

// Returns the matrix from tile units to model space: origin at b, x along b to c, y up, each axis
// one tile long. Callers invert it to learn how many tiles a point lies from the origin.
Macierz4x4 BuildTileGridMatrix(const Punkt& a, const Punkt& b, const Punkt& c,
                               std::int32_t tileWidth, std::int32_t tileHeight,
                               const Punkt& /*normal*/, float angle)
{
    Punkt x = c - b;
    // An edge shorter than one unit gives no dependable direction, so the edge from b to a takes
    // over.
    if (Length(x) < 1.0)
        x = a - b;
    x = NormalizedOrZero(x);
    Punkt y{0, 0, 1};
    Punkt origin = b;
    const Punkt n = NormalizedOrZero(Cross(a - b, c - b));
    if (std::fabs(n.x) + std::fabs(n.y) < 0.0001) {
        // Floors and ceilings: one grid for the whole plan, whatever the face.
        x = {1, 0, 0};
        // y follows the side the face looks to: a normal of +z gives (0, -1, 0), one of -z gives
        // (0, 1, 0).
        y = Cross(x, n);
        origin = {-150, 150, a.z};
    }
    x *= static_cast<double>(tileWidth);
    y *= static_cast<double>(tileHeight);
    const Macierz4x4 placement = Macierz4x4::FromAxes(x, y, n, origin);
    Macierz4x4 turn;
    turn.RotateAboutPoint(angle, n, origin);
    // Points are multiplied as row vectors, so the tile is placed first and then turned about the
    // grid's origin.
    return placement * turn;
}

Macierz4x4 BuildTileGridMatrix(const Point3& a, const Point3& b, const Point3& c,
                               std::int32_t tileWidth, std::int32_t tileHeight,
                               const Point3& normal, float angle)
{
    return BuildTileGridMatrix(Punkt{a.x, a.y, a.z}, Punkt{b.x, b.y, b.z}, Punkt{c.x, c.y, c.z},
                               tileWidth, tileHeight, Punkt{normal.x, normal.y, normal.z},
                               angle);
}

void TObject3DLayer::MapTextureStretched(int width, int height, float angle)
{
    TextureWidth = width;
    TextureHeight = height;
    // Mapped apart, each face starts its own grid at its own corner; otherwise the first face's
    // grid carries on across all of them.
    if (FacesMappedApart) {
        for (std::size_t f = 0; f < store.Size(); ++f)
            MapStretched(f, f + 1, width, height, angle);
        return;
    }
    MapStretched(0, store.Size(), width, height, angle);
}

void TObject3DLayer::MapStretched(std::size_t first, std::size_t end, int width, int height, float angle)
{
    // An empty layer arrives here as 0, 0 and has no first face to read.
    if (first >= end)
        return;
    const Punkt& firstNormal = store.Normal(first);
    const Point3 normal{firstNormal.x, firstNormal.y, firstNormal.z, 0};
    // The grid runs along the face's second edge. A face whose second edge
    // runs straight up (a single tile inserted into a wall starts at its
    // bottom corner) is read from its last corner on, so that it runs along
    // the wall; up for both axes would smear the picture along one row.
    Point3 c[4];
    store.Corners(first, c);
    const double runX = c[2].x - c[1].x, runY = c[2].y - c[1].y, runZ = c[2].z - c[1].z;
    const bool runsUp = std::fabs(runZ) >= 1.0 && std::hypot(runX, runY) < 1e-6 * std::fabs(runZ);
    const Macierz4x4 m = runsUp ? BuildTileGridMatrix(c[3], c[0], c[1], width, height, normal, angle)
                                : BuildTileGridMatrix(c[0], c[1], c[2], width, height, normal, angle);
    const Macierz4x4 mi = m.Inverted();
    const double* e = mi.m;
    for (std::size_t f = first; f < end; ++f) {
        TFaceStore::TexCoords t;
        for (int k = 0; k < 4; ++k) {
            const Punkt& p = store.PointOf(f, k);
            // The translation sits in elements 12 to 14. The third coordinate, the distance from
            // the grid's plane, is not needed. With tiles 300 wide and no turn, a corner 450 along
            // the grid gets 1.5.
            const double X = p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12];
            const double Y = p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13];
            const double W = p.x * e[3] + p.y * e[7] + p.z * e[11] + e[15];
            t[static_cast<std::size_t>(k)] = {X / W, Y / W};
        }
        store.SetTexCoords(f, t);
    }
}

void TObject3DLayer::MapTextureTileGrid(int width, int height)
{
    const std::string& name = Params.Name;
    const bool wallLayer = StartsWith(name, "SCIANA") || StartsWith(name, "TILE_INSERT");
    TextureWidth = width;
    TextureHeight = height;

    if (!wallLayer) {
        // Tiles aligned with the model's origin along the axis the face looks along.
        const double w = width, h = height;
        for (std::size_t f = 0; f < store.Size(); ++f) {
            const Axis axis = DominantByMagnitude(store.Normal(f));
            TFaceStore::TexCoords t;
            for (int k = 0; k < 4; ++k) {
                const Punkt& p = store.PointOf(f, k);
                TTexCoord& tk = t[static_cast<std::size_t>(k)];
                switch (axis) {
                case AxisX: tk = {p.y / w, p.z / h}; break;
                case AxisY: tk = {p.x / w, p.z / h}; break;
                case AxisZ: tk = {p.x / w, p.y / h}; break;
                }
            }
            store.SetTexCoords(f, t);
        }
        return;
    }
    if (FacesMappedApart) {
        for (std::size_t f = 0; f < store.Size(); ++f)
            MapWallTileGrid(f, f + 1, width, height);
        return;
    }
    MapWallTileGrid(0, store.Size(), width, height);
}

void TObject3DLayer::MapWallTileGrid(std::size_t first, std::size_t end, int width, int height)
{
    int zExtent = 0, zMin = 0;
    const TLayerBounds rect = BoundsOf(first, end, false, zExtent, zMin);
    const float SX = static_cast<float>(rect.Right) - static_cast<float>(rect.Left);
    const float SY = static_cast<float>(rect.Bottom) - static_cast<float>(rect.Top);
    // With a height given, SZ cancels out of v, which becomes dz / H; with height 0 it is the
    // divisor itself.
    const float SZ = static_cast<float>(zMin) + static_cast<float>(zExtent);

    // Once set by a face running in the negative direction, the reversal holds
    // for the rest of the layer.
    bool reversed = false;
    float uOverride = 0.0f;
    for (std::size_t f = first; f < end; ++f) {
        const Axis axis = DominantByAngle(store.Normal(f));
        float W = width == 0 ? 1.0f : static_cast<float>(width);
        float H = height == 0 ? 1.0f : static_cast<float>(height);
        const Punkt& c0 = store.PointOf(f, 0);
        const Punkt& c1 = store.PointOf(f, 1);
        // Only a first edge running back by at least one unit in x or y counts. Faces earlier in
        // the range keep the unreversed mapping, so their order matters.
        if (c0.x - c1.x >= 1.0 || c0.y - c1.y >= 1.0)
            reversed = true;
        float repeat = SX != 0.0f ? SX / W : SY / W;
        // A set SurfaceLength replaces the plan extent as the length the tiles are counted over.
        // With SX 3000, SurfaceLength 3600 and W 300, a corner at dx 750 on a y-facing wall gets
        // 0.25 * 12 = 3, or 12 - 3 = 9 when reversed.
        if (SurfaceLength > 0.0f) {
            uOverride = W / SurfaceLength;
            repeat = SurfaceLength / W;
        }
        TFaceStore::TexCoords t;
        for (int k = 0; k < 4; ++k) {
            const Punkt& p = store.PointOf(f, k);
            const float dx = static_cast<float>(p.x - rect.Left);
            const float dy = static_cast<float>(p.y - rect.Top);
            const float dz = static_cast<float>(p.z - zMin);
            float su = 0, fu = 0, sv = 0, fv = 0;
            // A zero extent yields 0 instead of a division by zero, and the coordinate then
            // becomes 0 below.
            auto ratio = [](float num, float den) { return den != 0.0f ? num / den : 0.0f; };
            switch (axis) {
            case AxisX:
                // A size of 0 makes one picture span the whole extent, since su becomes 1.
                if (width == 0) W = SY;
                if (height == 0) H = SZ;
                su = ratio(W, SY); fu = ratio(dy, SY);
                sv = ratio(H, SZ); fv = ratio(dz, SZ);
                break;
            case AxisY:
                if (width == 0) W = SX;
                if (height == 0) H = SZ;
                su = ratio(W, SX); fu = ratio(dx, SX);
                sv = ratio(H, SZ); fv = ratio(dz, SZ);
                break;
            case AxisZ:
                if (width == 0) W = SX;
                if (height == 0) H = SY;
                su = ratio(W, SX); fu = ratio(dx, SX);
                sv = ratio(H, SY); fv = ratio(dy, SY);
                break;
            }
            float u, v;
            // A z-facing range less than half as wide in x as in y is treated like a wall, with
            // reversal and SurfaceLength; other z-facing ones use plain dx / W.
            if (axis != AxisZ || SX < 0.5f * SY) {
                if (su == 0.0f) {
                    u = 0.0f;
                } else {
                    const float d = uOverride != 0.0f ? uOverride : su;
                    u = reversed ? repeat - fu / d : fu / d;
                }
            } else {
                u = su == 0.0f ? 0.0f : fu / su;
            }
            v = sv == 0.0f ? 0.0f : fv / sv;
            t[static_cast<std::size_t>(k)] = {u, v};
        }
        // On a rectangle aligned with the plan this exchanges the directions in which u and v run;
        // corners 0 and 2 keep their values.
        if (axis == AxisZ)
            std::swap(t[1], t[3]);
        store.SetTexCoords(f, t);
    }
}
