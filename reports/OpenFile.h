#pragma once
// A file the program has just written (the PDF of snapshots) shown in the
// desktop's program for its kind, through xdg-open.
//
//     OpenWrittenFile(file, 361);   // text 361 names the file if nothing shows it
//
// xdg-open runs as a child process and its result comes back through the
// event loop: nothing waits for it (it may wait for the viewer it starts).
// When it cannot start, or ends saying that no program could show the file
// (codes 3 and 4), a message box says text `failureText` with the file's
// path put for %1, so that a missing viewer is not told only to a terminal.
// GUI thread only; trace lines never name the file.
#include <filesystem>
#include <functional>

namespace tessavo::reports {

// `done`, when given, hears whether the file was handed on (xdg-open ended
// with 0) once xdg-open has ended or failed to start.
void OpenWrittenFile(const std::filesystem::path& file, int failureText, std::function<void(bool shown)> done = {});

}  // namespace tessavo::reports
