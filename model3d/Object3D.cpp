/*
 * Builds, copies, measures and reshapes a mesh held as a list of layer pointers. The loops here
 * hand the face work to the layers and change the circle records along with them. Rotation and the
 * sizes are shared state: MeasureExtent sets the sizes, GetHalfSize derives the turning centre
 * from them, and ApplyRotation bakes the angles in about that centre, so a changed mesh is
 * measured before it is turned. TMeshLayerPlaces serves code that hangs many layers on a mesh and
 * relies on the index each layer carries.
 */
#include "model3d/Object3D.h"

#include <algorithm>
#include <cmath>

#include "geometry/Macierz.h"
#include "platform/codepage/NoCase.h"

using tessavo::platform::EqualsAsciiNoCase;

TObject3D::TObject3D()
{
    Clear();
    AlwaysVisible = false;
}

// Owned layers are deleted here; a layer marked Shared outlives the object and is left to its
// other holder.
TObject3D::~TObject3D() { Clear(); }

void TObject3D::Clear()
{
    Name.clear();
    ClearLayers();
    Position = Rotation = TargetSize = NativeSize = TFloat3{};
    Smooth = false;
    Visible = true;
    DrawFlag = true;
    SourceFileName.clear();
    PickingBase = 0;
}

void TObject3D::ClearLayers()
{
    for (TObject3DLayer* layer : Layers)
        if (!layer->Shared)
            delete layer;
    Layers.clear();
    Layers.shrink_to_fit();
    // The placement goes with the layers, so a caller that wants to keep it has to set it again
    // afterwards, as Assign does.
    Position = Rotation = TargetSize = NativeSize = TFloat3{};
    ModelName.clear();
}

void TObject3D::Assign(const TObject3D* source)
{
    // Tested before ClearLayers, which would otherwise delete the very layers to be copied.
    if (source == this)
        return;
    ClearLayers();
    if (!source)
        return;
    Position = source->Position;
    Rotation = source->Rotation;
    TargetSize = source->TargetSize;
    NativeSize = source->NativeSize;
    Smooth = source->Smooth;
    Name = source->Name;
    SourceFileName = source->SourceFileName;
    DrawFlag = source->DrawFlag;
    GroupNames = source->GroupNames;
    CircleGroups = source->CircleGroups;
    // Has to follow ClearLayers, since it appends. It ends by measuring, which replaces both sizes
    // copied above: a mesh 600 wide drawn at 1200 gives a copy of 600.
    CopyLayersFrom(source);
    Visible = source->Visible;
}

void TObject3D::CopyLayersFrom(const TObject3D* source)
{
    if (!source || source == this)
        return;
    for (const TObject3DLayer* from : source->Layers) {
        TObject3DLayer* to = AddNewLayer();
        to->Reset();
        to->Params = from->Params;
        // The faces carry the texture coordinates of that mapping's size.
        to->TextureWidth = from->TextureWidth;
        to->TextureHeight = from->TextureHeight;
        to->FacesMappedApart = from->FacesMappedApart;
        to->CopyFacesFrom(*from);
        // The copied Params brought the source's index along. Appended to an object of three
        // layers, the source's layer 0 must become 3.
        to->Params.Index = static_cast<int>(Layers.size()) - 1;
    }
    MeasureExtent();
}

void TObject3D::MakePlacedCopy(const TObject3D& model, float angleZ)
{
    // Assign measures the copy, and the turn uses half that size as its centre. This is the middle
    // of the mesh only if its minimum corner lies at the origin. Neither the turn nor the
    // mirroring measures again, so the sizes stay those of the unturned mesh.
    Assign(&model);
    SetRotation(0.0f, 0.0f, angleZ);
    ApplyRotation();
    MirrorX(0.0f);
    const bool sameLayers = model.Smooth && LayerCount() == model.LayerCount();
    if (!sameLayers) {
        SetSmoothNormals(true);
        return;
    }
    Smooth = true;
    for (int i = 0; i < LayerCount(); ++i) {
        TObject3DLayer* layer = Layer(i);
        const TObject3DLayer* from = model.Layer(i);
        // Normals can be taken over only while both layers have the same faces; a differing count
        // falls back to working them out from the copy.
        if (layer->FaceCount() != from->FaceCount()) {
            layer->ComputeSmoothNormals();
            continue;
        }
        // A normal turns as the corners do (the rotation baked last, without
        // its move); mirroring x turns the corners' order round, and with it
        // the sense of every normal worked out from them: (x, y, z) of the
        // turned normal becomes (-x, y, z) and then its opposite.
        const double* r = layer->RotationMatrix;  // column-major
        // Row by row: the first row of the rotation as it stands, the other two negated. The move
        // in r[12] to r[14] is left out, since a normal has no position. With an identity r, the
        // normal (0, 0, 1) becomes (0, 0, -1).
        const double turn[9] = {r[0], r[4], r[8], -r[1], -r[5], -r[9], -r[2], -r[6], -r[10]};
        layer->TakeSmoothNormalsOf(*from, turn);
    }
}

TObject3DLayer* TObject3D::AddNewLayer()
{
    auto* layer = new TObject3DLayer;
    Layers.push_back(layer);
    layer->Params.Index = static_cast<int>(Layers.size()) - 1;
    return layer;
}

TObject3DLayer* TObject3D::AddLayer(TObject3DLayer* layer)
{
    if (!layer)
        return nullptr;
    // A second entry for the same owned layer would make ClearLayers delete it twice.
    if (std::find(Layers.begin(), Layers.end(), layer) != Layers.end())
        return layer;
    return AppendLayer(layer);
}

TObject3DLayer* TObject3D::AppendLayer(TObject3DLayer* layer)
{
    if (!layer)
        return nullptr;
    Layers.push_back(layer);
    layer->Params.Index = static_cast<int>(Layers.size()) - 1;
    return layer;
}

bool TObject3D::RemoveLayer(TObject3DLayer* layer, bool deleteIt)
{
    auto it = std::find(Layers.begin(), Layers.end(), layer);
    if (it == Layers.end() || !layer)
        return false;
    Layers.erase(it);
    // When an owned layer is not deleted, it passes to the caller, since this object no longer
    // lists it.
    if (deleteIt && !layer->Shared)
        delete layer;
    return true;
}

int TMeshLayerPlaces::Find(TObject3D* mesh, const TObject3DLayer* layer)
{
    if (!mesh || !layer)
        return -1;
    // Renumbering costs one pass over the mesh, after which a lookup needs no search. Only the
    // pointer and the count are checked, so call Clear after layers have been reordered or
    // replaced without changing the count.
    if (mesh != numbered || mesh->LayerCount() != count) {
        for (int i = 0; i < mesh->LayerCount(); ++i)
            if (TObject3DLayer* on = mesh->Layer(i))
                on->Params.Index = i;
        numbered = mesh;
        count = mesh->LayerCount();
    }
    // Index is only a hint, since the layer may belong to another mesh. The range test comes first
    // so that Layer is not read outside the list.
    const int at = layer->Params.Index;
    return at >= 0 && at < mesh->LayerCount() && mesh->Layer(at) == layer ? at : -1;
}

int TMeshLayerPlaces::Append(TObject3D* mesh, TObject3DLayer* layer)
{
    if (!mesh || !layer)
        return -1;
    // Has to be read before the append changes the count. With 5 layers numbered and 5 present,
    // both become 6; if the mesh had grown elsewhere, the old count stays and the next Find
    // numbers it afresh.
    const bool current = mesh == numbered && mesh->LayerCount() == count;
    mesh->AppendLayer(layer);
    if (current)
        count = mesh->LayerCount();
    return mesh->LayerCount() - 1;
}

void TMeshLayerPlaces::Clear()
{
    numbered = nullptr;
    count = -1;
}

int TObject3D::FindLayerByName(const std::string& name) const
{
    for (std::size_t i = 0; i < Layers.size(); ++i)
        if (EqualsAsciiNoCase(Layers[i]->GetName(), name))
            return static_cast<int>(i);
    return -1;
}

void TObject3D::SetRotation(float x, float y, float z)
{
    // Not a modulo: 359 stays, while 359.5, 360 and 450 all become 0. Negative angles pass through
    // unchanged.
    auto wrap = [](float a) { return a > 359.0f ? 0.0f : a; };
    Rotation = {wrap(x), wrap(y), wrap(z)};
}

Point3 TObject3D::GetHalfSize() const
{
    return Point3{TargetSize.x / 2.0, TargetSize.y / 2.0, TargetSize.z / 2.0, 0};
}

Point3 TObject3D::GetCentre() const
{
    // A positive coordinate is the position itself, a negative one the position
    // plus the whole size, 0 half the size.
    float x = Position.x;
    float y = Position.y;
    // With a width of 600, x = 1000 gives a centre at 1000, x = -1000 gives -400 and x = 0 gives
    // 300. The height has no such cases: half of it is added to z whatever the sign.
    if (x > 0)
        x -= TargetSize.x / 2;
    else if (x < 0)
        x += TargetSize.x / 2;
    if (y > 0)
        y -= TargetSize.y / 2;
    else if (y < 0)
        y += TargetSize.y / 2;
    return Point3{static_cast<double>(TargetSize.x / 2 + x),
                  static_cast<double>(TargetSize.y / 2 + y),
                  static_cast<double>(TargetSize.z / 2 + Position.z), 0};
}

void TObject3D::SetColor(float r, float g, float b)
{
    // 51 gives 0.2. Values above 255 are not capped and come out above 1.
    auto part = [](float v) { return v < 0 ? 0.0f : v / 255.0f; };
    for (TObject3DLayer* layer : Layers) {
        layer->Params.Color[0] = part(r);
        layer->Params.Color[1] = part(g);
        layer->Params.Color[2] = part(b);
        layer->Params.Color[3] = 0.0f;
    }
}

void TObject3D::SetSmoothNormals(bool smooth)
{
    Smooth = smooth;
    for (TObject3DLayer* layer : Layers) {
        if (smooth)
            layer->ComputeSmoothNormals();
        else
            layer->ComputeFlatNormals();
    }
}

int TObject3D::SetLayerTexture(TTextureSource* manager, int layerIndex, int textureId,
                               int width, int height, bool tileGrid, float angle)
{
    if (!manager || textureId <= 0 || layerIndex < 0 || layerIndex >= LayerCount())
        return 0;
    TObject3DLayer* layer = Layers[static_cast<std::size_t>(layerIndex)];
    layer->Params.TextureManager = manager;
    layer->Params.TextureId = textureId;
    if (tileGrid)
        layer->MapTextureTileGrid(width, height);
    else
        layer->MapTextureStretched(width, height, angle);
    return 1;
}

// Takes the corners as they are stored, without Position or Rotation. Corners with x from -50 to
// 250 give a width of 300 and a returned x of -50. A size set through SetSize is overwritten.
Point3 TObject3D::MeasureExtent()
{
    float maxX = -100000.0f, maxY = -100000.0f, maxZ = -100000.0f;
    float minX = 100000.0f, minY = 100000.0f, minZ = 100000.0f;
    for (const TObject3DLayer* layer : Layers)
        for (const TFaceRef f : layer->Faces())
            for (const Point3& c : f.Corners()) {
                const float x = static_cast<float>(c.x);
                const float y = static_cast<float>(c.y);
                const float z = static_cast<float>(c.z);
                if (x > maxX) maxX = x;
                if (y > maxY) maxY = y;
                if (z > maxZ) maxZ = z;
                if (x < minX) minX = x;
                if (y < minY) minY = y;
                if (z < minZ) minZ = z;
            }
    NativeSize = {std::fabs(maxX - minX), std::fabs(maxY - minY), std::fabs(maxZ - minZ)};
    TargetSize = NativeSize;
    return Point3{minX, minY, minZ, 0};
}

void TObject3D::MoveToOrigin()
{
    const Point3 m = MeasureExtent();
    for (TObject3DLayer* layer : Layers)
        layer->ShiftCorners(Punkt{m.x, m.y, m.z});
    const std::size_t groups = std::min(GroupNames.size(), CircleGroups.size());
    for (std::size_t i = 0; i < groups; ++i)
        for (CCircle& circle : CircleGroups[i]) {
            circle.Centre[0] -= m.x;
            circle.Centre[1] -= m.y;
            circle.Centre[2] -= m.z;
        }
}

void TObject3D::MirrorX(float a)
{
    for (TObject3DLayer* layer : Layers)
        layer->MirrorX(a);
    // Reflection at x = a: with a = 100, a centre at 30 moves to 170.
    const double twoA = 2.0 * static_cast<double>(a);
    for (auto& group : CircleGroups)
        for (CCircle& circle : group)
            circle.Centre[0] = twoA - circle.Centre[0];
}

void TObject3D::ApplyRotation()
{
    // Taken once, in the mesh's own frame, so that faces and circle centres turn about the same
    // point and stay together.
    const Point3 half = GetHalfSize();
    const double centre[3] = {half.x, half.y, half.z};
    for (TObject3DLayer* layer : Layers)
        layer->ApplyRotation(Rotation.x, Rotation.y, Rotation.z, centre);

    const double rx = Rotation.x, ry = Rotation.y, rz = Rotation.z;
    const double rzDirection = 360.0 - rz;
    const double zero = 0.0;
    double forCentre[16], forDirection[16];
    MatrixFromRotationAngles(forCentre, &rx, &ry, &rz, &centre[0], &centre[1], &centre[2]);
    // A direction turns about the origin: moving it with the centre would leave
    // it pointing somewhere else entirely.
    MatrixFromRotationAngles(forDirection, &rx, &ry, &rzDirection, &zero, &zero, &zero);
    for (auto& group : CircleGroups)
        for (CCircle& circle : group) {
            float c[3] = {static_cast<float>(circle.Centre[0]), static_cast<float>(circle.Centre[1]),
                          static_cast<float>(circle.Centre[2])};
            TransformPointByMatrix(forCentre, c);
            float d[3] = {static_cast<float>(circle.Direction[0]),
                          static_cast<float>(circle.Direction[1]),
                          static_cast<float>(circle.Direction[2])};
            TransformPointByMatrix(forDirection, d);
            for (int k = 0; k < 3; ++k) {
                circle.Centre[k] = c[k];
                circle.Direction[k] = d[k];
            }
        }
    // The angles are now in the corners; left in place, they would be applied a second time by
    // ApplyTransform.
    Rotation = {0, 0, 0};
}
