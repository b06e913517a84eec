#include "app/commands/ReportCupboardQuote.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <filesystem>

#include "app/commands/Report.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "document/DocumentFaces.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "platform/codepage/CodePage.h"
#include "model3d/Object3D.h"
#include "platform/image/Image.h"
#include "reports/ReportFormats.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"

namespace tessavo::app {

namespace {

QuoteEntry Entry(TObjectsManager& document, TElementEx* element) {
    QuoteEntry q;
    const ReportElementText t = ReportNameAndPrice(document, element);
    q.name = t.name;
    q.code = element->GetBaseData()->ProducerCode;
    q.price = t.price ? tessavo::reports::FormatMoney(*t.price) : std::string(tessavo::reports::kUnreadablePriceText);
    const TTeksturyObiektu* own = element->GetObjectTextures();
    if (TObject3D* mesh = element->Object3D) {
        for (TObject3DLayer* layer : mesh->Layers) {
            std::string material;
            const std::string stem = std::filesystem::path(layer->GetTextureFileName()).stem().string();
            if (own && !stem.empty())
                if (const TDaneTeksturyObiektu* found = own->FindByFileName(stem))
                    if (found->Texture) material = found->Texture->Name;
            q.materials.push_back(material);
        }
    }
    return q;
}

struct Table {
    QPainter& painter;
    int pageWidth, pageHeight, rowHeight;
    const std::function<bool()>& newPage;
    QuoteLayout& layout;
    int y = 0;

    static constexpr int kLeft = 200;
    int Width() const { return pageWidth - 400; }
    // Left edges of the four columns and the table's right edge.
    int Edge(int i) const {
        const int widths[4] = {Width() - 3000, 1200, 1000, 800};
        int x = kLeft;
        for (int k = 0; k < i; ++k) x += widths[k];
        return x;
    }
    void Text(int column, const std::string& text, int indent = 0) {
        painter.drawText(QRect(Edge(column) + 10 + indent, y + 5, Edge(column + 1) - Edge(column) - 10 - indent,
                               rowHeight - 5),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, tessavo::Cp1250ToQString(text));
    }
    void Verticals() {
        for (int i = 0; i <= 4; ++i) painter.drawLine(Edge(i), y, Edge(i), y + rowHeight);
    }
    void PageTest() {
        if (y + rowHeight <= pageHeight - 400) return;
        if (newPage) newPage();
        ++layout.pages;
        y = 200;
    }
    void Step() {
        y += rowHeight;
        ++layout.rows;
    }
    // A row of texts with the element's materials under it, the first
    // material on the row of the name.
    void Materials(const std::vector<std::string>& materials) {
        const std::size_t n = materials.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (materials[i].empty()) continue;
            PageTest();
            Text(2, materials[i]);
            Verticals();
            if (i + 1 < n) Step();
        }
    }
};

}  // namespace

std::vector<QuoteEntry> BuildCupboardQuote(TObjectsManager& document) {
    TSceneFollower& scene = SceneFollowerOf(document);
    TCommandServices& services = ServicesOf(document);
    std::vector<QuoteEntry> quote;
    if (!scene.GetRenderer() || !scene.GetRenderer()->State().InCupboardDesigner()) return quote;
    TElementLista* list = services.GetCurrentElementList();
    if (!list) return quote;
    for (TElement* e : list->Items()) {
        auto* placed = dynamic_cast<TElementEx*>(e);
        if (!placed || !(services.HasRelatedElements(placed) || !services.IsRelatedToBaseCupboard(placed))) continue;
        QuoteEntry entry = Entry(document, placed);
        for (TElementEx* part : services.GetRelatedElements(placed))
            if (part) entry.parts.push_back(Entry(document, part));
        quote.push_back(std::move(entry));
    }
    return quote;
}

QuoteLayout PaintCupboardQuote(QPainter& painter, int pageWidth, int pageHeight, const QImage& preview,
                               const std::vector<QuoteEntry>& quote, const std::function<bool()>& newPage) {
    QuoteLayout layout;
    layout.pageWidth = pageWidth;
    layout.pageHeight = pageHeight;
    layout.pages = 1;
    layout.rowHeight = QFontMetrics(painter.font(), painter.device()).height() + 10;
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);

    painter.drawText(QPoint(200, 200 + QFontMetrics(painter.font(), painter.device()).ascent()),
                     _TLUM.GetText(286));
    int previewHeight = 0;
    if (!preview.isNull() && preview.width() > 0) {
        const int targetWidth = static_cast<int>(pageWidth * 0.7);
        previewHeight = static_cast<int>(static_cast<double>(targetWidth) * preview.height() / preview.width());
        if (targetWidth > 0 && previewHeight > 0) {
            const QImage shrunk = tessavo::image::resampleLanczos3(preview, targetWidth, previewHeight);
            painter.drawImage(QPoint(pageWidth / 2 + 200 - shrunk.width() / 2, 300), shrunk);
        }
    }

    Table t{painter, pageWidth, pageHeight, layout.rowHeight, newPage, layout};
    t.y = 300 + previewHeight + 100;
    layout.tableTop = t.y;
    painter.drawRect(QRect(Table::kLeft, t.y, t.Width(), t.rowHeight));
    for (int i = 1; i < 4; ++i) painter.drawLine(t.Edge(i), t.y, t.Edge(i), t.y + t.rowHeight);
    const int headers[4] = {52, 189, 287, 15};
    for (int c = 0; c < 4; ++c) t.Text(c, tessavo::QStringToCp1250(_TLUM.GetText(headers[c])));
    t.y += t.rowHeight;

    for (const QuoteEntry& e : quote) {
        t.PageTest();
        t.Text(0, e.name);
        t.Text(1, e.code);
        t.Text(3, e.price);
        t.Materials(e.materials);
        t.Verticals();
        t.Step();
        for (const QuoteEntry& part : e.parts) {
            t.PageTest();
            t.Verticals();
            t.Text(0, part.name, 250);
            t.Text(1, part.code);
            t.Text(3, part.price);
            t.Materials(part.materials);
            t.Step();
        }
        painter.drawLine(Table::kLeft, t.y, Table::kLeft + t.Width(), t.y);
    }
    return layout;
}

bool PrintCupboardQuote(QPrinter& printer, const QImage& preview, const std::vector<QuoteEntry>& quote) {
    printer.setDocName(_TLUM.GetText(285));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    PaintCupboardQuote(painter, page.width(), page.height(), preview, quote, [&printer] { return printer.newPage(); });
    return painter.end();
}

}  // namespace tessavo::app
