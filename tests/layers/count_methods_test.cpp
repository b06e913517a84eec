// scripts/count-methods against the compiler: for classes of the program and
// for a header that holds every kind of member the script must tell apart,
// its counts by access section are the ones clang's own syntax tree gives
// (with the flags this build compiles the class's folder with, Qt's macros
// expanded as the compiler expands them).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/layers/include_graph.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using tessavo::test::BuildGraph;

namespace {

struct Counts {
    int pub = -1, prot = -1, priv = -1;
    bool operator==(const Counts&) const = default;
};

void PrintTo(const Counts& c, std::ostream* out) {
    *out << "public " << c.pub << ", protected " << c.prot << ", private " << c.priv;
}

std::string Run(const std::string& command, bool& ok) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (!pipe) return text;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ok = pclose(pipe) == 0;
    return text;
}

std::string Quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The macros a compile line sets and unsets, as the compiler's words.
std::string MacroFlags(const std::string& flags) {
    std::string macros;
    std::istringstream words(flags);
    for (std::string w; words >> w;)
        if (w.rfind("-D", 0) == 0 || w.rfind("-U", 0) == 0) macros += " " + w;
    return macros;
}

// The script's counts, with the macros of these compile flags, or the reason
// it gave none.
Counts ScriptCounts(const fs::path& header, const std::string& cls, const std::string& flags, std::string& error) {
    const char* source = std::getenv("TESSAVO_SOURCE_DIR");
    bool ok = false;
    const std::string out = Run(Quoted((fs::path(source) / "scripts" / "count-methods").string()) +
                                    MacroFlags(flags) + " " + Quoted(header.string()) + " " + Quoted(cls) + " 2>&1",
                                ok);
    std::smatch m;
    if (!ok || !std::regex_search(out, m, std::regex(": public (\\d+), protected (\\d+), private (\\d+)"))) {
        error = out;
        return {};
    }
    return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

// The functions a class's definition declares, by access section, as clang
// sees them: what the programmer wrote (not what the compiler adds by
// itself), deleted ones left out, member templates counted once.
Counts CountDecls(const QJsonObject& record) {
    Counts c{0, 0, 0};
    QString access = record["tagUsed"].toString() == "class" ? "private" : "public";
    auto add = [&] {
        if (access == "public") ++c.pub;
        else if (access == "protected") ++c.prot;
        else ++c.priv;
    };
    static const QStringList functions = {"CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl",
                                          "CXXConversionDecl"};
    for (const QJsonValue& v : record["inner"].toArray()) {
        const QJsonObject d = v.toObject();
        const QString kind = d["kind"].toString();
        if (kind == "AccessSpecDecl") {
            access = d["access"].toString();
        } else if (functions.contains(kind)) {
            if (!d["isImplicit"].toBool() && !d["explicitlyDeleted"].toBool()) add();
        } else if (kind == "FunctionTemplateDecl") {
            for (const QJsonValue& t : d["inner"].toArray())
                if (functions.contains(t.toObject()["kind"].toString())) {
                    if (!t.toObject()["explicitlyDeleted"].toBool()) add();
                    break;
                }
        }
    }
    return c;
}

// The definition of a class of that name in a dumped declaration, looked for
// through namespaces and class templates.
const QJsonObject* FindRecord(const QJsonObject& decl, const QString& name, QJsonObject& holder) {
    const QString kind = decl["kind"].toString();
    if (kind == "CXXRecordDecl" && decl["name"].toString() == name && decl["completeDefinition"].toBool()) {
        holder = decl;
        return &holder;
    }
    if (kind != "NamespaceDecl" && kind != "ClassTemplateDecl" && kind != "LinkageSpecDecl") return nullptr;
    for (const QJsonValue& v : decl["inner"].toArray())
        if (const QJsonObject* r = FindRecord(v.toObject(), name, holder)) return r;
    return nullptr;
}

// Clang's counts for each class, from one dump of the declarations whose
// names hold filter.
std::map<std::string, Counts> ClangCounts(const std::string& flags, const fs::path& header, const std::string& filter,
                                          const std::vector<std::string>& classes, std::string& error) {
    bool ok = false;
    const std::string dump = Run("cd " + Quoted(TESSAVO_BUILD_DIR) + " && " + Quoted(TESSAVO_CLANGXX) + " " + flags +
                                     " -w -fsyntax-only -x c++ " + Quoted(header.string()) +
                                     " -Xclang -ast-dump=json -Xclang -ast-dump-filter=" + Quoted(filter) +
                                     " 2>/dev/null",
                                 ok);
    if (!ok) {
        error = "clang could not read " + header.string();
        return {};
    }
    // One JSON object per declaration dumped, each from a "{" to a "}" at
    // the start of a line.
    std::vector<QJsonObject> decls;
    std::size_t from = 0;
    while ((from = dump.find("{\n", from)) != std::string::npos) {
        std::size_t to = dump.find("\n}", from);
        if (to == std::string::npos) break;
        decls.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(dump.substr(from, to + 2 - from))).object());
        from = to + 2;
    }
    std::map<std::string, Counts> out;
    for (const std::string& cls : classes) {
        for (const QJsonObject& d : decls) {
            QJsonObject holder;
            if (const QJsonObject* record = FindRecord(d, QString::fromStdString(cls), holder)) {
                out[cls] = CountDecls(*record);
                break;
            }
        }
        if (!out.count(cls)) error += "clang's dump holds no definition of " + cls + "; ";
    }
    return out;
}

// The flags this build compiles a source of the header's folder with.
std::string FlagsFor(const BuildGraph& build, const std::string& folder) {
    for (const BuildGraph::Unit& u : build.units) {
        const std::string source = u.source.generic_string();
        if (source.find("/" + folder + "/") != std::string::npos &&
            u.target == "tessavo_" + std::regex_replace(folder, std::regex("/"), "_"))
            return u.flags;
    }
    return {};
}

class CountMethods : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(TESSAVO_CLANGXX).empty()) GTEST_SKIP() << "no clang++ to check against";
        std::string error;
        ASSERT_TRUE(tessavo::test::ReadBuildGraph(TESSAVO_BUILD_DIR, TESSAVO_NINJA, build, error)) << error;
        ASSERT_NE(std::getenv("TESSAVO_SOURCE_DIR"), nullptr);
        sourceDir = std::getenv("TESSAVO_SOURCE_DIR");
    }
    BuildGraph build;
    fs::path sourceDir;
};

// Windows with Q_OBJECT, signals and slots, and the document with its
// friends and nested classes.
TEST_F(CountMethods, TheProgramsClassesAsTheCompilerSeesThem) {
    struct Case {
        const char* folder;
        const char* header;
        const char* cls;
    } cases[] = {
        {"app", "app/MainForm.h", "TTessavoMainForm1"},
        {"app", "app/ViewPanel.h", "ViewPanel"},
        {"platform/ui", "platform/ui/ImageListBox.h", "ImageListBox"},
        {"document", "document/ObjectsManager.h", "TObjectsManager"},
    };
    std::vector<std::future<std::pair<std::map<std::string, Counts>, std::string>>> dumps;
    for (const Case& c : cases) {
        const std::string flags = FlagsFor(build, c.folder);
        ASSERT_FALSE(flags.empty()) << "no source of " << c.folder << " in the build";
        dumps.push_back(std::async(std::launch::async, [flags, header = sourceDir / c.header, cls = std::string(c.cls)] {
            std::string error;
            auto counts = ClangCounts(flags, header, cls, {cls}, error);
            return std::make_pair(counts, error);
        }));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.cls);
        const auto [clang, error] = dumps[i].get();
        ASSERT_EQ(error, "");
        std::string scriptError;
        const Counts script = ScriptCounts(sourceDir / c.header, c.cls, FlagsFor(build, c.folder), scriptError);
        ASSERT_EQ(scriptError, "");
        EXPECT_EQ(script, clang.at(c.cls));
        EXPECT_GT(clang.at(c.cls).pub, 3);
    }
}

// Every kind of member the script must tell apart
// (tests/layers/count_methods_fixture.h, each class on one theme).
TEST_F(CountMethods, EveryKindOfMemberAsTheCompilerSeesIt) {
    const fs::path file = sourceDir / "tests/layers/count_methods_fixture.h";
    const std::vector<std::string> classes = {"Window", "Gadget", "Outer", "Bodies", "Ops", "Branches"};
    const std::string flags = FlagsFor(build, "platform/ui");
    ASSERT_FALSE(flags.empty());
    std::string error;
    const std::map<std::string, Counts> clang = ClangCounts(flags, file, "counted", classes, error);
    ASSERT_EQ(error, "");
    for (const std::string& cls : classes) {
        SCOPED_TRACE(cls);
        std::string scriptError;
        EXPECT_EQ(ScriptCounts(file, cls, flags, scriptError), clang.at(cls)) << scriptError;
    }
    // The compiler's view, said once: Q_OBJECT's four public functions and
    // its private one, the signals public, the slots in their sections.
    EXPECT_EQ(clang.at("Window"), (Counts{4 + 3 + 2 + 1, 2, 1 + 1 + 1}));
    EXPECT_EQ(clang.at("Branches").priv, 1);
}

// What the script cannot judge in a condition it names on stderr: a macro
// that only an included header or the compiler defines, and the compiler's
// own questions; a macro given with -D or -U, or defined or undefined by the
// header itself, it judges, and a condition of a branch already left out
// matters to nothing.
TEST(CountMethodsScript, NamesTheMacrosItCannotJudge) {
    struct Case {
        const char* what;
        const char* body;  // inside "class C { public: ... };"
        const char* flags;
        std::set<std::string> named;
        int counted;  // public functions
    } cases[] = {
        {"#ifdef of a platform's macro", "#ifdef Q_OS_LINUX\nvoid a();\n#endif\nvoid b();\n", "", {"Q_OS_LINUX"}, 1},
        {"#ifndef and defined() of names nothing defines here",
         "#ifndef TESSAVO_NO_X\nvoid a();\n#endif\n#if defined(Q_OS_WIN) || defined Q_OS_MACOS\nvoid b();\n#endif\n", "",
         {"TESSAVO_NO_X", "Q_OS_WIN", "Q_OS_MACOS"}, 1},
        {"__has_include and a version macro",
         "#if __has_include(<QWidget>)\nvoid a();\n#endif\n#if QT_VERSION >= 0x060000\nvoid b();\n#endif\n", "",
         {"__has_include", "QT_VERSION"}, 0},
        {"the same names given as the build sets them",
         "#ifdef Q_OS_LINUX\nvoid a();\n#endif\n#ifndef Q_OS_WIN\nvoid b();\n#endif\n#if QT_VERSION >= 0x060000\nvoid c();\n#endif\n",
         " -DQ_OS_LINUX -UQ_OS_WIN -DQT_VERSION=0x060500", {}, 3},
        {"the header's own macros, defined and undefined",
         "#define OWN 1\n#if OWN && defined(OWN)\nvoid a();\n#endif\n#undef OWN\n#ifdef OWN\nvoid b();\n#endif\n", "", {}, 1},
        {"a name in a branch already left out, named once however often it is asked",
         "#if 0\n#ifdef HIDDEN\nvoid a();\n#endif\n#endif\n#ifdef TWICE\nvoid b();\n#endif\n#if defined(TWICE)\nvoid c();\n#endif\n",
         "", {"TWICE"}, 0},
    };
    const char* source = std::getenv("TESSAVO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    tessavo::test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path header = dir / "C.h";
        tessavo::test::writeFile(header, std::string("class C {\npublic:\n") + c.body + "};\n");
        bool ok = false;
        const std::string err = ::Run(Quoted((fs::path(source) / "scripts" / "count-methods").string()) + c.flags + " " +
                                        Quoted(header.string()) + " C 2>&1 >/dev/null",
                                    ok);
        EXPECT_TRUE(ok) << err;
        const std::string out = ::Run(Quoted((fs::path(source) / "scripts" / "count-methods").string()) + c.flags + " " +
                                        Quoted(header.string()) + " C 2>/dev/null",
                                    ok);
        EXPECT_NE(out.find("C: public " + std::to_string(c.counted) + ","), std::string::npos) << out;
        // "<header>:<line>: <name> ...", one line for each name.
        std::multiset<std::string> named;
        std::istringstream lines(err);
        const std::regex line(".*C\\.h:[0-9]+: ([A-Za-z_][A-Za-z0-9_]*) .*");
        for (std::string l; std::getline(lines, l);) {
            std::smatch m;
            if (std::regex_match(l, m, line)) named.insert(m[1]);
            else ADD_FAILURE() << "not a line naming a macro: " << l;
        }
        EXPECT_EQ(named, std::multiset<std::string>(c.named.begin(), c.named.end())) << err;
    }
}

}  // namespace
