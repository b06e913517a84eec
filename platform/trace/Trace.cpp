#include "platform/trace/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace tessavo::platform {

bool TraceEnabled() {
    static const bool enabled = std::getenv("TESSAVO_TRACE") != nullptr;
    return enabled;
}

void Trace(std::string_view area, std::string_view text) {
    if (!TraceEnabled()) return;
    std::string line;
    line.reserve(area.size() + text.size() + 4);
    line += '[';
    line += area;
    line += "] ";
    line += text;
    line += '\n';
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace tessavo::platform
