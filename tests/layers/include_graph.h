#pragma once
// The include graph of the program's folders against the table of allowed
// edges (ARCHITECTURE.md, "The program's layers").
#include <filesystem>
#include <string>
#include <vector>

namespace tessavo::test {

// One finding: "file: #include "x" (from A to B) ..." in plain words.
struct IncludeProblem {
    std::string file;     // relative to the root
    std::string include;  // as written
    std::string why;
};

// Every "#include" of the program's sources below root (tests, fuzz targets,
// benchmarks and build folders are not the program) checked against the
// table; also a cycle among the bottom line's folders.
std::vector<IncludeProblem> CheckIncludeGraph(const std::filesystem::path& root);

std::string Describe(const IncludeProblem& p);

}  // namespace tessavo::test
