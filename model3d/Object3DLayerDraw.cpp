// Drawing of mesh layers and the picking colour codes.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "geometry/Macierz.h"
#include "model3d/Object3DLayer.h"
#include "model3d/TextureSource.h"
#include "platform/codepage/NoCase.h"

namespace {

constexpr double kMetresPerMillimetre = 0.001;

// Saturates instead of wrapping, so a number too large for its digits still gives a colour in
// range: 300 becomes 255, where a plain cast would give 44.
std::uint8_t ClampDigit(long long v)
{
    return static_cast<std::uint8_t>(std::clamp<long long>(v, 0, 255));
}

void SetColour(TPickingColour c)
{
    glColor3f(static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
              static_cast<float>(c.b) / 255.0f);
}

// Pictures with an alpha channel (".png", any case) are laid once over every
// face, whatever texture coordinates the faces carry.
bool HasPngTexture(const TObject3DLayer& layer)
{
    return tessavo::platform::EqualsAsciiNoCase(
        std::filesystem::path(layer.GetTextureFileName()).extension().string(), ".png");
}

// Emits one corner of face f; k must be 0 to 3, since it also indexes the fixed picture
// coordinates. For the back only the normal is turned round; the winding comes from the order in
// which DrawFaces asks for the corners.
void Corner(const TFaceStore& s, std::size_t f, int k, bool png, bool back)
{
    const Punkt& n = s.VertexNormal(f, k);
    if (back)
        glNormal3d(-n.x, -n.y, -n.z);
    else
        glNormal3d(n.x, n.y, n.z);
    static constexpr double kPngCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (png) {
        glTexCoord2d(kPngCoords[k][0], kPngCoords[k][1]);
    } else {
        const TTexCoord t = s.TexCoord(f, k);
        glTexCoord2d(t.u, t.v);
    }
    const Punkt& c = s.PointOf(f, k);
    glVertex3d(c.x * kMetresPerMillimetre, c.y * kMetresPerMillimetre,
               c.z * kMetresPerMillimetre);
}

}  // namespace

// Writes the face index as three digits in base 255, red the highest: 70000 gives (1, 19, 130).
// From 65025 * 256 on, red saturates and the index can no longer be read back.
TPickingColour FacePickingColour(int face)
{
    if (face < 0)
        return {};
    const long long f = face;
    return {ClampDigit((f / 255) / 255), ClampDigit((f / 255) % 255), ClampDigit(f % 255)};
}

// Red and green hold the object id in base 255 and blue the layer number as it is: object 1000,
// layer 7 gives (3, 235, 7). Ids up to 65279 and layers up to 255 survive the round trip; negative
// numbers count as 0.
TPickingColour ObjectPickingColour(int objectId, int layerNumber)
{
    const long long b = std::max(objectId, 0);
    return {ClampDigit(b / 255), ClampDigit(b % 255), ClampDigit(std::max(layerNumber, 0))};
}

// Undoes FacePickingColour with 65025 = 255 * 255: (1, 19, 130) is 65025 + 4845 + 130 = 70000.
int DecodeFacePickingColour(TPickingColour c)
{
    return c.r * 65025 + c.g * 255 + c.b;
}

void DecodeObjectPickingColour(TPickingColour c, int& objectId, int& layerNumber)
{
    objectId = c.r * 255 + c.g;
    layerNumber = c.b;
}

// Face picking wins over object picking, which needs both numbers non-negative; otherwise the
// layer is drawn with its material.
void TObject3DLayer::Draw(bool oneSided, bool facePicking, int layerNumber, int objectId, std::size_t first,
                          std::size_t last) const
{
    if (!Params.Visible)
        return;
    if (facePicking) {
        DrawFaces(oneSided, 0, true, first, last);
        return;
    }
    // Neither picking path touches texture, blending or lighting, so the caller must have set
    // these up for flat colours, or the codes read back would differ.
    if (layerNumber >= 0 && objectId >= 0) {
        SetColour(ObjectPickingColour(objectId, layerNumber));
        DrawFaces(oneSided, 0, false, first, last);
        return;
    }

    glDisable(GL_TEXTURE_2D);
    // Despite its name, Transparency counts as opacity in percent: 100 is opaque, 70 gives alpha
    // 0.7. An override below 100 replaces it rather than multiplying: 70 with an override of 40
    // gives 0.4.
    float alpha = static_cast<float>(Params.Transparency) * 0.01f;
    if (Params.OpacityOverride < 100)
        alpha = static_cast<float>(Params.OpacityOverride) * 0.01f;
    // Lit alpha is the diffuse alpha, so it carries the layer's alpha too (for
    // when colour material is off); the other alphas play no part.
    const float ambient[4] = {0.0015f, 0.0015f, 0.0015f, 1.0f};
    const float diffuse[4] = {0.4f, 0.4f, 0.4f, alpha};
    const float plainSpecular[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    // Walls and floors shine: the element-material flag is cleared for them.
    const float strongSpecular[4] = {50.0f, 50.0f, 50.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR,
                 Params.ElementMaterial == 0 ? strongSpecular : plainSpecular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 15.0f);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);

    // Blending left on by an earlier layer is cleared first. The alpha test is switched off for
    // opaque layers only; a blended layer leaves it as found.
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (Params.Transparency < 100 || Params.OpacityOverride < 100)
        glEnable(GL_BLEND);
    else
        glDisable(GL_ALPHA_TEST);

    glColor4f(Params.Color[0], Params.Color[1], Params.Color[2], alpha);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);

    // White replaces the layer's colour so that a modulated picture is not tinted, while the alpha
    // still applies.
    if (Params.TextureManager && Params.TextureId > 0) {
        Params.TextureManager->Bind(Params.TextureId);
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        glEnable(GL_TEXTURE_2D);
    }
    DrawFaces(oneSided, 0, false, first, last);
    if (Params.TextureManager)
        Params.TextureManager->Unbind();
}

// Face f gets the name f + 1, which leaves 0 free. glLoadName needs a name already on the stack,
// so the caller must have pushed one.
void TObject3DLayer::DrawNamedFaces() const
{
    if (!Params.Visible)
        return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    DrawFaces(true, 1, false);
}

void TObject3DLayer::DrawShadow(bool oneSided) const
{
    if (!Params.Visible)
        return;
    // A texture still bound would be mixed into the flat shadow colour.
    if (Params.TextureManager)
        Params.TextureManager->Unbind();
    glColor4f(0.1f, 0.1f, 0.1f, 0.3f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    DrawFaces(oneSided, 0, false);
    glDisable(GL_BLEND);
}

// A firstName above 0 turns naming on. Without names all faces share one glBegin/glEnd pair; with
// names each face needs its own, because glLoadName is not allowed between the two.
void TObject3DLayer::DrawFaces(bool oneSided, int firstName, bool perFaceColours, std::size_t first,
                               std::size_t last) const
{
    const bool png = HasPngTexture(*this);
    const bool named = firstName > 0;
    if (!named)
        glBegin(GL_QUADS);
    // A last beyond the store is cut to its size, and a first at or past the end draws nothing.
    const std::size_t count = std::min(last, store.Size());
    for (std::size_t f = first; f < count; ++f) {
        if (named) {
            // Names count in GLuint, as the name stack does.
            glLoadName(static_cast<GLuint>(firstName) + static_cast<GLuint>(f));
            glBegin(GL_QUADS);
        }
        // The code comes from the index in the store, not the distance from first, so a partial
        // range gives each face the same colour as a full draw.
        if (perFaceColours)
            SetColour(FacePickingColour(static_cast<int>(f)));
        for (int k = 0; k < 4; ++k)
            Corner(store, f, k, png, false);
        // Going from corner 3 down to 0 reverses the winding, which together with the negated
        // normal makes a proper second side under culling and lighting.
        if (!oneSided)
            for (int k = 3; k >= 0; --k)
                Corner(store, f, k, png, true);
        if (named)
            glEnd();
    }
    if (!named)
        glEnd();
}

void TObject3DLayer::DrawBoundsBox(float red, float green, float blue, float lineWidth) const
{
    if (!Params.Visible)
        return;
    int zExtent = 0;
    int zMin = 0;
    const TLayerBounds r = GetBounds(true, zExtent, zMin);
    // GetBounds gives a height, not a top: zMin 100 with extent 2500 ends at 2600. The sum is made
    // in long long so that it cannot overflow int.
    DrawBox(InverseRotationMatrix, static_cast<float>(r.Left), static_cast<float>(r.Right),
            static_cast<float>(r.Top), static_cast<float>(r.Bottom), static_cast<float>(zMin),
            static_cast<float>(static_cast<long long>(zMin) + zExtent), red, green, blue,
            lineWidth);
}

// Draws the twelve edges: a loop of four at each height, then four uprights. The line width stays
// set afterwards.
void DrawBox(const double* matrix, float x1, float x2, float y1, float y2, float h1, float h2,
             float red, float green, float blue, float lineWidth)
{
    glColor3f(red, green, blue);
    glLineWidth(lineWidth);
    // The matrix is applied in millimetres, before scaling to metres. The parameters are copies,
    // so changing them in place leaves the box's corners intact.
    auto vertex = [matrix](float x, float y, float z) {
        TransformPointByMatrix(matrix, x, y, z);
        glVertex3d(x * kMetresPerMillimetre, y * kMetresPerMillimetre, z * kMetresPerMillimetre);
    };
    for (const float h : {h1, h2}) {
        glBegin(GL_LINE_LOOP);
        vertex(x1, y1, h);
        vertex(x2, y1, h);
        vertex(x2, y2, h);
        vertex(x1, y2, h);
        glEnd();
    }
    glBegin(GL_LINES);
    for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y1}, std::pair{x1, y2},
                               std::pair{x2, y2}}) {
        vertex(x, y, h1);
        vertex(x, y, h2);
    }
    glEnd();
}
