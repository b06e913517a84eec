#pragma once
// Trace lines: the program's diagnostics, written to stderr when the
// environment variable TESSAVO_TRACE is set (to anything), and nowhere
// otherwise. One line per call, prefixed with its area in brackets. Lines
// never carry personal data or secrets (keys, passwords, e-mail names).
// Safe to call from any thread; lines of different threads do not mix.
#include <string_view>

namespace tessavo::platform {

// Whether trace lines are written (TESSAVO_TRACE read at each call).
bool TraceEnabled();

// "[area] text" on stderr when tracing is on.
void Trace(std::string_view area, std::string_view text);

}  // namespace tessavo::platform
