#include "sample-catalogue/RoomPreview.h"

#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tessavo::sample {

namespace {

// Room coordinates in millimetres: x across (-1500 .. 1500), y up (0 .. 2600),
// z into the room (0 at the open front, 3000 at the back wall).
constexpr double kHalfWidth = 1500, kHeight = 2600, kDepth = 3000;

struct Camera {
    double width, height, focal;
    QPointF Project(double x, double y, double z) const
    {
        const double distance = z + 3000.0;  // the eye stands 3 m in front of the room
        return {width / 2 + focal * x / distance, height * 0.47 - focal * (y - 1350.0) / distance};
    }
};

// The mapping from a flat surface's own coordinates (u along, v across, in mm)
// to the picture, given the room points of its four corners.
QTransform SurfaceToScreen(const Camera& cam, const QRectF& uv, const double corners[4][3])
{
    QPolygonF from, to;
    from << uv.topLeft() << uv.topRight() << uv.bottomRight() << uv.bottomLeft();
    for (int i = 0; i < 4; ++i)
        to << cam.Project(corners[i][0], corners[i][1], corners[i][2]);
    QTransform t;
    QTransform::quadToQuad(from, to, t);
    return t;
}

void Lay(QPainter& p, const QTransform& toScreen, const QRectF& area, const Surface& s, double shade)
{
    if (area.width() <= 0 || area.height() <= 0)
        return;
    p.save();
    p.setTransform(toScreen);
    p.setClipRect(area);
    QBrush brush(s.picture);
    brush.setTransform(QTransform::fromScale(s.sizeMm / std::max(1, s.picture.width()),
                                             s.sizeMm / std::max(1, s.picture.height())));
    p.fillRect(area, brush);
    if (s.tiled) {
        QPen grout(QColor(120, 120, 120, 150), 4.0);
        p.setPen(grout);
        for (double u = std::floor(area.left() / s.sizeMm) * s.sizeMm; u <= area.right(); u += s.sizeMm)
            p.drawLine(QPointF(u, area.top()), QPointF(u, area.bottom()));
        for (double v = std::floor(area.top() / s.sizeMm) * s.sizeMm; v <= area.bottom(); v += s.sizeMm)
            p.drawLine(QPointF(area.left(), v), QPointF(area.right(), v));
    }
    if (shade > 0)
        p.fillRect(area, QColor(0, 0, 0, static_cast<int>(255 * shade)));
    p.restore();
}

// A wall's bands from the floor up: bottom, decor strip, top.
void Bands(QPainter& p, const QTransform& toScreen, double length, const RoomLook& look, double shade)
{
    // v runs downwards in the surface's coordinates: v = height below the ceiling
    const double bottom = std::clamp(look.bottomHeight, 0.0, kHeight);
    const double decor = std::clamp(look.decorHeight, 0.0, kHeight - bottom);
    Lay(p, toScreen, QRectF(0, 0, length, kHeight - bottom - decor), look.top, shade);
    Lay(p, toScreen, QRectF(0, kHeight - bottom - decor, length, decor), look.decor, shade);
    Lay(p, toScreen, QRectF(0, kHeight - bottom, length, bottom), look.bottom, shade);
}

void Face(QPainter& p, const Camera& cam, const double c[4][3], const QColor& colour)
{
    QPolygonF q;
    for (int i = 0; i < 4; ++i)
        q << cam.Project(c[i][0], c[i][1], c[i][2]);
    p.setBrush(colour);
    p.drawPolygon(q);
}

}  // namespace

QImage DrawRoom(const RoomLook& look, int widthPx, int heightPx)
{
    QImage img(widthPx, heightPx, QImage::Format_RGB32);
    img.fill(QColor(250, 250, 248));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const Camera cam{double(widthPx), double(heightPx), 1.1 * widthPx};
    const double w = kHalfWidth, h = kHeight, d = kDepth;

    // the walls: u along the wall, v down from the ceiling
    {
        const double back[4][3] = {{-w, h, d}, {w, h, d}, {w, 0, d}, {-w, 0, d}};
        Bands(p, SurfaceToScreen(cam, QRectF(0, 0, 2 * w, h), back), 2 * w, look, 0.0);
        const double left[4][3] = {{-w, h, 0}, {-w, h, d}, {-w, 0, d}, {-w, 0, 0}};
        Bands(p, SurfaceToScreen(cam, QRectF(0, 0, d, h), left), d, look, 0.14);
        const double right[4][3] = {{w, h, d}, {w, h, 0}, {w, 0, 0}, {w, 0, d}};
        Bands(p, SurfaceToScreen(cam, QRectF(0, 0, d, h), right), d, look, 0.08);
    }
    // the floor: u across, v from the back wall to the front
    {
        const double floor[4][3] = {{-w, 0, d}, {w, 0, d}, {w, 0, 0}, {-w, 0, 0}};
        Lay(p, SurfaceToScreen(cam, QRectF(0, 0, 2 * w, d), floor), QRectF(0, 0, 2 * w, d), look.floor, 0.05);
    }
    // the ceiling, plain
    {
        p.setPen(Qt::NoPen);
        const double ceiling[4][3] = {{-w, h, 0}, {w, h, 0}, {w, h, d}, {-w, h, d}};
        Face(p, cam, ceiling, QColor(246, 246, 244));
    }
    // a bath along the back wall, in the left corner
    {
        p.setPen(QPen(QColor(150, 150, 150), 0.8));
        const double x0 = -w, x1 = -w + 1700, y1 = 560, z0 = d - 750;
        const double front[4][3] = {{x0, y1, z0}, {x1, y1, z0}, {x1, 0, z0}, {x0, 0, z0}};
        const double end[4][3] = {{x1, y1, z0}, {x1, y1, d}, {x1, 0, d}, {x1, 0, z0}};
        const double top[4][3] = {{x0, y1, d}, {x1, y1, d}, {x1, y1, z0}, {x0, y1, z0}};
        const double basin[4][3] = {{x0 + 80, y1, d - 80}, {x1 - 80, y1, d - 80}, {x1 - 80, y1, z0 + 80},
                                    {x0 + 80, y1, z0 + 80}};
        Face(p, cam, end, QColor(214, 214, 212));
        Face(p, cam, front, QColor(236, 236, 234));
        Face(p, cam, top, QColor(250, 250, 250));
        Face(p, cam, basin, QColor(226, 230, 232));
    }
    // the room's corners
    p.setPen(QPen(QColor(0, 0, 0, 50), 1.0));
    for (const double x : {-w, w}) {
        p.drawLine(cam.Project(x, 0, d), cam.Project(x, h, d));
        p.drawLine(cam.Project(x, 0, d), cam.Project(x, 0, 0));
        p.drawLine(cam.Project(x, h, d), cam.Project(x, h, 0));
    }
    p.drawLine(cam.Project(-w, 0, d), cam.Project(w, 0, d));
    p.drawLine(cam.Project(-w, h, d), cam.Project(w, h, d));
    p.end();
    return img;
}

}  // namespace tessavo::sample
