#pragma once
// The PDF report of snapshots: one A4 landscape page per snapshot with a black
// header band (logo and project name), the snapshot on the left, the tiles
// seen in it listed on the right by group (thumbnail and name), a footer rule
// with the page number and a footer text.
//
// A tile list longer than the page goes on with further pages that carry the
// same band and footer; pages are numbered through, continuations included.
// Library errors are recorded by an error handler and checked after each
// call; the first one ends the write, says what failed and leaves any earlier
// file of that name as it was. The pictures pass through a private temporary
// folder, which is removed afterwards.
#include <QImage>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

// One row of the tile list.
struct TileInfo {
    QImage Picture;  // the tile's thumbnail; null for none
    QString Text;    // the tile's name
};
using tileInfoSharedPtr = std::shared_ptr<TileInfo>;

// Rows of a group by name (then by identity, so equal names all stay).
struct TileInfoOrder {
    bool operator()(const tileInfoSharedPtr& a, const tileInfoSharedPtr& b) const;
};

struct PdfPage {
    QImage HeaderPicture;  // drawn in the header band; null for none
    QImage MainPicture;    // the snapshot; null for none
    QString Title;         // white, at the right of the band
    QString Footer;        // centred at the foot of the page
    std::uint32_t PageIndex = 0;  // 0-based; printed plus one
    // Groups in ordinal order of their names' UTF-16 code units.
    std::map<QString, std::set<tileInfoSharedPtr, TileInfoOrder>> Groups;

    // Files the row under the group (made when missing); the page owns it.
    void AddTileInfo(const QString& group, std::unique_ptr<TileInfo> info);
};
using PdfPages = std::vector<std::shared_ptr<PdfPage>>;

struct PdfWriteResult {
    bool ok = false;
    QString error;        // what failed, for the user; empty on success
    int sheetCount = 0;   // pages written, continuations included
};

class PdfDocCreator {
public:
    PdfPages Pages;
    QString EncodingName = QStringLiteral("CP1250");

    // The document owns the page from then on.
    PdfPage& AddPage(std::unique_ptr<PdfPage> page);

    // Text shown when nothing on the desktop can show the written file.
    static constexpr int kNoPdfViewerText = 361;

    // Writes the whole document to fileName (an existing file is replaced
    // only once the new one is complete); with open set, then shows it in
    // the desktop's PDF viewer (reports/OpenFile.h), a message box saying so
    // when there is none.
    PdfWriteResult WritePdf(const std::filesystem::path& fileName, bool open) const;
};
