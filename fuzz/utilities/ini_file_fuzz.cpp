// Parses outside bytes as an INI file and reads and writes it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ini/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto ini = tessavo::platform::IniFile::FromText(text);
    for (const std::string& section : ini.ReadSections()) {
        for (const std::string& key : ini.ReadSection(section)) {
            if (!ini.ValueExists(section, key)) __builtin_trap();
            (void)ini.ReadInteger(section, key, 0);
        }
    }
    // Parsing the written text gives the same sections, keys and values.
    auto again = tessavo::platform::IniFile::FromText(ini.Text());
    if (again.ReadSections() != ini.ReadSections()) __builtin_trap();
    for (const std::string& section : ini.ReadSections()) {
        const auto keys = ini.ReadSection(section);
        if (again.ReadSection(section) != keys) __builtin_trap();
        for (const std::string& key : keys)
            if (again.ReadString(section, key, "\x01none") != ini.ReadString(section, key, "\x01none"))
                __builtin_trap();
    }
    if (ini.WriteString("Fuzz", "Key", "value") && ini.ReadString("fuzz", "key") != "value") __builtin_trap();
    return 0;
}
