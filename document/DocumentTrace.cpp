#include "document/DocumentTrace.h"
#include "platform/trace/Trace.h"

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
    tessavo::platform::Trace("document", line);
}

void SetTraceSink(std::function<void(const std::string&)> sink)
{
    Sink() = std::move(sink);
}

}  // namespace tessavo::document
