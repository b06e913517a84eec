/*
 * Builds the PDF with libharu in memory and touches the target file only in the last step.
 * WritePdf makes a temporary folder for the pictures and hands the document to a Writer, whose
 * Write plans the tile lists of all pages before DrawSheet draws the first sheet, since the total
 * count is printed on each. The drawing helpers share the current font, the sheet size and one
 * error record, and a false result travels up to WritePdf, which returns its text. Coordinates are
 * in points from the lower left corner, so a larger y is higher.
 */
#include "reports/pdf/PdfDocCreator.h"

#include <hpdf.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/codepage/CodePage.h"
#include "geometry/GlobalClasses/UtilFunctions.h"
#include "platform/files/ReplaceFile.h"
#include "reports/OpenFile.h"
#include "reports/ReportTrace.h"
#include "reports/pdf/PdfLayout.h"

namespace fs = std::filesystem;
using tessavo::reports::pdf::Box;
using tessavo::reports::pdf::PagePlan;
using tessavo::reports::pdf::TileListItem;

// Both pointers must be non-null, and Text must not change while a row sits in a set, or the set's
// order breaks.
bool TileInfoOrder::operator()(const tileInfoSharedPtr& a, const tileInfoSharedPtr& b) const {
    if (a->Text != b->Text) return a->Text < b->Text;
    // Two tiles with the same name differ by address and both stay; the same object inserted twice
    // is kept once.
    return a.get() < b.get();
}

void PdfPage::AddTileInfo(const QString& group, std::unique_ptr<TileInfo> info) {
    // Leaving before Groups[group] is touched keeps a null row from creating an empty group, whose
    // name would still be printed.
    if (!info) return;
    Groups[group].insert(tileInfoSharedPtr(std::move(info)));
}

// The page must not be null. The returned reference survives later additions, because the vector
// moves only the shared pointers and not the pages. PageIndex is left as the caller set it.
PdfPage& PdfDocCreator::AddPage(std::unique_ptr<PdfPage> page) {
    Pages.push_back(std::shared_ptr<PdfPage>(std::move(page)));
    return *Pages.back();
}

namespace {

// The first library error of a document, recorded by the error handler.
struct PdfErrors {
    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS detail = 0;
};

// Gets the Writer's errors_ as user data. It returns normally, so the failing library call also
// returns and the caller finds the error through Failed. Later errors are traced but do not
// replace the first, which is the cause.
void PdfErrorHandler(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
    auto* errors = static_cast<PdfErrors*>(user);
    tessavo::reports::Trace("Pdf creating error " + std::to_string(error));
    if (errors->error == HPDF_OK) {
        errors->error = error;
        errors->detail = detail;
    }
}

struct Rgb {
    float r, g, b;
};
// Colours as 0x00BBGGRR.
Rgb ColorOf(unsigned color) {
    // The lowest byte is red: 0x0000FF gives r = 1, g = 0, b = 0. Bits above the lowest 24 are
    // ignored.
    return Rgb{(color & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, ((color >> 16) & 0xFF) / 255.0f};
}
constexpr unsigned kBlack = 0x000000;
constexpr unsigned kWhite = 0xFFFFFF;

// One document being written. Every library call is followed by a look at
// the recorded error; after the first one nothing more is drawn.
class Writer {
public:
    // Keeps a reference to the document, so the document must outlive the Writer and stay
    // unchanged while it works.
    Writer(const PdfDocCreator& doc, const fs::path& tempFolder) : doc_(doc), temp_(tempFolder) {}
    // Frees the pages, fonts and images along with the document; none of their handles may be
    // released separately.
    ~Writer() {
        if (pdf_) HPDF_Free(pdf_);
    }

    bool Write(std::string& bytes, int& sheets);
    const QString& error() const { return error_; }

private:
    // True once anything has gone wrong, be it a library error or a text set by Fail. The message
    // is built at the first check that sees the error, so `what` must name the step just done. A
    // status of 4133 is shown as 0x1025.
    bool Failed(const char* what) {
        if (errors_.error == HPDF_OK && error_.isEmpty()) return false;
        if (error_.isEmpty()) {
            error_ = QStringLiteral("The PDF file could not be made: error 0x%1 (detail %2) while %3.")
                         .arg(static_cast<unsigned>(errors_.error), 4, 16, QLatin1Char('0'))
                         .arg(static_cast<unsigned>(errors_.detail))
                         .arg(QString::fromLatin1(what));
        }
        return true;
    }
    // Keeps an earlier message, so callers may use it right after Failed without hiding the
    // library's own error. The constant false lets bool methods return it directly.
    bool Fail(const QString& text) {
        if (error_.isEmpty()) error_ = text;
        return false;
    }

    bool SetFont(HPDF_Page page, float size) {
        HPDF_Page_SetFontAndSize(page, font_, size);
        return !Failed("setting the font");
    }
    // Measures at the font last set on the page. The 0 returned after a failure looks like a text
    // that fits, so the error surfaces only at the next Failed check.
    float TextWidth(HPDF_Page page, const std::string& text) {
        const float w = HPDF_Page_TextWidth(page, text.c_str());
        return Failed("measuring a text") ? 0.0f : w;
    }
    // The text cut to maxWidth at the current font, "..." marking the cut.
    // The encoding has one byte a letter, so any cut is between letters.
    std::string FitText(HPDF_Page page, const std::string& text, float maxWidth) {
        if (TextWidth(page, text) <= maxWidth) return text;
        // Binary search on the number of letters kept: `over` is too long, `keep` is the longest
        // length found to fit. If 5 of 8 letters fit with the dots, mid runs 4 (fits), 6 (too
        // long), 5 (fits), and the loop ends with keep = 5.
        std::size_t keep = 0, over = text.size();
        while (keep + 1 < over) {
            const std::size_t mid = (keep + over) / 2;
            if (TextWidth(page, text.substr(0, mid) + "...") <= maxWidth)
                keep = mid;
            else
                over = mid;
        }
        // With no letter kept the result is the bare dots, or an empty text when even those are
        // too wide.
        return keep == 0 && TextWidth(page, "...") > maxWidth ? std::string() : text.substr(0, keep) + "...";
    }
    bool DrawFilledRect(HPDF_Page page, float x, float y, float w, float h) {
        const Rgb c = ColorOf(kBlack);
        HPDF_Page_SetLineWidth(page, 1);
        HPDF_Page_SetRGBStroke(page, c.r, c.g, c.b);
        HPDF_Page_SetRGBFill(page, c.r, c.g, c.b);
        HPDF_Page_Rectangle(page, x, y, w, h);
        HPDF_Page_Fill(page);
        return !Failed("drawing the header band");
    }
    // The negative height makes the rectangle grow downwards, from 10 to 50 points below the top
    // edge. Its middle, 30 points below the top, is where the title and the header picture are
    // centred.
    bool DrawHeaderBand(HPDF_Page page) { return DrawFilledRect(page, 20, h_ - 10, w_ - 40, -40); }
    bool DrawColorLine(HPDF_Page page, float x1, float y1, float x2, float y2, unsigned color, float width) {
        const Rgb c = ColorOf(color);
        HPDF_Page_SetRGBFill(page, c.r, c.g, c.b);
        HPDF_Page_SetRGBStroke(page, c.r, c.g, c.b);
        HPDF_Page_SetLineWidth(page, width);
        HPDF_Page_MoveTo(page, x1, y1);
        HPDF_Page_LineTo(page, x2, y2);
        HPDF_Page_Stroke(page);
        return !Failed("drawing a line");
    }
    // The position is the left end of the baseline. A font must have been set on the page first,
    // and the library accepts text output only between BeginText and EndText.
    bool DrawColorText(HPDF_Page page, float x, float y, const std::string& text, unsigned color) {
        const Rgb c = ColorOf(color);
        HPDF_Page_SetRGBFill(page, c.r, c.g, c.b);
        HPDF_Page_BeginText(page);
        HPDF_Page_TextOut(page, x, y, text.c_str());
        HPDF_Page_EndText(page);
        return !Failed("writing a text");
    }
    bool DrawUnderlinedText(HPDF_Page page, float x, float y, const std::string& text, unsigned color) {
        if (!DrawColorText(page, x, y, text, color)) return false;
        // Measured with the font the text was just drawn in, so the underline has the text's exact
        // length.
        const float width = TextWidth(page, text);
        if (Failed("measuring a text")) return false;
        return DrawColorLine(page, x, y - 5, x + width, y - 5, kBlack, 1);
    }
    bool DrawTextBox(HPDF_Page page, float left, float top, float right, float bottom, const std::string& text,
                     unsigned color) {
        const Rgb c = ColorOf(color);
        HPDF_Page_SetRGBFill(page, c.r, c.g, c.b);
        HPDF_Page_BeginText(page);
        // Text that does not fit is cut off at the box; that is no error.
        const HPDF_STATUS status = HPDF_Page_TextRect(page, left, top, right, bottom, text.c_str(),
                                                      HPDF_TALIGN_LEFT, nullptr);
        // Forgiven only when it is itself the recorded error, so an earlier failure is kept. Both
        // our record and the library's own error state must be cleared, or the following calls
        // would still count as failed.
        if (status == HPDF_PAGE_INSUFFICIENT_SPACE && errors_.error == HPDF_PAGE_INSUFFICIENT_SPACE) {
            errors_.error = HPDF_OK;
            HPDF_ResetError(pdf_);
        }
        HPDF_Page_EndText(page);
        return !Failed("writing a tile name");
    }

    // Writes the picture into the temporary folder and loads it into the
    // document; null after a failure.
    HPDF_Image LoadPicture(const QImage& picture, const char* name, bool png) {
        const fs::path file = temp_ / name;
        // JPEG has no alpha channel, so that picture is first reduced to 24-bit RGB; a PNG is
        // saved as it is.
        const QImage flat = png ? picture : picture.convertToFormat(QImage::Format_RGB888);
        if (!flat.save(QString::fromStdString(file.string()), png ? "PNG" : "JPG", png ? -1 : 90)) {
            Fail(QStringLiteral("The PDF file could not be made: a picture could not be written to the temporary folder."));
            return nullptr;
        }
        HPDF_Image image = png ? HPDF_LoadPngImageFromFile(pdf_, file.c_str())
                               : HPDF_LoadJpegImageFromFile(pdf_, file.c_str());
        std::error_code ec;
        fs::remove(file, ec);  // the library has read it
        // The file is already gone on both outcomes, which lets each sheet reuse the same fixed
        // names.
        if (Failed("loading a picture") || !image) {
            Fail(QStringLiteral("The PDF file could not be made: a picture could not be read."));
            return nullptr;
        }
        return image;
    }
    bool DrawPicture(HPDF_Page page, HPDF_Image image, const Box& box) {
        HPDF_Page_DrawImage(page, image, box.x, box.y, box.w, box.h);
        return !Failed("drawing a picture");
    }

    bool DrawSheet(const PdfPage& page, const PagePlan& plan, int sheet, int number, int total);

    const PdfDocCreator& doc_;
    fs::path temp_;
    // The library holds a pointer to this member from HPDF_New until HPDF_Free, so a Writer must
    // not be copied or moved while its document is open.
    PdfErrors errors_;
    QString error_;
    HPDF_Doc pdf_ = nullptr;
    HPDF_Font font_ = nullptr;
    std::string encoding_;
    // Size of the sheet being drawn; DrawSheet sets it before any helper reads it.
    float w_ = 0, h_ = 0;
};

// `sheet` counts from 0 within this page's plan, while `number` and `total` are what the footer
// prints. The order of drawing matters, as later items cover earlier ones: the band has to come
// before the title and picture on it.
bool Writer::DrawSheet(const PdfPage& page, const PagePlan& plan, int sheet, int number, int total) {
    HPDF_Page p = HPDF_AddPage(pdf_);
    if (Failed("adding a page") || !p) return Fail(QStringLiteral("The PDF file could not be made: no page."));
    HPDF_Page_SetSize(p, HPDF_PAGE_SIZE_A4, HPDF_PAGE_LANDSCAPE);
    if (Failed("setting the page size")) return false;
    // Read only after the size is set, since a new page starts with the library's default size. A4
    // landscape is about 842 by 595 points.
    w_ = HPDF_Page_GetWidth(p);
    h_ = HPDF_Page_GetHeight(p);
    font_ = HPDF_GetFont(pdf_, "Helvetica", encoding_.c_str());
    if (Failed("loading the font") || !font_) return Fail(QStringLiteral("The PDF file could not be made: no font."));

    // Header band with the title and the header picture. A title ends 60
    // points from the right edge and may reach no further left than 20
    // points after the picture (or 60 points from the left edge).
    if (!SetFont(p, 14)) return false;
    float titleLeft = 60;
    if (!page.HeaderPicture.isNull()) {
        const Box logo =
            tessavo::reports::pdf::HeaderPictureBox(h_, page.HeaderPicture.width(), page.HeaderPicture.height());
        // A picture 100 pixels wide is drawn 80 wide from x = 40, so the title may start at 140.
        titleLeft = logo.x + logo.w + 20;
    }
    const std::string title = FitText(p, tessavo::QStringToCp1250(page.Title), std::max(0.0f, w_ - 60 - titleLeft));
    const float titleWidth = TextWidth(p, title);
    if (!DrawHeaderBand(p)) return false;
    if (!DrawColorText(p, w_ - 60 - titleWidth, h_ - 30 - 13 * 0.5f, title, kWhite)) return false;
    if (!page.HeaderPicture.isNull()) {
        HPDF_Image image = LoadPicture(page.HeaderPicture, "_temp_1.png", true);
        if (!image) return false;
        const Box box = tessavo::reports::pdf::HeaderPictureBox(h_, HPDF_Image_GetWidth(image),
                                                                 HPDF_Image_GetHeight(image));
        if (Failed("reading a picture's size") || !DrawPicture(p, image, box)) return false;
    }
    // The snapshot, on the page itself only.
    if (sheet == 0 && !page.MainPicture.isNull()) {
        HPDF_Image image = LoadPicture(page.MainPicture, "_temp_2.jpg", false);
        if (!image) return false;
        const Box box = tessavo::reports::pdf::MainPictureBox(h_, HPDF_Image_GetWidth(image),
                                                               HPDF_Image_GetHeight(image));
        if (Failed("reading a picture's size") || !DrawPicture(p, image, box)) return false;
    }
    // Footer: rule, page number, footer text.
    if (!DrawColorLine(p, 20, 30, w_ - 20, 30, kBlack, 4)) return false;
    // This size stays set for the tile names below, which do not choose a font themselves.
    if (!SetFont(p, 8)) return false;
    char label[64];
    std::snprintf(label, sizeof label, "Page %d/%d", number, total);
    if (!DrawColorText(p, 20, 15, label, kBlack)) return false;
    if (!SetFont(p, 8)) return false;
    // The footer is centred and stays clear of the page label on its left.
    const float labelWidth = TextWidth(p, label);
    // The label's space is reserved on both sides to keep the footer centred. With a label 50
    // points wide, 80 points are kept free at each end.
    const std::string footer =
        FitText(p, tessavo::QStringToCp1250(page.Footer), std::max(0.0f, w_ - 2 * (20 + labelWidth + 10)));
    const float footerWidth = TextWidth(p, footer);
    if (!DrawColorText(p, w_ / 2 - footerWidth / 2, 15, footer, kBlack)) return false;

    // The part of the tile list that falls on this sheet.
    for (const TileListItem& item : plan.items) {
        // The plan lists the items of all sheets of this page, so those of the others are passed
        // over.
        if (item.sheet != sheet) continue;
        const std::string text = tessavo::QStringToCp1250(item.text);
        // A group name has the same y as its first row and is drawn 25 points above it. Its
        // underline lies at y + 20, clear of a thumbnail, which reaches y + 15 at most.
        if (item.kind == TileListItem::Kind::GroupName) {
            // A group name (and its underline) ends at the page's margin.
            if (!SetFont(p, 8) || !DrawUnderlinedText(p, 710, item.y + 25, FitText(p, text, w_ - 20 - 710), kBlack))
                return false;
            continue;
        }
        if (item.hasPicture) {
            HPDF_Image image = LoadPicture(item.info->Picture, "_temp_3.jpg", false);
            if (!image || !DrawPicture(p, image, item.picture)) return false;
        }
        if (!DrawTextBox(p, 710, item.y + 8, 840, item.y - 30, text, kBlack)) return false;
    }
    return true;
}

// Fills `bytes` with the finished file and `sheets` with the page count. After a false result
// neither may be used, and error() holds the reason.
bool Writer::Write(std::string& bytes, int& sheets) {
    pdf_ = HPDF_New(&PdfErrorHandler, &errors_);
    if (!pdf_) return Fail(QStringLiteral("The PDF file could not be made: the PDF library could not start."));
    // Texts are converted to CP1250 bytes throughout, so the encoding named here has to agree with
    // that, and the library must know it.
    encoding_ = tessavo::QStringToCp1250(doc_.EncodingName);
    HPDF_SetCurrentEncoder(pdf_, encoding_.c_str());
    if (Failed("choosing the text encoding")) return false;
    // Has to come before the first page is added, because the library applies the mode to pages
    // and images as they are created.
    HPDF_SetCompressionMode(pdf_, HPDF_COMP_ALL);
    if (Failed("setting the compression")) return false;

    // First pass, counting the continuation sheets. Two pages that need 3 and 1 sheets give extra
    // = 2 and a total of 4.
    std::vector<PagePlan> plans;
    int extra = 0;
    for (const auto& page : doc_.Pages) {
        plans.push_back(tessavo::reports::pdf::PlanTileList(*page, tessavo::reports::pdf::kPageHeight));
        extra += plans.back().sheets - 1;
    }
    const int total = static_cast<int>(doc_.Pages.size()) + extra;
    int extraBefore = 0;
    for (std::size_t i = 0; i < doc_.Pages.size(); ++i) {
        const PdfPage& page = *doc_.Pages[i];
        for (int sheet = 0; sheet < plans[i].sheets; ++sheet) {
            // Uses PageIndex and not the position i, so the indexes must run 0, 1, 2 in page order
            // for unbroken numbers. In the example above the first page prints 1 to 3 and the
            // second 1 + 1 + 2 = 4.
            const int number = static_cast<int>(page.PageIndex) + 1 + extraBefore + sheet;
            if (!DrawSheet(page, plans[i], sheet, number, total)) return false;
        }
        extraBefore += plans[i].sheets - 1;
    }
    sheets = total;

    HPDF_SaveToStream(pdf_);
    if (Failed("saving the document")) return false;
    // Rewinds the memory stream so that reading starts at the first byte.
    HPDF_ResetStream(pdf_);
    bytes.clear();
    for (;;) {
        HPDF_BYTE buffer[65536];
        // Holds the buffer's capacity going in and the bytes read coming out, so it is set anew
        // for each read.
        HPDF_UINT32 size = sizeof buffer;
        const HPDF_STATUS status = HPDF_ReadFromStream(pdf_, buffer, &size);
        // Appended before the status is looked at, because the last, partly filled read can arrive
        // together with the end-of-stream status.
        bytes.append(reinterpret_cast<const char*>(buffer), size);
        if (status == HPDF_STREAM_EOF) {
            // The end of the stream is recorded like an error; it is none.
            if (errors_.error == HPDF_STREAM_EOF) errors_.error = HPDF_OK;
            HPDF_ResetError(pdf_);
            break;
        }
        // A read of nothing without an end of stream counts as a failure; otherwise the loop could
        // run forever.
        if (Failed("saving the document") || size == 0) return Fail(QStringLiteral("The PDF file could not be made."));
    }
    return true;
}

}  // namespace

PdfWriteResult PdfDocCreator::WritePdf(const fs::path& fileName, bool open) const {
    PdfWriteResult result;
    const fs::path cache = GetTempDirectoryPath();
    // Qt replaces the X's with random letters to get a folder of its own. Given an empty template
    // it picks a place under the system's temporary folder.
    QTemporaryDir temp(cache.empty() ? QString() : QString::fromStdString((cache / "pdf-XXXXXX").string()));
    if (!temp.isValid()) {
        result.error = QStringLiteral("The PDF file could not be made: no temporary folder.");
        return result;
    }
    std::string bytes;
    {
        // The inner scope frees the library's document before the file is written; the temporary
        // folder outlives the Writer that uses it.
        Writer writer(*this, fs::path(temp.path().toStdString()));
        if (!writer.Write(bytes, result.sheetCount)) {
            result.error = writer.error();
            result.sheetCount = 0;
            return result;
        }
    }
    // `bytes` is complete here, so a failure while drawing has already returned without touching
    // an existing file.
    if (!tessavo::platform::ReplaceFileWith(fileName, bytes, tessavo::platform::ExistingFileMode(fileName, 0644))) {
        result.error = QStringLiteral("The PDF file could not be saved to %1.")
                           .arg(QString::fromStdString(fileName.string()));
        result.sheetCount = 0;
        return result;
    }
    result.ok = true;
    // The result is settled before this, so trouble with the viewer does not turn a saved file
    // into an error.
    if (open) tessavo::reports::OpenWrittenFile(fileName, kNoPdfViewerText);
    return result;
}
