// The program's folders include one another only downwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/layers/include_graph.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using tessavo::test::CheckIncludeGraph;
using tessavo::test::CheckLinkGraph;
using tessavo::test::Describe;

namespace {

TEST(IncludeGraph, TheRepositoryKeepsItsLayers) {
    const char* source = std::getenv("TESSAVO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(fs::is_directory(fs::path(TESSAVO_QT_INCLUDE_ROOT) / "QtWidgets")) << TESSAVO_QT_INCLUDE_ROOT;
    const auto problems = CheckIncludeGraph(source, TESSAVO_QT_INCLUDE_ROOT);
    for (const auto& p : problems) ADD_FAILURE() << Describe(p);
    EXPECT_TRUE(problems.empty());
}

TEST(IncludeGraph, TheLibrariesLinkAlongTheLayers) {
    const auto problems = CheckLinkGraph(TESSAVO_LINK_GRAPH_FILE);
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
        const char* problem;           // a part of the finding; null: allowed
        const char* target = nullptr;  // where the included file lies, if not at its name
        const char* targetText = "// target\n";
    } cases[] = {
        {"catalogue/Element.cpp", "model3d/Object3D.h", nullptr},
        {"net/NetModule.cpp", "catalogue/ListaBaz.h", nullptr},
        {"view3d/Renderer.cpp", "platform/gl/Surface.h", nullptr},
        {"render/Photo.cpp", "platform/gl/Offscreen.h", nullptr},
        {"app/Main.cpp", "viewinput/Mouse.h", nullptr},
        {"platform/ui/MessageBox.cpp", "resources/Tlumaczenie.h", nullptr},
        {"sample-catalogue/Tiles.cpp", "catalogue/testing/FlatTextWriter.h", nullptr},
        {"tools/forms/Divide.cpp", "document/Manager.h", nullptr},
        {"model3d/Object3D.cpp", "catalogue/TileTexture.h", "lower line"},
        {"catalogue/ListaBaz.cpp", "net/NetModule.h", "lower line"},
        {"walls/Walls.cpp", "net/NetModule.h", "same line"},
        {"net/Walls.cpp", "platform/gl/Surface.h", "lower line"},
        {"view3d/Renderer.cpp", "viewinput/Mouse.h", "lower line"},
        {"tools/Zoom.cpp", "reports/Report.h", "same line"},
        {"platform/dataset/DataPacket.cpp", "geometry/GlobalClasses/CodePage.h", "lower line"},
        {"catalogue/Tiles.cpp", "catalogue/testing/FlatTextWriter.h", "may not include"},
        {"app/Main.cpp", "sample-catalogue/SampleCatalogue.h", "may not include"},
        {"walls/Walls.cpp", "tests/support/temp_dir.h", "not a folder of the layer table"},
        {"shop/Cart.cpp", "catalogue/Element.h", "not a folder of the layer table"},
        // Paths relative to the including file are resolved first.
        {"view3d/Renderer.cpp", "../document/ObjectsManager.h", "lower line", "document/ObjectsManager.h"},
        {"tools/Zoom.cpp", "../document/ObjectsManager.h", nullptr, "document/ObjectsManager.h"},
        {"tools/Zoom.cpp", "forms/Divide.h", "lower line", "tools/forms/Divide.h"},
        {"tools/Zoom.cpp", "./../tools/forms/Divide.h", "lower line", "tools/forms/Divide.h"},
        // A forms/ folder is a layer of its own above its folder.
        {"tools/Zoom.cpp", "tools/forms/Divide.h", "lower line"},
        {"reports/Report.cpp", "reports/forms/Summary.h", "lower line"},
        {"tools/forms/Divide.cpp", "tools/Zoom.h", nullptr},
        {"app/MainForm.cpp", "app/forms/StartForm.h", nullptr},
        {"tools/Zoom.cpp", "app/MainForm.h", "lower line"},
        // Qt's widgets only where windows are made.
        {"document/Manager.cpp", "QWidget", "may not use Qt's widgets"},
        {"document/Manager.cpp", "QtWidgets/QDialog", "may not use Qt's widgets"},
        {"geometry/Punkt.cpp", "platform/ui/PictureButton.h", "may not use Qt's widgets", nullptr,
         "#include <QAbstractButton>\n"},
        {"walls/Walls.cpp", "platform/ui/Seam.h", "may not use Qt's widgets", nullptr, "#include \"platform/ui/Spin.h\"\n"},
        {"catalogue/Tiles.cpp", "platform/ui/MessageBox.h", nullptr, nullptr, "#include <QString>\n"},
        {"net/ProxyServerForm.cpp", "QDialog", nullptr},
        {"net/NetModule.cpp", "QDialog", "may not use Qt's widgets"},
        {"tools/forms/Divide.cpp", "QDialog", nullptr},
        {"platform/ui/PictureButton.cpp", "QAbstractButton", nullptr},
        // The photo engine needs only geometry and the platform.
        {"render/Photo.cpp", "geometry/Punkt.h", nullptr},
        {"render/Photo.cpp", "model3d/Object3D.h", "may not include"},
        {"render/frontend/Photo.cpp", "document/Manager.h", nullptr},
        // The document's input handling sits above the document, below the tools.
        {"viewinput/Mouse.cpp", "document/Manager.h", nullptr},
        {"viewinput/Mouse.cpp", "tools/EditorTool.h", "lower line"},
        {"tools/Zoom.cpp", "viewinput/Mouse.h", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.include);
        tessavo::test::TempDir dir;
        const bool angled = std::string(c.include).find('.') == std::string::npos;
        const std::string line = angled ? std::string("#include <") + c.include + ">"
                                        : std::string("#include \"") + c.include + "\"";
        Write(dir / c.file, line + "\n#include <vector>\n#include \"Beside.h\"\n");
        if (!angled) Write(dir / (c.target ? c.target : c.include), c.targetText);
        if (std::string(c.targetText).find("platform/ui/Spin.h") != std::string::npos)
            Write(dir / "platform/ui/Spin.h", "#include <QSpinBox>\n");
        const auto problems = CheckIncludeGraph(dir.path(), TESSAVO_QT_INCLUDE_ROOT);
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

TEST(IncludeGraph, LinksAgainstTheTable) {
    struct Case {
        const char* graph;
        const char* problem;  // a part of the only finding; null: none
    } cases[] = {
        {"tessavo_document|document|tessavo_view3d|tessavo_view3d\ntessavo_view3d|view3d||\n", nullptr},
        {"tessavo_view3d|view3d|tessavo_document|tessavo_document\ntessavo_document|document||\n", "lower line"},
        {"tessavo_tools|tools|tessavo_tools_forms|tessavo_tools_forms\ntessavo_tools_forms|tools/forms||\n",
         "lower line"},
        // A widget module passed on through a public link reaches every library above.
        {"tessavo_catalogue|catalogue|tessavo_platform_ui|tessavo_platform_ui\n"
         "tessavo_platform_ui|platform/ui|Qt6::Widgets|Qt6::Widgets\n",
         "tessavo_catalogue -> tessavo_platform_ui -> Qt6::Widgets"},
        {"tessavo_catalogue|catalogue|tessavo_platform_ui|$<LINK_ONLY:tessavo_platform_ui>\n"
         "tessavo_platform_ui|platform/ui|Qt6::Widgets|Qt6::Widgets\n",
         nullptr},
        {"tessavo_net|net|Qt6::Widgets;Qt6::Gui|Qt6::Widgets;Qt6::Gui\n", "passes Qt's widgets"},
        {"tessavo_net|net|Qt6::Widgets;Qt6::Gui|$<LINK_ONLY:Qt6::Widgets>;Qt6::Gui\n", nullptr},
        {"tessavo_tools_forms|tools/forms|Qt6::Widgets|Qt6::Widgets\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graph);
        tessavo::test::TempDir dir;
        Write(dir / "link_graph.txt", c.graph);
        const auto problems = CheckLinkGraph(dir / "link_graph.txt");
        if (!c.problem) {
            for (const auto& p : problems) ADD_FAILURE() << Describe(p);
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].why.find(c.problem), std::string::npos) << problems[0].why;
    }
}

}  // namespace
