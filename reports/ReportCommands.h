#pragma once
// The cost report window's own commands without the window: saving the
// report as a web page and the price edit's rules. Questions and file
// dialogs go through the dialog seam (platform/ui/DialogSeam.h), so tests
// script them:
//
//     tessavo::ui::ScriptedDialogs dialogs;
//     dialogs.pickNextFile(folder / "offer.html");
//     SaveReportToChosenFile(model, capture);   // offer.htm, offer_screen.jpg, rubeta_logo.jpg
//
// GUI thread only.
#include <optional>

#include "reports/ReportHtml.h"
#include "reports/ReportModel.h"

class TElementDaneBazowe;

namespace tessavo::reports {

// The save command: asks for a file (filter text 13 " (*.htm)", title text
// 55), writes the page, the screenshot and the logo beside it, and says text
// 56 ("Summary has been saved!") or, when the page could not be written,
// text 57. A missing screenshot or logo is no failure. False when cancelled
// or failed.
bool SaveReportToChosenFile(const ReportModel& model, const ViewCapture& capture);

// The price edit of element row `row` with what the price box answered
// (nullopt: cancelled). A price above 0 becomes the catalogue element's price
// for the rest of the run (`baseData`, the row's data: every placed copy, every
// later report) and the row's texts; the element total is written anew in
// any case except a cancel. Returns the new total text, or nullopt after a
// cancel (nothing changed).
std::optional<std::string> EditElementPrice(ReportModel& model, std::size_t row, TElementDaneBazowe* baseData,
                                            std::optional<double> answer);

}  // namespace tessavo::reports
