#pragma once
// Open and save dialogs behind the same seam as the message boxes
// (platform/ui/DialogSeam.h): tests script "pick this file" or "cancel".
// Safe to call from any thread, like the message boxes.

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

namespace tessavo::ui {

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;
    // Qt name filters, e.g. "Projects (*.tvo)"; ";;" separates several.
    QString filter;
    // Added to a chosen name that has no extension (save dialogs), e.g. "tvo".
    QString defaultSuffix;
    std::filesystem::path directory;
    std::filesystem::path fileName;  // suggested name in `directory`
    // Whether the dialog is to go without a choice (what it was asked for
    // is answered otherwise): looked at on the GUI thread while it is
    // shown, and once it says true the dialog goes, choosing nothing.
    std::function<bool()> withdrawn;
};

// The chosen file, or nothing when the dialog was cancelled.
std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request);

std::optional<std::filesystem::path> ChooseOpenFile(const QString& title, const QString& filter,
                                                    const std::filesystem::path& directory = {});
// Without a directory, a save dialog starts in the folder the last file of
// the same kind (its default suffix) was saved in during this run, or else
// in the folder of the person's projects (DefaultSaveFolder), never in the
// program's working folder.
std::optional<std::filesystem::path> ChooseSaveFile(const QString& title, const QString& filter,
                                                    const QString& defaultSuffix,
                                                    const std::filesystem::path& directory = {},
                                                    const std::filesystem::path& fileName = {});

// Where the person's projects are kept: $XDG_DATA_HOME/tessavo, else
// ~/.local/share/tessavo; empty when neither is known. Not created here.
std::filesystem::path DefaultSaveFolder();

}  // namespace tessavo::ui
