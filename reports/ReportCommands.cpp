/*
 * Carries out the save and price commands around a ReportModel. One writes the report's files and
 * tells the result in a message box; the other puts an entered price into the model and the
 * catalogue and hands back the new total.
 */
#include "reports/ReportCommands.h"

#include "catalogue/Element.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"

namespace tessavo::reports {

bool SaveReportToChosenFile(const ReportModel& model, const ViewCapture& capture) {
    const auto chosen = tessavo::ui::ChooseSaveFile(_TLUM.GetText(55), _TLUM.GetText(13) + QStringLiteral(" (*.htm)"),
                                                    QStringLiteral("htm"));
    if (!chosen) return false;
    const ReportSaveResult saved = SaveReportFiles(model, *chosen, capture);
    if (!saved.pageSaved) {
        tessavo::ui::ErrorBox(57);
        return false;
    }
    tessavo::ui::InformationBox(56);
    return true;
}

std::optional<std::string> EditElementPrice(ReportModel& model, std::size_t row, TElementDaneBazowe* baseData,
                                            std::optional<double> answer) {
    if (!answer) return std::nullopt;
    // The catalogue follows only when the model took the price, so the two change together; it
    // gets the price narrowed to float. A null `baseData` leaves the change in the model.
    if (ApplyEnteredPrice(model, row, *answer) && baseData) baseData->Price = static_cast<float>(*answer);
    return EnteredElementTotalText(model);
}

}  // namespace tessavo::reports
