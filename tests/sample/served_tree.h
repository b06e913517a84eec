#pragma once
// The sample catalogue a test serves: a copy of the tree drawn when the
// generator was built (TESSAVO_SAMPLE_TREE, set for every test), or, when
// there is none (a test program started by hand from elsewhere), drawn here.
#include "sample-catalogue/SampleCatalogue.h"

#include <cstdlib>
#include <filesystem>

namespace tessavo::sample::testing {

inline Summary WriteServedCatalogue(const std::filesystem::path& outDir, const Options& options) {
    const char* built = std::getenv("TESSAVO_SAMPLE_TREE");
    if (built && *built && std::filesystem::exists(std::filesystem::path(built) / "done"))
        return CopySampleCatalogue(std::filesystem::path(built) / "server", outDir, options);
    return WriteSampleCatalogue(outDir, options);
}

}  // namespace tessavo::sample::testing
