/*
 * Divides the two long sides of a wall into lower, decor and upper bands, sizes and places a tile
 * grid for each, and turns the wall's outline into a plan region for hit tests. GetBandRange is
 * the base of the tile part: it maps a layer name to heights and a grid number, from which
 * ComputePlacement picks the side and SizedGrid the creator. The corners of the second side must
 * be set before its grids are placed. ResetDerivedState clears those corners and replaces the
 * creators, so the grids have to be sized and placed again after it.
 */
#include "walls/WallSegment.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "catalogue/TileTree.h"
#include "geometry/HitChecker.h"
#include "geometry/PlanGeometry.h"
#include "model3d/Face3D.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "platform/codepage/NoCase.h"
#include "platform/region/Region.h"

// The order is fixed: a name's index is its grid number in GetBandRange and in GridCreators, and
// index % 3 is its band.
const char* const kWallBandLayerNames[6] = {"SCIANA_PLYTKI",  "SCIANA_DECOR",  "SCIANA_KOLOR",
                                            "SCIANA2_PLYTKI", "SCIANA2_DECOR", "SCIANA2_KOLOR"};

namespace {

using tessavo::platform::EqualsAsciiNoCase;

TPoint TruncPoint(const Point3& p) { return TPoint{TruncToInt32(p.x), TruncToInt32(p.y)}; }

} // namespace

TWallSegment::TWallSegment()
    : HitChecker(std::make_unique<THitChecker>()), Openings(std::make_unique<TWallOpeningList>())
{
    // All six creators exist from the start, so a grid number from 0 to 5 can be used as an index
    // directly.
    GridCreators.reserve(6);
    for (int i = 0; i < 6; ++i)
        GridCreators.push_back(std::make_unique<TVirtualGridCreator>());
}

TWallSegment::~TWallSegment()
{
    FreeRevealFaces();
    TextureSlots.clear();
}

void TWallSegment::FreeRevealFaces()
{
    // The list holds raw pointers that the segment owns, so they are deleted before the list is
    // emptied.
    for (TFace3D* f : RevealFaces)
        delete f;
    RevealFaces.clear();
}

void TWallSegment::ResetDerivedState()
{
    CornerAtStart = Point3{};
    CornerAtEnd = Point3{};
    // The direction is a whole-number vector: an end x of 100.9 and a start x of 0.5 give 100 -
    // 0.5 = 99.5, then 99.
    const TPoint d{TruncToInt32(TruncToInt32(EndPoint.x) - StartPoint.x), TruncToInt32(TruncToInt32(EndPoint.y) - StartPoint.y)};
    DirectionAngle = static_cast<float>(VertexAngleDegrees(TPoint{100, 0}, TPoint{0, 0}, d));
    CornerAtStartSet = 0;
    CornerAtEndSet = 0;
    RegionsStale = 1;
    Object3D = nullptr;
    // New creators drop the tile sizes and placements; an address taken earlier from
    // GetTileGridCreator no longer belongs to the segment.
    for (auto& g : GridCreators)
        g = std::make_unique<TVirtualGridCreator>();
}

bool TWallSegment::IsAlignedWith(const TWallSegment* other) const
{
    if (!other)
        return false;
    // Wrapping keeps directions on either side of the half turn together: 179.5 and -179.5 differ
    // by 359, which becomes -1 and still counts as aligned.
    const double diff = WrapDouble(static_cast<double>(DirectionAngle) - other->DirectionAngle,
                                   -180.0, 180.0);
    if (std::fabs(diff) > 1.0)
        return false;
    return std::fabs(Thickness - other->Thickness) < 0.001f
           && std::fabs(Height - other->Height) < 0.001f;
}

// Matches part of the name and minds case, so SCIANA3_DECOR gives 1 as well; GetBandRange compares
// whole names without regard to ASCII case.
int TWallSegment::GetBandOfLayerName(const std::string& name)
{
    if (name.find("PLYTKI") != std::string::npos)
        return 0;
    if (name.find("DECOR") != std::string::npos)
        return 1;
    if (name.find("KOLOR") != std::string::npos)
        return 2;
    return -1;
}

int TWallSegment::GetBandOfLayer(const TObject3DLayer* layer)
{
    if (!layer)
        return -1;
    return GetBandOfLayerName(layer->GetParameters().Name);
}

int TWallSegment::GetBandOfLayerIndex(int layerIndex) const
{
    if (!Object3D || layerIndex < 0 || layerIndex >= Object3D->LayerCount())
        return -1;
    return GetBandOfLayer(Object3D->Layer(layerIndex));
}

// A result of -1 means that no grid belongs to the layer, not that the range is empty: the SCIANA3
// and SCIANA4 names get a band's heights too. An unknown name gives -1 with the range 0 to 0.
int TWallSegment::GetBandRange(const std::string& layerName, std::int32_t& bottom,
                               std::int32_t& top) const
{
    std::int32_t L = TruncToInt32(LowerBandHeight);
    std::int32_t D = TruncToInt32(DecorBandHeight);
    if (L < 0)
        L = 0;
    if (D < 0)
        D = 0;
    // The upper part runs up to the wall's own height, so walls taller than
    // the usual 2600 mm are tiled to the top.
    const std::int32_t H = TruncToInt32(Height);

    struct Row {
        const char* name;
        int grid;
        int band;   // 0 lower, 1 decor, 2 upper, 3 top
    };
    static const Row rows[] = {
        {"SCIANA_PLYTKI", 0, 0},  {"SCIANA_DECOR", 1, 1},   {"SCIANA_KOLOR", 2, 2},
        {"SCIANA2_PLYTKI", 3, 0}, {"SCIANA2_DECOR", 4, 1},  {"SCIANA2_KOLOR", 5, 2},
        {"SCIANA3_PLYTKI", -1, 0}, {"SCIANA4_PLYTKI", -1, 0}, {"SCIANA3_DECOR", -1, 1},
        {"SCIANA4_DECOR", -1, 1}, {"SCIANA3_KOLOR", -1, 2}, {"SCIANA4_KOLOR", -1, 2},
        {"SCIANA_GORA", -1, 3},
    };
    for (const Row& r : rows) {
        if (!EqualsAsciiNoCase(layerName, r.name))
            continue;
        // With L 900, D 200 and H 2600 the bands are 0 to 900, 900 to 1100 and 1100 to 2600, each
        // starting where the one below ends.
        switch (r.band) {
        case 0: bottom = 0; top = L; break;
        case 1: bottom = L; top = L + D; break;
        case 2: bottom = L + D; top = H; break;
        default: bottom = H; top = H; break;
        }
        return r.grid;
    }
    bottom = 0;
    top = 0;
    return -1;
}

void TWallSegment::GetFaceNormal(Punkt& origin, Punkt& normal) const
{
    origin = Punkt(StartPoint.x, StartPoint.y, StartPoint.z);
    const Punkt top(StartPoint.x, StartPoint.y, Height);
    // The normal is the upward edge crossed with the vector from end to start. A wall from (0, 0)
    // to (1000, 0) gets (0, -1, 0), so swapping start and end turns the face round.
    const Punkt a = top - origin;
    const Punkt b = origin - Punkt(EndPoint.x, EndPoint.y, EndPoint.z);
    const Punkt c = Cross(a, b);
    const float len = static_cast<float>(std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z));
    // A wall without length or height has no normal; the zero vector avoids dividing by zero.
    if (len == 0.0f) {
        normal = Punkt(0, 0, 0);
        return;
    }
    const float inv = 1.0f / len;
    normal = Punkt(c.x * inv, c.y * inv, c.z * inv);
}

std::vector<Point3> TWallSegment::GetOutline() const
{
    // The corners go round the quad, so its edges do not cross on a plain wall; BuildPlanRegion
    // relies on there being exactly four.
    return {StartPoint, EndPoint, CornerAtEnd, CornerAtStart};
}

double TWallSegment::GetLength() const
{
    return ObliczDL(TruncPoint(StartPoint), TruncPoint(EndPoint));
}

namespace {

// Sizes and places one band's grid. The points form an L with its corner at second, in the order
// SetPlacement takes them.
struct BandPlacement {
    int grid = -1;
    float width = 0.0f;
    std::int32_t bottom = 0;
    std::int32_t top = 0;
    Punkt first, second, third, normal;
};

} // namespace

static bool ComputePlacement(const TWallSegment& s, const std::string& layerName, BandPlacement& p)
{
    p.grid = s.GetBandRange(layerName, p.bottom, p.top);
    Punkt origin, n;
    s.GetFaceNormal(origin, n);
    if (p.grid >= 0 && p.grid <= 2) {
        p.width = static_cast<float>(s.GetLength());
        p.first = Punkt(s.StartPoint.x, s.StartPoint.y, p.top);
        p.second = Punkt(s.StartPoint.x, s.StartPoint.y, p.bottom);
        p.third = Punkt(s.EndPoint.x, s.EndPoint.y, p.bottom);
        p.normal = n;
        return true;
    }
    // On the second side the points turn the other way, bottom edge first and height last, to go
    // with the negated normal.
    if (p.grid >= 3 && p.grid <= 5) {
        p.width = static_cast<float>(ObliczDL(TruncPoint(s.CornerAtStart), TruncPoint(s.CornerAtEnd)));
        p.first = Punkt(s.CornerAtEnd.x, s.CornerAtEnd.y, p.bottom);
        p.second = Punkt(s.CornerAtStart.x, s.CornerAtStart.y, p.bottom);
        p.third = Punkt(s.CornerAtStart.x, s.CornerAtStart.y, p.top);
        p.normal = -n;
        return true;
    }
    return false;
}

// The band's tile grid sized to the band, its placement in p; null for a
// layer that is no band of the segment.
static TVirtualGridCreator* SizedGrid(const TWallSegment& s, const std::string& layerName, BandPlacement& p)
{
    if (!ComputePlacement(s, layerName, p))
        return nullptr;
    TVirtualGridCreator* g = s.GridCreators[static_cast<std::size_t>(p.grid)].get();
    // The results are ignored because the setters return false until SetGridTile has supplied a
    // tile size.
    g->SetSurfaceWidth(p.width);
    g->SetSurfaceHeight(static_cast<float>(p.top - p.bottom));
    return g;
}

void TWallSegment::PlaceTileGrid(const std::string& layerName)
{
    BandPlacement p;
    // The tile sizes already in the creator are kept, so this can follow a change of the wall's
    // shape without the tile at hand.
    if (TVirtualGridCreator* g = SizedGrid(*this, layerName, p))
        g->SetPlacement(p.first, p.second, p.third, p.normal);
}

void TWallSegment::PlaceAllTileGrids()
{
    for (const char* name : kWallBandLayerNames)
        PlaceTileGrid(name);
}

void TWallSegment::SetGridTile(const TTile* tile, const std::string& layerName)
{
    if (!tile)
        return;
    BandPlacement p;
    TVirtualGridCreator* g = SizedGrid(*this, layerName, p);
    if (!g)
        return;
    // Both sides share one angle per band: grids 1 and 4 both read entry 1.
    const float a = BandTileAngles[p.grid % 3];
    const float x = static_cast<float>(tile->width);
    const float y = static_cast<float>(tile->height);
    if (a == 0.0f) {
        g->SetTileWidth(x);
        g->SetTileHeight(y);
    } else if (a == 90.0f) {
        // A quarter turn swaps the sides, so a 300 x 600 tile takes cells 600 wide and 300 high.
        // At angles other than 0 and 90 the sizes stay as they were.
        g->SetTileWidth(y);
        g->SetTileHeight(x);
    }
    // This comes after the sizes because the placement matrix is built from them.
    g->SetPlacement(p.first, p.second, p.third, p.normal);
}

TVirtualGridCreator* TWallSegment::GetTileGridCreator(const std::string& layerName) const
{
    for (int i = 0; i < 6; ++i) {
        if (!EqualsAsciiNoCase(layerName, kWallBandLayerNames[i]))
            continue;
        const float a = BandTileAngles[i % 3];
        // Cells are upright rectangles, so a band laid at another angle offers no grid, and
        // callers must expect null.
        if (a != 0.0f && a != 90.0f)
            return nullptr;
        return GridCreators[static_cast<std::size_t>(i)].get();
    }
    return nullptr;
}

void TWallSegment::BuildPlanRegion(float scale, std::int32_t offsetX, std::int32_t offsetY,
                                   int& count, const tessavo::RegionRect* bound)
{
    PlanPoints.clear();
    const std::vector<Point3> outline = GetOutline();
    std::vector<TPoint> pts;
    pts.reserve(5);
    for (const Point3& q : outline) {
        // Scaling comes before the offset: 2500 at scale 0.5 with offset 20 gives 1270.
        float x = static_cast<float>(q.x) * scale;
        float y = static_cast<float>(q.y) * scale;
        x += static_cast<float>(offsetX);
        y += static_cast<float>(offsetY);
        pts.push_back(TPoint{TruncToInt32(x), TruncToInt32(y)});
    }
    for (const TPoint& t : pts)
        PlanPoints.push_back(t);
    // The first point is repeated to close the outline, so PlanPoints holds five entries while
    // count and the region use four.
    PlanPoints.push_back(PlanPoints.front());
    count = 4;
    // This has to be noted before PlanRegion is replaced, since afterwards the checker's old
    // address matches nothing. The second test rules out two nulls counting as a match.
    const bool handedOut = HitChecker->GetRegion() == PlanRegion.get() && PlanRegion;
    // Kept as its outline however short the wall: the rows of five hundred
    // walls would add up.
    const tessavo::RegionPolygon quad{std::span<const TPoint>(pts.data(), 4), tessavo::FillMode::Winding};
    // Without a bound, the full int range stands in for one.
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    PlanRegion = std::make_unique<tessavo::Region>(tessavo::Region::Combined(
        std::span<const tessavo::RegionPolygon>(&quad, 1), {}, bound ? *bound : tessavo::RegionRect{lo, lo, hi, hi}));
    // A checker handed out earlier must not keep pointing at the old region.
    if (handedOut)
        HitChecker->SetRegion(PlanRegion.get());
    RegionsStale = 0;
}

THitChecker* TWallSegment::GetRegion()
{
    // The checker only borrows the region and remains the segment's own; BuildPlanRegion has to
    // run first for there to be a region to test against.
    HitChecker->SetRegion(PlanRegion.get());
    return HitChecker.get();
}
