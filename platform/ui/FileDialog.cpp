#include "platform/ui/FileDialog.h"

#include "platform/ui/DialogSeam.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>

namespace tessavo::ui {

namespace {

// The folder the last save of each kind (default suffix) went to.
std::mutex lastFoldersMutex;
std::map<QString, std::filesystem::path>& LastSaveFolders() {
    static std::map<QString, std::filesystem::path> folders;
    return folders;
}

}  // namespace

std::filesystem::path DefaultSaveFolder() {
    std::filesystem::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && std::filesystem::path(data).is_absolute())
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    return base.empty() ? base : base / "tessavo";
}

std::optional<std::filesystem::path> ChooseFile(const FileDialogRequest& request) {
    const DialogUnderWay asking;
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
    if (request.directory.empty()) {
        {
            const std::lock_guard lock(lastFoldersMutex);
            const auto last = LastSaveFolders().find(defaultSuffix);
            if (last != LastSaveFolders().end()) request.directory = last->second;
        }
        std::error_code ec;
        if (request.directory.empty() || !std::filesystem::is_directory(request.directory, ec)) {
            request.directory = DefaultSaveFolder();
            if (!request.directory.empty()) std::filesystem::create_directories(request.directory, ec);
        }
    }
    std::optional<std::filesystem::path> chosen = ChooseFile(request);
    if (chosen && chosen->has_parent_path()) {
        const std::lock_guard lock(lastFoldersMutex);
        LastSaveFolders()[defaultSuffix] = chosen->parent_path();
    }
    return chosen;
}

}  // namespace tessavo::ui
