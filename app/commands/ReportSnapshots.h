#pragma once
// The snapshots for the PDF report of tiles, without the window: each one a
// picture of the 3D view with the catalogue tiles laid on the surfaces seen
// in it; a picture that shows no tile is not kept. The export writes one
// page per snapshot (the picture, its tiles grouped by manufacturer) and
// then empties the store.
//
//     SnapshotStore store;
//     TakeSnapshot(document, store);                  // true: kept
//     store.Remove(1);
//     ExportSnapshotsPdf(store, projectName, footer);  // asks for the file
//
// A snapshot keeps copies of what its page shows of each tile (name, group,
// thumbnail), not the tile itself, so a tile catalogue loaded again meanwhile
// leaves it whole. GUI thread only.
#include <QImage>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class PdfDocCreator;
class TObjectsManager;
class TTile;

namespace tessavo::app {

struct SnapshotTile {
    const TTile* tile = nullptr;  // identity only (the same tile is listed once); never read
    QString name;
    QString group;    // the manufacturer, text 280 when the tile has no tree node
    QImage thumbnail; // null when none could be had without fetching it
};

struct Snapshot {
    QImage picture;
    std::vector<SnapshotTile> tiles;
};

class SnapshotStore {
public:
    const std::vector<Snapshot>& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }
    void Add(Snapshot snapshot) { items_.push_back(std::move(snapshot)); }
    // False when there is no snapshot at that position.
    bool Remove(int index);
    void Clear() { items_.clear(); }

private:
    std::vector<Snapshot> items_;
};

// The tiles laid on the layers of the scene objects that are partly in view
// and face the camera, each once; frames ("FRAMUGA") and inserted tiles
// ("INSERT") left out; nothing without a tile catalogue.
std::vector<TTile*> CollectVisibleTiles(TObjectsManager& document);

// What a tile's page shows of it (name, group, thumbnail). The thumbnail is
// the tile's own, else made from its picture when that is on disk, else from
// its texture picture; never fetched.
SnapshotTile DescribeTile(TTile* tile);

// Captures the view and keeps the snapshot when it shows a tile. False (the
// picture dropped) when it shows none or there is no view.
bool TakeSnapshot(TObjectsManager& document, SnapshotStore& store);

// The document of the export: one page per snapshot in order, with the
// project's name, the footer text, the header logo, the snapshot and its tiles.
std::unique_ptr<PdfDocCreator> BuildSnapshotPdf(const SnapshotStore& store, const QString& projectName,
                                                const QString& footer);

enum class PdfExportResult { NoSnapshots, Cancelled, Written, Failed };

// The export: with at least one snapshot, asks for the file ("Pdf (*.pdf)",
// ".pdf" added when missing; a file that exists but cannot be written says
// text 19 and asks again) and writes the report, opened afterwards when
// `open` is set. A written report empties the store; a cancelled dialog or a
// failed write keeps every snapshot (the failure is said).
PdfExportResult ExportSnapshotsPdf(SnapshotStore& store, const QString& projectName, const QString& footer,
                                   bool open = true);

}  // namespace tessavo::app
