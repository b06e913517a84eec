#pragma once
// The shared utility functions: byte streams and the length-prefixed string,
// the gzip-or-plain file loader, CRC-32 and Base64, code pages and Polish
// letters, and the helpers below that talk to the operating system.
#include <filesystem>
#include <string>

#include <QString>

#include "geometry/GlobalClasses/Base64.h"
#include "geometry/GlobalClasses/Crc32.h"
#include "geometry/GlobalClasses/FileLoader.h"
#include "geometry/GlobalClasses/PolishLetters.h"
#include "geometry/GlobalClasses/Streams.h"
#include "geometry/GlobalClasses/StringStream.h"
#include "platform/codepage/CodePage.h"

// The program's temporary folder: the per-user cache folder
// ($XDG_CACHE_HOME/tessavo/, else ~/.cache/tessavo/), created private (0700)
// when missing, with a trailing "/". Native file-name bytes (UTF-8), not
// Windows-1250: join catalogue names to it through tessavo::PathFromAnsi.
// Empty when there is no such folder (no home folder, or it cannot be made).
std::string GetTempDirectory();
// The same folder as a path (empty when there is none).
std::filesystem::path GetTempDirectoryPath();

// $XDG_CONFIG_HOME/tessavo/settings.ini (else ~/.config/...): the program's
// settings, read and written with tessavo::platform::IniFile.
std::filesystem::path GetSettingsFilePath();

// The folder of the running program, with a trailing "/".
std::string GetExeDirectory();
// The full file name of the running program.
std::string GetOwnModuleFileName();

// Writes the compiled-in Qt resource (":/name", or the name as given when it
// starts with ":") to file unless file exists already, which stays as it is.
// True when file exists afterwards; false, and no file made, when the
// resource is missing or the file cannot be written.
bool ExtractResourceToFile(const QString& resource, const std::filesystem::path& file);

// The dataset engine is built into the program: always true.
bool IsMidasRegistered();
