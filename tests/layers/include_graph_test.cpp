// The program's folders include one another only downwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/layers/include_graph.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using tessavo::test::CheckIncludeGraph;
using tessavo::test::Describe;

namespace {

TEST(IncludeGraph, TheRepositoryKeepsItsLayers) {
    const char* source = std::getenv("TESSAVO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const auto problems = CheckIncludeGraph(source);
    for (const auto& p : problems) ADD_FAILURE() << Describe(p);
    EXPECT_TRUE(problems.empty());
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(IncludeGraph, EdgesAgainstTheTable) {
    struct Case {
        const char* file;
        const char* include;
        const char* problem;  // a part of the finding; null: allowed
    } cases[] = {
        {"catalogue/Element.cpp", "model3d/Object3D.h", nullptr},
        {"net/NetModule.cpp", "catalogue/ListaBaz.h", nullptr},
        {"view3d/Renderer.cpp", "platform/gl/Surface.h", nullptr},
        {"render/Photo.cpp", "platform/gl/Offscreen.h", nullptr},
        {"app/Main.cpp", "view3d/input/Mouse.h", nullptr},
        {"platform/ui/MessageBox.cpp", "resources/Tlumaczenie.h", nullptr},
        {"sample-catalogue/Tiles.cpp", "catalogue/testing/FlatTextWriter.h", nullptr},
        {"tools/forms/Divide.cpp", "document/Manager.h", nullptr},
        {"model3d/Object3D.cpp", "catalogue/TileTexture.h", "lower line"},
        {"catalogue/ListaBaz.cpp", "net/NetModule.h", "lower line"},
        {"walls/Walls.cpp", "net/NetModule.h", "same line"},
        {"net/Walls.cpp", "platform/gl/Surface.h", "lower line"},
        {"view3d/Renderer.cpp", "view3d/input/Mouse.h", "lower line"},
        {"tools/Zoom.cpp", "reports/Report.h", "same line"},
        {"platform/dataset/DataPacket.cpp", "geometry/GlobalClasses/CodePage.h", "lower line"},
        {"catalogue/Tiles.cpp", "catalogue/testing/FlatTextWriter.h", "may not include"},
        {"app/Main.cpp", "sample-catalogue/SampleCatalogue.h", "may not include"},
        {"walls/Walls.cpp", "tests/support/temp_dir.h", "not a folder of the layer table"},
        {"shop/Cart.cpp", "catalogue/Element.h", "not a folder of the layer table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.include);
        tessavo::test::TempDir dir;
        Write(dir / c.file, std::string("#include \"") + c.include + "\"\n#include <vector>\n#include \"Beside.h\"\n");
        Write(dir / c.include, "// target\n");
        const auto problems = CheckIncludeGraph(dir.path());
        if (!c.problem) {
            for (const auto& p : problems) ADD_FAILURE() << Describe(p);
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].file, c.file);
        EXPECT_EQ(problems[0].include, c.include);
        EXPECT_NE(problems[0].why.find(c.problem), std::string::npos) << problems[0].why;
    }
}

TEST(IncludeGraph, ACycleAtTheBottomIsNamed) {
    tessavo::test::TempDir dir;
    Write(dir / "platform/ui/MessageBox.cpp", "#include \"resources/Texts.h\"\n");
    Write(dir / "resources/Texts.h", "#include \"platform/codepage/Table.h\"\n");
    Write(dir / "platform/codepage/Table.h", "#  include \"platform/ui/MessageBox.h\"\n");
    Write(dir / "platform/ui/MessageBox.h", "\n");
    const auto problems = CheckIncludeGraph(dir.path());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].why.find("cycle"), std::string::npos) << Describe(problems[0]);
    EXPECT_NE(problems[0].why.find("platform/ui -> resources"), std::string::npos) << Describe(problems[0]);
}

}  // namespace
