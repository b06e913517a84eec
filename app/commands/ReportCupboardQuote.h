#pragma once
// The cupboard designer's quote printout (the report window's "Print the
// valuation"), without the window: the table of the designed cupboards with
// their product codes, layer materials and prices, under a preview picture,
// laid out in printer pixels.
//
//     std::vector<QuoteEntry> quote = BuildCupboardQuote(document);   // the designer's list
//     PrintCupboardQuote(printer, designer->RenderPreview(), quote);
//
// Page: margins of 200 pixels at the left and the top; the title (text 286)
// at (200, 200), the preview 0.7 of the page wide at y 300, the table 100
// below it, as wide as the page less 400: name (the rest), product code
// (1200), material (1000), price (800). A row is the default font's height
// + 10; a row that would reach within 400 of the page's foot starts a new
// page at y 200. GUI thread only.
#include <QImage>

#include <functional>
#include <string>
#include <vector>

class QPainter;
class QPrinter;
class TObjectsManager;

namespace tessavo::app {

// One cupboard (or one part of it) of the quote.
struct QuoteEntry {
    std::string name;   // Windows-1250; colour-scheme cupboards (type 8) by their scheme
    std::string code;   // product code
    std::string price;  // money text
    // One per layer of its 3D object, in layer order: the material found for
    // the layer's texture file among the element's own textures, or "".
    std::vector<std::string> materials;
    std::vector<QuoteEntry> parts;  // the elements related to it (one level)
};

// The top-level elements of the price tree of the current element list, each
// with its related parts; empty outside the cupboard designer.
std::vector<QuoteEntry> BuildCupboardQuote(TObjectsManager& document);

struct QuoteLayout {
    int pageWidth = 0;
    int pageHeight = 0;
    int rowHeight = 0;
    int tableTop = 0;   // y of the header row
    int pages = 0;      // pages the table took
    int rows = 0;       // table rows after the header
};

// Paints the quote on a device of pageWidth x pageHeight pixels; `newPage`
// starts the next page (the printer's newPage). Returns where things went.
QuoteLayout PaintCupboardQuote(QPainter& painter, int pageWidth, int pageHeight, const QImage& preview,
                               const std::vector<QuoteEntry>& quote, const std::function<bool()>& newPage);

// The printout with the printer: the document named text 285, one table
// over as many pages as it needs. False when the printer cannot start.
bool PrintCupboardQuote(QPrinter& printer, const QImage& preview, const std::vector<QuoteEntry>& quote);

}  // namespace tessavo::app
