#include "platform/ui/FileDialog.h"

#include "platform/ui/DialogSeam.h"

namespace tessavo::ui {

std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request) {
    return CurrentDialogBackend()->chooseFile(request);
}

std::optional<std::filesystem::path> ChooseOpenFile(const QString& title, const QString& filter,
                                                    const std::filesystem::path& directory) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.title = title;
    request.filter = filter;
    request.directory = directory;
    return ChooseFile(request);
}

std::optional<std::filesystem::path> ChooseSaveFile(const QString& title, const QString& filter,
                                                    const QString& defaultSuffix,
                                                    const std::filesystem::path& directory,
                                                    const std::filesystem::path& fileName) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = defaultSuffix;
    request.directory = directory;
    request.fileName = fileName;
    return ChooseFile(request);
}

}  // namespace tessavo::ui
