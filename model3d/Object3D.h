#pragma once
// TObject3D: the one kind of 3D thing (walls, floors, ceilings, placed catalogue
// elements, cupboards, models read from DWX files): an ordered list of layers of
// faces plus placement, name, drawing flags and the circle records of a model file.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "geometry/Punkt.h"
#include "model3d/Object3DLayer.h"

class TTextureSource;

// A circle record of a model file (56 bytes, the same in memory and on disk).
struct CCircle {
    double Centre[3] = {0, 0, 0};
    double Radius = 0;
    double Direction[3] = {0, 0, 1};  // unit normal of the circle's plane after loading
};
static_assert(sizeof(CCircle) == 56);

struct TFloat3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend constexpr bool operator==(const TFloat3&, const TFloat3&) = default;
};

// Why a model file was refused (see DwxErrorText).
enum class DwxError {
    None = 0,
    FileMissing,     // missing or empty file
    OpenFailed,      // cannot be opened or read
    TooLarge,        // more data than a model file may hold
    UnpackFailed,    // damaged compressed data
    BadMagic,        // not "DWX" / "dwx"
    BadVersion,      // version byte below 200
    Truncated,       // a field or a declared count runs past the end of the data
    BadCount,        // a negative count
    BadIndex,        // a face corner index at or beyond its mesh's vertex count
    BadScale,        // scale not a positive finite number small enough to matter
    TooManyFaces,    // more faces that draw than a model may have (kMaxDwxFaces)
    InconsistentModel,  // (writer) meshes, names, colours or vertex lists disagree
    ValueOutOfRange,    // (writer) a value that does not fit its field
    WriteFailed,        // (writer) the file could not be written
};
const char* DwxErrorText(DwxError e);

class TObject3D {
public:
    TObject3D();
    ~TObject3D();
    TObject3D(const TObject3D&) = delete;
    TObject3D& operator=(const TObject3D&) = delete;

    // Name, layers, placement and sizes cleared; visible and draw flag set.
    // Group names and circle groups stay.
    void Clear();
    // Deletes the owned (not shared) layers, empties the list; placement, sizes
    // and the model name cleared.
    void ClearLayers();
    // Deep copy of another object (null: only cleared of layers). The model name
    // is not copied; sizes become the copy's measured extent.
    void Assign(const TObject3D* source);
    // Appends copies of all layers of the source, then measures the extent.
    void CopyLayersFrom(const TObject3D* source);
    // This object made a placed copy of the model (Assign): turned by angleZ
    // degrees about z around its middle (SetRotation, ApplyRotation),
    // mirrored about x = 0 (MirrorX) and smoothed. The copy shares the
    // model's faces but for what the turn changes (its points and normals).
    // A model that carries smooth normals (SetSmoothNormals(true)) gives its
    // own, turned as the faces were: they are worked out once for all its
    // copies; otherwise they are worked out here (SetSmoothNormals(true)).
    void MakePlacedCopy(const TObject3D& model, float angleZ);

    TObject3DLayer* AddNewLayer();
    // Null gives null; a listed layer is returned as it is; otherwise appended.
    TObject3DLayer* AddLayer(TObject3DLayer* layer);
    // AddLayer for a layer the caller knows is not listed (a mesh of many
    // layers is not searched for it).
    TObject3DLayer* AppendLayer(TObject3DLayer* layer);
    // Unlinks the first entry equal to the layer and deletes it when asked and it
    // is not shared. Indices of later layers are left as they are.
    bool RemoveLayer(TObject3DLayer* layer, bool deleteIt);
    // First layer whose name matches ignoring the case of A-Z; -1 when none.
    int FindLayerByName(const std::string& name) const;
    int LayerCount() const { return static_cast<int>(Layers.size()); }
    TObject3DLayer* Layer(int i) const { return Layers[static_cast<std::size_t>(i)]; }

    void SetPosition(float x, float y, float z) { Position = {x, y, z}; }
    void SetElevation(float z) { Position.z = z; }
    void SetSize(float x, float y, float z) { TargetSize = {x, y, z}; }
    // Angles above 359 become 0.
    void SetRotation(float x, float y, float z);
    Point3 GetHalfSize() const;
    Point3 GetCentre() const;
    // Every layer's colour from 0..255 components (negative ones taken as 0).
    void SetColor(float r, float g, float b);
    void SetSmoothNormals(bool smooth);
    int SetLayerMaterial(TTextureSource* manager, int layerIndex, const std::string& remoteName,
                         const std::string& localName, int width, int height, bool tileGrid,
                         float angle, std::int32_t colour, float transparency, bool unused);
    int SetLayerTexture(TTextureSource* manager, int layerIndex, int textureId, int width,
                        int height, bool tileGrid, float angle);

    // Minimum corner of all faces; native and target size := the extent.
    Point3 MeasureExtent();
    void MoveToOrigin();
    void MirrorX(float a);
    // Bakes the rotation angles into the faces and circle records.
    void ApplyRotation();

    // Model files (DWX). On failure the layers, circle groups and sizes are left
    // exactly as they were and LastDwxError() says why.
    bool LoadFromFile(const std::filesystem::path& fileName);
    bool ParseDwx(std::span<const std::uint8_t> data);
    // The version-203 layout, whatever the version byte says.
    bool ParseDwx203(std::span<const std::uint8_t> data);
    DwxError LastDwxError() const { return lastDwxError; }

    // ---- Drawing and queries (Object3DDraw.cpp); GL work in metres ----

    // Pushes the modelview matrix and multiplies the object's placement onto it:
    // scale target/native size, move to the position, turn about the middle of
    // the target size. The caller pops it (the Draw functions pop their own).
    void ApplyTransform() const;
    // Every layer of a visible object under the selection name PickingBase + i:
    // shadow silhouettes, face picking colours, plain colour (objectId < 0) or
    // the picking colour of objectId and the layer's position. flaggedOnly skips
    // drawing (not the names) when the draw flag is clear.
    void Draw(bool oneSided, bool shadow, bool flaggedOnly, bool faceIds, std::int32_t objectId);
    // The same for layers [first, last) alone: a very large mesh drawn in
    // parts, each with its placement.
    void Draw(bool oneSided, bool shadow, bool flaggedOnly, bool faceIds, std::int32_t objectId, std::size_t first,
              std::size_t last);
    // The layers as Draw draws them in colour (shadow: as silhouettes), with
    // neither the placement nor the selection names: what a display list of
    // the object holds, so that copies of one model placed apart can share one.
    void DrawLayers(bool oneSided, bool shadow, bool flaggedOnly);
    // What DrawLayers draws (in colour, both sides) from face fromFace of
    // layer fromLayer up to face toFace of layer toLayer, that one not drawn:
    // a part of a very large mesh's list.
    void DrawPart(std::size_t fromLayer, std::size_t fromFace, std::size_t toLayer, std::size_t toFace);
    // One layer (null: the first) for face picking: face colours with colourIds,
    // otherwise depth and one selection name per face with colour writes off.
    void DrawSingleLayer(TObject3DLayer* layer, bool colourIds);
    // The wire box of layer index, or (index outside the list) of the whole
    // object with a facing arrow unless it is a wall. Lighting and texturing off
    // meanwhile, switched on again afterwards. An object without faces draws
    // nothing for the whole-object box.
    void DrawSelectionOutline(int index, float red, float green, float blue, float lineWidth);
    // The box in metres in the object's model frame (position, size and rotation
    // not applied). Layers without faces add nothing; no faces at all: zeros.
    void GetBoundingBox(double min[3], double max[3]) const;

    // Glass: transparency below 100, a name ending in "-S" (its first "-S"), or
    // one containing SZYB, SZKL, SZK followed by a Windows-1250 capital or small
    // L-stroke (0xA3, 0xB3) or PUSTAK;
    // only a-z are upper-cased. Null is not transparent.
    static bool IsTransparentLayer(const TObject3DLayer* layer);
    // Mirrors: the upper-cased name contains LUST.
    static bool IsMirrorLayer(const TObject3DLayer* layer);
    bool HasTransparentLayer() const;
    // Glass layers get the glass colour and 50% transparency and go behind the
    // others (mirrors are left alone at the front); indices renumbered.
    void PrepareGlassLayers();
    // Transparent layers behind the opaque ones; indices renumbered.
    void MoveTransparentLayersLast();

    TFloat3 Position;
    TFloat3 Rotation;    // degrees about x, y, z
    TFloat3 TargetSize;  // size the object is drawn at
    TFloat3 NativeSize;  // extent of the mesh itself
    bool Smooth = false;
    std::string ModelName;       // model file once a load succeeded
    std::string SourceFileName;  // last model file that could be opened
    std::vector<TObject3DLayer*> Layers;  // owned unless the layer is shared
    std::vector<std::string> GroupNames;
    std::vector<std::vector<CCircle>> CircleGroups;  // parallel to GroupNames
    std::string Name;
    bool Visible = true;
    bool AlwaysVisible = false;
    bool DrawFlag = true;
    std::int32_t PickingBase = 0;

private:
    DwxError lastDwxError = DwxError::None;
    // Bounds of all layers in whole millimetres and the last layer's inverse
    // rotation matrix; false when no layer has a face.
    bool GatherBox(int& left, int& top, int& right, int& bottom, int& topZ, int& bottomZ,
                   double matrix[16]) const;
};

// Where a mesh's layers lie while layers are hung on it, a pass that only
// appends to the mesh: each layer carries its place (its Index), numbered
// afresh when the mesh is first asked about and whenever its count is not
// what the last append here left, so that a mesh of a hundred thousand
// layers is asked about each without a map of them.
class TMeshLayerPlaces {
public:
    // The layer's place on the mesh; -1 when it is not on it.
    int Find(TObject3D* mesh, const TObject3DLayer* layer);
    // Appends the layer to the mesh and answers its place.
    int Append(TObject3D* mesh, TObject3DLayer* layer);
    void Clear();

private:
    const TObject3D* numbered = nullptr;
    int count = -1;  // the mesh's layers when last numbered or appended to here
};

// The arrow outline over a box (millimetres, mapped by the column-major
// matrix): a 40 mm shaft from the box centre along +y to 100 mm, a 100 mm wide
// head to 200 mm, at height z.
void DrawFacingArrow(const double* matrix, std::int32_t left, std::int32_t top,
                     std::int32_t right, std::int32_t bottom, std::int32_t z, float red,
                     float green, float blue, float lineWidth);
