#pragma once
// The cost report as an HTML page with two pictures beside it: the screenshot
// of the 3D view (the page's base name followed by "_screen.jpg") and the
// logo "rubeta_logo.jpg". The page names both by file name only, so the three
// files always go into one folder.
//
// The page is Windows-1250 text, as its head declares, with CR LF after every
// line. Every text from the report and the translation table is escaped;
// characters the code page has no byte for are written as character
// references.
#include <QImage>
#include <QString>

#include <filesystem>
#include <functional>
#include <string>

#include "reports/ReportModel.h"

namespace tessavo::reports {

// Renders the 3D view at a scale of its panel's size; a null image when it
// cannot. An empty function stands for "no document, renderer or view".
using ViewCapture = std::function<QImage(float scale)>;

// The page's bytes. `screenshotFileName` is the screenshot's file name
// without folder (UTF-8, as file names are); `dateText` the date of the
// footer line.
std::string BuildReportHtml(const ReportModel& model, const std::string& screenshotFileName,
                            const QString& dateText);
// The same with today's date in the system's short format.
std::string BuildReportHtml(const ReportModel& model, const std::string& screenshotFileName);

// Renders the view at scale 1 and writes it as a JPEG of quality 100.
// False, and nothing written, without a capture, with an empty picture or
// when the file cannot be written (an existing file then stays as it was).
bool SaveViewScreenshot(const ViewCapture& capture, const std::filesystem::path& file);

// Writes the bytes of the logo resource unchanged. False when the resource is
// missing or the file cannot be written.
bool SaveLogoFromResource(const std::filesystem::path& file);

// The three files of a page saved under a chosen name: the page gets the
// extension ".htm"; the screenshot is the name without its extension followed
// by "_screen.jpg" (only the extension goes: "a.b.htm" gives
// "a.b_screen.jpg"); the logo "rubeta_logo.jpg" lies beside them.
struct ReportFiles {
    std::filesystem::path page;
    std::filesystem::path screenshot;
    std::filesystem::path logo;
};
ReportFiles ReportFilesFor(const std::filesystem::path& chosen);

struct ReportSaveResult {
    ReportFiles files;
    bool pageSaved = false;  // the command succeeded; the pictures may still be missing
    bool screenshotSaved = false;
    bool logoSaved = false;
};

// The save command's work: the page (replacing an existing one whole), then
// the screenshot and the logo. A missing picture is no failure: the page
// still names it.
ReportSaveResult SaveReportFiles(const ReportModel& model, const std::filesystem::path& chosen,
                                 const ViewCapture& capture);

}  // namespace tessavo::reports
