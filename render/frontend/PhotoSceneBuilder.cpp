#include "render/frontend/PhotoSceneBuilder.h"

#include "geometry/Macierz.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "model3d/TextureSource.h"
#include "view3d/ObjectNames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Light points above this height (millimetres) light a little further.
constexpr double kHighLightMm = 2350.0;

// Normals of a placed mesh: the transpose of the inverse of the placement's
// turning part (which also keeps them upright under uneven scaling). The
// faces are handed to the engine in world space, so their normals must be too.
class NormalTransform {
public:
    explicit NormalTransform(const double* m) {
        // Cofactors of the upper 3x3 (column-major m[4c + r]).
        auto a = [m](int r, int c) { return m[4 * c + r]; };
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                cof_[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
            }
        const double det = a(0, 0) * cof_[0][0] + a(0, 1) * cof_[0][1] + a(0, 2) * cof_[0][2];
        usable_ = std::isfinite(det) && std::abs(det) > 1e-12;
        sign_ = det < 0.0 ? -1.0 : 1.0;
    }

    PunktF operator()(const Punkt& n) const {
        const PunktF unchanged{static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
        if (!usable_) return unchanged;
        double out[3];
        for (int r = 0; r < 3; ++r) out[r] = sign_ * (cof_[r][0] * n.x + cof_[r][1] * n.y + cof_[r][2] * n.z);
        const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        if (!(length > 1e-12)) return unchanged;
        return {static_cast<float>(out[0] / length), static_cast<float>(out[1] / length),
                static_cast<float>(out[2] / length)};
    }

private:
    double cof_[3][3] = {};
    double sign_ = 1.0;
    bool usable_ = false;
};

// A colour component (0 to 1) as a byte; out-of-range and non-numbers are
// held to the range instead of spilling into the next byte.
std::uint32_t ColourByte(float component) {
    const double c = std::isfinite(component) ? std::clamp(static_cast<double>(component), 0.0, 1.0) : 0.0;
    return static_cast<std::uint32_t>(c * 255.0);
}

}  // namespace

ObiektSceny MakeSceneObject(const TObject3D& object, const TObject3DLayer& layer, const double world[16],
                            int floorTileKind) {
    ObiektSceny s;
    s.minX = s.minY = s.minZ = 1e11;
    s.maxX = s.maxY = s.maxZ = -1e11;

    const TLayerParameters& params = layer.Params;
    // The photo binds its textures itself: a tile's key is its tile's
    // picture, shared by every key of it, turned here and grouted as it is
    // drawn, as the 3D view's Bind lays them.
    const TTextureLook look = params.TextureManager && params.TextureId > 0 ? params.TextureManager->Look(params.TextureId)
                                                                            : TTextureLook{params.TextureId};
    s.textureId = look.name;
    s.grouted = look.name > 0 && look.grouted ? 1 : 0;
    s.groutColour = static_cast<std::uint32_t>(look.groutColour) & 0x00FFFFFFu;
    const int turn = look.name > 0 ? look.turn : 0;

    const NormalTransform turnNormal(world);
    s.faces.reserve(layer.Faces().size());
    for (const TFaceRef face : layer.Faces()) {
        MFace f;
        for (int i = 0; i < 4; ++i) {
            const Point3 c = face.Corner(i);
            float p[3] = {static_cast<float>(c.x * 0.001), static_cast<float>(c.y * 0.001),
                          static_cast<float>(c.z * 0.001)};
            TransformPointByMatrix(world, p);
            f.corners[i] = {p[0], p[1], p[2]};
            s.minX = std::min(s.minX, static_cast<double>(p[0]));
            s.maxX = std::max(s.maxX, static_cast<double>(p[0]));
            s.minY = std::min(s.minY, static_cast<double>(p[1]));
            s.maxY = std::max(s.maxY, static_cast<double>(p[1]));
            s.minZ = std::min(s.minZ, static_cast<double>(p[2]));
            s.maxZ = std::max(s.maxZ, static_cast<double>(p[2]));
            const TTexCoord t = face.TexCoord(i);
            double u = t.u, v = t.v;
            TTextureLook::Turn(turn, u, v);
            f.texCoords[i][0] = static_cast<float>(u);
            f.texCoords[i][1] = static_cast<float>(v);
            f.normals[i] = turnNormal(face.VertexNormal(i));
        }
        s.faces.push_back(f);
    }

    s.objectName = object.Name;
    // Opacity in percent; a value outside 0..100 from a model or a record is
    // held to it (it would otherwise wrap round to some other opacity).
    const double opacity = std::clamp(static_cast<double>(params.Transparency), 0.0, 100.0);
    s.alpha = static_cast<std::uint8_t>(static_cast<int>(opacity * 0.01 * 255.0) & 0xFF);
    s.colour = ColourByte(params.Color[0]) | (ColourByte(params.Color[1]) << 8) | (ColourByte(params.Color[2]) << 16);
    // The 3D view draws a textured layer in white, whatever its colour; the
    // photo tints the picture with it. A textured layer that was never given a
    // colour (a single tile inserted into a wall) would come out black: it
    // shows its picture untinted instead.
    if (s.colour == 0 && s.textureId > 0) s.colour = 0x00FFFFFFu;
    s.hidden = 0;

    using tessavo::platform::EqualsAsciiNoCase;
    const bool mirrorLayer = TObject3D::IsMirrorLayer(&layer);
    const bool floor = EqualsAsciiNoCase(s.objectName, view3d::kFloorName);
    const bool roomSurface =
        floor || EqualsAsciiNoCase(s.objectName, view3d::kWallName) ||
        EqualsAsciiNoCase(s.objectName, view3d::kCeilingName);
    s.reflect = 0;
    s.mirror = 0;
    s.mirrorTarget = 0;
    s.mirrorBlur = 0;  // sharp, for the floor and every mirror alike
    s.phongStrength = roomSurface ? 0 : 100;
    if (floor) {
        // A tiled floor shines; any other floor only a trace.
        s.reflect = floorTileKind == 0 ? 1 : 50;
        s.mirror = 1;
        s.mirrorTarget = 0;
    }
    if (mirrorLayer) {
        s.reflect = 255;
        s.mirror = 1;
        s.mirrorTarget = 1;
    }
    return s;
}

void SetLightFromPoint(swiatlo& light, const Punkt& position, const Punkt& direction) {
    light.position[0] = static_cast<float>(position.x);
    light.position[1] = static_cast<float>(position.y);
    light.position[2] = static_cast<float>(position.z);
    light.position[3] = 1.0f;
    light.direction[0] = static_cast<float>(direction.x);
    light.direction[1] = static_cast<float>(direction.y);
    light.direction[2] = static_cast<float>(direction.z);
    // The height as the single-precision value the light holds, in millimetres.
    const bool high = static_cast<double>(static_cast<float>(position.z)) * 1000.0 > kHighLightMm;
    light.nearPlane = 0.05f;
    light.farPlane = high ? 2.72f : 2.665f;
    light.brightness = high ? 0.2f : 0.164f;
    light.attenuation = high ? 0.56 : 0.724;
    light.angle = 90.0f;
    light.colour[0] = 1.0f;
    light.colour[1] = 1.0f;
    light.colour[2] = 0.95f;
    light.on = light.active = light.phong = light.directed = light.shadowDirty = 1;
}

void SetPhotoSceneDefaults(FotoRender& settings) {
    settings.shadowMapSize = 1024;
    settings.reflections = 1;
    settings.enabled = 1;
    settings.quality = 4;
    settings.ambient[0] = settings.ambient[1] = settings.ambient[2] = 0.3f;
    settings.ambient[3] = 1.0f;
    settings.backgroundColour = 0x00FFFFFFu;
}
