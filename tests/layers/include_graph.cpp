#include "tests/layers/include_graph.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace tessavo::test {

namespace {

// Each line may include only the lines below it; a folder may always include
// itself. Line 0 is the platform stand-ins and the resources, which may
// include one another as long as they form no cycle. A forms/ folder sits
// just above its own folder (its folder may not include it), except in app/,
// the composition root, whose windows are its own.
const std::map<std::string, int>& Lines() {
    static const std::map<std::string, int> lines = {
        {"platform/*", 0},  {"resources", 0},
        {"geometry", 10},
        {"model3d", 20},
        {"catalogue", 30},
        {"walls", 40},      {"net", 40},
        {"platform/gl", 50},
        {"render", 55},  // the photo engine; what it may include is narrower still (Extras)
        {"view3d", 60},
        {"document", 70},
        {"viewinput", 75},
        {"tools", 80},      {"reports", 80},  {"cupboards", 80},  {"render/frontend", 80},
        {"app", 90},
    };
    return lines;
}

constexpr int kFormsAboveItsFolder = 5;

// Edges beside the lines: the writers of catalogue files serve the sample
// catalogue (and the tests) only; the sample catalogue is a program of its own
// on top of the catalogue; the photo engine draws plain geometry and needs
// nothing of the model above it.
struct ExtraEdge {
    const char* from;
    int highestLine;              // every folder up to this line
    std::vector<const char*> to;  // and these
};
const std::vector<ExtraEdge>& Extras() {
    static const std::vector<ExtraEdge> extras = {
        {"catalogue/testing", 30, {}},
        {"sample-catalogue", 30, {"catalogue/testing"}},
        {"render", 10, {"platform/gl"}},
    };
    return extras;
}

const std::set<std::string>& NotTheProgram() {
    static const std::set<std::string> folders = {"tests", "fuzz", "bench", "build", "cmake", "scripts", "docs"};
    return folders;
}

bool IsFormsNode(const std::string& node) {
    return node.size() > 6 && node.compare(node.size() - 6, 6, "/forms") == 0;
}

// The node a path (relative, "/"-separated) belongs to; empty for none.
std::string NodeOf(const std::string& path) {
    const auto slash = path.find('/');
    if (slash == std::string::npos) return {};
    const std::string top = path.substr(0, slash);
    const std::string rest = path.substr(slash + 1);
    const auto second = rest.find('/');
    const std::string sub = second == std::string::npos ? std::string() : rest.substr(0, second);
    if (top == "platform" && !sub.empty()) return "platform/" + sub;
    if (top == "catalogue" && sub == "testing") return "catalogue/testing";
    if (top == "render" && sub == "frontend") return "render/frontend";
    if (sub == "forms" && top != "app") return top + "/forms";
    return top;
}

std::optional<int> LineOf(const std::string& node) {
    const auto& lines = Lines();
    if (auto it = lines.find(node); it != lines.end()) return it->second;
    if (IsFormsNode(node)) {
        const auto base = LineOf(node.substr(0, node.size() - 6));
        if (base) return *base + kFormsAboveItsFolder;
        return std::nullopt;
    }
    if (node.rfind("platform/", 0) == 0) return lines.at("platform/*");
    return std::nullopt;
}

bool KnownNode(const std::string& node) {
    if (LineOf(node)) return true;
    for (const ExtraEdge& e : Extras())
        if (node == e.from) return true;
    return false;
}

// Why from may not include (or link) to; empty when it may.
std::string Forbidden(const std::string& from, const std::string& to) {
    if (from == to) return {};
    if (!KnownNode(to)) return "\"" + to + "\" is not a folder of the layer table";
    for (const ExtraEdge& e : Extras()) {
        if (from != e.from) continue;
        const auto line = LineOf(to);
        if (line && *line <= e.highestLine) return {};
        for (const char* allowed : e.to)
            if (to == allowed) return {};
        return from + " may not include " + to;
    }
    const auto a = LineOf(from);
    const auto b = LineOf(to);
    if (!a) return "\"" + from + "\" is not a folder of the layer table";
    if (!b) return from + " may not include " + to;
    if (*b < *a) return {};
    if (*a == 0 && *b == 0) return {};  // the bottom line; cycles are checked apart
    if (*a == *b) return from + " and " + to + " are on the same line; neither may include the other";
    return from + " (a lower line) may not include " + to;
}

// Where Qt's widgets may be used: the composition root, every forms/ folder,
// the reusable widgets, and net's two dialogs (its *Form files).
bool MayUseWidgets(const std::string& relFile) {
    const std::string node = NodeOf(relFile);
    if (node == "app" || node == "platform/ui" || IsFormsNode(node)) return true;
    if (node == "net") {
        const std::string stem = fs::path(relFile).stem().string();
        return stem.size() > 4 && stem.compare(stem.size() - 4, 4, "Form") == 0;
    }
    return false;
}

const std::vector<std::string>& WidgetModules() {
    static const std::vector<std::string> modules = {"QtWidgets", "QtOpenGLWidgets", "QtPrintSupport",
                                                     "QtSvgWidgets"};
    return modules;
}

bool IsWidgetModuleTarget(const std::string& lib) {
    for (const std::string& m : WidgetModules())
        if (lib == "Qt6::" + m.substr(2)) return true;
    return false;
}

// Whether a "<...>" include is a header of one of Qt's widget modules.
bool IsWidgetHeader(const std::string& inc, const fs::path& qtInclude) {
    const auto slash = inc.find('/');
    if (slash != std::string::npos) {
        const std::string module = inc.substr(0, slash);
        return std::find(WidgetModules().begin(), WidgetModules().end(), module) != WidgetModules().end();
    }
    if (std::find(WidgetModules().begin(), WidgetModules().end(), inc) != WidgetModules().end()) return true;
    if (qtInclude.empty() || inc.empty() || inc[0] != 'Q') return false;
    std::error_code ec;
    for (const std::string& m : WidgetModules())
        if (fs::exists(qtInclude / m / inc, ec)) return true;
    return false;
}

bool IsSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl";
}

// A path relative to the root, lexically normal, or empty when it leaves the root.
std::string InsideRoot(const fs::path& relative) {
    const fs::path n = relative.lexically_normal();
    if (n.empty() || n.is_absolute()) return {};
    const std::string s = n.generic_string();
    if (s == ".." || s.rfind("../", 0) == 0) return {};
    return s;
}

struct IncludeOf {
    std::string written;   // as written
    bool angled = false;   // <...>
    std::string resolved;  // the program's file it names (relative to the root), empty: none
};

}  // namespace

std::string Describe(const IncludeProblem& p) {
    const std::string cmake = "CMakeLists.txt";
    if (p.file.size() >= cmake.size() && p.file.compare(p.file.size() - cmake.size(), cmake.size(), cmake) == 0)
        return p.file + ": links " + p.include + ": " + p.why;
    return p.file + ": #include \"" + p.include + "\": " + p.why;
}

std::vector<IncludeProblem> CheckIncludeGraph(const fs::path& root, const fs::path& qtInclude) {
    std::vector<IncludeProblem> problems;
    std::set<std::string> roots;  // the top folders of the repository
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root, ec))
        if (e.is_directory(ec)) roots.insert(e.path().filename().string());
    auto isProgramTop = [&](const std::string& top) {
        return !top.empty() && top[0] != '.' && roots.count(top) && !NotTheProgram().count(top) &&
               top.rfind("build", 0) != 0;
    };

    // Every source file of the program and its includes, resolved.
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::map<std::string, std::vector<IncludeOf>> files;
    for (const std::string& top : roots) {
        if (!isProgramTop(top)) continue;
        for (auto it = fs::recursive_directory_iterator(root / top, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec) || !IsSource(it->path())) continue;
            const std::string rel = fs::relative(it->path(), root, ec).generic_string();
            const fs::path dir = fs::path(rel).parent_path();
            auto& includes = files[rel];
            std::ifstream in(it->path());
            std::string line;
            while (std::getline(in, line)) {
                std::smatch m;
                if (!std::regex_search(line, m, includeLine)) continue;
                IncludeOf inc{m[2].str(), m[1].str() == "<", {}};
                const std::string& w = inc.written;
                const std::string first = w.substr(0, w.find('/'));
                if (!inc.angled && (w.rfind("./", 0) == 0 || w.rfind("../", 0) == 0)) {
                    // Relative to the including file, wherever it leads.
                    inc.resolved = InsideRoot(dir / w);
                } else if (!inc.angled && fs::exists(root / dir / w, ec)) {
                    inc.resolved = InsideRoot(dir / w);  // a file beside it, or below
                } else if (w.find('/') != std::string::npos && roots.count(first) &&
                           (!inc.angled || fs::exists(root / w, ec))) {
                    inc.resolved = InsideRoot(w);
                }
                includes.push_back(std::move(inc));
            }
        }
    }

    // The table's edges.
    std::map<std::string, std::set<std::string>> bottomEdges;
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> edgeExample;
    for (const auto& [rel, includes] : files) {
        const std::string from = NodeOf(rel);
        if (!KnownNode(from)) {
            problems.push_back({rel, includes.empty() ? std::string() : includes.front().written,
                                "\"" + from + "\" is not a folder of the layer table"});
            continue;
        }
        for (const IncludeOf& inc : includes) {
            if (inc.resolved.empty()) continue;  // a system or generated header
            const std::string to = NodeOf(inc.resolved);
            if (to.empty() || !isProgramTop(inc.resolved.substr(0, inc.resolved.find('/')))) {
                if (!to.empty()) problems.push_back({rel, inc.written, "\"" + to + "\" is not a folder of the layer table"});
                continue;
            }
            if (std::string why = Forbidden(from, to); !why.empty()) {
                problems.push_back({rel, inc.written, why});
                continue;
            }
            if (from != to && LineOf(from) == 0 && LineOf(to) == 0) {
                bottomEdges[from].insert(to);
                edgeExample.emplace(std::make_pair(from, to), std::make_pair(rel, inc.written));
            }
        }
    }

    // Qt's widgets: which of the program's files reach a widget header,
    // directly or through the program's own headers.
    std::map<std::string, std::string> widgetVia;  // file -> the widget header it reaches, "" none
    std::set<std::string> visiting;
    std::function<std::string(const std::string&)> reachesWidgets = [&](const std::string& rel) -> std::string {
        if (auto it = widgetVia.find(rel); it != widgetVia.end()) return it->second;
        if (!visiting.insert(rel).second) return {};
        std::string found;
        if (auto f = files.find(rel); f != files.end()) {
            for (const IncludeOf& inc : f->second) {
                if (inc.angled && inc.resolved.empty() && IsWidgetHeader(inc.written, qtInclude)) {
                    found = "<" + inc.written + ">";
                } else if (!inc.resolved.empty()) {
                    const std::string via = reachesWidgets(inc.resolved);
                    if (!via.empty()) found = via;
                }
                if (!found.empty()) break;
            }
        }
        visiting.erase(rel);
        widgetVia[rel] = found;
        return found;
    };
    for (const auto& [rel, includes] : files) {
        if (MayUseWidgets(rel)) continue;
        for (const IncludeOf& inc : includes) {
            std::string via;
            if (inc.angled && inc.resolved.empty()) {
                if (IsWidgetHeader(inc.written, qtInclude)) via = "<" + inc.written + ">";
            } else if (!inc.resolved.empty()) {
                via = reachesWidgets(inc.resolved);
            }
            if (via.empty()) continue;
            problems.push_back({rel, inc.written,
                                NodeOf(rel) + " may not use Qt's widgets (reaches " + via +
                                    "); only app/, the forms/ folders, net's dialogs and platform/ui may"});
        }
    }

    // A cycle among the bottom line's folders.
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<bool(const std::string&)> visit = [&](const std::string& n) {
        state[n] = 1;
        path.push_back(n);
        for (const std::string& next : bottomEdges[n]) {
            if (state[next] == 1) {
                const auto& [file, inc] = edgeExample.at({n, next});
                std::string cycle;
                for (auto p = std::find(path.begin(), path.end(), next); p != path.end(); ++p) cycle += *p + " -> ";
                problems.push_back({file, inc, "closes the cycle " + cycle + next});
                return true;
            }
            if (state[next] == 0 && visit(next)) return true;
        }
        path.pop_back();
        state[n] = 2;
        return false;
    };
    for (const auto& [node, _] : bottomEdges)
        if (state[node] == 0 && visit(node)) break;
    return problems;
}

std::vector<IncludeProblem> CheckLinkGraph(const fs::path& linkGraphFile) {
    std::vector<IncludeProblem> problems;
    std::ifstream in(linkGraphFile);
    if (!in) {
        problems.push_back({linkGraphFile.string(), {}, "the link graph cannot be read"});
        return problems;
    }
    struct Library {
        std::string folder;
        std::vector<std::string> all, linkOnly, publicDeps;
    };
    auto split = [](const std::string& list) {
        std::vector<std::string> items;
        std::stringstream s(list);
        std::string item;
        while (std::getline(s, item, ';'))
            if (!item.empty()) items.push_back(item);
        return items;
    };
    std::map<std::string, Library> libs;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> parts;
        std::stringstream s(line);
        std::string part;
        while (std::getline(s, part, '|')) parts.push_back(part);
        if (parts.size() < 2) continue;
        parts.resize(4);
        Library lib;
        lib.folder = parts[1];
        for (std::string dep : split(parts[2])) lib.all.push_back(dep);
        // Private dependencies of a static library appear in its interface as
        // $<LINK_ONLY:...>: needed to link, not passed on to compile against.
        static const std::regex linkOnly(R"(^\$<LINK_ONLY:(.*)>$)");
        for (const std::string& dep : split(parts[3])) {
            std::smatch m;
            if (std::regex_match(dep, m, linkOnly)) lib.linkOnly.push_back(m[1].str());
            else lib.publicDeps.push_back(dep);
        }
        libs[parts[0]] = std::move(lib);
    }
    auto nodeOf = [](const Library& lib) { return NodeOf(lib.folder + "/x"); };
    auto isWidgetFolder = [&](const Library& lib) { return MayUseWidgets(lib.folder + "/x.cpp"); };

    // Every edge to another of the program's libraries against the table.
    for (const auto& [name, lib] : libs) {
        const std::string from = nodeOf(lib);
        for (const std::string& dep : lib.all) {
            auto it = libs.find(dep);
            if (it == libs.end()) continue;
            if (std::string why = Forbidden(from, nodeOf(it->second)); !why.empty())
                problems.push_back({lib.folder + "/CMakeLists.txt", dep, why});
        }
    }
    // Which libraries pass a widget module on to those that link them.
    std::map<std::string, std::string> passes;  // library -> the module it passes on, "" none
    std::set<std::string> visiting;
    std::function<std::string(const std::string&)> passesWidgets = [&](const std::string& name) -> std::string {
        if (auto it = passes.find(name); it != passes.end()) return it->second;
        if (!visiting.insert(name).second) return {};
        std::string found;
        for (const std::string& dep : libs.at(name).publicDeps) {
            if (IsWidgetModuleTarget(dep)) found = dep;
            else if (libs.count(dep)) {
                const std::string via = passesWidgets(dep);
                if (!via.empty()) found = dep + " -> " + via;
            }
            if (!found.empty()) break;
        }
        visiting.erase(name);
        passes[name] = found;
        return found;
    };
    for (const auto& [name, lib] : libs) {
        if (isWidgetFolder(lib)) continue;
        const std::string via = passesWidgets(name);
        if (!via.empty())
            problems.push_back({lib.folder + "/CMakeLists.txt", name,
                                "passes Qt's widgets on to every library that links it (" + name + " -> " + via +
                                    "); link them PRIVATE there"});
    }
    return problems;
}

}  // namespace tessavo::test
