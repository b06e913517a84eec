#pragma once
// The connection options dialog: the proxy server's address and port. It opens
// by itself when a catalogue download cannot connect, and from the about
// window's connection-options command. Confirmed values go to settings.ini.
// Like the program's other dialogs it carries its title on its own bar, so
// that the title shows under any window manager (and without one).
#include "platform/ui/ToolDialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TProxyServerForm1 : public tessavo::ui::ToolDialog {
    Q_OBJECT
public:
    explicit TProxyServerForm1(QWidget* parent = nullptr);

    // Fills the two fields from settings.ini (else the environment); a field
    // keeps its text when nothing is read for it.
    void ReadProxySettings();
    // Writes the host exactly as typed and the port (0 when empty); writes
    // nothing and returns false for a port above 65535 (OK never gets here
    // with one: it says the port is out of range).
    bool StoreProxySettings() const;

    QLabel* Label3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* Button2 = nullptr;  // OK
    QPushButton* Button1 = nullptr;  // Cancel

private:
    // OK: a port out of range says so and keeps the dialog open.
    void Button2Click();
    bool PortInRange() const;
};

namespace tessavo::net {

// The whole sequence: read, show modally, on OK store and let the download
// module load the new proxy. True when confirmed; false also when no
// QApplication exists to show the dialog.
bool RunProxyDialogSequence(QWidget* parent);

}  // namespace tessavo::net
