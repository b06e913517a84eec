// DWX model reader on arbitrary bytes: both layouts; a model that loads is also
// written back and read again, which must succeed with the same meshes, each
// with the faces that still draw once the writer has quantised them (a face
// the coarser quantisation puts on one line draws nothing and is dropped).
// No model that loads holds more faces that draw than a model may.
#include <cstddef>
#include <cstdint>
#include <span>

#include "model3d/Dwx.h"
#include "model3d/KlasaDwx.h"
#include "model3d/Object3D.h"

namespace {

void RoundTrip(const TObject3D& o)
{
    KlasaDwx k;
    for (int li = 0; li < o.LayerCount(); ++li) {
        const TObject3DLayer* l = o.Layer(li);
        k.Definition.MeshNames.push_back(l->GetName());
        std::vector<CfaceF> faces;
        for (const TFaceRef f : l->Faces()) {
            CfaceF q;
            for (int c = 0; c < 4; ++c) {
                const Point3 p = f.Corner(c);
                q.Corners[c] = {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
            }
            q.EdgeFlags = static_cast<std::uint8_t>(f.EdgeMask());
            faces.push_back(q);
        }
        k.Definition.vcF.push_back(std::move(faces));
        k.BuildDwxPart(li);
        k.Definition.MeshColors.push_back(-1);
    }
    k.ComputeDwxScale();
    k.ComputeBounds();
    k.SetBasePoint(1, nullptr);
    std::vector<std::uint8_t> bytes;
    if (k.EncodeDwx(bytes) != DwxError::None)
        return;  // coordinates beyond what version 203 can hold
    TObject3D again;
    if (!again.ParseDwx(bytes) || again.LayerCount() != o.LayerCount())
        __builtin_trap();
    for (int li = 0; li < o.LayerCount(); ++li) {
        const auto& faces = k.Definition.vcF[static_cast<std::size_t>(li)];
        const auto& vertices = k.Definition.vcV[static_cast<std::size_t>(li)];
        int drawn = 0;
        for (const CfaceF& f : faces) {
            std::int32_t corners[4][3];
            for (int c = 0; c < 4; ++c) {
                const CpunktF& v = vertices[static_cast<std::size_t>(f.VertexIndices[c])];
                const float xyz[3] = {v.x, v.y, v.z};
                for (int a = 0; a < 3; ++a) {
                    std::int16_t q = 0;
                    QuantiseDwxCoordinate(xyz[a], k.Scale, q);
                    corners[c][a] = q;
                }
            }
            drawn += DwxFaceDrawable(corners) ? 1 : 0;
        }
        if (again.Layer(li)->FaceCount() != drawn || drawn > o.Layer(li)->FaceCount())
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    TObject3D o;
    if (o.ParseDwx(bytes)) {
        std::size_t faces = 0;
        for (const TObject3DLayer* l : o.Layers)
            faces += static_cast<std::size_t>(l->FaceCount());
        if (faces > kMaxDwxFaces)
            __builtin_trap();
        o.MeasureExtent();
        o.SetSmoothNormals(true);
        if (o.LayerCount() < 8)
            RoundTrip(o);
    }
    TObject3D o203;
    o203.ParseDwx203(bytes);
    return 0;
}
