#pragma once
// One straight piece of wall in the room plan: a line from a start point to an
// end point with a thickness and a height, its outer corners (set by the
// corner-join pass), its tile bands on both faces with their grids, the doors
// and windows set into it, its texture slots and its plan region.
// The same type carries the wall and floor divisions (told apart by GroupId).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Punkt.h"
#include "platform/region/TPoint.h"
#include "walls/VirtualGrid.h"
#include "walls/WallOpenings.h"

class THitChecker;
class TObject3D;
class TObject3DLayer;
class TFace3D;
class TTile;
class TDaneTeksturyObiektu;
namespace tessavo { class Region; struct RegionRect; }

// Texture assignments read from a project file: zone (layer) name and texture id.
using TLoadedTextureList = std::vector<std::pair<std::string, int>>;

// The six band layers that carry a tile grid, in the order of GridCreators.
extern const char* const kWallBandLayerNames[6];

class TWallSegment {
public:
    TWallSegment();
    ~TWallSegment();
    TWallSegment(const TWallSegment&) = delete;
    TWallSegment& operator=(const TWallSegment&) = delete;

    void ResetDerivedState();
    bool IsAlignedWith(const TWallSegment* other) const;

    int GetBandOfLayerIndex(int layerIndex) const;
    static int GetBandOfLayer(const TObject3DLayer* layer);
    static int GetBandOfLayerName(const std::string& name);
    int GetBandRange(const std::string& layerName, std::int32_t& bottom, std::int32_t& top) const;

    void PlaceTileGrid(const std::string& layerName);
    void PlaceAllTileGrids();
    void SetGridTile(const TTile* tile, const std::string& layerName);
    TVirtualGridCreator* GetTileGridCreator(const std::string& layerName) const;

    void GetFaceNormal(Punkt& origin, Punkt& normal) const;
    std::vector<Point3> GetOutline() const;   // start, end, end corner, start corner
    // With a bound, the region holds only the outline's pixels inside it (the
    // walls pass the plan's, TWalls::PlanBound).
    void BuildPlanRegion(float scale, std::int32_t offsetX, std::int32_t offsetY, int& count,
                         const tessavo::RegionRect* bound = nullptr);
    THitChecker* GetRegion();
    double GetLength() const;

    // 3D (walls/Walls3D.cpp, walls/WallStrips.cpp, walls/TileClipping.cpp)
    TObject3D* BuildObject3D(float planOffsetX, float planOffsetY, float planScale,
                             const float* lowerBandHeight, const float* decorBandHeight);
    // Fits a tile face to the wall: cut at the ends of the wall side, limited
    // to the wall's height and to the band of the layer, and cut around the
    // openings. Either the face is changed in place (empty result), or it is
    // destroyed and the pointer set to null (it lay wholly in an opening), or
    // the result holds the pieces that replace it (owned by the caller, who
    // also deletes the face).
    std::vector<TFace3D*> BuildTileLayerFaces(TFace3D*& face, int& count,
                                              const std::string& layerName) const;
    // What BuildObject3D (with the wall's own band heights) makes the mesh
    // from, and what fits tiles and inserts to it: the ends and corners, the
    // thickness, the height, the bands and their tile angles, the kind, the
    // openings in their order and the plan's frame, as exact numbers. Equal
    // inputs make an equal mesh.
    std::vector<double> MeshInputs(float planOffsetX, float planOffsetY, float planScale) const;

    // ---- members, in their documented order ----
    Point3 CornerAtStart{};
    Point3 CornerAtEnd{};
    std::uint8_t CornerAtStartSet = 0;
    std::uint8_t CornerAtEndSet = 0;
    TObject3D* Built3DObject = nullptr;                       // not owned
    std::unique_ptr<tessavo::Region> PlanRegion;   // owned; null until built
    std::unique_ptr<THitChecker> HitChecker;                  // owned
    std::uint8_t RegionsStale = 1;
    std::vector<TPoint> PlanPoints;                       // closed outline (5 points) or empty
    float DirectionAngle = 0.0f;
    std::vector<TFace3D*> RevealFaces;                        // scratch of a 3D build, owned
    float PlanOffsetX = 0.0f;
    float PlanOffsetY = 0.0f;
    float PlanScale = 1.0f;
    std::vector<TDaneTeksturyObiektu*> TextureSlots;          // records not owned
    Point3 StartPoint{};
    Point3 EndPoint{};
    float Thickness = 0.0f;
    float LowerBandHeight = 1200.0f;
    float DecorBandHeight = 100.0f;
    float BandTileAngles[3] = {0.0f, 0.0f, 0.0f};
    float Height = 2600.0f;
    std::uint8_t SplitFlag = 0;
    std::int32_t GroupId = 0;
    TObject3D* Object3D = nullptr;                            // not owned
    TWallSegment* SplitParent = nullptr;                      // not owned
    std::unique_ptr<TWallOpeningList> Openings;               // owned list, openings not owned
    std::unique_ptr<TLoadedTextureList> LoadedTextures;       // owned, may be null
    std::vector<std::unique_ptr<TVirtualGridCreator>> GridCreators;  // always six

private:
    void FreeRevealFaces();
};

// x, y and z equal with no tolerance (the edge flag plays no part).
inline bool SameXYZ(const Point3& a, const Point3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
