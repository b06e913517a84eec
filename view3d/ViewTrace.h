#pragma once
// Trace lines of the 3D view on stderr, when TESSAVO_TRACE is set.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace view3d {

inline void Trace(const std::string& line)
{
    static const bool enabled = std::getenv("TESSAVO_TRACE") != nullptr;
    if (enabled)
        std::fprintf(stderr, "[view3d] %s\n", line.c_str());
}

}  // namespace view3d
