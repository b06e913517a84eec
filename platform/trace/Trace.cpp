#include "platform/trace/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace tessavo::platform {

bool TraceEnabled() {
    // Read each time, as every trace writer did before there was one: a
    // program (or a test) may turn tracing on after its first line.
    return std::getenv("TESSAVO_TRACE") != nullptr;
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
