// A small top view of the walls: every segment as a filled grey outline,
// fitted and centred in the canvas, with an optional one-letter label beside
// each segment.

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPaintDevice>
#include <QPolygon>

#include <cmath>
#include <numbers>

#include "geometry/PlanGeometry.h"
#include "platform/codepage/CodePage.h"
#include "walls/Walls.h"

namespace {

// The plan picture's font: a sans serif metrically compatible with the one
// the room start window was designed with.
const char* const kPlanFontFamily = "Liberation Sans";

QRect ClipRect(const QPainter& p)
{
    if (p.hasClipping())
        return p.clipBoundingRect().toAlignedRect();
    const QPaintDevice* d = p.device();
    return d ? QRect(0, 0, d->width(), d->height()) : QRect();
}

} // namespace

void TWalls::DrawWalls2D(QPainter* canvas, const std::string& labels) const
{
    if (!canvas)
        return;
    QPainter& p = *canvas;
    p.save();

    const QColor white(255, 255, 255);
    const QColor silver(192, 192, 192);
    const QColor fontColour(160, 160, 164);

    const QRect clip = ClipRect(p);
    p.fillRect(clip, white);

    QFont font(kPlanFontFamily);
    font.setPointSize(12);
    font.setBold(true);
    p.setFont(font);
    const QFontMetrics metrics(font, p.device());
    p.setBrush(silver);
    p.setPen(silver);

    const float ex = GetExtentX();
    const float ey = GetExtentY();
    const int W = clip.width();
    const int H = clip.height();
    const float size = static_cast<float>(W < H ? W : H);
    const float larger = ex > ey ? ex : ey;
    const float m = larger > 1.0f ? larger : 1.0f;
    const float scale = size * 0.9f / m;
    const int offX = TruncToInt32((static_cast<float>(W) - ex * scale) * 0.5f);
    const int offY = TruncToInt32((static_cast<float>(H) - ey * scale) * 0.5f);

    std::size_t k = 1;
    for (const TWallSegment* s : Segments) {
        const std::vector<Point3> outline = s->GetOutline();
        if (outline.size() < 4)
            continue;
        QPolygon poly;
        for (std::size_t i = 0; i < 4; ++i)
            poly << QPoint(TruncToInt32(outline[i].x * scale + offX), TruncToInt32(outline[i].y * scale + offY));
        poly << poly.front();
        p.setBrush(silver);
        p.setPen(silver);
        p.drawPolygon(poly);
        p.drawPolyline(poly);

        const char ch = k <= labels.size() ? labels[k - 1] : '\0';
        ++k;
        if (ch == '\0' || ch == ' ' || ch == '\t' || static_cast<unsigned char>(ch) < 32)
            continue;
        const Point3& S = s->StartPoint;
        const Point3& E = s->EndPoint;
        const double a = std::atan2(E.y - S.y, E.x - S.x) + std::numbers::pi / 2.0;
        const QString text = tessavo::Cp1250ToQString(std::string_view(&ch, 1));
        const int tw = metrics.horizontalAdvance(text);
        const int th = metrics.height();
        const int h = th / 2;
        const int w = tw / 2;
        const int y = TruncToInt32(std::sin(a) * 12.0 + ((S.y + E.y) * scale * 0.5 + offY) - h);
        const int x = TruncToInt32(std::cos(a) * 12.0 + ((S.x + E.x) * scale * 0.5 + offX) - w);
        // The text goes on a white cell, in the font's colour.
        p.fillRect(QRect(x, y, tw, th), white);
        p.setPen(fontColour);
        p.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignTop, text);
        p.setPen(silver);
    }
    p.restore();
}
