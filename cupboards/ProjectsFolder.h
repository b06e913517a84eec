#pragma once
// Where the cupboard designs live: "projectsdir" under the user's data
// folder ($XDG_DATA_HOME/tessavo, else ~/.local/share/tessavo). The
// designer's Save As writes there, its gallery and the main window's list of
// the user's own objects read from there.
#include <QString>

#include <filesystem>
#include <map>
#include <string>

namespace tessavo::cupboards {

// The folder (not created here); empty when no home folder is known.
std::filesystem::path CupboardProjectsFolder();

// A design's name as the name dialog keeps it: the letters a-z and A-Z, the
// digits, "_", "-" and the space, at most 30 characters. Everything else
// (dots, slashes, accented letters) is dropped, so the name never leaves
// the folder.
inline constexpr int kMaxDesignNameLength = 30;
QString KeepDesignNameCharacters(const QString& name);

// The ".cpf" files of the folder (regular files that are not hidden), file
// name to full path, in the byte order of their names (upper-case before
// lower-case). Empty for a missing folder.
std::map<std::string, std::filesystem::path> ListCupboardProjects(const std::filesystem::path& folder);

}  // namespace tessavo::cupboards
