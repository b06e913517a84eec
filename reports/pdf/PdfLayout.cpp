/*
 * Works out where pictures and tile rows go, in points from the page's lower left corner, without
 * calling the PDF library. PlanTileList walks the groups from the top down, lowering y row by row
 * and moving to a new sheet when the space is used up; the box functions scale and place single
 * pictures.
 */
#include "reports/pdf/PdfLayout.h"

#include <algorithm>

namespace tessavo::reports::pdf {

namespace {
constexpr float kRowStep = 42.0f;
constexpr float kGroupGap = 21.0f;
constexpr float kMaxMainWidth = 610.0f;
constexpr float kMaxMainHeight = 500.0f;
constexpr float kMaxThumbnail = 30.0f;
}  // namespace

Box MainPictureBox(float pageHeight, int pixelWidth, int pixelHeight) {
    float w = static_cast<float>(pixelWidth);
    float h = static_cast<float>(pixelHeight);
    if (w > kMaxMainWidth || h > kMaxMainHeight) {
        // The smaller factor keeps the proportions within both limits: 1220 x 800 gives min(0.5,
        // 0.625) and becomes 610 x 400. Smaller pictures are not enlarged.
        const float s = std::min(kMaxMainWidth / w, kMaxMainHeight / h);
        w *= s;
        h *= s;
    }
    return Box{20.0f, pageHeight / 2 - h / 2 - 10.0f, w, h};
}

Box HeaderPictureBox(float pageHeight, int pixelWidth, int pixelHeight) {
    const float w = pixelWidth * 0.8f;
    const float h = pixelHeight * 0.8f;
    // Centred on the header band; 100 x 50 pixels become 80 x 40 points, exactly the band's
    // height.
    return Box{40.0f, pageHeight - 30.0f - h / 2, w, h};
}

Box ThumbnailBox(float rowY, int pixelWidth, int pixelHeight) {
    float w = static_cast<float>(pixelWidth);
    float h = static_cast<float>(pixelHeight);
    if (w > kMaxThumbnail || h > kMaxThumbnail) {
        const float s = std::min(kMaxThumbnail / w, kMaxThumbnail / h);
        w *= s;
        h *= s;
    }
    // Right edges line up at x = 700; 60 x 30 pixels become 30 x 15 at x = 670.
    return Box{700.0f - w, rowY - h / 2, w, h};
}

float ContinuationStart(float pageHeight) { return pageHeight - 90.0f; }

float TileListStart(float pageHeight, const QImage& mainPicture) {
    // Without a snapshot the list would start at the page's bottom edge.
    if (mainPicture.isNull() || mainPicture.width() <= 0 || mainPicture.height() <= 0)
        return ContinuationStart(pageHeight);
    const Box box = MainPictureBox(pageHeight, mainPicture.width(), mainPicture.height());
    // 30 points below the snapshot's top edge, which leaves room for the group name above the
    // first row.
    return pageHeight / 2 + box.h / 2 - 40.0f;
}

PagePlan PlanTileList(const PdfPage& page, float pageHeight) {
    PagePlan plan;
    int sheet = 0;
    float y = TileListStart(pageHeight, page.MainPicture);
    // Leaves y alone, as the name is drawn above the row that shares its y.
    auto groupName = [&](const QString& name) {
        TileListItem item;
        item.kind = TileListItem::Kind::GroupName;
        item.sheet = sheet;
        item.y = y;
        item.text = name;
        plan.items.push_back(std::move(item));
    };
    auto newSheet = [&] {
        ++sheet;
        y = ContinuationStart(pageHeight);
    };
    for (const auto& [name, rows] : page.Groups) {
        if (y < kLowestRowY) newSheet();
        groupName(name);
        bool first = true;
        for (const auto& info : rows) {
            // The first row is exempt, so a name is not parted from it.
            if (!first && y < kLowestRowY) {
                newSheet();
                groupName(name);  // the group goes on under its name
            }
            first = false;
            TileListItem item;
            item.sheet = sheet;
            item.y = y;
            item.text = info->Text;
            // Points into the page's groups, so the page must outlive the plan.
            item.info = info.get();
            float step = kRowStep;
            if (!info->Picture.isNull() && info->Picture.width() > 0 && info->Picture.height() > 0) {
                item.hasPicture = true;
                item.picture = ThumbnailBox(y, info->Picture.width(), info->Picture.height());
                step = item.picture.h + 2.0f;
            }
            plan.items.push_back(std::move(item));
            y -= step;
        }
        y -= kGroupGap;
    }
    // `sheet` is the last index from 0; a page without tiles still gets one sheet.
    plan.sheets = sheet + 1;
    return plan;
}

}  // namespace tessavo::reports::pdf
