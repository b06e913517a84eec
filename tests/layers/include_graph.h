#pragma once
// The program's folders against one table of allowed edges: the includes of
// every source file (with "./" and "../" resolved against the including
// file), which files may see Qt's widget modules, and the libraries' CMake
// link graph.
#include <filesystem>
#include <string>
#include <vector>

namespace tessavo::test {

// One finding: "file: #include "x" (from A to B) ..." in plain words.
struct IncludeProblem {
    std::string file;     // relative to the root (the CMake folder for a link)
    std::string include;  // as written (the linked library for a link)
    std::string why;
};

// Every "#include" of the program's sources below root (tests, fuzz targets,
// benchmarks and build folders are not the program) checked against the
// table; a cycle among the bottom line's folders; a header of Qt's widget
// modules reached, directly or through the program's own headers, from a
// file that may not use widgets. qtInclude is Qt's include root (the folder
// holding QtWidgets/); empty: only "<QtWidgets/...>"-style includes count.
std::vector<IncludeProblem> CheckIncludeGraph(const std::filesystem::path& root,
                                              const std::filesystem::path& qtInclude = {});

// The link graph written at configure time (one line a library:
// target|folder|LINK_LIBRARIES|INTERFACE_LINK_LIBRARIES) against the same
// table; a library of a folder that may not use widgets must not pass a
// widget module on to the libraries that link it.
std::vector<IncludeProblem> CheckLinkGraph(const std::filesystem::path& linkGraphFile);

std::string Describe(const IncludeProblem& p);

}  // namespace tessavo::test
