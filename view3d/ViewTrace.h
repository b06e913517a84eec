#pragma once
// Trace lines of the 3D view on stderr, when TESSAVO_TRACE is set.

#include <string>

#include "platform/trace/Trace.h"

namespace view3d {

inline void Trace(const std::string& line)
{
    tessavo::platform::Trace("view3d", line);
}

}  // namespace view3d
