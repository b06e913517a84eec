/*
 * Runs the report commands of the main window: the summary, the snapshots with their PDF, printing
 * and saving the view as a picture. BuildCommands has to run first, since ApplyTexts and the
 * button accessors use what it makes. The work itself is done by functions in tessavo::app; this
 * class gathers the document, project name and printer for them and shows an error when printing
 * fails. The snapshots are kept here, and the snapshot window only displays them, so a change is
 * followed by ListSnapshots. RunReportWindow and ChoosePrinter, when set, replace the windows that
 * would wait for a person.
 */
#include "app/MainFormReport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "app/MainForm.h"
#include "app/MainFormCupboards.h"
#include "app/MainFormViews.h"
#include "app/MainFormWidgets.h"
#include "app/ViewPanel.h"
#include "app/commands/Edition.h"
#include "app/commands/Report.h"
#include "app/commands/ReportCupboardQuote.h"
#include "app/commands/ReportPictures.h"
#include "app/forms/PriceEntryForm.h"
#include "app/forms/SnapshotForm.h"
#include "app/forms/TilePropertiesForm.h"
#include "cupboards/CupboardsController.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/PictureButton.h"
#include "reports/forms/RaportForm.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"

#include <algorithm>
#include <cmath>

TMainFormReport::TMainFormReport(TTessavoMainForm1& window) : window_(window) {}

QWidget* TMainFormReport::BuildCommands(QWidget* parent) {
    QHBoxLayout* row = nullptr;
    // `group` makes the row layout and hands it back through its last argument, so `row` can be
    // used only after this call.
    QWidget* commands = tessavo::app::group(parent, "ReportCommands", &row);
    row->setSpacing(4);
    Image31 = tessavo::app::toolButton(commands, "Image31", "report");
    Image35 = tessavo::app::toolButton(commands, "Image35", "pdf");
    Image12 = tessavo::app::toolButton(commands, "Image12", "print");
    Image15 = tessavo::app::toolButton(commands, "Image15", "picture");
    for (QWidget* w : {Image31, Image35, Image12, Image15}) row->addWidget(w);
    connect(Image31, &QAbstractButton::clicked, this, [this] { onMakeRaportExecute(); });
    connect(Image35, &QAbstractButton::clicked, this, [this] { Image35Click(); });
    connect(Image12, &QAbstractButton::clicked, this, [this] { PrintCupboardProject(true); });
    connect(Image15, &QAbstractButton::clicked, this, [this] { Image15Click(); });
    // Owned by the window and disabled from the start; ApplyTexts gives it the same text number,
    // 32, as Image15.
    SaveGLBitmap = new QAction(&window_);
    SaveGLBitmap->setObjectName(QStringLiteral("SaveGLBitmap"));
    SaveGLBitmap->setEnabled(false);
    window_.addAction(SaveGLBitmap);
    return commands;
}

void TMainFormReport::ApplyTexts() {
    const std::pair<QWidget*, int> hints[] = {{Image31, 29}, {Image35, 333}, {Image12, 201}, {Image15, 32}};
    for (const auto& [widget, number] : hints) widget->setToolTip(_TLUM.GetText(number));
    SaveGLBitmap->setToolTip(_TLUM.GetText(32));
}

// The document is borrowed. With the pointer cleared, the summary, taking a snapshot and
// capturing, saving or printing the view return without doing anything.
void TMainFormReport::DocumentGoing() { document_ = nullptr; }

TMainFormReport::~TMainFormReport() {
    // The window's callbacks hold this object, so it is deleted here rather than left to its
    // parent, which may live longer.
    if (snapshotForm_) delete snapshotForm_.data();
}

// ---- the summary ----

void TMainFormReport::onMakeRaportExecute() {
    if (!document_) return;
    if (window_.IsPopupFormVisible()) window_.HidePopupForm();
    const tessavo::app::ReportContent content = tessavo::app::BuildReportContent(*document_);

    TRaportForm1 report(&window_);
    report.ObjectsManager = document_;
    report.ViewPanel = window_.View();
    // A total of zero or less is not passed on, and the report keeps the value it started with.
    if (content.elementsTotal > 0.0) report.ElementsTotal = content.elementsTotal;
    // This and the callbacks below capture this object, which must therefore outlive the report
    // window; the window is local to this method.
    report.Capture = [this](float scale) { return CaptureViewBitmap(scale); };
    report.AskPrice = [this](double current) { return AskPrice(current); };
    report.ShowTileDetails = [this](void* tile) { ShowTileDetails(static_cast<TTile*>(tile)); };
    report.PrintValuation = [this] { PrintCupboardProject(false); };
    // Points to a member, so what the report stores there is still present when the summary is
    // opened again.
    report.ShopMemory = &shopMemory_;
    report.SetCupboardMode(content.cupboardMode);
    report.Fill(content.model);
    report.PlaceBeside(window_.LeftPanel(), &window_);
    if (RunReportWindow)
        RunReportWindow(report);
    else
        tessavo::ui::RunModalWindow(report, QStringLiteral("TRaportForm1"), 0, [] { return 0; });
}

std::optional<double> TMainFormReport::AskPrice(double current) {
    TForm1 price(&window_);
    // The arrows take the whole part within their range (a price past it,
    // or not a number, must not reach the conversion); the box, filled
    // after them, keeps the price with its decimals, so that OK on a box
    // left alone does not cut them off.
    price.UpDown1->setValue(std::isfinite(current) ? static_cast<int>(std::clamp(current, 0.0, double(TForm1::kMaximum)))
                                                   : 0);
    // For 12.75 the arrows are set to 12, if their maximum allows it, and the box shows 12.75.
    price.Edit1->setText(QString::number(current));
    // Scripted answers are the price typed; -1 stands for Cancel.
    const int answer = tessavo::ui::RunModalWindow(price, QStringLiteral("TForm1"), -1,
                                                   [&price] { return price.Cancelled ? -1 : 0; });
    // Three outcomes: -1 is Cancel, from a person or a script. A script's 25 arrives with
    // Cancelled still set and is returned as 25.0. A person's OK gives 0 with Cancelled clear, and
    // the price is then read from the box.
    if (answer < 0) return std::nullopt;
    if (price.Cancelled) return static_cast<double>(answer);  // answered by a script
    // Read as a number, so that a price with decimals put into the box and
    // left as it was keeps its value; unreadable counts as 0.
    bool ok = false;
    const double typed = price.Edit1->text().toDouble(&ok);
    return ok && std::isfinite(typed) ? typed : 0.0;
}

void TMainFormReport::ShowTileDetails(TTile* tile) {
    TTilePropertiesForm1 details(&window_);
    details.SetTile(tile);
    tessavo::ui::RunModalWindow(details, QStringLiteral("TTilePropertiesForm1"), 0, [] { return 0; });
}

// ---- the snapshots ----

void TMainFormReport::Image35Click() {
    TMyOpenGL* view = window_.GetRenderer();
    // The snapshot window opens only on a perspective view; in other views the button does
    // nothing.
    if (!view || !view->GetCamera().IsPerspective()) return;
    // Made on the first click and then reused. The list is filled at once, because snapshots_ may
    // already hold pictures.
    if (!snapshotForm_) {
        snapshotForm_ = new TSnapshotForm(&window_);
        ListSnapshots();
    }
    snapshotForm_->OnTake = [this] { TakeSnapshot(); };
    snapshotForm_->OnDelete = [this] { DeleteSnapshot(); };
    snapshotForm_->OnExport = [this] { ExportSnapshotsPdf(); };
    snapshotForm_->show();
    snapshotForm_->raise();
}

TSnapshotForm* TMainFormReport::SnapshotWindow() const { return snapshotForm_.data(); }

// Shows the whole list anew, in the order of snapshots_. DeleteSnapshot depends on that order: it
// uses the index selected in the window to remove the item from snapshots_.
void TMainFormReport::ListSnapshots() {
    if (!snapshotForm_) return;
    std::vector<QImage> pictures;
    for (const tessavo::app::Snapshot& s : snapshots_.Items()) pictures.push_back(s.picture);
    snapshotForm_->ShowSnapshots(pictures);
}

void TMainFormReport::TakeSnapshot() {
    if (!document_) return;
    // The flash comes before the capture and does not tell whether it succeeds; the list is
    // refreshed only if a snapshot was stored.
    if (snapshotForm_) snapshotForm_->Flash();
    if (tessavo::app::TakeSnapshot(*document_, snapshots_)) ListSnapshots();
}

void TMainFormReport::DeleteSnapshot() {
    if (!snapshotForm_) return;
    const int selected = snapshotForm_->SelectedSnapshot();
    // A negative index means that nothing is selected.
    if (selected < 0) return;
    snapshots_.Remove(selected);
    ListSnapshots();
}

void TMainFormReport::ExportSnapshotsPdf() {
    const QString footer = tessavo::app::ReadEditionSettings().homePage;
    const auto result = tessavo::app::ExportSnapshotsPdf(snapshots_, window_.ProjectsAndViews().ProjectNameBox()->text(),
                                                         footer, OpenWrittenPdf);
    if (result == tessavo::app::PdfExportResult::Written) ListSnapshots();
}

// ---- printing and pictures ----

QImage TMainFormReport::CaptureViewBitmap(float scale) {
    return document_ ? tessavo::app::CaptureViewBitmap(*document_, scale) : QImage();
}

void TMainFormReport::Image15Click() {
    // The proposed name comes from ProjectNameEditor, whereas printing and the PDF take theirs
    // from ProjectNameBox.
    if (document_)
        tessavo::app::SaveViewAsBitmap(*document_, window_.ProjectsAndViews().ProjectNameEditor()->text());
}

// Returns false when the choice was cancelled, and the callers then stop without a message. The
// file is proposed first, so that the dialog or the ChoosePrinter hook already finds it in the
// printer.
bool TMainFormReport::Choose(QPrinter& printer) {
    tessavo::app::ProposePrintFile(printer, window_.ProjectsAndViews().ProjectNameBox()->text());
    if (ChoosePrinter) return ChoosePrinter(printer);
    QPrintDialog dialog(&printer, &window_);
    return dialog.exec() == QDialog::Accepted;
}

// The view is captured after the printer is chosen, at scale 1, so a cancelled dialog costs no
// capture.
void TMainFormReport::onPrintGlScene() {
    if (!document_ || !window_.GetRenderer()) return;
    QPrinter printer(QPrinter::HighResolution);
    if (!Choose(printer)) return;
    if (!tessavo::app::PrintViewPicture(printer, CaptureViewBitmap(1.0f),
                                        window_.ProjectsAndViews().ProjectNameBox()->text()))
        tessavo::ui::ErrorBox(360);
}

// With true it prints the view picture, in the designer as well. With false it prints the
// valuation, but only in the designer; elsewhere it does nothing.
void TMainFormReport::PrintCupboardProject(bool fromPrintButton) {
    TMyOpenGL* view = window_.GetRenderer();
    if (fromPrintButton || !view || !view->State().InCupboardDesigner()) {
        // The print button prints the view in either mode; the valuation
        // exists only in the designer.
        if (fromPrintButton) onPrintGlScene();
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);  // the valuation is laid out in printer pixels
    if (!Choose(printer)) return;
    // Stays a null image when there is no designer controller, and is passed to the printing
    // function all the same.
    QImage preview;
    if (CupboardsController* designer = window_.Cupboards().Commands().Designer())
        preview = designer->RenderPreview();
    if (!tessavo::app::PrintCupboardQuote(printer, preview, tessavo::app::BuildCupboardQuote(*document_)))
        tessavo::ui::ErrorBox(360);
}

// ---- controls ----------------------------------------------------------------------

tessavo::ui::PictureButton* TMainFormReport::SummaryButton() const { return Image31; }
// Like the other three accessors, it returns a button made in BuildCommands and does not pass on
// ownership.
tessavo::ui::PictureButton* TMainFormReport::PdfButton() const { return Image35; }
tessavo::ui::PictureButton* TMainFormReport::PrintButton() const { return Image12; }
tessavo::ui::PictureButton* TMainFormReport::SaveViewButton() const { return Image15; }
