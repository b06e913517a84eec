/*
 * Builds the report page as Windows-1250 bytes and saves it together with its pictures.
 * ReportFilesFor derives three names in one folder; SaveReportFiles puts the screenshot's name
 * into the page, writes the page first and only then the pictures. Page collects the lines, with
 * translation texts coming through T and row texts through Escape. Both picture writers encode a
 * JPEG in memory before they touch the disk, so a failed encoding leaves an existing file alone.
 */
#include "reports/ReportHtml.h"

#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <sys/stat.h>

#include "platform/codepage/CodePage.h"
#include "platform/files/ReplaceFile.h"
#include "reports/ReportResources.h"
#include "resources/Tlumaczenie.h"

namespace tessavo::reports {

namespace {

// Works on single bytes, which is enough because Windows-1250 has one byte for each character.
// Quotes are replaced too, so the result also fits inside a quoted attribute.
void AppendEscapedByte(std::string& out, unsigned char c) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += static_cast<char>(c);
    }
}

// Report texts are Windows-1250 already.
std::string Escape(std::string_view cp1250) {
    std::string out;
    out.reserve(cp1250.size());
    for (unsigned char c : cp1250) AppendEscapedByte(out, c);
    return out;
}

// Translation texts: Windows-1250 where the code page has the character, a
// character reference where it has not.
std::string Escape(const QString& text) {
    std::string out;
    // Whole code points are needed here: a character above U+FFFF is two units in a QString and
    // would otherwise become two references to halves that mean nothing.
    const auto ucs4 = text.toUcs4();
    for (char32_t cp : ucs4) {
        unsigned char byte = 0;
        if (cp < 0x80) {
            AppendEscapedByte(out, static_cast<unsigned char>(cp));
        } else if ((cp < 0x80 || cp >= 0xA0) && tessavo::UnicodeToCp1250(cp, byte)) {
            // The letter U+0142 goes out as the byte 0xB3, while U+03A9 has no byte in the code
            // page and becomes "&#937;" below.
            out += static_cast<char>(byte);
        } else {
            // Also the C1 controls, which the code page's unassigned bytes stand for.
            out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
        }
    }
    return out;
}

std::string T(int number) { return Escape(_TLUM.GetText(number)); }

// A file name as a relative address: its UTF-8 bytes, percent-encoded except
// for the unreserved characters.
std::string AddressOfFileName(const std::string& utf8) {
    // A blank becomes "%20" and the letter U+0142, two bytes in UTF-8, becomes "%C5%82". The
    // address is therefore plain ASCII and does not depend on the page's code page.
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : utf8) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // `c` is unsigned, so the shift gives 0 to 15 for bytes above 0x7F as well and stays
            // inside `hex`.
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

class Page {
public:
    void Line(const std::string& text) {
        bytes_ += text;
        bytes_ += "\r\n";
    }
    std::string& bytes() { return bytes_; }

    // Writes a heading row from five text numbers, then the rows, then a total row unless
    // `totalText` is empty. The total's label spans four columns so that the amount stands under
    // the fifth; a row's caption and cells must make five columns together to line up with the
    // headings.
    void Table(const int (&headers)[5], const std::vector<ReportRow>& rows, const std::string& totalText) {
        Line("<TABLE border=\"1\">");
        Line("<TR>");
        for (int number : headers) {
            Line("<TD>");
            Line("<B>" + T(number) + "</B>");
            Line("</TD>");
        }
        Line("</TR>");
        for (const auto& row : rows) {
            Line("<TR>");
            Line("<TD>");
            Line(Escape(row.caption));
            Line("</TD>");
            for (const auto& cell : row.cells) {
                Line("<TD>");
                Line(Escape(cell));
                Line("</TD>");
            }
            Line("</TR>");
        }
        if (!totalText.empty()) {
            Line("<TR>");
            Line("<TD COLSPAN=\"4\" ALIGN=\"right\">");
            Line("<B>" + T(136) + "</B>");
            Line("</TD>");
            Line("<TD>");
            Line(Escape(totalText));
            Line("</TD>");
            Line("</TR>");
        }
        Line("</TABLE>");
    }

private:
    std::string bytes_;
};

}  // namespace

// A section without rows is left out with its heading, but both picture tags are written in any
// case. The order of the numbers in `headers` is the order of the columns, so it must match the
// order of the caption and cells in the rows.
std::string BuildReportHtml(const ReportModel& model, const std::string& screenshotFileName,
                            const QString& dateText) {
    Page page;
    page.Line("<HTML>");
    page.Line("<HEAD> <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Windows-1250\"></HEAD>");
    page.Line("<BODY>");
    page.Line("<P><IMG SRC=\"rubeta_logo.jpg\"></P>");
    page.Line("<HR><P>" + T(48) + "</P>");
    if (!model.elementRows.empty()) {
        static const int headers[5] = {51, 52, 53, 15, 54};
        page.Table(headers, model.elementRows, model.elementTotalText);
    }
    if (!model.tileRows.empty()) {
        page.Line("<BR><HR><P>" + T(80) + "</P>");
        static const int headers[5] = {109, 52, 15, 110, 122};
        page.Table(headers, model.tileRows, model.tileTotalText);
        page.Line("<BR><BR><P><B>" + T(111) + "</B></P>");
    }
    page.Line("<HR><IMG SRC=\"" + AddressOfFileName(screenshotFileName) + "\"/>");
    page.Line("<BR><HR><P>" + T(58) + " (" + Escape(dateText) + ")</P>");
    page.Line("</HTML>");
    // bytes() returns a reference, so without the move the whole page would be copied; `page` is
    // not used afterwards.
    return std::move(page.bytes());
}

std::string BuildReportHtml(const ReportModel& model, const std::string& screenshotFileName) {
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    return BuildReportHtml(model, screenshotFileName, today);
}

bool SaveViewScreenshot(const ViewCapture& capture, const std::filesystem::path& file) {
    if (!capture) return false;
    const QImage picture = capture(1.0f);
    // Checked before the conversion, so a view that gave no picture ends here with the file
    // untouched.
    if (picture.isNull()) return false;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPG", 100)) return false;
    return tessavo::platform::ReplaceFileWith(file, std::string_view(jpeg.constData(), jpeg.size()),
                                              tessavo::platform::ExistingFileMode(file, 0644));
}

bool SaveLogoFromResource(const std::filesystem::path& file) {
    InitReportResources();
    const QImage logo(QString::fromLatin1(kLogoResource));
    if (logo.isNull()) return false;
    // The file is named ".jpg", so it holds a JPEG: the logo's transparent
    // parts become the page's white.
    QImage flat(logo.size(), QImage::Format_RGB888);
    // A new QImage has undefined pixels, so the fill must come before the logo is drawn over it.
    flat.fill(Qt::white);
    {
        // The inner block destroys the painter, which ends the painting before the image is
        // encoded.
        QPainter painter(&flat);
        painter.drawImage(0, 0, logo);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!flat.save(&buffer, "JPG", 95)) return false;
    return tessavo::platform::ReplaceFileWith(file, std::string_view(jpeg.constData(), jpeg.size()),
                                              tessavo::platform::ExistingFileMode(file, 0644));
}

// The page's path can differ from the chosen one: "offer.html" and "offer" both give "offer.htm".
// For a bare name the folder is empty and the three paths are relative.
ReportFiles ReportFilesFor(const std::filesystem::path& chosen) {
    ReportFiles files;
    const auto folder = chosen.parent_path();
    const std::string base = chosen.stem().string();
    files.page = folder / (base + ".htm");
    files.screenshot = folder / (base + "_screen.jpg");
    files.logo = folder / "rubeta_logo.jpg";
    return files;
}

ReportSaveResult SaveReportFiles(const ReportModel& model, const std::filesystem::path& chosen,
                                 const ViewCapture& capture) {
    ReportSaveResult result;
    result.files = ReportFilesFor(chosen);
    // The page names the screenshot before that file exists. This works because both use the name
    // in `result.files`.
    const std::string page = BuildReportHtml(model, result.files.screenshot.filename().string());
    result.pageSaved = tessavo::platform::ReplaceFileWith(
        result.files.page, page, tessavo::platform::ExistingFileMode(result.files.page, 0644));
    // Without a page the pictures are not tried, and their flags stay false.
    if (!result.pageSaved) return result;
    result.screenshotSaved = SaveViewScreenshot(capture, result.files.screenshot);
    result.logoSaved = SaveLogoFromResource(result.files.logo);
    return result;
}

}  // namespace tessavo::reports
