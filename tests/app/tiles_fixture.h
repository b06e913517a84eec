#pragma once
// The tile commands on the document of tests/document/tiles_fixture.h: a
// recording main window (the controls the commands switch, the colours
// list the texture worker would fill) and a camera inside the 4 x 3 m room
// looking at wall 0 and the floor, with helpers that find a pixel showing a
// given layer.
//
//   class MyTest : public tilesapp::TilesCommandsGL {};
//   TEST_F(MyTest, Something) {
//       Room();                                    // built, seen from inside
//       Drag(Tile("Blue"));                        // the list's selection
//       auto p = PixelOf(Mesh(0), "SCIANA_PLYTKI");
//       tiles->TileDragDrop(p->x(), p->y(), false);
//   }

#include "app/commands/Tiles.h"
#include "catalogue/ObjectTextures.h"
#include "net/DownloadLists.h"
#include "net/WorkerHooks.h"
#include "tests/document/tiles_fixture.h"
#include "view3d/Kamera.h"

#include <QPoint>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tilesapp {

class RecordingTilesWindow : public tessavo::app::TTilesWindow, public TDownloadWorkerHooks {
public:
    // ---- what the commands set ----
    std::vector<std::pair<QString, int>> tileRows;
    int selectedTileTag = -1;
    int selectedColourTag = -1;
    bool tileListBusy = false;
    std::vector<int> hints;
    bool busyCursor = false;
    bool selectionCommands = false;
    int decorativeIcons = 0;
    bool angleButtons = false;
    int angleShown = -1;
    bool tileSettings = false;
    bool pickerTab = false;
    bool tilesTabEnabled = true;
    int coloursTabText = -1;
    int coloursPageShown = 0;
    int panelEnlarged = 0;
    int popupsHidden = 0;
    std::vector<QString> hiddenTexts;
    bool coloursBusy = false;
    std::vector<std::vector<TColourEntry*>> workersStarted;
    bool workerRunning = false;
    QString pickerMessage;
    // The dialog: answered with these settings (or cancelled).
    std::function<bool(tessavo::app::TTileLayoutSettings&)> dialog;
    std::vector<tessavo::app::TTileLayoutSettings> dialogsShown;

    void ClearTileList() override { tileRows.clear(); }
    void AddTileListRow(const QString& name, const QImage&, int tag) override { tileRows.emplace_back(name, tag); }
    int SelectedTileTag() const override { return selectedTileTag; }
    void ClearTileListSelection() override { selectedTileTag = -1; }
    void SetTileListBusy(bool busy) override { tileListBusy = busy; }
    void SetStatusHint(int n) override { hints.push_back(n); }
    void SetBusyCursor(bool busy) override { busyCursor = busy; }
    void EnableSelectionCommands() override { selectionCommands = true; }
    void DisableSelectionCommands() override { selectionCommands = false; }
    void SetDecorativeTileIcons() override { ++decorativeIcons; }
    void ShowTileAngleButtons(bool shown) override { angleButtons = shown; }
    void SetTileAngleButtons(int angle) override { angleShown = angle; }
    void SetTileSettingsCommand(bool available) override { tileSettings = available; }
    void SetColourPickerTabVisible(bool visible) override { pickerTab = visible; }
    void SetTilesTabEnabled(bool enabled) override { tilesTabEnabled = enabled; }
    void SetColoursTabText(int n) override { coloursTabText = n; }
    void ShowColoursPage() override { ++coloursPageShown; }
    void EnlargeSurfacePanel() override { ++panelEnlarged; }
    void HideElementPopups() override { ++popupsHidden; }
    void ClearCatalogueFocus() override {}
    void SetHiddenListTexts(const std::vector<QString>& texts) override { hiddenTexts = texts; }
    void ClearColoursList() override {}
    void SetColoursListBusy(bool busy) override { coloursBusy = busy; }
    int SelectedColourTag() const override { return selectedColourTag; }
    void ClearColoursListSelection() override { selectedColourTag = -1; }
    void StartTextureWorker(const std::vector<TColourEntry*>& entries) override {
        workersStarted.push_back(entries);
        workerRunning = true;
    }
    bool TextureWorkerRunning() const override { return workerRunning; }
    void SetColourPickerMessage(const QString& text) override { pickerMessage = text; }
    bool RunTileLayoutDialog(tessavo::app::TTileLayoutSettings& s) override {
        dialogsShown.push_back(s);
        return dialog ? dialog(s) : false;
    }

    // What the texture worker does at its end: a row per entry, then done.
    void FinishTextureWorker(tessavo::app::TilesCommands& tiles) {
        lists.ClearLoadedColourEntries();
        if (!workersStarted.empty())
            for (TColourEntry* entry : workersStarted.back()) lists.AddLoadedColourEntry(entry);
        workerRunning = false;
        tiles.ColourListLoaded();
    }

    // The download module's lists.
    TDownloadLists lists;

    // ---- the worker hooks the commands do not reach ----
    int ObjectListRowCount() override { return 0; }
    void AddObjectListRow(const std::string&, const QImage&, int) override {}
    void SetLoadingProgress(float, const std::string&) override {}
    void StartObjectThumbnailLoading() override {}
    void StopObjectThumbnailLoading() override {}
    int ColourListRowCount() override { return static_cast<int>(lists.LoadedColourEntries().size()); }
    void AddColourListRow(const std::string&, const QImage&, int) override {}
    void ColourListLoaded() override {}
    void StartTimer3() override {}
};

class TilesCommandsGL : public tilestest::TilesGL {
protected:
    TilesCommandsGL() : TilesGL(320, 240) {}

    void SetUp() override {
        TilesGL::SetUp();
        tiles = std::make_unique<tessavo::app::TilesCommands>(*doc, window, window.lists);
        tiles->CatalogueLoaded();
    }
    void TearDown() override {
        tiles.reset();
        TilesGL::TearDown();
    }

    // The room of the document fixture, seen from inside: wall 0 ahead, the
    // floor below, a frame drawn.
    void Room() {
        BuildRoom();
        doc->SceneFollower().RebuildScene();
        Kamera& camera = View()->GetCamera();
        camera.SetEye(Punkt(-2.0, 2.8, 1.5));
        Punkt d(0.0, -1.0, -0.45);
        const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        camera.SetDirection(Punkt(d.x / n, d.y / n, d.z / n));
        camera.SetDistance(2.8);
        camera.SetFieldOfView(60.0);
        camera.UpdateUpVector();
        View()->Render(true, false);
    }

    // The tile the list offers for dragging: listed and selected.
    void Drag(TTile* tile) {
        window.selectedTileTag = tiles->OfferTile(tile);
    }

    // Every pixel (step 2) that shows the layer of the mesh, from a fresh
    // colour-ID image.
    std::vector<QPoint> PixelsOf(const TObject3D* mesh, const std::string& layerName) {
        std::vector<QPoint> found;
        TMyOpenGL* view = View();
        view->Render(true, false);
        view->CaptureIdImage();
        for (int y = 1; y < height_ - 1; y += 2) {
            for (int x = 1; x < width_ - 1; x += 2) {
                int face = -1, id = -1;
                if (!view->FindObject(x, y, -1, nullptr, &face, &id)) continue;
                if (view->FindObjectById(id) != mesh || face < 0 || face >= mesh->LayerCount()) continue;
                if (mesh->Layer(face)->GetName() == layerName) found.emplace_back(x, y);
            }
        }
        return found;
    }
    // One of them near the middle of the layer's pixels.
    std::optional<QPoint> PixelOf(const TObject3D* mesh, const std::string& layerName) {
        const std::vector<QPoint> all = PixelsOf(mesh, layerName);
        if (all.empty()) return std::nullopt;
        return all[all.size() / 2];
    }
    // What a pick at the point finds: the mesh's layer name ("" for nothing).
    std::string LayerAt(QPoint p) {
        int id = -1, face = -1;
        if (!View()->PickByColour(p.x(), p.y(), &id, &face)) return {};
        TObject3D* o = View()->FindObjectById(id);
        return o && face >= 0 && face < o->LayerCount() ? o->Layer(face)->GetName() : std::string();
    }
    // Selects the layer as a double click on it does.
    void Select(TObject3D* mesh, int face) {
        View()->State().Select(mesh, face);
    }

    const TTileObject3DLayerManager* Register() const { return doc->Edits().Model().LayerTiles(); }

    RecordingTilesWindow window;
    std::unique_ptr<tessavo::app::TilesCommands> tiles;
};

}  // namespace tilesapp
