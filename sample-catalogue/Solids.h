#pragma once
// Simple solids (boxes, prisms, spheres) assembled into element models at
// real sizes, written as DWX files with the program's writer, and drawn as
// preview pictures and plan symbols.
#include <QImage>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tessavo::sample {

struct V3 {
    double x = 0, y = 0, z = 0;
};

struct Quad3 {
    V3 c[4];  // counter-clockwise seen from outside; a triangle repeats its third corner
};

// One ring of a lofted shape: a rounded outline at height z round (cx, cy),
// rx across, ryFront towards the front (y below cy) and ryBack behind;
// squareness 2 is an ellipse, larger values round a rectangle's corners less.
struct Ring {
    double cx = 0, cy = 0, z = 0;
    double rx = 0, ryFront = 0, ryBack = 0;
    double squareness = 2;
};

// A door leaf's swing, for the plan symbol: the hinge, the leaf's length and
// the side of the wall it opens to (y below the frame: the front).
struct Swing {
    double hingeX = 0, hingeY = 0;
    double radius = 0;
    bool hingeLeft = true;
};

// One layer of a model: what the catalogue's layer textures refer to by name.
struct MeshPart {
    std::string name;
    std::uint32_t colour = 0xFFFFFF;  // 0xRRGGBB as people write it
    std::vector<Quad3> faces;
    // For previews only: a picture that covers textureMm of the surface,
    // laid flat on each face along its two main axes. None: the colour.
    QImage texture;
    double textureMm = 0;
};

// Millimetres: x width, y depth (front at y = 0), z height from the floor.
class Model {
public:
    MeshPart& Part(const std::string& name, std::uint32_t colour);
    void Box(MeshPart& m, double x0, double y0, double z0, double x1, double y1, double z1);
    // Vertical prism of n sides (a cylinder for n >= 16).
    void CylinderZ(MeshPart& m, double cx, double cy, double z0, double z1, double r, int n = 24);
    // Prism along y (round mirrors, pipes seen from the front).
    void CylinderY(MeshPart& m, double cx, double cz, double y0, double y1, double r, int n = 24);
    // Horizontal pipe along x.
    void CylinderX(MeshPart& m, double cy, double cz, double x0, double x1, double r, int n = 12);
    void Sphere(MeshPart& m, double cx, double cy, double cz, double r, int slices = 16, int stacks = 10);
    // An open-topped tub: outer box with a sunken basin of the given wall thickness.
    void Tub(MeshPart& outer, MeshPart& inner, double x0, double y0, double z0, double x1, double y1, double z1,
             double wall, double depth);
    // A skin through rings in order, with n corners each; the first and the
    // last ring closed by a cap. Rings that go up and then down again make a
    // bowl with its rim: the outside, then the inside to the bottom of the basin.
    void Loft(MeshPart& m, const std::vector<Ring>& rings, int n = 48, bool capFirst = true, bool capLast = true);

    std::deque<MeshPart> parts;  // a deque: Part() hands out references that must stay valid
    std::vector<Swing> swings;   // doors: drawn on the plan symbol
    std::vector<V3> lights;      // lamps: light points shining down (the lighting view's lights)
    void Bounds(V3& lo, V3& hi) const;
};

// The DWX file of the model (version 203, the program's writer); empty on failure.
std::string EncodeModel(const Model& model);

// A preview: the model seen from the front left above, flat shaded, on white,
// its parts in their textures where they have one.
QImage RenderPreview(const Model& model, int sizePx);
// A plan symbol: the model seen from above at two pixels per centimetre, its
// parts outlined on white (the transparent colour), a door's leaf drawn open
// with its swing arc (the picture then reaches over the swing).
QImage RenderPlanSymbol(const Model& model);

}  // namespace tessavo::sample
