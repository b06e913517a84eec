#pragma once
// The files the command-line and open-project targets name: "@" in an input
// stands for the folder that holds them, so that seed files can name them
// although the folder differs from run to run.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fuzz/support/fuzz_files.h"

namespace tessavo::fuzz {

inline const QString& ProjectsFolder() {
    static const QString* folder = [] {
        const std::filesystem::path dir = FreshFolder("projects");
        const auto write = [&](const char* name) {
            const std::uint8_t bytes[] = {'T', 'V', 'O'};
            Write(dir / name, bytes, sizeof bytes);
        };
        write("room.tvo");
        write("Q&A ROOM.TVO");
        write("notes.txt");
        write("room.tvo.txt");
        std::filesystem::create_directories(dir / "folder.tvo");
        std::error_code ec;
        std::filesystem::create_symlink(dir / "room.tvo", dir / "link.tvo", ec);
        std::filesystem::create_symlink(dir / "gone.tvo", dir / "dangling.tvo", ec);
        ::mkfifo((dir / "pipe.tvo").c_str(), 0600);
        return new QString(QFile::decodeName(dir.c_str()));
    }();
    return *folder;
}

inline QString WithFolder(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1Char('@'), ProjectsFolder());
    return text;
}

// What the service may take: an absolute path to a regular file (not a link)
// named "*.tvo" in any case. Checked here with the system's own calls.
inline bool IsRegularProjectFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    return path.startsWith(QLatin1Char('/')) && ::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           path.endsWith(QLatin1String(".tvo"), Qt::CaseInsensitive);
}

}  // namespace tessavo::fuzz
