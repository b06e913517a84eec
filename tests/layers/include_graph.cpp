#include "tests/layers/include_graph.h"

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace tessavo::test {

namespace {

// Each line may include only the lines below it; a folder may always include
// itself. Line 0 is the platform stand-ins and the resources, which may
// include one another as long as they form no cycle.
const std::map<std::string, int>& Lines() {
    static const std::map<std::string, int> lines = {
        {"platform/*", 0},  {"resources", 0},
        {"geometry", 1},
        {"model3d", 2},
        {"catalogue", 3},
        {"walls", 4},       {"net", 4},
        {"platform/gl", 5},
        {"view3d", 6},
        {"document", 7},
        {"tools", 8},       {"reports", 8},  {"cupboards", 8},  {"render", 8},  {"view3d/input", 8},
        {"app", 9},
    };
    return lines;
}

// Edges beside the lines: the writers of catalogue files serve the sample
// catalogue (and the tests) only; the sample catalogue is a program of its own
// on top of the catalogue.
struct ExtraEdge {
    const char* from;
    int highestLine;              // every folder up to this line
    std::vector<const char*> to;  // and these
};
const std::vector<ExtraEdge>& Extras() {
    static const std::vector<ExtraEdge> extras = {
        {"catalogue/testing", 3, {}},
        {"sample-catalogue", 3, {"catalogue/testing"}},
    };
    return extras;
}

const std::set<std::string>& NotTheProgram() {
    static const std::set<std::string> folders = {"tests", "fuzz", "bench", "build", "cmake", "scripts"};
    return folders;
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
    if (top == "view3d" && sub == "input") return "view3d/input";
    if (top == "catalogue" && sub == "testing") return "catalogue/testing";
    return top;
}

std::optional<int> LineOf(const std::string& node) {
    const auto& lines = Lines();
    if (auto it = lines.find(node); it != lines.end()) return it->second;
    if (node.rfind("platform/", 0) == 0) return lines.at("platform/*");
    return std::nullopt;
}

bool KnownNode(const std::string& node) {
    if (LineOf(node)) return true;
    for (const ExtraEdge& e : Extras())
        if (node == e.from) return true;
    return false;
}

// Why from may not include to; empty when it may.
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

bool IsSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl";
}

}  // namespace

std::string Describe(const IncludeProblem& p) {
    return p.file + ": #include \"" + p.include + "\": " + p.why;
}

std::vector<IncludeProblem> CheckIncludeGraph(const fs::path& root) {
    std::vector<IncludeProblem> problems;
    std::set<std::string> roots;  // the top folders of the repository
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root, ec))
        if (e.is_directory(ec)) roots.insert(e.path().filename().string());

    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::map<std::string, std::set<std::string>> bottomEdges;
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> edgeExample;

    for (const std::string& top : roots) {
        if (top.empty() || top[0] == '.' || NotTheProgram().count(top) || top.rfind("build", 0) == 0) continue;
        const fs::path folder = root / top;
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec) || !IsSource(it->path())) continue;
            const std::string rel = fs::relative(it->path(), root, ec).generic_string();
            const std::string from = NodeOf(rel);
            std::ifstream in(it->path());
            std::string line;
            while (std::getline(in, line)) {
                std::smatch m;
                if (!std::regex_search(line, m, includeLine)) continue;
                const std::string inc = m[2].str();
                const auto slash = inc.find('/');
                const std::string first = slash == std::string::npos ? std::string() : inc.substr(0, slash);
                if (first.empty() || !roots.count(first)) {
                    // A file beside the includer, a system or generated header.
                    continue;
                }
                if (m[1].str() == "<" && !fs::exists(root / inc, ec)) continue;
                const std::string to = NodeOf(inc);
                if (!KnownNode(from)) {
                    problems.push_back({rel, inc, "\"" + from + "\" is not a folder of the layer table"});
                    break;
                }
                if (std::string why = Forbidden(from, to); !why.empty()) {
                    problems.push_back({rel, inc, why});
                    continue;
                }
                if (from != to && LineOf(from) == 0 && LineOf(to) == 0) {
                    bottomEdges[from].insert(to);
                    edgeExample.emplace(std::make_pair(from, to), std::make_pair(rel, inc));
                }
            }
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

}  // namespace tessavo::test
