#include "model3d/Tessellation.h"

#include <GL/glu.h>

#include <array>
#include <memory>

namespace {

// Collects GLU's output for one tessellation run (passed as the polygon data, so
// runs do not share state).
struct TessRun {
    std::vector<Point3> out;
    std::uint8_t edge = 1;
};

void OnBegin(GLenum, void*) {}
void OnEnd(void*) {}
void OnError(GLenum, void*) {}  // errors yield no triangles; nothing to report

void OnEdgeFlag(GLboolean flag, void* polygonData)
{
    static_cast<TessRun*>(polygonData)->edge = flag ? 1 : 0;
}

void OnVertex(void* vertexData, void* polygonData)
{
    auto* run = static_cast<TessRun*>(polygonData);
    const auto* xyz = static_cast<const GLdouble*>(vertexData);
    run->out.push_back(Point3{xyz[0], xyz[1], xyz[2], run->edge});
}

struct TessDeleter {
    void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

std::vector<Point3> Tessellate(const std::vector<std::vector<Point3>>& contours)
{
    // GLU keeps pointers to the coordinates until the polygon ends.
    std::vector<std::vector<std::array<GLdouble, 3>>> coords;
    coords.reserve(contours.size());
    for (const auto& contour : contours) {
        auto& c = coords.emplace_back();
        c.reserve(contour.size());
        for (const Point3& p : contour)
            c.push_back({p.x, p.y, p.z});
    }

    std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
    if (!tess)
        return {};
    // A zero normal lets GLU find the polygon's plane itself. No combine callback:
    // a contour that needs new vertices (self-crossing) gives no triangles.
    gluTessNormal(tess.get(), 0.0, 0.0, 0.0);
    gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(tess.get(), GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&OnEnd));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));
    // With an edge-flag callback GLU delivers independent triangles only.
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA,
                    reinterpret_cast<_GLUfuncptr>(&OnEdgeFlag));

    TessRun run;
    gluTessBeginPolygon(tess.get(), &run);
    for (auto& c : coords) {
        gluTessBeginContour(tess.get());
        for (auto& p : c)
            gluTessVertex(tess.get(), p.data(), p.data());
        gluTessEndContour(tess.get());
    }
    gluTessEndPolygon(tess.get());

    run.out.resize(run.out.size() / 3 * 3);
    return std::move(run.out);
}

std::vector<TFace3D> ToFaces(const std::vector<Point3>& corners)
{
    const std::size_t n = corners.size() / 3;
    std::vector<TFace3D> faces(n);
    for (std::size_t t = 0; t < n; ++t) {
        for (int k = 0; k < 3; ++k)
            faces[t].Corners[k] = corners[3 * t + static_cast<std::size_t>(k)];
        faces[t].Corners[3] = faces[t].Corners[2];
    }
    return faces;
}

}  // namespace

std::vector<Point3> TessellatePolygon(int count, const Point3* points)
{
    if (count < 3 || !points)
        return {};
    return Tessellate({std::vector<Point3>(points, points + count)});
}

std::vector<TFace3D> TessellatePolygonToFaces(const Point3* points, int count)
{
    return ToFaces(TessellatePolygon(count, points));
}

std::vector<TFace3D> TessellateContoursToFaces(const std::vector<std::vector<Point3>>& contours)
{
    return ToFaces(Tessellate(contours));
}
