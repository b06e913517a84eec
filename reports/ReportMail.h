#pragma once
// The cost report by e-mail: the page with its screenshot and logo and the
// project file are written into a private folder of their own and handed to
// the user's mail program through xdg-email, which opens a new message with
// the subject and the four attachments; the user adds the recipients.
//
// xdg-email returns before the mail program has necessarily read the files,
// so they stay in their folder until the next report is sent or the program
// ends. A mail program reached through a plain mailto: link may leave the
// attachments out; the text shown after a send says where the files are.
//
// Everything runs on the GUI thread; xdg-email runs as a child process and
// its result comes back through the event loop (nothing waits for it).
#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reports/ReportHtml.h"
#include "reports/ReportModel.h"

namespace tessavo::reports {

// The base of the file names from the customer's name: trimmed, lower case,
// Polish letters as their ASCII base letters, blanks as "_", and nothing but
// letters, digits, "_" and "-" kept ("  Biuro Projektowe " -> "biuro_projektowe").
std::string MakeMailBaseName(const QString& customerName);

// Text 339, followed by ", " and the name as typed when it is not empty.
QString MailSubject(const QString& typedName);

struct MailResult {
    bool sent = false;  // xdg-email handed the message to a mail program
    int exitCode = 0;   // xdg-email's exit code; -1 when it did not start or did not end normally
    QString text;       // what the user is told; empty when there is nothing to say
};

// The text for an exit code of xdg-email. `folder` is where the attachments stay.
QString MailResultText(int exitCode, const std::filesystem::path& folder);

// Runs xdg-email with the subject, the body (left out when empty) and the
// attachments, all as separate arguments, and calls `done` on this thread
// when it has ended. Does nothing (and calls nothing) unless there are exactly
// four attachments. With showErrors set a non-empty result text is shown in a
// message box. Trace lines never name the subject or the files.
void SendMapiMail(const QString& subject, const QString& body, bool showErrors,
                  const std::vector<std::filesystem::path>& attachments,
                  std::function<void(const MailResult&)> done = {});

struct ReportMailRequest {
    const ReportModel* model = nullptr;
    QString customerName;  // as typed in the report window
    // Writes the project file; empty when there is no document or renderer.
    std::function<bool(const std::filesystem::path&)> saveProject;
    ViewCapture capture;
};

// The send command's work: a new private folder (the previous send's folder
// goes), the four files "<base>_report.htm", "<base>_project.tvo",
// "<base>_screen.jpg" and "rubeta_logo.jpg", then SendMapiMail. When any of
// the four could not be written it shows text 57, removes the folder and
// returns false without calling `done`.
bool SendReportMail(const ReportMailRequest& request, std::function<void(const MailResult&)> done = {});

// The folder of the last send, empty when there is none (for tests and the
// shutdown path).
std::filesystem::path CurrentReportMailFolder();
// Removes the last send's folder; also done when the program ends.
void RemoveReportMailFolder();

}  // namespace tessavo::reports
