/*
 * Builds the wall dialog and then carries two values between its boxes and the host's current
 * tool. The constructor lays out the controls from top to bottom and leaves the boxes without
 * handlers. A non-spontaneous show runs FormShow, which fills both boxes from the tool and then
 * attaches the handlers; from there each change writes one parameter back as text. The foot button
 * and Esc both end in EndEditorTool. Every path to the host checks the pointer first, so a dialog
 * built with a null host opens and sends nothing.
 */
#include "tools/forms/DialogRysowaniaSciany.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ValueControls.h"
#include "resources/Tlumaczenie.h"
#include "tools/EditorTool.h"
#include "tools/ToolParameters.h"
#include "tools/forms/ToolDialogParts.h"

namespace tessavo::tools {

namespace {

constexpr int kTitleHeight = 27;
constexpr int kPictureHeight = 124;
constexpr int kFootHeight = 40;
// Millimetres, given to WholeNumberOr as the fallback values in FormShow. They must stay inside
// the box ranges set in the constructor, 1 to 10000 and 5 to 1000.
constexpr int kDefaultHeight = 2600;
constexpr int kDefaultThickness = 150;

tessavo::ui::SpinBox* MillimetreBox(QWidget* parent, const char* name, int minimum, int maximum, int step)
{
    auto* box = new tessavo::ui::SpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(0);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setSuffix(QStringLiteral(" mm"));
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(120);
    return box;
}

QLabel* Caption(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The cast loses nothing because MillimetreBox sets zero decimals. The suffix is not part of
// value(), so a box showing 2600 mm yields "2600".
std::string BoxText(const tessavo::ui::SpinBox* box)
{
    return std::to_string(static_cast<int>(box->value()));
}

}  // namespace

TDialogRysowaniaScianyForm::TDialogRysowaniaScianyForm(TToolHost* host, QWidget* parent)
    : tessavo::ui::ToolDialog(parent, Kind::Tool), host_(host)
{
    setObjectName(QStringLiteral("DialogRysowaniaScianyForm"));
    PrepareToolDialog(*this, kTitleHeight);
    titleBar()->setObjectName(QStringLiteral("Rectangle1"));
    setClientSize({kWidth, kHeight});

    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    Image2 = new QLabel(body());
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedHeight(kPictureHeight);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setPixmap(ToolDialogPicture(QStringLiteral("new-wall"), QSize(160, 112), this));
    column->addWidget(Image2);

    Text2 = Caption(body(), "Text2");
    column->addWidget(Text2);
    SpinBox1 = MillimetreBox(body(), "SpinBox1", 1, 10000, 100);
    column->addWidget(SpinBox1, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    Text3 = Caption(body(), "Text3");
    column->addWidget(Text3);
    SpinBox2 = MillimetreBox(body(), "SpinBox2", 5, 1000, 5);
    column->addWidget(SpinBox2, 0, Qt::AlignHCenter);
    // The stretch takes up the spare height, which keeps the button at the foot.
    column->addStretch(1);

    Image3 = MakeFootButton(body(), "Image3", QSize(kWidth - 2, kFootHeight));
    column->addWidget(Image3);
    connect(Image3, &QAbstractButton::clicked, this, &TDialogRysowaniaScianyForm::Button1Click);

    const QString title = _TLUM.GetText(153);
    setTitle(title);
    Text2->setText(_TLUM.GetText(150));
    Text3->setText(_TLUM.GetText(151));
    Image3->setText(_TLUM.GetText(293));
    PlaceToolDialog(*this);
    // Nothing talks to a tool until FormShow has filled the boxes.
    SpinBox1->OnChange = nullptr;
    SpinBox2->OnChange = nullptr;

    // WatchChildren runs last, when the boxes and the button already exist.
    auto* escape = new EscapeWatcher(*this, [this] { FormKeyPress(27); });
    escape->WatchChildren();
}

void TDialogRysowaniaScianyForm::showEvent(QShowEvent* event)
{
    ToolDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. The boxes keep their values then; only a show made by the program reads the tool
    // again.
    if (!event->spontaneous())
        FormShow();
}

void TDialogRysowaniaScianyForm::FormShow()
{
    // Both parameters are read for one tool number, asked for once. Without a host both texts are
    // empty.
    const int tool = host_ ? host_->CurrentTool() : 0;
    const std::string height = host_ ? host_->GetActiveToolParameter(tool, "WYSOKOSC") : std::string();
    const std::string thickness = host_ ? host_->GetActiveToolParameter(tool, "GRUBOSC") : std::string();
    SpinBox1->setValue(WholeNumberOr(height, kDefaultHeight));  // held within the box's range
    SpinBox2->setValue(WholeNumberOr(thickness, kDefaultThickness));
    SpinBox1->OnChange = [this] { WysokoscScianyEditChange(); };
    SpinBox2->OnChange = [this] { GruboscScianyEditChange(); };
}

// The current tool is asked for at each change, so the value goes to the tool that is current at
// that moment, not the one that was current when the dialog was shown.
void TDialogRysowaniaScianyForm::WysokoscScianyEditChange()
{
    if (host_)
        host_->SetActiveToolParameter(host_->CurrentTool(), "WYSOKOSC", BoxText(SpinBox1));
}

void TDialogRysowaniaScianyForm::GruboscScianyEditChange()
{
    if (host_)
        host_->SetActiveToolParameter(host_->CurrentTool(), "GRUBOSC", BoxText(SpinBox2));
}

void TDialogRysowaniaScianyForm::Button1Click()
{
    if (host_)
        host_->EndEditorTool();
}

// 27 is the Escape key code. The watcher made in the constructor calls this.
void TDialogRysowaniaScianyForm::FormKeyPress(int key)
{
    if (key == 27 && host_)
        host_->EndEditorTool();
}

}  // namespace tessavo::tools
