#include "net/ProxyServerForm.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "net/NetModule.h"
#include "net/ProxySettings.h"
#include "platform/ui/GradientTitleBar.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"

namespace {
constexpr int kPortOutOfRangeText = 378;
}  // namespace

TProxyServerForm1::TProxyServerForm1(QWidget* parent) : tessavo::ui::ToolDialog(parent) {
    setTitle(_TLUM.GetText(87));
    resize(452, 247 + titleBar()->sizeHint().height());
    QWidget* body = this->body();

    Label3 = new QLabel(_TLUM.GetText(338), body);
    Label3->setWordWrap(true);
    GroupBox1 = new QGroupBox(_TLUM.GetText(91), body);
    Label1 = new QLabel(_TLUM.GetText(92), GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Label2 = new QLabel(_TLUM.GetText(93), GroupBox1);
    Edit2 = new QLineEdit(GroupBox1);
    // Only digits reach the port field; a number out of range is kept as
    // typed, and OK says so (a digit dropped without a word would store
    // another port than the one typed).
    Edit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), Edit2));
    Button2 = new QPushButton(_TLUM.GetText(6), body);
    Button2->setDefault(true);
    Button1 = new QPushButton(_TLUM.GetText(7), body);

    auto* fields = new QHBoxLayout(GroupBox1);
    fields->addWidget(Label1);
    fields->addWidget(Edit1, 3);
    fields->addWidget(Label2);
    fields->addWidget(Edit2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(Label3);
    layout->addWidget(GroupBox1);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);  // Esc rejects too

    ReadProxySettings();
}

void TProxyServerForm1::ReadProxySettings() {
    const auto proxy = tessavo::net::ReadProxySettings();
    if (!proxy.host.empty()) Edit1->setText(QString::fromStdString(proxy.host));
    if (!proxy.host.empty() || proxy.port != 0) Edit2->setText(QString::number(proxy.port));
}

bool TProxyServerForm1::StoreProxySettings() const {
    bool numeric = false;
    int port = Edit2->text().toInt(&numeric);
    if (!numeric) port = 0;
    // Text put in without the keyboard passes no validator: a port out of
    // range stores nothing.
    if (port < 0 || port > 65535) return false;
    return tessavo::net::WriteProxySettings(Edit1->text().toStdString(), port);
}

bool TProxyServerForm1::PortInRange() const {
    if (Edit2->text().isEmpty()) return true;
    bool numeric = false;
    const int port = Edit2->text().toInt(&numeric);
    return numeric && port >= 0 && port <= 65535;
}

void TProxyServerForm1::Button2Click() {
    if (!PortInRange()) {
        // The dialog stays open with the port to mend.
        tessavo::ui::ShowMessage(tessavo::ui::MessageStyle::Error, kPortOutOfRangeText);
        Edit2->setFocus();
        Edit2->selectAll();
        return;
    }
    tessavo::ui::ShowMessage(tessavo::ui::MessageStyle::Plain, 85, -1);
    accept();
}

namespace tessavo::net {

bool RunProxyDialogSequence(QWidget* parent) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    TProxyServerForm1 form(parent);
    // Above a wait window that stays on top (start-up), so that its fields
    // can be reached.
    form.setWindowFlag(Qt::WindowStaysOnTopHint);
    form.ReadProxySettings();
    if (form.exec() != QDialog::Accepted) return false;
    if (!form.StoreProxySettings()) return false;
    if (NetModule) NetModule->LoadProxySettings();
    return true;
}

}  // namespace tessavo::net
