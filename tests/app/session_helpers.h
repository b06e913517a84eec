#pragma once
// What the window tests do to the running program, as a person's hands
// would: the camera put in front of a wall or over the room, the view
// pixel over a scene point or a mesh layer, tiles and catalogue elements
// dragged from their lists into the view, frames read back and compared, and
// what the document holds written down so that a reopened project can be
// compared with it.
#include "app/MainForm.h"
#include "app/MainFormElements.h"
#include "app/MainFormTiles.h"
#include "app/ViewPanel.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/TilesDBLoader.h"
#include "document/ObjectsManager.h"
#include "document/PlacementView.h"
#include "platform/codepage/CodePage.h"
#include "catalogue/LayerTileBindings.h"
#include "model3d/Object3D.h"
#include "model3d/TileInserts.h"
#include "platform/gl/Offscreen.h"
#include "platform/ui/ImageListBox.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"
#include "tests/support/main_window_access.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <QImage>
#include <QListWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace session {

// A wall's inner face in plan millimetres, with the way into the room.
struct WallLine {
    double ax = 0, ay = 0, bx = 0, by = 0;
    double nx = 0, ny = 0;  // unit, towards the room
    double MidX() const { return (ax + bx) / 2; }
    double MidY() const { return (ay + by) / 2; }
    double Length() const { return std::hypot(bx - ax, by - ay); }
    // Distance of a plan point from the line through the face.
    double DistanceTo(double x, double y) const {
        return std::abs((bx - ax) * (ay - y) - (ax - x) * (by - ay)) / Length();
    }
};

inline Punkt PlanToScene(double x, double y, double z = 0.0) { return Punkt(-x / 1000.0, y / 1000.0, z); }

class Hands {
public:
    explicit Hands(TTessavoMainForm1& window) : w(window) {}

    TObjectsManager& Doc() const { return *TTessavoMainForm1TestAccess::Document(w); }
    TMyOpenGL* View() const { return w.GetRenderer(); }
    tessavo::app::TilesCommands& Tiles() const { return w.Tiles().Commands(); }
    tessavo::app::ElementsCommands& Elements() const { return w.Elements().Commands(); }
    const TTileObject3DLayerManager* Register() const { return Doc().Edits().Model().LayerTiles(); }
    TWallSegment* Segment(int i) const { return Doc().Edits().Model().Walls()->Segments[static_cast<std::size_t>(i)]; }

    // The room's walls (the pieces of a divided wall each on their own), in
    // document order, with the side of the room worked out from the outline.
    std::vector<int> RoomWalls() const {
        std::vector<int> out;
        for (int i = 0; i < Doc().Edits().Model().Walls()->SegmentCount(); ++i)
            if (Segment(i)->GroupId == 0) out.push_back(i);
        return out;
    }
    WallLine Line(int segment) const {
        const TWallSegment* s = Segment(segment);
        WallLine l{s->StartPoint.x, s->StartPoint.y, s->EndPoint.x, s->EndPoint.y, 0, 0};
        const double len = l.Length();
        l.nx = -(l.by - l.ay) / len;
        l.ny = (l.bx - l.ax) / len;
        if (!InsideRoom(l.MidX() + l.nx * 50, l.MidY() + l.ny * 50)) l.nx = -l.nx, l.ny = -l.ny;
        return l;
    }
    // Even-odd test against the room's outline (its walls' inner faces).
    bool InsideRoom(double x, double y) const {
        bool inside = false;
        for (int i : RoomWalls()) {
            const TWallSegment* s = Segment(i);
            const double x1 = s->StartPoint.x, y1 = s->StartPoint.y, x2 = s->EndPoint.x, y2 = s->EndPoint.y;
            if ((y1 > y) != (y2 > y) && x < x1 + (y - y1) * (x2 - x1) / (y2 - y1)) inside = !inside;
        }
        return inside;
    }

    // ---- the camera ----
    // Inside the room 1.8 m in front of the wall's middle, level, wide enough
    // to show the wall's three bands and the floor before it.
    void LookAtWall(const WallLine& l) {
        const double distance = 1800.0;
        const Punkt eye = PlanToScene(l.MidX() + l.nx * distance, l.MidY() + l.ny * distance, 1.3);
        const Punkt target = PlanToScene(l.MidX(), l.MidY(), 1.15);
        Aim(eye, target, 80.0);
    }
    // Straight down on the whole room (orthographic).
    void LookDown() {
        Point3 low, high;
        Doc().Edits().Model().Walls()->GetBoundingBox3D(low, high);
        Kamera& k = View()->GetCamera();
        k.SetEye(PlanToScene((low.x + high.x) / 2, (low.y + high.y) / 2, 20.0));
        k.SetDirection(Punkt(0, 0, -1));
        k.SetDistance(20.0);
        k.SetFieldOfView(-0.6 * std::max(high.x - low.x, high.y - low.y) / 1000.0);
        k.UpdateUpVector();
        w.RepaintView();
    }
    // From high in the corner nearest the plan point (lx, ly) towards the room's middle.
    void LookFromAbove(double lx, double ly) {
        Point3 low, high;
        Doc().Edits().Model().Walls()->GetBoundingBox3D(low, high);
        const double cx = (low.x + high.x) / 2, cy = (low.y + high.y) / 2;
        const Punkt eye = PlanToScene(lx, ly, 2.4);
        Aim(eye, PlanToScene(cx, cy, 0.4), 75.0);
    }
    void Aim(const Punkt& eye, const Punkt& target, double fov) {
        View()->GetCamera().LookAt(eye, target, fov);
        w.RepaintView();
    }

    // ---- frames and pixels ----
    QImage Frame() {
        w.View()->repaint();
        return w.View()->grabFramebuffer();
    }
    // The view's framebuffer as it stands, without painting (which would end
    // the lighting view).
    QImage PanelFrame() {
        TMyOpenGL* view = View();
        if (!view->MakeCurrent()) return {};
        const tessavo::gl::Surface& surface = w.View()->Surface();
        tessavo::gl::Offscreen copy;
        if (!copy.create(surface.width(), surface.height())) return {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy.framebuffer());
        glBlitFramebuffer(0, 0, surface.width(), surface.height(), 0, 0, surface.width(), surface.height(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        QImage picture = copy.toImage().convertToFormat(QImage::Format_RGB888);
        copy.release();
        view->MakeCurrent();
        return picture;
    }
    // Pixels whose channels differ by more than a little, in the square of
    // `radius` around `at` (device pixels), or everywhere when radius < 0.
    static int Differing(const QImage& a, const QImage& b, QPoint at = {}, int radius = -1) {
        if (a.size() != b.size()) return -1;
        const QRect area = radius < 0 ? a.rect() : QRect(at.x() - radius, at.y() - radius, 2 * radius + 1, 2 * radius + 1);
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (!a.valid(x, y)) continue;
                const QRgb p = a.pixel(x, y), r = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(r)) + std::abs(qGreen(p) - qGreen(r)) + std::abs(qBlue(p) - qBlue(r)) > 12)
                    ++n;
            }
        return n;
    }
    QPoint Device(QPoint logical) const {
        const qreal dpr = w.View()->devicePixelRatioF();
        return {static_cast<int>(logical.x() * dpr), static_cast<int>(logical.y() * dpr)};
    }
    // The view pixel (logical) over a scene point; nullopt behind the eye.
    std::optional<QPoint> PixelOf(const Punkt& p) const {
        const placement::TViewFrame f = Doc().Services().Placement().CurrentViewFrame();
        double wx = 0, wy = 0, wz = 0;
        if (!placement::Project(p, f.modelview, f, wx, wy, wz)) return std::nullopt;
        return QPoint(static_cast<int>(std::lround(wx / f.pixelRatio)),
                      static_cast<int>(std::lround((f.viewport[3] - wy) / f.pixelRatio)));
    }
    // A view pixel (logical) near the middle of what shows the layer.
    std::optional<QPoint> PointOn(const TObject3D* mesh, const std::string& layer) { return PointsOn(mesh, {layer})[0]; }
    // The same for several layers of one mesh, from one picture of the ids.
    std::vector<std::optional<QPoint>> PointsOn(const TObject3D* mesh, const std::vector<std::string>& layers) {
        TMyOpenGL* view = View();
        view->Render(true, false);
        view->CaptureIdImage();
        const QSize size = w.View()->size();
        std::vector<std::vector<QPoint>> found(layers.size());
        for (int y = 4; y < size.height() - 4; y += 8)
            for (int x = 4; x < size.width() - 4; x += 8) {
                int face = -1, id = -1;
                if (!view->FindObject(x, y, -1, nullptr, &face, &id) || view->FindObjectById(id) != mesh || face < 0 ||
                    face >= mesh->LayerCount())
                    continue;
                for (std::size_t k = 0; k < layers.size(); ++k)
                    if (mesh->Layer(face)->GetName() == layers[k]) found[k].emplace_back(x, y);
            }
        std::vector<std::optional<QPoint>> out;
        for (const auto& points : found)
            out.push_back(points.empty() ? std::nullopt : std::optional<QPoint>(points[points.size() / 2]));
        return out;
    }

    // ---- tiles ----
    // The list's rows in order, with their tiles.
    int RowOf(const std::function<bool(const TTile*)>& wanted) const {
        for (int i = 0; i < w.Tiles().TileList()->count(); ++i) {
            const TTile* t = Tiles().GetShownTile(w.Tiles().TileList()->tagAt(i));
            if (t && wanted(t)) return i;
        }
        return -1;
    }
    TTile* TileAt(int row) const { return Tiles().GetShownTile(w.Tiles().TileList()->tagAt(row)); }
    // The row pressed in the tile list (the drag's start), then its drop at
    // the view point as the panel hands a drop on. False when the view refused it.
    bool DropTile(int row, QPoint at) {
        tessavo::ui::ImageListBox* list = w.Tiles().TileList();
        list->scrollToItem(list->item(row));
        const QPoint centre = list->visualItemRect(list->item(row)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centre);
        return Drop(list->tagAt(row), at, "application/x-tessavo-tile");
    }
    bool Drop(int tag, QPoint at, const char* mimeType) {
        ::ViewPanel* panel = w.View();
        if (!panel->OnDragOver || !panel->OnDragDrop) return false;
        tessavo::app::ViewDragInput in;
        const qreal dpr = panel->devicePixelRatioF();
        in.x = at.x() * dpr;
        in.y = at.y() * dpr;
        in.mimeType = mimeType;
        in.payload = std::to_string(tag);
        const bool taken = panel->OnDragOver(in);
        if (taken) panel->OnDragDrop(in);
        return taken;
    }
    std::string BoundTile(int segment, const char* zone) const {
        const TTileAndTextureParameters* bound = Register()->GetLayerTileAndTexture(Segment(segment), zone);
        return bound && bound->Tile ? bound->Tile->name : std::string();
    }

    // ---- elements ----
    // A click on the category's header, then the whole category listed.
    bool ChooseCategory(const char* name) {
        const auto& entries = Elements().CategoryEntries();
        int entry = -1;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name) entry = static_cast<int>(i);
        if (entry < 0) return false;
        QWidget* row = w.Elements().CategoryList()->itemWidget(w.Elements().CategoryList()->item(entry));
        QWidget* header = row ? row->findChild<QWidget*>(QStringLiteral("headerRectangle")) : nullptr;
        if (!header) return false;
        QTest::mouseClick(header, Qt::LeftButton);
        const int id = entries[static_cast<std::size_t>(entry)].id;
        return QTest::qWaitFor([&] { return Elements().ChosenCategory() == id; }, 5000) &&
               QTest::qWaitFor(
                   [&] {
                       const int listed = w.Elements().ObjectList()->count();
                       return w.Elements().ElementList && !w.Elements().LoadingOverlay()->isVisible() && listed > 0 &&
                              listed == w.Elements().ElementList->Count();
                   },
                   30000);
    }
    int ElementRow(const QString& name) const {
        for (int i = 0; i < w.Elements().ObjectList()->count(); ++i)
            if (w.Elements().ObjectList()->item(i)->text() == name) return i;
        return -1;
    }
    // The row dragged from the object list onto a view point.
    bool DropElement(int row, QPoint at) {
        tessavo::ui::ImageListBox* list = w.Elements().ObjectList();
        list->setCurrentRow(row);
        if (!list->dragMayBegin(list->tagAt(row))) return false;
        const bool taken = Drop(list->tagAt(row), at, "application/x-tessavo-element");
        emit list->dragEnded();
        return taken;
    }
    TElementEx* Placed(int i) const { return dynamic_cast<TElementEx*>(Doc().Edits().Model().Elements()->GetAt(static_cast<unsigned>(i))); }
    TElementEx* PlacedNamed(const std::string& name) const {
        for (int i = 0; i < Doc().Edits().Model().Elements()->Count(); ++i)
            if (Placed(i) && Placed(i)->GetBaseData()->Name == name) return Placed(i);
        return nullptr;
    }
    // The element's middle in plan millimetres.
    std::pair<double, double> PlanOf(TElementEx* e) const {
        const Punkt p = Doc().SceneFollower().PlanToWorldPoint(e->X, e->Y);
        return {-p.x * 1000.0, p.y * 1000.0};
    }

    TTessavoMainForm1& w;
};

// What a project holds, written down in document order so that two runs of
// the program can be compared line by line.
inline std::vector<std::string> Inventory(const Hands& h) {
    std::vector<std::string> out;
    auto line = [&](auto&&... parts) {
        std::ostringstream s;
        (s << ... << parts);
        out.push_back(s.str());
    };
    TObjectsManager& doc = h.Doc();
    for (int i = 0; i < doc.Edits().Model().Walls()->SegmentCount(); ++i) {
        const TWallSegment* s = h.Segment(i);
        line("wall ", i, " group ", s->GroupId, " (", s->StartPoint.x, ",", s->StartPoint.y, ")-(", s->EndPoint.x, ",",
             s->EndPoint.y, ") height ", s->Height, " lower band ", s->LowerBandHeight);
        for (const char* zone : {"SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR"})
            line("wall ", i, " ", zone, ": ", h.BoundTile(i, zone));
    }
    for (int k = 0; k < doc.SceneFollower().Scene().Floor()->LayerCount(); ++k) {
        const TTileAndTextureParameters* bound = doc.Services().GetFloorLayerTile(k);
        line("floor ", k, ": ", bound && bound->Tile ? bound->Tile->name : std::string());
    }
    const TTileLayer3DList* inserts = doc.Edits().Model().TileInserts();
    for (int i = 0; i < inserts->Count(); ++i) {
        const TTileLayer3DListIdData* d = inserts->IdData(i);
        line("insert ", d->ZoneName, " row ", d->Row, " column ", d->Column, " ", d->TileWidth, "x", d->TileHeight);
    }
    for (int i = 0; i < doc.Edits().Model().Elements()->Count(); ++i) {
        TElementEx* e = h.Placed(i);
        if (!e) continue;
        line("element ", e->GetBaseData()->Name, " at ", std::lround(e->X), ",", std::lround(e->Y), " elevation ",
             std::lround(e->Elevation), " angle ", std::lround(e->Angle));
    }
    return out;
}

}  // namespace session
