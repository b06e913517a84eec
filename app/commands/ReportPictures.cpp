#include "app/commands/ReportPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>

#include <cmath>
#include <memory>

#include "document/ObjectsManager.h"
#include "platform/image/Image.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"

namespace tessavo::app {

QImage CropToMultipleOf8(const QImage& picture) {
    const int w = picture.width() / 8 * 8;
    const int h = picture.height() / 8 * 8;
    if (w <= 0 || h <= 0) return {};
    return picture.copy(0, picture.height() - h, w, h);
}

QImage CaptureViewBitmap(TObjectsManager& document, float scale) {
    TMyOpenGL* view = document.GetRenderer();
    if (!view || !view->contextReady) return {};
    document.DeselectAll();
    const std::unique_ptr<TViewJpeg> shot = view->CaptureJpeg();
    QImage picture = shot ? shot->Picture : QImage();
    if (picture.isNull()) return {};
    if (scale > 0.0f && scale != 1.0f) {
        const int w = static_cast<int>(std::lround(picture.width() * static_cast<double>(scale)));
        const int h = static_cast<int>(std::lround(picture.height() * static_cast<double>(scale)));
        if (w <= 0 || h <= 0) return {};
        picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return CropToMultipleOf8(picture).convertToFormat(QImage::Format_RGB888);
}

QString BitmapFileName(const QString& chosen) {
    const QFileInfo info(chosen);
    const QString base = info.completeSuffix().isEmpty() ? info.fileName()
                                                         : info.fileName().left(info.fileName().lastIndexOf(u'.'));
    return info.dir().filePath(base + QStringLiteral(".bmp"));
}

bool SaveViewAsBitmap(TObjectsManager& document, const QString& proposedName) {
    const QImage picture = CaptureViewBitmap(document);
    if (picture.isNull()) return false;
    const auto chosen = tessavo::ui::ChooseSaveFile(
        _TLUM.GetText(90), _TLUM.GetText(13) + QStringLiteral(" (*.bmp)"), QStringLiteral("bmp"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString(),
        (proposedName + QStringLiteral(".bmp")).toStdString());
    if (!chosen) return false;
    const QString file = BitmapFileName(QString::fromStdString(chosen->string()));
    // The dialog asked about the name chosen; another name written to (its
    // extension replaced) is asked about here.
    if (QFileInfo(file) != QFileInfo(QString::fromStdString(chosen->string())) && QFileInfo::exists(file) &&
        tessavo::ui::ShowMessageText(tessavo::ui::MessageStyle::Question,
                                     QDir::toNativeSeparators(file) + QStringLiteral("\n") + _TLUM.GetText(325),
                                     tessavo::ui::kDefaultCaption, 325) != tessavo::ui::MessageAnswer::Yes)
        return false;
    if (!tessavo::image::saveFile(picture, file.toStdString(), tessavo::image::Format::Bmp)) {
        tessavo::ui::ErrorBox(19);
        return false;
    }
    return true;
}

QRect FitToPage(QSize picture, QSize page) {
    if (picture.isEmpty() || page.isEmpty()) return {};
    const long long w = picture.width(), h = picture.height();
    long long dW = page.width();
    long long dH = page.width() * h / w;
    if (dH > page.height()) {
        dH = page.height();
        dW = page.height() * w / h;
    }
    return QRect(static_cast<int>((page.width() - dW) / 2), static_cast<int>((page.height() - dH) / 2),
                 static_cast<int>(dW), static_cast<int>(dH));
}

bool PrintViewPicture(QPrinter& printer, const QImage& picture, const QString& documentName) {
    printer.setDocName(documentName);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    painter.fillRect(QRect(QPoint(0, 0), page), Qt::white);
    if (!picture.isNull()) painter.drawImage(FitToPage(picture.size(), page), picture);
    return painter.end();
}

}  // namespace tessavo::app
