#include "document/DocumentTrace.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tessavo::document {

namespace {

std::function<void(const std::string&)>& Sink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}

}  // namespace

void Trace(const std::string& line)
{
    if (Sink()) {
        Sink()(line);
        return;
    }
    static const bool enabled = std::getenv("TESSAVO_TRACE") != nullptr;
    if (enabled)
        std::fprintf(stderr, "[document] %s\n", line.c_str());
}

void SetTraceSink(std::function<void(const std::string&)> sink)
{
    Sink() = std::move(sink);
}

}  // namespace tessavo::document
