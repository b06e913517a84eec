// The command-line parser on arbitrary text ("@" stands for a folder of real
// files: a project, a link to it, a folder and a pipe named "*.tvo").
//
// A project the parser sets is either the file the whole text names, as its
// absolute path, or "http://" and a piece of the text that followed a
// "qiv3d" link word. The pieces and the trimmed text are checked as well, and
// arguments joined for the parser come back as the file they name.
#include <cstddef>
#include <cstdint>

#include <QDir>
#include <QFileInfo>

#include "app/ProjectManager.h"
#include "fuzz/app/files.h"

namespace {

bool Blank(QChar c) { return c.unicode() <= 0x20; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = tessavo::fuzz::WithFolder(QByteArray(reinterpret_cast<const char*>(data), int(size)));

    const QString trimmed = TrimBlanksAndControls(text);
    if (!text.contains(trimmed) || (!trimmed.isEmpty() && (Blank(trimmed.front()) || Blank(trimmed.back()))))
        __builtin_trap();
    for (const QString& piece : SplitCommandPieces(text)) {
        if (piece.isEmpty() || piece.front() == QLatin1Char(' ') || !text.contains(piece))
            __builtin_trap();
        for (const QChar c : piece)
            if (c == QLatin1Char('"') || c == QLatin1Char('&') || c == QLatin1Char('?') || c == QLatin1Char('\\'))
                __builtin_trap();
    }

    ProjectManager* pm = ProjectManager::GetInstance();
    pm->Clear();
    pm->ParseCommandLine(text);
    QString unquoted = trimmed;
    unquoted.remove(QLatin1Char('"'));
    const QFileInfo named(unquoted);
    const bool namesFile = !unquoted.isEmpty() && named.isFile();
    if (namesFile) {
        // The file given, and nothing else.
        if (!pm->HasProjectFile() || pm->GetProjectFile() != named.absoluteFilePath())
            __builtin_trap();
    } else if (pm->HasProjectFile()) {
        const QString project = pm->GetProjectFile();
        if (!text.contains(QLatin1String("qiv3d"), Qt::CaseInsensitive) || !project.startsWith(QLatin1String("http://")))
            __builtin_trap();
        const QString rest = project.mid(7);
        if (rest.isEmpty() || Blank(rest.back()) || rest.contains(QLatin1Char('"')) || rest.contains(QLatin1Char('&')) ||
            rest.contains(QLatin1Char('?')) || rest.contains(QLatin1Char('\\')))
            __builtin_trap();
    }
    pm->Clear();

    // Arguments as the program gets them: one that names an existing file
    // (blanks and all) is the project once they are joined.
    if (namesFile && !unquoted.contains(QLatin1Char('"')) && unquoted == text && !unquoted.isEmpty()) {
        pm->ParseCommandLine(JoinCommandArguments({named.absoluteFilePath()}));
        if (!pm->HasProjectFile() || pm->GetProjectFile() != named.absoluteFilePath())
            __builtin_trap();
        pm->Clear();
    }
    return 0;
}
