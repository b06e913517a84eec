#pragma once
// The program's folders against one table of allowed edges, judged by what
// the build really did rather than by what the sources seem to say:
//   - which files each translation unit read, from the compiler's own
//     dependency records (ninja's deps log, filled from the compiler's
//     depfiles), so an include named through a macro, through an include
//     folder or through "../" counts as the file it opened;
//   - which libraries each target links, and with which include folders and
//     Qt modules it compiles, from the generated build.ninja, so a link
//     inside a generator expression counts as what CMake made of it;
//   - which functions and data each object uses and which it defines, from
//     the objects' own symbol tables, so a call through a hand-written
//     declaration counts as what the linker will join it to, and one name
//     defined by two objects of one program (the linker silently takes one)
//     is refused, as is a weak definition (an inline function, a member
//     function written in its class, a template's instance, a vtable) whose
//     copies in two objects are of two definitions (the linker silently
//     keeps one copy); and where such a use was written: a header of a lower
//     folder whose inline code or macro lands in the objects of the folders
//     above is found when it declares a higher folder's function itself
//     (asked of the compiler with the header alone), declares it where
//     look-up does not see it (in a block, as a friend), or names it in a
//     macro and leaves the declaration to its readers.
// A file counts as what it really is: a symbolic link into the tree as the
// file it points to, a copy in the build tree (configure_file, a copying
// step) as the file it copies. A source compiled into one of the program's
// targets is judged as that target's folder's wherever it lies (cmake/,
// tests/, outside the tree), and so is an object of an OBJECT library that a
// program's library takes in; tests, fuzz targets and benchmarks are not the
// program and are not judged. A header, by whatever name it ends in, is
// judged as part of its own folder: through the sources of its folder that
// read it, or compiled on its own when none does (it must compile so: one
// that needs what its readers included first uses their folders); one with
// a preprocessor condition also with the flags of each reader of another
// folder. A link line of the program may not bind symbols by name
// (--defsym, --wrap, a linker script, as an option or as an input that is
// no object, archive or shared library), hand the linker a file of options
// ("@file"), or export the program's own for look-ups at run time
// (-rdynamic): none of it shows in any object.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tessavo::test {

// One finding in plain words.
struct IncludeProblem {
    std::string file;     // the source file, or the target's folder for a link
    std::string include;  // the file it read, the library it links, or the file that defines symbol
    std::string why;
    std::string symbol = {};  // a function or variable the file's object uses, as the source names it
    bool declares = false;    // the file (a header) declares symbol itself, for code that runs above it
    std::string form = {};    // how it declares or names it, when not plainly
    bool defines = false;     // the file's object defines symbol, as include's does
};

std::string Describe(const IncludeProblem& p);

// What a Ninja build of CMake's tells: paths are absolute and lexically
// normal.
struct BuildGraph {
    struct Unit {
        std::filesystem::path object;  // relative to the build folder, as ninja names it
        std::filesystem::path source;
        std::string target;
        bool recorded = false;  // the deps log holds what it read
        std::vector<std::filesystem::path> reads;
        std::string flags;  // its defines, include folders and other flags, as shell words
    };
    struct Target {
        std::string name;
        std::filesystem::path binaryDir;  // the folder of its CMakeLists.txt, in the build
        std::filesystem::path file;       // the library or program it makes
        std::set<std::filesystem::path> links;        // libraries it links, directly or not
        // Files its link line names through linker flags ("-Wl,<file>",
        // "-Xlinker <file>", "-l:<name>" in a -L folder), with the flag.
        std::vector<std::pair<std::string, std::filesystem::path>> flagLinks;
        std::set<std::filesystem::path> includeDirs;  // of its compile lines
        std::set<std::string> defines;                // of its compile lines
        std::vector<std::filesystem::path> objects;   // the objects its archive or link line takes
        // Linker options of its link line that bind a symbol by name or
        // export the program's symbols ("--defsym=a=b", "-rdynamic"), or
        // hand over a file of further options ("@file", "-Wl,@file"), as
        // the linker or the compiler is given them.
        std::vector<std::string> bindingFlags;
        // Every file its link line hands the linker to read as input (its
        // objects, the libraries it links, files named through flags), each
        // with the word that names it.
        std::vector<std::pair<std::string, std::filesystem::path>> linkInputs;
    };
    std::filesystem::path buildDir;
    std::string compiler;  // of the compile rules
    std::string nm;        // the build's symbol lister (CMake's CMAKE_NM)
    std::vector<Unit> units;
    std::map<std::string, Target> targets;
    // The files CMake read as it configured the build (its scripts, and
    // what configure_file copied from).
    std::vector<std::filesystem::path> configureInputs;
};

// Reads build.ninja of buildDir and asks `ninja -t deps` for what each object
// read. False with the reason in error when either cannot be read.
bool ReadBuildGraph(const std::filesystem::path& buildDir, const std::string& ninja, BuildGraph& out,
                    std::string& error);

// Every finding of the build against the table. sourceDir is the root the
// program's folders are named from. A header that no source of its own
// folder reads is compiled here on its own, through the build's compiler
// with the flags of a source of its folder, and judged as its folder's.
std::vector<IncludeProblem> CheckBuild(const BuildGraph& build, const std::filesystem::path& sourceDir);

// The table alone, for two files named from the root ("tools/Zoom.cpp",
// "app/MainForm.h"): why the first may not read the second, empty when it may.
std::string ForbiddenRead(const std::string& fromFile, const std::string& toFile);
// Whether a file (named from the root) may use Qt's widget modules.
bool MayUseWidgets(const std::string& file);

}  // namespace tessavo::test
