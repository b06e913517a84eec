// The preview picture of a design: the cupboards alone, framed from the room
// side by a camera of their own, drawn off screen on white.
#include "cupboards/CupboardsController.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "document/CommandServices.h"
#include "document/DocumentFaces.h"
#include "document/Placement.h"
#include "document/PlacementView.h"
#include "geometry/Macierz.h"
#include "model3d/Face3D.h"
#include "model3d/Object3D.h"
#include "platform/files/ReplaceFile.h"
#include "view3d/Kamera.h"
#include "view3d/MyOpenGL.h"

namespace fs = std::filesystem;

namespace {

// The preview's camera at distance d (millimetres) in front of the centre
// (millimetres), looking along -x at the cupboards.
Kamera PreviewCamera(const float centre[3], float d)
{
    // Takes millimetres and gives the camera metres: a centre of (300, 1000, 400) with d = 2000
    // puts the eye at (2.3, 1.0, 0.4).
    Kamera k;
    k.SetEye(Punkt((centre[0] + d) * 0.001, centre[1] * 0.001, centre[2] * 0.001));
    k.SetDirection(Punkt(-1.0, 0.0, 0.0));
    k.UpdateUpVector();
    return k;
}

}  // namespace

// Measures the box around the placed cupboards, borrows the view's own camera, moves it back until
// the layers fit, draws, and puts the camera back. The image is null when the view cannot draw the
// design or the frame is under 8 pixels either way, so callers must test for it.
QImage CupboardsController::RenderPreview()
{
    if (!ViewShowsDesign() || !View->ContextReady())
        return {};
    // Done before drawing; the selection is not brought back afterwards.
    ServicesOf(document_).DeselectAll();

    // The box starts inside out, so a design without corners keeps low above high and fails the
    // test before the framing.
    float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const TObject3D* object : View->GetObjects()) {
        if (!object || object->Name.find("PODLOGA") != std::string::npos ||
            object->Name.find("SCIANA") != std::string::npos)
            continue;
        const Macierz4x4 placement = placement::ObjectPlacementMatrix(*object);
        for (const TObject3DLayer* layer : object->Layers) {
            if (!layer)
                continue;
            for (const TFaceRef face : layer->Faces()) {
                for (const Point3& c : face.Corners()) {
                    // The placement matrix works in metres and the box in millimetres: a corner at
                    // 600 goes in as 0.6, and a shift of 1.5 m brings it out as 2.1, kept as 2100.
                    float p[3] = {static_cast<float>(c.x) * 0.001f, static_cast<float>(c.y) * 0.001f,
                                  static_cast<float>(c.z) * 0.001f};
                    TransformPointByMatrix(placement.m, p);
                    for (int a = 0; a < 3; ++a) {
                        low[a] = std::min(low[a], p[a] * 1000.0f);
                        high[a] = std::max(high[a], p[a] * 1000.0f);
                    }
                }
            }
        }
    }

    Kamera& camera = View->GetCamera();
    // The reference above is the view's live camera, so a copy is needed to undo the framing.
    const Kamera saved = camera;
    // An empty design has no box to frame: the picture is drawn as the view
    // looks (and shows no cupboards).
    if (low[0] <= high[0] && low[1] <= high[1] && low[2] <= high[2]) {
        float centre[3];
        for (int a = 0; a < 3; ++a)
            centre[a] = low[a] + (high[a] - low[a]) / 2.0f;
        const float extentX = high[0] - low[0];
        const float extentZ = high[2] - low[2];
        // A first guess from the larger of the two extents: 1100 by 2200 mm starts 4000 mm from
        // the centre. The loop below corrects it where that is too near.
        float d = (extentX > extentZ ? extentX : extentZ) / 0.55f;
        if (std::isfinite(d) && std::isfinite(centre[0]) && std::isfinite(centre[1]) && std::isfinite(centre[2])) {
            camera = PreviewCamera(centre, d);
            // Backs off 10 mm a step until no layer is cut off. The step limit ends the search for
            // a design that never fits, which is then drawn from the last distance reached.
            for (int step = 0; step < kMaxFramingSteps; ++step) {
                bool allInside = true;
                for (TObject3D* object : View->GetObjects()) {
                    if (!object || object->Name == "SCIANA" || object->Name == "PODLOGA")
                        continue;
                    for (TObject3DLayer* layer : object->Layers)
                        if (!ServicesOf(document_).Placement().IsLayerFullyVisible(object, layer)) {
                            allInside = false;
                            break;
                        }
                    if (!allInside)
                        break;
                }
                if (allInside)
                    break;
                d += 10.0f;
                camera = PreviewCamera(centre, d);
            }
        }
    }

    const QImage frame = View->RenderToImage(true);
    // Restored before the frame is checked, so the early returns below leave the person's view
    // unchanged too.
    camera = saved;
    if (frame.isNull())
        return {};
    // Whole groups of 8 pixels, from the frame's bottom-left corner.
    const int width = frame.width() - frame.width() % 8;
    // QImage counts rows from the top, so keeping the bottom-left corner drops rows above and
    // columns at the right: 1023 by 770 becomes 1016 by 768, copied from row 2.
    const int height = frame.height() - frame.height() % 8;
    if (width <= 0 || height <= 0)
        return {};
    return frame.copy(0, frame.height() - height, width, height).convertToFormat(QImage::Format_RGB888);
}

// Encodes the picture in memory, so a caller can learn of a failure before it touches a file. An
// empty string means there was no picture or the encoder failed.
std::string CupboardsController::PreviewJpegBytes()
{
    const QImage picture = RenderPreview();
    if (picture.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(100);
    if (!writer.write(picture))
        return {};
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Whatever extension the path has is replaced by ".jpg". With no picture nothing is written, and
// an earlier file stays as it was.
bool CupboardsController::SavePreviewJpeg(const fs::path& path)
{
    const std::string bytes = PreviewJpegBytes();
    if (bytes.empty())
        return false;
    fs::path file = path;
    file.replace_extension(".jpg");
    return tessavo::platform::ReplaceFileWith(file, bytes, 0644);
}
