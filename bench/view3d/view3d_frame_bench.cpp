// One frame of a tiled room with shadows on, at 1280 x 720 on the EGL fixture,
// against drawing the same triangles from one vertex buffer in one draw call
// in the same context. Prints milliseconds per frame, frames a second and the
// ratio; the goal is a ratio of at most 2 and at least 30 frames a second.
// The last line gives the verdict on both; the exit status is 0 when both are
// met, 1 when either is missed, 2 when there is no GL context to measure in.
//
// The room: 4 x 3 m, walls 2.6 m high built by the walls library, each wall's
// three bands covered with 20 x 25 cm tiles as faces of their own, a floor of
// 2.5 x 2.5 cm mosaic, and a bath and a cabinet that cast shadows.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "catalogue/TileTexture.h"
#include "model3d/Object3D.h"
#include "tests/support/egl_surface.h"
#include "tests/support/gl_context.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kRounds = 9;
constexpr int kFramesPerRound = 8;
constexpr double kRatioGoal = 2.0;   // frame against the same triangles in one draw call
constexpr double kFramesGoal = 30.0; // frames a second

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Point3 P(double x, double y, double z) { return Point3{x, y, z, 1}; }

// A tile picture: a glazed face with a grout border.
QImage TilePicture(QColor glaze)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(225, 222, 215));
    QPainter p(&image);
    p.fillRect(2, 2, 60, 60, glaze);
    p.fillRect(8, 8, 24, 24, glaze.lighter(108));
    return image;
}

// Replaces every face of the layer by pieces of at most w x h (millimetres,
// along the face's first edge and its second), each with texture coordinates
// 0..1: one face per tile.
void CutIntoTiles(TObject3DLayer* layer, double w, double h)
{
    std::vector<std::unique_ptr<TFace3D>> old;
    while (layer->FaceCount() > 0)
        old.push_back(layer->RemoveFace(0));
    for (const auto& f : old) {
        const Point3& a = f->Corners[0];
        const Point3& b = f->Corners[1];
        const Point3& d = f->Corners[3];
        const Punkt u(b.x - a.x, b.y - a.y, b.z - a.z), v(d.x - a.x, d.y - a.y, d.z - a.z);
        const int nu = std::max(1, static_cast<int>(std::ceil(Length(u) / w)));
        const int nv = std::max(1, static_cast<int>(std::ceil(Length(v) / h)));
        auto at = [&](int i, int j) {
            const double s = static_cast<double>(i) / nu, t = static_cast<double>(j) / nv;
            return P(a.x + u.x * s + v.x * t, a.y + u.y * s + v.y * t, a.z + u.z * s + v.z * t);
        };
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) {
                TFace3D tile;
                tile.Corners[0] = at(i, j);
                tile.Corners[1] = at(i + 1, j);
                tile.Corners[2] = at(i + 1, j + 1);
                tile.Corners[3] = at(i, j + 1);
                tile.ComputeNormal();
                tile.TexCoords[0] = {0, 0};
                tile.TexCoords[1] = {1, 0};
                tile.TexCoords[2] = {1, 1};
                tile.TexCoords[3] = {0, 1};
                layer->AddFace(&tile, false);
            }
    }
}

void Paint(TObject3DLayer* layer, TTextureManager& textures, int texture)
{
    layer->Params.TextureManager = &textures;
    layer->Params.TextureId = texture;
    layer->Params.Color[0] = layer->Params.Color[1] = layer->Params.Color[2] = 1.0f;
}

TObject3D* Box(const char* name, double x0, double y0, double z0, double x1, double y1, double z1)
{
    auto* o = new TObject3D();
    o->Name = name;
    TObject3DLayer* l = o->AddNewLayer();
    l->Params.Color[0] = l->Params.Color[1] = l->Params.Color[2] = 0.95f;
    l->AddQuad(P(x0, y0, z1), P(x1, y0, z1), P(x1, y1, z1), P(x0, y1, z1));
    l->AddQuad(P(x0, y0, z0), P(x1, y0, z0), P(x1, y0, z1), P(x0, y0, z1));
    l->AddQuad(P(x1, y1, z0), P(x0, y1, z0), P(x0, y1, z1), P(x1, y1, z1));
    l->AddQuad(P(x0, y1, z0), P(x0, y0, z0), P(x0, y0, z1), P(x0, y1, z1));
    l->AddQuad(P(x1, y0, z0), P(x1, y1, z0), P(x1, y1, z1), P(x1, y0, z1));
    return o;
}

struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
};

// Every quad of the scene as the frame emits it (front, and the reversed
// back), as two triangles each.
std::vector<Vertex> SceneTriangles(const std::vector<TObject3D*>& objects)
{
    std::vector<Vertex> out;
    for (const TObject3D* o : objects)
        for (const TObject3DLayer* l : o->Layers)
            for (const TFaceRef f : l->Faces()) {
                auto vertex = [&](int k, bool back) {
                    const Point3 c = f.Corner(k);
                    const Punkt& n = f.VertexNormal(k);
                    const TTexCoord t = f.TexCoord(k);
                    const double s = back ? -1.0 : 1.0;
                    return Vertex{{static_cast<float>(c.x * 0.001), static_cast<float>(c.y * 0.001),
                                   static_cast<float>(c.z * 0.001)},
                                  {static_cast<float>(s * n.x), static_cast<float>(s * n.y),
                                   static_cast<float>(s * n.z)},
                                  {static_cast<float>(t.u), static_cast<float>(t.v)}};
                };
                for (const bool back : {false, true}) {
                    const int order[4] = {back ? 3 : 0, back ? 2 : 1, back ? 1 : 2, back ? 0 : 3};
                    for (const int k : {0, 1, 2, 0, 2, 3})
                        out.push_back(vertex(order[k], back));
                }
            }
    return out;
}

}  // namespace

int main()
{
    tessavo::test::HeadlessGL gl(kWidth, kHeight);
    tessavo::test::EglSurface surface(gl);
    TMyOpenGL view(surface, kWidth, kHeight);
    if (!view.ContextReady()) {
        std::fprintf(stderr, "no GL context: %s\n", view.ContextError().c_str());
        std::printf("verdict: could not measure (no GL context)\n");
        return 2;
    }
    TTextureManager& textures = *view.GetTextureManager();
    const int wallTile = textures.UploadBitmap(TilePicture(QColor(120, 160, 200)));
    const int decorTile = textures.UploadBitmap(TilePicture(QColor(60, 80, 140)));
    const int mosaic = textures.UploadBitmap(TilePicture(QColor(200, 200, 190)));

    // The walls, built and mirrored into the scene as the document does.
    TWalls walls;
    const Point3 corners[4] = {{0, 0, 0, 0}, {4000, 0, 0, 0}, {4000, 3000, 0, 0}, {0, 3000, 0, 0}};
    for (int i = 0; i < 4; ++i)
        walls.AddSegment(corners[i], corners[(i + 1) % 4], 0, 100, 2600, 0);
    int tileFaces = 0;
    for (TWallSegment* s : walls.Segments) {
        s->LowerBandHeight = 1200;
        s->DecorBandHeight = 250;
        TObject3D* mesh = s->BuildObject3D(0, 0, 1.0f, &s->LowerBandHeight, &s->DecorBandHeight);
        mesh->MirrorX(0.0f);
        for (TObject3DLayer* l : mesh->Layers) {
            const std::string& name = l->GetName();
            if (name == "SCIANA_PLYTKI" || name == "SCIANA_DECOR" || name == "SCIANA_KOLOR") {
                CutIntoTiles(l, 200, 250);
                tileFaces += l->FaceCount();
                Paint(l, textures, name == "SCIANA_DECOR" ? decorTile : wallTile);
            } else {
                Paint(l, textures, textures.GetTexture("", "", 0xE0E0E0, false));
            }
        }
        view.AddObject(mesh);
    }
    // The floor: mosaic of 2.5 cm inside the walls (scene x -4..0, y 0..3).
    auto* floor = new TObject3D();
    floor->Name = "PODLOGA";
    TObject3DLayer* floorLayer = floor->AddNewLayer();
    floorLayer->AddQuad(P(-4000, 0, 0), P(0, 0, 0), P(0, 3000, 0), P(-4000, 3000, 0));
    CutIntoTiles(floorLayer, 25, 25);
    tileFaces += floorLayer->FaceCount();
    Paint(floorLayer, textures, mosaic);
    floor->DrawFlag = false;
    view.AddObject(floor);
    // Furniture casting shadows.
    view.AddObject(Box("bath", -3900, 100, 300, -2200, 850, 600));
    view.AddObject(Box("cabinet", -600, 2500, 0, -100, 2950, 850));
    for (TObject3D* o : view.GetObjects())
        if (o->Name == "SCIANA")
            o->DrawFlag = false;  // walls cast no shadow

    Kamera& camera = view.GetParameters()->camera;
    camera.eye = Punkt(-0.3, -1.2, 2.2);
    camera.direction = Normalized(Punkt(-2.2, 2.0, 0.6) - camera.eye);
    camera.distance = 4.0;
    camera.fieldOfView = 60;
    camera.UpdateUpVector();
    view.State().SetShadowsOn(true);

    // Frames: the first compiles the display lists.
    auto start = Clock::now();
    view.Render(true, false);
    glFinish();
    const double firstFrame = Milliseconds(start);
    if (const char* picture = std::getenv("TESSAVO_BENCH_PICTURE"))
        view.RenderToImage(false).save(picture);

    // The same triangles from one vertex buffer in one draw call.
    const std::vector<Vertex> triangles = SceneTriangles(view.GetObjects());
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(Vertex)),
                 triangles.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    auto drawOnce = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view.SetupProjection();
        const Punkt c = camera.eye + camera.direction * 10.0;
        gluLookAt(camera.eye.x, camera.eye.y, camera.eye.z, c.x, c.y, c.z, camera.up.x, camera.up.y,
                  camera.up.z);
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        textures.Bind(mosaic);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, position)));
        glNormalPointer(GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, uv)));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    };
    drawOnce();
    glFinish();
    // The machine may be busy with other work: the two are timed in turns,
    // and each is the median of its rounds.
    std::vector<double> frames, singles;
    for (int round = 0; round < kRounds; ++round) {
        start = Clock::now();
        for (int i = 0; i < kFramesPerRound; ++i)
            view.Render(true, false);
        glFinish();
        frames.push_back(Milliseconds(start) / kFramesPerRound);
        start = Clock::now();
        for (int i = 0; i < kFramesPerRound; ++i)
            drawOnce();
        glFinish();
        singles.push_back(Milliseconds(start) / kFramesPerRound);
    }
    const double frame = Median(frames);
    const double single = Median(singles);
    glDeleteBuffers(1, &buffer);

    std::printf("renderer: %s\n", gl.renderer().c_str());
    std::printf("scene: %d tile faces, %zu triangles drawn two-sided, %dx%d, shadows on\n", tileFaces,
                triangles.size() / 3, kWidth, kHeight);
    std::printf("first frame (compiles display lists): %.1f ms\n", firstFrame);
    std::printf("frame: %.2f ms (%.1f frames a second; fastest round %.2f ms)\n", frame, 1000.0 / frame,
                *std::min_element(frames.begin(), frames.end()));
    std::printf("one vertex buffer, one draw call: %.2f ms (fastest round %.2f ms)\n", single,
                *std::min_element(singles.begin(), singles.end()));
    const double ratio = frame / single;
    const double perSecond = 1000.0 / frame;
    std::printf("ratio: %.2f (goal: at most %.0f; at least %.0f frames a second)\n", ratio, kRatioGoal,
                kFramesGoal);
    if (!(frame > 0.0 && single > 0.0)) {
        std::printf("verdict: could not measure (no time taken)\n");
        return 2;
    }
    const bool ratioMet = ratio <= kRatioGoal;
    const bool framesMet = perSecond >= kFramesGoal;
    std::printf("verdict: goal %s: ratio %.2f %s %.0f, %.1f frames a second %s %.0f\n",
                ratioMet && framesMet ? "met" : "missed", ratio, ratioMet ? "<=" : ">", kRatioGoal, perSecond,
                framesMet ? ">=" : "<", kFramesGoal);
    return ratioMet && framesMet ? 0 : 1;
}
