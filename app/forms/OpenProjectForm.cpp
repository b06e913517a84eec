/*
 * Shows saved designs as a picture list over a row of buttons, and turns the way the window closes
 * into one integer. A modal run first clears two flags; the load and new-project clicks set them
 * and accept, and Answer combines the flags with the selected tag. A close that sets neither flag
 * yields kClosed. Deleting keeps the window open and leaves the work to the stored handler.
 */
#include "app/forms/OpenProjectForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/ImageListBox.h"
#include "platform/ui/ModalWindow.h"
#include "platform/ui/Style.h"
#include "resources/Tlumaczenie.h"

namespace {

// What an entry shows when its design has no picture.
QImage Placeholder()
{
    QImage picture(160, 120, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size starts with undefined pixels, so the fill must come before any
    // painting.
    picture.fill(tessavo::ui::kPanel);
    QPainter p(&picture);
    // The 60 by 60 icon sits in the middle: 50 + 60 + 50 = 160 across and 30 + 60 + 30 = 120 down.
    tessavo::ui::LoadIcon(QStringLiteral("cupboard")).paint(&p, QRect(50, 30, 60, 60));
    return picture;
}

}  // namespace

TOpenProjectForm::TOpenProjectForm(QWidget* parent) : tessavo::ui::ToolDialog(parent)
{
    setObjectName(QStringLiteral("OpenProjectForm"));
    setWindowTitle(QStringLiteral("Select Project"));
    setTitle(_TLUM.GetText(20));
    setClientSize({681, 401});

    ListBox1 = new tessavo::ui::ImageListBox(body());
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setColumns(4);
    ListBox1->setItemHeight(kItemHeight);

    Image3 = new QPushButton(tessavo::ui::LoadIcon(QStringLiteral("delete")), _TLUM.GetText(155), body());
    Image3->setObjectName(QStringLiteral("Image3"));
    CheckBox1 = new QCheckBox(_TLUM.GetText(324), body());
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->hide();
    Image1 = new QPushButton(tessavo::ui::LoadIcon(QStringLiteral("open")), _TLUM.GetText(298), body());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setProperty("role", QStringLiteral("primary"));
    Image2 = new QPushButton(tessavo::ui::LoadIcon(QStringLiteral("new")), _TLUM.GetText(299), body());
    Image2->setObjectName(QStringLiteral("Image2"));
    for (QPushButton* b : {Image1, Image2, Image3}) {
        // Inside a QDialog push buttons are auto-default, so without this Enter could press one of
        // them, even Delete.
        b->setAutoDefault(false);
        b->setMinimumWidth(118);
        b->setCursor(Qt::PointingHandCursor);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(Image3);
    buttons->addWidget(CheckBox1);
    buttons->addStretch(1);
    buttons->addWidget(Image1);
    buttons->addWidget(Image2);
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    column->addWidget(ListBox1, 1);
    column->addLayout(buttons);

    connect(Image1, &QPushButton::clicked, this, &TOpenProjectForm::Image1Click);
    connect(Image2, &QPushButton::clicked, this, &TOpenProjectForm::Image2Click);
    connect(Image3, &QPushButton::clicked, this, &TOpenProjectForm::Image3Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { Image1Click(); });
}

void TOpenProjectForm::ClearProjects()
{
    ListBox1->clear();
}

void TOpenProjectForm::AddProject(const QString& caption, const QImage& picture, int tag)
{
    // Drawn once, at the first call, when the application that icons need already exists; later
    // entries share it.
    static const QImage placeholder = Placeholder();
    ListBox1->addPicture(caption, picture.isNull() ? placeholder : picture, tag);
}

int TOpenProjectForm::SelectedTag() const
{
    return ListBox1->selectedTag();
}

// New Project is tested first, so it wins whatever is selected. After Load, tags from 0 up come
// back unchanged: tag 0 gives 0, while -1 gives kNewProject. Designs therefore need tags that are
// not negative.
int TOpenProjectForm::Answer() const
{
    if (NewProjectChosen)
        return kNewProject;
    if (!loadChosen_)
        return kClosed;
    const int tag = SelectedTag();
    return tag >= 0 ? tag : kNewProject;  // Load with nothing selected starts anew
}

int TOpenProjectForm::ShowModal()
{
    // Clears what an earlier run chose; otherwise closing a reused window could repeat the old
    // answer.
    FormActivate();
    return tessavo::ui::RunModalWindow(*this, QStringLiteral("TOpenProjectForm"), kClosed,
                                       [this] { return Answer(); });
}

void TOpenProjectForm::FormActivate()
{
    NewProjectChosen = false;
    loadChosen_ = false;
}

void TOpenProjectForm::Image1Click()
{
    NewProjectChosen = false;
    loadChosen_ = true;
    accept();
}

void TOpenProjectForm::Image2Click()
{
    NewProjectChosen = true;
    accept();
}

void TOpenProjectForm::Image3Click()
{
    if (onDelete_)
        onDelete_();
}

void TOpenProjectForm::showEvent(QShowEvent* event)
{
    if (parentWidget()) {
        const QRect p = parentWidget()->frameGeometry();
        // Centres on the parent's frame: a parent of 1000 by 800 at (0, 0) has its centre at (499,
        // 399), so a window of 681 by 401 goes to (159, 199).
        move(p.center() - QPoint(width() / 2, height() / 2));
    } else {
        centreOnScreen();
    }
    tessavo::ui::ToolDialog::showEvent(event);
}
