#include "tests/layers/include_graph.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <sched.h>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "tests/layers/weak_definitions.h"
#include "tests/support/temp_dir.h"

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

const std::vector<std::string>& WidgetModules() {
    static const std::vector<std::string> modules = {"QtWidgets", "QtOpenGLWidgets", "QtPrintSupport",
                                                     "QtSvgWidgets"};
    return modules;
}

// Whether a file outside the tree is a header of one of Qt's widget modules
// (it lies in the module's include folder, whatever name it was included by).
bool IsWidgetHeader(const fs::path& file) {
    for (const fs::path& part : file.parent_path())
        if (std::find(WidgetModules().begin(), WidgetModules().end(), part.string()) != WidgetModules().end())
            return true;
    return false;
}

// The compile definitions a link to a widget module brings along.
bool IsWidgetDefine(const std::string& define) {
    return define == "QT_WIDGETS_LIB" || define == "QT_OPENGLWIDGETS_LIB" || define == "QT_PRINTSUPPORT_LIB" ||
           define == "QT_SVGWIDGETS_LIB";
}

// Libraries that may link a widget module: those whose folder holds windows
// (net has its two dialogs among its other files).
bool LibraryMayUseWidgets(const std::string& node) {
    return node == "app" || node == "platform/ui" || node == "net" || IsFormsNode(node);
}

// Where a path lies: relative to the build folder when inside it (generated
// files mirror the folders of their CMakeLists.txt), else relative to the
// source root; empty when outside both.
std::string TreePath(const fs::path& file, const fs::path& sourceDir, const fs::path& buildDir) {
    auto inside = [](const fs::path& f, const fs::path& dir) -> std::optional<std::string> {
        const fs::path rel = f.lexically_relative(dir);
        const std::string s = rel.generic_string();
        if (rel.empty() || s == ".." || s.rfind("../", 0) == 0) return std::nullopt;
        return s;
    };
    if (auto r = inside(file, buildDir)) return *r;
    if (auto r = inside(file, sourceDir)) return *r;
    return {};
}

bool IsProgramPath(const std::string& rel) {
    const std::string top = rel.substr(0, rel.find('/'));
    return rel.find('/') != std::string::npos && !top.empty() && top[0] != '.' && top != "CMakeFiles" &&
           !NotTheProgram().count(top);
}

// ---- build.ninja ----

struct Statement {
    std::string rule;
    std::vector<std::string> outputs, inputs, orderOnly;
    std::map<std::string, std::string> vars;
};

// The words of a build line: "$ ", "$:" and "$$" stand for themselves; an
// unescaped ":" ends the outputs and is a word of its own.
std::vector<std::string> NinjaWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool any = false;
    auto flush = [&] {
        if (any) words.push_back(word);
        word.clear();
        any = false;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '$' && i + 1 < line.size()) {
            word += line[++i];
            any = true;
        } else if (c == ' ') {
            flush();
        } else if (c == ':') {
            flush();
            words.emplace_back(":");
        } else {
            word += c;
            any = true;
        }
    }
    flush();
    return words;
}

std::vector<std::string> Blanks(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream s(text);
    std::string w;
    while (s >> w) words.push_back(w);
    return words;
}

bool ReadNinjaFile(const fs::path& file, std::vector<Statement>& out) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line, pending;
    Statement* current = nullptr;
    while (std::getline(in, line)) {
        // A "$" at the end of a line continues it on the next.
        if (!line.empty() && line.back() == '$' && (line.size() < 2 || line[line.size() - 2] != '$')) {
            pending += line.substr(0, line.size() - 1);
            continue;
        }
        line = pending + line;
        pending.clear();
        if (line.rfind("build ", 0) == 0) {
            const std::vector<std::string> words = NinjaWords(line.substr(6));
            Statement st;
            std::size_t i = 0;
            for (; i < words.size() && words[i] != ":"; ++i)
                if (words[i] != "|") st.outputs.push_back(words[i]);
            if (++i < words.size()) st.rule = words[i++];
            int part = 0;  // 0 explicit, 1 implicit, 2 order-only
            for (; i < words.size(); ++i) {
                if (words[i] == "|") part = 1;
                else if (words[i] == "||") part = 2;
                else if (part == 0) st.inputs.push_back(words[i]);
                else if (part == 2) st.orderOnly.push_back(words[i]);
            }
            out.push_back(std::move(st));
            current = &out.back();
        } else if (current && line.rfind("  ", 0) == 0) {
            const auto eq = line.find(" = ");
            if (eq != std::string::npos) {
                std::string name = line.substr(0, eq);
                name.erase(0, name.find_first_not_of(' '));
                current->vars[name] = line.substr(eq + 3);
            }
        } else {
            current = nullptr;
        }
    }
    return true;
}

// The compiler of a compile rule: the word before "$DEFINES".
std::string CompilerOfRule(const std::map<std::string, std::string>& rules, const std::string& rule) {
    auto it = rules.find(rule);
    if (it == rules.end()) return {};
    const std::vector<std::string> words = Blanks(it->second);
    for (std::size_t i = 1; i < words.size(); ++i)
        if (words[i] == "$DEFINES") return words[i - 1];
    return {};
}

bool IsLibraryFile(const std::string& word) {
    const std::string name = fs::path(word).filename().string();
    return name.size() > 2 && (name.compare(name.size() - 2, 2, ".a") == 0 || name.find(".so") != std::string::npos);
}

bool IsInside(const fs::path& file, const fs::path& dir) {
    const std::string rel = file.lexically_relative(dir).generic_string();
    return !rel.empty() && rel != "." && rel != ".." && rel.rfind("../", 0) != 0;
}

// The files a link statement hands the linker through flags rather than as
// libraries: CMake passes a word that begins with "-" on as it stands (an
// INTERFACE link of "-Wl,<archive>" or a link option of "LINKER:<archive>"
// reaches every program that links the library), and the linker takes each
// such file as if it were named. Each with the flag that names it.
void LinkerFlagFiles(const Statement& st, const std::function<void(const std::string&, const std::string&)>& found) {
    std::vector<std::string> words, dirs;
    for (const char* var : {"RULE", "LINK_PATH", "LINK_FLAGS", "LINK_LIBRARIES"})
        if (auto v = st.vars.find(var); v != st.vars.end())
            for (std::string& w : Blanks(v->second)) words.push_back(std::move(w));
    // What the linker itself is handed, flag by flag.
    std::vector<std::pair<std::string, std::string>> linkerWords;  // flag, word
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.rfind("-Wl,", 0) == 0) {
            std::istringstream parts(w.substr(4));
            for (std::string part; std::getline(parts, part, ',');) linkerWords.emplace_back(w, part);
        } else if ((w == "-Xlinker" || w == "-L") && i + 1 < words.size()) {
            if (w == "-L") dirs.push_back(words[i + 1]);
            else linkerWords.emplace_back(w + " " + words[i + 1], words[i + 1]);
            ++i;
        } else if (w.rfind("-L", 0) == 0) {
            dirs.push_back(w.substr(2));
        } else if (w.rfind("-l", 0) == 0) {
            linkerWords.emplace_back(w, w);
        }
    }
    // A link option that is a file's name ("target_link_options(... <archive>)").
    if (auto v = st.vars.find("LINK_FLAGS"); v != st.vars.end())
        for (const std::string& w : Blanks(v->second))
            if (w[0] != '-') linkerWords.emplace_back(w, w);
    for (const auto& [flag, word] : linkerWords)
        if (word.rfind("-L", 0) == 0 && word.size() > 2) dirs.push_back(word.substr(2));
    // The value of an option ("-rpath <folder>", "-soname <name>") is no input.
    static const std::set<std::string> takesValue = {
        "-rpath", "-rpath-link", "-soname", "-h", "-z", "-m", "-o", "-e", "--entry", "-u", "--undefined", "-y",
        "--trace-symbol", "-Map", "--version-script", "--retain-symbols-file", "--hash-style", "--build-id",
        "-plugin", "-plugin-opt", "--plugin-opt", "--sysroot", "-T", "--script", "-dT", "--default-script",
        "--dynamic-list", "--just-symbols", "-R", "--defsym", "-defsym", "--wrap", "-wrap", "-L"};
    bool value = false;
    for (const auto& [flag, word] : linkerWords) {
        const bool wasValue = value;
        value = takesValue.count(word) > 0;
        if (word.empty() || wasValue) continue;
        if (word.rfind("-l", 0) == 0 && word.size() > 2) {
            // "-l:<file>" names the file, "-l<name>" lib<name>.a or .so, in a -L folder.
            const std::string name = word.substr(2);
            for (const std::string& dir : dirs) {
                if (name[0] == ':') {
                    found(flag, (fs::path(dir) / name.substr(1)).string());
                } else {
                    found(flag, (fs::path(dir) / ("lib" + name + ".a")).string());
                    found(flag, (fs::path(dir) / ("lib" + name + ".so")).string());
                }
            }
        } else if (word[0] != '-') {
            found(flag, word);
        }
    }
}

// Whether a linker option binds a symbol to another by name (--defsym,
// --wrap, a linker script's assignments, another file's symbols) or exports
// the program's own to look-ups by name at run time (--export-dynamic and its
// kin): what the linker then joins shows in no object's symbols.
bool BindsByName(const std::string& option) {
    for (const char* o : {"--defsym", "-defsym", "--wrap", "-wrap", "--script", "--default-script", "--just-symbols",
                          "--export-dynamic", "-export-dynamic", "--dynamic-list", "--export-dynamic-symbol"})
        if (option == o || option.rfind(std::string(o) + "=", 0) == 0 || option.rfind(std::string(o) + "-", 0) == 0)
            return true;
    return option == "-E" || option == "-T" || option == "-dT";
}

// The options of a link statement that bind symbols by name, each as the
// linker is given it ("--defsym=a=b"; "-rdynamic" as the compiler is).
std::vector<std::string> BindingFlags(const Statement& st) {
    std::vector<std::string> words, found;
    for (const char* var : {"RULE", "FLAGS", "LINK_FLAGS", "LINK_PATH", "LINK_LIBRARIES"})
        if (auto v = st.vars.find(var); v != st.vars.end())
            for (std::string& w : Blanks(v->second)) words.push_back(std::move(w));
    // What the linker is handed: "-Wl,a,b" and "-Xlinker a", an option's
    // value in the next word ("-Wl,--defsym,a=b") joined to it.
    std::vector<std::string> linker;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "-rdynamic" || w == "-export-dynamic" || w == "--export-dynamic" || w[0] == '@') {
            found.push_back(w);
        } else if (w.rfind("-Wl,", 0) == 0) {
            std::istringstream parts(w.substr(4));
            for (std::string part; std::getline(parts, part, ',');) linker.push_back(part);
        } else if (w == "-Xlinker" && i + 1 < words.size()) {
            linker.push_back(words[++i]);
        }
    }
    for (std::size_t i = 0; i < linker.size(); ++i) {
        if (!linker[i].empty() && linker[i][0] == '@') found.push_back(linker[i]);
        if (!BindsByName(linker[i])) continue;
        const bool valueApart = linker[i].find('=') == std::string::npos && linker[i] != "-E" &&
                                linker[i].find("export-dynamic") == std::string::npos && i + 1 < linker.size();
        found.push_back(valueApart ? linker[i] + " " + linker[i + 1] : linker[i]);
        if (valueApart) ++i;
    }
    return found;
}

// A whole file's bytes, read at once (objects run to megabytes).
std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::error_code e;
    std::string bytes(static_cast<std::size_t>(fs::file_size(file, e)), '\0');
    if (e || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return {};
    return bytes;
}

// Whether the linker takes a file as an object, an archive or a shared
// library (by its first bytes), or, for a file outside the program's trees,
// as a system library's stand-in script that only names other files.
bool IsLinkerInput(const fs::path& file, bool inTree) {
    std::ifstream in(file, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.rfind("\x7f" "ELF", 0) == 0 || head == "!<arch>\n" || head == "!<thin>\n") return true;
    if (inTree) return false;
    in.clear();
    in.seekg(0);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    for (std::size_t c; (c = text.find("/*")) != std::string::npos;) {
        const std::size_t close = text.find("*/", c);
        text.erase(c, close == std::string::npos ? std::string::npos : close + 2 - c);
    }
    if (text.find_first_of("=;{}") != std::string::npos) return false;
    static const std::regex command(R"(([A-Za-z_][A-Za-z0-9_]*)\s*\()");
    static const std::set<std::string> naming = {"GROUP", "INPUT", "AS_NEEDED", "OUTPUT_FORMAT", "OUTPUT_ARCH",
                                                 "SEARCH_DIR"};
    bool any = false;
    for (std::sregex_iterator m(text.begin(), text.end(), command), end; m != end; ++m) {
        if (!naming.count((*m)[1])) return false;
        any = true;
    }
    return any;
}

std::string RunCommand(const std::string& command, bool& ok) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ok = false;
        return text;
    }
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

// A source's flags less the build's precompiled header (-DTESSAVO_PCH=ON:
// "-Winvalid-pch -Xclang -include-pch -Xclang <pch> -Xclang -include -Xclang
// <header>"): a header read on its own is judged by what it includes itself,
// and the flags of a lower folder do not find every header the precompiled
// one holds when it is read as text.
std::string WithoutPrecompiledHeader(const std::string& flags) {
    std::vector<std::string> words = Blanks(flags);
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "-Winvalid-pch") continue;
        if (words[i] == "-Xclang" && i + 3 < words.size() && words[i + 2] == "-Xclang" &&
            (words[i + 1] == "-include-pch" || words[i + 1] == "-include")) {
            i += 3;
            continue;
        }
        out += " " + words[i];
    }
    return out;
}

// Up to as many calls at once as this process may use cores, at most eight:
// fn(0) ... fn(count - 1), each once.
void AtOnce(std::size_t count, const std::function<void(std::size_t)>& fn) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int allowed = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    const std::size_t parallel = std::min<std::size_t>(std::clamp(allowed, 1, 8), count);
    std::atomic<std::size_t> next{0};
    std::vector<std::future<void>> workers;
    for (std::size_t w = 0; w < parallel; ++w)
        workers.push_back(std::async(std::launch::async, [&] {
            for (std::size_t k; (k = next++) < count;) fn(k);
        }));
    for (auto& w : workers) w.get();
}

// A header compiled on its own with a source's flags (nothing is generated):
// what the compiler read (a make rule in depFile), or false with the
// compiler's first error in error.
bool CompileHeaderAlone(const BuildGraph& build, const std::string& flags, const fs::path& header,
                        const fs::path& depFile, std::vector<fs::path>& reads, std::string& error) {
    if (build.compiler.empty()) {
        error = "the build's compiler is not known";
        return false;
    }
    std::string command = "cd " + Quoted(build.buildDir.string()) + " && " + Quoted(build.compiler);
    command += WithoutPrecompiledHeader(flags);  // shell words, as ninja hands them on
    command += " -w -fsyntax-only -MD -MF " + Quoted(depFile.string()) + " -x c++ " + Quoted(header.string()) + " 2>&1";
    bool ok = false;
    const std::string output = RunCommand(command, ok);
    if (!ok) {
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line) && error.empty();)
            if (line.find("error:") != std::string::npos) error = line;
        if (error.empty()) error = "the compiler failed: " + output.substr(0, 400);
        return false;
    }
    std::ifstream in(depFile);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        joined += text[i];
    }
    const auto colon = joined.find(": ");
    for (const std::string& w : Blanks(colon == std::string::npos ? std::string() : joined.substr(colon + 2)))
        reads.push_back((build.buildDir / w).lexically_normal());
    return true;
}

// Whether a file's text holds a preprocessor condition: what it reads and
// declares may then hang on the flags of whoever reads it.
bool HasCondition(const fs::path& file) {
    std::ifstream in(file);
    static const std::regex condition(R"(^\s*#\s*(if|ifdef|ifndef|elif|elifdef|elifndef)\b.*)");
    for (std::string line; std::getline(in, line);)
        if (line.find('#') != std::string::npos && std::regex_match(line, condition)) return true;
    return false;
}

std::string Demangled(const std::string& symbol);

// Whether a function, by its name as the source writes it, is a constructor,
// a destructor or an assignment: what a compiler also writes itself for a
// class, at a place of its choosing (g++ where a source first uses it, clang
// for a template's instance where the instance was first needed).
bool IsSpecialMember(const std::string& function) {
    int depth = 0;
    std::size_t scope = std::string::npos, outer = std::string::npos, open = std::string::npos;
    for (std::size_t i = 0; i < function.size() && open == std::string::npos; ++i) {
        const char c = function[i];
        if (depth == 0 && function.compare(i, 8, "operator") == 0)
            return scope != std::string::npos && i == scope + 2 && function.compare(i, 10, "operator=(") == 0;
        if (c == '(' && depth == 0) open = i;
        else if (c == '<' || c == '(' || c == '[') ++depth;
        else if (c == '>' || c == ')' || c == ']') --depth;
        else if (depth == 0 && c == ':' && i + 1 < function.size() && function[i + 1] == ':') {
            outer = scope;
            scope = i++;
        }
    }
    if (open == std::string::npos || scope == std::string::npos) return false;
    auto bare = [](std::string name) {  // without template arguments and ABI tags
        return name.substr(0, std::min(name.find('<'), name.find('[')));
    };
    const std::string last = bare(function.substr(scope + 2, open - scope - 2));
    if (!last.empty() && last[0] == '~') return true;
    const std::size_t from = outer == std::string::npos ? 0 : outer + 2;
    return last == bare(function.substr(from, scope - from));
}

// The flags of a compile line that decide the code it makes: optimisation,
// code generation, sanitizers, the language and the macros.
std::string CodeFlags(const std::string& flags) {
    std::istringstream words(flags);
    std::set<std::string> kept;
    for (std::string w; words >> w;)
        if (w.size() > 2 && w[0] == '-' && std::string("OfmgDU").find(w[1]) != std::string::npos) kept.insert(w);
        else if (w.rfind("-std=", 0) == 0) kept.insert(w);
    std::string out;
    for (const std::string& w : kept) out += w + " ";
    return out;
}

// Two definitions of one name that a program links, where each object keeps
// a weak copy and the linker keeps one for all (tests/layers/weak_definitions.h):
// the pair of units (a first, as order puts them), a name as example, where
// its copies came from, and how many names the pair shares so.
struct TwinFinding {
    std::size_t a, b;
    std::string name, where;
    std::size_t names;
};

// objects, weak and flags: each unit's object, the weak definitions nm
// listed of it and its compile flags; programs: the units each program
// links. An object that cannot be read goes into unread with the reason.
std::vector<TwinFinding> FindTwinDefinitions(
    const std::vector<fs::path>& objects, const std::vector<const std::vector<std::string>*>& weak,
    const std::vector<std::string>& flags, const std::vector<std::set<std::size_t>>& programs,
    const std::function<std::pair<std::size_t, std::size_t>(std::size_t, std::size_t)>& order,
    std::vector<std::pair<std::size_t, std::string>>& unread) {
    std::set<std::size_t> inPrograms;
    for (const std::set<std::size_t>& units : programs) inPrograms.insert(units.begin(), units.end());
    // The names two objects or more define weakly, each as one string for
    // all.
    std::unordered_map<std::string_view, std::size_t> copies;
    for (std::size_t u : inPrograms)
        for (const std::string& name : *weak[u]) ++copies[name];
    std::unordered_map<std::string_view, const std::string*> twinNames;
    for (std::size_t u : inPrograms)
        for (const std::string& name : *weak[u])
            if (auto c = copies.find(name); c != copies.end() && c->second > 1) twinNames.emplace(name, &name);
    const auto wanted = [&](std::string_view name) -> const std::string* {
        auto it = twinNames.find(name);
        return it == twinNames.end() ? nullptr : it->second;
    };

    // Each program's first copy of each name, against which the others are
    // held; the objects are read a batch at a time, so that only those stay.
    struct First {
        std::size_t unit;
        WeakDefinition definition;
    };
    std::vector<std::unordered_map<const std::string*, First>> firsts(programs.size());
    struct Differing {
        std::size_t first, other;  // units
        std::string name, whereFirst, whereOther;
        bool function, setOtherwise;
    };
    std::vector<Differing> differing;
    const std::vector<std::size_t> toRead(inPrograms.begin(), inPrograms.end());
    constexpr std::size_t kBatch = 64;
    for (std::size_t from = 0; from < toRead.size(); from += kBatch) {
        const std::size_t count = std::min(kBatch, toRead.size() - from);
        std::vector<std::unordered_map<const std::string*, WeakDefinition>> read(count);
        std::vector<std::string> errors(count);
        AtOnce(count, [&](std::size_t k) {
            ReadWeakDefinitions(objects[toRead[from + k]], wanted, read[k], errors[k]);
        });
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t u = toRead[from + k];
            if (!errors[k].empty()) unread.emplace_back(u, errors[k]);
            for (std::size_t p = 0; p < programs.size(); ++p) {
                if (!programs[p].count(u)) continue;
                for (const auto& [name, definition] : read[k]) {
                    auto [f, fresh] = firsts[p].try_emplace(name, First{u, definition});
                    if (fresh || SameDefinition(f->second.definition, definition)) continue;
                    const WeakDefinition& first = f->second.definition;
                    // Data of the same contents differ in the code that sets them.
                    const bool setOtherwise = !definition.function() && SameContents(first, definition);
                    differing.push_back({f->second.unit, u, *name, first.Where(), definition.Where(),
                                         definition.function(), setOtherwise});
                }
            }
        }
    }

    // Copies of a function from two places are one definition when their
    // code is the same. A constructor's, destructor's or assignment's from
    // two places may be one that the compiler wrote itself: their code tells
    // only between objects compiled alike (the sample catalogue's are
    // optimised), else they are taken as one.
    std::map<std::size_t, std::unordered_set<std::string>> codeWanted;
    for (const Differing& d : differing) {
        if (!d.function) continue;
        codeWanted[d.first].insert(d.name);
        codeWanted[d.other].insert(d.name);
    }
    const std::vector<std::pair<std::size_t, std::unordered_set<std::string>>> codeJobs(codeWanted.begin(),
                                                                                       codeWanted.end());
    std::vector<std::unordered_map<std::string, std::string>> code(codeJobs.size());
    std::vector<std::string> codeErrors(codeJobs.size());
    AtOnce(codeJobs.size(), [&](std::size_t k) {
        ReadFunctionCode(objects[codeJobs[k].first], codeJobs[k].second, code[k], codeErrors[k]);
    });
    std::map<std::size_t, std::size_t> codeOf;  // unit -> its code
    for (std::size_t k = 0; k < codeJobs.size(); ++k) {
        codeOf[codeJobs[k].first] = k;
        if (!codeErrors[k].empty()) unread.emplace_back(codeJobs[k].first, codeErrors[k]);
    }

    std::map<std::pair<std::size_t, std::size_t>, TwinFinding> twins;
    std::map<std::pair<std::size_t, std::size_t>, std::set<std::string>> namesOf;
    for (const Differing& d : differing) {
        if (d.function) {
            const auto& a = code[codeOf.at(d.first)];
            const auto& b = code[codeOf.at(d.other)];
            auto ca = a.find(d.name), cb = b.find(d.name);
            if (ca != a.end() && cb != b.end() && ca->second == cb->second) continue;
            if (CodeFlags(flags[d.first]) != CodeFlags(flags[d.other]) && IsSpecialMember(Demangled(d.name))) continue;
        }
        const auto pair = order(d.other, d.first);
        auto [t, added] = twins.try_emplace(pair, TwinFinding{pair.first, pair.second, {}, {}, 0});
        if (added || d.name < t->second.name) {  // the same example, however the maps run
            const bool otherFirst = pair.first == d.other;
            t->second.name = d.name;
            const std::string& a = otherFirst ? d.whereOther : d.whereFirst;
            const std::string& b = otherFirst ? d.whereFirst : d.whereOther;
            t->second.where = d.function       ? "its copies come from " + a + " and " + b + ", and their code differs"
                              : d.setOtherwise ? "its copies are set as the program runs by code at " + a + " and at " + b
                                               : "its copies hold other contents";
        }
        namesOf[pair].insert(d.name);
    }
    std::vector<TwinFinding> out;
    for (auto& [pair, twin] : twins) {
        twin.names = namesOf[pair].size();
        out.push_back(std::move(twin));
    }
    return out;
}

// What the linker is told of each object: the functions and data it defines
// as its own, those it defines weakly (the copies every user of an inline
// function, a template or a vtable keeps, and whatever is declared weak by
// hand), and those it needs from elsewhere, weakly or not: a weak reference
// is joined to a definition as any other is when the program has one.
struct ObjectSymbols {
    std::vector<std::string> defined;
    std::vector<std::string> weak;
    std::vector<std::string> undefined;
};

// Reads the symbols of objects (named from the build folder) with the
// build's nm, many objects to a call and a few calls at a time.
bool ReadSymbols(const BuildGraph& build, const std::vector<fs::path>& objects, std::vector<ObjectSymbols>& out,
                 std::string& error) {
    out.assign(objects.size(), {});
    std::unordered_map<std::string, std::size_t> indexOf;
    for (std::size_t i = 0; i < objects.size(); ++i) indexOf.emplace(objects[i].generic_string(), i);
    const std::string nm = build.nm.empty() ? std::string("nm") : build.nm;
    // A shell's command line is one argument, which Linux caps at 128 KiB.
    constexpr std::size_t kPerCall = 64;
    std::vector<std::string> commands;
    for (std::size_t first = 0; first < objects.size(); first += kPerCall) {
        std::string command = "cd " + Quoted(build.buildDir.string()) + " && " + Quoted(nm) + " -A -P -p";
        for (std::size_t i = first; i < std::min(objects.size(), first + kPerCall); ++i)
            command += " " + Quoted(objects[i].generic_string());
        commands.push_back(command + " 2>&1");
    }
    struct Listing {
        bool ok = false;
        std::string text;
    };
    std::vector<Listing> listings(commands.size());
    AtOnce(commands.size(), [&](std::size_t i) { listings[i].text = RunCommand(commands[i], listings[i].ok); });
    for (const Listing& l : listings) {
        if (!l.ok) {
            error = "\"" + nm + "\" failed: " + l.text.substr(0, 400);
            return false;
        }
        // POSIX form: "object: name type value size".
        std::size_t at = 0;
        while (at < l.text.size()) {
            std::size_t end = l.text.find('\n', at);
            if (end == std::string::npos) end = l.text.size();
            const std::string_view line(l.text.data() + at, end - at);
            at = end + 1;
            const auto colon = line.find(": ");
            if (colon == std::string_view::npos) continue;
            auto it = indexOf.find(std::string(line.substr(0, colon)));
            if (it == indexOf.end()) continue;
            const std::string_view rest = line.substr(colon + 2);
            const auto space = rest.find(' ');
            if (space == std::string_view::npos || space + 1 >= rest.size()) continue;
            const char type = rest[space + 1];
            if (type == 'U' || type == 'w' || type == 'v') out[it->second].undefined.emplace_back(rest.substr(0, space));
            else if (type == 'W' || type == 'V' || type == 'u') out[it->second].weak.emplace_back(rest.substr(0, space));
            else if (type >= 'A' && type <= 'Z') out[it->second].defined.emplace_back(rest.substr(0, space));
        }
    }
    return true;
}

// The classes named "...TestAccess" an object's code names: the seams
// through which tests reach a class's private parts (the class names one as
// its friend; the tests define it). Looked for as the compiler writes a class
// into a mangled name, "<length><name>", in the whole object: in its symbols
// when a function of the class is compiled, and in the linkage names of the
// debug information when every call of it was inlined.
std::set<std::string> TestSeamsNamed(std::string_view bytes) {
    constexpr std::string_view kEnd = "TestAccess";
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::set<std::string> seams;
    auto find = [&](std::size_t from) -> std::size_t {
        if (from >= bytes.size()) return std::string_view::npos;
        const void* hit = memmem(bytes.data() + from, bytes.size() - from, kEnd.data(), kEnd.size());
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data()) : std::string_view::npos;
    };
    for (std::size_t at = find(0); at != std::string_view::npos; at = find(at + 1)) {
        const std::size_t end = at + kEnd.size();
        std::size_t first = at;
        while (first > 0 && word(bytes[first - 1])) --first;
        // Each place the name may begin, with the digits before it saying its length.
        for (std::size_t start = at; start > first; --start) {
            if (digit(bytes[start]) || !digit(bytes[start - 1])) continue;
            const std::string length = std::to_string(end - start);
            std::size_t digits = start;
            while (digits > first && digit(bytes[digits - 1])) --digits;
            const std::string_view run = bytes.substr(digits, start - digits);
            if (run.size() >= length.size() && run.substr(run.size() - length.size()) == length) {
                seams.emplace(bytes.substr(start, end - start));
                break;
            }
        }
    }
    return seams;
}

// A symbol as its source names it ("tessavo::Manage(int)").
std::string Demangled(const std::string& symbol) {
    int status = 0;
    char* text = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !text) return symbol;
    std::string out(text);
    std::free(text);
    return out;
}

// Endings of the files a compiler is handed to include; a file of another
// name (or of none) counts as a header once a source has read it.
bool HasHeaderEnding(const fs::path& file) {
    static const std::set<std::string> endings = {".h", ".hh", ".hpp", ".hxx", ".h++", ".H",
                                                  ".inl", ".ipp", ".tpp", ".tcc"};
    return endings.count(file.extension().string()) > 0;
}

// Where the words of a file's code stand unqualified, as a name declared or
// used there: for each word, the namespaces it stands in ("" for the global
// one, "tessavo::elements"); and the same for the classes whose bodies it
// holds. Comments, literals, preprocessor lines and qualified or member uses
// ("a::b", "x.b", "p->b") are left out: none of them declares a name. Apart:
// the words a macro's replacement names (qualified or not, but not as a
// member), which stand wherever the macro is used; and the names declared
// where ordinary look-up does not see them, so that a header read on its own
// seems to declare nothing: a function or variable declared in a block (in
// an inline function's body) and a function declared only as a friend, each
// a member of the namespace around it.
struct CodeWords {
    std::unordered_map<std::string, std::set<std::string>> names, classes, hidden;
    std::unordered_set<std::string> macros;
};

// The tokens of C++ code: words, "::" and "->" whole, other marks one by one;
// comments, literals and numbers left out. Each directive's text (from "#"
// to its line's end, continuation lines joined) goes to directive instead.
std::vector<std::string> CodeTokens(const std::string& text,
                                    const std::function<void(const std::string&)>& directive) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::vector<std::string> tokens;
    const std::size_t n = text.size();
    bool lineStart = true;
    for (std::size_t i = 0; i < n;) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            std::string line;
            std::size_t j = i + 1;
            for (; j < n && text[j] != '\n'; ++j) {
                if (text[j] == '\\' && j + 1 < n && text[j + 1] == '\n') {
                    line += ' ';
                    ++j;
                } else if (text[j] == '/' && j + 1 < n && text[j + 1] == '*') {
                    const std::size_t close = text.find("*/", j + 2);
                    line += ' ';
                    j = close == std::string::npos ? n - 1 : close + 1;
                } else if (text[j] == '/' && j + 1 < n && text[j + 1] == '/') {
                    while (j + 1 < n && text[j + 1] != '\n') ++j;
                } else {
                    line += text[j];
                }
            }
            directive(line);
            i = j;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) lineStart = false;
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            i = text.find('\n', i);
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            i = text.find("*/", i + 2);
            if (i != std::string::npos) i += 2;
        } else if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < n && text[j] != c && text[j] != '\n') j += text[j] == '\\' ? 2 : 1;
            i = j + 1;
        } else if (word(c)) {
            const bool number = std::isdigit(static_cast<unsigned char>(c));
            std::size_t j = i;
            while (j < n && (word(text[j]) || (number && text[j] == '\''))) ++j;
            std::string w = text.substr(i, j - i);
            i = j;
            // A raw string: R"delimiter( ... )delimiter".
            if (j < n && text[j] == '"' && w.back() == 'R' && w.size() <= 3) {
                const std::size_t open = text.find('(', j);
                const std::size_t close =
                    open == std::string::npos ? open : text.find(")" + text.substr(j + 1, open - j - 1) + "\"", open);
                i = close == std::string::npos ? n : close + open - j + 1;
            } else if (!number) {
                tokens.push_back(std::move(w));
            }
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            const bool pair = i + 1 < n && ((c == ':' && text[i + 1] == ':') || (c == '-' && text[i + 1] == '>'));
            tokens.push_back(text.substr(i, pair ? 2 : 1));
            i += pair ? 2 : 1;
        }
        if (i == std::string::npos) break;
    }
    return tokens;
}

bool IsWordToken(const std::string& t) {
    return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
}

// Whether the tokens from a statement's start up to a name may be the
// type a declaration of it begins with ("int", "const tessavo::Point&",
// "std::vector<int>", "extern int", "[[nodiscard]] int"): words that begin
// no expression, and the marks of a qualified or template name, a pointer,
// a reference or an attribute.
bool MayBeDeclarationType(const std::vector<std::string>& tokens, std::size_t from, std::size_t to) {
    static const std::unordered_set<std::string> notTypes = {
        "return", "throw", "co_return", "co_yield", "co_await", "delete", "new", "case", "goto", "else",
        "do", "if", "while", "for", "switch", "sizeof", "alignof", "typeid", "typedef", "using",
        "static_assert", "not", "and", "or", "this", "true", "false", "nullptr", "operator", "template",
        "public", "protected", "private", "default", "break", "continue", "namespace"};
    bool word = false;
    for (std::size_t k = from; k < to; ++k) {
        const std::string& t = tokens[k];
        if (IsWordToken(t)) {
            if (notTypes.count(t)) return false;
            word = true;
        } else if (t != "::" && t != "<" && t != ">" && t != "," && t != "*" && t != "&" && t != "[" && t != "]") {
            return false;
        }
    }
    return word;
}

CodeWords ReadCodeWords(const std::string& text) {
    CodeWords words;
    // A macro's replacement: its words, but for members ("x.b", "p->b").
    auto directive = [&](const std::string& line) {
        std::istringstream in(line);
        std::string keyword;
        in >> keyword;
        if (keyword != "define") return;
        std::string rest(std::istreambuf_iterator<char>(in), {});
        // The macro's own name and, right after it, its parameters.
        std::size_t at = rest.find_first_not_of(" \t");
        while (at < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[at])) || rest[at] == '_')) ++at;
        if (at < rest.size() && rest[at] == '(') at = rest.find(')', at);
        if (at >= rest.size()) return;
        const std::vector<std::string> body = CodeTokens(rest.substr(at + 1), [](const std::string&) {});
        for (std::size_t k = 0; k < body.size(); ++k)
            if (IsWordToken(body[k]) && !(k > 0 && (body[k - 1] == "." || body[k - 1] == "->")))
                words.macros.insert(body[k]);
    };
    const std::vector<std::string> tokens = CodeTokens(text, directive);
    std::vector<std::string> path;       // the namespaces open here
    std::vector<std::size_t> openedBy;  // for each open brace, the namespaces it opened
    std::vector<char> kinds;            // for each open brace: 'n' a namespace's, 'c' a class's, 'b' any other
    std::size_t statement = 0;          // where the statement here began
    auto joined = [&] {
        std::string p;
        for (const std::string& part : path) p += (p.empty() ? "" : "::") + part;
        return p;
    };
    // The token after the parentheses that open at k.
    auto afterParentheses = [&](std::size_t k) -> std::string {
        int depth = 0;
        for (; k < tokens.size(); ++k) {
            depth += tokens[k] == "(" ? 1 : tokens[k] == ")" ? -1 : 0;
            if (depth == 0) return k + 1 < tokens.size() ? tokens[k + 1] : std::string();
        }
        return {};
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t == "namespace") {
            std::vector<std::string> names;
            std::size_t j = i + 1;
            for (; j < tokens.size() && (IsWordToken(tokens[j]) || tokens[j] == "::"); ++j)
                if (tokens[j] != "::" && tokens[j] != "inline") names.push_back(tokens[j]);
            if (j < tokens.size() && tokens[j] == "{") {
                if (names.empty()) names.push_back("(anonymous namespace)");
                path.insert(path.end(), names.begin(), names.end());
                openedBy.push_back(names.size());
                kinds.push_back('n');
                i = j;
                statement = i + 1;
            }
        } else if (t == "{") {
            // A class's body follows its key, with no parameters (a function
            // returning "struct X*") or "=" (an initialiser) in the
            // statement but for a template's own.
            std::size_t k = statement;
            if (k < i && tokens[k] == "template" && k + 1 < i && tokens[k + 1] == "<")
                for (int depth = 0; k < i; ++k) {
                    depth += tokens[k] == "<" ? 1 : tokens[k] == ">" ? -1 : 0;
                    if (depth == 0 && tokens[k] == ">") break;
                }
            bool key = false, other = false;
            for (; k < i; ++k) {
                key = key || tokens[k] == "class" || tokens[k] == "struct" || tokens[k] == "union" || tokens[k] == "enum";
                other = other || tokens[k] == "(" || tokens[k] == "=";
            }
            char kind = key && !other ? 'c' : 'b';
            if (i == statement + 1 && tokens[statement] == "extern") kind = 'n';  // extern "C" { ... }
            openedBy.push_back(0);
            kinds.push_back(kind);
            statement = i + 1;
        } else if (t == "}") {
            if (!openedBy.empty()) {
                path.resize(path.size() - std::min(path.size(), openedBy.back()));
                openedBy.pop_back();
                kinds.pop_back();
            }
            statement = i + 1;
        } else if (t == ";") {
            statement = i + 1;
        } else if (t == ":" && i > 0 &&
                   (tokens[i - 1] == "public" || tokens[i - 1] == "protected" || tokens[i - 1] == "private" ||
                    tokens[i - 1] == "slots" || tokens[i - 1] == "signals" || tokens[i - 1] == "Q_SLOTS" ||
                    tokens[i - 1] == "Q_SIGNALS")) {
            statement = i + 1;
        } else if (IsWordToken(t) &&
                   !(i > 0 && (tokens[i - 1] == "::" || tokens[i - 1] == "." || tokens[i - 1] == "->"))) {
            words.names[t].insert(joined());
            const std::string next = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
            const char kind = kinds.empty() ? 'n' : kinds.back();
            // "int Manage(int);" or "extern int gCount;" in a block, and
            // "friend int Manage(Doc&);" in a class: what look-up from
            // outside does not see.
            if (kind == 'b' && MayBeDeclarationType(tokens, statement, i)) {
                const bool external = tokens[statement] == "extern";
                const std::string after = next == "(" ? afterParentheses(i + 1) : std::string();
                if ((next == "(" && (after == ";" || after == "," || after == "noexcept" || after == "throw" ||
                                     after == "->" || after == "__attribute__")) ||
                    (external && (next == ";" || next == "," || next == "[")))
                    words.hidden[t].insert(joined());
            } else if (kind == 'c' && next == "(") {
                // After a macro of the class's that ends in no ";" (Q_OBJECT) too.
                std::size_t f = statement;
                while (f < i && tokens[f] != "friend") ++f;
                if (f < i && MayBeDeclarationType(tokens, f + 1, i)) words.hidden[t].insert(joined());
            }
            // A class's body: "class Name {", "struct Name : Base", "class Name final".
            if (next != "{" && next != ":" && next != "final") continue;
            for (std::size_t j = i; j-- > 0 && i - j <= 8 && tokens[j] != ";" && tokens[j] != "{" && tokens[j] != "}";)
                if (tokens[j] == "class" || tokens[j] == "struct" || tokens[j] == "union") {
                    words.classes[t].insert(joined());
                    break;
                }
        }
    }
    return words;
}

// A function, variable or class of the program as a declaration names it,
// read from a demangled symbol: the scopes it lies in (namespaces, classes)
// and its own name ("Open", "operator==", "~TFoo"), or only the scopes for
// the class itself (its virtual table, its type information, a constructor,
// its destructor: a declaration of the class's body).
struct DeclaredName {
    std::vector<std::string> scopes;
    std::string name;  // empty for the class itself

    std::string Scope() const {
        std::string q;
        for (const std::string& s : scopes) q += "::" + s;
        return q;
    }
    // The words a declaration of it must hold: its own name (the class's for
    // the class itself or an operator), and the innermost scope's name.
    std::pair<std::string, std::string> Words() const {
        auto bare = [](const std::string& s) { return s.substr(0, s.find('<')); };
        const std::string inner = scopes.empty() ? std::string() : bare(scopes.back());
        if (name.empty() || name.rfind("operator", 0) == 0) return {inner, {}};
        return {bare(name), inner};
    }
};

std::optional<DeclaredName> NameOfSymbol(std::string s) {
    for (const char* thunk : {"non-virtual thunk to ", "virtual thunk to ", "covariant return thunk to "})
        if (s.rfind(thunk, 0) == 0) s.erase(0, std::strlen(thunk));
    bool whole = false;
    for (const char* special : {"vtable for ", "VTT for ", "typeinfo for ", "typeinfo name for "})
        if (s.rfind(special, 0) == 0) {
            s.erase(0, std::strlen(special));
            whole = true;
        }
    // Guard variables, thread-local wrappers and the like; entities without
    // a name a declaration could give.
    for (const char* other : {" for ", "(anonymous namespace)", "{lambda", "{unnamed", "'lambda", "'unnamed"})
        if (s.find(other) != std::string::npos) return std::nullopt;
    for (std::size_t tag; (tag = s.find("[abi:")) != std::string::npos;) s.erase(tag, s.find(']', tag) + 1 - tag);
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // Where the name begins (after a template function's return type) and
    // ends (at its parameters), with an operator's symbol or a conversion's
    // type taken whole.
    std::size_t start = 0, end = s.size(), op = std::string::npos;
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (depth == 0 && s.compare(i, 8, "operator") == 0 && (i == 0 || !word(s[i - 1])) &&
            (i + 8 == s.size() || !word(s[i + 8]))) {
            op = i;
            std::size_t j = i + 8;
            if (s.compare(j, 2, "()") == 0) {
                j += 2;
            } else if (j < s.size() && s[j] == ' ') {  // a conversion's type, or new, delete
                for (int d = 0; j < s.size() && !(d == 0 && s[j] == '('); ++j) d += s[j] == '<' ? 1 : s[j] == '>' ? -1 : 0;
            } else {
                while (j < s.size() && std::strchr("+-*/%^&|~!=<>,[]", s[j])) ++j;
            }
            i = j - 1;
            continue;
        }
        const char c = s[i];
        if (c == '<') ++depth;
        else if (c == '>') --depth;
        else if (c == '(' && depth == 0) {
            end = i;
            break;
        } else if (c == ' ' && depth == 0) {
            start = i + 1;
        }
    }
    if (end < s.size()) {
        // A local entity ("f()::x") has a scope after its function's parameters.
        int d = 0;
        std::size_t close = end;
        for (; close < s.size(); ++close) {
            d += s[close] == '(' ? 1 : s[close] == ')' ? -1 : 0;
            if (d == 0) break;
        }
        if (s.find("::", close) != std::string::npos) return std::nullopt;
    }
    const std::string full = s.substr(start, end - start);
    std::vector<std::string> parts;
    const std::size_t lastFrom = op != std::string::npos && op >= start ? op - start : full.size();
    depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < lastFrom; ++i) {
        if (full[i] == '<') ++depth;
        else if (full[i] == '>') --depth;
        else if (depth == 0 && full.compare(i, 2, "::") == 0) {
            parts.push_back(full.substr(from, i - from));
            from = i + 2;
            ++i;
        }
    }
    parts.push_back(full.substr(from));
    if (parts.back().empty()) return std::nullopt;
    DeclaredName out;
    out.name = parts.back();
    parts.pop_back();
    out.scopes = parts;
    if (out.name.rfind("operator", 0) != 0) out.name = out.name.substr(0, out.name.find('<'));
    const std::string inner = out.scopes.empty() ? std::string() : out.scopes.back().substr(0, out.scopes.back().find('<'));
    if (whole) {
        out.scopes.push_back(out.name);
        out.name.clear();
    } else if (!inner.empty() && (out.name == inner || out.name == "~" + inner)) {
        out.name.clear();  // a constructor or destructor
    }
    if (out.name.empty() ? out.scopes.empty() : (out.scopes.empty() && out.name.rfind("operator", 0) == 0))
        return std::nullopt;  // an operator of no class: it has no word of its own to look for
    return out;
}

// The flag that lets the build's compiler report every error, not its first
// twenty: clang's differs from g++'s.
std::string ErrorLimitFlag(const BuildGraph& build) {
    bool ok = false;
    const std::string version = RunCommand(Quoted(build.compiler) + " --version 2>&1", ok);
    return version.find("clang") != std::string::npos ? " -ferror-limit=0" : " -fmax-errors=0";
}

// Whether a header on its own declares each name, read by the build's
// compiler with the flags of a source of its folder: each name is asked for
// after the header on lines of its own, as a member of a namespace and as a
// member of a class (for the class itself, whether its body is there), and a
// line the compiler takes without an error declares it. Empty when the
// compiler could read the header; else why not.
std::string AskDeclarations(const BuildGraph& build, const BuildGraph::Unit& like, const fs::path& header,
                            const std::vector<DeclaredName>& names, const std::string& errorLimit,
                            const fs::path& folder, std::vector<bool>& declared) {
    // The lines that ask for each name: one or two ways of declaring it.
    std::vector<std::vector<std::string>> asks;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const DeclaredName& n = names[k];
        const std::string id = "tessavo_layers_ask_" + std::to_string(k);
        if (n.name.empty()) {
            asks.push_back({"static_assert(sizeof(" + n.Scope() + ") > 0);"});
            continue;
        }
        const std::string member = n.Scope() + "::" + n.name;
        std::vector<std::string> ways = {"namespace " + id + " { using " + member + "; }"};
        if (!n.scopes.empty())
            ways.push_back("namespace " + id + "c { struct Ask : " + n.Scope() + " { using " + member + "; }; }");
        asks.push_back(ways);
    }
    std::error_code e;
    fs::create_directories(folder, e);
    const std::string compile = "cd " + Quoted(build.buildDir.string()) + " && " + Quoted(build.compiler) +
                                WithoutPrecompiledHeader(like.flags) + " -w -fsyntax-only" + errorLimit + " -x c++ ";
    // Compiles the header with these lines after it: the lines (counted from
    // 1) the compiler reported an error on, and whether it reported one
    // elsewhere.
    auto ask = [&](const std::vector<std::string>& lines, std::set<std::size_t>& wrongLines, bool& wrongElsewhere) {
        const fs::path file = folder / "ask.cpp";
        {
            std::ofstream out(file);
            out << "#include \"" << header.string() << "\"\n";
            for (const std::string& l : lines) out << l << "\n";
        }
        bool ok = false;
        const std::string text = RunCommand(compile + Quoted(file.string()) + " 2>&1", ok);
        wrongElsewhere = false;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.find(": error:") == std::string::npos && line.find(": fatal error:") == std::string::npos)
                continue;
            const std::string prefix = file.string() + ":";
            if (line.rfind(prefix, 0) == 0) {
                const std::size_t at = std::strtoul(line.c_str() + prefix.size(), nullptr, 10);
                if (at >= 2) {
                    wrongLines.insert(at - 1);
                    continue;
                }
            }
            wrongElsewhere = true;
        }
        return ok;
    };
    std::vector<std::string> lines;
    std::vector<std::vector<std::size_t>> lineOf(asks.size());
    for (std::size_t k = 0; k < asks.size(); ++k)
        for (const std::string& way : asks[k]) {
            lines.push_back(way);
            lineOf[k].push_back(lines.size());
        }
    std::set<std::size_t> wrong;
    bool elsewhere = false;
    ask(lines, wrong, elsewhere);
    declared.assign(names.size(), false);
    if (!elsewhere) {
        for (std::size_t k = 0; k < asks.size(); ++k)
            for (std::size_t line : lineOf[k]) declared[k] = declared[k] || !wrong.count(line);
        return {};
    }
    // An error in the header itself: the header alone, or a line that made
    // the compiler read a template of it; each way is then asked apart.
    std::set<std::size_t> none;
    if (!ask({}, none, elsewhere)) return "the compiler failed";
    for (std::size_t k = 0; k < asks.size(); ++k)
        for (const std::string& way : asks[k]) declared[k] = declared[k] || ask({way}, none, elsewhere);
    return {};
}

}  // namespace

std::string Describe(const IncludeProblem& p) {
    if (p.defines) return p.file + ": defines " + p.symbol + ", as " + p.include + " does: " + p.why;
    if (!p.symbol.empty())
        return p.file + (p.declares ? ": declares " : ": uses ") + p.symbol + " of " + p.include +
               (p.form.empty() ? "" : " (" + p.form + ")") + ": " + p.why;
    if (p.include.empty()) return p.file + ": " + p.why;
    if (p.file.size() >= 14 && p.file.compare(p.file.size() - 14, 14, "CMakeLists.txt") == 0)
        return p.file + ": links " + p.include + ": " + p.why;
    return p.file + ": reads \"" + p.include + "\": " + p.why;
}

std::string ForbiddenRead(const std::string& fromFile, const std::string& toFile) {
    return Forbidden(NodeOf(fromFile), NodeOf(toFile));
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

bool ReadBuildGraph(const fs::path& buildDir, const std::string& ninja, BuildGraph& out, std::string& error) {
    out = BuildGraph{};
    out.buildDir = fs::absolute(buildDir).lexically_normal();
    std::vector<Statement> statements;
    if (!ReadNinjaFile(out.buildDir / "build.ninja", statements)) {
        error = "cannot read " + (out.buildDir / "build.ninja").string() + " (a Ninja build is needed)";
        return false;
    }
    auto absolute = [&](const std::string& p) { return (out.buildDir / p).lexically_normal(); };
    // The symbol lister CMake found beside the compiler.
    {
        std::ifstream cache(out.buildDir / "CMakeCache.txt");
        for (std::string line; std::getline(cache, line);)
            if (line.rfind("CMAKE_NM:", 0) == 0 && line.find('=') != std::string::npos)
                out.nm = line.substr(line.find('=') + 1);
    }
    // The compile rules name the compiler (after a launcher such as ccache).
    std::map<std::string, std::string> rules;  // rule -> command
    {
        std::ifstream in(out.buildDir / "CMakeFiles" / "rules.ninja");
        std::string line, rule;
        while (std::getline(in, line)) {
            if (line.rfind("rule ", 0) == 0) rule = line.substr(5);
            else if (line.rfind("  command = ", 0) == 0 && !rule.empty()) rules[rule] = line.substr(12);
        }
    }
    auto targetOf = [&](const Statement& st) -> BuildGraph::Target* {
        auto dir = st.vars.find("OBJECT_DIR");
        if (dir == st.vars.end()) return nullptr;
        const fs::path objectDir(dir->second);  // <folder>/CMakeFiles/<target>.dir
        const std::string name = objectDir.stem().string();
        BuildGraph::Target& t = out.targets[name];
        t.name = name;
        t.binaryDir = absolute(objectDir.parent_path().parent_path().string());
        return &t;
    };
    std::map<std::string, std::size_t> unitOf;  // object as ninja names it -> unit
    for (const Statement& st : statements) {
        if (st.rule == "RERUN_CMAKE") {
            for (const std::string& w : st.inputs) out.configureInputs.push_back(absolute(w));
            continue;
        }
        const bool compile = st.rule.find("_COMPILER__") != std::string::npos;
        const bool archive = st.rule.find("_STATIC_LIBRARY_LINKER__") != std::string::npos;
        const bool program = st.rule.find("_EXECUTABLE_LINKER__") != std::string::npos ||
                             st.rule.find("_SHARED_LIBRARY_LINKER__") != std::string::npos ||
                             st.rule.find("_MODULE_LIBRARY_LINKER__") != std::string::npos;
        if (!compile && !archive && !program) continue;
        BuildGraph::Target* t = targetOf(st);
        if (!t || st.outputs.empty()) continue;
        if (compile) {
            if (st.inputs.empty()) continue;
            BuildGraph::Unit u;
            u.object = st.outputs.front();
            u.source = absolute(st.inputs.front());
            u.target = t->name;
            for (const char* var : {"DEFINES", "INCLUDES", "FLAGS"})
                if (auto v = st.vars.find(var); v != st.vars.end()) u.flags += " " + v->second;
            if (out.compiler.empty()) out.compiler = CompilerOfRule(rules, st.rule);
            unitOf[st.outputs.front()] = out.units.size();
            out.units.push_back(std::move(u));
            if (auto inc = st.vars.find("INCLUDES"); inc != st.vars.end())
                for (const std::string& w : Blanks(inc->second))
                    if (w != "-isystem" && w != "-iquote")
                        t->includeDirs.insert(absolute(w.rfind("-I", 0) == 0 ? w.substr(2) : w));
            if (auto def = st.vars.find("DEFINES"); def != st.vars.end())
                for (const std::string& w : Blanks(def->second))
                    if (w.rfind("-D", 0) == 0) t->defines.insert(w.substr(2, w.find('=') - 2));
            continue;
        }
        t->file = absolute(st.outputs.front());
        // Its explicit inputs are the objects it takes: its own, and those of
        // the OBJECT libraries it was given.
        for (const std::string& w : st.inputs)
            if (!IsLibraryFile(w)) t->objects.push_back(w);
        // An archive's order-only inputs are every library CMake links it
        // with, all the way down; a program's link line names them all.
        if (archive) {
            for (const std::string& w : st.orderOnly)
                if (IsLibraryFile(w)) t->links.insert(absolute(w));
        } else {
            if (auto libs = st.vars.find("LINK_LIBRARIES"); libs != st.vars.end())
                for (const std::string& w : Blanks(libs->second))
                    if (w[0] != '-' && IsLibraryFile(w)) t->links.insert(absolute(w));
            // The options the link rule itself holds (CMAKE_CXX_LINK_EXECUTABLE)
            // are as much a part of the line as its variables.
            Statement line = st;
            for (const std::string& w : Blanks(rules[st.rule]))
                if (w.find('$') == std::string::npos && w[0] == '-') line.vars["RULE"] += " " + w;
            LinkerFlagFiles(line, [&](const std::string& flag, const std::string& file) {
                t->flagLinks.emplace_back(flag, absolute(file));
                t->linkInputs.emplace_back(flag, absolute(file));
            });
            t->bindingFlags = BindingFlags(line);
            for (const std::string& w : st.inputs) t->linkInputs.emplace_back(w, absolute(w));
            if (auto libs = st.vars.find("LINK_LIBRARIES"); libs != st.vars.end())
                for (const std::string& w : Blanks(libs->second))
                    if (w[0] != '-' && w[0] != '@') t->linkInputs.emplace_back(w, absolute(w));
        }
    }

    // What each object read, as the compiler reported it.
    const std::string command = Quoted(ninja) + " -C " + Quoted(out.buildDir.string()) + " -t deps 2>&1";
    bool ok = false;
    const std::string text = RunCommand(command, ok);
    if (!ok) {
        error = "\"" + command + "\" failed: " + text.substr(0, 400);
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    BuildGraph::Unit* current = nullptr;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        if (line[0] != ' ') {
            current = nullptr;
            const auto mark = line.find(": #deps ");
            if (mark == std::string::npos) continue;
            auto it = unitOf.find(line.substr(0, mark));
            if (it == unitOf.end()) continue;
            current = &out.units[it->second];
            current->recorded = true;
            current->reads.clear();
            continue;
        }
        if (!current) continue;
        const std::string file = line.substr(line.find_first_not_of(' '));
        current->reads.push_back(absolute(file));
    }
    return true;
}

std::vector<IncludeProblem> CheckBuild(const BuildGraph& build, const fs::path& sourceDirIn) {
    std::vector<IncludeProblem> problems;
    // The folders as named, and as they really are (the tree itself may lie
    // behind a link).
    const fs::path namedSourceDir = fs::absolute(sourceDirIn).lexically_normal();
    const fs::path& namedBuildDir = build.buildDir;
    auto real = [](const fs::path& p) {
        std::error_code error;
        fs::path r = fs::weakly_canonical(p, error);
        return error ? p : r;
    };
    const fs::path sourceDir = real(namedSourceDir);
    const fs::path buildDir = real(namedBuildDir);
    // A copy the build made of a file of the program's folders (by
    // configure_file, file(COPY) or a step of its own) is that file: found by
    // its bytes, or, for a file configure_file filled in, by the name of a
    // file CMake read as it configured. Of several files with the same
    // bytes, one of the copy's own folder or else the lowest.
    std::unordered_map<std::uintmax_t, std::vector<std::string>> programFilesBySize;
    bool programFilesListed = false;
    auto copyOrigin = [&](const fs::path& file, const std::string& tree) -> std::string {
        if (!programFilesListed) {
            programFilesListed = true;
            std::error_code walkError;
            for (auto it = fs::recursive_directory_iterator(sourceDir, walkError);
                 !walkError && it != fs::recursive_directory_iterator(); it.increment(walkError)) {
                const std::string rel = it->path().lexically_relative(sourceDir).generic_string();
                std::error_code e;
                if (it->is_directory(e)) {
                    if (!IsProgramPath(rel + "/x") || IsInside(it->path(), buildDir) || it->path() == buildDir)
                        it.disable_recursion_pending();
                } else if (it->is_regular_file(e) && !it->is_symlink(e)) {
                    programFilesBySize[it->file_size(e)].push_back(rel);
                }
            }
        }
        std::vector<std::string> origins;
        std::error_code e;
        if (auto same = programFilesBySize.find(fs::file_size(file, e)); !e && same != programFilesBySize.end()) {
            const std::string bytes = ReadWhole(file);
            for (const std::string& candidate : same->second)
                if (ReadWhole(sourceDir / candidate) == bytes) origins.push_back(candidate);
        }
        if (origins.empty()) {
            const std::string name = file.filename().string();
            for (const fs::path& input : build.configureInputs) {
                const std::string rel = TreePath(real(input), sourceDir, buildDir);
                const std::string inputName = input.filename().string();
                if (IsProgramPath(rel) && !IsInside(real(input), buildDir) &&
                    (inputName == name || inputName == name + ".in"))
                    origins.push_back(rel);
            }
        }
        std::string best;
        for (const std::string& o : origins) {
            if (NodeOf(o) == NodeOf(tree)) return tree;
            if (best.empty() || LineOf(NodeOf(o)).value_or(1000) < LineOf(NodeOf(best)).value_or(1000)) best = o;
        }
        return best.empty() ? tree : best;
    };
    // A file counts as what it really is: a link into the tree as the file it
    // points to, wherever the link lies; a link out of the tree as itself; a
    // copy in the build tree as the file it copies. Each file is looked at
    // once.
    struct Resolved {
        std::string tree;           // where it lies in the tree; empty outside it
        fs::path file;              // where its bytes are: the file it copies, for a copy
        bool widgetHeader = false;  // a header of Qt's widget modules, by whatever name
    };
    std::unordered_map<std::string, Resolved> resolved;
    auto resolve = [&](const fs::path& f) -> const Resolved& {
        auto [it, fresh] = resolved.try_emplace(f.native());
        if (fresh) {
            const fs::path r = real(f);
            it->second.file = r;
            it->second.tree = TreePath(r, sourceDir, buildDir);
            if (!it->second.tree.empty() && IsInside(r, buildDir)) {
                if (std::string origin = copyOrigin(r, it->second.tree); origin != it->second.tree) {
                    it->second.tree = origin;
                    it->second.file = sourceDir / origin;
                }
            }
            if (it->second.tree.empty()) it->second.tree = TreePath(f, namedSourceDir, namedBuildDir);
            it->second.widgetHeader = it->second.tree.empty() && (IsWidgetHeader(f) || IsWidgetHeader(r));
        }
        return it->second;
    };
    auto treePath = [&](const fs::path& f) -> const std::string& { return resolve(f).tree; };
    auto targetNode = [&](const BuildGraph::Target& t) -> std::string {
        const std::string rel = TreePath(t.binaryDir / "x", namedSourceDir, namedBuildDir);
        return IsProgramPath(rel) ? NodeOf(rel) : std::string();
    };

    // What each of the program's translation units read.
    std::map<std::string, std::set<std::string>> bottomEdges;
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> edgeExample;
    std::map<std::string, std::set<std::string>> readersOf;  // file of the tree -> folders whose sources read it
    // File of the tree -> the flags of the sources of other folders that
    // read it, each with one such source.
    std::map<std::string, std::map<std::string, const BuildGraph::Unit*>> otherReaders;
    auto judge = [&](const std::string& rel, const std::string& from, bool mayUseWidgets,
                     const std::vector<fs::path>& reads, const BuildGraph::Unit* unit) {
        std::set<std::string> judged;  // one finding per folder read
        bool widgetsFound = false;
        for (const fs::path& read : reads) {
            // The build's precompiled header (-DTESSAVO_PCH=ON) is the
            // build's, not the source's; the headers it reads are judged
            // as the source's, as they are read here too.
            if (IsInside(read, namedBuildDir) && read.filename().string().rfind("cmake_pch.", 0) == 0) continue;
            const Resolved& file = resolve(read);
            const std::string& to = file.tree;
            if (to.empty()) {
                if (!widgetsFound && !mayUseWidgets && file.widgetHeader) {
                    widgetsFound = true;
                    problems.push_back({rel, read.string(),
                                        from + " may not use Qt's widgets; only app/, the forms/ folders, net's "
                                               "dialogs and platform/ui may"});
                }
                continue;
            }
            readersOf[to].insert(from);
            if (unit && IsProgramPath(to) && NodeOf(to) != from) otherReaders[to].emplace(unit->flags, unit);
            if (to == rel) continue;
            const std::string node = to.find('/') == std::string::npos ? to : NodeOf(to);
            if (!judged.insert(node).second) continue;
            if (std::string why = Forbidden(from, node); !why.empty()) {
                problems.push_back({rel, to, why});
                continue;
            }
            if (from != node && LineOf(from) == 0 && LineOf(node) == 0) {
                bottomEdges[from].insert(node);
                edgeExample.emplace(std::make_pair(from, node), std::make_pair(rel, to));
            }
        }
    };
    struct Judged {
        const BuildGraph::Unit* unit;
        std::string rel;   // its source, as findings name it
        std::string node;  // the folder it is judged as
    };
    std::vector<Judged> judgedUnits;
    std::set<std::string> compiledSources;
    std::map<std::string, const BuildGraph::Unit*> unitOfNode;  // a source of each folder, for its flags
    // The program's libraries and programs that take each object: an
    // OBJECT library's objects count where they end up.
    std::map<fs::path, std::set<std::string>> takenBy;
    for (const auto& [name, t] : build.targets)
        if (const std::string node = targetNode(t); !node.empty())
            for (const fs::path& object : t.objects) takenBy[object].insert(node);
    for (const BuildGraph::Unit& u : build.units) {
        const std::string& rel = treePath(u.source);
        // A source of one of the program's targets is its target's wherever
        // it lies: outside the program's folders (kept under cmake/, say) or
        // in another folder's (added by a lower folder's CMakeLists.txt from
        // a higher one); and so is one whose object a target of the program
        // takes from an OBJECT library.
        std::set<std::string> froms;
        if (auto taken = takenBy.find(u.object); taken != takenBy.end()) froms = taken->second;
        if (froms.empty())
            if (auto t = build.targets.find(u.target); t != build.targets.end())
                if (std::string node = targetNode(t->second); !node.empty()) froms.insert(node);
        if (froms.empty() && IsProgramPath(rel)) froms.insert(NodeOf(rel));
        const std::string name = rel.empty() ? u.source.string() : rel;
        if (!froms.empty()) compiledSources.insert(rel);
        for (const std::string& from : froms) {
            const bool ownFolder = IsProgramPath(rel) && NodeOf(rel) == from;
            if (!KnownNode(from)) {
                problems.push_back({name, {}, "\"" + from + "\" is not a folder of the layer table"});
                continue;
            }
            if (!u.recorded) {
                problems.push_back({name, {}, "the build holds no record of what it read (" + u.object.string() +
                                                  "): build every target before this test"});
                continue;
            }
            // Generated sources (moc's) belong to their library as a whole:
            // net's moc file holds its dialogs' code too.
            const bool generated = IsInside(u.source, namedBuildDir);
            if (!generated && ownFolder) unitOfNode.emplace(from, &u);
            judge(name, from, generated ? LibraryMayUseWidgets(from) : MayUseWidgets(ownFolder ? rel : from + "/x"),
                  u.reads, &u);
            judgedUnits.push_back({&u, name, from});
        }
    }

    // A header is judged as its folder's, whoever reads it. One that a
    // source of its folder reads was compiled there with what that source
    // read before it, which is its folder's or below. One that no source of
    // its folder reads is compiled here on its own, with the flags of a
    // source of its folder: it must compile so (a header that leans on what
    // its readers included before it, an upper header's declarations or a
    // call qualified "::UpperFunction(...)", uses their folders through
    // them), and what it reads is judged as its folder's. One whose text
    // holds a preprocessor condition is compiled so again with the flags of
    // each reader of another folder ("#ifdef QT_WIDGETS_LIB" holds in app/
    // only). A header is a file of a header's ending, or any file a source
    // read that is no source itself.
    struct HeaderJob {
        std::string rel, node;
        fs::path file;
        const BuildGraph::Unit* like;  // whose flags it is compiled with
        bool ok = false;
        std::vector<fs::path> reads = {};
        std::string error = {};
    };
    std::vector<HeaderJob> headerJobs;
    std::set<std::string> conditional;  // headers compiled with their readers' flags too
    std::error_code walkError;
    for (auto it = fs::recursive_directory_iterator(namedSourceDir, walkError);
         !walkError && it != fs::recursive_directory_iterator(); it.increment(walkError)) {
        const fs::path& file = it->path();
        const std::string rel = file.lexically_relative(namedSourceDir).generic_string();
        std::error_code entryError;  // a link that leads nowhere is neither
        if (it->is_directory(entryError)) {
            if (!IsProgramPath(rel + "/x") || IsInside(file, namedBuildDir) || file == namedBuildDir)
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(entryError)) continue;
        // A link into the tree is judged where the file it points to lies.
        if (treePath(file) != rel) continue;
        if (compiledSources.count(rel)) continue;
        const auto readers = readersOf.find(rel);
        if (!HasHeaderEnding(file) && readers == readersOf.end()) continue;
        const std::string node = NodeOf(rel);
        if (!KnownNode(node)) continue;
        auto like = unitOfNode.find(node);
        if (like == unitOfNode.end()) continue;  // no library of the build compiles the folder
        if (readers == readersOf.end() || !readers->second.count(node)) headerJobs.push_back({rel, node, file, like->second});
        const auto above = otherReaders.find(rel);
        if (above == otherReaders.end() || !HasCondition(file)) continue;
        conditional.insert(rel);
        for (const auto& [flags, reader] : above->second)
            if (flags != like->second->flags) headerJobs.push_back({rel, node, file, reader});
    }
    if (walkError)
        problems.push_back({namedSourceDir.string(), {}, "cannot look through the tree: " + walkError.message()});
    {
        TempDir deps;
        AtOnce(headerJobs.size(), [&](std::size_t k) {
            HeaderJob& job = headerJobs[k];
            job.ok = CompileHeaderAlone(build, job.like->flags, job.file, deps / (std::to_string(k) + ".d"), job.reads,
                                        job.error);
        });
    }
    for (const HeaderJob& job : headerJobs) {
        if (job.ok) {
            judge(job.rel, job.node, MayUseWidgets(job.rel), job.reads, nullptr);
            continue;
        }
        problems.push_back({job.rel, {}, "does not compile on its own with the flags of " + treePath(job.like->source) +
                                             " (no source of its folder reads it to show that it does): a header that "
                                             "needs what its readers included before it uses their folders through "
                                             "them (" + job.error + ")"});
    }

    // What each object uses of the others: a call through a declaration
    // written by hand needs no include, and a static library no link, until
    // the program is linked. Each use is judged against the folder of the
    // object the linker joins it to: the one that defines it strongly when
    // one does (a weak definition of its own gives way to that one too), or
    // else any of the weak copies, which are all the same.
    {
        // Each object is read once, however many folders it is judged as.
        std::vector<fs::path> objects;
        std::map<fs::path, std::size_t> objectIndex;
        std::vector<std::size_t> objectOf;
        for (const Judged& j : judgedUnits) {
            auto [it, fresh] = objectIndex.emplace(j.unit->object, objects.size());
            if (fresh) objects.push_back(j.unit->object);
            objectOf.push_back(it->second);
        }
        std::vector<ObjectSymbols> symbols, objectSymbols;
        std::string error;
        const bool listed = ReadSymbols(build, objects, objectSymbols, error);
        if (listed) {
            std::vector<std::size_t> left(objects.size());
            for (std::size_t o : objectOf) ++left[o];
            for (std::size_t o : objectOf)
                symbols.push_back(--left[o] > 0 ? objectSymbols[o] : std::move(objectSymbols[o]));
        }
        if (!listed) {
            problems.push_back({"(the build's objects)", {}, "cannot list their symbols: " + error});
        } else {
            std::unordered_map<std::string_view, std::vector<std::size_t>> strongBy, weakBy;
            for (std::size_t i = 0; i < symbols.size(); ++i)
                for (const std::string& name : symbols[i].defined) strongBy[name].push_back(i);
            // Of the weak copies only those of a symbol used elsewhere matter.
            std::unordered_set<std::string_view> used;
            for (const ObjectSymbols& o : symbols)
                for (const std::string& name : o.undefined)
                    if (!strongBy.count(name)) used.insert(name);
            for (std::size_t i = 0; i < symbols.size(); ++i)
                for (const std::string& name : symbols[i].weak)
                    if (used.count(name)) weakBy[name].push_back(i);

            // One name defined strongly by two objects that a program links:
            // the linker takes the first it meets for every call, of either
            // folder, and an archive's object it then needs nothing else of
            // is never read, so nothing says so. Each program is judged with
            // the objects of every library of the build it links.
            {
                std::map<fs::path, std::size_t> judgedOf;  // object -> the first judged unit of it
                for (std::size_t i = 0; i < judgedUnits.size(); ++i) judgedOf.emplace(judgedUnits[i].unit->object, i);
                std::map<fs::path, const BuildGraph::Target*> libraryOf;
                for (const auto& [name, t] : build.targets)
                    if (!t.file.empty()) libraryOf[t.file] = &t;
                // (a file, the other file) -> a symbol both define, and how many
                std::map<std::pair<std::size_t, std::size_t>, std::pair<std::string_view, std::size_t>> twice;
                // Named by the object of the higher folder.
                auto ordered = [&](std::size_t a, std::size_t b) {
                    if (LineOf(judgedUnits[a].node).value_or(0) < LineOf(judgedUnits[b].node).value_or(0) ||
                        (judgedUnits[a].node == judgedUnits[b].node && judgedUnits[b].rel > judgedUnits[a].rel))
                        std::swap(a, b);
                    return std::make_pair(a, b);
                };
                std::vector<std::set<std::size_t>> programUnits;  // the objects of each program, as judged units
                for (const auto& [name, t] : build.targets) {
                    if (t.file.empty() || t.file.extension() == ".a") continue;
                    const std::string rel = TreePath(t.binaryDir / "x", namedSourceDir, namedBuildDir);
                    if (rel != "x" && !IsProgramPath(rel)) continue;  // a test's, a benchmark's, a fuzz target's
                    std::vector<fs::path> objects = t.objects;
                    for (const fs::path& lib : t.links)
                        if (auto l = libraryOf.find(lib); l != libraryOf.end())
                            objects.insert(objects.end(), l->second->objects.begin(), l->second->objects.end());
                    std::set<std::size_t> taken;
                    std::unordered_map<std::string_view, std::size_t> definer;
                    for (const fs::path& object : objects) {
                        auto j = judgedOf.find(object);
                        if (j == judgedOf.end() || !taken.insert(j->second).second) continue;
                        for (const std::string& symbol : symbols[j->second].defined) {
                            auto [d, fresh] = definer.emplace(symbol, j->second);
                            if (fresh || judgedUnits[d->second].unit->object == object) continue;
                            auto [pair, first] = twice.try_emplace(ordered(j->second, d->second), symbol, 0);
                            ++pair->second.second;
                        }
                    }
                    programUnits.push_back(std::move(taken));
                }
                for (const auto& [files, example] : twice) {
                    const auto& [a, b] = files;
                    const std::string more =
                        example.second > 1 ? " (and " + std::to_string(example.second - 1) + " more names)" : "";
                    problems.push_back({judgedUnits[a].rel, judgedUnits[b].rel,
                                        "a program links both" + more + ", and the linker takes one of them for "
                                        "every call of either folder without a word: a name is defined once",
                                        Demangled(std::string(example.first)), false, {}, true});
                }

                // One name of a weak definition (an inline function, a member
                // function written in its class, a template's instance, a
                // vtable) that two objects of a program define differently:
                // the linker keeps one copy for both, again without a word.
                {
                    std::vector<fs::path> objectsOf;
                    std::vector<const std::vector<std::string>*> weakOf;
                    std::vector<std::string> flagsOf;
                    for (std::size_t i = 0; i < judgedUnits.size(); ++i) {
                        objectsOf.push_back(build.buildDir / judgedUnits[i].unit->object);
                        weakOf.push_back(&symbols[i].weak);
                        flagsOf.push_back(judgedUnits[i].unit->flags);
                    }
                    std::vector<std::pair<std::size_t, std::string>> unread;
                    for (const TwinFinding& t :
                         FindTwinDefinitions(objectsOf, weakOf, flagsOf, programUnits, ordered, unread)) {
                        const std::string more =
                            t.names > 1 ? " (and " + std::to_string(t.names - 1) + " more names)" : "";
                        problems.push_back({judgedUnits[t.a].rel, judgedUnits[t.b].rel,
                                            "two definitions of one name (" + t.where + "); a program links both, "
                                            "and the linker keeps one copy for the code of both without a word" + more,
                                            Demangled(t.name), false, {}, true});
                    }
                    for (const auto& [u, error] : unread)
                        problems.push_back({judgedUnits[u].rel, {}, "cannot read its object: " + error});
                }
            }
            for (std::size_t i = 0; i < symbols.size(); ++i) {
                const Judged& user = judgedUnits[i];
                std::map<std::string, std::pair<std::size_t, const std::string*>> upward;  // node -> definer, symbol
                auto judgeUse = [&](const std::string& name, const std::vector<std::size_t>& definers) {
                    std::optional<std::pair<std::size_t, const std::string*>> forbidden;
                    bool allowed = false;
                    for (std::size_t d : definers) {
                        const std::string& node = judgedUnits[d].node;
                        if (Forbidden(user.node, node).empty()) {
                            allowed = true;
                            if (node != user.node && LineOf(user.node) == 0 && LineOf(node) == 0) {
                                bottomEdges[user.node].insert(node);
                                edgeExample.emplace(std::make_pair(user.node, node),
                                                    std::make_pair(user.rel, judgedUnits[d].rel));
                            }
                        } else if (!forbidden) {
                            forbidden = std::make_pair(d, &name);
                        }
                    }
                    if (!allowed && forbidden) upward.emplace(judgedUnits[forbidden->first].node, *forbidden);
                };
                for (const std::string& name : symbols[i].undefined) {
                    if (auto strong = strongBy.find(name); strong != strongBy.end()) judgeUse(name, strong->second);
                    else if (auto weak = weakBy.find(name); weak != weakBy.end()) judgeUse(name, weak->second);
                    // else: not the program's
                }
                for (const std::string& name : symbols[i].weak)
                    if (auto strong = strongBy.find(name); strong != strongBy.end()) judgeUse(name, strong->second);
                for (const auto& [node, use] : upward)
                    problems.push_back({user.rel, judgedUnits[use.first].rel, Forbidden(user.node, node),
                                        Demangled(*use.second)});
            }

            // Where a use was declared: a header of a lower folder that
            // declares a higher folder's function by hand puts calls of its
            // own (an inline function's, a macro's) into the objects of the
            // folders that read it, which may call up. Of the headers an
            // object read, those whose code names a function it uses from a
            // folder above theirs are asked of the compiler: one that
            // declares the function on its own uses it; one whose macro
            // names it uses it through the declaration its readers have;
            // one that declares it in a block or as a friend (which the
            // compiler's look-up from outside does not see) uses it too.
            std::vector<std::string> headerFiles;  // tree paths
            std::vector<fs::path> headerPaths;     // where their bytes are
            std::unordered_map<std::string, std::size_t> headerId;
            std::vector<std::vector<std::size_t>> headersRead(judgedUnits.size());
            for (std::size_t i = 0; i < judgedUnits.size(); ++i) {
                for (const fs::path& read : judgedUnits[i].unit->reads) {
                    if (IsInside(read, namedBuildDir) && read.filename().string().rfind("cmake_pch.", 0) == 0) continue;
                    const Resolved& file = resolve(read);
                    if (!IsProgramPath(file.tree) || compiledSources.count(file.tree) || file.tree == judgedUnits[i].rel)
                        continue;
                    auto [it, fresh] = headerId.emplace(file.tree, headerFiles.size());
                    if (fresh) {
                        headerFiles.push_back(file.tree);
                        headerPaths.push_back(file.file);
                    }
                    headersRead[i].push_back(it->second);
                }
                std::sort(headersRead[i].begin(), headersRead[i].end());
            }
            std::vector<CodeWords> words(headerFiles.size());
            std::unordered_map<std::string, std::vector<std::size_t>> headersWithWord;
            for (std::size_t h = 0; h < headerFiles.size(); ++h) {
                std::ifstream in(headerPaths[h], std::ios::binary);
                words[h] = ReadCodeWords(std::string{std::istreambuf_iterator<char>(in), {}});
                std::set<std::string> all;
                for (const auto& [w, _] : words[h].names) all.insert(w);
                all.insert(words[h].macros.begin(), words[h].macros.end());
                for (const std::string& w : all) headersWithWord[w].push_back(h);
            }
            // Whether a word stands in the header (as a name, or as a class
            // whose body is there) in the namespace given by the first of
            // the scopes, or in one around it.
            auto standsIn = [&](const std::unordered_map<std::string, std::set<std::string>>& where,
                                const std::string& w, const std::vector<std::string>& scopes, std::size_t count,
                                bool exactly) {
                auto it = where.find(w);
                if (it == where.end()) return false;
                for (const std::string& p : it->second) {
                    std::vector<std::string> parts;
                    std::istringstream in(p);
                    for (std::string part; std::getline(in, part, ':');)
                        if (!part.empty()) parts.push_back(part);
                    bool inside = exactly ? parts.size() == count : parts.size() <= count;
                    for (std::size_t k = 0; inside && k < parts.size(); ++k)
                        inside = parts[k] == scopes[k].substr(0, scopes[k].find('<'));
                    if (inside) return true;
                }
                return false;
            };
            std::unordered_map<std::string_view, std::optional<DeclaredName>> names;
            struct Ask {
                std::size_t definer;
                bool inMacro;
            };
            // (header, the source whose flags it is read with) -> symbol -> what to ask
            std::map<std::pair<std::size_t, const BuildGraph::Unit*>, std::map<std::string_view, Ask>> asked;
            // header -> folder above -> a symbol it declares where look-up does not see it, and a definer
            std::map<std::size_t, std::map<std::string, std::pair<std::string_view, std::size_t>>> hiddenUses;
            for (std::size_t i = 0; i < judgedUnits.size(); ++i) {
                for (const std::string& symbol : symbols[i].undefined) {
                    auto strong = strongBy.find(symbol);
                    if (strong == strongBy.end()) continue;
                    auto [n, fresh] = names.try_emplace(strong->first);
                    if (fresh) n->second = NameOfSymbol(Demangled(symbol));
                    if (!n->second) continue;
                    const auto [first, second] = n->second->Words();
                    auto with = headersWithWord.find(first);
                    if (with == headersWithWord.end()) continue;
                    for (std::size_t h : with->second) {
                        if (!std::binary_search(headersRead[i].begin(), headersRead[i].end(), h)) continue;
                        // A namespace's member is declared in its namespace;
                        // a class's member in the class's body, and the class
                        // itself is its body.
                        const std::vector<std::string>& scopes = n->second->scopes;
                        const std::size_t outer = scopes.empty() ? 0 : scopes.size() - 1;
                        const bool named = !n->second->name.empty() && n->second->name.rfind("operator", 0) != 0;
                        const bool inClass = !scopes.empty() &&
                                             standsIn(words[h].classes, second.empty() ? first : second, scopes, outer, false);
                        const bool declares = !named ? inClass
                                                      : standsIn(words[h].names, first, scopes, scopes.size(), true) ||
                                                            (inClass && standsIn(words[h].names, first, scopes, outer, false));
                        const bool hidden = named && standsIn(words[h].hidden, first, scopes, scopes.size(), true);
                        const bool inMacro = named && words[h].macros.count(first) > 0;
                        if (!declares && !hidden && !inMacro) continue;
                        const std::string node = NodeOf(headerFiles[h]);
                        bool above = true;
                        for (std::size_t d : strong->second) above = above && !Forbidden(node, judgedUnits[d].node).empty();
                        if (!above) continue;
                        if (hidden) {
                            hiddenUses[h].emplace(judgedUnits[strong->second.front()].node,
                                                  std::make_pair(strong->first, strong->second.front()));
                            continue;
                        }
                        // Read with its own folder's flags, and, for a header
                        // with a condition, with those of the reader too.
                        auto own = unitOfNode.find(node);
                        if (own == unitOfNode.end()) continue;  // no library compiles its folder
                        asked[{h, own->second}].emplace(strong->first, Ask{strong->second.front(), inMacro});
                        if (conditional.count(headerFiles[h]) && judgedUnits[i].unit->flags != own->second->flags)
                            asked[{h, judgedUnits[i].unit}].emplace(strong->first, Ask{strong->second.front(), inMacro});
                    }
                }
            }
            std::vector<std::pair<std::size_t, const BuildGraph::Unit*>> askedHeaders;
            std::vector<std::vector<std::pair<std::string_view, Ask>>> askedNames;
            for (const auto& [key, symbolsAsked] : asked) {
                askedHeaders.push_back(key);
                askedNames.emplace_back(symbolsAsked.begin(), symbolsAsked.end());
            }
            std::vector<std::vector<bool>> declared(askedHeaders.size());
            std::vector<std::string> unreadable(askedHeaders.size());
            const std::string errorLimit = askedHeaders.empty() ? std::string() : ErrorLimitFlag(build);
            TempDir scratch;
            AtOnce(askedHeaders.size(), [&](std::size_t k) {
                std::vector<DeclaredName> list;
                for (const auto& [symbol, ask] : askedNames[k]) list.push_back(*names.at(symbol));
                const auto& [h, like] = askedHeaders[k];
                unreadable[k] = AskDeclarations(build, *like, headerPaths[h], list, errorLimit,
                                                scratch / std::to_string(k), declared[k]);
            });
            // header -> symbol -> declared with any of the flags, named in a macro, a definer
            std::map<std::size_t, std::map<std::string_view, std::pair<bool, Ask>>> answers;
            for (std::size_t k = 0; k < askedHeaders.size(); ++k) {
                const auto& [h, like] = askedHeaders[k];
                if (!unreadable[k].empty()) {
                    problems.push_back({headerFiles[h], {}, "cannot be read on its own with the flags of " +
                                                                treePath(like->source) + ": " + unreadable[k]});
                    continue;
                }
                for (std::size_t n = 0; n < askedNames[k].size(); ++n) {
                    const auto& [symbol, ask] = askedNames[k][n];
                    auto [a, fresh] = answers[h].try_emplace(symbol, false, ask);
                    a->second.first = a->second.first || declared[k][n];
                }
            }
            const std::string kMacro = "named in a macro the header defines, the declaration left to the files that read it";
            const std::string kHidden = "declared in a block or as a friend, where look-up from outside does not see it";
            for (const auto& [h, symbolsAnswered] : answers) {
                const std::string node = NodeOf(headerFiles[h]);
                std::set<std::pair<std::string, bool>> upper;  // one finding for each folder above, and each way
                for (const auto& [symbol, answer] : symbolsAnswered) {
                    const auto& [declaresIt, ask] = answer;
                    if (!declaresIt && !ask.inMacro) continue;
                    const std::string& to = judgedUnits[ask.definer].node;
                    if (upper.insert({to, declaresIt}).second)
                        problems.push_back({headerFiles[h], judgedUnits[ask.definer].rel, Forbidden(node, to),
                                            Demangled(std::string(symbol)), true, declaresIt ? "" : kMacro});
                }
            }
            for (const auto& [h, uses] : hiddenUses)
                for (const auto& [to, use] : uses)
                    problems.push_back({headerFiles[h], judgedUnits[use.second].rel,
                                        Forbidden(NodeOf(headerFiles[h]), to), Demangled(std::string(use.first)), true,
                                        kHidden});
        }
    }

    // The tests' seams are the tests' own: program code that defines one of
    // its own reaches the private parts the seam's class opens to it.
    for (const Judged& j : judgedUnits) {
        const std::string bytes = ReadWhole(build.buildDir / j.unit->object);
        for (const std::string& seam : TestSeamsNamed(bytes))
            problems.push_back({j.rel, {}, "names " + seam + ", a seam through which tests reach private parts "
                                                        "(a class named ...TestAccess): only tests may define or use it"});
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

    // What each of the program's targets links and compiles against.
    std::map<fs::path, const BuildGraph::Target*> byFile;
    for (const auto& [name, t] : build.targets)
        if (!t.file.empty()) byFile[t.file] = &t;
    // A library of the build handed to the linker through a flag is out of
    // CMake's link graph: the flag reaches every program that links the
    // library which asked for it, and no layer shows.
    std::map<fs::path, const BuildGraph::Target*> byRealFile;
    for (const auto& [file, t] : byFile) byRealFile[real(file)] = t;
    for (const auto& [name, t] : build.targets) {
        std::set<fs::path> named;
        for (const auto& [flag, file] : t.flagLinks) {
            const BuildGraph::Target* library = nullptr;
            if (auto it = byFile.find(file); it != byFile.end()) library = it->second;
            else if (auto r = byRealFile.find(real(file)); r != byRealFile.end()) library = r->second;
            if (!library || !named.insert(library->file).second) continue;
            problems.push_back({treePath(t.binaryDir / "CMakeLists.txt"), library->file.filename().string(),
                                name + " is handed it through the linker flag \"" + flag +
                                    "\" (its own or passed on by a library it links): a library of the build is "
                                    "linked by its target, or its layer cannot be judged"});
        }
    }
    // What the linker binds by a name it is given, and what the program looks
    // up by name as it runs, show in no object: the program's link lines ask
    // for neither.
    for (const auto& [name, t] : build.targets) {
        const std::string rel = TreePath(t.binaryDir / "x", namedSourceDir, namedBuildDir);
        if (rel != "x" && !IsProgramPath(rel)) continue;  // a test's, a benchmark's, a fuzz target's
        const std::string where = treePath(t.binaryDir / "CMakeLists.txt");
        for (const std::string& flag : t.bindingFlags)
            problems.push_back({where, {},
                                name + " is linked with \"" + flag + "\" (its own or passed on by a library it "
                                "links): " + (flag[0] == '@' || flag.find(",@") != std::string::npos
                                                  ? "the options a file hands the linker are not read here"
                                                  : "a symbol the linker binds by a name it is given, or the "
                                                    "program's symbols looked up by name as it runs, show in no "
                                                    "object") + ", and no layer can be judged"});
        // A link input the linker reads as a script ("PROVIDE(lower =
        // Upper);") binds names as --defsym does: every input is an object,
        // an archive or a shared library, by its bytes; outside the trees
        // a system library's stand-in script that only names other
        // libraries (GROUP, AS_NEEDED) is one too.
        std::set<fs::path> seen;
        for (const auto& [word, file] : t.linkInputs) {
            std::error_code e;
            if (!fs::is_regular_file(file, e) || !seen.insert(file).second) continue;
            if (IsLinkerInput(file, IsInside(real(file), sourceDir) || IsInside(real(file), buildDir))) continue;
            problems.push_back({where, {},
                                name + " is handed \"" + word + "\" on its link line (its own or passed on by a "
                                "library it links), which is no object, archive or shared library: the linker reads "
                                "it as a script, whose names (PROVIDE, an assignment) show in no object, and no layer "
                                "can be judged"});
        }
    }
    for (const auto& [name, t] : build.targets) {
        const std::string from = targetNode(t);
        if (from.empty()) continue;
        const std::string where = treePath(t.binaryDir / "CMakeLists.txt");
        for (const fs::path& lib : t.links) {
            auto it = byFile.find(lib);
            if (it == byFile.end()) continue;  // not one of the build's own
            // The precompiled headers' donors (-DTESSAVO_PCH=ON) are built
            // first and lend only their headers, which the objects' reads show.
            if (it->first.filename().string().rfind("libtessavo_pch_", 0) == 0) continue;
            const std::string rel = treePath(it->second->binaryDir / "x");
            const std::string to = IsProgramPath(rel) ? NodeOf(rel) : rel.substr(0, rel.find('/'));
            if (std::string why = Forbidden(from, to); !why.empty())
                problems.push_back({where, it->first.filename().string(), why});
        }
        if (!LibraryMayUseWidgets(from)) {
            std::string widgets;
            for (const std::string& d : t.defines)
                if (IsWidgetDefine(d)) widgets = d;
            for (const fs::path& dir : t.includeDirs)
                if (widgets.empty() && IsWidgetHeader(dir / "x")) widgets = dir.string();
            if (!widgets.empty())
                problems.push_back({where, {},
                                    name + " compiles against Qt's widgets (" + widgets +
                                        "): it links a widget module, or a library that passes one on; only "
                                        "app/, the forms/ folders, net and platform/ui may"});
        }
        for (const fs::path& dir : t.includeDirs) {
            const std::string rel = treePath(dir / "x");
            if (rel.empty() || rel == "x" || real(dir).lexically_relative(buildDir).generic_string().rfind("../", 0) != 0)
                continue;  // outside the tree, the root itself, or generated
            problems.push_back({where, {},
                                name + " has an include folder inside the tree (" + rel.substr(0, rel.size() - 2) +
                                    "): headers are named from the root, so their folder shows"});
        }
    }
    return problems;
}

}  // namespace tessavo::test
