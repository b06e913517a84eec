// The program's folders read and link one another only downwards, judged by
// what the compiler read and what CMake generated: the build of this very
// test, and small projects with one wrong include or link each, configured
// and built for real.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "tests/layers/include_graph.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using tessavo::test::BuildGraph;
using tessavo::test::CheckBuild;
using tessavo::test::Describe;
using tessavo::test::IncludeProblem;

namespace {

std::string Findings(const std::vector<IncludeProblem>& problems) {
    std::string text;
    for (const IncludeProblem& p : problems) text += "\n  " + Describe(p);
    return text;
}

TEST(Layers, TheProgramKeepsItsLayers) {
    const char* source = std::getenv("TESSAVO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    BuildGraph build;
    std::string error;
    ASSERT_TRUE(tessavo::test::ReadBuildGraph(TESSAVO_BUILD_DIR, TESSAVO_NINJA, build, error)) << error;
    // Not judged by nothing: the program's libraries and their objects are there.
    std::size_t units = 0;
    for (const BuildGraph::Unit& u : build.units)
        if (u.recorded && u.source.generic_string().find("/document/") != std::string::npos) ++units;
    EXPECT_GT(units, 20u);
    ASSERT_TRUE(build.targets.count("tessavo_app"));
    EXPECT_GT(build.targets.at("tessavo_app").links.size(), 10u);
    const auto problems = CheckBuild(build, source);
    EXPECT_TRUE(problems.empty()) << Findings(problems);
}

// The table, file to file.
TEST(Layers, TheTable) {
    struct Case {
        const char* from;
        const char* to;
        const char* problem;  // a part of the finding; null: allowed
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
        // A forms/ folder is a layer of its own above its folder.
        {"tools/Zoom.cpp", "tools/forms/Divide.h", "lower line"},
        {"reports/Report.cpp", "reports/forms/Summary.h", "lower line"},
        {"tools/forms/Divide.cpp", "tools/Zoom.h", nullptr},
        {"app/MainForm.cpp", "app/forms/StartForm.h", nullptr},
        {"tools/Zoom.cpp", "app/MainForm.h", "lower line"},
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
        const std::string why = tessavo::test::ForbiddenRead(c.from, c.to);
        if (!c.problem) EXPECT_EQ(why, "") << c.from << " -> " << c.to;
        else EXPECT_NE(why.find(c.problem), std::string::npos) << c.from << " -> " << c.to << ": " << why;
    }
    // Qt's widgets only where windows are made.
    for (const char* file : {"app/MainForm.cpp", "app/commands/Tiles.cpp", "tools/forms/Divide.cpp",
                             "platform/ui/PictureButton.cpp", "net/ProxyServerForm.cpp"})
        EXPECT_TRUE(tessavo::test::MayUseWidgets(file)) << file;
    for (const char* file : {"document/Manager.cpp", "net/NetModule.cpp", "geometry/Punkt.cpp", "tools/Zoom.cpp",
                             "platform/codepage/CodePage.cpp"})
        EXPECT_FALSE(tessavo::test::MayUseWidgets(file)) << file;
}

// ---- planted wrong includes and links, built for real ----

struct File {
    std::string path;
    std::string text;
};

// A project of static libraries, one for each folder that has a .cpp, made
// by the folder's own CMakeLists.txt and naming its headers from the root as
// the program's do ("lib_tools_forms" for tools/forms/), with extra CMake
// lines at the top after them. Loose files are written and made into no
// library (the top lines may name them); links are symbolic links, each to
// its target as written.
struct Project {
    std::vector<File> files;
    std::string cmake = {};
    bool qt = false;
    std::vector<File> loose = {};
    std::vector<std::pair<std::string, std::string>> links = {};
};

std::string LibraryOf(const std::string& folder) {
    std::string name = "lib_" + folder;
    for (char& c : name)
        if (c == '/' || c == '-') c = '_';
    return name;
}

std::string BuildTypeFlags() {
    std::string type = TESSAVO_BUILD_TYPE;
    if (type.empty()) return {};
    for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return " '-DCMAKE_CXX_FLAGS_" + type + "=" TESSAVO_BUILD_TYPE_FLAGS "'";
}

// The configure line of a project with this build's compiler, ninja and
// build type (its optimisation and debug flags decide what an object keeps
// of an inlined function), its output appended to log.
std::string ConfigureLine(const fs::path& src, const fs::path& bin, const std::string& more, const fs::path& log) {
    return "'" TESSAVO_CMAKE "' -S '" + src.string() + "' -B '" + bin.string() +
           "' -G Ninja -DCMAKE_MAKE_PROGRAM='" TESSAVO_NINJA "' -DCMAKE_CXX_COMPILER='" TESSAVO_CXX_COMPILER
           "' -DQt6_DIR='" TESSAVO_QT6_DIR "' -DCMAKE_BUILD_TYPE='" TESSAVO_BUILD_TYPE "'" +
           BuildTypeFlags() + more + " >>'" + log.string() + "' 2>&1";
}

// What CMake found out about the compiler and the system (its folder
// CMakeFiles/<version> of a project configured once with the same line),
// or empty when that configure failed. A build folder that holds it, and a
// cache that says so, skips the compiler's identification and its test
// compiles: about a second of each small project's configure.
const fs::path& PlatformInfo() {
    static tessavo::test::TempDir dir;
    static const fs::path info = [] {
        const fs::path src = dir / "src", bin = dir / "build";
        fs::create_directories(src);
        std::ofstream(src / "CMakeLists.txt") << "cmake_minimum_required(VERSION 3.25)\nproject(planted CXX)\n";
        if (std::system(ConfigureLine(src, bin, "", dir / "log").c_str()) != 0) return fs::path();
        std::error_code e;
        for (const fs::directory_entry& entry : fs::directory_iterator(bin / "CMakeFiles", e))
            if (entry.is_directory() && fs::exists(entry.path() / "CMakeCXXCompiler.cmake")) return entry.path();
        return fs::path();
    }();
    return info;
}

// Configures and builds the project; the findings, or a failure when it
// does not build.
std::vector<IncludeProblem> BuildAndCheck(const Project& project, std::string& failure) {
    tessavo::test::TempDir dir;
    const fs::path src = dir / "src", bin = dir / "build";
    std::map<std::string, std::vector<std::string>> libraries;
    for (const File& f : project.files) {
        fs::create_directories((src / f.path).parent_path());
        std::ofstream(src / f.path) << f.text;
        if (fs::path(f.path).extension() == ".cpp")
            libraries[fs::path(f.path).parent_path().generic_string()].push_back(f.path);
    }
    for (const File& f : project.loose) {
        fs::create_directories((src / f.path).parent_path());
        std::ofstream(src / f.path) << f.text;
    }
    for (const auto& [link, target] : project.links) {
        fs::create_directories((src / link).parent_path());
        fs::create_symlink(target, src / link);
    }
    std::string cmake = "cmake_minimum_required(VERSION 3.25)\nproject(planted CXX)\n";
    if (project.qt) cmake += "find_package(Qt6 REQUIRED COMPONENTS Widgets)\n";
    for (const auto& [folder, sources] : libraries) {
        std::string lib = "add_library(" + LibraryOf(folder) + " STATIC";
        for (const std::string& s : sources) lib += " " + fs::path(s).filename().string();
        lib += ")\ntarget_include_directories(" + LibraryOf(folder) + " PUBLIC ${PROJECT_SOURCE_DIR})\n";
        std::ofstream(src / folder / "CMakeLists.txt") << lib;
        cmake += "add_subdirectory(" + folder + ")\n";
    }
    std::ofstream(src / "CMakeLists.txt") << cmake << project.cmake;
    const std::string log = (dir / "log").string();
    std::string known;
    if (const fs::path& info = PlatformInfo(); !info.empty()) {
        std::error_code e;
        fs::create_directories(bin / "CMakeFiles", e);
        fs::copy(info, bin / "CMakeFiles" / info.filename(), fs::copy_options::recursive, e);
        if (!e) known = " -DCMAKE_PLATFORM_INFO_INITIALIZED=1";
    }
    const std::string configure = ConfigureLine(src, bin, known, log);
    const std::string make = "'" TESSAVO_NINJA "' -C '" + bin.string() + "' >>'" + log + "' 2>&1";
    if (std::system(configure.c_str()) != 0 || std::system(make.c_str()) != 0) {
        std::ifstream in(log);
        failure = std::string(std::istreambuf_iterator<char>(in), {});
        return {};
    }
    BuildGraph build;
    if (!tessavo::test::ReadBuildGraph(bin, TESSAVO_NINJA, build, failure)) return {};
    return CheckBuild(build, src);
}

// Each wrong include or link of its kind is found: the five the layer test
// has caught since it resolved paths and knew Qt's modules, four that pass a
// reading of the sources' text and still compile, four that passed a reading
// of the build's records: a call up through a declaration written by hand
// (no include, no link), a library source kept outside the program's folders,
// headers of other endings, and headers reached through links; and five that
// passed a reading of the symbols and the link graph: weak declarations and
// definitions, a template instantiated above, a higher folder's source in a
// lower library, a library named through a linker flag, and program code
// that defines the tests' seam to a class's private parts; and six that
// passed all of that, built as three projects: an inline function and a macro
// of a lower header calling up through declarations written by hand, an
// OBJECT library and a header copied into the build tree taken into a lower
// library, and a program linked to bind a symbol by name (in its options
// and in the link rule itself) and to export its own to look-ups by name;
// and eight that passed that too, built as three
// projects: lower headers calling up through a macro that leaves the
// declaration to its readers, a declaration in a block, one only as a
// friend, and a qualified call that compiles only after the upper header; a
// lower header whose "#ifdef QT_WIDGETS_LIB" holds only for its readers;
// and one name defined in two folders of a program, a linker script among
// the link inputs, and --defsym in a file of linker options.
TEST(Layers, EveryPlantedWrongIncludeOrLinkIsFound) {
    const std::string kLower = "(a lower line) may not include";
    const std::string kWidgets = "may not use Qt's widgets";
    struct Planted {
        const char* what;
        Project project;
        std::vector<std::pair<std::string, std::string>> findings;  // file, a part of why
    } cases[] = {
        {"tools includes the window",
         {{{"tools/Zoom.cpp", "#include \"app/MainForm.h\"\n"}, {"app/MainForm.h", "\n"}}},
         {{"tools/Zoom.cpp", kLower}}},
        {"a path up and over into the document",
         {{{"view3d/Renderer.cpp", "#include \"../document/ObjectsManager.h\"\n"},
           {"document/ObjectsManager.h", "\n"}}},
         {{"view3d/Renderer.cpp", kLower}}},
        {"<QWidget> in the document",
         {{{"document/Manager.cpp", "#include <QWidget>\n"}},
          "target_link_libraries(lib_document PRIVATE Qt6::Widgets)\n",
          true},
         {{"document/Manager.cpp", kWidgets}, {"document/CMakeLists.txt", "compiles against Qt's widgets"}}},
        {"tools includes its own forms",
         {{{"tools/Zoom.cpp", "#include \"tools/forms/Divide.h\"\n"}, {"tools/forms/Divide.h", "\n"}}},
         {{"tools/Zoom.cpp", kLower}}},
        {"geometry reaches a widget through platform/ui",
         {{{"geometry/Punkt.cpp", "#include \"platform/ui/PictureButton.h\"\n"},
           {"platform/ui/PictureButton.h", "#include <QAbstractButton>\n"},
           {"platform/ui/PictureButton.cpp", "#include \"platform/ui/PictureButton.h\"\n"}},
          "target_link_libraries(lib_platform_ui PUBLIC Qt6::Widgets)\n"
          "target_link_libraries(lib_geometry PUBLIC lib_platform_ui)\n",
          true},
         {{"geometry/Punkt.cpp", kWidgets}, {"geometry/CMakeLists.txt", "compiles against Qt's widgets"}}},
        {"an upward link inside a generator expression",
         {{{"view3d/Renderer.cpp", "int Render() { return 0; }\n"},
           {"document/Manager.cpp", "int Manage() { return 0; }\n"}},
          "target_link_libraries(lib_view3d PRIVATE $<$<NOT:$<BOOL:OFF>>:lib_document>)\n"},
         {{"view3d/CMakeLists.txt", kLower}}},
        {"<qwidget.h> with a private link to the widgets in the document",
         {{{"document/Manager.cpp", "#include <qwidget.h>\n"}},
          "target_link_libraries(lib_document PRIVATE Qt6::Widgets)\n",
          true},
         {{"document/Manager.cpp", kWidgets}, {"document/CMakeLists.txt", "compiles against Qt's widgets"}}},
        {"an include named through a macro",
         {{{"view3d/Renderer.cpp", "#define DOCUMENT_HEADER \"document/ObjectsManager.h\"\n#include DOCUMENT_HEADER\n"},
           {"document/ObjectsManager.h", "\n"}}},
         {{"view3d/Renderer.cpp", kLower}}},
        {"an include folder into the document and a bare name",
         {{{"view3d/Renderer.cpp", "#include \"ObjectsManager.h\"\n"}, {"document/ObjectsManager.h", "\n"}},
          "target_include_directories(lib_view3d PRIVATE ${PROJECT_SOURCE_DIR}/document)\n"},
         {{"view3d/Renderer.cpp", kLower}, {"view3d/CMakeLists.txt", "include folder inside the tree (document)"}}},
        {"a header of a lower folder that includes upwards, read only from above",
         {{{"view3d/Camera.h", "#include \"document/ObjectsManager.h\"\n"},
           {"view3d/Renderer.cpp", "int Render() { return 0; }\n"},
           {"document/ObjectsManager.h", "\n"},
           {"tools/Zoom.cpp", "#include \"view3d/Camera.h\"\n"}}},
         {{"view3d/Camera.h", kLower}}},
        {"a cycle at the bottom line",
         {{{"platform/ui/MessageBox.cpp", "#include \"resources/Texts.h\"\n"},
           {"resources/Texts.h", "#include \"platform/codepage/Table.h\"\n"},
           {"resources/Texts.cpp", "#include \"resources/Texts.h\"\n"},
           {"platform/codepage/Table.h", "#include \"platform/ui/MessageBox.h\"\n"},
           {"platform/ui/MessageBox.h", "\n"}}},
         {{"", "closes the cycle platform/ui -> resources -> platform/ui"}}},
        {"a declaration written by hand calls up into the document, with no include and no link",
         {{{"view3d/Renderer.cpp", "int Manage(int);\nint Render() { return Manage(2); }\n"},
           {"document/Manager.cpp", "int Manage(int n) { return n; }\n"}}},
         {{"view3d/Renderer.cpp", kLower}}},
        {"a source of the view's library kept under cmake/",
         {.files = {{"view3d/Renderer.cpp", "int Render() { return 0; }\n"}, {"document/ObjectsManager.h", "\n"}},
          .cmake = "target_sources(lib_view3d PRIVATE ${PROJECT_SOURCE_DIR}/cmake/RendererParts.cpp)\n",
          .loose = {{"cmake/RendererParts.cpp", "#include \"document/ObjectsManager.h\"\n"}}},
         {{"cmake/RendererParts.cpp", kLower}}},
        {"headers ending in .hh and in nothing that include upwards, read only from above",
         {{{"view3d/Camera.hh", "#include \"document/ObjectsManager.h\"\n"},
           {"view3d/Lens", "#include \"document/ObjectsManager.h\"\n"},
           {"view3d/Renderer.cpp", "int Render() { return 0; }\n"},
           {"document/ObjectsManager.h", "\n"},
           {"tools/Zoom.cpp", "#include \"view3d/Camera.hh\"\n#include \"view3d/Lens\"\n"}}},
         {{"view3d/Camera.hh", kLower}, {"view3d/Lens", kLower}}},
        {"the document's headers reached through links in the view's folder",
         {.files = {{"view3d/Renderer.cpp", "#include \"view3d/Scene.h\"\n"},
                    {"view3d/Camera.cpp", "#include \"view3d/doc/ObjectsManager.h\"\n"},
                    {"document/ObjectsManager.h", "\n"},
                    {"document/Scene.h", "\n"}},
          .links = {{"view3d/Scene.h", "../document/Scene.h"}, {"view3d/doc", "../document"}}},
         {{"view3d/Renderer.cpp", kLower}, {"view3d/Camera.cpp", kLower}}},
        // Weak linkage: the linker joins a weak reference, and a weak
        // definition's callers, to the strong definition the program has.
        {"a weak declaration written by hand calls up into the document",
         {{{"view3d/Renderer.cpp", "__attribute__((weak)) int Manage(int);\nint Render() { return Manage(2); }\n"},
           {"document/Manager.cpp", "int Manage(int n) { return n; }\n"}}},
         {{"view3d/Renderer.cpp", kLower}}},
        {"a weak definition of the view's own gives way to the document's",
         {{{"view3d/Renderer.cpp",
            "__attribute__((weak)) int Manage(int) { return 0; }\nint Render() { return Manage(2); }\n"},
           {"document/Manager.cpp", "int Manage(int n) { return n; }\n"}}},
         {{"view3d/Renderer.cpp", kLower}}},
        {"a template instantiated in the document and called from the view",
         {{{"view3d/Renderer.cpp", "template <typename T> T Manage(T);\nint Render() { return Manage(2); }\n"},
           {"document/Manager.cpp",
            "template <typename T> T Manage(T n) { return n; }\ntemplate int Manage<int>(int);\n"}}},
         {{"view3d/Renderer.cpp", kLower}}},
        {"a source of the document's folder added to the view's library",
         {.files = {{"view3d/Renderer.cpp", "int Render() { return 0; }\n"},
                    {"document/ObjectsManager.h", "\n"},
                    {"document/Manager.cpp", "int Manage() { return 0; }\n"}},
          .cmake = "target_sources(lib_view3d PRIVATE ${PROJECT_SOURCE_DIR}/document/ViewParts.cpp)\n",
          .loose = {{"document/ViewParts.cpp", "#include \"document/ObjectsManager.h\"\n"}}},
         {{"document/ViewParts.cpp", kLower}}},
        {"the document's library handed to the linker by a flag the view passes on",
         {.files = {{"view3d/Renderer.cpp", "int Render() { return 0; }\n"},
                    {"document/Manager.cpp", "int Manage() { return 0; }\n"}},
          .cmake = "target_link_libraries(lib_view3d INTERFACE \"-Wl,${PROJECT_BINARY_DIR}/document/liblib_document.a\")\n"
                   "add_executable(program main.cpp)\n"
                   "target_link_libraries(program PRIVATE lib_view3d)\n"
                   "add_dependencies(program lib_document)\n",
          .loose = {{"main.cpp", "int Render();\nint main() { return Render(); }\n"}}},
         {{"CMakeLists.txt", "linker flag \"-Wl,"}}},
        {"the program defines the tests' seam of the document to reach a private function",
         {.files = {{"document/ObjectsManager.h",
                     "#pragma once\nclass TObjectsManager {\npublic:\n    int Open();\nprivate:\n    int Secret();\n"
                     "    friend class TObjectsManagerTestAccess;\n};\n"},
                    {"document/ObjectsManager.cpp",
                     "#include \"document/ObjectsManager.h\"\nint TObjectsManager::Open() { return Secret(); }\n"
                     "int TObjectsManager::Secret() { return 7; }\n"},
                    {"app/Reach.cpp",
                     "#include \"document/ObjectsManager.h\"\nclass TObjectsManagerTestAccess {\npublic:\n"
                     "    static int Secret(TObjectsManager& m) { return m.Secret(); }\n};\n"
                     "int Reach(TObjectsManager& m) { return TObjectsManagerTestAccess::Secret(m); }\n"}},
          .cmake = "target_link_libraries(lib_app PRIVATE lib_document)\n",
          .loose = {{"tests/document/document_access.h",
                     "#pragma once\n#include \"document/ObjectsManager.h\"\nclass TObjectsManagerTestAccess {\npublic:\n"
                     "    static int Secret(TObjectsManager& m) { return m.Secret(); }\n};\n"}}},
         {{"app/Reach.cpp", "names TObjectsManagerTestAccess"}}},
        // Code written in a lower folder's header that runs in a higher
        // folder's object: an inline function and a macro calling up through
        // declarations written by hand.
        {"the view's headers call up into the document through declarations written by hand",
         {{{"view3d/Camera.h", "#pragma once\nint Manage(int);\ninline int Peek() { return Manage(2); }\n"},
           {"view3d/Lens.h", "#pragma once\nstruct TDocument {\n    static int Look(int);\n};\n"
                             "#define LENS_LOOK(n) TDocument::Look(n)\n"},
           {"view3d/Renderer.cpp", "int Render() { return 0; }\n"},
           {"document/Manager.cpp", "int Manage(int n) { return n; }\nstruct TDocument {\n    static int Look(int);\n};\n"
                                    "int TDocument::Look(int n) { return n; }\n"},
           {"tools/Zoom.cpp", "#include \"view3d/Camera.h\"\n#include \"view3d/Lens.h\"\n"
                              "int Zoom() { return Peek() + LENS_LOOK(3); }\n"}}},
         {{"view3d/Camera.h", kLower}, {"view3d/Lens.h", kLower}}},
        // Files the build takes from outside the view's folder into its
        // library: objects of a source under cmake/ merged in as an OBJECT
        // library, and a header of the document copied into the view's
        // folder of the build tree.
        {"an OBJECT library and a copied header of the document in the view's library",
         {.files = {{"view3d/Renderer.cpp", "#include \"view3d/Scene.h\"\nint Render() { return Scene{}.walls; }\n"},
                    {"document/Scene.h", "#pragma once\nstruct Scene { int walls = 4; };\n"},
                    {"document/ObjectsManager.h", "#pragma once\nstruct ObjectsManager { int elements = 2; };\n"},
                    {"document/Manager.cpp", "int Manage() { return 0; }\n"}},
          .cmake = "configure_file(${PROJECT_SOURCE_DIR}/document/Scene.h ${PROJECT_BINARY_DIR}/view3d/Scene.h COPYONLY)\n"
                   "target_include_directories(lib_view3d PRIVATE ${PROJECT_BINARY_DIR})\n"
                   "add_library(view_parts OBJECT ${PROJECT_SOURCE_DIR}/cmake/ViewParts.cpp)\n"
                   "target_include_directories(view_parts PRIVATE ${PROJECT_SOURCE_DIR})\n"
                   "target_sources(lib_view3d PRIVATE $<TARGET_OBJECTS:view_parts>)\n",
          .loose = {{"cmake/ViewParts.cpp",
                     "#include \"document/ObjectsManager.h\"\nint Parts() { return ObjectsManager{}.elements; }\n"}}},
         {{"view3d/Renderer.cpp", kLower}, {"cmake/ViewParts.cpp", kLower}}},
        // What the linker binds by a name it is given, or the program looks
        // up by name as it runs, shows in no object's symbols: the program's
        // link line may not ask for either.
        {"the program binds a weak symbol with --defsym, in its options and in its link rule, and exports its own for dlsym",
         {.files = {{"view3d/Renderer.cpp",
                     "#include <dlfcn.h>\n__attribute__((weak)) int Hook(int);\nint Render() {\n"
                     "    auto look = reinterpret_cast<int (*)(int)>(dlsym(RTLD_DEFAULT, \"_Z6Managei\"));\n"
                     "    return (Hook ? Hook(2) : 0) + (look ? look(3) : 0);\n}\n"},
                    {"document/Manager.cpp", "int Manage(int n) { return n; }\n"}},
          .cmake = "add_executable(program main.cpp)\n"
                   "target_link_libraries(program PRIVATE lib_view3d lib_document)\n"
                   "target_link_options(program PRIVATE -rdynamic \"LINKER:--defsym=_Z4Hooki=_Z6Managei\")\n"
                   "set(CMAKE_CXX_LINK_EXECUTABLE \"<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> "
                   "<OBJECTS> -o <TARGET> <LINK_LIBRARIES> -Wl,--defsym=_Z4Peekv=_Z6Managei\")\n",
          .loose = {{"main.cpp", "int Render();\nint Manage(int);\nint main() { return Render() + Manage(0); }\n"}}},
         {{"CMakeLists.txt", "\"-rdynamic\""}, {"CMakeLists.txt", "\"--defsym=_Z4Hooki"},
          {"CMakeLists.txt", "\"--defsym=_Z4Peekv"}}},
        // Code of the view's headers that calls up without a declaration of
        // its own for the compiler to find: a macro that leaves it to its
        // readers, one written in a block of an inline function, one
        // written only as a friend, and a call qualified "::Manage" that
        // compiles only after the document's header.
        {"the view's headers call up through what their readers declared, or where look-up does not see it",
         {{{"view3d/Lens.h", "#pragma once\n#define LENS_LOOK(n) Manage(n)\n"},
           {"view3d/Camera.h", "#pragma once\ninline int Peek() {\n    int Manage(int);\n    return Manage(2);\n}\n"},
           {"view3d/Frame.h", "#pragma once\n#define FRAME_PARTS int parts = 2;\nstruct Frame {\n    FRAME_PARTS\n"
                              "    friend int Manage(Frame&);\n"
                              "    int Show() { return Manage(*this); }\n};\n"},
           {"view3d/Scene.h", "#pragma once\ninline int Count() { return ::Manage(4); }\n"},
           {"view3d/Renderer.cpp", "int Render() { return 0; }\n"},
           {"document/Manager.h", "#pragma once\nint Manage(int);\n"},
           {"document/Manager.cpp", "#include \"document/Manager.h\"\n#include \"view3d/Frame.h\"\n"
                                    "int Manage(int n) { return n; }\nint Manage(Frame&) { return 1; }\n"},
           {"tools/Zoom.cpp", "#include \"document/Manager.h\"\n#include \"view3d/Lens.h\"\n#include \"view3d/Camera.h\"\n"
                              "#include \"view3d/Frame.h\"\n#include \"view3d/Scene.h\"\n"
                              "int Zoom() { Frame f; return LENS_LOOK(3) + Peek() + f.Show() + Count(); }\n"}}},
         {{"view3d/Lens.h", kLower}, {"view3d/Camera.h", kLower}, {"view3d/Frame.h", kLower},
          {"view3d/Scene.h", "does not compile on its own"}}},
        // A header read with its own folder's flags holds nothing wrong;
        // with those of the window that reads it, it includes the widgets
        // and the window.
        {"geometry's header includes the window and the widgets where QT_WIDGETS_LIB is defined",
         {{{"geometry/Punkt.h", "#pragma once\n#ifdef QT_WIDGETS_LIB\n#include <QWidget>\n#include \"app/MainForm.h\"\n"
                                "#endif\ninline int Half(int n) { return n / 2; }\n"},
           {"geometry/Punkt.cpp", "#include \"geometry/Punkt.h\"\nint Quarter(int n) { return Half(Half(n)); }\n"},
           {"app/MainForm.h", "#pragma once\n"},
           {"app/Main.cpp", "#include \"geometry/Punkt.h\"\nint Main() { return Half(4); }\n"}},
          "target_link_libraries(lib_app PRIVATE lib_geometry Qt6::Widgets)\n",
          true},
         {{"geometry/Punkt.h", kLower}, {"geometry/Punkt.h", kWidgets}}},
        // What the linker joins without any object's symbols showing it: a
        // name geometry and the window both define (the program takes the
        // window's for geometry's call, its own never read), a linker
        // script among the link inputs, and --defsym in a file of options.
        {"one name defined in geometry and in the window, a linker script and --defsym in a file of options",
         {.files = {{"geometry/Punkt.cpp", "int Helper(int);\nint Middle(int a) { return Helper(a) / 2; }\n"},
                    {"geometry/Helper.cpp", "int Helper(int n) { return n; }\n"},
                    {"app/Main.cpp", "int Helper(int n) { return n * 3; }\nint Middle(int);\nint Run() { return Middle(4); }\n"},
                    {"view3d/Renderer.cpp", "int Lower(int);\nint Render() { return Lower(2); }\n"},
                    {"view3d/Hooks.cpp", "int Hook(int);\nint Hooked() { return Hook(3); }\n"},
                    {"document/Manager.cpp", "int Manage(int n) { return n; }\n"}},
          .cmake = "add_executable(program main.cpp)\n"
                   "target_link_libraries(program PRIVATE lib_app lib_geometry)\n"
                   "add_executable(scripted render.cpp)\n"
                   "target_link_libraries(scripted PRIVATE lib_view3d lib_document ${PROJECT_SOURCE_DIR}/provide.ld)\n"
                   "file(WRITE ${PROJECT_BINARY_DIR}/bind.rsp \"--defsym=_Z4Hooki=_Z6Managei\\n\")\n"
                   "add_executable(optioned hook.cpp)\n"
                   "target_link_libraries(optioned PRIVATE lib_view3d lib_document)\n"
                   "target_link_options(optioned PRIVATE \"LINKER:@${PROJECT_BINARY_DIR}/bind.rsp\")\n",
          .loose = {{"main.cpp", "int Run();\nint main() { return Run(); }\n"},
                    {"render.cpp", "int Render();\nint Manage(int);\nint main() { return Render() + Manage(0); }\n"},
                    {"hook.cpp", "int Hooked();\nint Manage(int);\nint main() { return Hooked() + Manage(0); }\n"},
                    {"provide.ld", "PROVIDE(_Z5Loweri = _Z6Managei);\n"}}},
         {{"app/Main.cpp", "a program links both"}, {"CMakeLists.txt", "provide.ld\" on its link line"},
          {"CMakeLists.txt", "\"@"}}},
        // What the program does, the right way round: nothing to find. Its
        // program holds Qt's description of one type in two objects, one of
        // which read <QDebug> and so points to a debug stream operator
        // where the other holds null: one definition.
        {"a clean project",
         {{{"app/Main.cpp", "#include <QWidget>\n#include \"tools/Zoom.h\"\n#include \"net/ProxyServerForm.h\"\n"},
           {"tools/Zoom.h", "#include \"document/Manager.h\"\n"},
           {"tools/Zoom.cpp", "#include \"tools/Zoom.h\"\n#include \"viewinput/Mouse.h\"\n"
                              "int Zoom() { return Manage() + TObjectsManager().Open(); }\n"},
           {"tools/forms/Divide.cpp", "#include <QDialog>\n#include \"tools/Zoom.h\"\n"},
           {"viewinput/Mouse.h", "#include \"document/Manager.h\"\n"},
           {"document/Manager.h", "#pragma once\n#include \"view3d/Renderer.h\"\nint Manage();\n"
                                  "class TObjectsManager {\npublic:\n  int Open();\n};\n"},
           {"document/Manager.cpp", "#include \"document/Manager.h\"\n#include <QImage>\n"
                                    "struct Host : ViewHost {\n  int Frame() override { return 1; }\n};\n"
                                    "int Manage() { Host host; return Render(host); }\n"
                                    "int TObjectsManager::Open() { return 2; }\n"},
           // Names of the document's in the view's header that declare
           // none of its functions: a class declared but not defined, a
           // function of the same name in a namespace of its own, a member
           // of the same name in a class of its own (a template's too), a
           // local variable and a member called in an inline function, a
           // macro that calls a member, a comment, and a declaration the
           // preprocessor leaves out.
           {"view3d/Renderer.h", "#pragma once\n#include \"platform/gl/Surface.h\"\n"
                                 "struct ViewHost {\n  virtual ~ViewHost() = default;\n  virtual int Frame() = 0;\n};\n"
                                 "int Render(ViewHost& host);\nclass TObjectsManager;\n"
                                 "namespace view {\nint Manage();  // not the document's Manage()\n}\n"
                                 "struct Lens {\n  int Open();\n};\n"
                                 "template <typename T = int> struct Optics {\n  int Manage(T);\n};\n"
                                 "inline int Count(Optics<>& z) {\n  int Manage = 2;\n  return Manage + z.Manage(1);\n}\n"
                                 "#define VIEW_FRAME(host) (host).Frame()\n#if 0\nint Manage();\n#endif\n"},
           {"view3d/Renderer.cpp", "#include \"view3d/Renderer.h\"\nint Render(ViewHost& host) { return host.Frame(); }\n"},
           {"platform/gl/Surface.h", "\n"},
           {"net/ProxyServerForm.h", "\n"},
           {"net/ProxyServerForm.cpp", "#include \"net/ProxyServerForm.h\"\n#include <QDialog>\n"},
           {"net/NetModule.cpp", "#include \"net/ProxyServerForm.h\"\n"},
           {"reports/OpenFile.cpp",
            "#include <QMetaType>\nint Opened() { return QMetaType::fromType<Qt::AlignmentFlag>().id(); }\n"},
           {"reports/ReportMail.cpp",
            "#include <QDebug>\nint Mailed() { return QMetaType::fromType<Qt::AlignmentFlag>().id(); }\n"}},
          "target_link_libraries(lib_tools_forms PRIVATE lib_tools Qt6::Widgets)\n"
          "target_link_libraries(lib_tools PUBLIC lib_document)\n"
          "target_link_libraries(lib_document PUBLIC lib_view3d Qt6::Gui)\n"
          "target_link_libraries(lib_net PRIVATE Qt6::Widgets)\n"
          "target_link_libraries(lib_app PRIVATE lib_tools_forms lib_net Qt6::Widgets)\n"
          "target_link_libraries(lib_reports PRIVATE Qt6::Core)\n"
          "add_executable(program main.cpp)\n"
          "target_link_libraries(program PRIVATE lib_reports)\n",
          true,
          {{"main.cpp", "int Opened();\nint Mailed();\nint main() { return Opened() + Mailed(); }\n"}}},
         {}},
    };
    // Four projects at a time, each a configure and a small build; those
    // built against Qt take longest and start first, so that the last to
    // end is a short one.
    struct Result {
        std::string failure;
        std::vector<IncludeProblem> problems;
    };
    std::vector<std::size_t> order(std::size(cases));
    std::iota(order.begin(), order.end(), 0);
    std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return cases[i].project.qt; });
    std::vector<Result> results(std::size(cases));
    std::atomic<std::size_t> next = 0;
    std::vector<std::future<void>> workers;
    for (int w = 0; w < 4; ++w)
        workers.push_back(std::async(std::launch::async, [&] {
            for (std::size_t k; (k = next++) < order.size();) {
                Result& r = results[order[k]];
                r.problems = BuildAndCheck(cases[order[k]].project, r.failure);
            }
        }));
    for (std::future<void>& w : workers) w.get();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Planted& c = cases[i];
        SCOPED_TRACE(c.what);
        const Result& result = results[i];
        const std::vector<IncludeProblem>& problems = result.problems;
        ASSERT_EQ(result.failure, "");
        EXPECT_EQ(problems.size(), c.findings.size()) << Findings(problems);
        for (const auto& [file, why] : c.findings) {
            bool found = false;
            for (const IncludeProblem& p : problems)
                found = found || ((file.empty() || p.file == file) && p.why.find(why) != std::string::npos);
            EXPECT_TRUE(found) << file << ": " << why << " among:" << Findings(problems);
        }
    }
}


// Twin definitions: one name that two folders of a program define each their
// own way, where every user keeps a weak copy and the linker keeps one for
// all. Each kind with bodies of one size, so that only where they came from
// and what they compute tell them apart: a helper class with its function
// in its body, an inline function, a template's instance, and a vtable (one
// header whose class names its virtual function by a macro its readers
// define each their own way: everything but the vtable comes from one
// place). The vtable's object is made where the compiler cannot see its
// type. And twins of the same code that differ in what it reads or writes,
// five in one pair of files: functions that load another constant, string
// literal, constant array or table a switch may become, or store another
// value right after an address the linker fills in (as position-independent
// code reaches another object's variable); two of other values: an inline
// static data member, and a function-local static of a member that every
// caller inlines; and two set as the program runs by a call written in
// each folder's own way: a function-local static of a member every caller
// inlines, and an inline variable. Not twins: one inline function and
// inline variables (one set by a call) of a lower header in two folders
// (one reads it through a link of another name), a helper class of one name
// in an unnamed namespace in each, and a helper class of one name and the
// same code in two folders whose constants and strings lie at other offsets
// of their objects.
TEST(Layers, EveryPlantedTwinDefinitionIsFound) {
    // Out of line and emitted wherever it is written, at any optimisation.
    const std::string kept = "[[gnu::noinline, gnu::used]] ";
    // Inlined into every caller and kept nowhere, at any optimisation.
    const std::string inlined = "[[gnu::always_inline]] ";
    const Project project{
        .files = {{"model3d/Mesh.h", "#pragma once\n" + kept + "inline int Half(int n) { return n / 2; }\n"
                                     "inline const char* meshUnit = \"mesh\";\nint Begin(int);\n"
                                     "inline int meshStart = Begin(4);\n"},
                  // Not twins either: the same code, its constants and
                  // strings after others in one of the objects.
                  {"model3d/Mesh.cpp", "#include \"model3d/Mesh.h\"\n"
                                       "struct Ruler {\n    " + kept + "double Inches(double cm) { return cm / 2.54; }\n"
                                       "    " + kept + "const char* Unit() { return \"in\"; }\n};\n"
                                       "int Mesh(int n) { return Half(n) + meshStart + int(Ruler().Inches(n)) + "
                                       "Ruler().Unit()[0]; }\n"},
                  {"tools/Zoom.cpp", "#include \"model3d/Mesh.h\"\n"
                                     "struct Helper {\n    " + kept + "int Twice(int n) { return n * 2; }\n};\n"
                                     "namespace {\nstruct Local {\n    " + kept + "int Get(int n) { return n + 1; }\n};\n}\n"
                                     "int Zoom(int n) { return Helper().Twice(n) + Half(n) + Local().Get(n); }\n"},
                  {"view3d/Renderer.cpp",
                   "struct Helper {\n    " + kept + "int Twice(int n) { return n * 3; }\n};\n"
                   "namespace {\nstruct Local {\n    " + kept + "int Get(int n) { return n + 2; }\n};\n}\n"
                   "int Render(int n) { return Helper().Twice(n) + Local().Get(n); }\n"},
                  {"document/Manager.cpp", kept + "inline int Scale(int n) { return n * 10; }\n"
                                           "int Manage(int n) { return Scale(n); }\n"},
                  {"walls/Walls.cpp", "#include \"walls/Mesh.h\"\n" + kept + "inline int Scale(int n) { return n * 20; }\n"
                                      "static const char* volatile names[] = {\"wall\", \"floor\"};\n"
                                      "double Thickness(double n) { return n * 0.125 + 7.5; }\n"
                                      "struct Ruler {\n    " + kept + "double Inches(double cm) { return cm / 2.54; }\n"
                                      "    " + kept + "const char* Unit() { return \"in\"; }\n};\n"
                                      "int Walls(int n) { return Scale(n) + Half(n) + meshUnit[0] + meshStart + "
                                      "int(Ruler().Inches(n) + Thickness(n)) + Ruler().Unit()[0] + names[0][0]; }\n"},
                  {"app/Main.cpp", "template <typename T>\nstruct Box {\n    " + kept + "T Get(T n) { return n + 1; }\n};\n"
                                   "int Run(int n) { return Box<int>().Get(n); }\n"},
                  {"geometry/Punkt.cpp",
                   "template <typename T>\nstruct Box {\n    " + kept + "T Get(T n) { return n + 2; }\n};\n"
                   "int Punkt(int n) { return Box<int>().Get(n); }\n"},
                  {"catalogue/Shape.h", "#pragma once\nstruct Shape {\n    virtual int SHAPE_COUNT() { return 4; }\n};\n"},
                  {"catalogue/Tiles.cpp",
                   "#define SHAPE_COUNT Sides\n#include \"catalogue/Shape.h\"\n"
                   "int Tiles() { Shape* volatile s = new Shape; const int n = s->Sides(); delete s; return n; }\n"},
                  {"reports/Report.cpp",
                   "#define SHAPE_COUNT Corners\n#include \"catalogue/Shape.h\"\n"
                   "int Report() { Shape* volatile s = new Shape; const int n = s->Corners(); delete s; return n; }\n"},
                  // The same code, reading another constant, string
                  // literal, constant array or table a switch may become,
                  // or storing another value right after the address of
                  // another object's variable, which position-independent
                  // code takes from a table the linker fills.
                  {"geometry/Area.cpp", kept + "inline double Area(double side) { return side * 100.0; }\n" +
                                        kept + "inline const char* Unit() { return \"cm\"; }\n" +
                                        kept + "inline int Pick(int i) {\n    const int table[12] = {3, 1, 4, 1, 5, 9, 2, 6, 5, "
                                        "3, 5, 8};\n    return table[i % 12];\n}\n" +
                                        kept + "inline int Grade(int i) {\n    switch (i) {\n        case 0: return 17;\n"
                                        "        case 1: return 23;\n        case 2: return 31;\n        case 3: return 47;\n"
                                        "        case 4: return 59;\n        default: return 0;\n    }\n}\n"
                                        "extern int stored;\n" + kept + "inline void Store() { stored = 5; }\n"
                                        "int GeometryArea(int n) { Store(); return int(Area(n)) + Unit()[0] + Pick(n) + "
                                        "Grade(n); }\n"},
                  {"cupboards/Area.cpp", kept + "inline double Area(double side) { return side * 1600.0; }\n" +
                                         kept + "inline const char* Unit() { return \"mm\"; }\n" +
                                         kept + "inline int Pick(int i) {\n    const int table[12] = {2, 7, 1, 8, 2, 8, 1, 8, "
                                         "2, 8, 4, 5};\n    return table[i % 12];\n}\n" +
                                         kept + "inline int Grade(int i) {\n    switch (i) {\n        case 0: return 19;\n"
                                         "        case 1: return 29;\n        case 2: return 37;\n        case 3: return 41;\n"
                                         "        case 4: return 53;\n        default: return 0;\n    }\n}\n"
                                         "extern int stored;\n" + kept + "inline void Store() { stored = 9; }\n"
                                         "int CupboardArea(int n) { Store(); return int(Area(n)) + Unit()[0] + Pick(n) + "
                                         "Grade(n); }\n"},
                  // Data of other values: an inline static data member, and
                  // a function-local static of a member inlined away.
                  {"viewinput/Limits.cpp", "struct Limits {\n    static inline int most = 5;\n};\n"
                                           "struct Steps {\n    " + inlined + "int Next() { static int step = 2; return step++; }\n};\n"
                                           "int InputMost() { return Limits::most++ + Steps().Next(); }\n"},
                  {"platform/io/Limits.cpp", "struct Limits {\n    static inline int most = 20;\n};\n"
                                             "struct Steps {\n    " + inlined + "int Next() { static int step = 10; return step++; }\n};\n"
                                             "int IoMost() { return Limits::most++ + Steps().Next(); }\n"
                                             "int Begin(int n) { return n; }\nint stored = 0;\n"},
                  // Data set as the program runs, by other calls: a
                  // function-local static of a member inlined away, and an
                  // inline variable.
                  {"walls/Origin.cpp", "int Begin(int);\nstruct Origin {\n    " + inlined + "int Get() { static int first = Begin(2); "
                                       "return first; }\n};\ninline int seed = Begin(3);\n"
                                       "int WallOrigin() { return Origin().Get() + seed; }\n"},
                  {"catalogue/Origin.cpp", "int Begin(int);\nstruct Origin {\n    " + inlined + "int Get() { static int first = Begin(10); "
                                           "return first; }\n};\ninline int seed = Begin(30);\n"
                                           "int CatalogueOrigin() { return Origin().Get() + seed; }\n"}},
        .cmake = "add_executable(program main.cpp)\n"
                 "target_link_libraries(program PRIVATE lib_app lib_tools lib_reports lib_cupboards lib_document "
                 "lib_viewinput lib_view3d lib_walls lib_catalogue lib_model3d lib_geometry lib_platform_io)\n"
                 "set_target_properties(lib_geometry lib_cupboards PROPERTIES POSITION_INDEPENDENT_CODE ON)\n",
        .loose = {{"main.cpp", "int Run(int);\nint Zoom(int);\nint Render(int);\nint Manage(int);\nint Walls(int);\n"
                               "int Punkt(int);\nint Tiles();\nint Report();\nint Mesh(int);\n"
                               "int GeometryArea(int);\nint CupboardArea(int);\nint InputMost();\nint IoMost();\n"
                               "int WallOrigin();\nint CatalogueOrigin();\n"
                               "int main(int n, char**) { return Run(n) + Zoom(n) + Render(n) + Manage(n) + Walls(n) + "
                               "Punkt(n) + Tiles() + Report() + Mesh(n) + GeometryArea(n) + CupboardArea(n) + InputMost() + "
                               "IoMost() + WallOrigin() + CatalogueOrigin(); }\n"}},
        .links = {{"walls/Mesh.h", "../model3d/Mesh.h"}}};
    const struct {
        const char* file;
        const char* other;
        const char* symbol;
        const char* where;  // a part of where the copies came from
        const char* more;   // how many more names of the pair differ
    } twins[] = {
        {"tools/Zoom.cpp", "view3d/Renderer.cpp", "Helper::Twice(int)", "tools/Zoom.cpp:3 and ", ""},
        {"document/Manager.cpp", "walls/Walls.cpp", "Scale(int)", "document/Manager.cpp:1 and ", ""},
        {"app/Main.cpp", "geometry/Punkt.cpp", "Box<int>::Get(int)", "app/Main.cpp:3 and ", ""},
        {"reports/Report.cpp", "catalogue/Tiles.cpp", "vtable for Shape", "its copies hold other contents", ""},
        // Area(), Unit(), Pick(), Grade() and Store().
        {"cupboards/Area.cpp", "geometry/Area.cpp", "Area(double)", "cupboards/Area.cpp:1 and ", " (and 4 more names)"},
        // Limits::most and Steps::Next()::step.
        {"viewinput/Limits.cpp", "platform/io/Limits.cpp", "Limits::most", "its copies hold other contents",
         " (and 1 more names)"},
        // Origin::Get()::first and seed.
        {"walls/Origin.cpp", "catalogue/Origin.cpp", "Origin::Get()::first", "set as the program runs by code at ",
         " (and 1 more names)"},
    };
    std::string failure;
    const std::vector<IncludeProblem> problems = BuildAndCheck(project, failure);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(problems.size(), std::size(twins)) << Findings(problems);
    for (const auto& twin : twins) {
        bool found = false;
        for (const IncludeProblem& p : problems)
            found = found || (p.file == twin.file && p.include == twin.other && p.defines && p.symbol == twin.symbol &&
                              p.why.find("two definitions of one name") != std::string::npos &&
                              p.why.find(twin.where) != std::string::npos &&
                              (*twin.more ? p.why.find(twin.more) != std::string::npos
                                          : p.why.find("more names") == std::string::npos));
        EXPECT_TRUE(found) << twin.file << " and " << twin.other << ": " << twin.symbol
                           << " among:" << Findings(problems);
    }
}

}  // namespace
