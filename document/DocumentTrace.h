#pragma once
// Trace lines of the project document on stderr, when TESSAVO_TRACE is set.
// Tests may take them instead (SetTraceSink).

#include <functional>
#include <string>

namespace tessavo::document {

void Trace(const std::string& line);
// Null restores stderr.
void SetTraceSink(std::function<void(const std::string&)> sink);

}  // namespace tessavo::document
