/*
 * Draws SVG resources into images at a requested logical size and pixel ratio. RenderPicture does
 * the work: it registers the resources, changes colours in the SVG text and renders the result,
 * giving a null image on failure. The other picture functions call it with fixed sizes and
 * colours.
 */
#include "tools/forms/WallsEditorPictures.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "platform/ui/Style.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initToolsResource() { Q_INIT_RESOURCE(tools); }

namespace tessavo::tools {

void InitToolsResources()
{
    // A local static is initialised on the first call only, so later calls cost just a check.
    static const bool done = [] {
        initToolsResource();
        return true;
    }();
    (void)done;
}

QImage RenderPicture(const QString& resource, QSize size, qreal dpr,
                     const std::vector<std::pair<QString, QString>>& colours)
{
    InitToolsResources();
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // Replacements run in order, each on the result of the one before. ShapePicture relies on
    // this: #2E3A46 becomes the accent first, and only then does #6B7785 become #2E3A46.
    for (const auto& [from, to] : colours)
        svg.replace(from.toLatin1(), to.toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    // At a ratio of 1.5, 118 by 98 gives 177 by 147 pixels. The painter then works in logical
    // units, so the target rectangle below stays unscaled.
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QImage ShapePicture(int shape, bool highlighted, qreal dpr)
{
    const QString resource = QStringLiteral(":/tools/shape-%1.svg").arg(shape);
    if (!highlighted)
        return RenderPicture(resource, QSize(118, 98), dpr);
    // The chosen shape: accent outline on a soft accent floor.
    return RenderPicture(resource, QSize(118, 98), dpr,
                         {{QStringLiteral("#2E3A46"), tessavo::ui::kAccent.name(QColor::HexRgb).toUpper()},
                          {QStringLiteral("#F4F6F8"), QStringLiteral("#FFFFFF")},
                          {QStringLiteral("#6B7785"), QStringLiteral("#2E3A46")}});
}

QImage NoSchemePicture()
{
    const QImage card = RenderPicture(QStringLiteral(":/tools/no-scheme.svg"), QSize(256, 256), 1.0);
    return card.convertToFormat(QImage::Format_RGB888);
}

}  // namespace tessavo::tools
