// Drawing of mesh objects, their outlines and boxes, and the glass layer rules.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <utility>

#include "geometry/Macierz.h"
#include "model3d/Object3D.h"
#include "platform/codepage/NoCase.h"

namespace {

// Mesh data is in millimetres and GL works in metres: 2500 becomes 2.5.
constexpr double kMetresPerMillimetre = 0.001;

// Glass colour and transparency given to glass layers.
constexpr float kGlassColour[4] = {178.5f / 255.0f, 178.5f / 255.0f, 204.0f / 255.0f, 0.0f};
// Below 100, so that IsTransparentLayer goes on recognising the layer by its number, whatever its
// name.
constexpr int kGlassTransparency = 50;

std::string UpperAsciiName(const TObject3DLayer& layer)
{
    return tessavo::platform::UpperAscii(layer.GetName());
}

// Whether the name, its ASCII letters in upper case, holds `word` (upper
// case) at `at`.
bool HoldsAt(std::string_view name, std::size_t at, std::string_view word)
{
    if (at + word.size() > name.size())
        return false;
    // Only the name is folded. Both sides are compared as unsigned bytes, so that letters above
    // 0x7F match where char is signed.
    for (std::size_t i = 0; i < word.size(); ++i)
        if (tessavo::platform::FoldAscii(static_cast<unsigned char>(name[at + i])) !=
            static_cast<unsigned char>(word[i]))
            return false;
    return true;
}

int ClampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The walk shared by the glass rules: a front and a back position meet; a
// transparent layer at the front changes places with the nearest opaque one
// from the back. atFront may colour the front layer, or pass it over (false).
template <typename AtFront>
void MoveTransparentBehind(std::vector<TObject3DLayer*>& layers, AtFront atFront)
{
    // Layers from back onwards are transparent at every step. With T for transparent and O for
    // opaque, T1 O1 T2 O2 first swaps T1 with O2, passes O1, and stops at T2 because no opaque
    // layer lies behind it: O2 O1 T2 T1. The order within each kind is therefore not kept.
    std::size_t front = 0;
    std::size_t back = layers.size();
    while (front < back) {
        if (atFront(layers[front]) && TObject3D::IsTransparentLayer(layers[front])) {
            while (true) {
                --back;
                if (back == front)
                    break;
                if (!TObject3D::IsTransparentLayer(layers[back])) {
                    std::swap(layers[front], layers[back]);
                    break;
                }
            }
        }
        ++front;
    }
    for (std::size_t i = 0; i < layers.size(); ++i)
        layers[i]->Params.Index = static_cast<int>(i);
}

}  // namespace

// Pushes one matrix, so each call needs exactly one glPopMatrix. GL applies the calls to a vertex
// in reverse order: first the turn about the middle, then the move, and the scale last.
void TObject3D::ApplyTransform() const
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // A flat mesh has no extent along one axis; a scale of 1 avoids the division by zero.
    // Otherwise a native 600 drawn at 1200 gives 2.
    auto scale = [](float target, float native) { return native == 0.0f ? 1.0f : target / native; };
    glScalef(scale(TargetSize.x, NativeSize.x), scale(TargetSize.y, NativeSize.y),
             scale(TargetSize.z, NativeSize.z));
    glTranslatef(static_cast<float>((Position.x + TargetSize.x / 2) * kMetresPerMillimetre),
                 static_cast<float>((Position.y - TargetSize.y / 2) * kMetresPerMillimetre),
                 static_cast<float>(Position.z * kMetresPerMillimetre));
    const float hx = static_cast<float>(TargetSize.x / 2 * kMetresPerMillimetre);
    const float hy = static_cast<float>(TargetSize.y / 2 * kMetresPerMillimetre);
    const float hz = static_cast<float>(TargetSize.z / 2 * kMetresPerMillimetre);
    // Together with the opposite move after the turns, this puts the turning point at the middle
    // of the target size instead of the model's origin.
    glTranslatef(hx, hy, hz);
    glRotatef(Rotation.x, 1.0f, 0.0f, 0.0f);
    glRotatef(Rotation.y, 0.0f, 1.0f, 0.0f);
    glRotatef(Rotation.z, 0.0f, 0.0f, 1.0f);
    glTranslatef(-hx, -hy, -hz);
}

void TObject3D::Draw(bool oneSided, bool shadow, bool flaggedOnly, bool faceIds,
                     std::int32_t objectId)
{
    Draw(oneSided, shadow, flaggedOnly, faceIds, objectId, 0, Layers.size());
}

void TObject3D::Draw(bool oneSided, bool shadow, bool flaggedOnly, bool faceIds, std::int32_t objectId,
                     std::size_t first, std::size_t last)
{
    // Leaves before ApplyTransform pushes, so that pushes and pops stay balanced.
    if (!Visible)
        return;
    ApplyTransform();
    // Walls and floors are lit with the stronger specular colour.
    const unsigned char material = (Name == "SCIANA" || Name == "PODLOGA") ? 0 : 1;
    last = std::min(last, Layers.size());
    for (std::size_t i = first; i < last; ++i) {
        TObject3DLayer* layer = Layers[i];
        const int position = static_cast<int>(i);
        // Replaces the name on top of the selection stack, so in selection mode the caller must
        // have pushed one before. The name counts from the start of the whole list: with a
        // PickingBase of 100, layer 3 is 103 even when the range starts at 3. The unsigned sum
        // wraps instead of overflowing.
        glLoadName(static_cast<GLuint>(PickingBase) + static_cast<GLuint>(i));
        layer->Params.ElementMaterial = material;
        if (flaggedOnly && !DrawFlag)
            continue;
        // The modes have a fixed precedence: shadow wins over faceIds, and faceIds over objectId.
        if (shadow)
            layer->DrawShadow(oneSided);
        else if (faceIds)
            layer->Draw(oneSided, true, -1, -1);
        else if (objectId < 0)
            layer->Draw(oneSided, false, -1, -1);
        else
            layer->Draw(oneSided, false, position, objectId);
    }
    glPopMatrix();
}

void TObject3D::DrawLayers(bool oneSided, bool shadow, bool flaggedOnly)
{
    // With no names to load, a cleared draw flag can end the whole call here, where Draw still has
    // to walk the layers.
    if (!Visible || (flaggedOnly && !DrawFlag))
        return;
    const unsigned char material = (Name == "SCIANA" || Name == "PODLOGA") ? 0 : 1;
    for (TObject3DLayer* layer : Layers) {
        layer->Params.ElementMaterial = material;
        if (shadow)
            layer->DrawShadow(oneSided);
        else
            layer->Draw(oneSided, false, -1, -1);
    }
}

void TObject3D::DrawPart(std::size_t fromLayer, std::size_t fromFace, std::size_t toLayer, std::size_t toFace)
{
    if (!Visible)
        return;
    const unsigned char material = (Name == "SCIANA" || Name == "PODLOGA") ? 0 : 1;
    // A toFace of 0 means that nothing of toLayer is drawn, so the loop ends before it. From layer
    // 2, face 10, to layer 4, face 0 draws the rest of layer 2 and all of layer 3; with toFace 5,
    // faces 0 to 4 of layer 4 follow.
    const std::size_t end = std::min(toFace == 0 ? toLayer : toLayer + 1, Layers.size());
    for (std::size_t i = fromLayer; i < end; ++i) {
        TObject3DLayer* layer = Layers[i];
        layer->Params.ElementMaterial = material;
        layer->Draw(false, false, -1, -1, i == fromLayer ? fromFace : 0,
                    i == toLayer ? toFace : static_cast<std::size_t>(-1));
    }
}

void TObject3D::DrawSingleLayer(TObject3DLayer* layer, bool colourIds)
{
    if (!Visible)
        return;
    // Switched off only after the visibility test, since that return would skip the line that
    // switches it on again.
    if (!colourIds)
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    ApplyTransform();
    TObject3DLayer* chosen = layer ? layer : (Layers.empty() ? nullptr : Layers.front());
    // Pointers are compared before the layer is used, so one that is no longer listed draws
    // nothing.
    if (chosen && std::find(Layers.begin(), Layers.end(), chosen) != Layers.end()) {
        if (colourIds)
            chosen->Draw(false, true, -1, -1);
        else
            chosen->DrawNamedFaces();
    }
    glPopMatrix();
    if (!colourIds)
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Top and bottom follow the y axis: top is the smallest y, bottom the largest. When no layer has
// faces, the bounds keep their inverted start values, so callers must not use them after false.
bool TObject3D::GatherBox(int& left, int& top, int& right, int& bottom, int& topZ, int& bottomZ,
                          double matrix[16]) const
{
    left = 10000;
    top = 10000;
    right = -10000;
    bottom = -10000;
    topZ = -10000;
    bottomZ = 10000;
    LoadIdentityMatrix(matrix);
    bool any = false;
    for (const TObject3DLayer* layer : Layers) {
        // Copied before the test for faces, so an empty last layer also supplies the matrix.
        CopyMatrix(matrix, layer->InverseRotationMatrix);
        // A layer without faces has no bounds; its sentinel values would blow
        // the box up to hundreds of metres.
        if (layer->FaceCount() == 0)
            continue;
        int zExtent = 0;
        int zMin = 0;
        const TLayerBounds r = layer->GetBounds(true, zExtent, zMin);
        // Added as long long, since the sum may exceed int. A zMin of 100 and an extent of 720
        // give a top of 820.
        const int layerTop = ClampToInt(static_cast<long long>(zMin) + zExtent);
        if (!any) {
            // Seeded from the first real layer: fixed start values would clip
            // every object lying more than 10 m from the origin.
            left = r.Left;
            top = r.Top;
            right = r.Right;
            bottom = r.Bottom;
            topZ = layerTop;
            bottomZ = zMin;
            any = true;
            continue;
        }
        left = std::min(left, r.Left);
        top = std::min(top, r.Top);
        right = std::max(right, r.Right);
        bottom = std::max(bottom, r.Bottom);
        topZ = std::max(topZ, layerTop);
        bottomZ = std::min(bottomZ, zMin);
    }
    return any;
}

void TObject3D::DrawSelectionOutline(int index, float red, float green, float blue,
                                     float lineWidth)
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    ApplyTransform();
    if (index >= 0 && index < LayerCount()) {
        Layers[static_cast<std::size_t>(index)]->DrawBoundsBox(red, green, blue, lineWidth);
    } else {
        int left, top, right, bottom, topZ, bottomZ;
        double matrix[16];
        if (GatherBox(left, top, right, bottom, topZ, bottomZ, matrix)) {
            DrawBox(matrix, static_cast<float>(left), static_cast<float>(right),
                    static_cast<float>(top), static_cast<float>(bottom),
                    static_cast<float>(bottomZ), static_cast<float>(topZ), red, green, blue,
                    lineWidth);
            // The arrow lies 15 mm above the top of the box: a top at 720 puts it at 735.
            if (Name != "SCIANA")
                DrawFacingArrow(matrix, left, top, right, bottom,
                                ClampToInt(static_cast<long long>(topZ) + 15), red, green, blue,
                                lineWidth);
        }
    }
    glPopMatrix();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

void DrawFacingArrow(const double* matrix, std::int32_t left, std::int32_t top,
                     std::int32_t right, std::int32_t bottom, std::int32_t z, float red,
                     float green, float blue, float lineWidth)
{
    // Has to come before glBegin, inside which GL refuses it; the width stays set afterwards.
    glLineWidth(lineWidth);
    glColor3f(red, green, blue);
    // Converted before adding, since two large ints could overflow. Bounds 0 and 600 give 300.
    const double cx = (static_cast<double>(left) + right) * 0.5;
    const double cy = (static_cast<double>(top) + bottom) * 0.5;
    static constexpr int kOutline[7][2] = {{-20, 0},  {-20, 100}, {-50, 100}, {0, 200},
                                           {50, 100}, {20, 100},  {20, 0}};
    glBegin(GL_LINE_LOOP);
    for (const auto& d : kOutline) {
        float x = static_cast<float>(cx + d[0]);
        float y = static_cast<float>(cy + d[1]);
        float h = static_cast<float>(z);
        // The matrix works in millimetres, so the change to metres comes after it.
        TransformPointByMatrix(matrix, x, y, h);
        glVertex3d(x * kMetresPerMillimetre, y * kMetresPerMillimetre, h * kMetresPerMillimetre);
    }
    glEnd();
}

void TObject3D::GetBoundingBox(double min[3], double max[3]) const
{
    int left, top, right, bottom, topZ, bottomZ;
    double matrix[16];
    if (!GatherBox(left, top, right, bottom, topZ, bottomZ, matrix)) {
        for (int k = 0; k < 3; ++k)
            min[k] = max[k] = 0.0;
        return;
    }
    // A turned rectangle can have its extremes at any corner, so all four go through the matrix.
    const int corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int i = 0; i < 4; ++i) {
        float p[3] = {static_cast<float>(corners[i][0]), static_cast<float>(corners[i][1]), 0.0f};
        TransformPointByMatrix(matrix, p);
        double q[3];
        for (int k = 0; k < 3; ++k)
            q[k] = p[k] * kMetresPerMillimetre;
        // The first corner seeds both limits; starting from zero would stretch the box to the
        // origin.
        if (i == 0) {
            for (int k = 0; k < 3; ++k)
                min[k] = max[k] = q[k];
            continue;
        }
        for (int k = 0; k < 3; ++k)
            min[k] = std::min(min[k], q[k]);
        max[0] = std::max(max[0], q[0]);
        max[1] = std::max(max[1], q[1]);
        max[2] = std::max(max[2], topZ * kMetresPerMillimetre);
    }
}

bool TObject3D::IsTransparentLayer(const TObject3DLayer* layer)
{
    if (!layer)
        return false;
    if (layer->Params.Transparency < 100)
        return true;
    // Read in place, without an upper-case copy: the list's order asks it
    // of every layer of every mesh at each rebuild (walls of thousands of
    // inserted tiles among them).
    const std::string_view n = layer->GetName();
    // Folding changes only a to z, so the capital and the small form of the Windows-1250 letter
    // are listed separately.
    static constexpr std::string_view kGlass[] = {"SZYB", "SZKL", "SZK\xA3", "SZK\xB3", "PUSTAK"};
    bool dashS = false;  // a "-S" seen before
    for (std::size_t at = 0; at < n.size(); ++at) {
        const unsigned char c = tessavo::platform::FoldAscii(static_cast<unsigned char>(n[at]));
        if (c == '-' && !dashS && HoldsAt(n, at, "-S")) {
            // A name whose first "-S" is its end.
            if (at + 2 == n.size())
                return true;
            // Later ones no longer count: by name, "BOK-S" is glass and "A-SX-S" is not. The S
            // just passed is still looked at in the next round, so "X-SZYB" is found.
            dashS = true;
        } else if (c == 'S' || c == 'P') {
            // The branch lets through S and P alone, so a new word with another initial needs the
            // condition widened as well.
            for (const std::string_view glass : kGlass)
                if (static_cast<unsigned char>(glass[0]) == c && HoldsAt(n, at, glass))
                    return true;
        }
    }
    return false;
}

bool TObject3D::IsMirrorLayer(const TObject3DLayer* layer)
{
    return layer && UpperAsciiName(*layer).find("LUST") != std::string::npos;
}

bool TObject3D::HasTransparentLayer() const
{
    return std::any_of(Layers.begin(), Layers.end(),
                       [](const TObject3DLayer* l) { return IsTransparentLayer(l); });
}

void TObject3D::MoveTransparentLayersLast()
{
    MoveTransparentBehind(Layers, [](TObject3DLayer*) { return true; });
}

void TObject3D::PrepareGlassLayers()
{
    // The mirror test comes first, so a mirror reached from the front keeps its colour and place
    // even if its transparency is below 100.
    MoveTransparentBehind(Layers, [](TObject3DLayer* front) {
        if (IsMirrorLayer(front))
            return false;
        if (IsTransparentLayer(front)) {
            std::copy(std::begin(kGlassColour), std::end(kGlassColour), front->Params.Color);
            front->Params.Transparency = kGlassTransparency;
        }
        return true;
    });
}
