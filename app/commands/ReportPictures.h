#pragma once
// Pictures and printouts of the 3D view, without the window: the capture
// that the printout, the saved picture, the snapshots and the report's
// screenshot use; saving it as a BMP file (Image15); printing it fitted to
// one page (Image12, Ctrl+P).
//
//     QImage shot = CaptureViewBitmap(document);               // nothing selected afterwards
//     SaveViewAsBitmap(document, projectName);                 // asks for the file
//     QPrinter printer;  ...;  PrintViewPicture(printer, shot, projectName);
//
// The capture is drawn into an offscreen picture of the view (the view's own
// framebuffer may be multisampled and is never read); while the lighting
// view is up it is that picture, unchanged. Its sides are cut to multiples
// of 8 pixels, keeping the view's bottom-left corner. GUI thread only.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QPrinter;
class TObjectsManager;

namespace tessavo::app {

// The view at `scale` times its size as a 24-bit picture, after everything
// is deselected; a null picture without a view or a frame. With frameRoom
// (the report's, the PDF pages' and the printout's pictures) a perspective
// view of the room is taken from the view's direction with the room's box
// in the middle of the picture (the lighting view and the designer as shown).
QImage CaptureViewBitmap(TObjectsManager& document, float scale = 1.0f, bool frameRoom = true);

// The picture's width and height each rounded down to a multiple of 8, the
// bottom-left part kept (1317 x 855 gives 1312 x 848); null when a side
// comes to 0.
QImage CropToMultipleOf8(const QImage& picture);

// Image15: captures the view, asks for a file (filter text 13 " (*.bmp)",
// title text 90, proposed name `proposedName` + ".bmp") and writes the
// capture as a 24-bit BMP under the chosen name with its extension replaced
// by ".bmp"; when that replaced name is another file that exists, it asks
// (the name and text 325) before writing over it. A failed write says text
// 19 and keeps any older file. False when cancelled, not to be overwritten,
// without a view or when the write failed.
bool SaveViewAsBitmap(TObjectsManager& document, const QString& proposedName);
// The file a chosen name is written to: its extension replaced by ".bmp".
QString BitmapFileName(const QString& chosen);

// Where a picture goes on a page of `page` device pixels: as large as fits,
// its aspect kept (integer arithmetic), centred.
QRect FitToPage(QSize picture, QSize page);

// Before the print dialog: the job takes the project's name, and printing to
// a file proposes it as a PDF in the projects folder (made when missing)
// instead of "print.pdf" in the working folder. Nothing for an empty name.
void ProposePrintFile(QPrinter& printer, const QString& projectName);

// One page: the printable area filled white, the picture fitted into it.
// The document takes `documentName`. False when the printer cannot start.
bool PrintViewPicture(QPrinter& printer, const QImage& picture, const QString& documentName);

}  // namespace tessavo::app
