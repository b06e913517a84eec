#pragma once
// Runs the poppler and qpdf command-line tools on a PDF file for the checks.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace tessavo::test {

struct ToolRun {
    int exitCode = -1;
    std::string out;
};

inline ToolRun RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    ToolRun run;
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) return run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
    return run;
}

}  // namespace tessavo::test
