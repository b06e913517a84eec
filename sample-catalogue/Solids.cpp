/*
 * Builds solid models from four-cornered faces held in named parts, and turns a finished model
 * into DWX bytes, a shaded preview or a plan symbol. The shape methods only append faces to the
 * part they are given, so shapes can be combined freely in one part. Corners run anticlockwise as
 * seen from the side a face shows, and a triangle repeats its third corner. Both pictures cut a
 * face into the triangles 0-1-2 and 0-2-3 and pass them to one rasteriser, keeping the nearest
 * sample. In the model x runs across, y towards the back and z upwards, in millimetres.
 */
#include "sample-catalogue/Solids.h"

#include "model3d/KlasaDwx.h"

#include <QPainter>
#include <QPolygonF>


#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tessavo::sample {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A vector of almost no length becomes straight up instead of dividing by zero, so a collapsed
// face still gets a usable normal.
V3 Normalised(V3 a)
{
    const double l = std::sqrt(Dot(a, a));
    return l > 1e-12 ? V3{a.x / l, a.y / l, a.z / l} : V3{0, 0, 1};
}

// A repeated corner adds a zero term, so it does no harm. The unit square (0,0), (1,0), (1,1),
// (0,1) at z = 0 sums to n.z = 2 and gives (0, 0, 1): anticlockwise from above faces up.
V3 Normal(const Quad3& q)
{
    // Newell's method copes with triangles stored as quads.
    V3 n{};
    for (int i = 0; i < 4; ++i) {
        const V3& a = q.c[i];
        const V3& b = q.c[(i + 1) % 4];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return Normalised(n);
}

// For a triangle pass the third corner again as d. The rasteriser then drops the second half of
// the face, as it has no area.
void AddQuad(MeshPart& m, V3 a, V3 b, V3 c, V3 d) { m.faces.push_back(Quad3{{a, b, c, d}}); }

}  // namespace

// Finds a part by name or makes it. The colour counts only when the part is made; a later call
// with the same name and another colour returns the part unchanged.
MeshPart& Model::Part(const std::string& name, std::uint32_t colour)
{
    for (auto& p : parts)
        if (p.name == name)
            return p;
    MeshPart part;
    part.name = name;
    part.colour = colour;
    parts.push_back(std::move(part));
    return parts.back();
}

// Expects x0 < x1, y0 < y1 and z0 < z1. Swapping one pair would mirror the box and turn its faces
// inwards.
void Model::Box(MeshPart& m, double x0, double y0, double z0, double x1, double y1, double z1)
{
    const V3 p000{x0, y0, z0}, p100{x1, y0, z0}, p110{x1, y1, z0}, p010{x0, y1, z0};
    const V3 p001{x0, y0, z1}, p101{x1, y0, z1}, p111{x1, y1, z1}, p011{x0, y1, z1};
    AddQuad(m, p000, p010, p110, p100);  // bottom
    AddQuad(m, p001, p101, p111, p011);  // top
    AddQuad(m, p000, p100, p101, p001);  // front (y0)
    AddQuad(m, p110, p010, p011, p111);  // back
    AddQuad(m, p010, p000, p001, p011);  // left
    AddQuad(m, p100, p110, p111, p101);  // right
}

// A prism of n sides with both ends closed, three faces per side: n = 24 gives 72 faces, of which
// 48 are cap triangles.
void Model::CylinderZ(MeshPart& m, double cx, double cy, double z0, double z1, double r, int n)
{
    const V3 top{cx, cy, z1}, bottom{cx, cy, z0};
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        const V3 b0{cx + r * std::cos(a0), cy + r * std::sin(a0), z0}, b1{cx + r * std::cos(a1), cy + r * std::sin(a1), z0};
        const V3 t0{b0.x, b0.y, z1}, t1{b1.x, b1.y, z1};
        AddQuad(m, b0, b1, t1, t0);
        AddQuad(m, top, t0, t1, t1);
        AddQuad(m, bottom, b1, b0, b0);
    }
}

// The angle runs from x towards z, which is clockwise when seen from +y. The corners therefore go
// f0, k0, k1, f1 here, against the order in the other two cylinders, to keep the sides facing
// outwards.
void Model::CylinderY(MeshPart& m, double cx, double cz, double y0, double y1, double r, int n)
{
    const V3 front{cx, y0, cz}, back{cx, y1, cz};
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        const V3 f0{cx + r * std::cos(a0), y0, cz + r * std::sin(a0)}, f1{cx + r * std::cos(a1), y0, cz + r * std::sin(a1)};
        const V3 k0{f0.x, y1, f0.z}, k1{f1.x, y1, f1.z};
        AddQuad(m, f0, k0, k1, f1);
        AddQuad(m, front, f0, f1, f1);
        AddQuad(m, back, k1, k0, k0);
    }
}

// The angle runs from y towards z, anticlockwise when seen from +x, so the right cap follows it
// and the left cap runs against it.
void Model::CylinderX(MeshPart& m, double cy, double cz, double x0, double x1, double r, int n)
{
    const V3 left{x0, cy, cz}, right{x1, cy, cz};
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        const V3 l0{x0, cy + r * std::cos(a0), cz + r * std::sin(a0)}, l1{x0, cy + r * std::cos(a1), cz + r * std::sin(a1)};
        const V3 r0{x1, l0.y, l0.z}, r1{x1, l1.y, l1.z};
        AddQuad(m, l0, l1, r1, r0);
        AddQuad(m, left, l1, l0, l0);
        AddQuad(m, right, r0, r1, r1);
    }
}

void Model::Sphere(MeshPart& m, double cx, double cy, double cz, double r, int slices, int stacks)
{
    auto at = [&](int i, int j) {
        // i turns around the vertical axis and j climbs from the lower pole (-90 degrees) to the
        // upper one (+90); with 8 stacks j = 4 is the equator. At the poles two corners fall
        // together and the face is in effect a triangle.
        const double th = 2 * kPi * i / slices, ph = kPi * j / stacks - kPi / 2;
        return V3{cx + r * std::cos(ph) * std::cos(th), cy + r * std::cos(ph) * std::sin(th), cz + r * std::sin(ph)};
    };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i)
            AddQuad(m, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
}

// An open-topped box with a basin let into it. The basin's faces go to their own part so that it
// can have another colour. wall must stay below half the shorter side and depth below the height,
// or the basin would cut through the shell: a width of 1700 with a wall of 80 leaves an opening of
// 1540.
void Model::Tub(MeshPart& outer, MeshPart& inner, double x0, double y0, double z0, double x1, double y1, double z1,
                double wall, double depth)
{
    // sides and bottom of the shell
    const V3 p000{x0, y0, z0}, p100{x1, y0, z0}, p110{x1, y1, z0}, p010{x0, y1, z0};
    const V3 p001{x0, y0, z1}, p101{x1, y0, z1}, p111{x1, y1, z1}, p011{x0, y1, z1};
    AddQuad(outer, p000, p010, p110, p100);
    AddQuad(outer, p000, p100, p101, p001);
    AddQuad(outer, p110, p010, p011, p111);
    AddQuad(outer, p010, p000, p001, p011);
    AddQuad(outer, p100, p110, p111, p101);
    // rim around the opening
    const double ix0 = x0 + wall, iy0 = y0 + wall, ix1 = x1 - wall, iy1 = y1 - wall, iz = z1 - depth;
    const V3 q0{ix0, iy0, z1}, q1{ix1, iy0, z1}, q2{ix1, iy1, z1}, q3{ix0, iy1, z1};
    // Four trapezoids, each joining an outer edge to the inner edge beside it. They meet on the
    // corner diagonals, so they neither overlap nor leave a gap.
    AddQuad(outer, p001, p101, q1, q0);
    AddQuad(outer, p101, p111, q2, q1);
    AddQuad(outer, p111, p011, q3, q2);
    AddQuad(outer, p011, p001, q0, q3);
    // basin, facing inwards
    const V3 b0{ix0, iy0, iz}, b1{ix1, iy0, iz}, b2{ix1, iy1, iz}, b3{ix0, iy1, iz};
    AddQuad(inner, b0, b1, b2, b3);
    AddQuad(inner, q0, q1, b1, b0);
    AddQuad(inner, q1, q2, b2, b1);
    AddQuad(inner, q2, q3, b3, b2);
    AddQuad(inner, q3, q0, b0, b3);
}

namespace {

// Point i of n on a rounded outline whose front and back halves may differ in depth. i may equal
// n: the remainder brings it back to exactly point 0, which closes the ring without a seam.
V3 RingPoint(const Ring& r, int i, int n)
{
    const double t = 2 * kPi * (i % n) / n;
    const double c = std::cos(t), s = std::sin(t);
    // Squareness 2 gives exponent 1, a plain ellipse; larger values push the outline towards the
    // corners. With 4 the exponent is 0.5, so at 45 degrees x is 0.84 of rx instead of 0.71. It
    // must be above zero.
    const double e = 2.0 / r.squareness;
    // The power is taken of the absolute value, since a negative base with a fractional exponent
    // gives NaN; copysign then restores the side.
    const double x = r.cx + r.rx * std::copysign(std::pow(std::fabs(c), e), c);
    const double ry = s >= 0 ? r.ryBack : r.ryFront;
    const double y = r.cy + ry * std::copysign(std::pow(std::fabs(s), e), s);
    return {x, y, r.z};
}

}  // namespace

// Joins neighbouring rings point by point into walls. Rings listed from the bottom up give walls
// that face outwards; listed from the top down they face inwards, as the inside of a bowl needs.
// Three rings with n = 24 make 48 wall faces, and each cap adds 24 triangles around the ring's
// centre.
void Model::Loft(MeshPart& m, const std::vector<Ring>& rings, int n, bool capFirst, bool capLast)
{
    // Written as k + 1 < size because the size is unsigned: with no rings, size - 1 would wrap to
    // a huge number.
    for (std::size_t k = 0; k + 1 < rings.size(); ++k)
        for (int i = 0; i < n; ++i)
            AddQuad(m, RingPoint(rings[k], i, n), RingPoint(rings[k], i + 1, n), RingPoint(rings[k + 1], i + 1, n),
                    RingPoint(rings[k + 1], i, n));
    if (rings.empty())
        return;
    if (capFirst) {  // faces down
        const Ring& r = rings.front();
        const V3 centre{r.cx, r.cy, r.z};
        for (int i = 0; i < n; ++i) {
            const V3 b = RingPoint(r, i + 1, n);
            AddQuad(m, centre, b, RingPoint(r, i, n), RingPoint(r, i, n));
        }
    }
    if (capLast) {  // faces up
        const Ring& r = rings.back();
        const V3 centre{r.cx, r.cy, r.z};
        for (int i = 0; i < n; ++i) {
            const V3 a = RingPoint(r, i, n);
            AddQuad(m, centre, a, RingPoint(r, i + 1, n), RingPoint(r, i + 1, n));
        }
    }
}

// A model without faces leaves lo above hi, so a caller can tell that there are no bounds.
void Model::Bounds(V3& lo, V3& hi) const
{
    lo = {1e30, 1e30, 1e30};
    hi = {-1e30, -1e30, -1e30};
    for (const auto& p : parts)
        for (const auto& f : p.faces)
            for (const auto& c : f.c) {
                lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
                hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
            }
}

// Fills the definition's parallel lists, where index i means the same part in names, faces and
// colours. Gives an empty string when the encoding fails, so the caller has to test for it.
// Coordinates are narrowed to float on the way.
std::string EncodeModel(const Model& model)
{
    KlasaDwx k;
    for (std::size_t i = 0; i < model.parts.size(); ++i) {
        const MeshPart& part = model.parts[i];
        k.Definition.MeshNames.push_back(part.name);
        std::vector<CfaceF> faces;
        for (const Quad3& q : part.faces) {
            CfaceF f;
            for (int c = 0; c < 4; ++c)
                f.Corners[c] = {static_cast<float>(q.c[c].x), static_cast<float>(q.c[c].y), static_cast<float>(q.c[c].z)};
            f.EdgeFlags = 0x0F;
            faces.push_back(f);
        }
        // The faces must be in the list before BuildDwxPart is called, as it is given only their
        // index.
        k.Definition.vcF.push_back(std::move(faces));
        k.BuildDwxPart(static_cast<int>(i));
        // the file keeps colours as 0xBBGGRR
        const std::uint32_t c = part.colour;
        // Swaps red and blue and leaves green: 0xFF8000 becomes 0x0080FF.
        k.Definition.MeshColors.push_back(static_cast<std::int32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)));
    }
    if (!model.lights.empty()) {
        // One circle group of light points; a vertical circle normal shines down.
        k.Definition.GroupNames[DwxCircles].push_back("SWIATLO");
        // Name, value and circles are added together so that the group has the same index in all
        // three lists; a model without lights gets no group.
        k.Definition.GroupValues[DwxCircles].push_back(0);
        std::vector<CCircle> points;
        for (const V3& p : model.lights) points.push_back(CCircle{{p.x, p.y, p.z}, 20.0, {0.0, 0.0, 1.0}});
        k.Definition.Circles.push_back(std::move(points));
    }
    k.ComputeDwxScale();
    k.ComputeBounds();
    k.SetBasePoint(1, nullptr);
    std::vector<std::uint8_t> bytes;
    if (k.EncodeDwx(bytes) != DwxError::None)
        return {};
    return std::string(bytes.begin(), bytes.end());
}

namespace {

// The part's name alone decides, in capitals and at any position. Draw blends such parts over the
// others and ignores their texture; the plan symbol treats them like other parts.
bool IsGlass(const std::string& name)
{
    return name.find("SZYB") != std::string::npos || name.find("SZKL") != std::string::npos;
}

// x and y count samples from the top left. depth grows away from the viewer, so the view from
// above stores -z.
struct ScreenPoint {
    double x, y, depth;
};

// Calls visit(x, y, w0, w1, w2) for each sample of a W x H grid whose centre
// lies in the triangle abc, with the centre's weights of a, b and c.
template <typename Visit>
void RasteriseTriangle(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, int W, int H, Visit visit)
{
    // Twice the signed area. The weights are divided by it, so its sign cancels and both windings
    // are drawn; triangles without area, such as those from a repeated corner, are left out.
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-9)
        return;
    // The box around the triangle is cut to the grid, so visit never gets a sample outside it.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // For a(0,0), b(4,0), c(0,4) the sample x = 1, y = 1 has its centre at (1.5, 1.5) and
            // the weights 0.25, 0.375, 0.375.
            const double w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            const double w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            const double w2 = 1.0 - w0 - w1;
            // The small tolerance lets both triangles take a sample that lies on their shared
            // edge, so rounding opens no gap along a face's diagonal.
            if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9)
                continue;
            visit(x, y, w0, w1, w2);
        }
}

// A small depth-buffered rasteriser, drawn at three times the size and
// averaged down, so that overlapping parts hide each other correctly.
template <typename Project>
QImage Draw(const Model& model, int wPx, int hPx, V3 viewDir, Project project, double marginFraction)
{
    // Points from the model towards the light, at the left, in front and above; a positive product
    // with the normal means lit.
    const V3 light = Normalised({-0.4, -0.7, 0.8});
    constexpr int kSuper = 3;
    // A first run over the corners finds the projected extent, from which the scale and offsets
    // follow.
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (const auto& part : model.parts)
        for (const auto& f : part.faces)
            for (const auto& c : f.c) {
                double x, y, d;
                project(c, x, y, d);
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    QImage img(wPx, hPx, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Still at the starting values: there is no face, and the picture stays white.
    if (minX > maxX)
        return img;
    const int W = wPx * kSuper, H = hPx * kSuper;
    std::vector<double> depth(static_cast<std::size_t>(W) * H, 1e300);
    std::vector<double> rgb(static_cast<std::size_t>(W) * H * 3, 1.0);
    const double margin = marginFraction * std::min(W, H);
    // One scale for both directions keeps the proportions. For 100 pixels W and H are 300 and a
    // margin of 0.08 is 24 samples; an extent of 1000 x 500 then gets min(252 / 1000, 252 / 500) =
    // 0.252. The floor of 1e-9 guards against an extent of zero.
    const double s = std::min((W - 2 * margin) / std::max(1e-9, maxX - minX), (H - 2 * margin) / std::max(1e-9, maxY - minY));
    const double ox = (W - s * (maxX - minX)) / 2 - s * minX, oy = (H - s * (maxY - minY)) / 2 - s * minY;

    // colourAt(point on the face, rgb) gives the colour of the face there.
    auto fill = [&](const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, const V3& pa, const V3& pb,
                    const V3& pc, const auto& colourAt, double alpha) {
        RasteriseTriangle(a, b, c, W, H, [&](int x, int y, double w0, double w1, double w2) {
            // Depth and position may be mixed by the screen weights because the preview's
            // projection is parallel; with perspective they would need correcting for distance.
            const double d = w0 * a.depth + w1 * b.depth + w2 * c.depth;
            const std::size_t i = static_cast<std::size_t>(y) * W + x;
            // At equal depth the face drawn first stays, so the order of the parts decides between
            // opaque faces in the same plane.
            if (d >= depth[i])
                return;
            double colour[3];
            colourAt(V3{w0 * pa.x + w1 * pb.x + w2 * pc.x, w0 * pa.y + w1 * pb.y + w2 * pc.y,
                        w0 * pa.z + w1 * pb.z + w2 * pc.z},
                     colour);
            if (alpha >= 1.0) {
                // Only opaque faces record their depth. Panes therefore hide behind solid parts
                // but not behind each other, and those in line blend in the order they are stored.
                depth[i] = d;
                for (int k = 0; k < 3; ++k)
                    rgb[i * 3 + k] = colour[k];
            } else {
                for (int k = 0; k < 3; ++k)
                    rgb[i * 3 + k] = rgb[i * 3 + k] * (1 - alpha) + colour[k] * alpha;
            }
        });
    };

    // Opaque parts first, glass blended over them afterwards.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& part : model.parts) {
            const bool glass = IsGlass(part.name);
            if (glass != (pass == 1))
                continue;
            const double base[3] = {((part.colour >> 16) & 0xFF) / 255.0, ((part.colour >> 8) & 0xFF) / 255.0,
                                    (part.colour & 0xFF) / 255.0};
            const bool textured = !glass && !part.texture.isNull() && part.textureMm > 0;
            // In this format a pixel is one QRgb, which the direct reading of the scan line below
            // relies on.
            const QImage texture =
                textured ? part.texture.convertToFormat(QImage::Format_RGB32) : QImage();
            for (const auto& f : part.faces) {
                V3 n = Normal(f);
                // Lets a face be shaded whichever way it is wound, including the inner sides seen
                // through an opening.
                if (Dot(n, viewDir) > 0)
                    n = {-n.x, -n.y, -n.z};  // the side that faces the camera
                const double shade = 0.5 + 0.5 * std::max(0.0, Dot(n, light));
                // the face's two main axes carry the picture
                const int axis = std::fabs(n.z) >= std::fabs(n.x) && std::fabs(n.z) >= std::fabs(n.y) ? 2
                                 : std::fabs(n.y) >= std::fabs(n.x)                                  ? 1
                                                                                                     : 0;
                const auto colourAt = [&](const V3& at, double out[3]) {
                    double c[3] = {base[0], base[1], base[2]};
                    if (textured) {
                        // Faces that look up or down take x and y, front and back faces x and z,
                        // side faces y and z. As the model's own coordinates are used, the picture
                        // runs on across neighbouring faces of one part.
                        const double u = axis == 0 ? at.y : at.x, v = axis == 2 ? at.y : at.z;
                        auto wrap = [](double t, int size) {
                            // floor makes negative positions repeat too: -0.25 becomes 0.75. For a
                            // tiny negative t the fraction can round to 1.0, and the limit of size
                            // - 1 then keeps the index inside the picture.
                            const double f = t - std::floor(t);
                            return std::min(size - 1, static_cast<int>(f * size));
                        };
                        const int tx = wrap(u / part.textureMm, texture.width());
                        // The sign is turned because rows of the picture run downwards while v
                        // grows upwards.
                        const int ty = wrap(-v / part.textureMm, texture.height());
                        const QRgb t = reinterpret_cast<const QRgb*>(texture.constScanLine(ty))[tx];
                        c[0] = qRed(t) / 255.0, c[1] = qGreen(t) / 255.0, c[2] = qBlue(t) / 255.0;
                    }
                    for (int k = 0; k < 3; ++k)
                        out[k] = std::min(1.0, c[k] * shade + 0.04);
                };
                ScreenPoint p[4];
                for (int k = 0; k < 4; ++k) {
                    double x, y, d;
                    project(f.c[k], x, y, d);
                    p[k] = {ox + s * x, oy + s * y, d};
                }
                // Both halves use the same diagonal from corner 0 to corner 2, which fits faces
                // that are flat and convex.
                fill(p[0], p[1], p[2], f.c[0], f.c[1], f.c[2], colourAt, glass ? 0.35 : 1.0);
                fill(p[0], p[2], p[3], f.c[0], f.c[2], f.c[3], colourAt, glass ? 0.35 : 1.0);
            }
        }

    for (int y = 0; y < hPx; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < wPx; ++x) {
            double sum[3] = {0, 0, 0};
            for (int sy = 0; sy < kSuper; ++sy)
                for (int sx = 0; sx < kSuper; ++sx) {
                    // Averages the 3 x 3 samples of one final pixel, which smooths the edges.
                    const std::size_t i = static_cast<std::size_t>(y * kSuper + sy) * W + (x * kSuper + sx);
                    for (int k = 0; k < 3; ++k)
                        sum[k] += rgb[i * 3 + k];
                }
            auto channel = [&](int k) { return static_cast<int>(std::lround(255.0 * sum[k] / (kSuper * kSuper))); };
            line[x] = qRgb(channel(0), channel(1), channel(2));
        }
    }
    return img;
}

}  // namespace

QImage RenderPreview(const Model& model, int sizePx)
{
    // Camera in front (y < 0), to the left and above; screen y grows downwards.
    const double yaw = -35.0 * kPi / 180, pitch = 25.0 * kPi / 180;
    const double cyaw = std::cos(yaw), syaw = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    const V3 viewDir = Normalised({-syaw * cp, cyaw * cp, -sp});  // from the camera into the scene
    return Draw(model, sizePx, sizePx, viewDir, [&](const V3& c, double& x, double& y, double& d) {
        // Turns the model about the vertical axis: rx runs across the picture and ry away from the
        // camera. With the pitch, points further back appear higher up, and d, measured along
        // viewDir, is smaller for nearer points.
        const double rx = c.x * cyaw + c.y * syaw;
        const double ry = -c.x * syaw + c.y * cyaw;
        x = rx;
        y = -(c.z * cp + ry * sp);
        d = Dot(c, viewDir);
    }, 0.08);
}

// The picture's size follows from the model: 600 x 500 mm with the margin is 620 x 520 mm, or 124
// x 104 pixels, sampled at 248 x 208.
QImage RenderPlanSymbol(const Model& model)
{
    // Drawn from above at twice the final size: each sample keeps the part it
    // shows and its height; a sample whose neighbour shows another part or a
    // height more than a step away lies on an outline. Outlines are dark,
    // parts a light grey (the higher the lighter), the floor white.
    constexpr double kPxPerMm = 0.2;  // final: two pixels per centimetre
    constexpr int kSuper = 2;
    V3 lo, hi;
    model.Bounds(lo, hi);
    double x0 = lo.x, x1 = hi.x, y0 = lo.y, y1 = hi.y;
    for (const Swing& s : model.swings) {  // the swing lies in front of the frame
        // A leaf hinged on the left closes towards larger x, one hinged on the right towards
        // smaller x; open, it reaches its full radius to the front. The picture grows to hold both
        // positions.
        x0 = std::min(x0, s.hingeX - (s.hingeLeft ? 0 : s.radius));
        x1 = std::max(x1, s.hingeX + (s.hingeLeft ? s.radius : 0));
        y0 = std::min(y0, s.hingeY - s.radius);
    }
    const double margin = 10;  // mm, so that outlines on the edge show whole
    x0 -= margin, y0 -= margin, x1 += margin, y1 += margin;
    const int w = std::max(8, static_cast<int>(std::lround((x1 - x0) * kPxPerMm)));
    const int h = std::max(8, static_cast<int>(std::lround((y1 - y0) * kPxPerMm)));
    const int W = w * kSuper, H = h * kSuper;
    // Samples per millimetre, taken from the width after rounding and used for both directions.
    const double scale = W / (x1 - x0);
    // screen y grows downwards and the back of the model (large y) is at the top
    auto toScreen = [&](const V3& c) { return ScreenPoint{(c.x - x0) * scale, (y1 - c.y) * scale, -c.z}; };
    std::vector<int> partAt(static_cast<std::size_t>(W) * H, -1);
    std::vector<double> top(static_cast<std::size_t>(W) * H, -1e300);
    for (std::size_t pi = 0; pi < model.parts.size(); ++pi)
        for (const Quad3& f : model.parts[pi].faces) {
            ScreenPoint p[4];
            for (int k = 0; k < 4; ++k)
                p[k] = toScreen(f.c[k]);
            for (const auto& tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                const ScreenPoint& a = p[tri[0]];
                const ScreenPoint& b = p[tri[1]];
                const ScreenPoint& c = p[tri[2]];
                RasteriseTriangle(a, b, c, W, H, [&](int x, int y, double w0, double w1, double w2) {
                    const double z = -(w0 * a.depth + w1 * b.depth + w2 * c.depth);
                    const std::size_t i = static_cast<std::size_t>(y) * W + x;
                    // The highest face wins; at equal height the part stored first keeps the
                    // sample.
                    if (z > top[i]) {
                        top[i] = z;
                        partAt[i] = static_cast<int>(pi);
                    }
                });
            }
        }
    // At least 1 mm, so a flat model does not divide by zero when shaded.
    const double zSpan = std::max(1.0, hi.z - lo.z);
    auto shadeAt = [&](int x, int y) -> double {  // 0 black .. 1 white
        const std::size_t i = static_cast<std::size_t>(y) * W + x;
        if (partAt[i] < 0)
            return 1.0;
        constexpr double kStep = 25.0;  // mm of height that make an outline
        // two samples wide: one pixel of the final picture
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1},
                                     std::pair{2, 0}, std::pair{-2, 0}, std::pair{0, 2}, std::pair{0, -2}}) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= W || ny >= H)
                return 0.2;
            const std::size_t j = static_cast<std::size_t>(ny) * W + nx;
            // A neighbour of another part counts at whatever height, one of the same part only
            // beyond the step. Of the two samples the higher one turns dark; at equal height it is
            // the one whose part was stored later.
            if (partAt[j] != partAt[i] || std::fabs(top[j] - top[i]) > kStep) {
                // the outline belongs to the higher side only, so it stays thin
                if (partAt[j] < 0 || top[j] < top[i] - 1e-6 || (top[j] <= top[i] + 1e-6 && partAt[j] < partAt[i]))
                    return 0.2;
            }
        }
        // Runs from 0.80 at the lowest point to 0.94 at the highest, a grey of 204 to 240.
        return 0.80 + 0.14 * (top[i] - lo.z) / zSpan;
    };
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int sy = 0; sy < kSuper; ++sy)
                for (int sx = 0; sx < kSuper; ++sx)
                    sum += shadeAt(x * kSuper + sx, y * kSuper + sy);
            const int v = static_cast<int>(std::lround(255.0 * sum / (kSuper * kSuper)));
            line[x] = qRgb(v, v, v);
        }
    }
    // door leaves drawn open, with the arc they sweep
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Works in final pixels, not samples, because the doors are painted on the finished, averaged
    // picture.
    auto at = [&](double x, double y) { return QPointF((x - x0) * kPxPerMm, (y1 - y) * kPxPerMm); };
    for (const Swing& s : model.swings) {
        // The leaf's thickness of 40 mm, 8 pixels, is laid from the hinge towards the opening.
        const double dir = s.hingeLeft ? 1.0 : -1.0;
        const QPointF hinge = at(s.hingeX, s.hingeY);
        const QPointF open = at(s.hingeX, s.hingeY - s.radius);
        const double leaf = 40 * kPxPerMm;  // leaf thickness
        QPolygonF slab;
        slab << hinge << open << open + QPointF(dir * leaf, 0) << hinge + QPointF(dir * leaf, 0);
        p.setPen(QPen(QColor(51, 51, 51), 1.2));
        p.setBrush(QColor(214, 214, 214));
        p.drawPolygon(slab);
        QPen arc(QColor(51, 51, 51), 1.0);
        p.setPen(arc);
        p.setBrush(Qt::NoBrush);
        const double r = s.radius * kPxPerMm;
        // The arc's circle is centred on the hinge. Qt counts angles in sixteenths of a degree,
        // anticlockwise from three o'clock: a left hinge sweeps from 0 to -90 degrees, a right one
        // from 180 to 270, and both end straight down at the open leaf.
        const QRectF box(hinge.x() - r, hinge.y() - r, 2 * r, 2 * r);
        // from the open leaf (pointing down the picture) to the closed one
        p.drawArc(box, s.hingeLeft ? 0 : 180 * 16, s.hingeLeft ? -90 * 16 : 90 * 16);
    }
    // Painting must have ended before the image is handed out.
    p.end();
    return img;
}

}  // namespace tessavo::sample
