/*
 * Works out the user's folder of saved designs, lists the design files in it and reduces a typed
 * name to characters fit for a file there. The functions keep no state between calls. A folder
 * that cannot be worked out is passed on as an empty path, for which the listing returns an empty
 * map.
 */
#include "cupboards/ProjectsFolder.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace tessavo::cupboards {

fs::path CupboardProjectsFolder()
{
    fs::path base;
    // A relative value is ignored and HOME is tried, so the folder does not depend on the working
    // directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && fs::path(data).is_absolute())
        base = fs::path(data);
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    if (base.empty())
        return {};
    return base / "tessavo" / "projectsdir";
}

QString KeepDesignNameCharacters(const QString& name)
{
    QString kept;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                             u == '_' || u == '-' || u == ' ';
        // The limit counts kept characters only: "Kitchen.1" becomes "Kitchen1", and dropped ones
        // use up no room.
        if (allowed && kept.size() < kMaxDesignNameLength)
            kept.append(c);
    }
    return kept;
}

std::map<std::string, fs::path> ListCupboardProjects(const fs::path& folder)
{
    std::map<std::string, fs::path> projects;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return projects;
    // An error while reading ends the loop, and the designs found so far are returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        if (name.empty() || name.front() == '.' || p.extension() != ".cpf")
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        projects.emplace(name, p);
    }
    return projects;
}

}  // namespace tessavo::cupboards
