#pragma once
// The content of the cost report: the element list, the tile and texture list
// and their totals, as the report window shows them. The HTML page and the
// e-mail are written from it; the report command fills it from the document
// through ReportBuilder.
//
// Texts are the program's Windows-1250 strings, cells exactly as the lists
// show them (money texts with the blanks of their picture, quantities with
// their units).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessavo::reports {

struct ReportRow {
    // Element rows: the group. Tile rows: the manufacturer; texture rows the
    // kind ("Floor" or "Wall").
    std::string caption;
    // Element rows: name, count, price, value.
    // Tile and texture rows: name, price, quantity, value.
    std::array<std::string, 4> cells;
    // Borrowed, for the window's double-click: the catalogue element's base
    // data (element rows) or the tile (tile rows); null for texture rows.
    void* data = nullptr;
    // Element rows: the unit price the row counts with (0 for a free element
    // or an unreadable price) and the number of elements.
    double unitPrice = 0.0;
    int count = 0;
};

// One item of the cupboards' price tree: "name (price)" and the document's
// name for the element (TObjectsManager::ElementId), whose mesh of the moment
// the view selects when the item is clicked: a rebuild while the report is
// open makes new meshes, the element stays.
struct ReportTreeItem {
    std::string text;
    std::uint64_t element = 0;
    std::vector<ReportTreeItem> children;
};

struct ReportModel {
    std::vector<ReportRow> elementRows;  // in the order the list shows them
    std::string elementTotalText;        // empty when the total is not above 0
    std::vector<ReportRow> tileRows;     // tiles and textures, in list order
    std::string tileTotalText;           // empty when the total is not above 0
    std::vector<ReportTreeItem> tree;    // the cupboards' price tree (shown in the designer)
};

// What a row shows in its price column when a colour scheme's price text is
// not a number: the element counts, without a price.
inline constexpr std::string_view kUnreadablePriceText = "price is not a number";

// The price of a colour scheme's price text: nullopt when the text is not a
// number (blanks around it are allowed, the decimal separator may be a point
// or a comma). Callers keep the base data's price when the text is empty.
std::optional<double> ReadSchemePrice(std::string_view text);

// The price box's texts: the price or value with two decimals, a blank and
// "PLN" (300 -> "300.00 PLN"; larger numbers keep all their digits).
std::string FormatEnteredPrice(double value);

// The element total as the price edit writes it: the sum of each element
// row's unit price times its count ("" when that is not above 0).
std::string EnteredElementTotalText(const ReportModel& model);

// A price typed into the price box for element row `row`: a price above 0
// becomes the row's unit price and its price and value texts in the
// entered form. False (nothing changed) for 0, a negative price or a row
// that is no element row. The caller stores the price where it lasts and
// writes EnteredElementTotalText in any case.
bool ApplyEnteredPrice(ReportModel& model, std::size_t row, double price);

// Fills a ReportModel the way the report command fills the two lists.
class ReportBuilder {
public:
    // One element of the current element list. Rows are one per group and
    // name (both compared without regard to case); a price of 0 leaves the
    // price and value columns empty and adds nothing to the total. nullopt
    // stands for a price that could not be read (kUnreadablePriceText).
    void AddElement(std::string group, std::string name, std::optional<double> price, void* baseData);

    // One merged tile of the tile report: quantity in pieces (followed by a
    // blank and `piecesWord`) for a tile sold by the piece, else in square
    // metres; value = price x that quantity, added to the tile total.
    void AddTile(std::string manufacturer, std::string name, double price, bool soldByPieces,
                 double pieces, double area, const std::string& piecesWord, void* tile);

    // One row of the texture report: kind caption, name and area; no price.
    void AddTexture(std::string kind, std::string name, double area);

    // The two lists sorted by their first column as the window keeps them
    // (without regard to case; rows of equal captions stay in the order they
    // were added), and the totals as money texts.
    ReportModel Finish() const;

    double ElementsTotal() const { return elementsTotal_; }

private:
    struct ElementRow {
        ReportRow row;
        int count = 0;
    };
    std::vector<ElementRow> elements_;
    std::vector<ReportRow> tiles_;
    double elementsTotal_ = 0.0;
    double tilesTotal_ = 0.0;
};

}  // namespace tessavo::reports
