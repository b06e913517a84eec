#include "platform/ui/Style.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QSvgRenderer>

#include <cmath>

// Q_INIT_RESOURCE must be used outside any namespace; the resource file is
// resources/app.qrc, compiled into tessavo_resources.
static void initAppResource() { Q_INIT_RESOURCE(app); }

namespace tessavo::ui {

namespace {

QPalette matchingPalette(QPalette palette) {
    palette.setColor(QPalette::Window, kWindow);
    palette.setColor(QPalette::WindowText, kInk);
    palette.setColor(QPalette::Base, kPanel);
    palette.setColor(QPalette::AlternateBase, kWindow);
    palette.setColor(QPalette::Text, kInk);
    palette.setColor(QPalette::Button, kPanel);
    palette.setColor(QPalette::ButtonText, kInk);
    palette.setColor(QPalette::Highlight, kAccent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, kAccent);
    palette.setColor(QPalette::ToolTipBase, kInk);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, kInkMuted);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kInkMuted);
    palette.setColor(QPalette::Disabled, QPalette::Text, kInkMuted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, kInkMuted);
    return palette;
}

QPixmap toPixmap(const QImage& image) { return QPixmap::fromImage(image); }

// A square tile of `fill` with rounded corners, the icon centred on it.
QImage iconOnTile(const QString& name, QSize size, qreal dpr, const QColor& fill,
                  const QColor& tint) {
    const QSize device(std::max(1, int(std::lround(size.width() * dpr))),
                       std::max(1, int(std::lround(size.height() * dpr))));
    QImage out(device, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    out.setDevicePixelRatio(dpr);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    if (fill.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const qreal radius = std::min(size.width(), size.height()) * 0.18;
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    }
    const int side = std::min(size.width(), size.height());
    const int inner = std::max(8, int(std::lround(side * 0.68)));
    const QImage icon = RenderIcon(name, QSize(inner, inner), dpr, tint);
    if (!icon.isNull()) {
        const QPointF at((size.width() - inner) / 2.0, (size.height() - inner) / 2.0);
        p.drawImage(QRectF(at, QSizeF(inner, inner)), icon);
    }
    return out;
}

}  // namespace

void InitUiResources() {
    static const bool done = [] {
        initAppResource();
        return true;
    }();
    (void)done;
}

QString StyleSheet() {
    InitUiResources();
    QFile file(QStringLiteral(":/app/tessavo.qss"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

bool ApplyApplicationStyle(QApplication& app) {
    const QString sheet = StyleSheet();
    if (sheet.isEmpty()) return false;
    // Fusion draws every control from the palette and the stylesheet alone, so
    // the program looks the same on every desktop.
    app.setStyle(QStringLiteral("Fusion"));
    app.setPalette(matchingPalette(app.palette()));
    app.setStyleSheet(sheet);
    return true;
}

QString IconPath(const QString& name) { return QStringLiteral(":/app/icons/") + name + QStringLiteral(".svg"); }

bool HasIcon(const QString& name) {
    InitUiResources();
    return QFile::exists(IconPath(name));
}

QStringList IconNames() {
    InitUiResources();
    QStringList names;
    const QStringList files =
        QDir(QStringLiteral(":/app/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString& file : files) names << file.chopped(4);
    return names;
}

QIcon LoadIcon(const QString& name) {
    InitUiResources();
    if (!HasIcon(name)) return {};
    return QIcon(IconPath(name));
}

QImage RenderIcon(const QString& name, QSize logicalSize, qreal dpr, const QColor& tint) {
    InitUiResources();
    if (logicalSize.isEmpty() || !(dpr > 0)) return {};
    QSvgRenderer renderer(IconPath(name));
    if (!renderer.isValid()) return {};
    const QSize device(std::max(1, int(std::lround(logicalSize.width() * dpr))),
                       std::max(1, int(std::lround(logicalSize.height() * dpr))));
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(device)));
        if (tint.isValid()) {
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), tint);
        }
    }
    image.setDevicePixelRatio(dpr);
    return image;
}

IconPictures MakeIconPictures(const QString& name, QSize logicalSize, qreal dpr) {
    IconPictures pictures;
    pictures.normal = toPixmap(iconOnTile(name, logicalSize, dpr, {}, {}));
    pictures.hover = toPixmap(iconOnTile(name, logicalSize, dpr, kAccentSoft, {}));
    pictures.active = toPixmap(iconOnTile(name, logicalSize, dpr, kAccent, Qt::white));
    QImage faded = iconOnTile(name, logicalSize, dpr, {}, kInkMuted);
    {
        QPainter p(&faded);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRectF(QPointF(0, 0), QSizeF(logicalSize)), QColor(0, 0, 0, 110));
    }
    pictures.disabled = toPixmap(faded);
    return pictures;
}

IconPictures MakeButtonFaces(QSize size, qreal dpr, bool primary) {
    auto face = [&](const QColor& fill, const QColor& border) {
        const QSize device(std::max(1, int(std::lround(size.width() * dpr))),
                           std::max(1, int(std::lround(size.height() * dpr))));
        QImage img(device, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 5, 5);
        return QPixmap::fromImage(img);
    };
    IconPictures faces;
    if (primary) {
        faces.normal = face(kAccent, kAccent.darker(110));
        faces.hover = face(kAccentLight, kAccent);
        faces.active = face(kAccent.darker(112), kAccent.darker(125));
    } else {
        faces.normal = face(kPanel, QColor(0xC9, 0xCF, 0xD6));
        faces.hover = face(kAccentSoft, kAccentLight);
        faces.active = face(QColor(0xF9, 0xD5, 0xB8), kAccent);
    }
    faces.disabled = face(kWindow, kLine);
    return faces;
}

}  // namespace tessavo::ui
