#pragma once
// The cost report command's content, without the window: what the report
// button (Image31) fills the report window with.
//
//     ReportContent content = BuildReportContent(document);   // refills the tile report too
//     window.Fill(content.model);
//
// Elements: the document's current element list (the cupboards in the
// designer), one row per group and name, each copy adding to the count and
// the value; the group is the element's category. An element of cupboard
// type 8 takes its name and price from its colour scheme; a scheme price
// that is not a number counts as no price and the row says so (the report
// still opens).
// Tiles: one row per tile of the document's tile report, by the piece ("37
// pcs") or by area ("12 m2") as the tile is sold; then one row per textured
// surface ("Floor" or "Wall", no price).
// Tree: the cupboards in the designer with their parts one level below.
//
// GUI thread only (the document's).
#include <optional>
#include <string>

#include "reports/ReportModel.h"

class TElement;
class TObjectsManager;

namespace tessavo::app {

// The name and price an element is reported with; nullopt price: its colour
// scheme's price text is not a number.
struct ReportElementText {
    std::string name;  // Windows-1250
    std::optional<double> price;
};
ReportElementText ReportNameAndPrice(TObjectsManager& document, TElement* element);

// The group of an element: the name of the category whose id its group id
// text holds; empty when it holds no number or no category has that id.
std::string ReportGroupName(TObjectsManager& document, TElement* element);

struct ReportContent {
    tessavo::reports::ReportModel model;
    // The element total (the window's ElementsTotal); 0 when not above 0.
    double elementsTotal = 0.0;
    bool cupboardMode = false;
};

ReportContent BuildReportContent(TObjectsManager& document);

}  // namespace tessavo::app
