#pragma once
// All wall segments of the room and what is derived from them as a whole:
// corner joins, splits where walls meet, floor polygons with their nesting,
// plan regions for hit tests, the plan picture and the 3D wall objects.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Punkt.h"
#include "walls/WallSegment.h"

class THitChecker;
class TStream;
class TTeksturyObiektu;
class TWallsBlockHost;
class TAppendedCorners;
enum class WallsBlockError;
class TFace3D;
class QPainter;
namespace tessavo { class Region; struct RegionRect; }

// The largest coordinate, thickness and height (mm) a wall segment may have:
// twice the longest wall the room start window makes. The plan regions keep
// the walls' outlines, so their size follows the walls, not the coordinates;
// what a hit test makes of them follows the rows it asks about.
inline constexpr double kMaxWallCoordinate = 200'000.0;
inline constexpr double kMaxWallThickness = 10'000.0;
inline constexpr double kMaxWallHeight = 100'000.0;
// Finite values within those limits (negative thickness and height are kept
// as callers give them).
bool IsSaneWallSegment(const Point3& start, const Point3& end, double thickness, double height);

// The smallest walls the editors make, less a margin for rounding. The
// draw-walls tool and its new-wall dialog make walls 1 to 10,000 mm high and
// 5 to 1,000 mm thick, the room start window 2,000 to 3,200 mm high and 150
// thick, the divisions 1 mm high and 0 thick. A drawn wall is at least 10 mm
// before its end snaps to a whole metre (in single precision, which may
// leave a millionth of a millimetre), and a wall is cut only more than
// 0.00001 mm from its ends. A face normal divides by length times height in
// single precision: below about 1e-38 it is infinite.
inline constexpr double kMinWallLength = 1e-9;      // mm, in the plan
inline constexpr double kMinWallHeight = 0.5;       // mm
inline constexpr double kMinWallThickness = 0.5;    // mm, unless exactly 0
// A wall as the editors make it: sane (above), its ends at least
// kMinWallLength apart in the plan, at least kMinWallHeight high, and 0 or
// at least kMinWallThickness thick. No zero, negative, denormal or NaN
// length, height or thickness passes. A project holds no other walls: the
// reader refuses them and the editing refuses to add them.
bool IsEditableWall(const Point3& start, const Point3& end, double thickness, double height);

class TWalls {
public:
    TWalls();
    ~TWalls();
    TWalls(const TWalls&) = delete;
    TWalls& operator=(const TWalls&) = delete;

    // ---- container ----
    void Clear();
    // Null, changing nothing, for equal ends and for values IsSaneWallSegment refuses.
    // The room outlines are rebuilt after the segment unless `outlines` is
    // false: a reader adding many segments builds them once after the last
    // (BuildRoomOutlines), which gives the same outlines.
    TWallSegment* AddSegment(const Point3& start, const Point3& end, std::uint8_t splitFlag,
                             double thickness, double height, std::int32_t groupId, bool outlines = true);
    // The same for a reader of outside data: the first `junctionFree`
    // segments are known to meet only at their ends (so only the new one is
    // looked at), and splitting stops where the walls would number more than
    // maxSegments; *splitStopped then says so. With `corners`, the corner
    // pass is kept up by it instead of run over all segments.
    TWallSegment* AddSegment(const Point3& start, const Point3& end, std::uint8_t splitFlag,
                             double thickness, double height, std::int32_t groupId, std::size_t junctionFree,
                             std::size_t maxSegments, bool* splitStopped, bool outlines = true,
                             TAppendedCorners* corners = nullptr);
    bool DeleteSegment(TWallSegment* segment);
    TWallSegment* GetSegment(unsigned index) const;
    int IndexOfSegment(const TWallSegment* segment) const;
    int SegmentCount() const { return static_cast<int>(Segments.size()); }
    void SetHeightOfAll(float height);
    float GetExtentX() const;
    float GetExtentY() const;
    void GetBoundingBox3D(Point3& min, Point3& max) const;
    int GetFloorPolygonCount() const { return static_cast<int>(FloorPolygons.size()); }
    float GetFloorTileAngle(int index) const;
    void SetFloorTileAngle(int index, float angle);
    std::vector<std::int32_t> GetInnerPolygons(int index) const;
    double GetMaxFloorLevel() const;
    int FindSegmentAtPoint(const Punkt& p) const;
    double MinDistanceToSegmentEnds(double x, double y, const TWallSegment* excluded) const;
    int FindNextSegmentOfGroup(std::int32_t group, int position) const;
    int FindPreviousSegmentOfGroup(std::int32_t group, int position) const;

    // ---- splitting and merging ----
    std::vector<TWallSegment*> MergeAlignedWalls();

    // ---- plan space and hit regions ----
    // The plan space centres the walls in a 10290 square: its offsets and
    // ranges move as the walls reach further (the frame of a project file's
    // places and of the rulers).
    static float GetPlanScale(const void* context = nullptr);
    void GetPlanOffset(const void* context, float& offX, float& offY) const;
    void GetPlanRangeX(const void* context, float& low, float& high) const;
    void GetPlanRangeY(const void* context, float& low, float& high) const;
    // The floor and walls regions and each wall's, in the walls' own
    // millimetres (offsets 0, scale 1), whatever the walls reach: made for
    // what is stale; nothing without a view record.
    void UpdateRegions(const void* viewRecord);
    // Width and height are the plan space's (10290 x 10290).
    void BuildFloorRegion(float scale, std::int32_t offsetX, std::int32_t offsetY,
                          std::int32_t width, std::int32_t height);
    // Where the regions are built, in plan space: the box of every wall's
    // line, with the plan's width or height to spare on each side. No element
    // stands farther out; a corner point far out there (the crossing of two
    // offset lines that run nearly in line, or a face normal that is not a
    // number) must not make a region of millions of rows.
    tessavo::RegionRect PlanBound(float scale, std::int32_t offsetX, std::int32_t offsetY,
                                  std::int32_t width, std::int32_t height) const;
    THitChecker* GetFloorRegion();
    THitChecker* GetWallsRegion();
    TWallSegment* GetNextSegment(const TWallSegment* segment) const;

    // ---- floor queries (the walls' millimetres) ----
    int FindFloorPolygonAt(double x, double y) const;
    bool IsPointOnFloor(double x, double y, std::int32_t radius) const;
    bool IsPolygonInsideFloor(const std::vector<Punkt>& points) const;
    std::int32_t CollectWallDivisions(std::vector<std::vector<Punkt>>& out, int s) const;
    std::int32_t CollectFloorDivisions(std::vector<std::vector<Punkt>>& out, int s) const;

    // ---- room outlines ----
    void MoveToOrigin();
    // Triangles of one floor polygon; empty for an index beyond the polygons.
    std::vector<TFace3D> TessellateFloorPolygon(int index, int& count) const;

    // ---- plan picture ----
    void DrawWalls2D(QPainter* canvas, const std::string& labels) const;

    // ---- the walls block of the project file (walls/WallsBlock.h) ----
    // Writes the block in the form of the given file version. False, writing
    // nothing, for a null stream; false when the stream cannot take the
    // bytes. The host (may be null) gives the zone keys and texture lookups.
    bool SaveToStream(TStream* stream, int version, TWallsBlockHost* host = nullptr) const;
    // Reads a block of the given file version; its segments replace the
    // walls (the project reader clears them first). False for a null stream
    // and for a block that does not read, with the reason in error: the
    // walls and the stream position are then as they were.
    bool LoadFromStream(TStream* stream, int version, TWallsBlockHost* host = nullptr,
                        WallsBlockError* error = nullptr);

    // ---- members, in their documented order ----
    std::vector<TWallSegment*> Segments;                    // owned
    std::vector<std::vector<Point3>> FloorPolygons;
    std::vector<float> FloorTileAngles;
    std::vector<std::uint16_t> FloorPolygonLevels;
    std::vector<std::vector<std::int32_t>> InnerPolygons;
    std::uint8_t RegionsStale = 1;
    std::unique_ptr<tessavo::Region> FloorRegion;           // null until built
    std::unique_ptr<tessavo::Region> WallsRegion;           // null until built
    std::unique_ptr<THitChecker> HitChecker;
    float DefaultHeight = 2600.0f;
    std::map<std::int32_t, std::int32_t> OutlineMap;
    std::unique_ptr<TTeksturyObiektu> WallTextures;
};

// The corner-join pass over all segments.
void UpdateCorners(TWalls* walls);

// The corner-join pass kept up while segments are appended one by one (a
// reader): after each Appended() the corners are those UpdateCorners would
// give, at the cost of the segments the new one meets rather than of all,
// unless a wall's free end corner lies on another's end point (then the
// whole pass runs).
class TAppendedCorners {
public:
    explicit TAppendedCorners(TWalls& walls);
    ~TAppendedCorners();
    TAppendedCorners(const TAppendedCorners&) = delete;
    TAppendedCorners& operator=(const TAppendedCorners&) = delete;
    // The last segment was just appended, and since the last pass nothing
    // else changed.
    void Appended();
    // Something else changed the walls and ran the pass itself (a cut).
    void Changed();

private:
    struct Index;
    std::unique_ptr<Index> index_;
};
// Cuts walls where another wall or division ends on them: the cuts that
// SplitOneAtJunction makes when called until it finds none, in its order,
// at a cost of a pass over the walls per cut. The first junctionFree
// segments are known to meet only at their ends. False when it stopped
// before every junction was cut, at maxSegments walls.
bool SplitAtJunctions(TWalls* walls, std::size_t junctionFree = 0,
                      std::size_t maxSegments = static_cast<std::size_t>(-1));
// The number of segments AddSegment would leave for these arguments: the
// new one, and with splitFlag the cuts where ends land on walls (which
// depend on the segments' ends alone). Counted on copies of the ends, without
// the corner pass, meshes or outlines that AddSegment makes again at every
// cut; the count stops at `limit` (ask with a limit one past the most a
// caller takes).
std::size_t SegmentCountAfterAdding(const TWalls& walls, const Point3& start, const Point3& end,
                                    std::uint8_t splitFlag, double thickness, double height, std::size_t limit);
bool SplitOneAtJunction(TWalls* walls);
TWallSegment* MergeOneAlignedPair(TWalls* walls, const std::vector<TWallSegment*>& absorbed);
// Room outlines and floor polygons from the segments.
void BuildRoomOutlines(TWalls* walls);

// The 3D mesh of one segment made a piece at a time (BuildWalls3D makes it
// at once, the same faces in the same order): the segment's strips and
// reveals are worked out when the build is made; each Step adds strips'
// faces, then reveal faces, until the mesh is whole or the time is up. The
// segment (and its openings) must stay as they were until the mesh is
// taken; a build dropped before frees what it made.
class TWallMeshBuild {
public:
    TWallMeshBuild(TWallSegment* segment, float planOffsetX, float planOffsetY, float planScale,
                   const float* lowerBandHeight, const float* decorBandHeight);
    ~TWallMeshBuild();
    TWallMeshBuild(const TWallMeshBuild&) = delete;
    TWallMeshBuild& operator=(const TWallMeshBuild&) = delete;

    // True once the mesh is whole; a piece at least each call.
    bool Step(std::chrono::steady_clock::time_point until);
    bool Whole() const;
    // The whole mesh, the caller's from then on (and the segment's
    // Built3DObject); null before it is whole or once taken.
    TObject3D* Take();
    TWallSegment* Segment() const;

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

// The 3D mesh of one segment; owned by the caller.
TObject3D* BuildWalls3D(TWallSegment* segment, float planOffsetX, float planOffsetY,
                        float planScale, const float* lowerBandHeight,
                        const float* decorBandHeight);
