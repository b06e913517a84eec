#pragma once
// The per-user folders of the program (XDG base directories).
#include <filesystem>

namespace tessavo::platform {

// $XDG_CACHE_HOME/tessavo (else ~/.cache/tessavo), created private (0700)
// when missing. Empty when no home folder is known or it cannot be created.
std::filesystem::path UserCacheDirectory();

// $XDG_CONFIG_HOME/tessavo (else ~/.config/tessavo); not created here.
// Empty when no home folder is known.
std::filesystem::path UserConfigDirectory();

// UserConfigDirectory() / "settings.ini": the program's settings (what the
// registry held). IniFile creates the folder, private, on its first write.
std::filesystem::path SettingsFilePath();

}  // namespace tessavo::platform
