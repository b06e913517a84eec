#pragma once
// Mesh layers: a list of faces sharing one appearance (colour, transparency,
// texture, name). TTileObject3DLayer also points at the catalogue tile laid on it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Punkt.h"
#include "model3d/Face3D.h"
#include "model3d/FaceStore.h"

class TTextureSource;
class TTile;

// The appearance of a layer, handed around by value.
struct TLayerParameters {
    float Color[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // red, green, blue, alpha (alpha carried only)
    std::string Name;
    int Index = 0;              // position in the mesh object's layer list
    int Transparency = 100;     // percent; 100 is opaque
    int OpacityOverride = 100;  // percent; below 100 it replaces the transparency as alpha
    float UnitFactor = 0.001f;  // carried and copied
    bool Visible = true;
    unsigned char SpareFlag = 0;        // carried and copied
    unsigned char ElementMaterial = 1;  // written by the mesh object before each draw
    float SmoothingThreshold = 0.9f;    // smallest normal dot product that still averages
    int TextureId = 0;                  // 0: no texture
    TTextureSource* TextureManager = nullptr;  // not owned
    std::string TextureName1;  // texture names carried with the layer and copied
    std::string TextureName2;
    int FurtherValue = 0;      // carried and copied
    // The texture name field of the model file's mesh, when it came from one.
    std::string ModelTextureName;
};

// Integer bounds of a layer in millimetres.
struct TLayerBounds {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

class TObject3DLayer {
public:
    TObject3DLayer();
    virtual ~TObject3DLayer();
    TObject3DLayer(const TObject3DLayer&) = delete;
    TObject3DLayer& operator=(const TObject3DLayer&) = delete;

    // Parameters and mapping fields back to their defaults; faces deleted.
    void Reset();
    // Every face deleted, their memory freed.
    void ClearFaces();

    TLayerParameters GetParameters() const { return Params; }
    void SetName(const std::string& name) { Params.Name = name; }
    const std::string& GetName() const { return Params.Name; }

    // A new face with these corners (coordinates and edge flags), edge mask and normal.
    void AddQuad(const Point3& c0, const Point3& c1, const Point3& c2, const Point3& c3);
    // Appends a copy of the face: its corners, edge flags, normals, texture
    // coordinates and source face number, and with takeOwnership its name too;
    // a face handed over (takeOwnership) is deleted once copied. The given
    // face's edge mask is refreshed from its corner flags first. Null adds nothing.
    void AddFace(TFace3D* face, bool takeOwnership);

    // A default face appended (corners at the origin with their edges drawn,
    // no normal): what a face costs the layer's storage.
    TFaceRef AppendNewFace();

    int FaceCount() const { return static_cast<int>(store.Size()); }
    // A face of the layer, read through accessors named as the face's fields
    // (Corner(k), Normal(), VertexNormal(k), TexCoord(k), EdgeMask(), ...).
    // Valid until a face is added or taken out.
    TFaceRef Face(int i) const { return TFaceRef(store, static_cast<std::size_t>(i)); }
    // The faces in drawing order.
    TFaceRange Faces() const { return TFaceRange(store); }
    // Room for n faces in all, made by AddQuad or AddFace, without growing again.
    void ReserveFaces(std::size_t n);
    // Face i made a copy of the face on its own, name included (what editing
    // a face of the layer comes to). Nothing for a number outside the layer.
    void ReplaceFace(int i, const TFace3D& face);
    // Takes the face out of the layer, as a face on its own (name included).
    std::unique_ptr<TFace3D> RemoveFace(int i);
    // Bytes the faces take.
    std::size_t FaceBytes() const;
    // The faces of the other layer instead of this one's: corners, edge flags,
    // normals, texture coordinates, source face numbers; not their names.
    void CopyFacesFrom(const TObject3DLayer& other);
    // Every corner moved back by the offset (millimetres): corner - by.
    void ShiftCorners(const Punkt& by);
    // The storage itself, for the model readers that build a layer's faces.
    TFaceStore& FaceStorage() { return store; }
    const TFaceStore& FaceStorage() const { return store; }
    // What the faces draw, summed up (TFaceStore::DrawDigest).
    TFaceDigest FacesDigest() const { return store.DrawDigest(); }

    void ComputeFlatNormals();
    // Averages vertex normals of exactly coincident corners whose face normals
    // agree within the smoothing threshold.
    void ComputeSmoothNormals();
    // The smooth normals of a layer this one is a copy of (the same faces,
    // its points turned since by an orthogonal map, its face normals worked
    // out again): the same corners share a value, each value the other's
    // mapped by `turn` (row-major 3 x 3; a map that mirrors turns the
    // normals' sense with the corners' order, so it is given negated) and
    // made a unit again. The other layer's references are shared, not copied.
    void TakeSmoothNormalsOf(const TObject3DLayer& other, const double (&turn)[9]);
    // Corners mirrored about the plane x = mirrorX; normals recomputed.
    void MirrorX(float mirrorX, float unused = 0.0f);
    // Corners turned about the centre by the angles (degrees); the matrix and its
    // inverse are kept for bounds and outlines.
    void ApplyRotation(float ax, float ay, float az, const double centre[3]);
    bool GetFacePlanePoints(int faceNumber, Point3& a, Point3& b, Point3& c) const;
    TLayerBounds GetBounds(bool throughMatrix, int& zExtent, int& zMin) const;
    // File name the texture manager registered for the layer's texture id.
    std::string GetTextureFileName() const;
    // Sum of the face areas divided by the divisor (0 counts as 1).
    double GetSurfaceArea(double divisor) const;

    // Texture coordinates: a texture-sized grid on the first face's plane
    // (each face's own with FacesMappedApart).
    void MapTextureStretched(int width, int height, float angle);
    // Texture coordinates: tiles counted from the layer's bounds (each face's
    // own with FacesMappedApart).
    void MapTextureTileGrid(int width, int height);

    // ---- Drawing (Object3DLayerDraw.cpp). Plain GL on the current context;
    // vertices go to GL in metres (millimetres x 0.001). The 3D view owns the
    // rest of the state: lighting, colour material, depth test, the name stack.

    // In colour (material, blending, texture) when layerNumber or objectId is
    // negative; in the object picking colour (ObjectPickingColour) when both are
    // 0 or more; with facePicking in the per-face picking colours.
    // Only the faces first..last-1 when given (a part of a very large mesh).
    void Draw(bool oneSided, bool facePicking, int layerNumber, int objectId, std::size_t first = 0,
              std::size_t last = static_cast<std::size_t>(-1)) const;
    // One-sided faces, each under its own selection name from 1, no texture, no
    // blending: for picking a face through the name stack.
    void DrawNamedFaces() const;
    // The dark translucent silhouette of the shadow pass.
    void DrawShadow(bool oneSided) const;
    // Emits the faces as quads (front corners 0..3, then unless one-sided the back
    // 3..0 with negated normals). firstName > 0: face f in its own batch under the
    // name firstName + f. perFaceColours: face f in FacePickingColour(f).
    void DrawFaces(bool oneSided, int firstName, bool perFaceColours, std::size_t first = 0,
                   std::size_t last = static_cast<std::size_t>(-1)) const;
    // Wire box of the bounds (through the rotation matrix), mapped back by the
    // inverse rotation matrix.
    void DrawBoundsBox(float red, float green, float blue, float lineWidth) const;

    TLayerParameters Params;
    bool Shared = false;  // another owner deletes it; a mesh object only unlinks it
    double InverseRotationMatrix[16];  // column-major
    double RotationMatrix[16];         // column-major; the rotation last baked in
    float PhotoRenderValue = 0.0f;
    int TextureWidth = -1;   // millimetres, of the last mapping
    int TextureHeight = -1;
    float SurfaceLength = 0.0f;  // true length of the wall side; 0 when unset
    // Each face takes the texture as a layer of that one face would: its own
    // grid origin and bounds. The reveals of a wall's openings share a layer
    // per zone this way, each still tiled from its own corner.
    bool FacesMappedApart = false;

private:
    friend class TTileLayer3DList;
    // Where the tile insert list that owns the layer keeps it (none for any
    // other layer): the list checks it against its own entry before use.
    std::size_t insertListPosition = static_cast<std::size_t>(-1);

    // The mappings over the faces first..end-1, as if they were the layer.
    void MapStretched(std::size_t first, std::size_t end, int width, int height, float angle);
    void MapWallTileGrid(std::size_t first, std::size_t end, int width, int height);
    TLayerBounds BoundsOf(std::size_t first, std::size_t end, bool throughMatrix, int& zExtent, int& zMin) const;

    TFaceStore store;
};

// Wire box x1..x2, y1..y2, heights h1 and h2 (millimetres), each corner mapped by
// the column-major matrix and drawn in metres: two closed loops and four posts.
void DrawBox(const double* matrix, float x1, float x2, float y1, float y2, float h1, float h2,
             float red, float green, float blue, float lineWidth);

// Picking colours: base-255 digits, each component a byte (value / 255 in GL).
// The lower digits never reach 255; the highest digit is clamped to 255 here as
// GL clamps it, so faces from 16,646,400 and object ids from 65,280 saturate.
struct TPickingColour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend constexpr bool operator==(const TPickingColour&, const TPickingColour&) = default;
};
// Face f: ((f div 255) div 255, (f div 255) mod 255, f mod 255). Negative f gives black.
TPickingColour FacePickingColour(int face);
// Object id b, layer a: (b div 255, b mod 255, a); negative values count as 0.
TPickingColour ObjectPickingColour(int objectId, int layerNumber);
// The readers of a picked pixel.
int DecodeFacePickingColour(TPickingColour c);
void DecodeObjectPickingColour(TPickingColour c, int& objectId, int& layerNumber);

class TTileObject3DLayer : public TObject3DLayer {
public:
    explicit TTileObject3DLayer(TTile* tile);
    ~TTileObject3DLayer() override;

    TTile* Tile = nullptr;  // not owned; may be null
};
