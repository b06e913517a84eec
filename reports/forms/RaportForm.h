#pragma once
// The cost report window: the elements placed in the room (group, name,
// count, price, value) with their total, the tiles and textures used
// (manufacturer or kind, name, price, quantity, net value) with their total,
// and at the foot the customer's name and telephone with the buttons to save
// the report as a web page, send it by e-mail and close the window. In the
// cupboard designer it is a narrow panel at the left with the cupboards' price
// tree and the buttons to print the valuation and to order from the shop.
//
// The report command makes one window per report, fills it and shows it
// modally:
//
//     TRaportForm1 report(mainWindow);
//     report.ObjectsManager = document;               // for the e-mail and the tree
//     report.ViewPanel = viewPanel;                   // only tested for null
//     report.Capture = [&](float s) { return CaptureViewBitmap(*document, s); };
//     report.AskPrice = ...;  report.ShowTileDetails = ...;  report.PrintValuation = ...;
//     report.SetCupboardMode(inDesigner);
//     report.Fill(content);                           // lists, totals and tree
//     report.PlaceBeside(leftPanel, mainWindow);      // where FormShow puts it
//     report.exec();
//
// The window only shows and forwards: the lists come from the report
// command's ReportModel, the commands are calls into reports/ (page, e-mail,
// shop order) and the hooks above (price box, tile details, printout), so
// tests drive every button without a person. GUI thread only.
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "reports/ReportHtml.h"
#include "reports/ReportModel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TObjectsManager;

namespace tessavo::ui {
class GradientTitleBar;
}

namespace tessavo::reports {
class ShopOrderCommand;
struct ShopMemory;
struct ShopOrderOutcome;
struct MailResult;
}  // namespace tessavo::reports

class TRaportForm1 : public QDialog {
    Q_OBJECT
public:
    // The window's designed size and its two placements.
    static constexpr int kDesignedWidth = 925;
    static constexpr int kDesignedHeight = 732;
    static constexpr int kRoomWidth = 730;
    static constexpr int kRoomLeft = 370;
    static constexpr int kCupboardWidth = 200;

    explicit TRaportForm1(QWidget* parent = nullptr);
    ~TRaportForm1() override;

    // ---- set by the report command ----
    TObjectsManager* ObjectsManager = nullptr;  // not owned
    QWidget* ViewPanel = nullptr;               // not owned; only tested for null
    double ElementsTotal = 0.0;
    // The view at a scale of its panel's size (page screenshot, e-mail).
    tessavo::reports::ViewCapture Capture;
    // The price box for a price (the row's catalogue price); nullopt when it
    // was left other than with OK.
    std::function<std::optional<double>(double current)> AskPrice;
    // The tile details window for a tile row's tile (null for a texture row).
    std::function<void(void* tile)> ShowTileDetails;
    // The print-the-valuation button (the cupboard printout).
    std::function<void()> PrintValuation;
    // Where the order remembers what was sent (the whole run's); null: no order.
    tessavo::reports::ShopMemory* ShopMemory = nullptr;

    // Cupboard designer or room: which lists show and how wide the window is.
    void SetCupboardMode(bool cupboards);
    bool CupboardMode() const { return cupboardMode_; }
    // Fills the two lists, the totals and the tree.
    void Fill(const tessavo::reports::ReportModel& model);
    const tessavo::reports::ReportModel& Model() const { return model_; }
    // FormShow's placement: the top of the main window's left panel (and, in
    // cupboard mode, its height and CupboardPanelWidth), left edge 370
    // (room) or 0 (cupboards), in
    // the main window's coordinates; kept on the screen.
    void PlaceBeside(const QWidget* leftPanel, const QWidget* mainWindow);
    // The cupboard panel's width: at least kCupboardWidth and the left
    // panel's width, and wide enough for every column of the element list
    // (the prices are its last columns), but no more than `widest`.
    int CupboardPanelWidth(int leftPanelWidth, int widest) const;

    // ---- the commands ----
    // Saves the report as a web page (Image1).
    bool SpeedButton1Click();
    // Sends the report by e-mail (Image4 and its caption).
    bool Text11Click();
    // Price edit of the selected element row.
    void ListView1DblClick();
    // Tile details of the selected tile row.
    void ListView2DblClick();
    // Selects the clicked cupboard in the 3D view.
    void TreeView1Click();
    // The shop order (Image5).
    bool onBuyClick();
    void Image2Click() { accept(); }

    // The last order's outcome (tests); the mail's result comes back through
    // reports' SendMapiMail.
    std::function<void(const tessavo::reports::ShopOrderOutcome&)> OnOrderDone;
    std::function<void(const tessavo::reports::MailResult&)> OnMailDone;

    // ---- controls (the program's names for them) ----
    tessavo::ui::GradientTitleBar* Text1 = nullptr;  // title bar
    QLabel* Text2 = nullptr;                         // heading of the element list
    QTreeWidget* ListView1 = nullptr;
    QWidget* ElementsTotalBar = nullptr;
    QLabel* Text5 = nullptr;  // "Total:"
    QLabel* Text4 = nullptr;  // the element total
    QWidget* Layout1 = nullptr;  // the tile list with its heading and total
    QLabel* Text3 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    QLabel* Text7 = nullptr;
    QLabel* Text6 = nullptr;
    QWidget* Layout2 = nullptr;  // cupboard mode: the tree and its buttons
    QTreeWidget* TreeView1 = nullptr;
    QPushButton* Image3 = nullptr;  // print the valuation
    QPushButton* Image5 = nullptr;  // order
    QPushButton* Image6 = nullptr;  // "Add Product": never shown
    QLabel* OrderStatus = nullptr;  // the order's progress
    QWidget* Layout4 = nullptr;     // the foot: customer and buttons
    QLabel* Text12 = nullptr;
    QLineEdit* TextBox1 = nullptr;  // name and surname (the e-mail's)
    QLabel* Text13 = nullptr;
    QLineEdit* TextBox2 = nullptr;  // telephone: shown, read by nothing
    QPushButton* Image1 = nullptr;  // save to the disk
    QPushButton* Image4 = nullptr;  // send the summary report (caption Text11)
    QPushButton* Image2 = nullptr;  // OK
    QTimer Timer1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void ApplyTexts();
    void FillElementRows();
    void FillTileRows();
    void FillTree();
    void Timer1Timer();
    // The index of the selected row's model row; -1 for none.
    static int SelectedRow(const QTreeWidget* list);

    tessavo::reports::ReportModel model_;
    bool cupboardMode_ = false;
    std::unique_ptr<tessavo::reports::ShopOrderCommand> order_;
};
