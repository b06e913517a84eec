#pragma once
// Where things go on the pages of the PDF report, in PDF points (origin at
// the bottom-left corner, y upwards), worked out before anything is drawn so
// that continuation pages are known when the page numbers are printed.
#include <QString>

#include <vector>

#include "reports/pdf/PdfDocCreator.h"

namespace tessavo::reports::pdf {

// The height of an A4 landscape page as the library sets it.
inline constexpr float kPageHeight = 595.276f;

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
};

// The snapshot: its pixel size, made smaller (never larger) to fit 610 x 500
// with its aspect ratio kept, at x 20, centred 10 points below the page's
// middle line.
Box MainPictureBox(float pageHeight, int pixelWidth, int pixelHeight);
// The header picture at 0.8 of its pixel size, at x 40, centred on the
// band's middle line (H - 30).
Box HeaderPictureBox(float pageHeight, int pixelWidth, int pixelHeight);
// A thumbnail made to fit 30 x 30 (only ever smaller), right edge at x 700,
// centred on the row's y.
Box ThumbnailBox(float rowY, int pixelWidth, int pixelHeight);

// The y where the tile list starts: 30 points below the snapshot's top edge,
// or under the header band when there is no snapshot.
float TileListStart(float pageHeight, const QImage& mainPicture);
// Where a continuation page starts its list (a group name at y + 25 sits
// just under the band).
float ContinuationStart(float pageHeight);
// The lowest row y whose text box (down to y - 30) stays above the footer rule.
inline constexpr float kLowestRowY = 66.0f;

struct TileListItem {
    enum class Kind { GroupName, Row } kind = Kind::Row;
    int sheet = 0;    // 0: the page itself; 1, 2, ...: its continuation pages
    float y = 0;      // the row's y; a group name is drawn at y + 25
    QString text;     // group name or tile name
    const TileInfo* info = nullptr;  // rows only
    Box picture;      // rows with a thumbnail
    bool hasPicture = false;
};

struct PagePlan {
    int sheets = 1;  // 1 + continuation pages
    std::vector<TileListItem> items;
};

// The tile list of one page: groups in map order, each headed by its name
// (underlined), rows stepping down by 42, or by the thumbnail's height + 2;
// 21 more after each group. A row that would reach below kLowestRowY moves
// with its group's name to a new page.
PagePlan PlanTileList(const PdfPage& page, float pageHeight);

}  // namespace tessavo::reports::pdf
