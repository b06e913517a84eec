#pragma once
// The main window's part of the cost report, the snapshots and the
// printouts: the summary button (Image31) with the report window, the PDF
// button (Image35) with the snapshot window, the print button (Image12 and
// Ctrl+P), the save-the-view button (Image15), and the report's printout of
// the cupboard valuation. The work is done by commands/Report* and reports/;
// this part makes and shows the windows and hands them what they ask for.
//
// It builds and owns its buttons (BuildCommands, a group the window places in
// its command band) and the save-the-view action. Made by the main window
// before its layout; destroyed before the window's controls, which are
// children of the window. GUI thread only.
#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "app/commands/ReportSnapshots.h"
#include "reports/ShopRelations.h"

namespace tessavo::ui {
class PictureButton;
}  // namespace tessavo::ui

class QAction;
class QPrinter;
class QWidget;
class TRaportForm1;
class TSnapshotForm;
class TTessavoMainForm1;
class TTile;
class TObjectsManager;

class TMainFormReport : public QObject {
    Q_OBJECT
public:
    explicit TMainFormReport(TTessavoMainForm1& window);
    ~TMainFormReport() override;

    // The summary, PDF, print and save-the-view buttons, wired; the window
    // places them in its command band.
    QWidget* BuildCommands(QWidget* parent);
    // Their hints (the window's ApplyTexts).
    void ApplyTexts();
    // The document the commands report on, once the window has it.
    void Bind(TObjectsManager& document) { document_ = &document; }
    // The window lets go of its document: the panel forgets it first.
    void DocumentGoing();

    // ---- the summary (Image31) ----
    void onMakeRaportExecute();
    // How the filled report window is run: exec() by default; tests look at
    // it instead.
    std::function<void(TRaportForm1&)> RunReportWindow;
    // The price box and the tile details the report window asks for.
    std::optional<double> AskPrice(double current);
    void ShowTileDetails(TTile* tile);

    // ---- the snapshots (Image35 and the snapshot window) ----
    void Image35Click();
    void TakeSnapshot();
    void DeleteSnapshot();
    void ExportSnapshotsPdf();
    tessavo::app::SnapshotStore& Snapshots() { return snapshots_; }
    // Made at the first Image35Click.
    TSnapshotForm* SnapshotWindow() const;
    // Whether a written PDF is opened afterwards (tests switch it off).
    bool OpenWrittenPdf = true;

    // ---- printing and pictures ----
    // The 3D view as a 24-bit picture of its panel's size times the scale.
    QImage CaptureViewBitmap(float scale);
    void Image15Click();
    void onPrintGlScene();
    // The report's print button (and, in the designer, Image12 with
    // fromPrintButton set, which prints the view).
    void PrintCupboardProject(bool fromPrintButton);
    // The printer of a printout: the print dialog by default; tests print
    // into a PDF file. False: cancelled.
    std::function<bool(QPrinter&)> ChoosePrinter;

    // What the shop order sent (kept for the whole run).
    tessavo::reports::ShopMemory& ShopMemory() { return shopMemory_; }

    // ---- controls (for the window and for input in tests) ----
    // The summary, PDF, print and save-the-view buttons.
    tessavo::ui::PictureButton* SummaryButton() const;
    tessavo::ui::PictureButton* PdfButton() const;
    tessavo::ui::PictureButton* PrintButton() const;
    tessavo::ui::PictureButton* SaveViewButton() const;

private:
    void ListSnapshots();
    bool Choose(QPrinter& printer);

    TTessavoMainForm1& window_;
    TObjectsManager* document_ = nullptr;
    tessavo::ui::PictureButton* Image31 = nullptr;  // summary of elements
    tessavo::ui::PictureButton* Image35 = nullptr;  // PDF of the snapshots
    tessavo::ui::PictureButton* Image12 = nullptr;  // print
    tessavo::ui::PictureButton* Image15 = nullptr;  // save the view
    QAction* SaveGLBitmap = nullptr;                // the view as a picture (not wired yet)
    tessavo::app::SnapshotStore snapshots_;
    QPointer<TSnapshotForm> snapshotForm_;
    tessavo::reports::ShopMemory shopMemory_;
};
