#pragma once
// The program's one look: one stylesheet (resources/app/tessavo.qss) and one
// family of line icons (resources/app/icons/<name>.svg, drawn on a 24 x 24
// grid with 1.6 px strokes in the ink colour and one accent detail).
//
//     QApplication app(argc, argv);
//     tessavo::ui::ApplyApplicationStyle(app);           // once, before any window
//     saveButton->setIconName("save");                   // PictureButton
//     action->setIcon(tessavo::ui::LoadIcon("print"));  // anything taking a QIcon
//
// Widgets find their place in the stylesheet by object name or by the
// "role" property (setProperty("role", "toolbar")); the roles are listed at
// the top of tessavo.qss. Colours used in painting code come from the
// constants below so that they match the stylesheet.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

class QApplication;

namespace tessavo::ui {

inline const QColor kAccent(0xE9, 0x77, 0x14);       // title bars, active tools, links
inline const QColor kAccentLight(0xF4, 0x90, 0x42);  // end of the title-bar gradient
inline const QColor kAccentSoft(0xFD, 0xEB, 0xDC);   // hover background
inline const QColor kInk(0x2E, 0x3A, 0x46);          // text and icon strokes
inline const QColor kInkMuted(0x6B, 0x77, 0x85);     // secondary text
inline const QColor kLine(0xD5, 0xDA, 0xE0);         // borders and separators
inline const QColor kWindow(0xEE, 0xF0, 0xF3);       // window background
inline const QColor kPanel(0xFF, 0xFF, 0xFF);        // panels and lists
inline const QColor kViewBackground(0xF7, 0xF8, 0xFA);  // an empty 3D view

// Registers the stylesheet and icons compiled into the program; cheap to
// call again. Everything below calls it itself.
void InitUiResources();

// Sets the stylesheet and the palette that matches it on the application.
// False (nothing changed) when the stylesheet resource cannot be read.
bool ApplyApplicationStyle(QApplication& app);
// The stylesheet's text (empty when missing).
QString StyleSheet();

// ":/app/icons/<name>.svg"
QString IconPath(const QString& name);
bool HasIcon(const QString& name);
// Every icon of the family, by name, sorted.
QStringList IconNames();
// A QIcon that renders the SVG sharply at any size and scale.
QIcon LoadIcon(const QString& name);

// The icon drawn into a transparent picture of logicalSize x dpr device
// pixels (devicePixelRatio set). With a valid tint every drawn pixel takes
// that colour. A null image when the icon does not exist.
QImage RenderIcon(const QString& name, QSize logicalSize, qreal dpr, const QColor& tint = {});

// The four pictures of a picture button made from one icon: normal (the
// icon), hover (on a soft accent tile), active (white on the accent tile),
// disabled (faded). The icon fills about two thirds of the square.
struct IconPictures {
    QPixmap normal;
    QPixmap hover;
    QPixmap active;
    QPixmap disabled;
};
IconPictures MakeIconPictures(const QString& name, QSize logicalSize, qreal dpr);

// The faces of a text button drawn as pictures (captions go over them, see
// PictureButton::Caption::Over): a rounded box, accent filled for the button
// that goes on (primary), white with a border for the others; hover and
// active faces a shade lighter or darker.
IconPictures MakeButtonFaces(QSize logicalSize, qreal dpr, bool primary);

}  // namespace tessavo::ui
