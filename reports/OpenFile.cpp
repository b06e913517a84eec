#include "reports/OpenFile.h"

#include <QDir>
#include <QObject>
#include <QProcess>
#include <QString>

#include <memory>
#include <string>

#include "platform/ui/MessageBox.h"
#include "reports/ReportTrace.h"
#include "resources/Tlumaczenie.h"

namespace tessavo::reports {

namespace {

struct OpenRun {
    QProcess* process = nullptr;
    QString file;
    int failureText = -1;
    std::function<void(bool)> done;
    bool finished = false;
};

void FinishOpen(OpenRun& run, int exitCode) {
    if (run.finished) return;  // a failure to start may be reported twice
    run.finished = true;
    Trace("opening a written file: xdg-open ended with code " + std::to_string(exitCode));
    // 3: no program for the file's kind; 4: the one found failed. Other
    // codes are the viewer's own when xdg-open waited for it. The file was
    // written: the message says where it is, which is no error.
    if (exitCode == -1 || exitCode == 3 || exitCode == 4) {
        tessavo::ui::ShowMessageText(tessavo::ui::MessageStyle::Information,
                                     _TLUM.GetText(run.failureText).arg(run.file), tessavo::ui::kDefaultCaption,
                                     run.failureText);
    }
    run.process->deleteLater();
    auto done = std::move(run.done);
    if (done) done(exitCode == 0);
}

}  // namespace

void OpenWrittenFile(const std::filesystem::path& file, int failureText, std::function<void(bool shown)> done) {
    auto run = std::make_shared<OpenRun>();
    // No parent: a viewer that xdg-open waits for outlives the program's windows.
    run->process = new QProcess;
    run->file = QDir::toNativeSeparators(QString::fromStdString(std::filesystem::absolute(file).string()));
    run->failureText = failureText;
    run->done = std::move(done);
    QProcess* process = run->process;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    // The connections hold the state; they go with the process.
    QObject::connect(process, &QProcess::errorOccurred, process, [run](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) FinishOpen(*run, -1);
    });
    QObject::connect(process, &QProcess::finished, process, [run](int exitCode, QProcess::ExitStatus status) {
        FinishOpen(*run, status == QProcess::NormalExit ? exitCode : -2);
    });
    Trace("opening a written file with xdg-open");
    process->start(QStringLiteral("xdg-open"), {run->file});
}

}  // namespace tessavo::reports
