#include "app/commands/ReportPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <memory>
#include <system_error>
#include <vector>

#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "platform/image/Image.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"

namespace tessavo::app {

QImage CropToMultipleOf8(const QImage& picture) {
    const int w = picture.width() / 8 * 8;
    const int h = picture.height() / 8 * 8;
    if (w <= 0 || h <= 0) return {};
    return picture.copy(0, picture.height() - h, w, h);
}

namespace {

// The camera turned as it is, moved so that the room's box fills the
// picture with its projection in the middle: first far enough back for the
// box's sphere, then a few steps that pan the box's projected middle to the
// picture's middle and move in until it fills 90% of the narrower side.
bool FrameRoom(TObjectsManager& document, TMyOpenGL& view) {
    TModelEdits& edits = EditsOf(document);
    Kamera& camera = view.GetCamera();
    const TWalls* walls = edits.GetWalls();
    if (!camera.IsPerspective() || camera.IsPersonView() || view.State().InCupboardDesigner() || !walls ||
        walls->Segments.empty() || view.GetWidth() <= 0 || view.GetHeight() <= 0)
        return false;
    Point3 low, high;
    walls->GetBoundingBox3D(low, high);
    std::vector<Punkt> corners;
    for (double x : {low.x, high.x})
        for (double y : {low.y, high.y})
            for (double z : {low.z, high.z}) corners.emplace_back(-x / 1000.0, y / 1000.0, z / 1000.0);
    const double sx = (high.x - low.x) / 1000.0, sy = (high.y - low.y) / 1000.0, sz = (high.z - low.z) / 1000.0;
    const double radius = 0.5 * std::sqrt(sx * sx + sy * sy + sz * sz);
    if (!(radius > 0.0)) return false;
    const double fov = camera.GetFieldOfView();
    const double tanV = std::tan(fov / 2.0 * std::numbers::pi / 180.0);
    const double tanH = tanV * static_cast<double>(view.GetWidth()) / view.GetHeight();
    const double halfAngle = std::atan(std::min(tanV, tanH));
    const Punkt direction = Normalized(camera.GetDirection());
    Punkt target(-(low.x + high.x) / 2000.0, (low.y + high.y) / 2000.0, (low.z + high.z) / 2000.0);
    double distance = radius / std::sin(halfAngle);
    for (int step = 0; step < 6; ++step) {
        camera.LookAt(target - direction * distance, target, fov);
        const Punkt eye = camera.GetEye(), up = Normalized(camera.GetUp());
        const Punkt right = Normalized(Cross(direction, up));
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const Punkt& c : corners) {
            const Punkt v = c - eye;
            const double depth = Dot(v, direction);
            if (depth <= 0.01) return true;  // the eye among the corners: the sphere's place will do
            const double nx = Dot(v, right) / (depth * tanH), ny = Dot(v, up) / (depth * tanV);
            x0 = std::min(x0, nx), x1 = std::max(x1, nx), y0 = std::min(y0, ny), y1 = std::max(y1, ny);
        }
        // Pan by the projected middle's offset (at the target's depth), then
        // move in or out by the fill, keeping the sphere's room to the eye.
        target = target + right * ((x0 + x1) / 2.0 * distance * tanH) + up * ((y0 + y1) / 2.0 * distance * tanV);
        const double fill = std::max((x1 - x0) / 2.0, (y1 - y0) / 2.0) / 0.9;
        distance = std::max(radius * 1.05, distance * (1.0 + (fill - 1.0) * 0.8));
    }
    camera.LookAt(target - direction * distance, target, fov);
    return true;
}

}  // namespace

QImage CaptureViewBitmap(TObjectsManager& document, float scale, bool frameRoom) {
    TSceneFollower& scene = SceneFollowerOf(document);
    TCommandServices& services = ServicesOf(document);
    TMyOpenGL* view = scene.GetRenderer();
    if (!view || !view->ContextReady()) return {};
    services.DeselectAll();
    // A report's picture shows the whole room in its middle, whatever part
    // of it the view shows; the view keeps its camera.
    const Kamera kept = view->GetCamera();
    const bool framed = frameRoom && !scene.Scene().LitViewShown() && FrameRoom(document, *view);
    const std::unique_ptr<TViewJpeg> shot = view->CaptureJpeg();
    if (framed) view->GetCamera() = kept;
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
    // The saved picture is the view as it is.
    const QImage picture = CaptureViewBitmap(document, 1.0f, false);
    if (picture.isNull()) return false;
    // In the folder the last picture went to, else the projects folder, as
    // the other save dialogs.
    const auto chosen = tessavo::ui::ChooseSaveFile(_TLUM.GetText(90), _TLUM.GetText(13) + QStringLiteral(" (*.bmp)"),
                                                    QStringLiteral("bmp"), {},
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

void ProposePrintFile(QPrinter& printer, const QString& projectName) {
    QString name = projectName.trimmed();
    name.replace(u'/', u'-');  // a file's name, not a path
    if (name.isEmpty()) return;
    printer.setDocName(name);
    const std::filesystem::path folder = tessavo::ui::DefaultSaveFolder();
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A PDF's name makes the printer a PDF one: one that prints on paper is
    // proposed as it was, and prints on paper when chosen.
    const QPrinter::OutputFormat format = printer.outputFormat();
    printer.setOutputFileName(QFile::decodeName(folder.c_str()) + u'/' + name + QStringLiteral(".pdf"));
    if (format == QPrinter::NativeFormat) printer.setOutputFormat(QPrinter::NativeFormat);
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
