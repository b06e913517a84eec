#include "app/commands/ReportSnapshots.h"

#include <QFile>

#include <algorithm>
#include <filesystem>

#include "app/commands/ReportPictures.h"
#include "catalogue/TilePicture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "document/DocumentFaces.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "document/Placement.h"
#include "platform/codepage/CodePage.h"
#include "catalogue/LayerTileBindings.h"
#include "model3d/Object3D.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "reports/ReportResources.h"
#include "reports/pdf/PdfDocCreator.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"

namespace tessavo::app {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A file the export may write: a new one, or an existing one it can open for writing.
bool Writable(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return true;
    QFile f(QFile::decodeName(file.c_str()));
    return f.open(QIODevice::ReadWrite);
}

}  // namespace

bool SnapshotStore::Remove(int index) {
    if (index < 0 || index >= Count()) return false;
    items_.erase(items_.begin() + index);
    return true;
}

std::vector<TTile*> CollectVisibleTiles(TObjectsManager& document) {
    TSceneFollower& scene = SceneFollowerOf(document);
    TCommandServices& services = ServicesOf(document);
    std::vector<TTile*> tiles;
    TMyOpenGL* view = scene.GetRenderer();
    if (!view || !TTilesDBLoader::Instance()->GetTileTree()) return tiles;
    for (int i = 0; i < view->GetSceneObjectCount(); ++i) {
        TObject3D* object = view->GetObject(i);
        if (!object) continue;
        for (std::size_t k = 0; k < object->Layers.size(); ++k) {
            TObject3DLayer* layer = object->Layers[k];
            if (!layer || !services.Placement().IsLayerPartlyVisible(object, layer) ||
                !view->IsWallFacingCamera(object))
                continue;
            const std::string name = layer->GetName();
            if (Contains(name, "FRAMUGA") || Contains(name, "INSERT")) continue;
            TTileAndTextureParameters* record = nullptr;
            services.GetLayerTileTexture(object, layer, &record, false, nullptr);
            TTile* tile = record ? record->Tile : nullptr;
            if (tile && std::find(tiles.begin(), tiles.end(), tile) == tiles.end()) tiles.push_back(tile);
        }
    }
    return tiles;
}

SnapshotTile DescribeTile(TTile* tile) {
    SnapshotTile t;
    t.tile = tile;
    if (!tile) return t;
    t.name = tessavo::Cp1250ToQString(tile->name);
    const TTileTreeNode* node = tile->GetNode();
    t.group = node ? tessavo::Cp1250ToQString(node->GetData()->producer) : _TLUM.GetText(280);
    if (tile->thumbnailBitmap) {
        t.thumbnail = *tile->thumbnailBitmap;
    } else if (tessavo::tilepicture::PictureFileExistsNotEmpty(tile->picturePath.Path())) {
        // On disk: made here from the file, nothing is fetched.
        if (const QImage* made = tile->GetThumbnailBitmap()) t.thumbnail = *made;
    } else if (tile->textureBitmap) {
        t.thumbnail = tessavo::tilepicture::MakeTileThumbnail(*tile->textureBitmap, tile->thumbnailWidth,
                                                             tile->thumbnailHeight);
    }
    return t;
}

bool TakeSnapshot(TObjectsManager& document, SnapshotStore& store) {
    Snapshot snapshot;
    snapshot.picture = CaptureViewBitmap(document);
    if (snapshot.picture.isNull()) return false;
    for (TTile* tile : CollectVisibleTiles(document)) snapshot.tiles.push_back(DescribeTile(tile));
    if (snapshot.tiles.empty()) return false;
    store.Add(std::move(snapshot));
    return true;
}

std::unique_ptr<PdfDocCreator> BuildSnapshotPdf(const SnapshotStore& store, const QString& projectName,
                                                const QString& footer) {
    tessavo::reports::InitReportResources();
    const QImage logo(QString::fromLatin1(tessavo::reports::kHeaderPictureResource));
    auto pdf = std::make_unique<PdfDocCreator>();
    std::uint32_t index = 0;
    for (const Snapshot& s : store.Items()) {
        auto page = std::make_unique<PdfPage>();
        page->Title = projectName;
        page->Footer = footer;
        page->PageIndex = index++;
        page->HeaderPicture = logo;  // a logo that does not load leaves the band without it
        page->MainPicture = s.picture;
        for (const SnapshotTile& t : s.tiles) {
            auto info = std::make_unique<TileInfo>();
            info->Picture = t.thumbnail;
            info->Text = t.name;
            page->AddTileInfo(t.group, std::move(info));
        }
        pdf->AddPage(std::move(page));
    }
    return pdf;
}

PdfExportResult ExportSnapshotsPdf(SnapshotStore& store, const QString& projectName, const QString& footer,
                                   bool open) {
    if (store.Count() == 0) return PdfExportResult::NoSnapshots;
    const std::unique_ptr<PdfDocCreator> pdf = BuildSnapshotPdf(store, projectName, footer);
    std::optional<std::filesystem::path> file;
    for (;;) {
        file = tessavo::ui::ChooseSaveFile(QString(), QStringLiteral("Pdf (*.pdf)"), QStringLiteral("pdf"));
        if (!file) return PdfExportResult::Cancelled;  // the snapshots stay for another try
        if (!file->has_extension()) file->replace_extension(".pdf");
        if (Writable(*file)) break;
        tessavo::ui::ErrorBox(19);
    }
    const PdfWriteResult written = pdf->WritePdf(*file, open);
    if (!written.ok) {
        tessavo::ui::ShowMessageText(tessavo::ui::MessageStyle::Error, written.error);
        return PdfExportResult::Failed;
    }
    store.Clear();
    return PdfExportResult::Written;
}

}  // namespace tessavo::app
